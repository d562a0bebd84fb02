/*
 * Draws stacked coloured spans whose lengths follow their values relative to the largest target,
 * and animates those values. Setters change targets, and the shown values too when not animating;
 * Update glides the shown values and Draw turns them into pixels. The two halves share the value
 * per pixel: Draw computes it and the next Update uses it, so glides before the first draw run on
 * its initial 1.0. Configure picks the number of fills and their colours from a pane record.
 */
#include "corvalib/Interface/WFillBar.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int kBlendSourceAlpha = 6;
constexpr int kBlendOneMinusSourceAlpha = 7;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

bool IsOpaque(uint32_t colour)
{
    return (colour & 0xFFu) == 0xFFu;
}

void EnableAlphaBlend()
{
    gRenderState->EnableBlend();
    gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
}
} // namespace

WFillBar::WFillBar() : WFillBar(nullptr) {}

// The fills start at their defaults (InitFill's state); a constructor would only reach this
// class's InitFill anyway.
WFillBar::WFillBar(WGraphicGroup* owner) : WGraphic2D(owner) {}

WFillBar::~WFillBar() = default;

void WFillBar::InitFill(Fill& fill)
{
    fill = Fill{};
}

// Checks against the array's capacity, not the fill count, so a fill beyond those in use can still
// be read. CheckIndex is the stricter test, used by the setters.
const WFillBar::Fill* WFillBar::GetFill(int index) const
{
    return index >= 0 && index < kMaxFills ? &mFills[index] : nullptr;
}

bool WFillBar::CheckIndex(int index) const
{
    const bool valid = index >= 0 && index < mFillCount;
    WASSERT_TEXT(valid, "index >= 0 && index < mFillCount");
    return valid;
}

// With both limits in force and a maximum of 100, a value of 130 becomes 100 and -5 becomes 0.
// Without the upper limit 130 stays, and its fill runs past the maximum's, which is what the
// overflow colour shows.
void WFillBar::SetValues(int32_t maximum, int32_t value, bool animate)
{
    if (!mAllowNegative && value < 0)
        value = 0;
    if (!mAllowAboveMaximum && value > maximum)
        value = maximum;
    // With three fills this is 1, so fill 0 keeps its own value.
    const int start = mFillCount - 2;
    WASSERT_TEXT(start >= 0, "startFill >= 0");
    if (start < 0)
        return;
    mFills[start].mTarget = static_cast<float>(maximum);
    mFills[start + 1].mTarget = static_cast<float>(value);
    if (!animate)
    {
        mFills[start].mShown = mFills[start].mTarget;
        mFills[start + 1].mShown = mFills[start + 1].mTarget;
    }
}

void WFillBar::SetValueColours(const uint32_t* secondToLast, const uint32_t* last)
{
    const int start = mFillCount - 2;
    WASSERT_TEXT(start >= 0, "startFill >= 0");
    if (start < 0)
        return;
    if (secondToLast != nullptr)
        mFills[start].mColour = *secondToLast;
    if (last != nullptr)
        mFills[start + 1].mColour = *last;
}

void WFillBar::GetValueColours(uint32_t* outSecondToLast, uint32_t* outLast) const
{
    const int start = mFillCount - 2;
    WASSERT_TEXT(start >= 0, "startFill >= 0");
    if (start < 0)
        return;
    if (outSecondToLast != nullptr)
        *outSecondToLast = mFills[start].mColour;
    if (outLast != nullptr)
        *outLast = mFills[start + 1].mColour;
}

// The reset also drops colours, values and pulse, so those must be set after the count. Fills from
// the new count upwards keep their old state.
void WFillBar::SetFillCount(int count)
{
    if (count < 0 || count > kMaxFills)
    {
        LogMessage("WFillBar: fill count %d refused (0 to %d).\n", count, kMaxFills);
        return;
    }
    for (int i = 0; i < count; ++i)
        InitFill(mFills[i]);
    mFillCount = count;
}

void WFillBar::SetFillValue(int index, float value, bool animate)
{
    if (!CheckIndex(index))
        return;
    // When animating, the shown value is left behind for Update to bring along.
    mFills[index].mTarget = value;
    if (!animate)
        mFills[index].mShown = value;
}

void WFillBar::SetFillColour(int index, const uint32_t* colour)
{
    if (!CheckIndex(index) || colour == nullptr)
        return;
    mFills[index].mColour = *colour;
}

