#pragma once
// The modal one-line text prompt (a guild, friend, battle or nation name). Opened only through
// ShowTextInputBox, which runs it and hands back the typed text in gTextInputResult. Layout
// "gui/HUD/scr_guildtextbox.slb": title 'ttex', prompt 'prom', wide input field 'etex', OK 'okbt'
// (900) and Cancel 'cnbt' (901). The box borrows its texts; the opener keeps them alive for the
// modal run. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WButton;
class WEditText;
class WTextBox;

// The longest text any caller asks for, in characters.
constexpr int32_t kTextInputMaxChars = 255;
// Zero-terminated wide text; each opening of the box overwrites it, so a caller copies what it
// needs before it opens the box again.
extern char16_t gTextInputResult[kTextInputMaxChars + 1];

// Runs the box modally on the application's screen manager, over the current screen (which stays
// up, its widgets untouched), and returns gTextInputResult: the entered text after OK, empty after
// Cancel (callers treat an empty result as cancelled). At most `maxLength` characters can be typed
// (capped at kTextInputMaxChars). `initialText` may be null; `caseMode` is WEditText's (0
// unchanged, 1 upper, 2 lower; typed letters only). A missing screen manager, title or prompt is
// logged; without a screen manager the result is empty.
const char16_t* ShowTextInputBox(const char16_t* title, const char16_t* prompt, int32_t maxLength,
                                 const char16_t* initialText, int32_t caseMode);

class CTextInputBox : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_guildtextbox.slb";

    explicit CTextInputBox(WGraphicGroup* parent);
    ~CTextInputBox() override = default;

    // Finds the widgets (each missing one is logged by its field name), fills the title and the
    // prompt as given, puts the initial text in the field, limits it and focuses it.
    void OnScreenLoaded(ScreenData* data) override;
    // 900 copies the field into gTextInputResult; 900 and 901 then end the run.
    int HandleCommand(int command, void* ioParam) override;

    void SetTitle(const char16_t* title) { mTitle = title; }
    void SetPrompt(const char16_t* prompt) { mPrompt = prompt; }
    void SetInitialText(const char16_t* text) { mInitialText = text; }
    void SetMaxLength(int32_t maxLength) { mMaxLength = maxLength; }
    void SetWide(bool wide) { mWide = wide ? 1 : 0; }

    WTextBox* GetTitleText() const { return mTitleText; }
    WTextBox* GetPromptText() const { return mPromptText; }
    WEditText* GetInputText() const { return mInputText; }
    WButton* GetOkButton() const { return mOkButton; }
    WButton* GetCancelButton() const { return mCancelButton; }

private:
    const char16_t* mTitle = nullptr;       // borrowed
    const char16_t* mPrompt = nullptr;      // borrowed
    const char16_t* mInitialText = nullptr; // borrowed, may be null
    int32_t mMaxLength = 0;
    uint8_t mWide = 0;
    WTextBox* mTitleText = nullptr;  // 'ttex'
    WTextBox* mPromptText = nullptr; // 'prom'
    WEditText* mInputText = nullptr; // 'etex'
    WButton* mOkButton = nullptr;    // 'okbt'
    WButton* mCancelButton = nullptr; // 'cnbt'
};
