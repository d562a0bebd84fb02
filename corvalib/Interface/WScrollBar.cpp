/*
 * Keeps a 16-bit value and the place of a thumb in step, in both directions. A press or drag moves
 * the thumb first and derives the value from it, while arrows, keys and callers set the value and
 * the thumb follows. Both paths end in SetScrollValue, which clamps, stores, moves the thumb and
 * then reports. Part ids, colours and inset have to be set before AttachParts, which uses them to
 * find the parts and build the track. Update then runs each frame to advance the repeat timers,
 * refresh the look, continue a drag and repeat a held arrow.
 */
#include "corvalib/Interface/WScrollBar.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cstring>

namespace
{
int16_t ToInt16(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

int Truncate(float value)
{
    return static_cast<int>(value);
}
} // namespace

WScrollBar::WScrollBar() : WScrollBar(nullptr) {}

WScrollBar::WScrollBar(WGraphicGroup* owner) : WControl(owner)
{
    InitDefaults();
}

WScrollBar::~WScrollBar()
{
    DetachParts();
}

void WScrollBar::InitDefaults()
{
    // The constructor calls this virtual method, so during construction this class's version runs
    // even if a derived class overrides it. The part pointers are merely forgotten, so an attached
    // track has to go through DetachParts first.
    mStateFlags = 0;
    mLookFlags = kLookFlashArrow | kLookInactiveArrows | kLookColourTrack | kLookFlashThumb;
    mBehaviorFlags = kBehaviourDrag | kBehaviourArrows | kBehaviourPageKeys;
    mArrow1ID = mArrow2ID = mThumbID = mBorderID = 0;
    mArrow1 = mArrow2 = mThumb = mBorder = nullptr;
    mTrack = nullptr;
    mMinValue = mMaxValue = 0;
    mValue = mMinValue;
    mMaxColour = mMinColour = 0xFFFFFFFF;
    mFirstRepeat = mRepeat = 0.0f;
    mInsetX = mInsetY = 0;
    mRepeatSpeed = 1.0f;
    mStep = 1;
}

void WScrollBar::Draw()
{
    if (mTrack)
        mTrack->Render();
    if (mBorder)
        mBorder->Draw();
}

void WScrollBar::SetVisible(bool visible)
{
    for (WGraphic2D* const part : {mArrow1, mArrow2, mThumb, static_cast<WGraphic2D*>(mTrack), mBorder})
    {
        if (part)
            part->SetVisible(visible);
    }
    WControl::SetVisible(visible);
}

void WScrollBar::OnPanesBuilt(PaneData*)
{
    AttachParts();
}

void WScrollBar::InitFromPane(const PaneData* record, WCommander* commander)
{
    SetSuperCommander(commander);
    // The record packs three flag words into one. Silence comes from bit 30, the look from bits 0
    // to 5 plus bit 28, the behaviour from bits 16 to 19 plus bit 29. For example 0x20030000
    // yields behaviour 0x10000003: drag, arrows and disabled.
    const uint32_t flags = record->mPaneFlags;
    mStateFlags = (flags & 0x40000000u) ? kStateSilent : 0;
    mLookFlags = (flags & 0x3Fu) | ((flags & 0x10000000u) ? kLookHorizontal : 0);
    mBehaviorFlags = ((flags >> 16) & 0xFu) | ((flags & 0x20000000u) ? kBehaviourDisabled : 0);
    uint16_t minimum = 0;
    uint16_t maximum = 0;
    std::memcpy(&minimum, reinterpret_cast<const uint8_t*>(record) + 120, sizeof(minimum));
    std::memcpy(&maximum, reinterpret_cast<const uint8_t*>(record) + 124, sizeof(maximum));
    // The minimum may push the maximum up for a moment: from the default 0..0, a record of 10..50
    // passes through 10..10. If the record's maximum lies below its minimum, the minimum follows
    // it down.
    SetMinValue(static_cast<int16_t>(minimum));
    SetMaxValue(static_cast<int16_t>(maximum));
    SetScrollValue(mMinValue, false);
    SetMaxColor(record->mColour1);
    SetMinColor(record->mColour2);
    SetTrackInset(record->mTextOffsetX, record->mTextOffsetY);

    const auto* const parts = reinterpret_cast<const PaneEntry*>(record->mItems.Get());
    for (int32_t i = 0; parts && i < record->mItemCount; ++i)
    {
        const char* const name = parts[i].mName.Get();
        if (!name)
            continue;
        if (std::strcmp(name, "arrow1") == 0)
            mArrow1ID = parts[i].mWord24;
        else if (std::strcmp(name, "arrow2") == 0)
            mArrow2ID = parts[i].mWord24;
        else if (std::strcmp(name, "thumb") == 0)
            mThumbID = parts[i].mWord24;
        else if (std::strcmp(name, "border") == 0)
            mBorderID = parts[i].mWord24;
    }
    WASSERT_TEXT(mThumbID != 0, "WScrollBar: No Thumb Specified.  use 'thumb'");
}

void WScrollBar::SetPartIds(int32_t arrow1, int32_t arrow2, int32_t thumb, int32_t border)
{
    mArrow1ID = arrow1;
    mArrow2ID = arrow2;
    mThumbID = thumb;
    mBorderID = border;
}

void WScrollBar::SetTrackInset(int16_t x, int16_t y)
{
    mInsetX = x;
    mInsetY = y;
}

void WScrollBar::SetTrack(WSolidRect* track)
{
    // Setting the track already held must not delete it. A null track just releases the old one.
    if (mTrack != track)
        delete mTrack;
    mTrack = track;
}

void WScrollBar::AttachParts()
{
    WGraphicGroup* const group = GetOwner();
    auto find = [group](int32_t id) -> WGraphic2D* {
        if (!group || id == 0)
            return nullptr;
        return dynamic_cast<WGraphic2D*>(group->FindByID(id));
    };
    mArrow1 = find(mArrow1ID);
    mArrow2 = find(mArrow2ID);
    mThumb = find(mThumbID);
    mBorder = find(mBorderID);

    auto* const track = new WSolidRect();
    track->SetColor(mMaxColour);
    // The inset is taken off both ends: a bar 100 wide with an inset of 4 gets a track from 4 to
    // 96. The size is read once, here.
    track->SetRect(mInsetX, mInsetY, GetWidthf() - 2.0f * mInsetX, GetHeightf() - 2.0f * mInsetY);
    SetTrack(track);

    // The counter advances even for a missing arrow, so arrow2 keeps parameter 2 when there is no
    // arrow1.
    int32_t param = 1;
    for (WGraphic2D* const arrow : {mArrow1, mArrow2})
    {
        WControl* control = nullptr;
        if (arrow && arrow->AsControl(&control) && control)
        {
            control->SetSuperCommander(this);
            control->SetCommand(kCmdArrow);
            control->SetCommandParam(param);
            control->SetHighlight(false);
        }
        ++param;
    }
    WASSERT_TEXT(mThumb != nullptr, "WScrollBar: No Thumb assosiated.");
    WControl* thumbControl = nullptr;
    if (mThumb && mThumb->AsControl(&thumbControl) && thumbControl)
    {
        // Presses on the thumb reach the bar, which moves it.
        thumbControl->SetPassThrough(true);
        thumbControl->SetSuperCommander(this);
    }
    UpdateThumbFromValue();
}

void WScrollBar::DetachParts()
{
    delete mTrack;
    mTrack = nullptr;
    mArrow1 = mArrow2 = mThumb = nullptr;
}

bool WScrollBar::HandlesNavigation(int type, WInputEventData data) const
{
    // Lets an owner ask before it forwards an event. Page keys count here only when arrow keys are
    // enabled too, a stricter test than the one HandleInputEvent makes.
    if (type != kInputNavigation || !HasBehaviorFlags(kBehaviourArrowKeys))
        return false;
    const int command = data.mCode;
    if (IsHorizontal() ? (command == kNavLeft || command == kNavRight) : (command == kNavUp || command == kNavDown))
        return true;
    return HasBehaviorFlags(kBehaviourPageKeys) && (command == kNavPageUp || command == kNavPageDown);
}

int WScrollBar::GetTrackLength()
{
    // More than a getter: with auto-hide it changes the visibility of the bar and its parts, and
    // the range setters call it for that effect alone. The minimum is at the maximum exactly when
    // the range is empty.
    if (HasLookFlags(kLookAutoHide))
        SetVisible(!IsAtMax(mMinValue));
    const int barLength = Truncate(IsHorizontal() ? GetWidthf() : GetHeightf());
    const int length = mThumb ? std::max(barLength - GetThumbLength(), 0) : barLength;
    if (length == 0 && HasLookFlags(kLookAutoHide))
        SetVisible(false);
    return length;
}

int WScrollBar::GetThumbLength() const
{
    WASSERT_TEXT(mThumb != nullptr, "WScrollBar: No Thumb Assigned.");
    if (!mThumb)
        return 0;
    return Truncate(IsHorizontal() ? mThumb->GetWidthf() : mThumb->GetHeightf());
}

int WScrollBar::GetThumbCenter() const
{
    WASSERT_TEXT(mThumb != nullptr, "WScrollBar: No Thumb Assigned.");
    if (!mThumb)
        return 0;
    const float start = IsHorizontal() ? mThumb->GetXf() : mThumb->GetYf();
    const float length = IsHorizontal() ? mThumb->GetWidthf() : mThumb->GetHeightf();
    return Truncate(start + length * 0.5f);
}

void WScrollBar::UpdateThumbFromValue()
{
    if (!mThumb)
        return;
    const int half = GetThumbLength() / 2;
    if (mMaxValue == mMinValue)
    {
        SetThumbCenter(half);
        return;
    }
    const float percent = PercentOf(mValue);
    const int length = GetTrackLength();
    // With range 0..100, value 25, a bar of 200 and a thumb of 20, the room is 180, the centre is
    // 45 + 10 = 55 and the thumb starts at 45.
    SetThumbCenter(Truncate(static_cast<float>(length) * percent) + half);
}

void WScrollBar::UpdateValueFromThumb()
{
    const int length = GetTrackLength();
    if (length == 0)
    {
        if (IsHorizontal())
            SetVisible(false);
        SetPercent(0.0f);
        return;
    }
    // The inverse of UpdateThumbFromValue: a centre at 100 with a thumb of 20 and a room of 180
    // gives 90 / 180 = 0.5. SetPercent then turns that into a whole value and may move the thumb
    // again.
    SetPercent(ClampPercent(static_cast<float>(GetThumbCenter() - GetThumbLength() / 2) / static_cast<float>(length)));
}

void WScrollBar::UpdateArrows()
{
    if (HasLookFlags(kLookInactiveArrows))
    {
        if (mArrow1)
            mArrow1->SetActive(!IsAtMin(mValue));
        if (mArrow2)
            mArrow2->SetActive(!IsAtMax(mValue));
    }
    else if (HasLookFlags(kLookHideArrows))
    {
        if (mArrow1)
            mArrow1->SetVisible(!IsAtMin(mValue));
        if (mArrow2)
            mArrow2->SetVisible(!IsAtMax(mValue));
    }
}

void WScrollBar::RefreshThumb()
{
    UpdateThumbFromValue();
}

void WScrollBar::UpdateBorderHighlight()
{
    if (!mBorder)
        return;
    const bool highlighted = (mThumb && mThumb->GetHighlight()) || (mArrow1 && mArrow1->GetHighlight()) ||
                             (mArrow2 && mArrow2->GetHighlight()) || IsTarget();
    mBorder->SetHighlight(highlighted);
}

void WScrollBar::SetThumbCenter(int coordinate)
{
    if (!mThumb)
        return;
    const int start = coordinate - GetThumbLength() / 2;
    int16_t position[2];
    mThumb->GetPosition(position);
    position[IsHorizontal() ? 0 : 1] = ToInt16(start);
    mThumb->SetPosition(position);
}

void WScrollBar::SetThumbPercent(float percent)
{
    const int length = GetTrackLength();
    const int half = GetThumbLength() / 2;
    const int centre = std::min(std::max(Truncate(static_cast<float>(length) * percent), half), half + length);
    SetThumbCenter(centre);
}

void WScrollBar::SetThumbHighlight(bool highlight)
{
    WASSERT_TEXT(mThumb != nullptr, "WScrollBar: No Thumb Assigned.");
    if (mThumb)
        mThumb->SetHighlight(highlight);
}

void WScrollBar::UpdateTrackColor()
{
    if (!HasLookFlags(kLookColourTrack) || !mTrack)
        return;
    uint32_t colour = 0;
    ColorForValue(&colour, mValue);
    mTrack->SetColor(colour);
}

void WScrollBar::NotifyValueChanged()
{
    if (HasStateFlags(kStateSilent))
        return;
    // A value of -1 travels as 65535, so a receiver has to cast back to 16 signed bits. The number
    // lives in a member, so the pointer outlasts the call, and a listener that sets a new value
    // during the broadcast changes what HandleCommand receives after it.
    mNotifyValue = static_cast<int32_t>(static_cast<uint16_t>(mValue));
    BroadcastMessage(kCmdValueChanged, &mNotifyValue);
    HandleCommand(kCmdValueChanged, &mNotifyValue);
}

void WScrollBar::AddStateFlags(uint32_t bits)
{
    mStateFlags |= bits;
    if (HasLookFlags(kLookHideArrows))
        mLookFlags &= ~kLookInactiveArrows;
}

void WScrollBar::AddLookFlags(uint32_t bits)
{
    mLookFlags |= bits;
    // UpdateArrows looks at the inactive bit first, so that bit must go for hiding to take effect.
    if (HasLookFlags(kLookHideArrows))
        mLookFlags &= ~kLookInactiveArrows;
}

void WScrollBar::AddBehaviorFlags(uint32_t bits)
{
    mBehaviorFlags |= bits;
    if (HasLookFlags(kLookHideArrows))
        mLookFlags &= ~kLookInactiveArrows;
}

float WScrollBar::PercentOf(int16_t value) const
{
    if (mMaxValue == mMinValue)
        return 0.0f;
    return ClampPercent(static_cast<float>(ClampValue(value) - mMinValue) / static_cast<float>(mMaxValue - mMinValue));
}

float WScrollBar::GetPercent() const
{
    if (mMaxValue == mMinValue)
        return 0.0f;
    // The stored value is not clamped here: a value of 80 after the maximum drops to 40, with
    // minimum 0, gives 2.0 where PercentOf gives 1.0.
    return static_cast<float>(mValue - mMinValue) / static_cast<float>(mMaxValue - mMinValue);
}

void WScrollBar::SetMinValue(int16_t minimum)
{
    mMinValue = minimum;
    // The call back and forth between the two setters ends after one step, because the crossed
    // limits are equal by then. Raising the minimum of 0..10 to 20 gives 20..20.
    if (mMaxValue < mMinValue)
        SetMaxValue(mMinValue);
    GetTrackLength();
}

void WScrollBar::SetMaxValue(int16_t maximum)
{
    mMaxValue = maximum;
    if (mMaxValue < mMinValue)
        SetMinValue(mMaxValue);
    GetTrackLength();
}

void WScrollBar::SetScrollValue(int16_t value, bool force)
{
    const int16_t clamped = ClampValue(value);
    // The test uses the clamped value, so a value left outside a narrowed range still gets
    // corrected. It also stops a listener that sets the same value back from causing another
    // report.
    if (clamped == mValue && !force)
        return;
    mPreviousValue = mValue;
    mValue = clamped;
    // The value is stored and the thumb moved before anyone is told, since a listener may read the
    // bar back at once.
    RefreshThumb();
    NotifyValueChanged();
}

void WScrollBar::SetPercent(float percent)
{
    const float p = ClampPercent(percent);
    SetScrollValue(ToInt16(mMinValue + Truncate(static_cast<float>(mMaxValue - mMinValue) * p)), false);
}

void WScrollBar::AssertValidValue(int16_t value) const
{
    WASSERT_TEXT(IsValidValue(value), "WScrollBar: Invalid Value for the scrollBar.");
}

void WScrollBar::AssertValidPercent(float percent) const
{
    WASSERT_TEXT(percent >= 0.0f && percent <= 1.0f, "WScrollBar: Invalid Percent.");
}

float WScrollBar::ClampPercent(float percent) const
{
    return percent < 0.0f ? 0.0f : (percent > 1.0f ? 1.0f : percent);
}

int16_t WScrollBar::ClampValue(int16_t value) const
{
    if (value < mMinValue)
        return mMinValue;
    if (value > mMaxValue)
        return mMaxValue;
    return value;
}

bool WScrollBar::IsValidValue(int16_t value) const
{
    return mMinValue <= value && value <= mMaxValue;
}

bool WScrollBar::IsAtMax(int16_t value) const
{
    return ClampValue(value) == mMaxValue;
}

bool WScrollBar::IsAtMin(int16_t value) const
{
    return ClampValue(value) == mMinValue;
}

void WScrollBar::ColorForValue(uint32_t* outColour, int16_t value) const
{
    ColorAtPercent(outColour, PercentOf(value));
}

void WScrollBar::ColorAtPercent(uint32_t* outColour, float percent) const
{
    const float p = ClampPercent(percent);
    uint32_t colour = 0;
    // Each byte is blended on its own, so nothing carries into its neighbour: 0xFF at the maximum
    // and 0x00 at the minimum give 0x7F at 0.5.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float high = static_cast<float>((mMaxColour >> shift) & 0xFF);
        const float low = static_cast<float>((mMinColour >> shift) & 0xFF);
        colour |= (static_cast<uint32_t>(Truncate(high * p + low * (1.0f - p))) & 0xFF) << shift;
    }
    *outColour = colour;
}

