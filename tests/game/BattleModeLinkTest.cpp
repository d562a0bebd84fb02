// The battle server's directions reaching the battle mode through the battle client: the start,
// timers, command points, the victory counter, surrenders, the reserve and the camera; and the
// attack lines the cycle plots to what the cursor is over.
#include "tests/game/BattleModeFixture.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CDoodadDisplayLink.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CGameCamera.h"
#include "tests/kit/ScopedGameCamera.h"
#include "source/game/CGameSettings.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "tests/game/NationFixture.h"
#include "tests/game/SampleDoodads.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
// Tests here send server messages by number through the client and then look at the mode, the
// recording HUD or the world, so the dispatch between them is exercised too.
class BattleModeLinkTest : public BattleModeFixture
{
protected:
    // A server update with the common header: army and unit at 8, two words at 12 and 16.
    static std::vector<uint8_t> Update(uint32_t id, uint16_t army = 0, uint16_t unit = 0, uint32_t first = 0,
                                       uint32_t second = 0)
    {
        // The id and a zero word fill bytes 0 to 7; with the 28 zeros after the two words the
        // message is 48 bytes long.
        return NetBody(id).U32(0).U16(army).U16(unit).U32(first).U32(second).Zeros(28).Get();
    }
    // Hands the message to the battle client and lets one frame dispatch it.
    void Deliver(const std::vector<uint8_t>& body)
    {
        Feed(body);
        // Feeding alone changes nothing in the mode until a step runs. The step also moves the
        // clock on by kFrame, 0.1 seconds.
        Step();
    }
    static bool Listed(const std::vector<BattleUnitListEntry>& list, const CUnitAI* unit)
    {
        return std::any_of(list.begin(), list.end(), [unit](const BattleUnitListEntry& e) { return e.mUnit == unit; });
    }
};
} // namespace

TEST_F(BattleModeLinkTest, TheServersStartRunsTheBattleAndItsTimerCountsDeploymentUntilThen)
{
    RunToBattle();
    // Before the start the text is not the number sent: 30 shows as 1:30, while 130 and 0 clear
    // it. After the start the seconds show as they are, so 75 is 1:15.
    const struct
    {
        bool mStartFirst;
        uint32_t mSeconds;
        const char* mShown;
    } kCases[] = {
        {false, 30, "1:30"}, {false, 130, ""}, {false, 0, ""}, {true, 75, "1:15"}, {true, 600, "10:00"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mSeconds);
        // The start is sent once, by the first case that wants it, and holds for the cases after
        // it. Cases that need an unstarted battle must therefore stay at the front of the table.
        if (c.mStartFirst && !mBattle->HasBattleStarted())
        {
            Deliver(NetBody(2035).Zeros(24).U32(0).U32(7).Zeros(12).Get());
            ASSERT_TRUE(mBattle->HasBattleStarted()) << "the server's start is the battle's start";
            EXPECT_EQ(mHud.LastPanel(), 1);
            EXPECT_FALSE(mHud.mWidgets['StCt']);
            // Keyboard and mouse must both be free once the battle has started.
            EXPECT_FALSE(gKeyboardInputBlocked || gMouseInputBlocked);
        }
        // A marker text, so that an expected empty string proves the message cleared the timer and
        // did not merely leave it alone.
        mHud.mTimerText = "unchanged";
        Deliver(Update(2141, 0, 0, c.mSeconds));
        EXPECT_EQ(mHud.mTimerText, c.mShown);
    }
}

TEST_F(BattleModeLinkTest, TheHudFollowsTheServersPointsAndTheCounterShowsFromTheStart)
{
    RunTo(CVeskBattle::kWaitingPlayers);
    // Sent while the mode still waits for players: the request has to survive the change to the
    // running state, after which the widget is checked.
    Deliver(Update(2140, 0, 0, 1));
    Feed(NetBody(PACKET_ID_PLAYERSREADY).Get());
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kRunning);
    EXPECT_TRUE(mHud.mWidgets['VCnt']) << "the server asked for the victory counter before the start";

    Deliver(Update(2116, 0, 0, 45));
    // The HUD must hold the same text the mode composes; the search below then ties that text to
    // the 45 sent.
    EXPECT_EQ(mHud.mCommandPointText, mBattle->CommandPointText());
    EXPECT_NE(mHud.mCommandPointText.find("/ [45]"), std::string::npos) << mHud.mCommandPointText;
}

