#pragma once
// The legal splash ('LEGL'): the frames of the sprite 'imag', one after another, each four
// seconds long with a half-second fade from black and back to black; after the last frame it
// sends 901 up the chain, which the front end turns into the login screen. Escape ends it the
// same way. Shown at most once a run (the front end's gLegalShown). Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WSprite;

class CLegalScreen : public WMenuScreen
{
public:
    static constexpr float kFrameSeconds = 4.0f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr int32_t kSpriteId = 'imag';
    static constexpr uint32_t kOpaqueBlack = 0x000000FF; // packed colour: alpha in the low byte

    // Timer at kFrameSeconds. 901 is not the screen manager's: it climbs to the front end.
    explicit CLegalScreen(WGraphicGroup* superGroup);
    ~CLegalScreen() override;

    // Finds 'imag' ("sprite != NULL" when missing), makes it black and centres it.
    void OnScreenLoaded(ScreenData* data) override;
    // Centres the sprite on the screen.
    virtual void CenterSprite();
    // Shows that frame, black, centred.
    virtual void ShowFrame(int frame);

    // Fades, advances the frames, ends after the last.
    void Update() override;

    // Brightness 0..1 for the time left in a frame: up over the first half second, down over
    // the last, full between.
    static float Brightness(float timeLeft);
    // Opaque grey of that brightness (0..1).
    static uint32_t GreyColour(float brightness);

    float GetTimer() const { return mTimer; }
    bool IsFinished() const { return mFinished; }

private:
    WSprite* FindSprite();

    float mTimer = kFrameSeconds; // seconds left of the frame shown
    bool mFinished = false;       // 901 sent: the splash waits to be replaced
};
