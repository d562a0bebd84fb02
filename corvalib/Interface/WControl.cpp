/*
 * Ties a widget's hover, input focus and value to the notifications that other code listens for.
 * Hover and navigation move the commander target, and BeTarget and DontBeTarget turn that into
 * highlight changes and broadcasts. Values take two paths: SetValue stores silently, while
 * SetClampedValue limits and broadcasts; both call the OnValueChanged hook, through which derived
 * widgets refresh themselves.
 */
#include "corvalib/Interface/WControl.h"

#include "corvalib/Events/WEventMap.h"

WControl::WControl()
{
    AddFlags(kFlagControl);
}

WControl::WControl(WGraphicGroup* owner) : WGraphic2D(owner)
{
    AddFlags(kFlagControl);
}

WControl::~WControl() = default;

bool WControl::OnMouseEnter()
{
    if (!IsVisible() || !IsShown())
        return false;
    const bool answer = WGraphic2D::OnMouseEnter();
    if ((GetFlags() & kFlagNoHover) != 0 || !IsActive())
    {
        SetHighlight(false);
        return answer;
    }
    if (CanBeTarget())
    {
        // Already focused: answering here keeps the navigation event from being raised again.
        if (IsTarget())
            return true;
        // Read before the switch because BeTarget sets the highlight itself; read afterwards, it
        // would suppress OnNavigatedTo.
        const bool wasHighlighted = GetHighlight();
        if (gTargetCommander == nullptr || (gTargetCommander->GetFlags() & kFlagKeepsFocus) == 0)
            WCommander::SwitchTarget(this);
        if (!wasHighlighted)
        {
            OnNavigatedTo();
            SetHighlight(true);
        }
        return true;
    }
    if (!GetHighlight())
    {
        OnNavigatedTo();
        SetHighlight(true);
    }
    return true;
}

void WControl::OnMouseLeave()
{
    WGraphic2D::OnMouseLeave();
    if (IsTarget())
        ResignTarget();
    // Also needed without the focus, since hover highlights a control that could not become the
    // target.
    SetHighlight(false);
}

bool WControl::AsControl(WControl** outControl)
{
    if (outControl != nullptr)
        *outControl = this;
    return true;
}

int32_t WControl::GetValue() const
{
    return mValue;
}

void WControl::SetRange(int32_t minimum, int32_t maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    SetClampedValue(mValue);
    // Called even if the clamp changed nothing, because the display may depend on the range. When
    // the value did change, the hook runs twice.
    OnValueChanged();
}

void WControl::SetValue(int32_t value)
{
    mValue = value;
    OnValueChanged();
}

void WControl::SetClampedValue(int32_t value)
{
    int32_t clamped = value < mMinimum ? mMinimum : value;
    if (clamped > mMaximum)
        clamped = mMaximum;
    if (clamped == mValue)
        return;
    // The value is stored before the hook and the broadcast, since both read it from the member.
    mValue = clamped;
    OnValueChanged();
    BroadcastValue();
}

int32_t WControl::GetUserValue() const
{
    return mUserValue;
}

void WControl::SetUserValue(int32_t value)
{
    mUserValue = value;
}

void WControl::OnValueChanged()
{
}

void WControl::OnNavigatedTo()
{
    WEventMap::TriggerEvent(kEventFocusGained, nullptr, nullptr, GetID(), -1);
}

void WControl::SetValueMessage(int32_t message)
{
    mValueMessage = message;
}

void WControl::BroadcastValue()
{
    // Listeners get the address of the live member, not a copy.
    if (mValueMessage != 0)
        BroadcastMessage(mValueMessage, &mValue);
}

void WControl::SetCommand(int32_t command)
{
    mCommand = command;
}

void WControl::SetCommandParam(int32_t param)
{
    mCommandParam = param;
}

int32_t WControl::GetCommand() const
{
    return mCommand;
}

int32_t WControl::GetCommandParam() const
{
    return mCommandParam;
}

int32_t WControl::GetValueMessage() const
{
    return mValueMessage;
}

void WControl::SendCommand()
{
    if (mCommand != 0)
        HandleCommand(mCommand, &mCommandParam);
}

void WControl::BeTarget()
{
    if (!CanBeTarget())
    {
        WCommander::BeTarget(); // passes the target on up
        return;
    }
    SetHighlight(true);
    int32_t id = GetID(); // listeners get a copy: the control may go away while they run
    BroadcastMessage(kMsgBecameTarget, &id);
}

void WControl::DontBeTarget()
{
    SetHighlight(false);
    int32_t id = GetID();
    BroadcastMessage(kMsgLostTarget, &id);
    // This event carries the value message number, whereas the focus gained event carries the id.
    WEventMap::TriggerEvent(kEventFocusLost, nullptr, nullptr, mValueMessage, -1);
}
