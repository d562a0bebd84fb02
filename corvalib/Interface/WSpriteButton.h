#pragma once
// A text button drawn from the frames of an image archive: 0 normal, 1 hover, 2 selected,
// 3 selected and hover; when not active the last frame (or the one before it with the alternate
// disabled flag). With the glow overlay on, the hover frame is drawn over the base frame with an
// alpha that swings between 0.5 and 1 while the button is drawn. Without an image nothing is
// drawn, but the button still reacts to the mouse. Main thread only.

#include "corvalib/Interface/WButtonImage.h"
#include "corvalib/Interface/WTextButton.h"

class WSpriteButton : public WTextButton
{
public:
    WSpriteButton();
    explicit WSpriteButton(WGraphicGroup* owner);
    ~WSpriteButton() override;

    void Draw() override;
    bool InitDefaults() override;
    bool IsSpriteButton() const override;

    // The button takes its sprite's size.
    void SizeToSprite();
    // Releases the sprite's image and loads the named image archive.
    void SetImage(const char* name);

    void SetGlowOverlay(bool on) { mImage.SetGlowOverlay(on); }
    void SetAltDisabled(bool on) { mImage.SetAltDisabled(on); }
    bool GetAltDisabled() const { return mImage.GetAltDisabled(); }
    WSprite& GetSprite() { return mImage.GetSprite(); }

    // The frames to draw for `frameCount` frames: base (outBase) and glow (outGlow), by the
    // button's state; both within 0 .. frameCount - 1.
    void ChooseFrames(int frameCount, int* outBase, int* outGlow) const;

private:
    void Init();

    WButtonImage mImage;
};
