/*
 * Moves a scenario's lists into working vectors and back by copying whole records, so an edit
 * reaches the model only through the matching commit call. Opening a list replaces its working
 * copy and resets its index. The working lists start empty, so a commit without an earlier open
 * would replace the scenario's list with an empty one. End conditions and dependencies change
 * shape on the way: two lists are merged and split again, and a header record is kept in front.
 */
#include "source/editor/ScenarioDataLists.h"

ScenarioRequirement ScenarioDataLists::NewRequirement()
{
    ScenarioRequirement record{};
    record.mQuestID = -1;
    return record;
}

AiEventEntry ScenarioDataLists::NewAiEvent()
{
    return AiEventEntry{};
}

ScenarioActionEntry ScenarioDataLists::NewAiAction()
{
    return ScenarioActionEntry{};
}

WorkingEndCondition ScenarioDataLists::NewEndCondition()
{
    return WorkingEndCondition{};
}

ScenarioDependency ScenarioDataLists::NewDependency()
{
    ScenarioDependency record{};
    record.mQuestID_d = -1;
    return record;
}

ChestItem ScenarioDataLists::NewChestItem()
{
    ChestItem record{};
    // Each new chest starts with this same code, so two added in a row share an id until one is
    // changed.
    record.mChestID = 'AAAA';
    return record;
}

ScenarioDependency ScenarioDataLists::DependencyHeader()
{
    return NewDependency();
}

void ScenarioDataLists::OpenRequirements(const ScenarioDataModel& scenario)
{
    mRequirements = scenario.mRequirements;
    // Stays 0 even for an empty list, so the size has to be checked before the index is used.
    mRequirementIndex = 0;
}

void ScenarioDataLists::CommitRequirements(ScenarioDataModel& scenario) const
{
    scenario.mRequirements = mRequirements;
}

void ScenarioDataLists::OpenAiEvents(const ScenarioDataModel& scenario)
{
    mAiEvents = scenario.mAiEvents;
    mAiEventIndex = 0;
}

void ScenarioDataLists::CommitAiEvents(ScenarioDataModel& scenario) const
{
    scenario.mAiEvents = mAiEvents;
}

void ScenarioDataLists::OpenAiActions(const ScenarioDataModel& scenario)
{
    mAiActions = scenario.mAiActions;
    mAiActionIndex = mAiActions.empty() ? -1 : 0;
}

void ScenarioDataLists::CommitAiActions(ScenarioDataModel& scenario) const
{
    scenario.mAiActions = mAiActions;
}

void ScenarioDataLists::OpenEndConditions(const ScenarioDataModel& scenario)
{
    mEndConditions.clear();
    // Two victory conditions and one failure condition become indexes 0, 1 and 2, the last one
    // flagged.
    for (const ScenarioActionEntry& condition : scenario.mVictoryConditions)
        mEndConditions.push_back({condition, false});
    for (const ScenarioActionEntry& condition : scenario.mFailureConditions)
        mEndConditions.push_back({condition, true});
    mEndConditionIndex = mEndConditions.empty() ? -1 : 0;
}

void ScenarioDataLists::CommitEndConditions(ScenarioDataModel& scenario) const
{
    scenario.mVictoryConditions.clear();
    scenario.mFailureConditions.clear();
    // The flag alone picks the target list, so a condition whose kind was changed moves over.
    // Working order victory, failure, victory stores records 0 and 2 as victories and record 1 as
    // the failure; reopening then shows both victories first.
    for (const WorkingEndCondition& condition : mEndConditions)
        (condition.mIsFailure ? scenario.mFailureConditions : scenario.mVictoryConditions).push_back(condition.mCondition);
}

void ScenarioDataLists::OpenDependencies(const ScenarioDataModel& scenario)
{
    const std::vector<ScenarioDependency>& stored = scenario.mDependencies;
    const bool hasHeader = !stored.empty() && stored[0].mQuestID_d == -1 && stored[0].mTier == 0;
    mDependencies.clear();
    if (!hasHeader)
        mDependencies.push_back(DependencyHeader());
    mDependencies.insert(mDependencies.end(), stored.begin(), stored.end());
    // The list holds at least the header here, so fewer than two records means there is nothing to
    // show.
    mDependencyIndex = mDependencies.size() < 2 ? -1 : 0;
}

void ScenarioDataLists::CommitDependencies(ScenarioDataModel& scenario)
{
    if (mDependencies.empty())
        mDependencies.push_back(DependencyHeader());
    // OpenDependencies recognises a header by these two values. With others in record 0 it would
    // put a second header in front and show the old one as an ordinary dependency.
    mDependencies[0].mQuestID_d = -1;
    mDependencies[0].mTier = 0;
    scenario.mDependencies = mDependencies;
}

void ScenarioDataLists::OpenChestItems(const ScenarioDataModel& scenario)
{
    mChestItems = scenario.mChestItems;
    mCurrentChestItem = -1;
}

void ScenarioDataLists::CommitChestItems(ScenarioDataModel& scenario) const
{
    scenario.mChestItems = mChestItems;
}
