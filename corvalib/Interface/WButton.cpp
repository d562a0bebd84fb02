/*
 * Turns mouse and navigation input into clicks and shows the press and flash states while
 * rendering. A left press sets mPressed, leaving clears it, and a release clicks only if it is
 * still set. Mouse release, the accept command and FlashClick end in Click, which raises the
 * event, broadcasts the value and sends the command in that order.
 */
#include "corvalib/Interface/WButton.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WDeltaTime.h"

namespace
{
constexpr int kLeftButton = 0;
}

WButton::WButton()
{
    WButton::InitDefaults();
}

WButton::WButton(WGraphicGroup* owner) : WControl(owner)
{
    WButton::InitDefaults();
}

WButton::~WButton() = default;

bool WButton::InitDefaults()
{
    AddFlags(kFlagControl);
    mFlashTimer = 0.0f;
    SetCommand(0);
    mAcceptClicks = true;
    mPressOffset = true;
    mPressed = false;
    return true;
}

void WButton::Render()
{
    const bool wasSelected = IsSelected();
    const bool wasActive = IsActive();
    if (mFlashTimer > 0.0f)
    {
        // Counted per render: at 0.04 s a frame the flash lights four draws, as 0.15 falls to
        // 0.11, 0.07, 0.03 and then below zero.
        mFlashTimer -= gDeltaTime;
        SetSelected(true);
        SetActive(true);
    }
    if (mPressOffset && mPressed)
    {
        gRenderState->Translate(cPressOffset[0], cPressOffset[1], 0.0f, false);
        WGraphic2D::Render();
        gRenderState->Translate(-cPressOffset[0], -cPressOffset[1], 0.0f, false);
    }
    else
    {
        WGraphic2D::Render();
    }
    // Undoes the flash's forced states, so an inactive button does not become clickable by
    // flashing.
    SetSelected(wasSelected);
    SetActive(wasActive);
}

void WButton::Draw()
{
    WGraphic2D::Draw();
    gRenderState->SetColor(kPlainColour);
    float rect[4];
    GetLocalRect(rect);
    gRenderer->FillRect(rect, -1.0f);
}

bool WButton::OnMouseEnter()
{
    if (IsActive() && IsShown())
        gMouseOverControl = 1;
    return WControl::OnMouseEnter();
}

void WButton::OnMouseLeave()
{
    WControl::OnMouseLeave();
    mPressed = false;
}

bool WButton::OnMouseDown(int button, float /*x*/, float /*y*/)
{
    if (!IsActive() || button != kLeftButton)
        return false;
    mPressed = true;
    return true;
}

bool WButton::OnMouseUp(int button, float /*x*/, float /*y*/)
{
    if (!IsActive() || button != kLeftButton)
        return false;
    const bool wasPressed = mPressed;
    // Cleared before Click, so code run by the click already finds the button released. A release
    // without a press here is taken but does not click.
    mPressed = false;
    if (wasPressed)
        Click();
    return true;
}

int WButton::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation && data.mCode == kNavAccept && mAcceptClicks && IsActive())
    {
        Click();
        return 1;
    }
    return WCommander::HandleInputEvent(type, data);
}

void WButton::SetAcceptClicks(bool accept)
{
    mAcceptClicks = accept;
}

void WButton::SetPressOffset(bool on)
{
    mPressOffset = on;
}

void WButton::Click()
{
    WEventMap::TriggerEvent(kEventClicked, nullptr, nullptr, GetCommand(), -1);
    BroadcastValue();
    SendCommand();
}

void WButton::FlashClick()
{
    // Neither the active state nor mAcceptClicks is tested, so this clicks an inactive button too.
    mFlashTimer = kFlashSeconds;
    Click();
}
