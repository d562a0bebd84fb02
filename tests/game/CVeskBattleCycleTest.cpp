// The battle mode's per-frame work and the server's events that concern it: the unit lists, the
// timer and command-point texts, queued-move flags and selection markers, surrender, a cast
// spell and the end of the battle.
#include "tests/game/BattleModeFixture.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CardDef.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Base for the tests below: three units of army 0 are fielded before RunToBattle(), and the
// requests recorded on the way are dropped, so a test counts only what it causes itself. The
// battle is still in its deployment phase at that point; a test that needs it running calls
// StartBattle() first.
class BattleCycleTest : public BattleModeFixture
{
protected:
    void SetUp() override
    {
        BattleModeFixture::SetUp();
        // The reserve list takes the units in the order of these calls, and the list tests compare
        // it element by element, so the order here is part of what they expect.
        mUnits[0] = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
        mUnits[1] = AddFieldedUnit(0, kRangedCard, 7000.0f, 5000.0f);
        mSpell = AddFieldedUnit(0, kSpellCard, 9000.0f, 9000.0f);
        RunToBattle();
        mClient.mSent.clear();
    }
    int Count(uint32_t id) const { return CountRequests(id); }

    CUnitAI* mUnits[2] = {};
    CUnitAI* mSpell = nullptr;
};

// Strips the entries to their unit pointers in list order, so one comparison checks membership,
// order and duplicates together. The troop count held in an entry is left out and needs its own
// check.
std::vector<CUnitAI*> UnitsOf(const std::vector<BattleUnitListEntry>& list)
{
    std::vector<CUnitAI*> units;
    for (const BattleUnitListEntry& entry : list)
        units.push_back(entry.mUnit);
    return units;
}
} // namespace

TEST_F(BattleCycleTest, TheTimerCountsDownTwoMinutesOfDeploymentThenShowsTheServersTime)
{
    // Before the start the argument is the time already spent, so 30 shows 120 - 30 = 90 s as 1:30
    // and 119 shows 0:01; after it the argument is the time left, so 75 shows 1:15. Zero during
    // deployment and a negative time afterwards give an empty text. The deployment rows stand
    // first because the loop starts the battle at the first started row and does not undo it.
    const struct
    {
        bool mStarted;
        int32_t mSeconds;
        const char* mShown;
    } kCases[] = {
        {false, 30, "1:30"}, {false, 119, "0:01"}, {false, 0, ""}, {true, 75, "1:15"},
        {true, 600, "10:00"}, {true, 5, "0:05"}, {true, -3, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mSeconds);
        if (c.mStarted && !mBattle->HasBattleStarted())
            StartBattle();
        // Planted so that a row expecting an empty text proves the timer was written, not just
        // left empty by an earlier row.
        mHud.mTimerText = "unchanged";
        mBattle->SetTimerText(c.mSeconds);
        EXPECT_EQ(mHud.mTimerText, c.mShown);
    }
}

TEST_F(BattleCycleTest, TheCommandPointTextAddsTheTallyToTheUsedPoints)
{
    mBattleWorld->InitArmyTallies();
    mBattleWorld->AddArmyTally(0, 7);
    // Read from the army so the test holds whatever the fixture's cards cost: with 3 points used,
    // the tally of 7 would make the text CPs [10] / [100].
    const int used = mBattleWorld->GetArmy(0)->GetUsedCP();
    EXPECT_EQ(mBattle->CommandPointText(), "CPs [" + std::to_string(7 + used) + "] / [100]");
    mBattle->CycleUpdate();
    EXPECT_EQ(mHud.mCommandPointText, mBattle->CommandPointText());
}