TEST_F(BattleModeLinkTest, DeploymentAndReturnMoveTheUnitBetweenTheModesLists)
{
    // Added before the machine runs, while the fixture still holds the world. The unit is not
    // fielded, so the mode lists it in the reserve.
    CUnitAI* unit = AddUnit(0, kMeleeCard);
    RunToBattle();
    ASSERT_TRUE(Listed(gReserveUnitList, unit));
    const auto index = static_cast<uint16_t>(unit->GetUnitIndex());

    Deliver(Update(2026, 0, index, 5000, 5000));
    // Both lists are checked after each move, since a unit added to one but left in the other
    // would otherwise pass.
    EXPECT_TRUE(Listed(gActiveUnitList, unit));
    EXPECT_FALSE(Listed(gReserveUnitList, unit));

    Deliver(Update(2029, 0, index));
    EXPECT_TRUE(Listed(gReserveUnitList, unit));
    EXPECT_FALSE(Listed(gActiveUnitList, unit));
}

TEST_F(BattleModeLinkTest, AnArmysSurrenderAndTheCamerasFocusComeFromTheServer)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    RunToBattle();
    StartBattle();

    // The focus is set first, so that the camera move below has a follow to end.
    Deliver(Update(2150, 0, static_cast<uint16_t>(unit->GetUnitIndex()), 0));
    EXPECT_EQ(mBattle->GetFocusUnit(), unit);
    Deliver(Update(2151, 0, 0, 3, 4));
    EXPECT_EQ(mBattle->GetFocusUnit(), nullptr) << "moving the camera ends the follow";

    Deliver(Update(2037, 0));
    ASSERT_FALSE(mBattle->mBoxes.empty());
    // TestBattle records its boxes instead of showing them, as subject and body joined by a bar.
    // The last one is read because earlier messages may have opened others.
    EXPECT_EQ(mBattle->mBoxes.back(), "$Battle.End of Game | $Battle.Surrendered");
}