bool WScrollBar::OnMouseDown(int button, float x, float y)
{
    if (IsDisabled())
        return false;
    if (button != 0)
        return true;
    mFirstRepeat = kFirstRepeatSeconds;
    WASSERT_TEXT(mThumb != nullptr, "WScrollBar: No Thumb defined for the scrollBar.  Use 'thumb'.");
    if (!mThumb)
        return true;
    if (HasBehaviorFlags(kBehaviourDrag))
        AddStateFlags(kStateDragging);
    const int length = GetTrackLength();
    const int half = GetThumbLength() / 2;
    const int point = ToInt16(Truncate(IsHorizontal() ? x : y));
    // Keeps the whole thumb on the bar: with a length of 200 and a thumb of 20, a press at 5
    // centres it at 10 and one at 195 centres it at 190.
    SetThumbCenter(std::clamp(point, half, half + length));
    // A changed value snaps the thumb to that value's own spot; an unchanged one leaves it under
    // the pointer.
    UpdateValueFromThumb();
    return true;
}

void WScrollBar::CursorLocal(float* outPoint) const
{
    outPoint[0] = gInputHandler ? static_cast<float>(gInputHandler->GetMouseX()) : 0.0f;
    outPoint[1] = gInputHandler ? static_cast<float>(gInputHandler->GetMouseY()) : 0.0f;
    ScreenToLocal(outPoint);
}

