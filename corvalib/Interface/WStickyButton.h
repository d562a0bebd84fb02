#pragma once
// A two-position switch: while it has the focus and a pointing device is held over it, moving
// the pointer across the horizontal dividing line (the middle of its height plus the switch
// offset) flips it: above the line (or on it) the value and the selected flag become 1, below
// they become 0, and the value is broadcast and the command sent. It is never clicked. Drawn
// from the frames of an image archive like a sprite button; the disabled frame is 4 (or the
// last). Main thread only.

#include "corvalib/Interface/WButtonImage.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WStickyButton : public WTextButton, public WCycleUpdater
{
public:
    static constexpr int kDeviceCount = 4;
    static constexpr int kDisabledFrame = 4;
    static constexpr uint32_t kHeldAcceptBits = 0x100;

    WStickyButton();
    explicit WStickyButton(WGraphicGroup* owner);
    ~WStickyButton() override;

    void Draw() override;
    bool InitDefaults() override;
    // Never clicked: the switch moves only by crossing its line.
    void Click() override;
    void DontBeTarget() override;
    // Every frame: Track for each of the input handler's devices.
    void Update() override;

    virtual void SetSwitchOffset(int16_t offset);

    // One device's pointer (screen y, logical units) and held state for this frame.
    void Track(int device, float pointerY, bool held);

    void SetGlowOverlay(bool on) { mImage.SetGlowOverlay(on); }
    void SetAltDisabled(bool on) { mImage.SetAltDisabled(on); }
    WSprite& GetSprite() { return mImage.GetSprite(); }

private:
    void Init();

    WButtonImage mImage;
    int16_t mSwitchOffset = 0;       // dividing line below the middle (logical units)
    uint8_t mSide[kDeviceCount] = {}; // 0 idle, 1 below the line, 2 above or on it
};
