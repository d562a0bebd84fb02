#pragma once
// The image part that sprite buttons and sticky switches share: a sprite drawn from the frames
// of an image archive (0 normal, 1 hover, 2 selected, 3 selected and hover) and, with the glow
// overlay on, the hover frame drawn over the base frame with an alpha that swings between 0.5
// and 1 while the button is drawn. Main thread only.

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Utils/WBounceValue.h"

class WButtonImage
{
public:
    WButtonImage() { Reset(); }

    // The defaults a button's InitDefaults gives: sprite at (0, 0), glow 0.5 swinging to 1,
    // glow overlay on, alternate disabled off.
    void Reset();

    // The frames to draw for the button's state: base (outBase) and glow (outGlow), both within
    // 0 .. frameCount - 1. `disabledFrame` is the base frame of an inactive button.
    void ChooseFrames(bool active, bool selected, bool highlight, int disabledFrame, int frameCount,
                      int* outBase, int* outGlow) const;

    // Renders the base frame and, when highlighted with the glow overlay on, the glow frame over
    // it. Nothing without an image.
    void Render(int baseFrame, int glowFrame, bool highlight);
    // Advances the glow; once per drawn frame.
    void UpdateGlow() { mGlow.Update(); }

    WSprite& GetSprite() { return mSprite; }
    bool HasImage() const { return mSprite.GetImage() != nullptr; }
    void SetGlowOverlay(bool on) { mGlowOverlay = on; }
    void SetAltDisabled(bool on) { mAltDisabled = on; }
    bool GetAltDisabled() const { return mAltDisabled; }

private:
    WSprite mSprite;        // no owner; owns its image
    WBounceValue mGlow;     // glow strength 0.5 .. 1
    bool mGlowOverlay = true;
    bool mAltDisabled = false;
};
