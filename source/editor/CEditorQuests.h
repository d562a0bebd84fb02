#pragma once
// The editor's quest editing over its HUD: the panels' controls are the HUD's widgets, the quest
// and its definitions live in a QuestPanelsSession. 'bopn' asks the file browser for a quest,
// loads it and then the map that names it; 'bsav' saves the map, which exports the quest; the
// panels take every other command first and the chest slider's message 2100.

#include "source/editor/CEditorQuestHook.h"
#include "source/editor/QuestPanelsHud.h"
#include "source/editor/QuestPanelsSession.h"

class WControl;
class WGraphic2DGroup;

class CEditorQuests final : public CEditorQuestHook
{
public:
    static constexpr int kCmdHudButton = 1020;
    static constexpr int kChestScrollMessage = 2100;
    static constexpr uint32_t kOpenButton = 'bopn';
    static constexpr uint32_t kSaveButton = 'bsav';
    static constexpr uint32_t kChestSlider = QuestPanelsHud::kChestSlider;

    // `hud` holds the quest panels and outlives this object.
    explicit CEditorQuests(WGraphic2DGroup& hud);

    bool HasScenario(const CVeskEditor& editor) const override;
    void DropScenario(CVeskEditor& editor) override;
    void ExportScenario(CVeskEditor& editor) override;
    bool HandleCommand(CVeskEditor& editor, int command, void* param) override;
    bool ListenToMessage(CVeskEditor& editor, int message, void* param) override;

    // Browser, quest, then its map; false when any step refused (the designer was shown why).
    bool LoadQuest(CVeskEditor& editor);
    // The quest data file the designer chose, through the program-wide map and scenario lists,
    // then its map: the scenario name follows a readable file; the map only a found one.
    bool LoadChosenQuest(CVeskEditor& editor, const std::string& chosen);
    const QuestPanelsSession& GetSession() const { return mSession; }
    // The chest pane's slider; null when the HUD lacks it.
    WControl* GetChestSlider() const { return mControls.GetChestSlider(); }

private:
    QuestPanelsHud mControls;
    QuestPanelsSession mSession;
};
