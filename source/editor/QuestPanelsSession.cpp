/*
 * Loads a quest file, keeps the quest in memory, hands it to the panels and exports it. The panels
 * get only a plain pointer to it, so handing over and freeing must keep their order.
 */
#include "source/editor/QuestPanelsSession.h"

#include "corvalib/Debug/WLog.h"
#include "source/editor/QuestLoading.h"
#include "source/editor/ScenarioExport.h"

QuestPanelsSession::QuestPanelsSession(QuestTextControls& controls)
    : mDefines(kQuestDefinesFile), mPanels(mDefines, controls)
{
}

QuestPanelsSession::LoadResult QuestPanelsSession::LoadQuest(const char* chosenFile, const CMapList& maps,
                                                             const CScenarioList& scenarios, std::string& outMapName)
{
    // Loads into a separate object, so a refused file leaves the present quest and outMapName
    // untouched.
    auto scenario = std::make_unique<ScenarioDataModel>();
    if (!chosenFile || !ScenarioDataModel::Load(chosenFile, *scenario))
        return LoadResult::kRefused;
    mScenario = std::move(scenario);
    // The move above freed the previous quest, so the panels must get the new pointer before
    // anything else uses them.
    mPanels.SetScenario(mScenario.get());
    outMapName = QuestFindMapName(maps, scenarios, chosenFile);
    if (outMapName.empty())
    {
        ShowDebugMessage("Unable to load quest. Map not found.");
        return LoadResult::kMapNotFound;
    }
    mPanels.ShowQuestButtons();
    return LoadResult::kLoaded;
}

void QuestPanelsSession::DropQuest()
{
    // The panels let go of the quest before it is freed.
    mPanels.SetScenario(nullptr);
    mPanels.ShowQuestButtons(false);
    mScenario.reset();
}

bool QuestPanelsSession::ExportScenario(std::string_view scenarioName) const
{
    return mScenario && ScenarioExportWrite(*mScenario, scenarioName);
}
