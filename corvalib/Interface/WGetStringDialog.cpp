/*
 * Runs a prompt for one line of text whose parts are child panes, looked up by id at each use, so
 * no pointer to them is kept. Loading the screen empties the edit field, so an initial text has to
 * be set after that. Accept copies the field into a static buffer and then reports to the super
 * commander; the text can be read through GetResult during that report and after the dialog is
 * gone.
 */
#include "corvalib/Interface/WGetStringDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"

#include <cstring>

char WGetStringDialog::sResult[kResultSize] = {};

WGetStringDialog::WGetStringDialog()
{
    sResult[0] = '\0';
}

WGetStringDialog::~WGetStringDialog() = default;

const char* WGetStringDialog::GetResult()
{
    return sResult;
}

WEditText* WGetStringDialog::GetEditField()
{
    return dynamic_cast<WEditText*>(FindChildByID(kStringDialogEditId));
}

void WGetStringDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (WEditText* field = GetEditField(); field != nullptr)
        field->SetText("", false);
}

void WGetStringDialog::SetTexts(const char* title, const char* prompt)
{
    if (title != nullptr)
    {
        if (auto* box = dynamic_cast<WTextBox*>(FindChildByID(kStringDialogTitleId)); box != nullptr)
            box->SetTextA(title);
    }
    auto* promptBox = dynamic_cast<WTextBox*>(FindChildByID(kStringDialogPromptId));
    if (promptBox == nullptr)
        return;
    if (prompt != nullptr && prompt[0] != '\0')
    {
        promptBox->SetTextA(prompt);
        return;
    }
    // Without prompt text the empty line is taken out: a prompt box at y 40 and 20 high gives
    // CloseGap(40, 20).
    auto* container = dynamic_cast<WGraphic2DGroup*>(FindChildByID(kStringDialogWindowId));
    WASSERT_TEXT(container != nullptr, "theContainer != NULL");
    if (container != nullptr)
        container->CloseGap(promptBox->GetYf(), promptBox->GetHeightf());
}

void WGetStringDialog::SetEditText(const char* text)
{
    WEditText* field = GetEditField();
    WASSERT_TEXT(field != nullptr, "theText != NULL");
    if (field != nullptr)
        field->SetText(text != nullptr ? text : "", false);
}

int WGetStringDialog::HandleCommand(int command, void* ioParam)
{
    if (command == kCmdCancel)
    {
        ReportToSuper(kCmdCancel);
        return 1;
    }
    if (command == kCmdAccept)
    {
        WEditText* field = GetEditField();
        WASSERT_TEXT(field != nullptr, "theText != NULL");
        // The field's own box copies narrow text as it stands (a wide one as UTF-8), cut to fit.
        if (field != nullptr)
            field->GetTextBox().GetText(sResult, sizeof(sResult));
        // Reported after the copy, so a handler that calls GetResult gets the new text.
        ReportToSuper(kCmdAccept);
        return 1;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