TEST_F(BattleCycleTest, UnitsMoveBetweenTheListsAsTheyDeployReturnAndLeavePlay)
{
    // Fielded units still begin in the reserve list; OnReserveActivated() is what moves them into
    // the active one.
    ASSERT_EQ(UnitsOf(gReserveUnitList), (std::vector<CUnitAI*>{mUnits[0], mUnits[1], mSpell}));
    mBattle->OnReserveActivated(mUnits[0]);
    mBattle->OnReserveActivated(mUnits[1]);
    EXPECT_EQ(UnitsOf(gActiveUnitList), (std::vector<CUnitAI*>{mUnits[0], mUnits[1]}));
    EXPECT_EQ(UnitsOf(gReserveUnitList), std::vector<CUnitAI*>{mSpell});

    // Selected first, so that RemoveActiveUnit() has a selection to drop. The unit then goes to
    // the end of the reserve list, behind the spell that stayed there.
    mBattle->SelectUnit(mUnits[1], false);
    mBattle->RemoveActiveUnit(mUnits[1]);
    EXPECT_EQ(UnitsOf(gReserveUnitList), (std::vector<CUnitAI*>{mSpell, mUnits[1]}));
    EXPECT_FLOAT_EQ(mUnits[1]->GetPosition()[1], -91000.0f);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);

    mBattle->SelectUnit(mUnits[0], false);
    // The unit now stands in the active list, the selection and group 2, and OnUnitLost() has to
    // take it out of all three; a pointer left in the group would come back with the next recall.
    mBattle->StoreGroup(2);
    mBattle->OnUnitLost(mUnits[0]);
    EXPECT_TRUE(gActiveUnitList.empty());
    EXPECT_EQ(UnitsOf(gLostUnitList), std::vector<CUnitAI*>{mUnits[0]});
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    EXPECT_EQ(mBattle->GetGroupUnit(2, 0), nullptr) << "no group keeps a unit that left play";
    // A lost unit is put at a different y than one returned to the reserve, -300000 against
    // -91000, so the position tells the two ways out apart.
    EXPECT_FLOAT_EQ(mUnits[0]->GetPosition()[1], -300000.0f);
    ASSERT_FALSE(mDisplay.mEvents.empty());
    EXPECT_EQ(mDisplay.mEvents.back().mId, CVeskBattle::kEventUnitLost);
}

// A spell that runs out while the player aims it ends the aim and stays where it was, without a
// lost-unit marker; a unit that came into play without passing the reserve list still finds its
// place in the active list, once.
TEST_F(BattleCycleTest, ASpellLostWhileAimedEndsTheAimAndAnUnlistedUnitIsListedOnce)
{
    StartBattle();
    mBattle->OnReserveActivated(mSpell);
    mBattle->SelectUnit(mSpell, false);
    mBattle->BeginLocationPick(mSpell, -1.0f, -1.0f, 0.0f, 10.0f, false);
    ASSERT_TRUE(mBattle->IsPickActive());
    // Drops the events of the set-up, so the search below covers only what OnUnitLost() reports.
    mDisplay.mEvents.clear();
    mBattle->OnUnitLost(mSpell);
    EXPECT_FALSE(mBattle->IsPickActive());
    EXPECT_EQ(mBattle->GetPickCaster(), nullptr);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    EXPECT_EQ(UnitsOf(gLostUnitList), std::vector<CUnitAI*>{mSpell});
    EXPECT_FLOAT_EQ(mSpell->GetPosition()[0], 9000.0f);
    EXPECT_FLOAT_EQ(mSpell->GetPosition()[1], 9000.0f);
    EXPECT_TRUE(std::none_of(mDisplay.mEvents.begin(), mDisplay.mEvents.end(),
                             [](const RecordingDisplayLink::Event& e) { return e.mId == CVeskBattle::kEventUnitLost; }));

    CUnitAI* newcomer = AddFieldedUnit(0, kMeleeCard, 12000.0f, 12000.0f);
    // Without a reserve entry to move over, OnReserveActivated() has to build the active entry
    // itself, troop count included.
    gReserveUnitList.erase(std::remove_if(gReserveUnitList.begin(), gReserveUnitList.end(),
                                          [newcomer](const BattleUnitListEntry& e) { return e.mUnit == newcomer; }),
                           gReserveUnitList.end());
    const size_t active = gActiveUnitList.size();
    mBattle->OnReserveActivated(newcomer);
    // The second call finds the unit already listed and must add nothing: the size grows by one,
    // not two.
    mBattle->OnReserveActivated(newcomer);
    ASSERT_EQ(gActiveUnitList.size(), active + 1);
    EXPECT_EQ(gActiveUnitList.back().mUnit, newcomer);
    EXPECT_EQ(gActiveUnitList.back().mTroopCount, newcomer->GetTroopCount());
}