bool WScrollBar::ArrowHit(WGraphic2D* arrow, float x, float y) const
{
    WControl* control = nullptr;
    return arrow && arrow->AsControl(&control) && control && arrow->HitTest(x, y);
}

void WScrollBar::AdvanceTimers()
{
    if (mFirstRepeat > 0.0f)
        mFirstRepeat -= gFrameDeltaSeconds;
    if (mRepeat > 0.0f)
        mRepeat -= gFrameDeltaSeconds;
}

void WScrollBar::Update()
{
    AdvanceTimers();
    UpdateBorderHighlight();
    if (IsDisabled())
        return;
    UpdateTrackColor();
    // Comes before the repeat below: with kLookInactiveArrows an arrow at its limit is inactive by
    // then and sends nothing more.
    UpdateArrows();
    const bool leftDown = gInputHandler && gInputHandler->IsMouseButtonDown(0);
    if (leftDown && HasStateFlags(kStateDragging))
    {
        // The drag follows the polled cursor, so it goes on while the pointer is off the bar,
        // until the button is released.
        float point[2];
        CursorLocal(point);
        OnMouseDown(0, point[0], point[1]);
        return;
    }
    ClearStateFlags(kStateDragging);
    if (leftDown && HasBehaviorFlags(kBehaviourArrows))
    {
        // Both timers have to run out. The first is refilled while the button is up, so its 0.3
        // seconds start counting when the button goes down.
        if (mFirstRepeat > 0.0f || mRepeat > 0.0f)
            return;
        float point[2];
        CursorLocal(point);
        // Buttons click on release, so a held arrow repeats by sending its command again.
        for (WGraphic2D* const arrow : {mArrow1, mArrow2})
        {
            WControl* control = nullptr;
            if (ArrowHit(arrow, point[0], point[1]) && arrow->AsControl(&control) && control->IsActive())
                control->SendCommand();
        }
        // There is no catching up on missed repeats: at speed 1 and frames of 1/60 second the 0.01
        // seconds are gone by the next frame, so a held arrow steps once per frame.
        mRepeat = 0.01f / mRepeatSpeed;
        return;
    }
    mFirstRepeat = kFirstRepeatSeconds;
    mRepeat = 0.0f;
}

