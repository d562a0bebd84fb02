/*
 * Checks how ScenarioDataLists copies a scenario's lists into working lists for the editor and
 * back again. A test builds a ScenarioDataModel, opens one or more lists from it, may change the
 * working copy directly, and then looks at both sides before and after the commit. The scenario
 * and the working lists are separate copies, so the order of open, change and commit decides what
 * is kept. Dependencies and end conditions also change shape on the way: the first gain a header
 * record, the second merge two lists into one.
 */
#include "source/editor/ScenarioDataLists.h"

#include <gtest/gtest.h>

namespace
{
// The record starts with the CP requirement, so the helper reorders its arguments: quest and tier
// vary in nearly every case and come first, cp last with a default.
ScenarioDependency Dependency(int32_t quest, int32_t tier, uint32_t cp = 0)
{
    return ScenarioDependency{cp, quest, tier, 0, 0};
}

// Only the action number is set. It serves as a tag that shows which list a condition ended up in,
// and at which place.
ScenarioActionEntry Condition(uint32_t action)
{
    ScenarioActionEntry entry;
    entry.mFields.mAction = action;
    return entry;
}
} // namespace

// A header is a record with quest -1 and tier 0. Both must match: a record of quest -1 and tier 1
// counts as an ordinary dependency, so it gets a header in front and the working list holds two
// records.
TEST(ScenarioDataLists, DependenciesOpenWithAHeaderRecord)
{
    const struct
    {
        const char* name;
        std::vector<ScenarioDependency> stored;
        // Counts the header too, so one stored quest without a header gives 2.
        size_t workingCount;
        // Counts from the first record after the header; -1 when the header stands alone.
        int index;
        int32_t firstShownQuest;
    } cases[] = {
        {"none: a header alone", {}, 1, -1, 0},
        {"a header already first is kept", {Dependency(-1, 0, 40), Dependency('QOLD', 1)}, 2, 0, 'QOLD'},
        {"a quest first gets a header in front", {Dependency('QOLD', 1), Dependency('QNEW', 2)}, 3, 0, 'QOLD'},
        {"tier 1 with no quest is no header", {Dependency(-1, 1)}, 2, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScenarioDataModel scenario;
        scenario.mDependencies = c.stored;
        ScenarioDataLists lists;
        lists.OpenDependencies(scenario);
        ASSERT_EQ(lists.mDependencies.size(), c.workingCount);
        EXPECT_EQ(lists.mDependencyIndex, c.index);
        EXPECT_EQ(lists.mDependencies[0].mQuestID_d, -1);
        EXPECT_EQ(lists.mDependencies[0].mTier, 0);
        if (c.index >= 0)
        {
            // The header fills slot 0, so index 0 means slot 1.
            EXPECT_EQ(lists.mDependencies[static_cast<size_t>(c.index) + 1].mQuestID_d, c.firstShownQuest);
        }
        EXPECT_EQ(scenario.mDependencies.size(), c.stored.size()) << "opening leaves the scenario alone";

        lists.CommitDependencies(scenario);
        ASSERT_EQ(scenario.mDependencies.size(), c.workingCount) << "the header is stored too";
        EXPECT_EQ(scenario.mDependencies[0].mQuestID_d, -1);
    }
}

TEST(ScenarioDataLists, CommittingDependenciesResetsTheHeadersQuestAndTier)
{
    ScenarioDataModel scenario;
    ScenarioDataLists lists;
    lists.OpenDependencies(scenario);
    // Quest and tier are overwritten with values no header may have, the other three fields with
    // values that must survive the commit.
    lists.mDependencies[0] = {30, 'QBAD', 4, 1, 2};
    lists.CommitDependencies(scenario);
    ASSERT_EQ(scenario.mDependencies.size(), 1u);
    const ScenarioDependency& header = scenario.mDependencies[0];
    EXPECT_EQ(header.mPlayerCPReq, 30u);
    EXPECT_EQ(header.mQuestID_d, -1);
    EXPECT_EQ(header.mTier, 0);
    EXPECT_EQ(header.mReqTier1, 1);
    EXPECT_EQ(header.mReqTier2, 2);
}

// Opening puts the victory conditions first and the failure conditions after them, each marked by
// mIsFailure. Committing sorts by that mark alone, not by the list a condition came from.
TEST(ScenarioDataLists, EndConditionsSplitBackByTheirOwnKind)
{
    ScenarioDataModel scenario;
    scenario.mVictoryConditions = {Condition(1), Condition(2)};
    scenario.mFailureConditions = {Condition(3)};
    ScenarioDataLists lists;
    lists.OpenEndConditions(scenario);
    ASSERT_EQ(lists.mEndConditions.size(), 3u);
    EXPECT_EQ(lists.mEndConditionIndex, 0);
    EXPECT_FALSE(lists.mEndConditions[0].mIsFailure);
    EXPECT_FALSE(lists.mEndConditions[1].mIsFailure);
    EXPECT_TRUE(lists.mEndConditions[2].mIsFailure);

    // Untouched, the lists come back as they were; a toggled condition moves to the other list,
    // each list in working order.
    lists.CommitEndConditions(scenario);
    // A commit replaces the stored lists. If it appended, the counts would be 4 and 2 here.
    EXPECT_EQ(scenario.mVictoryConditions.size(), 2u);
    EXPECT_EQ(scenario.mFailureConditions.size(), 1u);
    // The working order is now 1 (failure), 2 (victory), 3 (failure), which splits into victory
    // {2} and failure {1, 3}.
    lists.mEndConditions[0].mIsFailure = true;
    lists.CommitEndConditions(scenario);
    ASSERT_EQ(scenario.mVictoryConditions.size(), 1u);
    ASSERT_EQ(scenario.mFailureConditions.size(), 2u);
    EXPECT_EQ(scenario.mVictoryConditions[0].mFields.mAction, 2u);
    EXPECT_EQ(scenario.mFailureConditions[0].mFields.mAction, 1u);
    EXPECT_EQ(scenario.mFailureConditions[1].mFields.mAction, 3u);

    ScenarioDataModel none;
    lists.OpenEndConditions(none);
    EXPECT_EQ(lists.mEndConditionIndex, -1);
}

TEST(ScenarioDataLists, WorkingChangesReachTheScenarioOnlyOnCommit)
{
    ScenarioDataModel scenario;
    scenario.mAiActions = {Condition(1)};
    scenario.mRequirements = {ScenarioDataLists::NewRequirement()};
    scenario.mChestItems = {ScenarioDataLists::NewChestItem()};
    ScenarioDataLists lists;
    lists.OpenAiActions(scenario);
    lists.OpenRequirements(scenario);
    lists.OpenChestItems(scenario);
    lists.mAiActions.push_back(ScenarioDataLists::NewAiAction());
    lists.mRequirements[0].mTier = 3;
    lists.mChestItems.clear();
    // Any value but -1 will do; it lets the check after reopening see that the selection was
    // reset.
    lists.mCurrentChestItem = 0;
    EXPECT_EQ(scenario.mAiActions.size(), 1u);
    EXPECT_EQ(scenario.mRequirements[0].mTier, 0);

    // Reopening drops the working changes.
    lists.OpenAiActions(scenario);
    lists.OpenChestItems(scenario);
    EXPECT_EQ(lists.mAiActions.size(), 1u);
    EXPECT_EQ(lists.mChestItems.size(), 1u);
    EXPECT_EQ(lists.mCurrentChestItem, -1);

    // The requirements were not reopened above, so their working tier of 3 is still there to be
    // committed.
    lists.CommitRequirements(scenario);
    EXPECT_EQ(scenario.mRequirements[0].mTier, 3);
    EXPECT_EQ(scenario.mRequirements[0].mQuestID, -1);
    // The chest items were cleared only in the working list and never committed, so the scenario
    // still has its item.
    EXPECT_EQ(scenario.mChestItems[0].mChestID, static_cast<uint32_t>('AAAA'));

    ScenarioDataModel empty;
    lists.OpenAiActions(empty);
    EXPECT_EQ(lists.mAiActionIndex, -1);
}
