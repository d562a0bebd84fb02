/*
 * Turns a needle by mouse, keys or pad stick and maps its angle to a value from 0 to 100. The arc
 * has two sides: from the low limit (0) down to angle 0 (50), and from a full turn (also 50) down
 * to the high limit (100); the zone between the limits is closed. User turns pass through
 * SetAngle, which limits the angle, turns the needle, stores the value and broadcasts; SetValue
 * goes the other way, from value to angle, without a broadcast. Grabs record which devices are
 * holding the dial, and Update turns it for them.
 */
#include "corvalib/Interface/WDial.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Io/WInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr int32_t kKeyLeft = 28;
constexpr int32_t kKeyRight = 29;

// Unit vector of (x, y); false for a vector without length.
bool Normalise(float x, float y, float* outX, float* outY)
{
    const float length = std::hypot(x, y);
    // Written as a negated comparison so that NaN is refused too. The outputs stay untouched on
    // failure.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    *outX = x / length;
    *outY = y / length;
    return true;
}

// The angle of a unit direction measured from (0, 1), 0 .. 2 pi, growing toward negative x.
float DirectionAngle(float x, float y)
{
    // Rounding can push a unit component just past 1, where acos would give NaN. As acos covers
    // only half a turn, positive x is mirrored: (-1, 0) gives a quarter turn, (1, 0) three
    // quarters.
    const float angle = std::acos(std::clamp(y, -1.0f, 1.0f));
    return x > 0.0f ? kTwoPi - angle : angle;
}
} // namespace

WDial::WDial() : WDial(nullptr) {}

WDial::WDial(WGraphicGroup* owner) : WControl(owner) {}

WDial::~WDial()
{
    // The commander's own destructor hands the target on without reaching DontBeTarget here.
    if (IsTarget())
    {
        WInput::SetDirectionRepeat(true, true);
        WInput::SetAxisOptions(true, true);
    }
}

int32_t WDial::GetMinimum() const
{
    return mMinimum;
}

int32_t WDial::GetMaximum() const
{
    return mMaximum;
}

void WDial::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    WControl::TrackMouse(oldPoint, newPoint, inOutUsed);
    OnValueChanged();
}

bool WDial::OnMouseDown(int, float x, float y)
{
    // The mouse counts as device 0. Update releases the grab once neither its mouse button nor its
    // pad button is held.
    mGrabs[0] = true;
    OnPress(static_cast<int>(x), static_cast<int>(y));
    return true;
}

void WDial::OnPress(int, int) {}

void WDial::SetRange(int32_t minimum, int32_t maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    if (!mFixed)
    {
        // Only the minimum shapes the arc, symmetrically: 150 gives limits of 150 and 210 degrees.
        // A fixed dial keeps the limits it has.
        mLowLimit = static_cast<float>(minimum) * kPi / 180.0f;
        mHighLimit = static_cast<float>(360 - minimum) * kPi / 180.0f;
    }
    OnValueChanged();
}

void WDial::OnValueChanged()
{
    // WControl::SetValue calls this hook, and StoreValue sets the flag to silence that call while
    // it only records the number.
    if (mStoringValue)
        return;
    if (mNeedle != nullptr)
        mNeedle->SetRotation(mAngle);
}

void WDial::StoreValue(int32_t value)
{
    mStoringValue = true;
    WControl::SetValue(value);
    mStoringValue = false;
}

void WDial::SetAngleQuiet(float angle)
{
    // Neither the value, the previous angle nor any listener is updated, only the needle.
    mAngle = angle;
    OnValueChanged();
}

int32_t WDial::ValueForAngle(float angle) const
{
    // An empty side of the arc reads as its end value instead of dividing by zero.
    float value = 0.0f;
    // With limits of 150 and 210 degrees, 285 lies on the high side: 75 / 150 * 50 + 50 = 75. On
    // the low side, 75 degrees gives 75 / 150 * 50 = 25. The fraction is dropped at the end.
    if (angle > mLowLimit)
    {
        const float side = kTwoPi - mHighLimit;
        value = side > 0.0f ? 50.0f + std::fabs(angle - kTwoPi) / side * 50.0f : 100.0f;
    }
    else
        value = mLowLimit > 0.0f ? std::fabs(angle - mLowLimit) / mLowLimit * 50.0f : 0.0f;
    if (!std::isfinite(value))
        value = 0.0f;
    return static_cast<int32_t>(std::clamp(value, 0.0f, 100.0f));
}

