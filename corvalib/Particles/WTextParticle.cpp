/*
 * Draws a particle as wrapped text in a font looked up on each draw. SetTextA and SetText fill the
 * same buffer, and mWide records which of them wrote last, so that Draw picks the matching wrap
 * call. Draw borrows the font, so it saves the font's scale and colour and puts them back
 * afterwards.
 */
#include "corvalib/Particles/WTextParticle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontEntry.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Particles/WParticleRes.h"

#include <cmath>

WTextParticle::~WTextParticle() = default;

void WTextParticle::Reset()
{
    WPointParticle::Reset();
    // Two zero bytes make the buffer empty whether it is read as char or as char16_t.
    mText[0] = '\0';
    mText[1] = '\0';
    mWide = false;
    mFontID = 0;
    mWrapWidth = kWrapWidth;
}

void WTextParticle::SetTextA(const char* text)
{
    ParticleCopyTextA(mText, text);
    mWide = false;
}

void WTextParticle::SetText(const char16_t* text)
{
    ParticleCopyText(mText, text);
    mWide = true;
}

void WTextParticle::Draw(WEmitter&)
{
    if ((mColour & 0xFF) == 0)
        return;
    float screen[2] = {mPosition[0], mPosition[1]};
    if (!(mFlags & kParticleScreenText))
    {
        float depth = 0.0f;
        gRenderState->Project(mPosition[0], mPosition[1], mPosition[2], &screen[0], &screen[1], &depth);
    }
    WFontManager2d* fonts = WFontManager2d::GetInstance();
    WFont2d* font = nullptr;
    if (mFontID != 0)
        font = fonts->GetFont(static_cast<uint32_t>(mFontID));
    else if (const WFontEntry* entry = fonts->GetEntry(0))
        font = entry->GetFont();
    WASSERT_TEXT(font != nullptr, "theFont != NULL");
    if (!font)
        return;
    float oldScaleX = 1.0f;
    float oldScaleY = 1.0f;
    font->GetScale(&oldScaleX, &oldScaleY);
    const uint32_t oldColour = font->GetColorWord();
    // A whole-number scale; a size no screen could show is not drawn.
    if (!(std::fabs(mSize) < kMaxScale))
        return;
    // The fraction is dropped toward zero: a size of 2.9 draws at scale 2, and 0.5 gives scale 0.
    const float scale = std::trunc(mSize);
    font->SetScale(scale, scale);
    font->SetColorWord(mColour);
    // Half the wrap width to the left: at x 400 with width 256 the box starts at 272.
    const float left = screen[0] - mWrapWidth / 2.0f;
    if (mWide)
        font->WordWrapW(left, screen[1], mWrapWidth, kBoxHeight, reinterpret_cast<const char16_t*>(mText), kAlignment);
    else
        font->WordWrap(left, screen[1], mWrapWidth, kBoxHeight, mText, kAlignment);
    font->SetColorWord(oldColour);
    font->SetScale(oldScaleX, oldScaleY);
}