TEST_F(BattleModeLinkTest, SelectedRangedUnitsPlotTheirShotAtTheHoveredEnemyWhileTheSettingIsOn)
{
    CUnitAI* archer = AddFieldedUnit(0, kRangedCard, 5000.0f, 5000.0f);
    CUnitAI* footman = AddFieldedUnit(0, kMeleeCard, 5200.0f, 5000.0f);
    // This enemy stands 1000 units from the archer. The far one is 4000 away on both axes, about
    // 5657 in a straight line, which is out of range.
    CUnitAI* nearEnemy = AddFieldedUnit(1, kMeleeCard, 6000.0f, 5000.0f);
    CUnitAI* farEnemy = AddFieldedUnit(1, kMeleeCard, 9000.0f, 9000.0f);
    RunToBattle();
    StartBattle();
    // The two globals will point at locals of this test, so guards put the earlier pointers back
    // when it ends.
    ScopedGlobal<CGameSettings*> settings{gGameSettings};
    ScopedGlobal<CTerrainDisplay*> terrain{gTerrainDisplay};
    CGameSettings lineOfSight;
    CTerrainDisplay display;
    gGameSettings = &lineOfSight;
    gTerrainDisplay = &display;
    mBattle->SelectUnit(footman, false);
    // The second argument adds to the selection: the footman replaces whatever was selected, and
    // the archer joins him.
    mBattle->SelectUnit(archer, true);

    const struct
    {
        const char* mName;
        bool mSetting;
        CUnitAI* mHover;
        bool mArcherPlots;
    } kCases[] = {
        {"enemy in range", true, nearEnemy, true},
        {"setting off", false, nearEnemy, false},
        {"out of range", true, farEnemy, false},
        {"own unit", true, footman, false},
        {"nothing hovered", true, nullptr, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        lineOfSight.mShowLineOfSight = c.mSetting;
        // Strips left by the case before would otherwise count for this one.
        display.GetDebugLines().clear();
        // The pointer's ground position is the hovered unit's own place, or (100, 100) when
        // nothing is hovered.
        const float ground[3] = {c.mHover ? c.mHover->GetPosition()[0] : 100.0f,
                                 c.mHover ? c.mHover->GetPosition()[1] : 100.0f, 0.0f};
        mBattle->SetPointer(ground, c.mHover, nullptr);
        mBattle->CycleUpdate();
        const auto& strips = display.GetDebugLines();
        // With no target the list stays empty, so indexing it below would read past its end.
        if (!c.mHover)
        {
            EXPECT_TRUE(strips.empty()) << "no target: no strip is touched";
            continue;
        }
        ASSERT_GE(strips.size(), 2u);
        // Strips follow the order of the selection, which the test does not assume. With two units
        // selected, the other slot is 1 minus the archer's.
        const int archerSlot = mBattle->GetSelected(0) == archer ? 0 : 1;
        EXPECT_EQ(!strips[archerSlot].mPoints.empty(), c.mArcherPlots);
        EXPECT_TRUE(strips[1 - archerSlot].mPoints.empty()) << "a melee unit draws no shot";
    }
}

TEST_F(BattleModeLinkTest, TheServersCameraLockEndsTheFollowAndHoldsThePlayersControl)
{
    CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    RunToBattle();
    StartBattle();
    ScopedGameCamera scopedCamera;
    CGameCamera& camera = scopedCamera.Get();

    Deliver(Update(2150, 0, static_cast<uint16_t>(unit->GetUnitIndex()), 0));
    // Asserted before the lock, because a focus that was never set would make the later null check
    // pass for nothing.
    ASSERT_EQ(mBattle->GetFocusUnit(), unit);
    Deliver(Update(2149, 0, 0, 1));
    EXPECT_TRUE(camera.IsLocked());
    EXPECT_EQ(mBattle->GetFocusUnit(), nullptr) << "a lock ends the follow";
    // Zoom's result tells whether the camera obeyed: refused while locked, accepted again after
    // the message with 0.
    EXPECT_FALSE(camera.Zoom(2));
    Deliver(Update(2149, 0, 0, 0));
    EXPECT_FALSE(camera.IsLocked());
    EXPECT_TRUE(camera.Zoom(2));
}

TEST_F(BattleModeLinkTest, ASelectedBuildingThatChangesHandsShowsItsNewHolderAndALossReachesTheHud)
{
    RunToBattle();
    StartBattle();
    BUILDING* building = mBattleWorld->SpawnBuilding(kHutType, 14, 14, 0, 700, 0, 0);
    ASSERT_NE(building, nullptr);
    // The building starts in army 0's hands with no earlier holder, so the capture below is a real
    // change of hands and a loss.
    building->previousPossessor = -1;
    building->possessedBy = 0;
    mBattle->SetSelectedBuilding(building);
    mHud.mPanels.clear();
    // Building 700 of army 0's list, taken by army 1.
    Deliver(NetBody(2016).U32(700).U32(1).U8(0).U8(1).U8(1).U8(2).Zeros(20).Get());
    EXPECT_EQ(building->possessedBy, 1);
    // Alpha is the lowest byte, 0x80 or 128, and the 0xFF above it is the blue.
    EXPECT_EQ(mBattle->GetRangeRing().mColour, 0x0000FF80u) << "army 1's blue at alpha 128";
    // The panel opens because the building is selected; the loss is reported separately.
    EXPECT_EQ(mHud.LastPanel(), 4);
    EXPECT_EQ(mHud.mBuildingsLost, std::vector<const BUILDING*>{building});

    // Taking it back is no loss; the building is no longer selected, so its panel stays.
    mBattle->SetSelectedBuilding(nullptr);
    // Emptied so that a panel opened by the second message would show up.
    mHud.mPanels.clear();
    Deliver(NetBody(2016).U32(700).U32(1).U8(0).U8(0).U8(0).U8(2).Zeros(20).Get());
    EXPECT_EQ(building->possessedBy, 0);
    EXPECT_TRUE(mHud.mPanels.empty());
    // Still the one loss from the first capture.
    EXPECT_EQ(mHud.mBuildingsLost.size(), 1u);
}

TEST_F(BattleModeLinkTest, TheBattleMapsDoodadsGetTheirModelsUntilTheModeGoes)
{
    RunToBattle();
    ScopedGlobal<CDoodadManager*> savedDoodads{gDoodadManager};
    ScopedGlobal<CDoodadDisplayLink*> savedDisplay{gDoodadDisplayLink};
    // The manager loads its list from a file, so the sample is written before Load is called.
    ASSERT_TRUE(SampleDoodadList().Save(kSampleDoodadListFile));
    CDoodadManager doodads;
    doodads.Load();
    ASSERT_TRUE(doodads.IsLoaded());
    FakeDoodadDisplay display;
    gDoodadManager = &doodads;
    gDoodadDisplayLink = &display;
    // A tree (faction 1 or 4) and a banner (faction 2 only).
    mBattleWorld->GetMap().GetDoodads() = {{4, 4, 0, 1, {}}, {8, 8, 2, 1, {}}};

    // The cases build on each other, so the counts are running totals. A doodad without a matching
    // model still raises the kept count from 1 to 2, while indexes outside the map's two doodads,
    // 2 and -1, change neither number.
    const struct
    {
        int32_t mIndex;
        int32_t mFaction;
        size_t mKept;
        int mModels;
    } kCases[] = {
        {0, 0x01, 1, 1},
        {1, 0x01, 2, 1},   // no banner for faction 1: kept without a model
        {1, 0x02, 3, 2},
        {2, 0x01, 3, 2},   // past the map's doodads
        {-1, 0x01, 3, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mIndex);
        mBattle->ShowDoodad(c.mIndex, c.mFaction);
        EXPECT_EQ(mBattle->GetDoodadCount(), c.mKept);
        EXPECT_EQ(display.mLive, c.mModels);
    }
    // One mask for each model made: the first case's 0x01 and the third's 0x02. The banner refused
    // for faction 1 leaves no entry.
    EXPECT_EQ(display.mMasks, (std::vector<uint32_t>{0x01, 0x02}));
    // Ended here and not in TearDown, because the display is a local of this test and must still
    // exist to take the models back.
    mBattle.reset();
    EXPECT_EQ(display.mLive, 0) << "every model is handed back";
}

TEST_F(BattleModeLinkTest, NationFlagsAreBuiltForTheFourArmySlotsOnly)
{
    const uint8_t record[18] = {1, 2};
    // 4 and -1 are the nearest values outside slots 0 to 3. The log is read afterwards, as each
    // refusal is recognised by its line there.
    mBattle->SetNationFlag(4, record);
    mBattle->SetNationFlag(-1, record);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Nation flag of slot 4 refused"), std::string::npos);
    EXPECT_NE(log.find("Nation flag of slot -1 refused"), std::string::npos);
}

TEST_F(BattleModeLinkTest, AVoiceObjectiveReplacesTheAnnouncementAndAMissingFilePlaysNothing)
{
    RunToBattle();
    StartBattle();
    std::filesystem::create_directories("audio/voices");
    // 64 zero bytes are enough, since the test looks at which file is named as playing and not at
    // any sound.
    for (const char* name : {"audio/voices/first.gom", "audio/voices/second.gom"})
        ASSERT_TRUE(WriteWholeFile(name, std::vector<uint8_t>(64, 0)));
    const auto objective = [](const std::string& text) { return NetBody(2135).U32(0).Text(text).Get(); };

    const struct
    {
        const char* mFile;
        const char* mPlaying;
    } kCases[] = {
        {"audio/voices/first.gom", "audio/voices/first.gom"},
        {"audio/voices/second.gom", "audio/voices/second.gom"},
        {"audio/voices/missing.gom", ""},
    };
    // Order matters: the second file must replace the first, and the missing one must leave an
    // empty name rather than the second file's.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mFile);
        Deliver(objective(c.mFile));
        EXPECT_EQ(mBattle->GetAnnouncementFile(), c.mPlaying);
    }
    EXPECT_NE(ReadLog().find("Announcement audio/voices/missing.gom missing"), std::string::npos);
}

