#pragma once
// The base of every interactive widget: a 2D graphic that is also a commander (it can hold the
// input focus and sends its command up the chain to its screen) and a broadcaster (listeners
// learn its value changes under its value message number). Main thread only.
//
// Focus is the commander target: becoming it highlights the control and broadcasts 405 (with a
// pointer to a copy of the id); losing it unhighlights it, broadcasts 406 and raises interface
// event 1003. Hovering an active control makes it the target unless the current target carries
// commander flag kFlagKeepsFocus.

#include "corvalib/Events/WBroadcaster.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2D.h"

#include <cstdint>

class WControl : public WGraphic2D, public WCommander, public WBroadcaster
{
public:
    // Commander flags read by controls.
    static constexpr uint32_t kFlagKeepsFocus = 0x1;  // a target so flagged keeps it against hover
    static constexpr uint32_t kFlagControl = 0x2;     // set on every control's commander
    static constexpr uint32_t kFlagNoHover = 0x4;     // hover never highlights

    static constexpr int kMsgBecameTarget = 405;
    static constexpr int kMsgLostTarget = 406;
    static constexpr int16_t kEventFocusGained = 1002;
    static constexpr int16_t kEventFocusLost = 1003;
    static constexpr int16_t kEventClicked = 1004;

    WControl();
    explicit WControl(WGraphicGroup* owner);
    ~WControl() override;

    // Hover: false when hidden; otherwise takes the focus (see the class comment) and answers true.
    bool OnMouseEnter() override;
    // Gives up the focus when it holds it and unhighlights.
    void OnMouseLeave() override;
    bool AsControl(WControl** outControl) override;

    virtual int32_t GetValue() const;
    // Stores the range, then clamps the current value into it (which may broadcast).
    virtual void SetRange(int32_t minimum, int32_t maximum);
    // Stores without clamping and without broadcasting.
    virtual void SetValue(int32_t value);
    // Raised to the minimum then lowered to the maximum (the maximum wins when they cross);
    // broadcasts only when the stored value changes.
    virtual void SetClampedValue(int32_t value);
    virtual int32_t GetUserValue() const;
    virtual void SetUserValue(int32_t value);
    virtual void OnValueChanged();
    // The focus arrived by navigation or hover: interface event 1002 (id, -1).
    virtual void OnNavigatedTo();
    virtual void SetValueMessage(int32_t message);
    // Broadcasts (message, pointer to the value) when the message number is not 0.
    virtual void BroadcastValue();
    virtual void SetCommand(int32_t command);
    virtual void SetCommandParam(int32_t param);
    virtual int32_t GetCommand() const;
    virtual int32_t GetCommandParam() const;
    virtual int32_t GetValueMessage() const;
    // HandleCommand (command, pointer to the parameter) on this commander when the command is
    // not 0; the default handling passes it to the super commander.
    virtual void SendCommand();

    int32_t GetMinimum() const { return mMinimum; }
    int32_t GetMaximum() const { return mMaximum; }

    void BeTarget() override;
    void DontBeTarget() override;

private:
    int32_t mValueMessage = 0;  // 0 = no broadcast
    int32_t mCommand = 0;       // 0 = none sent
    int32_t mCommandParam = 0;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mValue = 0;
    int32_t mUserValue = 0;     // kept for the owner
};
