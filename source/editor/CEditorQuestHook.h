#pragma once
// What the editor hands to quest editing: its commands, the chest list's scroll message (2100),
// the scenario export that saving runs while a scenario is loaded. The quest editor implements
// it; without one (CVeskEditor::SetQuestHook(nullptr)) the editor has no scenario.

class CVeskEditor;

class CEditorQuestHook
{
public:
    virtual ~CEditorQuestHook() = default;

    // Whether a quest scenario is loaded.
    virtual bool HasScenario(const CVeskEditor& editor) const = 0;
    // Forgets the loaded scenario (another map was loaded): saving writes map files again.
    virtual void DropScenario(CVeskEditor& editor) = 0;
    // Writes the loaded scenario (saving runs it in place of the map files).
    virtual void ExportScenario(CVeskEditor& editor) = 0;
    // A command of the quest editor's controls; false when it is none of theirs.
    virtual bool HandleCommand(CVeskEditor& editor, int command, void* param) = 0;
    // A message the mode listens to; false when it is none of theirs.
    virtual bool ListenToMessage(CVeskEditor& editor, int message, void* param) = 0;
};
