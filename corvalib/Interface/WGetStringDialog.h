#pragma once
// A screen that asks for one line of text: a title ('ttex'), an optional prompt line ('prom'), an
// edit field ('etex', narrow text) in a window container ('wind'). Accept (900) copies the text
// into the process-wide result buffer and reports 900; cancel reports 901. The result keeps the
// last accepted text until the next dialog is constructed, which empties it. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenLayout.h"

#include <cstdint>

class WEditText;

constexpr int32_t kStringDialogTitleId = WFourCC("ttex");
constexpr int32_t kStringDialogPromptId = WFourCC("prom");
constexpr int32_t kStringDialogEditId = WFourCC("etex");
constexpr int32_t kStringDialogWindowId = WFourCC("wind");

class WGetStringDialog : public WMenuScreen
{
public:
    static constexpr int kResultSize = 256; // characters, terminator included

    // Empties the result buffer.
    WGetStringDialog();
    ~WGetStringDialog() override;

    // The edit field gets an empty narrow text, so it edits narrow text.
    void OnScreenLoaded(ScreenData* data) override;
    // 900: the edit field's text into the result (cut to 255 characters) and 900 reported;
    // 901 reported; the rest as a menu screen.
    int HandleCommand(int command, void* ioParam) override;

    // A title sets the narrow text of 'ttex', a prompt that of 'prom'. A null or empty prompt
    // removes the prompt line: 'wind' closes the gap at its y by its height.
    virtual void SetTexts(const char* title, const char* prompt);
    // The edit field's narrow text (asserts "theText != NULL" without a field).
    virtual void SetEditText(const char* text);
    // The 'etex' child, or null.
    virtual WEditText* GetEditField();

    // The last accepted text; empty after construction and after a cancel.
    static const char* GetResult();

private:
    static char sResult[kResultSize];
};