void WFillBar::SetFillPulse(int index, bool pulse)
{
    if (!CheckIndex(index))
        return;
    mFills[index].mPulse = pulse;
}

void WFillBar::SetBackgroundColour(const uint32_t* colour)
{
    if (colour != nullptr)
        mBackground = *colour;
}

bool WFillBar::ToggleFlip()
{
    mFlip = !mFlip;
    return mFlip;
}

void WFillBar::SetVertical(bool vertical)
{
    mVertical = vertical;
}

bool WFillBar::IsVertical() const
{
    return mVertical;
}

void WFillBar::Configure(const PaneData& record)
{
    // No layout below uses more than four fills; the later ones are left as they are.
    for (int i = 0; i < 4; ++i)
        InitFill(mFills[i]);
    const uint32_t flags = record.mPaneFlags;
    SetVertical((flags & kPaneVertical) != 0);
    if (flags & kPaneFlip)
        ToggleFlip();
    // Four fills take precedence over three when both flags are set, and two is the fallback. The
    // blend flags are read only for two fills.
    if (flags & kPaneFourFills)
    {
        mFillCount = 4;
        mBackground = 0x00000000;
        mFills[0].mColour = record.mColour3;
        mFills[1].mColour = record.mColour1;
        mFills[2].mColour = record.mColour2;
        mFills[3].mColour = record.mColour4;
        mFills[3].mOverflowColour = record.mColour5;
    }
    else if (flags & kPaneThreeFills)
    {
        mFillCount = 3;
        mBackground = record.mColour3;
        mFills[0].mColour = record.mColour1;
        mFills[1].mColour = record.mColour2;
        mFills[2].mColour = record.mColour4;
    }
    else
    {
        mFillCount = 2;
        mBackground = record.mColour3;
        mFills[0].mColour = record.mColour1;
        mFills[1].mColour = record.mColour2;
        mFills[1].mOverflowColour = record.mColour4;
        if (flags & (kPaneBlendLinear | kPaneBlendThreePoint))
        {
            // Linear wins if both blend flags are set. The third colour, otherwise the background,
            // now serves as the end colour, so the background gets alpha 0 and is not drawn.
            mFills[1].mColourMode = (flags & kPaneBlendLinear) ? kColourBlend : kColourThreePoint;
            mFills[1].mEndColour = record.mColour3;
            mBackground = 0x00000000;
        }
    }
    // These flags forbid, so a record without them allows values beyond both limits.
    mAllowAboveMaximum = (flags & kPaneNoAboveMaximum) == 0;
    mAllowNegative = (flags & kPaneNoNegative) == 0;
}

// Reads targets, not shown values, so the scale jumps at once when a target changes while the
// fills still glide. Negative targets count as 0.
float WFillBar::LargestTarget() const
{
    float largest = 0.0f;
    for (int i = 0; i < mFillCount; ++i)
        largest = std::max(largest, mFills[i].mTarget);
    return largest;
}

// The linear mix works on each byte separately, alpha included, and drops fractions. With t at
// 0.25, bytes 0x80 and 0x00 give 0.75 x 128 = 96, or 0x60.
uint32_t WFillBar::FillColour(const Fill& fill, float t)
{
    if (fill.mColourMode == kColourBlend)
    {
        uint32_t mixed = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const float a = static_cast<float>((fill.mColour >> shift) & 0xFFu);
            const float b = static_cast<float>((fill.mEndColour >> shift) & 0xFFu);
            // A shown value outside 0..max would take a byte out of range.
            const float byte = std::clamp((1.0f - t) * a + t * b, 0.0f, 255.0f);
            mixed |= static_cast<uint32_t>(byte) << shift;
        }
        return mixed;
    }
    if (fill.mColourMode == kColourThreePoint)
        return WGraphicUtils::BlendColor3(t, fill.mColour, fill.mEndColour);
    return fill.mColour;
}

// The end colour matters because a mix can take on its alpha, even when the fill's own colour is
// opaque.
void WFillBar::BlendIfTranslucent(const Fill& fill)
{
    if (!IsOpaque(fill.mColour) || !IsOpaque(fill.mEndColour) || !IsOpaque(fill.mOverflowColour))
        EnableAlphaBlend();
}

