/*
 * Localises a server message's texts and shows them through the wide form of the dialog, because
 * the key form takes no parameters for the body.
 */
#include "source/frontend/CMsgDialogNetBox.h"

#include "source/sharedNetwork/TextDatabase.h"

#include <string>

int32_t CMsgDialogNetBox::Show(const char* subjectKey, const char* bodyKey, const CTextParamList& params,
                               const char* buttonKey, int32_t command)
{
    const TextContext* gui = gTextDatabase.FindFile("Gui");
    std::u16string subject;
    std::u16string body;
    std::u16string button;
    // Null keys are looked up as empty ones, so ShowWide gets no null text.
    gTextDatabase.Localize(subjectKey != nullptr ? subjectKey : "", subject, gui);
    gTextDatabase.LocalizeWithParams(bodyKey != nullptr ? bodyKey : "", body, params, gui);
    gTextDatabase.Localize(buttonKey != nullptr ? buttonKey : "", button, gui);
    return mDialog.ShowWide(subject.c_str(), body.c_str(), button.c_str(), command);
}
