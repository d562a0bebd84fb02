#pragma once
// The quest editor's panels inside the editor HUD: the HUD buttons that open and close them, the
// controls inside them (command 2000 with the control's id), the chest table's picks and its
// scrolling. The editor mode owns one and passes it the quest commands; loading ('bopn') and
// saving ('bsav') stay the editor's.
//
// Panels edit the loaded quest through working lists (ScenarioDataLists.h); only their accept
// controls hand the lists back. Each step of a record panel stores the shown record first and
// shows the panel again after.

#include "source/editor/QuestText.h"
#include "source/editor/ScenarioDataLists.h"

#include <cstdint>
#include <string_view>
#include <vector>

class IniFile;
class QuestTextControls;

// How the editor goes on after the panels had a command.
enum class QuestCommandResult
{
    kNotQuest, // no quest control has that id
    kContinue, // handled; the editor's common steps follow (chest table step, base handler)
    kEnd,      // handled; nothing further
};

class QuestPanels
{
public:
    QuestPanels(IniFile& defines, QuestTextControls& controls);

    // The seven panels' ids ('gsip', 'qrqp', ...).
    static std::vector<uint32_t> PanelIds();

    // The quest the panels edit, owned by the editor until its next load; null: none. Open
    // panels close and their working lists go: they belong to the quest before.
    void SetScenario(ScenarioDataModel* scenario);
    // After a successful load the seven panel buttons and 'bsav' become visible; they hide again
    // when the quest goes.
    void ShowQuestButtons(bool show = true);

    // Command 2000: a control inside a panel.
    QuestCommandResult HandleControl(uint32_t id);
    // Command 1020: a panel button ('bgsi', "bqri", "bqdi", "bgai", "bgei", "bgci", "brwi").
    QuestCommandResult HandleHudButton(uint32_t id);
    // The editor's command slot for the quest editor: 2000 and 1020 as above, 800 and 801 (a
    // chest table pick, read from the table's selection), then the chest table step of every
    // command that goes on. True when handling ends there; false when the editor goes on with
    // the command ('bopn', 'bsav', a 2000 of no quest control, and every other command).
    bool HandleCommand(int command, const void* param);
    // Message 2100 from the chest pane's slider scrolls the chest table; false for any other.
    bool ListenToMessage(int message, const void* param);

    // Commands 800 and 801: a cell of the chest table was picked; `cellText` is its text.
    void PickChest(bool hasSelection, std::string_view cellText);
    // What every command reaching the editor's common steps does first: with rows in the chest
    // table, 1021 scrolls it down one row and 1020 up one row.
    void StepChestTable(int command);
    // Message 2100 from the chest pane's scroll control, with its position.
    void ScrollChestTable(int position);

    const ScenarioDataLists& GetLists() const { return mLists; }

private:
    QuestCommandResult HandleRequirementControl(uint32_t id);
    QuestCommandResult HandleAiEventControl(uint32_t id);
    QuestCommandResult HandleAiActionControl(uint32_t id);
    QuestCommandResult HandleEndConditionControl(uint32_t id);
    QuestCommandResult HandleDependencyControl(uint32_t id);
    QuestCommandResult HandleSettingsControl(uint32_t id);
    QuestCommandResult HandleRewardControl(uint32_t id);
    void OpenPanel(uint32_t button);

    ScenarioDataModel* mScenario = nullptr;
    QuestTextControls& mControls;
    QuestText mText;
    ScenarioDataLists mLists;
};