void WDial::SetAngle(float angle)
{
    // Passing the top jumps to the other end of the circle. The previous angle must jump too, or
    // the limit tests below would take the move for one through the closed zone and stop it at a
    // limit.
    if (angle < 0.0f)
    {
        angle = kTwoPi;
        mPreviousAngle = kTwoPi;
    }
    else if (angle > kTwoPi)
    {
        angle = 0.0f;
        mPreviousAngle = 0.0f;
    }
    // The previous angle tells from which side the closed zone was entered. With limits of 150 and
    // 210 degrees, 140 to 170 stops at 150, and 220 to 200 stops at 210.
    if (angle < mHighLimit && mPreviousAngle >= mHighLimit)
        angle = mHighLimit;
    else if (angle > mLowLimit && mPreviousAngle <= mLowLimit)
        angle = mLowLimit;
    if (angle == mAngle)
        return;
    mAngle = angle;
    mPreviousAngle = angle;
    OnValueChanged();
    // A fixed dial keeps its stored value but still broadcasts it.
    if (!mFixed)
        StoreValue(ValueForAngle(angle));
    BroadcastValue();
}

void WDial::SetValue(int32_t value)
{
    const bool valid = value <= 100 && value >= 0;
    WASSERT_TEXT(valid, "value <= 100 && value >= 0");
    if (!valid || mFixed)
        return;
    // Each value is placed in the middle of the angles that read back as it; 0, 50 and 100
    // sit exactly on the low limit, 0 and the high limit.
    float angle = 0.0f;
    if (value < 50)
        angle = value == 0 ? mLowLimit : mLowLimit * (49.5f - static_cast<float>(value)) / 50.0f;
    else if (value > 50)
        angle = value == 100 ? mHighLimit
                             : kTwoPi - (kTwoPi - mHighLimit) * (static_cast<float>(value) - 49.5f) / 50.0f;
    mAngle = angle;
    mPreviousAngle = angle;
    // StoreValue silences the hook, so the needle follows at the next OnValueChanged, for instance
    // from Update.
    StoreValue(value);
}

void WDial::BindBorder(WGraphicGroup* group)
{
    mBorder = group != nullptr ? group->FindByID(kBorderId) : nullptr;
    WASSERT_TEXT(mBorder != nullptr, "mBorder != NULL");
    OnValueChanged();
}

int WDial::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation)
    {
        float angle = 0.0f;
        switch (data.mCode)
        {
        case kNavLeft: angle = mAngle + kNavigationStep; break;
        case kNavRight: angle = mAngle - kNavigationStep; break;
        case kNavPageUp: angle = mLowLimit; break;
        case kNavPageDown: angle = mHighLimit; break;
        default: return WControl::HandleInputEvent(type, data);
        }
        SetAngle(angle);
        // SetAngle returns early when the angle is unchanged, so the needle is refreshed here in
        // any case.
        OnValueChanged();
        return 1;
    }
    if (type == kInputPadButton && static_cast<uint32_t>(data.mCode) == kPadAccept && gInputHandler != nullptr)
    {
        float screen[4];
        GetScreenRect(screen);
        for (int i = 0; i < kDevices; ++i)
        {
            const WInputDevice* device = gInputHandler->GetDevice(i);
            // Only a device that holds accept with its pointer over the dial may grab it.
            if (device == nullptr || !device->mPointerActive || (device->mButtonsHeld & kPadAccept) == 0 ||
                !PointInRect(device->mPointerX, device->mPointerY, screen))
                continue;
            mGrabs[i] = true;
            float x = 0.0f;
            float y = 0.0f;
            if (!device->mIsPad || !Normalise(device->mPointerDirectionX, device->mPointerDirectionY, &x, &y))
            {
                // Without a usable stick direction the reference is angle 0, and the search goes
                // on for a device that has one.
                mStickX = 0.0f;
                mStickY = 1.0f;
                continue;
            }
            mStickX = x;
            mStickY = y;
            break;
        }
    }
    else if (type == kInputKeyDown)
    {
        // Turned here and again by the navigation command the base handling makes of the key.
        if (data.mCode == kKeyLeft)
            mAngle += kKeyStep;
        else if (data.mCode == kKeyRight)
            mAngle -= kKeyStep;
    }
    return WControl::HandleInputEvent(type, data);
}