int WScrollBar::HandleCommand(int command, void* ioParam)
{
    if (!mThumb || IsDisabled() || !HasBehaviorFlags(kBehaviourArrows) || command != kCmdArrow)
        return WCommander::HandleCommand(command, ioParam);
    // A null parameter reads as 0, which matches neither arrow and is answered with 1 without
    // moving anything.
    const int32_t param = ioParam ? *static_cast<const int32_t*>(ioParam) : 0;
    WGraphic2D* arrow = nullptr;
    if (param == 1)
    {
        // The sum is made in int and saturated before the clamp, so a value of 3 with step 5 and
        // minimum 0 ends at 0.
        SetScrollValue(ToInt16(mValue - mStep), false);
        arrow = mArrow1;
    }
    else if (param == 2)
    {
        SetScrollValue(ToInt16(mValue + mStep), false);
        arrow = mArrow2;
    }
    else
    {
        return 1;
    }
    if (HasLookFlags(kLookFlashArrow) && arrow)
        arrow->Flash();
    if (HasLookFlags(kLookFlashThumb))
        mThumb->Flash();
    // SetScrollValue does nothing for an unchanged value, so this puts back a thumb that a press
    // left between two values.
    RefreshThumb();
    return 1;
}

int WScrollBar::HandleInputEvent(int type, WInputEventData data)
{
    if (IsDisabled() || type != kInputNavigation)
        return WCommander::HandleInputEvent(type, data);
    const int command = data.mCode;
    if (HasBehaviorFlags(kBehaviourArrowKeys))
    {
        int32_t param = 0;
        if (command == (IsHorizontal() ? kNavLeft : kNavUp))
            param = 1;
        else if (command == (IsHorizontal() ? kNavRight : kNavDown))
            param = 2;
        if (param != 0)
        {
            HandleCommand(kCmdArrow, &param);
            return 1;
        }
    }
    if (HasBehaviorFlags(kBehaviourPageKeys) && (command == kNavPageUp || command == kNavPageDown))
    {
        SetScrollValue(command == kNavPageUp ? mMinValue : mMaxValue, false);
        RefreshThumb();
        return 1;
    }
    return WCommander::HandleInputEvent(type, data);
}