// What the world and the server hand the mode for the HUD's loot panel and quest dialog gets
// there: a removed chest's resources and item key, an awarded troop card, the outcome of a roll,
// the name of a loot entry, an advisor line and the objective text.
TEST_F(BattleModeLinkTest, LootAndQuestLinesReachTheHud)
{
    RunToBattle();
    // The rolls below are won once by this player and once by the next index, which gives true for
    // entry 3 and false for entry 4.
    const int32_t own = mBattleWorld->GetOwnPlayerIndex();
    // Chest 9 at (20, 20): 1 gold, 2 stone, 3 wood, 4 food, 5 shards, item key 6, 7, 8.
    ASSERT_NE(mBattleWorld->SpawnChest(9, 20, 20, 1, 2, 3, 4, 5, 6, 7, 8), nullptr);
    // The 0 is the chest's place in the world's list, not its number 9.
    mBattleWorld->RemoveChest(0, false);
    // The HUD gets wood before stone, so 1, 2, 3, 4 arrives as 1, 3, 2, 4. The 5 shards are not
    // passed on, and the item key follows directly.
    EXPECT_EQ(mHud.mLoot, (std::vector<std::vector<int32_t>>{{1, 3, 2, 4, 6, 7, 8}})) << "gold, wood, stone, food, key";
    mBattleWorld->ShowTroopAward(kMeleeCard, 2);
    EXPECT_EQ(mHud.mAwardedCards, std::vector<int32_t>{kMeleeCard});
    mBattleWorld->OnItemRollWon(own, 3);
    mBattleWorld->OnItemRollWon(own + 1, 4);
    EXPECT_EQ(mHud.mRollStates, (std::vector<std::pair<int32_t, bool>>{{3, true}, {4, false}}));
    EXPECT_EQ(static_cast<IBattleModeLink&>(*mBattle).GetLootItemName(3), u"Axe");

    Deliver(NetBody(2134).U32(1).U32(77).Text("Hold the bridge").Get());
    EXPECT_EQ(mHud.mAdvisorLines, (std::vector<std::pair<int32_t, std::string>>{{1, "Hold the bridge"}}));
    // The message that named a voice file in the test above carries plain words here, and these
    // reach the HUD as the quest text.
    Deliver(NetBody(2135).U32(0).Text("Take the keep").Get());
    EXPECT_EQ(mHud.mQuestTexts, std::vector<std::string>{"Take the keep"});
}
