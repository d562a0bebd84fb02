/*
 * A two-state switch worked by dragging across its middle line rather than by clicking. Update
 * polls each device and passes its pointer to Track, which remembers the side where the hold began
 * and switches when the pointer reaches the other side.
 */
#include "corvalib/Interface/WStickyButton.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WInput.h"

namespace
{
constexpr uint8_t kSideBelow = 1;
constexpr uint8_t kSideAbove = 2;
}

WStickyButton::WStickyButton()
{
    Init();
}

WStickyButton::WStickyButton(WGraphicGroup* owner) : WTextButton(owner)
{
    Init();
}

WStickyButton::~WStickyButton() = default;

void WStickyButton::Init()
{
    WStickyButton::InitDefaults();
}

bool WStickyButton::InitDefaults()
{
    WTextButton::InitDefaults();
    mImage.Reset();
    return true;
}

// Empty on purpose of the override: a click alone changes nothing, as Track sets the value.
void WStickyButton::Click()
{
}

void WStickyButton::DontBeTarget()
{
    WControl::DontBeTarget();
}

void WStickyButton::SetSwitchOffset(int16_t offset)
{
    mSwitchOffset = offset;
}

void WStickyButton::Track(int device, float pointerY, bool held)
{
    if (device < 0 || device >= kDeviceCount)
        return;
    if (!held || !IsTarget())
    {
        // Letting go or losing the focus forgets the side, so the next hold starts afresh.
        mSide[device] = 0;
        return;
    }
    float rect[4] = {0.0f, 0.0f, GetWidthf(), GetHeightf()};
    LocalToScreenRect(rect);
    // With top 100, height 40 and offset 5 the line is at 125. A hold that begins at 140 and moves
    // to 120 switches on; the way back switches off.
    const float line = rect[1] + rect[3] / 2.0f + mSwitchOffset;
    const uint8_t side = pointerY <= line ? kSideAbove : kSideBelow;
    if (mSide[device] == 0)
        mSide[device] = side;
    if (side == mSide[device])
        return;
    const bool on = side == kSideAbove;
    SetValue(on ? 1 : 0);
    SetSelected(on);
    BroadcastValue();
    SendCommand();
    mSide[device] = 0; // the next frame stores the new side
}

void WStickyButton::Update()
{
    for (int i = 0; i < kDeviceCount; ++i)
    {
        const WInputDevice* const device = gInputHandler != nullptr ? gInputHandler->GetDevice(i) : nullptr;
        // A missing device loses its stored side, so it cannot finish an old drag when it returns.
        if (device == nullptr || device->mPresent == 0)
        {
            mSide[i] = 0;
            continue;
        }
        const bool held = device->mMouseDown[0] ||
                          (device->mPointerActive && (device->mButtonsHeld & kHeldAcceptBits) != 0);
        Track(i, device->mPointerY, held);
    }
}

void WStickyButton::Draw()
{
    WASSERT_TEXT(mImage.HasImage(), "image != NULL");
    if (!mImage.HasImage())
    {
        WGraphic2D::Draw();
        DrawText();
        return;
    }
    int base = 0;
    int glow = 0;
    mImage.ChooseFrames(IsActive(), IsSelected(), GetHighlight(), kDisabledFrame,
                        mImage.GetSprite().GetFrameCount(), &base, &glow);
    WGraphic2D::Draw();
    mImage.Render(base, glow, GetHighlight());
    DrawText();
    mImage.UpdateGlow();
}
