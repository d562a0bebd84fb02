#pragma once
// A control holding a 16-bit value between a minimum and a maximum, shown as the position of a
// thumb along a track. The bar draws only its track (a solid rectangle it owns) and, optionally,
// a border; the arrows, the thumb and the border are panes of the same layout, siblings of the
// bar, found by id once the layout is built (AttachParts) and then driven by the bar. The value
// moves by pressing or dragging on the bar, by the arrows (command 2000 with parameter 1 or 2,
// repeating while held) and by navigation commands; every change is broadcast and sent up the
// commander chain as 855 with a pointer to the value (an unsigned 16-bit number in an i32).
// Main thread only; runs once a frame as a cycle updater.
//
// Positions along the bar are measured from its start in its local coordinates (x when
// horizontal, y when vertical) and written unchanged into the thumb's position: the bar is
// expected to lie at its group's origin, as layouts build it. Lengths are truncated integers.

#include "corvalib/Interface/WControl.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WSolidRect;
struct PaneData;

class WScrollBar : public WControl, public WCycleUpdater
{
public:
    static constexpr int kCmdValueChanged = 855;
    static constexpr int kCmdArrow = 2000;  // parameter 1: arrow1 (down by the step), 2: arrow2 (up)

    // State flags.
    static constexpr uint32_t kStateDragging = 0x1;
    static constexpr uint32_t kStateSilent = 0x2;      // changes are neither broadcast nor sent
    // Look flags.
    static constexpr uint32_t kLookFlashArrow = 0x1;
    static constexpr uint32_t kLookInactiveArrows = 0x2;
    static constexpr uint32_t kLookColourTrack = 0x4;
    static constexpr uint32_t kLookFlashThumb = 0x8;
    static constexpr uint32_t kLookAutoHide = 0x10;    // hidden when the range or room is empty
    static constexpr uint32_t kLookHideArrows = 0x20;  // adding any flag while set clears 0x2
    static constexpr uint32_t kLookHorizontal = 0x10000000;
    // Behaviour flags.
    static constexpr uint32_t kBehaviourDrag = 0x1;
    static constexpr uint32_t kBehaviourArrows = 0x2;
    static constexpr uint32_t kBehaviourPageKeys = 0x4;
    static constexpr uint32_t kBehaviourArrowKeys = 0x8;
    static constexpr uint32_t kBehaviourDisabled = 0x10000000;

    static constexpr float kFirstRepeatSeconds = 0.3f;

    // InitDefaults: look 0xF, behaviour 0x7, range 0..0, colours white, step 1, speed 1.
    WScrollBar();
    explicit WScrollBar(WGraphicGroup* owner);
    // DetachParts (the track is deleted; the other parts belong to their group).
    ~WScrollBar() override;

    // The track, then the border, each when present.
    void Draw() override;
    // The flag goes to every part that exists, then to the bar.
    void SetVisible(bool visible) override;
    // Disabled: false. Any button but the left: true, nothing else. The left button centres
    // the thumb under the point (kept within the track), takes the value from there and, with
    // kBehaviourDrag, starts dragging. Local coordinates.
    bool OnMouseDown(int button, float x, float y) override;
    // Navigation (type 1): arrow keys with kBehaviourArrowKeys step as the arrows do; otherwise
    // page up / down with kBehaviourPageKeys jump to the minimum / maximum.
    int HandleInputEvent(int type, WInputEventData data) override;
    // 2000 from the arrows (with kBehaviourArrows, a thumb, enabled); others go up the chain.
    int HandleCommand(int command, void* ioParam) override;
    // Border highlight, track colour, arrows, dragging and arrow repeat.
    void Update() override;

    // Run by the layout builder once the whole layout exists: AttachParts.
    void OnPanesBuilt(PaneData* record) override;
    // The flags and range from a 'WScB' pane record (the three flag words start from 0); the
    // builder's commander becomes the super commander. A pane without a thumb is reported.
    void InitFromPane(const PaneData* record, WCommander* commander);
    // The part ids for a bar built by code (0: none); AttachParts finds them in the owner.
    void SetPartIds(int32_t arrow1, int32_t arrow2, int32_t thumb, int32_t border);
    void SetTrackInset(int16_t x, int16_t y);

    virtual void InitDefaults();
    // Finds arrow1, arrow2, the thumb and the border by id in the bar's owner group, makes the
    // track, wires the arrows (2000 with parameter 1 / 2 to this bar) and places the thumb.
    virtual void AttachParts();
    virtual void DetachParts();
    // Type 1 with kBehaviourArrowKeys and the axis' arrow keys, or page keys when 0x4 and 0x8.
    virtual bool HandlesNavigation(int type, WInputEventData data) const;
    virtual void UpdateValueFromThumb();
    virtual void UpdateThumbFromValue();
    virtual void UpdateArrows();
    virtual void RefreshThumb();
    virtual void UpdateBorderHighlight();
    // The thumb's start = coordinate - thumb length / 2 along the axis.
    virtual void SetThumbCenter(int coordinate);
    virtual void SetThumbPercent(float percent);
    virtual void SetThumbHighlight(bool highlight);
    virtual void UpdateTrackColor();
    // Unless silent: broadcast 855 and HandleCommand (855) with a pointer to the value.
    virtual void NotifyValueChanged();

