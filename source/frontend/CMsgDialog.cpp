/*
 * Turns a request for a message box into modal runs of the application's message-box manager. The
 * key forms localise their texts and pass them to the wide forms, which pair each button text with
 * its command and call Run. Run has Build fill mInfo afresh for each showing and repeats until the
 * answer is one it accepts. The texts live in the caller's frame for that whole time, so the
 * pointers in the pairs stay valid across repeated showings.
 */
#include "source/frontend/CMsgDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WApplication.h"
#include "source/game/CGameMessageBox.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr int32_t kNoCommand = 0; // no command: the button is left out

// Gives null both when there is no application object and when it is not a CVeskApp; Run then
// answers 0 without showing anything.
WMessageBox* MessageBoxManager()
{
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    return app != nullptr ? app->GetMessageBoxManager() : nullptr;
}

// The key's text in the "Gui" file; null stays null so the dialog can report it.
struct LocalText
{
    explicit LocalText(const char* key)
    {
        if (key == nullptr)
            return;
        gTextDatabase.Localize(key, mText, gTextDatabase.FindFile("Gui"));
        mSet = true;
    }
    // mSet tells a null key from a key whose text is empty: the first gives null, the second a
    // pointer to an empty string. The pointer reaches into mText, so it must not outlive this
    // object.
    const char16_t* Get() const { return mSet ? mText.c_str() : nullptr; }

    std::u16string mText;
    bool mSet = false;
};

// The default arguments of unused button slots carry command 0, so those slots fail this test
// whatever their text is.
bool IsShown(const char16_t* text, int32_t command)
{
    return text != nullptr && text[0] != 0 && command != kNoCommand;
}
} // namespace

int32_t CMsgDialog::Show(const char* subject, const char* body, const char* button1, int32_t command1,
                         const char* button2, int32_t command2, const char* button3, int32_t command3,
                         const char* button4, int32_t command4, const char* button5, int32_t command5)
{
    const LocalText texts[] = {LocalText(subject), LocalText(body),    LocalText(button1), LocalText(button2),
                               LocalText(button3), LocalText(button4), LocalText(button5)};
    // The texts are shifted by two against the buttons: texts[2] is button1 and texts[6] is
    // button5. The array lives until ShowWide returns, which is after the box has closed.
    return ShowWide(texts[0].Get(), texts[1].Get(), texts[2].Get(), command1, texts[3].Get(), command2,
                    texts[4].Get(), command3, texts[5].Get(), command4, texts[6].Get(), command5);
}

int32_t CMsgDialog::ShowWide(const char16_t* subject, const char16_t* body, const char16_t* button1,
                             int32_t command1, const char16_t* button2, int32_t command2, const char16_t* button3,
                             int32_t command3, const char16_t* button4, int32_t command4,
                             const char16_t* button5, int32_t command5)
{
    WASSERT_TEXT(subject != nullptr, "Subject != NULL");
    WASSERT_TEXT(body != nullptr, "Body != NULL");
    WASSERT_TEXT(button1 != nullptr, "Btn1Txt != NULL");
    CVeskGame::FlashWindow();
    const Pair pairs[kButtonCount] = {
        {button1, command1}, {button2, command2}, {button3, command3}, {button4, command4}, {button5, command5}};
    // With no countdown pair, Run accepts just the five commands and 0.
    return Run(subject, body, pairs, kButtonCount, -1.0f, 0, nullptr);
}

int32_t CMsgDialog::ShowCountdown(const char* subject, const char* bodyFormat, uint8_t seconds,
                                  int32_t countdownCommand, uint8_t pause, const char* button1, int32_t command1,
                                  const char* button2, int32_t command2, const char* button3, int32_t command3,
                                  const char* button4, int32_t command4)
{
    const LocalText texts[] = {LocalText(subject), LocalText(bodyFormat), LocalText(button1),
                               LocalText(button2), LocalText(button3),    LocalText(button4)};
    return ShowCountdownWide(texts[0].Get(), texts[1].Get(), seconds, countdownCommand, pause, texts[2].Get(),
                             command1, texts[3].Get(), command2, texts[4].Get(), command3, texts[5].Get(), command4);
}

