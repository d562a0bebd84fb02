/*
 * Rates a finished quest battle. RunAfterBattle looks the scenario up and, when it asks for a
 * rating, runs the dialog modally. Radio commands then write into mRatings until accept or cancel
 * reaches Send, and the base class handles that command afterwards. The name is put on screen
 * once, in OnScreenLoaded, so it has to be set before the layout loads.
 */
#include "source/gameiface/CQuestFeedbackDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "source/gameiface/CQuestDialog.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "source/sharedNetwork/QuestSeams.h"

CQuestFeedbackDialog::CQuestFeedbackDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

void CQuestFeedbackDialog::SetQuestName(const char* name)
{
    mName = name != nullptr ? name : "";
    mNamed = name != nullptr;
}

// Packs the prefix letters and the choice digit into a four-character id, first letter in the top
// byte: group 1, choice 2 gives 'rew2'. The group is not checked here, and the choice must stay a
// single digit.
int32_t CQuestFeedbackDialog::ButtonId(int group, int choice)
{
    const char* const prefix = kPrefixes[static_cast<size_t>(group)];
    return static_cast<int32_t>(uint32_t(uint8_t(prefix[0])) << 24 | uint32_t(uint8_t(prefix[1])) << 16 |
                                uint32_t(uint8_t(prefix[2])) << 8 | uint32_t('0' + choice));
}

bool CQuestFeedbackDialog::RunAfterBattle(WScreenManager& manager, uint32_t scenarioId)
{
    if (!IsQuestScenarioId(scenarioId))
        return false;
    // The list is this run's own; one somebody else holds is put back afterwards.
    CScenarioList* const previous = gScenarioList;
    // gScenarioList points at this local until it is restored below, so a return added in between
    // has to restore it too.
    CScenarioList scenarios;
    scenarios.Load();
    gScenarioList = &scenarios;
    const ScenarioEntry* const entry = scenarios.GetScenario(scenarioId);
    bool shown = false;
    if (entry != nullptr && entry->mKind == kScenarioKindQuestFeedback)
    {
        if (WFile::FileExists(kLayout))
        {
            auto* const dialog = new CQuestFeedbackDialog(nullptr);
            dialog->SetQuestName(entry->mTitle.Get() != nullptr ? entry->mTitle.Get() : "");
            dialog->SetSender(gQuestFeedbackSender);
            manager.ShowModal(kLayout, dialog, kNoScreenID);
            shown = true;
        }
        else
            LogMessage("Quest feedback not asked: its layout is missing\n");
    }
    scenarios.Unload();
    gScenarioList = previous;
    return shown;
}

void CQuestFeedbackDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mQuestName = dynamic_cast<WTextBox*>(FindChildByID('titi'));
    if (mQuestName != nullptr)
        mQuestName->SetText(mNamed ? mName.c_str() : "", false);
    if (auto* const comment = dynamic_cast<WEditText*>(FindChildByID('cmnt')))
    {
        comment->GetTextBox().SetAutoWrap(true);
        comment->SetActive(true);
    }
    WASSERT_TEXT(mQuestName != nullptr, "mQuestName");
}

void CQuestFeedbackDialog::Send(bool accepted)
{
    // One feedback a run, however the run is ended.
    if (mSent)
        return;
    mSent = true;
    uint8_t ratings[kGroups] = {};
    std::string comment;
    if (accepted)
    {
        for (int group = 0; group < kGroups; ++group)
            ratings[group] = static_cast<uint8_t>(mRatings[static_cast<size_t>(group)]);
        if (auto* const field = dynamic_cast<WEditText*>(FindChildByID('cmnt')))
        {
            char text[1024] = {};
            field->GetTextBox().GetText(text, sizeof(text));
            // The message holds 255 bytes and the terminator.
            comment = CQuestDialog::CutUtf8(text, kCommentBytes);
        }
    }
    if (mSender != nullptr)
        mSender->SendQuestFeedback(ratings, comment);
}

int CQuestFeedbackDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdRadio:
    {
        // The parameter is group * 10 + choice: 22 is group 2, choice 2, while 13 is dropped
        // because group 1 has three buttons. A null parameter becomes -1, which the sign test
        // rejects before it can serve as an index.
        const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : -1;
        const int group = value / 10;
        const int choice = value % 10;
        // A value naming no button of a group changes nothing.
        if (value < 0 || group >= kGroups || choice >= kButtons[static_cast<size_t>(group)])
            return 1;
        WGraphic* const chosen = FindChildByID(ButtonId(group, choice));
        WASSERT_TEXT(chosen != nullptr, "radioButton");
        if (chosen != nullptr)
            chosen->SetSelected(true);
        // Stored counting from 1, so that 0 is left for a group nobody rated: value 22 sets
        // mRatings[2] to 3.
        mRatings[static_cast<size_t>(group)] = choice + 1;
        // The group is kept to one selected button by hand; a button the layout lacks is passed
        // over.
        for (int other = 0; other < kButtons[static_cast<size_t>(group)]; ++other)
            if (other != choice)
                if (WGraphic* const button = FindChildByID(ButtonId(group, other)))
                    button->SetSelected(false);
        return 1;
    }
    case kCmdAccept:
    case kCmdCancel:
        // Breaks instead of returning, so the base class still gets accept and cancel once the
        // feedback is out.
        Send(command == kCmdAccept);
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
