/*
 * Carries the battle mode's requests over to the application's screen manager. Text, progress and
 * closing go through FindLobby and have no effect while no lobby is found. The end of a battle
 * runs in sequence: the summary is modal, and the quest feedback follows only once it has closed.
 */
#include "source/gameiface/CBattleScreens.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WFile.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CVeskApp.h"
#include "source/gameiface/CBattleLobby.h"
#include "source/gameiface/CEndBattleGenDialog.h"
#include "source/gameiface/CQuestFeedbackDialog.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"

namespace
{
// An application object that is absent or of another type gives null, which callers treat as
// having no screens.
WScreenManager* AppScreenManager()
{
    const auto* app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    return app != nullptr ? app->GetScreenManager() : nullptr;
}
} // namespace

CBattleLobby* CBattleScreens::FindLobby()
{
    WScreenManager* manager = AppScreenManager();
    if (manager == nullptr)
        return nullptr;
    // The manager answers -1 for an unknown id and -2 for the current screen; other values are a
    // depth to look up.
    const int depth = manager->FindScreenWithID(kLobbyScreenId);
    if (depth == -1)
        return nullptr;
    // A screen of another class under the same id also ends as null.
    return dynamic_cast<CBattleLobby*>(depth == -2 ? manager->GetCurrentScreen() : manager->ScreenAtDepth(depth));
}

void CBattleScreens::OpenLobby()
{
    WScreenManager* manager = AppScreenManager();
    if (manager == nullptr || !WFile::FileExists(CBattleLobby::kLayout))
    {
        LogMessage("Battle lobby not shown: %s\n", manager == nullptr ? "no screen manager" : "its layout is missing");
        return;
    }
    // Removes an earlier lobby first, so that two screens do not share the id FindLobby searches
    // for.
    CloseLobby();
    manager->ShowScreen(CBattleLobby::kLayout, WScreenManager::kModeReplace, nullptr, new CBattleLobby, true,
                        kLobbyScreenId);
}

void CBattleScreens::SetLobbyText(const char* key)
{
    if (CBattleLobby* lobby = FindLobby())
        lobby->SetStatusText(key);
}

void CBattleScreens::SetLobbyProgress(float percent)
{
    if (CBattleLobby* lobby = FindLobby())
        lobby->SetProgress(percent);
}

void CBattleScreens::SetPlayerProgress(int32_t index, float percent, const std::string& name)
{
    if (CBattleLobby* lobby = FindLobby())
        lobby->SetPlayerProgress(percent, index, name.c_str());
}

void CBattleScreens::CloseLobby()
{
    if (WScreenManager* manager = AppScreenManager(); manager != nullptr && FindLobby() != nullptr)
        manager->CloseScreenWithID(kLobbyScreenId);
}

void CBattleScreens::RunEndDialogs()
{
    WScreenManager* manager = AppScreenManager();
    if (manager == nullptr || !WFile::FileExists(CEndBattleGenDialog::kLayout))
    {
        LogMessage("Battle summary not shown: %s\n", manager == nullptr ? "no screen manager" : "its layout is missing");
        return;
    }
    const int32_t result = manager->ShowModal(CEndBattleGenDialog::kLayout, new CEndBattleGenDialog, kNoScreenID);
    LogMessage("Battle summary closed with %d\n", result);
    // Tested after the summary has closed. Without a world there is no battle type to pass on, and
    // the quest feedback is left out.
    if (gBattleNetIO != nullptr && gBattleNetIO->GetWorld() != nullptr)
        CQuestFeedbackDialog::RunAfterBattle(*manager, gBattleNetIO->GetWorld()->GetBattleType());
}
