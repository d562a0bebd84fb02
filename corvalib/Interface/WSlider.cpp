/*
 * Turns mouse, navigation and pad input into one integer value and shows it as the place of a
 * thumb and the colour of a fill. Drags, navigation steps and stick movement all end in
 * SetClampedValue, while Arrange goes the other way and derives the picture from the current
 * value, so it runs again after changes of value, size, focus or colours. A drag is shared state:
 * a press starts it, TrackMouse moves the value, and either the release event or polling of the
 * held buttons ends it. The hold time keeps the thumb on frame 1 for a moment after a navigation
 * or stick step.
 */
#include "corvalib/Interface/WSlider.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cmath>

namespace
{
uint8_t Channel(uint32_t colour, int shift)
{
    return static_cast<uint8_t>(colour >> shift);
}
} // namespace

WSlider::WSlider() : WSlider(nullptr) {}

WSlider::WSlider(WGraphicGroup* owner) : WControl(owner)
{
    // The qualified calls go straight to the base, past the slider's own SetValue and its
    // clamping.
    WControl::SetRange(0, 1);
    WControl::SetValue(0);
}

WSlider::~WSlider()
{
    // BeTarget switched these global input settings; a slider destroyed while it has the focus
    // would otherwise leave them switched for the next control.
    if (IsTarget())
    {
        WInput::SetDirectionRepeat(true, true);
        WInput::SetAxisOptions(true, true);
    }
    delete mThumb;
}

void WSlider::SetThumb(WSprite* thumb)
{
    // Setting the current thumb again must not delete it. Null is accepted and leaves the slider
    // without a thumb.
    if (thumb != mThumb)
        delete mThumb;
    mThumb = thumb;
    Arrange();
}

float WSlider::TrackLength() const
{
    return mHorizontal ? GetWidthf() : GetHeightf();
}

float WSlider::Fraction() const
{
    const int32_t range = GetMaximum() - GetMinimum();
    if (range == 0)
        return 0.0f; // an empty range has no fraction; the thumb rests at the start
    return static_cast<float>(GetValue() - GetMinimum()) / static_cast<float>(range);
}

// Blends the two colour words one byte at a time, so no channel carries into its neighbour. With
// 0x0000FFFF and 0x00FF00FF at fraction 0.5, the two differing channels become 127 and the result
// is 0x007F7FFF.
uint32_t WSlider::GetFillColor() const
{
    const float f = Fraction();
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float a = Channel(mFirstColour, shift);
        const float b = Channel(mSecondColour, shift);
        colour |= static_cast<uint32_t>(static_cast<uint8_t>(a + (b - a) * f)) << shift;
    }
    return colour;
}

void WSlider::Arrange()
{
    const float m = static_cast<float>(mMargin);
    // With length 200, margin 10 and fraction 0.25 the centre is 10 + 0.25 x 180 = 55; a thumb 21
    // wide then starts at 55 - 10 = 45. The coordinate across the track is kept.
    const float centre = m + Fraction() * (TrackLength() - 2.0f * m);
    if (mThumb != nullptr)
    {
        const int w = mThumb->GetWidth();
        const int h = mThumb->GetHeight();
        if (mHorizontal)
            mThumb->SetPosition(std::trunc(centre - static_cast<float>(w / 2)), mThumb->GetYf());
        else
            mThumb->SetPosition(mThumb->GetXf(), std::trunc(centre - static_cast<float>(h / 2)) + 5.0f);
    }
    WSprite* border = nullptr;
    // Frame 1 marks the focus, but only on a border sprite that has a second frame.
    if (mBorder != nullptr && mBorder->AsSprite(&border) && border != nullptr)
        border->SetFrame(IsTarget() && border->GetFrameCount() > 1 ? 1 : 0);
    if (mFill != nullptr)
        mFill->SetColor(GetFillColor());
}

void WSlider::SetValueFromPosition(float position)
{
    const float m = static_cast<float>(mMargin);
    const float span = TrackLength() - 2.0f * m;
    if (span <= 0.0f)
        return; // no track to place a value on
    // The extra 1 gives each value an equal stretch of track. For 0 to 4 on a span of 100 with
    // margin 10, position 55 gives 45 / 100 x 5 = 2.25, so 2. The far end gives 5, which the clamp
    // brings back to 4.
    const float range = static_cast<float>(GetMaximum() - GetMinimum() + 1);
    SetClampedValue(static_cast<int32_t>(std::trunc((position - m) / span * range + static_cast<float>(GetMinimum()))));
}