TEST_F(BattleCycleTest, AUnitWhoseLastTroopDiesLeavesTheActiveListInTheNextFrame)
{
    StartBattle();
    mBattle->OnReserveActivated(mUnits[0]);
    mBattle->OnReserveActivated(mUnits[1]);
    // The unit dies through its own method, without a call to OnUnitLost(), so the next
    // CycleUpdate() has to notice it and move it to the lost list.
    mUnits[0]->KillUnit();
    // The HUD double gains an entry each time the unit bar is set, so a larger count after the
    // frame shows that the bar was refreshed.
    const size_t bars = mHud.mUnitBars.size();
    mBattle->CycleUpdate();
    EXPECT_EQ(UnitsOf(gActiveUnitList), std::vector<CUnitAI*>{mUnits[1]});
    EXPECT_EQ(UnitsOf(gLostUnitList), std::vector<CUnitAI*>{mUnits[0]});
    EXPECT_GT(mHud.mUnitBars.size(), bars);
}

TEST_F(BattleCycleTest, QueuedMovesLeaveFlagsForTheirActionsOnly)
{
    CUnitAI& unit = *mUnits[0];
    unit.ClearActions(false);
    // The stack keeps its bottom record.
    const int base = unit.GetActionCount();
    // Each row gives an action code, whether it leaves a flag and whether that flag counts as a
    // move. Code 10 is the odd one: it leaves a flag that is not a move.
    const struct
    {
        int32_t mCode;
        bool mFlag;
        bool mMove;
    } kActions[] = {{3, true, true}, {5, false, false}, {6, true, true},   {10, true, false},
                    {11, true, true}, {12, true, true}, {16, false, false}};
    for (size_t i = 0; i < std::size(kActions); ++i)
    {
        UnitAction action;
        // The position carries the row number, x = 3000 for row 3, so a flag's place can be
        // checked against its index.
        action.code = kActions[i].mCode;
        action.x = 1000.0f * static_cast<float>(i);
        action.y = 2000.0f;
        unit.PushAction(action);
    }
    const auto flags = CVeskBattle::QueuedMoveFlags(unit);
    std::vector<int32_t> expected;
    // Runs from the top of the stack down, the order the flags are expected in: rows 5, 4, 3, 2
    // and 0, each shifted by the records that were there before the test pushed its own.
    for (int i = static_cast<int>(std::size(kActions)) - 1; i >= 0; --i)
        if (kActions[i].mFlag)
            expected.push_back(base + i);
    std::vector<int32_t> indexes;
    for (const auto& flag : flags)
    {
        indexes.push_back(flag.mIndex);
        EXPECT_EQ(flag.mMove, kActions[flag.mIndex - base].mMove) << flag.mIndex;
        EXPECT_FLOAT_EQ(flag.mX, 1000.0f * static_cast<float>(flag.mIndex - base));
    }
    EXPECT_EQ(indexes, expected) << "from the current action down";

    // Records from index 128 up get none.
    unit.ClearActions(false);
    UnitAction move;
    move.code = 3;
    // Fills the stack to 130 records, indexes 0 to 129. Those at 128 and 129 get no flag and
    // neither do the base records, which leaves 128 - base flags, the first of them at 127.
    for (int i = base; i < 130; ++i)
        unit.PushAction(move);
    const auto many = CVeskBattle::QueuedMoveFlags(unit);
    EXPECT_EQ(many.size(), static_cast<size_t>(128 - base));
    EXPECT_EQ(many.front().mIndex, 127);
}

