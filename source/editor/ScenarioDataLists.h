#pragma once
// The working copies the quest panels edit. Opening a panel copies the scenario's list into its
// working list; accepting hands the working list back, replacing the scenario's. Closing a panel
// any other way drops the working changes. Each working list lives until its next opening.

#include "source/editor/ScenarioDataModel.h"

#include <cstdint>
#include <vector>

// An end condition in the working list, with its kind.
struct WorkingEndCondition
{
    ScenarioActionEntry mCondition;
    bool mIsFailure = false;
};

// Plain working state: the panels edit these lists and indexes directly.
struct ScenarioDataLists
{
    // New records as the panels' "new" controls make them.
    static ScenarioRequirement NewRequirement();  // all 0, questID -1
    static AiEventEntry NewAiEvent();             // all 0
    static ScenarioActionEntry NewAiAction();     // all 0, no text
    static WorkingEndCondition NewEndCondition(); // all 0, no text, victory
    static ScenarioDependency NewDependency();    // all 0, questID_d -1
    static ChestItem NewChestItem();              // chestID 'AAAA', all else 0
    // The header record a dependency list starts with.
    static ScenarioDependency DependencyHeader();

    // Index 0.
    void OpenRequirements(const ScenarioDataModel& scenario);
    void CommitRequirements(ScenarioDataModel& scenario) const;
    // Index 0.
    void OpenAiEvents(const ScenarioDataModel& scenario);
    void CommitAiEvents(ScenarioDataModel& scenario) const;
    // Index 0, or -1 when the list is empty.
    void OpenAiActions(const ScenarioDataModel& scenario);
    void CommitAiActions(ScenarioDataModel& scenario) const;
    // Victory conditions first, then the failure ones; index 0, or -1 when there are none.
    void OpenEndConditions(const ScenarioDataModel& scenario);
    // Split by each condition's own kind, in working order.
    void CommitEndConditions(ScenarioDataModel& scenario) const;
    // A header record is put in front unless record 0 already is one (questID_d -1 and tier 0);
    // index 0 (the first record after the header), or -1 when only the header is there.
    void OpenDependencies(const ScenarioDataModel& scenario);
    // The header's questID_d becomes -1 and its tier 0 (its other fields are the panel's).
    void CommitDependencies(ScenarioDataModel& scenario);
    // No chest is current afterwards.
    void OpenChestItems(const ScenarioDataModel& scenario);
    void CommitChestItems(ScenarioDataModel& scenario) const;

    std::vector<ScenarioRequirement> mRequirements;
    int mRequirementIndex = 0;
    std::vector<AiEventEntry> mAiEvents;
    int mAiEventIndex = 0;
    std::vector<WorkingEndCondition> mEndConditions;
    int mEndConditionIndex = 0;     // -1: none shown
    std::vector<ScenarioActionEntry> mAiActions;
    int mAiActionIndex = 0;         // -1: none shown
    std::vector<ScenarioDependency> mDependencies;  // header record first
    int mDependencyIndex = 0;       // the record shown is this + 1; -1: none shown
    std::vector<ChestItem> mChestItems;
    int mCurrentChestItem = -1;     // index of the chest the reward panel shows; -1: none
};
