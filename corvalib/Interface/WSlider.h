#pragma once
// A thumb dragged along a track: a control whose value runs from its minimum to its maximum,
// also stepped by the navigation keys and driven by a pad stick while it has the focus. The
// thumb is a sprite the slider owns and draws; the border ('slib') and the optional fill
// ('sfil') are panes of the layout that BindBorder finds. Main thread only.
//
// Geometry: with margin m and track length L (width when horizontal, height when vertical) the
// value's fraction f puts the thumb's centre at m + f x (L - 2m), in the slider's local space.
// An empty range (maximum == minimum) counts as f = 0: the thumb sits at the start and the fill
// shows the first colour.

#include "corvalib/Interface/WControl.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WGraphic2DGroup;
class WSprite;
struct PaneData;

class WSlider : public WControl, public WCycleUpdater
{
public:
    static constexpr float kHoldSeconds = 0.15f;
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr int32_t kPadDragButton = 256;

    WSlider();
    explicit WSlider(WGraphicGroup* owner);
    // Gives the input handler its horizontal repeat and axis back when it is the target.
    ~WSlider() override;

    void Draw() override;
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override;
    bool OnMouseEnter() override;
    bool OnMouseDown(int button, float x, float y) override;
    // Ends a drag.
    bool OnMouseUp(int button, float x, float y) override;
    void OnRectChanged() override;
    // Forwards to SetClampedValue, so a set value is clamped and broadcast.
    void SetValue(int32_t value) override;
    void OnValueChanged() override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void BeTarget() override;
    void DontBeTarget() override;
    void Update() override;

    // Position along the track, local units.
    virtual void SetValueFromPosition(float position);
    // The border is the group's child 'slib', the fill its child 'sfil' (optional).
    virtual void BindBorder(WGraphic2DGroup* group);
    // Colour words at the minimum and at the maximum.
    virtual void SetFillColors(uint32_t first, uint32_t second);
    virtual void Arrange();

    // The slider takes the sprite over (the old one is deleted).
    void SetThumb(WSprite* thumb);
    WSprite* GetThumb() const { return mThumb; }
    void SetHorizontal(bool horizontal) { mHorizontal = horizontal; Arrange(); }
    bool IsHorizontal() const { return mHorizontal; }
    void SetMargin(int32_t margin) { mMargin = margin; Arrange(); }
    bool IsDragging() const { return mDragging; }
    float GetHoldTime() const { return mHoldTime; }
    // max(1, range x 10 / 100).
    int32_t GetStep() const;
    // The colour at the value's fraction.
    uint32_t GetFillColor() const;
    // The border graphic; the border settings of WGraphic2D keep their own GetBorder.
    using WGraphic2D::GetBorder;
    WGraphic2D* GetBorder() const { return mBorder; }
    WGraphic2D* GetFill() const { return mFill; }

private:
    float Fraction() const;
    float TrackLength() const;
    bool DragButtonHeld() const;
    void SetThumbFrame(int frame);
    void EndDragWhenReleased();

    float mHoldTime = 0.0f;           // seconds the thumb keeps showing frame 1
    WSprite* mThumb = nullptr;        // owned; local position
    WGraphic2D* mBorder = nullptr;    // a pane of the layout, not owned
    WGraphic2D* mFill = nullptr;      // the same, optional
    uint32_t mFirstColour = 0x0000FFFF;  // red
    uint32_t mSecondColour = 0x00FF00FF; // green
    int32_t mMargin = 10;
    bool mDragging = false;
    bool mSawButtonHeld = false;      // the input handler has reported the drag's button held
    bool mThumbHovered = false;
    bool mHorizontal = true;
};

// The 'WSli' pane creator.
WGraphic2D* WSliderCreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t code, const char* codeText);
