#pragma once
// What quest editing keeps while the editor runs: the definitions "rip/battle/defines.sdl", the
// loaded quest and the panels over the HUD's controls. The editor's quest hook hands it the
// quest commands, the chest slider's message and the export; loading asks the editor's file
// browser first and, once the quest's map is found, loads the map's heights itself:
//
//   'bopn': browser in scenario mode, then LoadQuest(chosen name, lists); on kLoaded reset the
//           map, load QuestRawPath(map name) with margin 30 and rebuild from it.
//   'bsav': the editor saves its map; saving calls ExportScenario while HasScenario().
//   others: HandleCommand, then the editor's own handling when it gives false.

#include "source/editor/QuestPanels.h"
#include "source/editor/ScenarioDataModel.h"
#include "source/game/IniFile.h"

#include <memory>
#include <string>
#include <string_view>

class CMapList;
class CScenarioList;
class QuestTextControls;

constexpr const char* kQuestDefinesFile = "rip/battle/defines.sdl";

class QuestPanelsSession
{
public:
    enum class LoadResult
    {
        kRefused,     // the file is missing or refused; the quest loaded before stays
        kMapNotFound, // the quest is loaded, but no map names it (shown to the designer)
        kLoaded,      // the quest and its map name; the panel buttons are shown
    };

    // Reads the definitions (a missing file leaves every name table empty).
    explicit QuestPanelsSession(QuestTextControls& controls);

    bool HasScenario() const { return mScenario != nullptr; }
    const ScenarioDataModel* GetScenario() const { return mScenario.get(); }

    // Loads the chosen scenario data file and finds the map whose scenario id names it.
    LoadResult LoadQuest(const char* chosenFile, const CMapList& maps, const CScenarioList& scenarios,
                         std::string& outMapName);
    // Forgets the quest: its panels close and their buttons and 'bsav' hide.
    void DropQuest();
    // Writes "rip/<scenarioName>.slk"; false (shown) when it could not. Nothing without a quest.
    bool ExportScenario(std::string_view scenarioName) const;

    bool HandleCommand(int command, const void* param) { return mPanels.HandleCommand(command, param); }
    bool ListenToMessage(int message, const void* param) { return mPanels.ListenToMessage(message, param); }

private:
    IniFile mDefines;
    QuestPanels mPanels;
    std::unique_ptr<ScenarioDataModel> mScenario;
};