TEST_F(BattleCycleTest, SelectionMarkersStopAtTwoHundredFiftyAndTheRingFollowsTheFirstUnit)
{
    std::vector<CUnitAI*> big;
    // Eleven units of 25 troops would make 275 markers on their own, past the limit of 250, and
    // together with mUnits[0] they just fit the twelve places of the selection.
    for (int i = 0; i < 11; ++i)
        big.push_back(AddFieldedUnit(0, kMeleeCard, 12000.0f + 1000.0f * static_cast<float>(i), 12000.0f, 25));
    float ring = -1.0f;
    mBattle->SelectUnit(mUnits[1], false);
    auto markers = mBattle->CollectSelectionMarkers(ring);
    EXPECT_EQ(markers.size(), static_cast<size_t>(mUnits[1]->GetTroopsAlive()));
    // The ring lies 100 world units outside the attack range, which is counted in hundreds: a
    // range of 5 would give 600.
    EXPECT_FLOAT_EQ(ring, mUnits[1]->GetAttackRange() * 100.0f + 100.0f);
    EXPECT_EQ(markers[0].mColour, CVeskBattle::kOwnArmyColour);
    EXPECT_FLOAT_EQ(markers[0].mSize, 0.75f * mUnits[1]->GetCard().unitSize * 100.0f);

    mBattle->SelectUnit(mUnits[0], false);
    markers = mBattle->CollectSelectionMarkers(ring);
    EXPECT_FLOAT_EQ(ring, 0.0f) << "a melee unit first shows no ring";
    // The radius function gives 600 even for the melee unit; it is CollectSelectionMarkers() that
    // reports 0 for no ring. Code that uses the radius directly has to make that choice itself.
    EXPECT_FLOAT_EQ(CVeskBattle::RangeRingRadius(*mUnits[0]), 600.0f);

    for (CUnitAI* unit : big)
        mBattle->SelectUnit(unit, true);
    markers = mBattle->CollectSelectionMarkers(ring);
    EXPECT_EQ(markers.size(), 250u);
    // Three cells give 1600 and the two-cell tower of the ring test gives 1100, which fits 500 per
    // cell plus 100.
    EXPECT_FLOAT_EQ(CVeskBattle::BuildingRingRadius(3), 1600.0f);
}

TEST_F(BattleCycleTest, SurrenderIsRefusedBeforeTheStartAndCountedDownAfterIt)
{
    mBattle->HandleCommand(CVeskBattle::kCommandSurrender, nullptr);
    EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Battle.Surrender Battle | $Battle.Cannot Surrender"});
    EXPECT_EQ(Count(ID_REQ_SURRENDER), 0);

    StartBattle();
    // The HUD's countdown is set again after the question: Cancel restores the old time up to 30
    // s, so 12 stays 12 and 45 becomes 30, while Yes sends the request and leaves 0. The Yes row
    // comes last, since the check after the loop reads the mark it leaves on the army.
    const struct
    {
        int32_t mAnswer;
        float mHudTime;
        int mRequests;
        float mRestored;
    } kCases[] = {
        {CVeskBattle::kCommandCancel, 12.0f, 0, 12.0f},
        {CVeskBattle::kCommandCancel, 45.0f, 0, 30.0f},
        {CVeskBattle::kCommandYes, 0.0f, 1, 0.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mAnswer);
        mBattle->mBoxes.clear();
        mClient.mSent.clear();
        mHud.mSurrenderTimers.clear();
        mHud.mSurrenderTime = c.mHudTime;
        mBattle->mAnswer = c.mAnswer;
        mBattle->HandleCommand(CVeskBattle::kCommandSurrender, nullptr);
        EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Battle.Surrender Battle | $Battle.Surrender Timer | 10"});
        EXPECT_EQ(Count(ID_REQ_SURRENDER), c.mRequests);
        ASSERT_FALSE(mHud.mSurrenderTimers.empty());
        EXPECT_EQ(mHud.mSurrenderTimers.back(), c.mRestored) << "shown again, at most 30 s";
    }
    EXPECT_TRUE(mBattleWorld->GetArmy(0)->IsSurrenderRequested());
}

TEST_F(BattleCycleTest, ASurrenderOfTheOwnArmyStopsEveryUnitAnotherArmysNamesItsPlayer)
{
    StartBattle();
    // Neither 7 nor -1 is an army of this world, so both have to be turned away before they serve
    // as an index.
    mBattle->OnPlayerSurrendered(7);
    mBattle->OnPlayerSurrendered(-1);
    EXPECT_TRUE(mBattle->mBoxes.empty()) << "an army the world does not hold is ignored";

    mBattle->OnPlayerSurrendered(1);
    const std::string player = win32::Utf16ToUtf8(mBattleWorld->GetPlayers()[1].mName);
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(mBattle->mBoxes,
              std::vector<std::string>{"$Gui.Battle.Surrender | $Gui.Battle.Other Surrender | " + player});
    EXPECT_TRUE(mUnits[0]->IsCommandable());

    mBattle->mBoxes.clear();
    mBattle->OnPlayerSurrendered(0);
    EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Battle.End of Game | $Battle.Surrendered"});
    EXPECT_FALSE(mUnits[0]->IsCommandable());
    EXPECT_FALSE(mUnits[1]->IsCommandable());
    EXPECT_EQ(mHud.mSurrenderTimers.back(), 0.0f);

    // While a dialog is open another surrender waits for nothing: it is ignored.
    mBattle->mBoxes.clear();
    // The hook runs while the exit question is open, so the surrender arrives from inside
    // HandleCommand(). The single box expected is the question itself.
    mBattle->mDuringBox = [this] { mBattle->OnPlayerSurrendered(1); };
    mBattle->HandleCommand(CVeskBattle::kCommandExit, nullptr);
    EXPECT_EQ(mBattle->mBoxes.size(), 1u);
}

