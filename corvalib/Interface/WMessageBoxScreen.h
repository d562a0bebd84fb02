#pragma once
// The screen of one message, built from the message layout by WMessageBox::Show. It reports every
// command to the screen manager (902 with the command), so a pressed button's command ends a
// modal run as its result. While its message has a countdown it counts it down once a frame,
// rewrites the body with the whole seconds left when the message has a countdown text, and once
// the countdown has run out reports the countdown's command every frame until it is closed.
// Main thread only.
//
// Widgets the layout holds, by id: 'ttex' subject, 'btex' body, 'but0'..'but5' buttons (text
// buttons; 'but0' is also the size template), 'butG' the group of the buttons, 'wind' the window
// container, 'brcg' a corner graphic (optional), 'scon' icon container (optional), 'sicn' icon
// sprite.

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenLayout.h"

#include <cstdint>

struct MessageInfo;

constexpr int32_t kMessageSubjectId = WFourCC("ttex");
constexpr int32_t kMessageBodyId = WFourCC("btex");
constexpr int32_t kMessageButton0Id = WFourCC("but0"); // but1..but5 follow (+1 each)
constexpr int32_t kMessageButtonGroupId = WFourCC("butG");
constexpr int32_t kMessageWindowId = WFourCC("wind");
constexpr int32_t kMessageCornerId = WFourCC("brcg");
constexpr int32_t kMessageIconGroupId = WFourCC("scon");
constexpr int32_t kMessageIconId = WFourCC("sicn");

class WMessageBoxScreen : public WMenuScreen
{
public:
    // No owner; reports all commands.
    WMessageBoxScreen();
    // Its message forgets it.
    ~WMessageBoxScreen() override;

    // The menu screen's update, then the countdown.
    void Update() override;

    // Links the screen to its record (not owned; null forgets it). The countdown runs when the
    // record has one.
    void SetMessage(MessageInfo* info);
    MessageInfo* GetMessage() const { return mInfo; }
    bool IsCountdownRunning() const { return mCountdownRunning; }

private:
    void ShowCountdown();

    MessageInfo* mInfo = nullptr;  // the queued record; cleared when the manager drops it
    bool mCountdownRunning = false;
};
