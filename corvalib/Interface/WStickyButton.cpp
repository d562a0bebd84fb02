#include "corvalib/Interface/WStickyButton.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WInput.h"

#include <algorithm>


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
    mSprite.SetPosition(0.0f, 0.0f);
    mGlow.Init(0.5f, 1.0f, 1.0f);
    mGlow.SetValue(0.5f);
    mGlowOverlay = true;
    mAltDisabled = false;
    return true;
}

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
        mSide[device] = 0;
        return;
    }
    float rect[4] = {0.0f, 0.0f, GetWidthf(), GetHeightf()};
    LocalToScreenRect(rect);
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
    WImageSPA* const image = mSprite.GetImage();
    WASSERT_TEXT(image != nullptr, "image != NULL");
    if (image == nullptr)
    {
        WGraphic2D::Draw();
        DrawText();
        return;
    }
    const int frames = mSprite.GetFrameCount();
    const int last = std::max(frames - 1, 0);
    int base = IsActive() ? (IsSelected() ? 2 : 0) : kDisabledFrame;
    int glow = base;
    if (GetHighlight() && (IsActive() || mAltDisabled))
    {
        if (mGlowOverlay)
            glow = base + 1;
        else
            base = base + 1;
    }
    base = std::clamp(base, 0, last);
    glow = std::clamp(glow, 0, last);
    mSprite.SetFrame(base);
    WGraphic2D::Draw();
    mSprite.Render();
    if (GetHighlight() && mGlowOverlay)
    {
        uint32_t colour = 0;
        mSprite.GetColor(&colour);
        mSprite.SetFrame(glow);
        const auto alpha = static_cast<uint32_t>(mGlow.GetValue() * static_cast<float>(colour & 0xFF));
        mSprite.SetColor((colour & 0xFFFFFF00u) | (alpha & 0xFF));
        mSprite.Render();
        mSprite.SetColor(colour);
    }
    DrawText();
    mGlow.Update();
}