    virtual uint32_t GetStateFlags() const { return mStateFlags; }
    virtual uint32_t GetLookFlags() const { return mLookFlags; }
    virtual uint32_t GetBehaviorFlags() const { return mBehaviorFlags; }
    virtual bool HasStateFlags(uint32_t bits) const { return (mStateFlags & bits) != 0; }
    virtual bool HasLookFlags(uint32_t bits) const { return (mLookFlags & bits) != 0; }
    virtual bool HasBehaviorFlags(uint32_t bits) const { return (mBehaviorFlags & bits) != 0; }
    virtual void AddStateFlags(uint32_t bits);
    virtual void AddLookFlags(uint32_t bits);
    virtual void AddBehaviorFlags(uint32_t bits);
    virtual void ClearStateFlags(uint32_t bits) { mStateFlags &= ~bits; }
    virtual void ClearLookFlags(uint32_t bits) { mLookFlags &= ~bits; }
    virtual void ClearBehaviorFlags(uint32_t bits) { mBehaviorFlags &= ~bits; }

    virtual WGraphic2D* GetArrow1() const { return mArrow1; }
    virtual WGraphic2D* GetArrow2() const { return mArrow2; }
    virtual WGraphic2D* GetBorderPart() const { return mBorder; }
    virtual WSolidRect* GetTrack() const { return mTrack; }
    virtual WGraphic2D* GetThumb() const { return mThumb; }
    virtual void SetArrow1(WGraphic2D* arrow) { mArrow1 = arrow; }
    virtual void SetArrow2(WGraphic2D* arrow) { mArrow2 = arrow; }
    // The bar owns the track it is given.
    virtual void SetTrack(WSolidRect* track);
    virtual void SetBorderPart(WGraphic2D* border) { mBorder = border; }
    virtual void SetThumb(WGraphic2D* thumb) { mThumb = thumb; }

    virtual int16_t GetMinValue() const { return mMinValue; }
    virtual int16_t GetMaxValue() const { return mMaxValue; }
    virtual int16_t GetScrollValue() const { return mValue; }
    // 0 for an empty range (minimum = maximum).
    virtual float GetPercent() const;
    virtual void GetMaxColor(uint32_t* outColour) const { *outColour = mMaxColour; }
    virtual void GetMinColor(uint32_t* outColour) const { *outColour = mMinColour; }
    // The value is not clamped again; a crossed maximum follows the minimum.
    virtual void SetMinValue(int16_t minimum);
    virtual void SetMaxValue(int16_t maximum);
    // Clamped; the same value without `force` does nothing, otherwise the thumb moves and the
    // change is reported.
    virtual void SetScrollValue(int16_t value, bool force);
    virtual void SetPercent(float percent);
    virtual void SetMaxColor(uint32_t colour) { mMaxColour = colour; }
    virtual void SetMinColor(uint32_t colour) { mMinColour = colour; }
    // Repeats every 0.01 / speed seconds while an arrow is held.
    virtual void SetRepeatSpeed(float speed) { mRepeatSpeed = speed; }
    virtual void SetStep(int32_t step) { mStep = step; }
    virtual void AssertValidValue(int16_t value) const;
    virtual void AssertValidPercent(float percent) const;
    virtual float ClampPercent(float percent) const;
    virtual int16_t ClampValue(int16_t value) const;
    virtual bool IsValidValue(int16_t value) const;
    virtual bool IsAtMax(int16_t value) const;
    virtual bool IsAtMin(int16_t value) const;
    // The colour at the value's percent; an empty range gives the colour at minimum.
    virtual void ColorForValue(uint32_t* outColour, int16_t value) const;
    // Each byte: colour at maximum x p + colour at minimum x (1 - p), truncated.
    virtual void ColorAtPercent(uint32_t* outColour, float percent) const;

    // The room the thumb moves in (the bar's length minus the thumb's); with kLookAutoHide the
    // bar hides itself when the range or the room is empty, and shows itself otherwise.
    int GetTrackLength();
    int GetThumbLength() const;
    int GetThumbCenter() const;
    bool IsHorizontal() const { return HasLookFlags(kLookHorizontal); }
    bool IsDisabled() const { return HasBehaviorFlags(kBehaviourDisabled); }
    int16_t GetPreviousValue() const { return mPreviousValue; }

private:
    // The repeat timers are advanced here with the bar, not as separate cycle updaters, so that
    // their order against the bar's own update is fixed.
    void AdvanceTimers();
    bool ArrowHit(WGraphic2D* arrow, float x, float y) const;
    float PercentOf(int16_t value) const;
    void CursorLocal(float* outPoint) const;

    int32_t mArrow1ID = 0;
    int32_t mArrow2ID = 0;
    int32_t mThumbID = 0;
    int32_t mBorderID = 0;
    WGraphic2D* mArrow1 = nullptr;   // owned by the group
    WGraphic2D* mArrow2 = nullptr;
    WSolidRect* mTrack = nullptr;    // owned; not in the display tree
    WGraphic2D* mThumb = nullptr;    // owned by the group
    WGraphic2D* mBorder = nullptr;
    int16_t mMinValue = 0;
    int16_t mMaxValue = 0;
    int16_t mValue = 0;
    int16_t mPreviousValue = 0;
    uint32_t mMaxColour = 0xFFFFFFFF;
    uint32_t mMinColour = 0xFFFFFFFF;
    uint32_t mStateFlags = 0;
    uint32_t mLookFlags = 0;
    uint32_t mBehaviorFlags = 0;
    float mFirstRepeat = 0.0f;       // seconds left before the first repeat
    float mRepeat = 0.0f;            // seconds left before the next repeat
    float mRepeatSpeed = 1.0f;
    int32_t mStep = 1;
    int16_t mInsetX = 0;             // track inset
    int16_t mInsetY = 0;
    int32_t mNotifyValue = 0;        // what the 855 pointer points at
};
