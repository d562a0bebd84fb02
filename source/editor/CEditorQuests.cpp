/*
 * Connects the editor mode to a quest session that works on the HUD's controls. Most calls go
 * straight to the session; the open and save buttons also need the editor, for its file browser
 * and its maps. Opening runs in a fixed order: fill the shared lists, ask for a file, load the
 * quest, then load the map it names.
 */
#include "source/editor/CEditorQuests.h"

#include "source/editor/CVeskEditor.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"

#include <cstring>
#include <string>

CEditorQuests::CEditorQuests(WGraphic2DGroup& hud) : mControls(hud), mSession(mControls)
{
}

bool CEditorQuests::HasScenario(const CVeskEditor&) const
{
    return mSession.HasScenario();
}

void CEditorQuests::DropScenario(CVeskEditor&)
{
    mSession.DropQuest();
}

void CEditorQuests::ExportScenario(CVeskEditor& editor)
{
    mSession.ExportScenario(editor.GetScenarioName());
}

bool CEditorQuests::HandleCommand(CVeskEditor& editor, int command, void* param)
{
    if (command == kCmdHudButton && param)
    {
        uint32_t id = 0;
        std::memcpy(&id, param, sizeof(id));
        // A cancelled or failed load ends here, so the session never sees the button. After a
        // successful load, and after a save, the command still goes on to the session.
        if (id == kOpenButton && !LoadQuest(editor))
            return true;
        if (id == kSaveButton)
            editor.SaveMap();
    }
    return mSession.HandleCommand(command, param);
}

bool CEditorQuests::ListenToMessage(CVeskEditor&, int message, void* param)
{
    return mSession.ListenToMessage(message, param);
}

bool CEditorQuests::LoadQuest(CVeskEditor& editor)
{
    // The browser lists the scenarios and the search needs the maps: both program-wide lists,
    // made once.
    if (!gMapList)
        gMapList = new CMapList;
    // The map list is read again at each opening, while the scenario list is read once and kept as
    // long as it has a list.
    gMapList->Load();
    if (!gScenarioList)
        gScenarioList = new CScenarioList;
    if (!gScenarioList->GetList())
        gScenarioList->Load();

    const std::string mapBefore = editor.GetMapName();
    if (!editor.AskFileName(CVeskEditor::kBrowseScenario))
        return false;
    const std::string chosen = editor.GetMapName();
    // The browser wrote the quest's file name over the map name; the map in hand keeps its own
    // until the quest's map loads.
    editor.SetMapName(mapBefore.c_str());
    return LoadChosenQuest(editor, chosen);
}

bool CEditorQuests::LoadChosenQuest(CVeskEditor& editor, const std::string& chosen)
{
    if (!gMapList || !gScenarioList)
        return false;
    std::string mapName;
    const auto result = mSession.LoadQuest(chosen.c_str(), *gMapList, *gScenarioList, mapName);
    // The scenario name follows any result but a refusal, even when the map load below is not
    // reached.
    if (result != QuestPanelsSession::LoadResult::kRefused)
        editor.SetScenarioName(chosen.c_str());
    if (result != QuestPanelsSession::LoadResult::kLoaded)
        return false;
    return editor.LoadQuestMap(mapName);
}