void WFillBar::FillSpan(float a, float b, float length) const
{
    // Mirroring swaps the ends so that a stays the lower one: in a length of 100, 0 to 30 becomes
    // 70 to 100. The new a is kept aside because b is still needed to compute it.
    if (mFlip)
    {
        const float mirroredA = length - b;
        b = length - a;
        a = mirroredA;
    }
    const float rect[4] = {mVertical ? 0.0f : a, mVertical ? a : 0.0f, mVertical ? GetWidthf() : b - a,
                           mVertical ? b - a : GetHeightf()};
    gRenderer->FillRect(rect, -1.0f);
}

void WFillBar::Draw()
{
    const float length = static_cast<float>(mVertical ? GetHeight() : GetWidth());
    const float extent = mVertical ? GetHeightf() : GetWidthf();
    float local[4];
    GetLocalRect(local);
    gRenderState->DisableTexturing();

    // A largest target of 200 on 100 pixels gives 2 units per pixel.
    const float largest = LargestTarget();
    // A bar without length would divide by zero: every glide then snaps.
    mValuePerPixel = extent > 0.0f ? largest / extent : largest;

    if ((mBackground & 0xFFu) != 0)
    {
        if (!IsOpaque(mBackground))
            EnableAlphaBlend();
        gRenderState->SetColor(mBackground);
        gRenderer->FillRect(local, -1.0f);
    }

    int previous = -1;
    // Below a largest target of 1 no fill is drawn, which also keeps the division by largest away
    // from 0; background and border still appear.
    for (int i = 0; i < mFillCount && largest >= 1.0f; ++i)
    {
        const Fill& fill = mFills[i];
        BlendIfTranslucent(fill);
        const float t = fill.mShown / largest;
        // Cuts to whole pixels, so a share worth less than one pixel has no length.
        const int n = static_cast<int>(t * extent);
        gRenderState->SetColor(FillColour(fill, t));
        FillSpan(0.0f, static_cast<float>(n), length);
        // The first fill has no predecessor, so it gets no overflow piece. On 200 pixels, fills
        // showing 100 and 150 with 150 the largest target end at 133 and 200, and the piece covers
        // 133 to 200.
        if (previous != -1 && previous < n && (fill.mOverflowColour & 0xFFu) != 0)
        {
            uint32_t colour = fill.mOverflowColour;
            if (fill.mPulse)
            {
                // The pulse shifts three components by the same amount, between -50 and 50.
                const int k = static_cast<int>(std::sin(mPulsePhase) * 50.0f);
                colour = WGraphicUtils::AddColorClamped(colour, k, k, k, 0);
            }
            if (!IsOpaque(colour))
                EnableAlphaBlend();
            gRenderState->SetColor(colour);
            FillSpan(static_cast<float>(previous), static_cast<float>(n), length);
        }
        // The next fill is compared with this one alone, not with the longest so far.
        previous = n;
    }
    WGraphic2D::Draw();
}

// The rate shrinks with the distance left, so the glide eases out. From 0 to 100 at 2 units per
// pixel and speed 3 it starts at 600 units a second, or 10 in a sixtieth of a second. With 5 left
// the formula gives 30, and the floor of 20 x 2 raises it to 40.
float WFillBar::ApproachValue(float shown, float target, float valuePerPixel, float speed, float seconds)
{
    const float difference = target - shown;
    if (valuePerPixel > std::fabs(difference))
        return target;
    float rate = difference * valuePerPixel * speed;
    const float slowest = kMinimumPixelsPerSecond * valuePerPixel;
    if (rate > 0.0f && rate < slowest)
        rate = slowest;
    else if (rate < 0.0f && rate > -slowest)
        rate = -slowest;
    const float next = shown + rate * seconds;
    // A long frame can step past the target, so the step ends there.
    if ((difference > 0.0f && next > target) || (difference < 0.0f && next < target))
        return target;
    return next;
}

void WFillBar::Update()
{
    for (int i = 0; i < mFillCount; ++i)
        mFills[i].mShown = ApproachValue(mFills[i].mShown, mFills[i].mTarget, mValuePerPixel, mApproachSpeed, gDeltaTime);
    mPulsePhase += gDeltaTime * kPulseSpeed;
    // One subtraction is enough for frames up to about 0.42 seconds, a full turn at 15 radians a
    // second.
    if (mPulsePhase > kTwoPi)
        mPulsePhase -= kTwoPi;
}

// The record must not be null. The remaining parameters are there for the factory's signature and
// go unused.
WGraphic2D* WFillBar::CreatePane(PaneData* record, float*, WGraphicGroup* container, WCommander*, uint32_t, const char*)
{
    auto* bar = new WFillBar(container);
    bar->Configure(*record);
    return bar;
}
