#pragma once
// A flat bar drawn in the 3D scene with layered fills that glide to their values, such as the
// health bars over units. The fill at count - 2 is the start fill (the background, drawn whole),
// the last one the value. Fill values are fractions of the bar's width (0 .. 1). Each frame the
// current values move towards their targets (WCycleUpdater). Main thread only.
//
// Sizes are whole sizes in the bar's 3D space; the bar stores halves and draws the rectangle
// from (-half width, -half height) to (half width, half height) at its depth.

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>

class WFillBar3D : public WGraphic3D, public WCycleUpdater
{
public:
    static constexpr int kMinFills = 2;
    static constexpr int kMaxFills = 10;
    static constexpr uint32_t kDefaultFillColour = 0x808080FF;

    struct Fill
    {
        float mTarget = 0.0f;
        float mCurrent = 0.0f;
        uint32_t mColour = kDefaultFillColour;
        uint32_t mColours[2] = {kDefaultFillColour, kDefaultFillColour}; // kept, not drawn
        uint32_t mWord = 0;                                              // kept, not read
        uint8_t mFlag = 0;                                               // kept, not read
    };

    // Two fills.
    WFillBar3D();
    ~WFillBar3D() override;

    void Draw() override;
    // Colour material and blending off, instead of restoring attributes.
    void PopAttributes() override;
    // Filed in an object group (a unit's banner in the world) the bar is one part without a
    // material: drawn whole, and the state put back as the group draws its parts.
    WMaterial* GetGroupWMaterial(int group, int part) override;
    void DrawGroupByIndex(int group, int part) override;
    // Moves every fill's current value towards its target.
    void Update() override;

    static void InitFill(Fill& fill);
    // Start fill full; value fill part / total (a total of 0 gives 0). Without allow-negative a
    // negative part counts 0; without allow-overflow a part above the total counts as the total.
    // Without keepCurrent the value fill's current value jumps to its target.
    void SetFillFraction(float total, float part, bool keepCurrent);
    // Null keeps a colour.
    void SetColors(const uint32_t* startFill, const uint32_t* valueFill);
    void GetColors(uint32_t* outStartFill, uint32_t* outValueFill) const;
    // 2 .. 10 fills, each initialised; another count is refused (logged).
    void SetFillCount(int count);
    // A fill index outside the count is refused (logged). Null keeps the colour; without
    // keepCurrent the current value jumps to the target.
    void SetFill(int index, float value, const uint32_t* colour, bool keepCurrent);
    void SetFillFlag(int index, uint8_t flag);
    void SetColorWord(uint32_t colour);
    // Toggles the first flag and answers its new state.
    bool ToggleFlag();
    void SetSize(float width, float height);
    void SetHalfWidth(float width);
    void SetHalfHeight(float height);
    void SetDepth(float z);
    void SetFlagB(uint8_t flag);
    uint8_t GetFlagB() const { return mFlagB; }

    void SetAllowOverflow(bool allow) { mAllowOverflow = allow; }
    void SetAllowNegative(bool allow) { mAllowNegative = allow; }
    // Glide: a difference below the threshold snaps; otherwise the step is difference ×
    // threshold × factor (at least 20 × threshold in size) per second.
    void SetGlide(float threshold, float factor);

    int GetFillCount() const { return mFillCount; }
    // Null outside the count.
    const Fill* GetFill(int index) const;
    float GetHalfWidth() const { return mHalfWidth; }
    float GetHalfHeight() const { return mHalfHeight; }
    float GetDepth() const { return mDepth; }

private:
    bool IsFillIndex(int index) const;
    void DrawRect(float right, uint32_t colour) const;

    bool mToggled = false;
    uint8_t mFlagB = 0;
    bool mAllowOverflow = true;
    bool mAllowNegative = true;
    int mFillCount = 0;
    Fill mFills[kMaxFills];
    uint32_t mColorWord = 0x000000FF;
    float mGlideThreshold = 1.0f;
    float mGlideFactor = 3.0f;
    float mHalfWidth = 0.5f;
    float mHalfHeight = 0.05f;
    float mDepth = 0.0f;
};