void WSlider::BindBorder(WGraphic2DGroup* group)
{
    // Both pointers are cleared first, so a null group unbinds the slider and no pane of an
    // earlier layout stays referenced.
    mBorder = nullptr;
    mFill = nullptr;
    if (group != nullptr)
    {
        mBorder = dynamic_cast<WGraphic2D*>(group->FindByID(WFourCC("slib")));
        WASSERT_TEXT(mBorder != nullptr, "mBorder != NULL");
        // The fill is looked up inside the border, so a border that is not a group has no fill.
        if (auto* borderGroup = dynamic_cast<WGraphic2DGroup*>(mBorder); borderGroup != nullptr)
            mFill = dynamic_cast<WGraphic2D*>(borderGroup->FindByID(WFourCC("sfil")));
        if (mFill != nullptr)
            mFill->SetColor(mFirstColour);
    }
    Arrange();
}

void WSlider::SetFillColors(uint32_t first, uint32_t second)
{
    mFirstColour = first;
    mSecondColour = second;
    Arrange();
}

int32_t WSlider::GetStep() const
{
    // Integer division rounds down: a range of 25 steps by 2, while a range of 5 would give 0 and
    // is raised to 1 so that a key press still moves the value.
    return std::max<int32_t>(1, (GetMaximum() - GetMinimum()) * 10 / 100);
}

void WSlider::SetThumbFrame(int frame)
{
    if (mThumb != nullptr && frame < mThumb->GetFrameCount())
        mThumb->SetFrame(frame);
}

void WSlider::Draw()
{
    WControl::Draw();
    if (mThumb != nullptr)
        mThumb->Render();
}

// True while one of three mouse buttons, or the drag button of a pad, is held. A drag therefore
// goes on as long as at least one of them stays down, whichever started it.
bool WSlider::DragButtonHeld() const
{
    if (gInputHandler == nullptr)
        return false;
    for (int b = 0; b < 3; ++b)
        if (gInputHandler->IsMouseButtonDown(b))
            return true;
    for (int d = 0; d < gInputHandler->GetDeviceCount(); ++d)
    {
        const WInputDevice* device = gInputHandler->GetDevice(d);
        if (device != nullptr && device->mIsPad && (device->mButtonsHeld & kPadDragButton) != 0)
            return true;
    }
    return false;
}

void WSlider::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    if (mDragging)
    {
        // Checked before the value is moved, so a pointer movement after a noticed release no
        // longer changes it.
        EndDragWhenReleased();
        if (mDragging)
            SetValueFromPosition(mHorizontal ? newPoint[0] - GetXf() : newPoint[1] - GetYf());
    }
    if (mThumb != nullptr)
    {
        const float local[2] = {newPoint[0] - GetXf(), newPoint[1] - GetYf()};
        mThumbHovered = mThumb->HitTest(local[0], local[1]);
        // During a drag or the hold time the hover test must not take the thumb off frame 1.
        if (mHoldTime <= 0.0f && !mDragging)
            SetThumbFrame(mThumbHovered ? 1 : 0);
    }
    WControl::TrackMouse(oldPoint, newPoint, inOutUsed);
}

bool WSlider::OnMouseEnter()
{
    if (IsShown())
        gMouseOverControl = 1;
    return WControl::OnMouseEnter();
}

void WSlider::EndDragWhenReleased()
{
    // The held state is read from the input handler; a release it has not seen yet (the press
    // arrived as a message before the next poll) must not end the drag at once.
    if (!mDragging)
        return;
    if (DragButtonHeld())
        mSawButtonHeld = true;
    else if (mSawButtonHeld)
        mDragging = false;
}

bool WSlider::OnMouseUp(int, float, float)
{
    mDragging = false;
    return true;
}

bool WSlider::OnMouseDown(int, float x, float y)
{
    mDragging = true;
    // If the handler already reports the button, the next poll without it ends the drag; if not,
    // the drag waits until the button has been seen held.
    mSawButtonHeld = DragButtonHeld();
    // The value jumps to the pressed point at once, wherever the thumb was.
    SetValueFromPosition(mHorizontal ? x : y);
    SetThumbFrame(1);
    return true;
}