TEST_F(BattleCycleTest, ACastSpellEndsTheOwnPickAndStartsTheCooldown)
{
    StartBattle();
    mBattle->SelectUnit(mSpell, false);
    mBattle->BeginLocationPick(mSpell, -1.0f, -1.0f, 0.0f, 10.0f, false);
    ASSERT_TRUE(mBattle->IsPickActive());
    // Set to zero so that the full cooldown read afterwards must come from the cast.
    mSpell->SetSpecialCooldown(0.0f);
    const float point[3] = {15000.0f, 16000.0f, 0.0f};
    // The last argument is 0 because this spell brings no unit in; the summoning test passes a
    // card there. The spell itself moves from 9000, 9000 to the cast point.
    mBattle->OnSpellCast(mSpell, point, 0);
    EXPECT_FALSE(mBattle->IsPickActive());
    EXPECT_EQ(mBattle->GetPickCaster(), nullptr);
    EXPECT_FLOAT_EQ(mSpell->GetPosition()[0], 15000.0f);
    EXPECT_FLOAT_EQ(mSpell->GetSpecialCooldown(), mSpell->GetStats().cooldown);
    const auto cast = std::find_if(mDisplay.mEvents.begin(), mDisplay.mEvents.end(),
                                   [](const RecordingDisplayLink::Event& e) { return e.mId == 3000; });
    ASSERT_NE(cast, mDisplay.mEvents.end());
    EXPECT_FLOAT_EQ(cast->mPosition[1], 16000.0f);
}

// The two summoning cards bring a unit in where the server says instead of casting an effect:
// the event shows at the caster, the new unit joins the own active list and the pick ends; the
// caster itself stays where it was.
TEST_F(BattleCycleTest, ASummoningCastBringsItsUnitIntoTheActiveList)
{
    StartBattle();
    const struct
    {
        int32_t mType;
        int32_t mTroops; // the fixture's melee card costs one point
    } cases[] = {{79, 1}, {198, 25}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mType);
        CUnitAI* caster = AddFieldedUnit(0, kSpellCard, 9000.0f, 9000.0f);
        // GetCard() hands out a reference, so the type is changed in the card definition itself.
        // The old value is put back right after the cast, before the next row adds another unit of
        // the same card.
        CARDDEF& card = const_cast<CARDDEF&>(caster->GetCard());
        const int32_t savedType = card.Type;
        card.Type = c.mType;
        mDisplay.mEvents.clear();
        mBattle->SelectUnit(caster, false);
        mBattle->BeginLocationPick(caster, -1.0f, -1.0f, 0.0f, 10.0f, false);
        ASSERT_TRUE(mBattle->IsPickActive());
        const size_t active = gActiveUnitList.size();

        const float point[3] = {15000.0f, 16000.0f, 0.0f};
        // The card passed here is the one to summon, not the caster's. For the same melee card,
        // type 79 brings one troop and type 198 brings 25.
        mBattle->OnSpellCast(caster, point, kMeleeCard);
        card.Type = savedType;

        const auto cast = std::find_if(mDisplay.mEvents.begin(), mDisplay.mEvents.end(),
                                       [](const RecordingDisplayLink::Event& e) { return e.mId == 3000; });
        ASSERT_NE(cast, mDisplay.mEvents.end());
        EXPECT_FLOAT_EQ(cast->mPosition[0], 9000.0f) << "shown where the caster stands";
        EXPECT_FLOAT_EQ(caster->GetPosition()[0], 9000.0f);
        ASSERT_EQ(gActiveUnitList.size(), active + 1);
        CUnitAI* summoned = gActiveUnitList.back().mUnit;
        ASSERT_NE(summoned, nullptr);
        EXPECT_TRUE(summoned->IsSummoned());
        EXPECT_EQ(summoned->GetCard().Type, kMeleeCard);
        EXPECT_EQ(summoned->GetTroopCount(), c.mTroops);
        EXPECT_FLOAT_EQ(summoned->GetPosition()[0], 15000.0f);
        EXPECT_FLOAT_EQ(summoned->GetPosition()[1], 16000.0f);
        EXPECT_FALSE(mBattle->IsPickActive());
    }
}

