/*
 * Paints a filled rectangle with text on top and keeps the text box fitted to the button's size.
 * The colour and scale setters store values that the next Draw picks up, while the text setters go
 * straight to the text box and SetTextOffset lays it out again at once. The highlight pulse has no
 * update of its own: it advances inside DrawBackground by gDeltaTime, so its speed holds when Draw
 * runs once a frame.
 */
#include "corvalib/Interface/WTextButton.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Utils/WDeltaTime.h"

namespace
{
// Alignment codes whose text is laid out from the left edge: the offset insets both sides.
bool IsLeftAligned(int alignment)
{
    return alignment == 1 || alignment == 4 || alignment == 7;
}
}

WTextButton::WTextButton()
{
    Init();
}

WTextButton::WTextButton(WGraphicGroup* owner) : WButton(owner)
{
    Init();
}

WTextButton::~WTextButton() = default;

void WTextButton::Init()
{
    // The defaults must come before SetColor below, which hands mTextColour to the text box.
    WTextButton::InitDefaults();
    mTextBox.SetPosition(0.0f, 0.0f);
    mTextBox.SetTextA("TextButton");
    mTextBox.SetColor(mTextColour);
}

bool WTextButton::InitDefaults()
{
    WButton::InitDefaults();
    mBackground = kDefaultBackground;
    mHighlight = kDefaultHighlight;
    mTextColour = kDefaultText;
    mHighlightedText = kDefaultHighlightedText;
    mTextScale = 1.0f;
    mPulsePhase = 0.0f;
    mPulseDirection = 1.0f;
    mTextOffsetX = 0;
    mTextOffsetY = 0;
    return true;
}

void WTextButton::Draw()
{
    // WGraphic2D::Draw is named directly for both objects, so anything WButton or the text box
    // adds in a Draw of its own is passed over. The text follows the fill because the fill would
    // cover it.
    WGraphic2D::Draw();
    mTextBox.WGraphic2D::Draw();
    DrawBackground();
    DrawText();
}

uint32_t WTextButton::MixColour(uint32_t a, uint32_t b, float t)
{
    uint32_t result = 0;
    // Each byte is mixed on its own, so nothing carries into its neighbour: 0x3C (60) and 0x8C
    // (140) at t = 0.5 give 100, 0x64. Keep t within 0..1, or a mixed value can leave the byte
    // range.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float from = static_cast<float>((a >> shift) & 0xFF);
        const float to = static_cast<float>((b >> shift) & 0xFF);
        const auto mixed = static_cast<uint32_t>((1.0f - t) * from + t * to);
        result |= (mixed & 0xFF) << shift;
    }
    return result;
}

void WTextButton::DrawBackground()
{
    // Leaving here also leaves the pulse phase and mLastBackground as they were.
    if ((mBackground & 0xFF) == 0 && (mHighlight & 0xFF) == 0)
        return;
    uint32_t colour = mBackground;
    if (!GetHighlight())
    {
        // The direction is not reset. If it was -1, the first highlighted step falls below 0, is
        // clamped there and turns upwards.
        mPulsePhase = 0.0f;
    }
    else
    {
        // A frame of 0.02 s moves the phase by 0.14, so one sweep takes about 1/7 s. Clamping at
        // the ends drops the overshoot, which keeps the phase in 0..1 after a long frame.
        mPulsePhase += mPulseDirection * kPulseSpeed * gDeltaTime;
        if (mPulsePhase > 1.0f)
        {
            mPulsePhase = 1.0f;
            mPulseDirection = -1.0f;
        }
        else if (mPulsePhase < 0.0f)
        {
            mPulsePhase = 0.0f;
            mPulseDirection = 1.0f;
        }
        // The weight runs from 0.5 to 1, so highlighting shows at once: the default colours swing
        // between 0x646464FF and 0x8C8C8CFF.
        colour = MixColour(mBackground, mHighlight, mPulsePhase * 0.5f + 0.5f);
    }
    mLastBackground = colour;
    float rect[4];
    GetLocalRect(rect);
    gRenderer->FillRectSolid(rect, colour);
}

void WTextButton::DrawText()
{
    mTextBox.SetColor(GetHighlight() ? mHighlightedText : mTextColour);
    WFont2d* const font = mTextBox.GetFont();
    if (font == nullptr)
    {
        mTextBox.Render();
        return;
    }
    // The font is shared by every text: scale it for this one draw only. The text box puts its
    // own shadow into the font and takes it back itself.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    font->GetScale(&scaleX, &scaleY);
    if (mTextScale != 1.0f)
        font->SetScale(scaleX * mTextScale, scaleY * mTextScale);
    mTextBox.Render();
    // The text scale multiplies the font's own scale: a font at 2 with a text scale of 1.5 draws
    // at 3 and goes back to 2.
    font->SetScale(scaleX, scaleY);
}

void WTextButton::OnRectChanged()
{
    WButton::OnRectChanged();
    float rect[4];
    // The current rect is read first because rect[1], and rect[0] for other alignments, are kept.
    // With width 200 and offset 10, left-aligned text gets x 10 and width 180; otherwise the width
    // becomes 210.
    mTextBox.GetRect(rect);
    const float width = GetWidthf();
    if (IsLeftAligned(mTextBox.GetAlignment()))
    {
        rect[0] = mTextOffsetX;
        rect[2] = width - 2.0f * mTextOffsetX;
    }
    else
    {
        rect[2] = mTextOffsetX + width;
    }
    rect[3] = mTextOffsetY + GetHeightf();
    mTextBox.SetRect(rect);
}

void WTextButton::SetBorder(int mode, uint32_t colour, int width)
{
    WButton::SetBorder(mode, colour, width);
    mTextBox.SetBorder(mode, colour, width);
}

void WTextButton::SetBackgroundColour(uint32_t colour) { mBackground = colour; }
// The colour getters write through outColour and return that same pointer, so it must not be null.
uint32_t* WTextButton::GetBackgroundColour(uint32_t* outColour) const { *outColour = mBackground; return outColour; }
void WTextButton::SetHighlightColour(uint32_t colour) { mHighlight = colour; }
uint32_t* WTextButton::GetHighlightColour(uint32_t* outColour) const { *outColour = mHighlight; return outColour; }
void WTextButton::SetTextColour(uint32_t colour) { mTextColour = colour; }
uint32_t* WTextButton::GetTextColour(uint32_t* outColour) const { *outColour = mTextColour; return outColour; }
void WTextButton::SetHighlightedTextColour(uint32_t colour) { mHighlightedText = colour; }
uint32_t* WTextButton::GetHighlightedTextColour(uint32_t* outColour) const { *outColour = mHighlightedText; return outColour; }
void WTextButton::SetTextScale(float scale) { mTextScale = scale; }
float WTextButton::GetTextScale() const { return mTextScale; }
void WTextButton::SetTextW(const char16_t* text) { mTextBox.SetTextW(text); }
void WTextButton::SetTextA(const char* text) { mTextBox.SetTextA(text); }
void WTextButton::SetText(const void* text, bool unicode) { mTextBox.SetText(text, unicode); }
void WTextButton::SetTextByKey(const char* key) { mTextBox.SetTextByKey(key); }
void WTextButton::GetText(char* destination, size_t size) const { mTextBox.GetText(destination, size); }
bool WTextButton::IsSpriteButton() const { return false; }
bool WTextButton::IsBubbleButton() const { return false; }

void WTextButton::SetTextOffset(int16_t x, int16_t y)
{
    mTextOffsetX = x;
    mTextOffsetY = y;
    // This is a virtual call, so a derived class's layout runs as well.
    OnRectChanged();
}
