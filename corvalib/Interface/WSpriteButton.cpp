#include "corvalib/Interface/WSpriteButton.h"

#include "corvalib/Graphics/WImageSPA.h"

#include <algorithm>

WSpriteButton::WSpriteButton()
{
    Init();
}

WSpriteButton::WSpriteButton(WGraphicGroup* owner) : WTextButton(owner)
{
    Init();
}

WSpriteButton::~WSpriteButton() = default;

void WSpriteButton::Init()
{
    WSpriteButton::InitDefaults();
}

bool WSpriteButton::InitDefaults()
{
    WTextButton::InitDefaults();
    mSprite.SetPosition(0.0f, 0.0f);
    mGlow.Init(0.5f, 1.0f, 1.0f);
    mGlow.SetValue(0.5f);
    mGlowOverlay = true;
    mAltDisabled = false;
    return true;
}

bool WSpriteButton::IsSpriteButton() const
{
    return true;
}

void WSpriteButton::ChooseFrames(int frameCount, int* outBase, int* outGlow) const
{
    int base = 0;
    if (IsActive())
        base = IsSelected() ? 2 : 0;
    else
        base = mAltDisabled ? frameCount - 2 : frameCount - 1;
    int glow = base;
    if (GetHighlight() && (IsActive() || mAltDisabled))
    {
        if (mGlowOverlay)
            glow = base + 1;
        else
            base = base + 1;
    }
    const int last = std::max(frameCount - 1, 0);
    *outBase = std::clamp(base, 0, last);
    *outGlow = std::clamp(glow, 0, last);
}

void WSpriteButton::Draw()
{
    if (mSprite.GetImage() == nullptr)
        return;
    int base = 0;
    int glow = 0;
    ChooseFrames(mSprite.GetFrameCount(), &base, &glow);
    DrawSpriteFrames(base, glow);
}

void WSpriteButton::DrawSpriteFrames(int baseFrame, int glowFrame)
{
    const bool hasImage = mSprite.GetImage() != nullptr;
    if (hasImage)
        mSprite.SetFrame(baseFrame);
    WGraphic2D::Draw();
    if (hasImage)
    {
        mSprite.Render();
        if (GetHighlight() && mGlowOverlay)
        {
            uint32_t colour = 0;
            mSprite.GetColor(&colour);
            mSprite.SetFrame(glowFrame);
            const auto alpha = static_cast<uint32_t>(mGlow.GetValue() * static_cast<float>(colour & 0xFF));
            mSprite.SetColor((colour & 0xFFFFFF00u) | (alpha & 0xFF));
            mSprite.Render();
            mSprite.SetColor(colour);
        }
    }
    DrawText();
    mGlow.Update();
}

void WSpriteButton::SizeToSprite()
{
    SetSize(mSprite.GetWidthf(), mSprite.GetHeightf());
}

void WSpriteButton::SetImage(const char* name)
{
    mSprite.ReleaseImage();
    mSprite.LoadImage(name);
}