void WSlider::OnRectChanged()
{
    WControl::OnRectChanged();
    Arrange();
}

void WSlider::SetValue(int32_t value)
{
    SetClampedValue(value);
}

void WSlider::OnValueChanged()
{
    WControl::OnValueChanged();
    Arrange();
}

int WSlider::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation)
    {
        int32_t value = GetValue();
        switch (data.mCode)
        {
        case kNavLeft: value -= GetStep(); break;
        case kNavRight: value += GetStep(); break;
        case kNavPageUp: value = GetMinimum(); break;
        case kNavPageDown: value = GetMaximum(); break;
        default: return WControl::HandleInputEvent(type, data);
        }
        // The stepped value may lie outside the range here; the clamp brings it back.
        SetClampedValue(value);
        mHoldTime = kHoldSeconds;
        Arrange();
        return 1;
    }
    // The held test lets the event start a drag only while a drag button is down. The value does
    // not change yet; it follows the pointer at the next TrackMouse.
    if (type == kInputPadButton && data.mCode == kPadDragButton && DragButtonHeld())
    {
        mDragging = true;
        mSawButtonHeld = true;
        return 1;
    }
    return WControl::HandleInputEvent(type, data);
}

void WSlider::BeTarget()
{
    WControl::BeTarget();
    // Tested again because the base call decides whether the slider really has the focus.
    if (IsTarget())
    {
        // The stick moves the slider instead of the focus.
        WInput::SetDirectionRepeat(false, true);
        WInput::SetAxisOptions(false, true);
    }
    Arrange();
}

void WSlider::DontBeTarget()
{
    WControl::DontBeTarget();
    WInput::SetDirectionRepeat(true, true);
    WInput::SetAxisOptions(true, true);
    Arrange();
}

void WSlider::Update()
{
    // Also polled here, so a drag ends even when the pointer does not move and TrackMouse has
    // nothing to report.
    EndDragWhenReleased();
    if (IsTarget() && gInputHandler != nullptr)
    {
        const int player = gInputHandler->GetFirstEnabledPlayer();
        const WInputDevice* device = nullptr;
        for (int d = 0; d < gInputHandler->GetDeviceCount() && player >= 0; ++d)
        {
            const WInputDevice* candidate = gInputHandler->GetDevice(d);
            if (candidate != nullptr && candidate->mPlayer == player)
            {
                device = candidate;
                break;
            }
        }
        // With no enabled player the first device drives the slider.
        if (player < 0)
            device = gInputHandler->GetDevice(0);
        if (device != nullptr && device->mIsPad)
        {
            const float a = mHorizontal ? device->mLeftStickX : device->mLeftStickY;
            // Full scale is 70 percent of the range per second, scaled by the frame time so that
            // speed does not depend on the frame rate.
            const float step = static_cast<float>(GetMaximum() - GetMinimum()) * 70.0f * gFrameDeltaSeconds / 100.0f;
            float delta = 0.0f;
            if (a > kStickDeadZone)
                delta = std::max((a - kStickDeadZone) * step, 1.0f);
            else if (a < -kStickDeadZone)
                delta = std::min((a + kStickDeadZone) * step, -1.0f);
            if (delta != 0.0f)
            {
                SetClampedValue(GetValue() + static_cast<int32_t>(std::trunc(delta)));
                mHoldTime = kHoldSeconds;
            }
        }
    }
    if (mHoldTime > 0.0f)
    {
        mHoldTime -= gFrameDeltaSeconds;
        SetThumbFrame(mHoldTime > 0.0f ? 1 : 0);
    }
    Arrange();
}

WGraphic2D* WSliderCreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                              uint32_t, const char*)
{
    auto* slider = new WSlider(container);
    slider->SetRect(rect);
    // Bit 0 of the pane flags makes the slider vertical.
    slider->SetHorizontal((record->mPaneFlags & 0x1) == 0);
    auto* thumb = new WSprite();
    if (const char* image = record->mText.Get(); image != nullptr && image[0] != '\0')
        thumb->LoadImage(image);
    // The thumb needs its size before SetThumb, whose Arrange centres it by that size.
    thumb->SizeToFrame();
    slider->SetThumb(thumb);
    slider->SetSuperCommander(commander);
    return slider;
}
