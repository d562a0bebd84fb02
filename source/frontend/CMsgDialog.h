#pragma once
// The modal message dialog every interface uses: a subject, a body and up to five buttons (or a
// body that counts down), given as "$" text keys or as texts already localised. Each call builds
// one message for the application's message-box manager, shows it modally and returns the command
// of the pressed button (or the countdown's command). Lives on the caller's stack or in a screen;
// holds nothing between calls. Main thread only.
//
// The box runs nested frames, so the caller's own per-frame updates keep running while it is up:
// a caller driving a state machine from its update moves it to an idle state before it asks.

#include "corvalib/Interface/WMessageBox.h"

#include <cstdint>

class CMsgDialog
{
public:
    static constexpr int kButtonCount = 5;
    static constexpr int kCountdownButtonCount = 4;
    static constexpr int kMaxSubjectChars = MESSAGE_BOX_MAX_SUBJECT / 2 - 1; // 127 wide characters

    CMsgDialog() = default;
    virtual ~CMsgDialog() = default;
    CMsgDialog(const CMsgDialog&) = delete;
    CMsgDialog& operator=(const CMsgDialog&) = delete;

    // Keys resolve through the text database in the file "Gui" (an unknown key shows its path).
    // A button shows when its text is neither null nor empty and its command is not 0; the button
    // count is the index of the last one shown, so skipped slots may leave gaps. Subject, body
    // and first button are required (a null one is logged and shown empty). Returns the command
    // of the pressed button, or 0; any other result (a stray command) shows the box again.
    int32_t Show(const char* subject, const char* body, const char* button1, int32_t command1,
                 const char* button2 = "", int32_t command2 = 0, const char* button3 = "", int32_t command3 = 0,
                 const char* button4 = "", int32_t command4 = 0, const char* button5 = "", int32_t command5 = 0);
    int32_t ShowWide(const char16_t* subject, const char16_t* body, const char16_t* button1, int32_t command1,
                     const char16_t* button2 = nullptr, int32_t command2 = 0, const char16_t* button3 = nullptr,
                     int32_t command3 = 0, const char16_t* button4 = nullptr, int32_t command4 = 0,
                     const char16_t* button5 = nullptr, int32_t command5 = 0);

    // A box whose body is `bodyFormat` with the whole seconds left (plus one) put in its one
    // integer placeholder, rewritten every frame; when the count runs out the box ends with
    // `countdownCommand`. `pause` pauses the game mode while the box is up. Four buttons at most.
    // An empty body format or a countdown command of 0 is logged (the box still runs).
    int32_t ShowCountdown(const char* subject, const char* bodyFormat, uint8_t seconds, int32_t countdownCommand,
                          uint8_t pause, const char* button1, int32_t command1, const char* button2 = "",
                          int32_t command2 = 0, const char* button3 = "", int32_t command3 = 0,
                          const char* button4 = "", int32_t command4 = 0);
    int32_t ShowCountdownWide(const char16_t* subject, const char16_t* bodyFormat, uint8_t seconds,
                              int32_t countdownCommand, uint8_t pause, const char16_t* button1, int32_t command1,
                              const char16_t* button2 = nullptr, int32_t command2 = 0,
                              const char16_t* button3 = nullptr, int32_t command3 = 0,
                              const char16_t* button4 = nullptr, int32_t command4 = 0);

    // 1 exactly while a box of this dialog is up.
    bool IsBusy() const { return mBusy != 0; }
    // The description of the last box built (its body is handed to the manager, so null here).
    const MessageInfo& GetMessageInfo() const { return mInfo; }

private:
    struct Pair
    {
        const char16_t* mText;
        int32_t mCommand;
    };

    // Fills mInfo for one showing; `countdown` < 0 for a plain box.
    void Build(const char16_t* subject, const char16_t* body, const Pair* pairs, int pairCount, float countdown,
               uint8_t pause, const Pair* countdownPair);
    // Shows mInfo through the manager until the answer is one of the accepted commands or 0.
    int32_t Run(const char16_t* subject, const char16_t* body, const Pair* pairs, int pairCount, float countdown,
                uint8_t pause, const Pair* countdownPair);

    uint8_t mBusy = 0;
    MessageInfo mInfo;
};
