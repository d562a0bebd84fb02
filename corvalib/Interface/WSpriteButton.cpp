/*
 * Adds an image to a text button: the button's state picks a base and a glow frame, and Draw lays
 * the image under the text.
 */
#include "corvalib/Interface/WSpriteButton.h"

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
    // Qualified because it runs during construction, when a derived override could not be reached.
    WSpriteButton::InitDefaults();
}

bool WSpriteButton::InitDefaults()
{
    WTextButton::InitDefaults();
    mImage.Reset();
    return true;
}

bool WSpriteButton::IsSpriteButton() const
{
    return true;
}

void WSpriteButton::ChooseFrames(int frameCount, int* outBase, int* outGlow) const
{
    // With 5 frames the disabled frame is 4, or 3 with the alternate flag.
    const int disabledFrame = mImage.GetAltDisabled() ? frameCount - 2 : frameCount - 1;
    mImage.ChooseFrames(IsActive(), IsSelected(), GetHighlight(), disabledFrame, frameCount, outBase, outGlow);
}

void WSpriteButton::Draw()
{
    if (!mImage.HasImage())
        return;
    int base = 0;
    int glow = 0;
    ChooseFrames(mImage.GetSprite().GetFrameCount(), &base, &glow);
    WGraphic2D::Draw();
    mImage.Render(base, glow, GetHighlight());
    DrawText();
    // Advanced after rendering, so the glow stands still while the button isn't drawn.
    mImage.UpdateGlow();
}

void WSpriteButton::SizeToSprite()
{
    SetSize(mImage.GetSprite().GetWidthf(), mImage.GetSprite().GetHeightf());
}

void WSpriteButton::SetImage(const char* name)
{
    mImage.GetSprite().ReleaseImage();
    mImage.GetSprite().LoadImage(name);
}