TEST_F(BattleCycleTest, AnEndArrivingDuringAMessageWaitsForItThenRunsOnce)
{
    StartBattle();
    // Ends the battle from inside the open exit question. EndBattle() then only marks the end as
    // pending: no dialog and no command until the box has closed and a frame runs.
    mBattle->mDuringBox = [this] { mBattle->EndBattle(); };
    // With No the exit question does not leave the battle, so the command seen later comes from
    // the pending end.
    mBattle->mAnswer = CVeskBattle::kCommandNo;
    mBattle->HandleCommand(CVeskBattle::kCommandExit, nullptr);
    EXPECT_TRUE(mBattle->IsEndPending());
    EXPECT_EQ(mScreens.mEndDialogs, 0);
    EXPECT_TRUE(mApp.mCommands.empty());
    mBattle->mDuringBox = nullptr;
    // The dialogs run with the world frozen and the end-of-battle flag set (the HUD passes
    // nothing on); both are lifted once they are done.
    bool endingDuringDialogs = false;
    int32_t pauseDuringDialogs = 0;
    // Both values are sampled inside the dialogs because they are back to false and 0 by the time
    // CycleUpdate() returns.
    mScreens.mDuringEndDialogs = [&] {
        endingDuringDialogs = mBattle->IsBattleEnding();
        pauseDuringDialogs = mBattle->GetPauseLevel();
    };
    mBattle->CycleUpdate();
    EXPECT_FALSE(mBattle->IsEndPending());
    EXPECT_EQ(mScreens.mEndDialogs, 1);
    EXPECT_TRUE(endingDuringDialogs);
    EXPECT_EQ(pauseDuringDialogs, 2);
    EXPECT_FALSE(mBattle->IsBattleEnding());
    EXPECT_EQ(mApp.mCommands, std::vector<int>{CVeskBattle::kCommandDomainMode});
    EXPECT_EQ(mBattle->GetPauseLevel(), 0);
    EXPECT_TRUE(mBattle->HasBattleEnded()) << "the client dispatches nothing more";
    mBattle->CycleUpdate();
    EXPECT_EQ(mApp.mCommands.size(), 1u);
    // The server closing the connection after the end shows nothing.
    const size_t boxes = mBattle->mBoxes.size();
    mBattle->OnServerDisconnect();
    EXPECT_EQ(mBattle->mBoxes.size(), boxes);
    EXPECT_EQ(mApp.mCommands.size(), 1u);
}

