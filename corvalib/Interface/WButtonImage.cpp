/*
 * Chooses and draws the frames of an image button whose state the caller passes in. ChooseFrames
 * keeps its results inside the image, and Render draws the base frame, then the glow frame with a
 * scaled alpha. Rendering leaves the glow strength alone, so UpdateGlow has to be called to move
 * it.
 */
#include "corvalib/Interface/WButtonImage.h"

#include <algorithm>
#include <cstdint>

void WButtonImage::Reset()
{
    mSprite.SetPosition(0.0f, 0.0f);
    mGlow.Init(0.5f, 1.0f, 1.0f);
    mGlow.SetValue(0.5f);
    mGlowOverlay = true;
    mAltDisabled = false;
}

void WButtonImage::ChooseFrames(bool active, bool selected, bool highlight, int disabledFrame, int frameCount,
                                int* outBase, int* outGlow) const
{
    int base = active ? (selected ? 2 : 0) : disabledFrame;
    int glow = base;
    if (highlight && (active || mAltDisabled))
    {
        if (mGlowOverlay)
            glow = base + 1;
        else
            base = base + 1;
    }
    // With two frames, a selected button's 2 becomes 1; a negative disabledFrame becomes 0.
    const int last = std::max(frameCount - 1, 0);
    *outBase = std::clamp(base, 0, last);
    *outGlow = std::clamp(glow, 0, last);
}

void WButtonImage::Render(int baseFrame, int glowFrame, bool highlight)
{
    if (!HasImage())
        return;
    mSprite.SetFrame(baseFrame);
    mSprite.Render();
    if (!highlight || !mGlowOverlay)
        return;
    uint32_t colour = 0;
    mSprite.GetColor(&colour);
    mSprite.SetFrame(glowFrame);
    const auto alpha = static_cast<uint32_t>(mGlow.GetValue() * static_cast<float>(colour & 0xFF));
    mSprite.SetColor((colour & 0xFFFFFF00u) | (alpha & 0xFF));
    mSprite.Render();
    // Without this the alpha would shrink draw by draw: at glow 0.5, 255 gives 127, then 63.
    mSprite.SetColor(colour);
}