// Turns by the change in stick direction since the last call, not to the direction itself. The
// caller must have checked gInputHandler.
void WDial::TurnByStick(int device)
{
    const WInputDevice* record = gInputHandler->GetDevice(device);
    float x = 0.0f;
    float y = 0.0f;
    if (record == nullptr || !record->mIsPad || !Normalise(record->mPointerDirectionX, record->mPointerDirectionY, &x, &y))
        return;
    const float from = DirectionAngle(mStickX, mStickY);
    const float to = DirectionAngle(x, y);
    float turn = to - from;
    // Takes the shorter way round: from 350 to 10 degrees is -340, which becomes 20; from 10 to
    // 350 is 340, which becomes -20.
    if (turn < 0.0f)
        turn += kTwoPi;
    if (turn > kPi)
        turn -= kTwoPi;
    // Stored even when the turn is below the threshold, so each call measures only the newest
    // movement.
    mStickX = x;
    mStickY = y;
    if (std::fabs(turn) > kStickThreshold)
    {
        SetAngle(mAngle + turn);
        OnValueChanged();
    }
}

void WDial::Update()
{
    if (IsTarget() && gInputHandler != nullptr)
    {
        for (int i = 0; i < kDevices; ++i)
        {
            const WInputDevice* device = gInputHandler->GetDevice(i);
            const bool padHeld =
                device != nullptr && device->mPointerActive && (device->mButtonsHeld & kPadAccept) != 0;
            // Grabs are released before any turning, so a device that has just let go no longer
            // moves the needle.
            if (!gInputHandler->IsMouseButtonDown(i) && !padHeld)
                mGrabs[i] = false;
        }
        for (int i = 0; i < kDevices; ++i)
            if (mGrabs[i])
                TurnByStick(i);
    }
    OnValueChanged();
}

void WDial::BeTarget()
{
    // A dial that cannot be the target passes it on, so the input settings are changed only when
    // it will really hold the focus; DontBeTarget restores them.
    if (CanBeTarget())
    {
        WInput::SetDirectionRepeat(false, true);
        WInput::SetAxisOptions(false, true);
    }
    WControl::BeTarget();
    OnValueChanged();
}

void WDial::DontBeTarget()
{
    // Without this, a grab still set when the focus leaves would turn the dial as soon as it
    // returned.
    std::fill(std::begin(mGrabs), std::end(mGrabs), false);
    WInput::SetDirectionRepeat(true, true);
    WInput::SetAxisOptions(true, true);
    WControl::DontBeTarget();
    OnValueChanged();
}

WGraphic2D* WDial::CreatePane(PaneData* record, float*, WGraphicGroup* container, WCommander*, uint32_t, const char*)
{
    auto* dial = new WDial(container);
    // Owned by the container after the dial, so drawn over it; the screen's code places them.
    auto loadSprite = [container](const char* name) {
        // A sprite is made even without an image name, so the border and needle setters get a
        // valid pointer.
        auto* sprite = new WSprite(container);
        if (name != nullptr && name[0] != '\0')
        {
            sprite->LoadImage(name);
            sprite->SizeToFrame();
        }
        return sprite;
    };
    // The border is created before the needle, so the needle is drawn over it.
    dial->SetBorderGraphic(loadSprite(record->mImage3.Get()));
    dial->SetNeedle(loadSprite(record->mImage2.Get()));
    return dial;
}
