#include "source/gameiface/CTextInputBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Structure/WApplication.h"
#include "source/game/CVeskApp.h"

#include <algorithm>
#include <cstring>

char16_t gTextInputResult[kTextInputMaxChars + 1] = {};

namespace
{
template <typename T>
T* FindWidget(WMenuScreen& screen, uint32_t id)
{
    return dynamic_cast<T*>(screen.FindChildByID(static_cast<int>(id)));
}
} // namespace

const char16_t* ShowTextInputBox(const char16_t* title, const char16_t* prompt, int32_t maxLength,
                                 const char16_t* initialText, int32_t caseMode)
{
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* const manager = app != nullptr ? app->GetScreenManager() : nullptr;
    WASSERT_TEXT(manager != nullptr, "screenManager");
    WASSERT_TEXT(title != nullptr, "title");
    WASSERT_TEXT(prompt != nullptr, "prompt");
    std::memset(gTextInputResult, 0, sizeof(gTextInputResult));
    if (manager == nullptr)
        return gTextInputResult;

    auto* box = new CTextInputBox(nullptr);
    box->SetInitialText(initialText);
    box->SetMaxLength(std::clamp(maxLength, 0, kTextInputMaxChars));
    box->SetTitle(title != nullptr ? title : u"");
    box->SetPrompt(prompt != nullptr ? prompt : u"");
    box->SetWide(true);
    // Shown over the asking dialog, which stays up (and keeps its widgets) below the box.
    manager->ShowDialog(CTextInputBox::kLayout, box, kNoScreenID);
    if (WEditText* field = box->GetInputText(); field != nullptr)
        field->SetCaseMode(caseMode);
    // Ends on 900 or 901 and deletes the box.
    manager->DoModal();
    return gTextInputResult;
}

CTextInputBox::CTextInputBox(WGraphicGroup* parent) : WMenuScreen(parent) {}

void CTextInputBox::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mTitleText = FindWidget<WTextBox>(*this, 'ttex');
    WASSERT_TEXT(mTitleText != nullptr, "mTitleText");
    mPromptText = FindWidget<WTextBox>(*this, 'prom');
    WASSERT_TEXT(mPromptText != nullptr, "mPromptText");
    mInputText = FindWidget<WEditText>(*this, 'etex');
    WASSERT_TEXT(mInputText != nullptr, "mInputText");
    mOkButton = FindWidget<WButton>(*this, 'okbt');
    WASSERT_TEXT(mOkButton != nullptr, "mOkButton");
    mCancelButton = FindWidget<WButton>(*this, 'cnbt');
    WASSERT_TEXT(mCancelButton != nullptr, "mCancelButton");

    // The texts are shown as given: a player's name may well start with "$".
    if (mTitleText != nullptr)
        mTitleText->SetText(mTitle, true);
    if (mPromptText != nullptr)
        mPromptText->SetText(mPrompt, true);
    if (mInputText != nullptr)
    {
        // Always a wide field, even without an initial text: callers read the result as wide.
        mInputText->SetText(mInitialText != nullptr ? mInitialText : u"", true);
        mInputText->SetMaxLength(mMaxLength + 1);
        SwitchTarget(mInputText);
    }
}

int CTextInputBox::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdAccept && mInputText != nullptr)
    {
        // A narrow field is widened by the copy; the buffer's size bounds it either way.
        mInputText->GetTextBox().GetTextW(gTextInputResult, kTextInputMaxChars + 1);
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