int32_t CMsgDialog::ShowCountdownWide(const char16_t* subject, const char16_t* bodyFormat, uint8_t seconds,
                                      int32_t countdownCommand, uint8_t pause, const char16_t* button1,
                                      int32_t command1, const char16_t* button2, int32_t command2,
                                      const char16_t* button3, int32_t command3, const char16_t* button4,
                                      int32_t command4)
{
    WASSERT_TEXT(subject != nullptr, "Subject != NULL");
    WASSERT_TEXT(bodyFormat != nullptr, "BodyFormat != NULL");
    WASSERT_TEXT(button1 != nullptr, "Btn1Txt != NULL");
    CVeskGame::FlashWindow();
    const Pair pairs[kCountdownButtonCount] = {
        {button1, command1}, {button2, command2}, {button3, command3}, {button4, command4}};
    const Pair countdownPair = {bodyFormat, countdownCommand};
    // The format goes in twice: as the body of the message, and as the text of the countdown pair,
    // whose command Run must also accept as an answer.
    return Run(subject, bodyFormat, pairs, kCountdownButtonCount, static_cast<float>(seconds), pause, &countdownPair);
}

void CMsgDialog::Build(const char16_t* subject, const char16_t* body, const Pair* pairs, int pairCount,
                       float countdown, uint8_t pause, const Pair* countdownPair)
{
    // Resets the whole description first, so nothing from an earlier showing remains in slots that
    // are not filled below.
    WMessageBox::InitMessageInfo(&mInfo);
    mInfo.mWide = 1;
    if (subject != nullptr)
    {
        // Longer subjects are cut: the field holds 127 wide characters and the terminator.
        size_t length = 0;
        while (length < static_cast<size_t>(kMaxSubjectChars) && subject[length] != 0)
            ++length;
        // mSubject is addressed in bytes, hence the sizeof factors: a subject of 200 characters
        // stops at length 127, copies 254 bytes and puts the two zero bytes at offset 254.
        std::memcpy(mInfo.mSubject, subject, length * sizeof(char16_t));
        std::memset(mInfo.mSubject + length * sizeof(char16_t), 0, sizeof(char16_t));
    }
    WMessageBox::SetMessageText(&mInfo, body);
    mInfo.mCountdown = countdown;
    // Set just before the box is shown. Run leaves early, when there is no manager, before it gets
    // here, so the flag cannot stay set on that path.
    mBusy = 1;
    mInfo.mTextSize = 0;
    mInfo.mPause = pause;
    for (int i = 0; i < pairCount; ++i)
    {
        if (IsShown(pairs[i].mText, pairs[i].mCommand))
        {
            mInfo.mButtons[i].mLabel = pairs[i].mText;
            mInfo.mButtons[i].mCommand = pairs[i].mCommand;
            // The count covers gaps: with buttons 1 and 3 shown it ends at 3, and slot 1 keeps
            // what InitMessageInfo gave it.
            mInfo.mButtonCount = i + 1;
        }
    }
    if (countdownPair != nullptr)
    {
        // A failed check does not stop the box; the pair is stored below either way.
        WASSERT_TEXT(countdownPair->mText != nullptr && countdownPair->mText[0] != 0 &&
                         countdownPair->mCommand != kNoCommand,
                     "BodyFormat[0] != 0 && ReturnVal != WCommand::kNothing");
        mInfo.mButtons[kMessageBoxCountdownPair].mLabel = countdownPair->mText;
        mInfo.mButtons[kMessageBoxCountdownPair].mCommand = countdownPair->mCommand;
    }
}

int32_t CMsgDialog::Run(const char16_t* subject, const char16_t* body, const Pair* pairs, int pairCount,
                        float countdown, uint8_t pause, const Pair* countdownPair)
{
    WMessageBox* const manager = MessageBoxManager();
    WASSERT_TEXT(manager != nullptr, "messageBoxManager != NULL");
    if (manager == nullptr)
        return 0;
    // Compares against every pair, including those whose button is hidden. With commands 901 and
    // 910 an answer of 1051 is refused and the box comes up again, while 0 is accepted at once.
    const auto accepted = [&](int32_t result) {
        if (result == 0)
            return true;
        if (countdownPair != nullptr && result == countdownPair->mCommand)
            return true;
        return std::any_of(pairs, pairs + pairCount, [result](const Pair& pair) { return pair.mCommand == result; });
    };
    int32_t result = 0;
    do
    {
        // Has to be inside the loop: the manager takes the body over at each showing, so mInfo
        // cannot be shown a second time as it is.
        Build(subject, body, pairs, pairCount, countdown, pause, countdownPair);
        result = manager->ShowModalNow(&mInfo);
        // Once the program is ending every modal run answers at once: asking again would never end.
        if (gAppDone && !accepted(result))
            result = 0;
    } while (!accepted(result));
    // Cleared after the loop, so IsBusy stays true between two showings of the same request.
    mBusy = 0;
    return result;
}
