#pragma once
// A control whose value 0 to 100 is set by turning a needle: angles from 0 up to the low limit
// give 50 down to 0, angles from 2 pi down to the high limit give 50 up to 100, and the arc
// between the limits is a dead zone the needle does not enter. Turned by the left and right
// keys and navigation commands, page up / page down (to the limits), and the stick direction of
// a pointing device that grabs it (a press on the dial grabs device 0). It turns only while it
// is the commander target. The dial draws only its border; two sprites of its layout show the
// border image and the needle. Main thread only.
//
// Angles are radians, clockwise on screen as the needle sprite turns; the control's minimum and
// maximum hold the angle settings in degrees (190 and 200 at construction).

#include "corvalib/Interface/WControl.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WCommander;
class WGraphicGroup;
struct PaneData;
class WSprite;

class WDial : public WControl, public WCycleUpdater
{
public:
    // The pane creator for 'WDia' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    static constexpr int kDevices = 4;
    static constexpr float kKeyStep = 0.01745f;          // a key press, added directly
    static constexpr float kNavigationStep = 0.017453292f; // a navigation command, through SetAngle
    static constexpr float kStickThreshold = 0.06981317f;  // 4 degrees: smaller stick turns are ignored
    static constexpr int kBorderId = 0x646C6962;           // 'dlib'

    WDial();
    explicit WDial(WGraphicGroup* owner);
    // Gives the input switches back when it is the target.
    ~WDial() override;

    // The 2D tracking, then OnValueChanged.
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    // Any button: device 0 grabs the dial; OnPress with the point truncated; consumed.
    bool OnMouseDown(int button, float x, float y) override;
    // Stores the angle settings (degrees) without touching the value; unless fixed the low limit
    // is minimum degrees and the high limit 360 - minimum degrees (the maximum is not used).
    void SetRange(int32_t minimum, int32_t maximum) override;
    // The needle turns to the angle.
    void OnValueChanged() override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void BeTarget() override;
    void DontBeTarget() override;
    // While the target: grabs of devices no longer held are dropped and grabbing sticks turn
    // the dial; then OnValueChanged.
    void Update() override;

    virtual int32_t GetMinimum() const;
    virtual int32_t GetMaximum() const;
    // Angle without limits, value or broadcast.
    virtual void SetAngleQuiet(float angle);
    // Wraps at 0 and 2 pi, stops at the dead zone's edge from the side it came from, then (unless
    // unchanged) sets the angle, turns the needle, computes the value and broadcasts it.
    virtual void SetAngle(float angle);
    // Value 0 to 100 (another is logged and refused): the angle that reads back as the value,
    // without OnValueChanged or broadcast; nothing when fixed.
    void SetValue(int32_t value) override;
    // A press at a local point; empty here.
    virtual void OnPress(int x, int y);
    // mBorder = the group's child 'dlib' (logged when missing), then OnValueChanged.
    virtual void BindBorder(WGraphicGroup* group);

    void SetNeedle(WSprite* needle) { mNeedle = needle; }
    WSprite* GetNeedle() const { return mNeedle; }
    void SetBorderGraphic(WGraphic* border) { mBorder = border; }
    WGraphic* GetBorderGraphic() const { return mBorder; }
    void SetFixed(bool fixed) { mFixed = fixed; }
    bool IsFixed() const { return mFixed; }
    float GetAngle() const { return mAngle; }
    float GetPreviousAngle() const { return mPreviousAngle; }
    float GetLowLimit() const { return mLowLimit; }
    float GetHighLimit() const { return mHighLimit; }
    bool IsGrabbed(int device) const { return device >= 0 && device < kDevices && mGrabs[device]; }
    // The value the mapping gives for an angle with the current limits.
    int32_t ValueForAngle(float angle) const;

private:
    void TurnByStick(int device);
    // WControl::SetValue without the needle update it would bring.
    void StoreValue(int32_t value);

    WSprite* mNeedle = nullptr;         // not owned
    WGraphic* mBorder = nullptr;        // not owned
    float mHighLimit = 3.4906585f;      // 200 degrees
    float mLowLimit = 3.3161256f;       // 190 degrees
    bool mGrabs[kDevices] = {};
    float mAngle = 0.0f;                // 0 .. 2 pi
    float mStickX = 0.0f;               // last direction seen from a grabbing stick
    float mStickY = 0.0f;
    float mPreviousAngle = 0.0f;        // decides from which side the dead zone was reached
    bool mFixed = false;                // limits and value frozen
    int32_t mMinimum = 190;             // degrees
    int32_t mMaximum = 200;
    bool mStoringValue = false;
};