TEST_F(BattleCycleTest, TheRangeRingFollowsTheSelectionAndTheBuildingsTakeTheirArmysColour)
{
    StartBattle();
    CUnitAI* enemy = AddFieldedUnit(1, kRangedCard, 20000.0f, 20000.0f);
    mBattle->SelectUnit(mUnits[1], false);
    // SelectUnit() sets the ring's colour at once; visibility, radius and centre are checked only
    // after UpdateSelectionMarkers() has run.
    EXPECT_EQ(mBattle->GetRangeRing().mColour, CVeskBattle::kOwnRingColour);
    mBattle->UpdateSelectionMarkers();
    EXPECT_TRUE(mBattle->GetRangeRing().mShown);
    EXPECT_FLOAT_EQ(mBattle->GetRangeRing().mRadius, CVeskBattle::RangeRingRadius(*mUnits[1]));
    EXPECT_FLOAT_EQ(mBattle->GetRangeRing().mCentre[0], mUnits[1]->GetPosition()[0]);
    mBattle->SelectUnit(enemy, false);
    EXPECT_EQ(mBattle->GetRangeRing().mColour, CVeskBattle::kOtherRingColour);
    mBattle->SelectUnit(mUnits[0], false);
    mBattle->UpdateSelectionMarkers();
    EXPECT_FALSE(mBattle->GetRangeRing().mShown) << "a melee unit shows none";

    BUILDING tower;
    tower.TYPE = kArcherTowerType;
    tower.POSX = 10;
    tower.POSY = 10;
    mBattle->ShowBuildingRange(tower, 1);
    EXPECT_TRUE(mBattle->GetRangeRing().mShown);
    EXPECT_FLOAT_EQ(mBattle->GetRangeRing().mRadius, 1100.0f) << "a two-cell footprint";
    // Colours run red, green, blue, alpha from the high byte down: 0x0000FF80 is full blue with
    // alpha 0x80 = 128. SetRangeRingColour() uses alpha 196 = 0xC4 instead, as the two checks
    // below show.
    EXPECT_EQ(mBattle->GetRangeRing().mColour, 0x0000FF80u) << "army 1's blue at alpha 128";
    mBattle->SetRangeRingColour(0);
    EXPECT_EQ(mBattle->GetRangeRing().mColour, (CVeskBattle::kOwnArmyColour & 0xFFFFFF00u) | 196u);
    mBattle->SetRangeRingColour(7);
    EXPECT_EQ(mBattle->GetRangeRing().mColour, 0x0080FFC4u) << "armies past the four take the last colour";
}

TEST_F(BattleCycleTest, ScriptClientTextsAreAddedUpdatedAndRemovedByKind)
{
    // The four-character constant is the key of the text. The second argument chooses the action:
    // 0 adds an entry, 1 replaces its text, and the 7 used further down stands for the values that
    // remove it.
    mBattle->ClientText('OBJ1', 0, 12.0f, u"Hold the bridge");
    mBattle->ClientText('OBJ2', 0, 0.0f, u"Untimed");
    EXPECT_EQ(mHud.mClientTextSeconds.at('OBJ1'), 12.0f);
    mBattle->ClientText('OBJ1', 1, 0.0f, u"Bridge held");
    EXPECT_EQ(mHud.mClientTexts.at('OBJ1'), u"Bridge held");
    mBattle->ClientText('OBJ2', 7, 0.0f, u"");
    EXPECT_EQ(mHud.mClientTexts.count('OBJ2'), 0u) << "any other kind removes it";
    EXPECT_EQ(mHud.mClientTexts.size(), 1u);
}

TEST_F(BattleCycleTest, TheHudShowsSlotZerosStrengthNameAndSpecialEachFrame)
{
    StartBattle();
    mBattle->SelectUnit(mUnits[1], false);
    mUnits[1]->SetSpecialCooldown(3.7f);
    // With no time passing, the cooldown stays at 3.7 during the frame, and the HUD gets it cut to
    // whole seconds, 3, with the ready flag false.
    gFrameDeltaSeconds = 0.0f;
    mBattle->CycleUpdate();
    // The slot shows the strength of the whole unit, living troops times the hit points of one: 10
    // troops of 20 would show 200.
    EXPECT_EQ(mHud.mSlotHitPoints, mUnits[1]->GetTroopsAlive() * mUnits[1]->GetStats().maxHitPoints);
    EXPECT_FLOAT_EQ(mHud.mSlotMorale.second, mUnits[1]->GetMaxMorale());
    EXPECT_EQ(mHud.mUnderText, mUnits[1]->GetWideName());
    EXPECT_EQ(mHud.mSlotSpecial, (std::pair<bool, int32_t>{false, 3}));
    mUnits[1]->SetSpecialCooldown(0.0f);
    // The first frame has already recorded its calls; without this the list would hold two frames'
    // worth.
    mHud.mTeamTextCalls.clear();
    mBattle->CycleUpdate();
    EXPECT_EQ(mHud.mSlotSpecial, (std::pair<bool, int32_t>{true, 0}));
    EXPECT_EQ(mHud.mTeamTextCalls, (std::vector<std::string>{"clear 2", "show"}))
        << "the first two team texts are emptied, then all three shown, each frame";
}
