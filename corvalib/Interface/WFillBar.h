#pragma once
// A bar of up to ten coloured fills along one axis of its rectangle. Game code sets the targets;
// once a frame (as a cycle updater) each fill's shown value glides toward its target. Fills are
// drawn in index order from the start of the bar, so a later, shorter fill covers an earlier,
// longer one; where a fill is longer than the one before it, the excess can be drawn again in
// its overflow colour, optionally pulsing. Main thread only; drawing needs the context current.
//
// Colours are packed words, alpha in the low byte; a colour whose alpha is 0 is not drawn.

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WCommander;
struct PaneData;

class WFillBar : public WGraphic2D, public WCycleUpdater
{
public:
    // The pane creator for 'WFBr' (the pane factory's signature).
    static WGraphic2D* CreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                                  uint32_t code, const char* codeText);

    static constexpr int kMaxFills = 10;
    static constexpr uint32_t kGrey = 0x808080FF;
    static constexpr uint32_t kOpaqueBlack = 0x000000FF;
    static constexpr float kDefaultApproachSpeed = 3.0f;
    static constexpr float kMinimumPixelsPerSecond = 20.0f;  // slowest glide, in pixels' worth
    static constexpr float kPulseSpeed = 15.0f;              // radians a second

    // Pane flags read by Configure.
    enum : uint32_t
    {
        kPaneBlendLinear = 0x1,
        kPaneBlendThreePoint = 0x2,
        kPaneThreeFills = 0x4,
        kPaneFourFills = 0x8,
        kPaneFlip = 0x10,
        kPaneVertical = 0x100,
        kPaneNoAboveMaximum = 0x200,
        kPaneNoNegative = 0x400,
    };

    enum ColourMode : int32_t
    {
        kColourPlain = 0,
        kColourBlend = 1,      // linear from colour to end colour by the fill's share of the bar
        kColourThreePoint = 2, // WGraphicUtils::BlendColor3
    };

    struct Fill
    {
        float mTarget = 0.0f;          // the value last set
        float mShown = 0.0f;           // the value drawn
        uint32_t mColour = kGrey;
        uint32_t mEndColour = kGrey;
        uint32_t mOverflowColour = kGrey & ~0xFFu; // alpha 0: no overflow piece
        int32_t mColourMode = kColourPlain;
        bool mPulse = false;           // the overflow piece pulses
    };

    WFillBar();
    explicit WFillBar(WGraphicGroup* owner);
    ~WFillBar() override;

    // Background, fills and overflow pieces, then the border. Recomputes the value per pixel
    // (largest target / bar length) that the animation reads.
    void Draw() override;
    // The glide of every fill in use (gDeltaTime), then the pulse phase.
    void Update() override;

    // Back to the state of a new fill.
    virtual void InitFill(Fill& fill);
    // The last two fills become (maximum, value); value clamped at 0 unless negatives are allowed
    // and at the maximum unless values above it are. Without animate the shown values jump.
    // A bar of fewer than two fills is left unchanged (logged).
    virtual void SetValues(int32_t maximum, int32_t value, bool animate);
    // Colours of the second-to-last and last fills; a null pointer leaves that colour.
    virtual void SetValueColours(const uint32_t* secondToLast, const uint32_t* last);
    virtual void GetValueColours(uint32_t* outSecondToLast, uint32_t* outLast) const;
    // Resets fills 0 to n - 1 and uses n of them; n outside 0..kMaxFills is refused (logged).
    virtual void SetFillCount(int count);
    // Index 0 .. fill count - 1; another index is logged and changes nothing.
    virtual void SetFillValue(int index, float value, bool animate);
    virtual void SetFillColour(int index, const uint32_t* colour);
    virtual void SetFillPulse(int index, bool pulse);
    virtual void SetBackgroundColour(const uint32_t* colour);
    // Inverts the flip flag (fills grow from the right, or the bottom) and returns it.
    virtual bool ToggleFlip();
    // From a 'WFBr' pane record (its flags and colours 32 to 48).
    virtual void Configure(const PaneData& record);
    virtual void SetVertical(bool vertical);
    virtual bool IsVertical() const;

    int GetFillCount() const { return mFillCount; }
    // Null outside 0 .. kMaxFills - 1.
    const Fill* GetFill(int index) const;
    uint32_t GetBackgroundColour() const { return mBackground; }
    bool IsFlipped() const { return mFlip; }
    bool GetAllowAboveMaximum() const { return mAllowAboveMaximum; }
    bool GetAllowNegative() const { return mAllowNegative; }
    float GetValuePerPixel() const { return mValuePerPixel; }
    float GetPulsePhase() const { return mPulsePhase; }

    // One step of a glide: snaps when the difference is below one pixel's worth, otherwise
    // moves by difference x valuePerPixel x speed a second (at least 20 pixels' worth) and
    // never passes the target.
    static float ApproachValue(float shown, float target, float valuePerPixel, float speed, float seconds);

protected:
    // Index check shared by the setters; logs the fill bar's assertion text.
    bool CheckIndex(int index) const;
    Fill& FillAt(int index) { return mFills[index]; }
    const Fill& FillAt(int index) const { return mFills[index]; }
    void SetFillCountRaw(int count) { mFillCount = count; }
    void SetBackgroundRaw(uint32_t colour) { mBackground = colour; }
    void SetFlip(bool flip) { mFlip = flip; }
    void SetValuePerPixel(float value) { mValuePerPixel = value; }
    void SetPulsePhase(float phase) { mPulsePhase = phase; }
    // The largest target, from 0.
    float LargestTarget() const;
    // The colour of a fill whose shown value is the share t of the bar.
    static uint32_t FillColour(const Fill& fill, float t);
    // Blending on when any of the fill's colours is not opaque.
    static void BlendIfTranslucent(const Fill& fill);

private:
    // [a, b] along the axis, the whole rectangle across it, mirrored when flipped.
    void FillSpan(float a, float b, float length) const;

    bool mFlip = false;
    bool mVertical = false;
    bool mAllowAboveMaximum = true;
    bool mAllowNegative = true;
    int mFillCount = 2;
    Fill mFills[kMaxFills];
    uint32_t mBackground = kOpaqueBlack;
    float mValuePerPixel = 1.0f;  // largest target / bar length, from the last draw
    float mPulsePhase = 0.0f;     // radians, 0 .. 2 pi
    float mApproachSpeed = kDefaultApproachSpeed;
};
