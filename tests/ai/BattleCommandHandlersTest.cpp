// The battle server's commands on the fixture world: the echo rule, the move family's ids,
// positions with their death-order requests, deaths, the results record and lying bodies.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/DomainServerValues.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "corvalib/Utils/WBytes.h"
#include "tests/ai/BattleClientFixture.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// This bit belongs to the flags word at offset 20 of a path command.
constexpr uint32_t kForced = 0x01000000;

class BattleCommandTest : public BattleClientFixture
{
};

// Army 0 is the player's, so orders for it coming from the server repeat what the client itself
// asked for. Moves and attacks of army 0 are skipped, and the forced bit lets a move through; a
// formation change is skipped even with that bit. Orders for army 1 apply without it.
TEST_F(BattleCommandTest, TheServersEchoOfAnOwnOrderIsSkippedUnlessForced)
{
    struct Case
    {
        const char* what;
        uint32_t id;
        int army;
        uint32_t flags;
        bool applied;
    } cases[] = {
        {"own move echo", 2061, 0, 0, false},
        {"own move echo, forced", 2061, 0, kForced, true},
        {"other army's move", 2061, 1, 0, true},
        {"own attack echo", 2065, 0, 0, false},
        {"other army's attack", 2065, 1, 0, true},
        {"own formation, forced bit ignored", 2087, 0, kForced, false},
        {"other army's formation", 2087, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        // A new unit for every row keeps an earlier row's action or target from counting as this
        // one's. Army 0's stand at (8000, 8000), army 1's at (11000, 8000).
        CUnitAI* unit = AddFieldedUnit(c.army, kMeleeCard, 8000.0f + 3000.0f * c.army, 8000.0f);
        const int before = unit->GetFormation();
        // Attacks aim at the other army's first unit; formations ask for formation 2.
        const uint32_t first = c.id == 2087 ? 2 : static_cast<uint32_t>(1 - c.army);
        Deliver(BattleOrder(c.id, c.army, unit->GetUnitIndex(), first, 0, c.flags));
        // The evidence depends on the id: a changed formation for 2087, action 3 for a move, and a
        // target for an attack.
        const bool changed = c.id == 2087   ? unit->GetFormation() != before
                             : c.id == 2061 ? unit->HasAction(3)
                                            : unit->GetTarget() != nullptr;
        EXPECT_EQ(changed, c.applied) << c.what;
    }
}

TEST_F(BattleCommandTest, TheMoveFamilyMapsEachRequestToItsCommand)
{
    struct Case
    {
        uint32_t request;
        // The action the unit should hold afterwards; 0 stands for the request that makes the unit
        // leave and is checked through IsLeaving instead. The id 1234 shows that an unlisted
        // request falls back to the plain move, 3.
        int code;
    } cases[] = {{2055, 3}, {2059, 21}, {1234, 3}, {2093, 0}};
    for (const Case& c : cases)
    {
        CUnitAI* unit = AddFieldedUnit(0, kMeleeCard, 8000.0f, 8000.0f);
        const std::vector<uint8_t> request = BattleOrder(c.request, 0, unit->GetUnitIndex(), 1, 0);
        // The handler is called directly, not through the dispatcher. The order is for army 0
        // without the forced bit and still takes effect, so the echo rule does not apply on this
        // path.
        mBattleClient->HandleCommand2058Family(request.data(), static_cast<int32_t>(request.size()));
        if (c.code != 0)
        {
            EXPECT_TRUE(unit->HasAction(c.code)) << c.request << " current " << unit->GetCurrentActionCode();
        }
        EXPECT_EQ(unit->IsLeaving(), c.request == 2093) << c.request;
    }
}

TEST_F(BattleCommandTest, AZeroTroopHitPointAsksForEachDeathOnceWithTheNextSequence)
{
    NetBody body;
    // The header takes 64 bytes: the id, the record count 1, and the two armies' victory points as
    // floats at 48 and 52.
    body.U32(2109).U32(1).Zeros(40).F32(3.0f).F32(7.0f).Zeros(8);
    // One 92-byte unit record. Its first two bytes name army 0 and unit 0, the unit's hit points
    // (77) are at 8 and its position at 24 and 28.
    body.U8(0).U8(0).U8(1).U8(0).Zeros(4).U16(77).U16(40).Zeros(4).U32(0).F32(0.5f).F32(6000.0f).F32(7000.0f).Zeros(8);
    const int troops = mOwn->GetTroopCount();
    // Troops 1 and 2 must exist for their deaths to be asked for.
    ASSERT_GE(troops, 3);
    // The record has 25 hit point slots whatever the unit's size: 25 x 2 = 50 bytes, which with
    // the 40 before and the 2 after make 92.
    for (int k = 0; k < 25; ++k)
        body.U16(k == 1 || k == 2 ? 0 : 10);
    body.Zeros(2);
    ASSERT_EQ(body.Size(), 64u + 92u);
    // A stale age is set so that the 0 checked below can only come from this message.
    gPositionsAge = 5.0f;
    // Read before the delivery, because each request uses up a number: the death of troop 1
    // carries this value and that of troop 2 the next.
    const uint32_t sequence = mWorld->GetRequestSeq();
    Deliver(body);
    EXPECT_EQ(mOwn->GetHitPoints(), 77);
    EXPECT_FLOAT_EQ(mOwn->GetServerPos()[0], 6000.0f);
    EXPECT_GT(mOwn->GetPulseTimer(), 0.0f);
    EXPECT_FLOAT_EQ(gPositionsAge, 0.0f);
    EXPECT_FLOAT_EQ(mArmies[1]->GetVictoryPoints(), 7.0f);
    ASSERT_EQ(mMode.mVictoryBars.size(), 1u);
    EXPECT_EQ(mMode.mVictoryBars[0], (std::pair<float, float>(3.0f, 7.0f))) << "the own army's points first";
    EXPECT_EQ(mOwn->GetTroop(0)->GetHitPoints(), 10);
    ASSERT_EQ(mSent.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // A death request is 36 bytes with the army and unit at 8 and 10 and the troop's index at
        // 12.
        const std::vector<uint8_t> expected =
            NetBody().U32(2083).U32(static_cast<uint32_t>(sequence + i)).U16(0).U16(0).U32(static_cast<uint32_t>(1 + i)).Zeros(20);
        EXPECT_EQ(mSent[i].mBody, expected) << "death order " << i;
    }
}

TEST_F(BattleCommandTest, TroopDeathsFollowTheServersCountAndRefuseTroopsPastTheUnit)
{
    // The troop is at offset 12 and the number of troops the server counts as alive at 32.
    auto death = [](uint32_t troop, uint32_t alive) {
        return NetBody().U32(2080).U32(0).U16(1).U16(0).U32(troop).U32(0).U32(0).U32(0).U32(0).U32(alive);
    };
    const int troops = mOther->GetTroopCount();
    // Troops are numbered from 0, so the index equal to the count is the first one past the unit.
    Deliver(death(static_cast<uint32_t>(troops), 0));
    EXPECT_EQ(mOther->GetTroopsAlive(), troops) << "a troop past the unit drops the message";
    Deliver(death(0, static_cast<uint32_t>(troops + 1)));
    EXPECT_EQ(mOther->GetTroopsAlive(), troops) << "the server counts more alive than the client";
    // The server now counts one fewer than the client, and only then is the named troop killed.
    Deliver(death(0, static_cast<uint32_t>(troops - 1)));
    EXPECT_EQ(mOther->GetTroopsAlive(), troops - 1);
}

// Builds a valid results body for 2040, or the longer form for the other ids, which adds 128
// bytes. Per-army values stand in columns with room for four armies: four words take 16 bytes (32
// to 48), four single bytes 4 (80 to 84). Whatever is not written stays zero.
std::vector<uint8_t> Results(uint32_t id)
{
    std::vector<uint8_t> body(id == 2040 ? 102912 : 103040, 0);
    uint8_t* at = body.data();
    BytesWriteU32(at, id);
    BytesWriteU32(at + 8, 2);
    BytesWriteU16(at + 12, 0);
    BytesWriteU16(at + 14, 1);
    BytesWriteU16(at + 20, 1);
    BytesWriteU16(at + 22, 2);
    BytesWriteU32(at + 28, 1);
    BytesWriteU32(at + 32, 120);   // A
    BytesWriteU32(at + 48, 4120);  // B
    at[80] = 1;                    // C
    BytesWriteU32(at + 84, 7);     // D
    at[100] = 1;                   // E
    // Nine columns of four u16 each, hence the step of 8. The first eight hold 10 to 17, so gold
    // is 10 and mana shards, the sixth, 15. The ninth, at 104 + 64 = 168, is the number of unit
    // results, 2.
    for (int a = 0; a < 9; ++a)
        BytesWriteU16(at + 104 + 8 * a, static_cast<uint16_t>(a == 8 ? 2 : 10 + a));
    // Unit results of block 0: the first names unit 0, the second a unit the army lacks.
    BytesWriteU16(at + 176, 33);
    BytesWriteU16(at + 176 + 4, 0);
    BytesWriteU16(at + 176 + 24 + 4, 40);
    // The reward counts follow the unit results: 176 + 4 armies x 100 units x 24 bytes = 9776. The
    // rewards themselves start 16 bytes later, each with its amount at 4 and its text at 6.
    BytesWriteU32(at + 9776, 1);
    BytesWriteU32(at + 9792, 5);
    BytesWriteU16(at + 9792 + 4, 250);
    std::memset(at + 9792 + 6, 'r', 200); // longer than the 63 kept
    // These fields exist in the longer form only; writing them for 2040 would run past the end of
    // the vector.
    if (id != 2040)
    {
        at[102912] = 1;
        BytesWriteU16(at + 102920, 1500);
        BytesWriteU16(at + 102928, 1512);
        at[103032] = 1;
        at[103036] = 1;
    }
    return body;
}

TEST_F(BattleCommandTest, ResultsFillEveryNamedFieldOfThePlayerStats)
{
    Deliver(Results(2041));
    const BattlePlayerStats& stats = gPlayerStats;
    EXPECT_EQ(stats.mArmyCount, 2);
    EXPECT_EQ(stats.mFlagWord, 1u);
    EXPECT_EQ(stats.mWinner, 1u);
    EXPECT_EQ(stats.mWorld, mWorld.get());
    EXPECT_EQ(stats.mTeam[1], 2);
    EXPECT_EQ(stats.mExperienceGained[0], 120u);
    EXPECT_EQ(stats.mExperienceTotal[0], 4120u);
    EXPECT_EQ(stats.mLevelUp[0], 1);
    EXPECT_EQ(stats.mLevel[0], 7u);
    EXPECT_EQ(stats.mWin[0], 1);
    EXPECT_EQ(stats.mCity[0], 1);
    EXPECT_EQ(stats.mFactionBonus[0], 1);
    EXPECT_EQ(stats.mGodSatisfied, 1);
    EXPECT_EQ(stats.mRatingBefore[0], 1500);
    EXPECT_EQ(stats.mRatingAfter[0], 1512);
    EXPECT_EQ(stats.mPlunderGold[0], 10);
    EXPECT_EQ(stats.mPlunderManaShards[0], 15);
    EXPECT_EQ(stats.mUnitCount[0], 2);
    EXPECT_EQ(stats.mRewardCount[0], 1u);
    EXPECT_EQ(stats.mRewards[0][0].mAmount, 250);
    // The 200 letters sent are cut to 63, leaving room for the terminating NUL.
    EXPECT_EQ(std::string(stats.mRewards[0][0].mText).size(), 63u);
    EXPECT_EQ(stats.mUnits[0][0].mFirstValue, 33);
    // The message carries only the unit's index; the name comes from the client's own unit.
    EXPECT_EQ(std::string(stats.mUnits[0][0].mName), mOwn->GetName());
    EXPECT_EQ(stats.mUnits[0][1].mName[0], '\0') << "a missing unit's name is skipped";
    EXPECT_EQ(stats.mRewardCount[1], 0u);
}

// Most rows take a valid body and spoil one value, so a refusal can be traced to that value.
// Nothing may be applied in part: no results, no move for army 1's unit and no answer to the
// server.
TEST_F(BattleCommandTest, LyingBodiesAreRefusedWholeAndChangeNothing)
{
    std::vector<uint8_t> tooManyUnits = Results(2041);
    // 168 is the unit result count of the first army, for which there is room for 100.
    BytesWriteU16(tooManyUnits.data() + 168, 101);
    std::vector<uint8_t> tooManyRewards = Results(2041);
    BytesWriteU32(tooManyRewards.data() + 9776, 31);
    std::vector<uint8_t> fiveBlocks = Results(2042);
    BytesWriteU32(fiveBlocks.data() + 8, 5);
    std::vector<uint8_t> shortResults = Results(2041);
    // Without its last 128 bytes the body is as long as a 2040, but the id still says 2041.
    shortResults.resize(102912);
    std::vector<uint8_t> pathPastBody = BattleOrder(2061, 1, 0);
    // The 36-byte body holds one point; two would need 28 + 2 x 8 = 44 bytes.
    BytesWriteU16(pathPastBody.data() + 24, 2);
    std::vector<uint8_t> hugePath = BattleOrder(2061, 1, 0);
    BytesWriteU16(hugePath.data() + 24, 257);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"101 unit results", tooManyUnits},
        {"31 rewards", tooManyRewards},
        {"five blocks", fiveBlocks},
        {"2041 of 2040's size", shortResults},
        {"positions count lies", NetBody().U32(2109).U32(2).Zeros(56 + 92)},
        {"path past the body", pathPastBody},
        {"257 path points", hugePath},
        {"short command", NetBody().U32(2061).U32(0).U16(1).U16(0)},
        {"short troop death", NetBody().U32(2080).U32(0).U16(1).U16(0)},
    };
    for (const auto& [what, body] : cases)
    {
        Deliver(body);
        // SetUp resets the player statistics, so a count other than 0 would mean that a spoiled
        // body was applied.
        EXPECT_EQ(gPlayerStats.mArmyCount, 0) << what;
        EXPECT_FALSE(mOther->HasAction(3)) << what;
        EXPECT_TRUE(mSent.empty()) << what;
    }
}

// Once the battle has started the seconds are shown as they are: 75 gives 1:15. Before that the
// display counts down from 120: 75 gives 120 - 75 = 45 seconds, while 130 is past the end and
// gives an empty text, as 0 does after the start.
TEST_F(BattleCommandTest, TheTimerShowsMinutesAndSecondsAndTheDeploymentTimeLeftBeforeTheStart)
{
    struct Case
    {
        uint32_t seconds;
        bool started;
        const char* shown;
    } cases[] = {{75, false, "0:45"}, {75, true, "1:15"}, {0, true, ""}, {600, true, "10:00"}, {130, false, ""}};
    for (const Case& c : cases)
    {
        mMode.mBattleStarted = c.started;
        Deliver(NetBody().U32(2141).U32(0).U16(0).U16(0).U32(c.seconds).Zeros(20));
        ASSERT_FALSE(mMode.mTimerTexts.empty());
        EXPECT_EQ(mMode.mTimerTexts.back(), c.shown) << c.seconds << (c.started ? " started" : " deploying");
    }
}

// One message serves two purposes. A path ending in .gom is a voice to play and is not stored;
// other text is stored as pending. An absolute path or one with .. in it is dropped altogether,
// neither played nor stored.
TEST_F(BattleCommandTest, ObjectivesStoreTextsPlayVoicesAndRefuseVoicePathsOutsideTheGame)
{
    struct Case
    {
        const char* text;
        const char* voice;    // played, or null
        bool stored;
    } cases[] = {
        {"Take the keep", nullptr, true},
        {"voices/q1/intro.gom", "voices/q1/intro.gom", false},
        {"/etc/passwd.gom", nullptr, false},
        {"voices/../../secret.gom", nullptr, false},
    };
    for (const Case& c : cases)
    {
        // A known text set before each row shows whether the message left it untouched.
        gBattlePendingText = "before";
        mMode.mObjectiveVoices.clear();
        Deliver(NetBody().U32(2135).U32(0).Text(c.text));
        EXPECT_EQ(gBattlePendingText, c.stored ? c.text : "before") << c.text;
        if (c.voice != nullptr)
            EXPECT_EQ(mMode.mObjectiveVoices, std::vector<std::string>{c.voice}) << c.text;
        else
            EXPECT_TRUE(mMode.mObjectiveVoices.empty()) << c.text;
    }
    // A text without its NUL is read up to the body's end.
    Deliver(NetBody().U32(2135).U32(0).Field("abc", 3));
    EXPECT_EQ(gBattlePendingText, "abc");
}

TEST_F(BattleCommandTest, APopupQueuesTheAdvisorLineAndIsAcknowledged)
{
    Deliver(NetBody().U32(2134).U32(2).U32(0xBEEF).Text("Hold the bridge"));
    ASSERT_EQ(mMode.mAdvisorLines.size(), 1u);
    EXPECT_EQ(mMode.mAdvisorLines[0], (std::pair<int32_t, std::string>(2, "Hold the bridge")));
    ASSERT_EQ(mSent.size(), 1u);
    // The answer returns the word the server sent along with the popup, 0xBEEF, so that the two
    // can be matched.
    EXPECT_EQ(mSent[0].mBody, std::vector<uint8_t>(NetBody().U32(2147).U32(0xBEEF)));
}

TEST_F(BattleCommandTest, SiegesSoundTheirEventsAndColourTheIconsByWhoHoldsTheBuilding)
{
    // Army 1's building; the own army is 0.
    BUILDING* building = mWorld->SpawnBuilding(kHutType, 10, 10, 1, 500, 0, 0);
    ASSERT_NE(building, nullptr);
    // The building starts out held by army 1 with no previous possessor, so the capture below
    // counts as its first.
    building->previousPossessor = -1;
    building->possessedBy = 1;
    // The list army stays 1 throughout, because it says in whose list the building is found, not
    // who holds it now.
    auto siege = [](uint8_t troopOwner, uint8_t possessor) { return BattleSiege(500, 1, troopOwner, possessor); };
    // The own army's troops are there but army 1 still holds the building: a siege, event 3017,
    // and no capture.
    Deliver(siege(0, 1));
    ASSERT_EQ(mDisplay.mEvents.size(), 1u);
    EXPECT_EQ(mDisplay.mEvents[0].mId, 3017);
    EXPECT_EQ(mDisplay.mEvents[0].mFirst, 1) << "the own army started the siege";
    ASSERT_FALSE(mDisplay.mSieges.empty());
    EXPECT_TRUE(mDisplay.mSieges[0].mBlink);
    EXPECT_EQ(mDisplay.mSieges[0].mColour, kOwnArmyIconColour);
    EXPECT_EQ(building->DAMAGE, 3u);
    mDisplay.mEvents.clear();
    // The possessor changes to army 0, which turns the event into a capture, 3018, and moves the
    // building to that army's team.
    Deliver(siege(0, 0));
    ASSERT_EQ(mDisplay.mEvents.size(), 1u);
    EXPECT_EQ(mDisplay.mEvents[0].mId, 3018);
    EXPECT_EQ(mDisplay.mEvents[0].mFirst, 1) << "captured from the enemy";
    EXPECT_EQ(building->possessedBy, 0);
    EXPECT_EQ(building->TEAMID, static_cast<uint32_t>(mWorld->GetArmy(0)->GetTeam()));
    EXPECT_EQ(mDisplay.mSieges.back().mColour, kOwnArmyIconColour);
    ASSERT_EQ(mMode.mBuildingsChanged.size(), 1u);
    // The flag tells whether the enemy took the building: false for this capture, true when army 1
    // takes it back.
    EXPECT_FALSE(mMode.mBuildingsChanged[0].second);
    mDisplay.mEvents.clear();
    Deliver(siege(1, 1));
    ASSERT_EQ(mDisplay.mEvents.size(), 1u);
    // The event's value depends on the building's earlier holder as well: 1 for the first capture
    // from the enemy, 4 for losing it again.
    EXPECT_EQ(mDisplay.mEvents[0].mFirst, 4) << "the enemy took back what the own army captured";
    EXPECT_EQ(mDisplay.mSieges.back().mColour, kArmyIconColours[1]);
    EXPECT_TRUE(mMode.mBuildingsChanged.back().second);
    // An unknown building changes nothing.
    mDisplay.mEvents.clear();
    Deliver(BattleSiege(501, 1, 0, 0));
    EXPECT_TRUE(mDisplay.mEvents.empty());
}

TEST_F(BattleCommandTest, TheMapDumpLogsEachRowAndFlagsEveryDifference)
{
    // The size is fixed for any map: a 4-byte id, 129 rows of 129 cells and two bytes for the
    // width and height, 4 + 16641 + 2 = 16647.
    std::vector<uint8_t> body(16647, 0);
    BytesWriteU32(body.data(), 2132);
    body[16645] = 3;  // width
    body[16646] = 2;  // height
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const MapCell* cell = mWorld->GetMap().GetCell(x, y);
            ASSERT_NE(cell, nullptr);
            // The client's letter is worked out from the cell flags: with 0x80 set it is '.',
            // otherwise 'G'; with 0x40 clear these become 'A' and 'B'. The test repeats this rule
            // so that the other cells agree.
            char client = (cell->mFlags & 0x80) ? '.' : 'G';
            if (!(cell->mFlags & 0x40))
                client = client == 'G' ? 'B' : 'A';
            // Rows stay 129 bytes apart although the map is only three cells wide. The Z at (1, 1)
            // is the one planted difference.
            body[static_cast<size_t>(4 + 129 * y + x)] = static_cast<uint8_t>(x == 1 && y == 1 ? 'Z' : client);
        }
    Deliver(body);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("=============[ MAP dump ]=================\n"), std::string::npos);
    // Each difference is logged before its row's line.
    EXPECT_NE(log.find("\n...\nBAD MAP SCYNC at 1 1 [B][Z]\n.X.\n"), std::string::npos);
    EXPECT_NE(log.find("BAD MAP SCYNC at 1 1 ["), std::string::npos);
    ASSERT_EQ(mMode.mFightFlags.size(), 1u);
    EXPECT_EQ(mMode.mFightFlags[0].mNumber, 0);
    // A flag is placed on the differing cell, whose x of 1 comes out as 1000 in world units.
    EXPECT_FLOAT_EQ(mMode.mFightFlags[0].mX, 1000.0f);
}

TEST_F(BattleCommandTest, TheStackDumpComparesBothStacksAndRefusesACountPastTheBody)
{
    NetBody body;
    // A 40-byte header with the troop count 7 at 8 and the number of stack entries at 24; one
    // 32-byte entry follows.
    body.U32(2130).U32(0).U32(7).U32(1).Zeros(8).U32(1).Zeros(12);
    body.U32(3).F32(1.5f).F32(2.5f).U32(4).U32(5).U8(1).Zeros(11);
    Deliver(body);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("=============[ stack dump ]=================\n"), std::string::npos);
    EXPECT_NE(log.find("====[troopcount]==== 7\n"), std::string::npos);
    EXPECT_NE(log.find("data1  [ "), std::string::npos);
    EXPECT_NE(log.find("]====[ 4 ]\n"), std::string::npos);
    std::vector<uint8_t> lying = body;
    // Three entries would need 40 + 3 x 32 = 136 bytes, but the body has 72.
    BytesWriteU32(lying.data() + 24, 3);
    // The log still holds the first dump, so the search starts from its present end.
    const size_t before = ReadLog().size();
    Deliver(lying);
    EXPECT_EQ(ReadLog().find("stack dump", before), std::string::npos);
}

TEST_F(BattleCommandTest, ReserveDeploymentPlacesOnceAndLogsASecondDeployment)
{
    // Unlike AddFieldedUnit, AddUnit leaves the unit in reserve.
    CUnitAI* reserve = AddUnit(0, kMeleeCard);
    ASSERT_TRUE(reserve->IsInReserve());
    const uint16_t inUse = mArmies[0]->GetCpInUse();
    const std::vector<uint8_t> deploy = NetBody().U32(2026).U32(0).U16(0).U16(static_cast<uint16_t>(reserve->GetUnitIndex()))
                                            .U32(15000).U32(16000).Zeros(16);
    Deliver(deploy);
    EXPECT_FALSE(reserve->IsInReserve());
    // The unit's command points are charged when it enters the field, not while it waits in
    // reserve.
    EXPECT_EQ(mArmies[0]->GetCpInUse(), inUse + reserve->GetCpUsage());
    EXPECT_EQ(mMode.mDeployed, std::vector<CUnitAI*>{reserve});
    EXPECT_EQ(mMode.mDirections, std::vector<std::string>{"surrender countdown off"}) << "the player has deployed";
    // The same bytes again: the unit is already on the field, so the message is logged and neither
    // the mode link nor the countdown hears of it a second time.
    Deliver(deploy);
    EXPECT_EQ(mMode.mDeployed.size(), 1u);
    EXPECT_EQ(mMode.mDirections.size(), 1u);
    EXPECT_NE(ReadLog().find("Unit added to world more than once!!!"), std::string::npos);
}

// Armies are numbered without gaps. A spawn naming the index equal to the army count appends one
// computer army, then adds the unit to it.
TEST_F(BattleCommandTest, SpawnsForAMissingArmyCreateTheComputersArmyFirst)
{
    const int32_t armies = mWorld->GetArmyCount();
    Deliver(NetBody().U32(2118).U32(0).U16(static_cast<uint16_t>(armies)).U16(0).U32(0).U32(3).U32(12000).U32(12000)
                .U32(kMeleeCard).U32(0));
    ASSERT_EQ(mWorld->GetArmyCount(), armies + 1);
    CBattleArmy* computer = mWorld->GetArmy(armies);
    EXPECT_TRUE(computer->IsComputerArmy());
    EXPECT_EQ(computer->GetUnitCount(), 1);
    EXPECT_FALSE(IsLoading()) << "the loading section is closed again";
    // An army index that skips one is not created.
    Deliver(NetBody().U32(2118).U32(0).U16(static_cast<uint16_t>(armies + 5)).U16(0).U32(0).U32(3).U32(12000)
                .U32(12000).U32(kMeleeCard).U32(0));
    EXPECT_EQ(mWorld->GetArmyCount(), armies + 1);
}

TEST_F(BattleCommandTest, BuildingNamesAreCutAt64BytesAndBuildingAttacksNeedTheirParts)
{
    BUILDING* building = mWorld->SpawnBuilding(kHutType, 12, 12, 1, 600, 0, 0);
    ASSERT_NE(building, nullptr);
    // The name starts at offset 20 and is sent with 100 letters, of which 64 are kept.
    Deliver(NetBody().U32(2014).U32(0).U32(600).Zeros(8).Text(std::string(100, 'n')));
    EXPECT_EQ(std::string(building->mName).size(), 64u);
    // A building without an attack AI ignores the attack command.
    Deliver(NetBody().U32(2111).U32(0).U16(1).U16(0).U32(0).U32(0).Zeros(4).U32(600).U32(0).Zeros(4));
    EXPECT_EQ(building->buildingAI, nullptr);
}

TEST_F(BattleCommandTest, KillsByTheOwnArmyShowExperienceExceptInTournamentsAndAddFavour)
{
    // Values not set here are zero, so experience and favour come from these two alone.
    DomainServerValues values = {};
    values.killXP = 30;
    values.favourPerXP = 2.0f;
    // The global is put back by a destructor because a failed assertion returns early and would
    // leave it pointing at the local values.
    struct RestoreValues
    {
        const DomainServerValues* saved = gDomainServerValues;
        ~RestoreValues() { gDomainServerValues = saved; }
    } restore;
    gDomainServerValues = &values;
    const int troops = mOther->GetTroopCount();
    // The kill experience scaled by the level difference and cut to a whole number, worked out as
    // the client is expected to do it.
    const int32_t experience = static_cast<int32_t>(30.0f * GetXPScaleForLevelDifference(mOwn->ScriptGetLevel(), mOther->ScriptGetLevel()));
    // Army fields in these messages count from one: 1 is army 0, the player's, and 2 is army 1.
    // That is why the record of 250 is shown and the one of 999 is not. Its favour is 250 / 100 x
    // 2 = 5, whereas a troop death divides whole numbers, so experience below 100 adds none.
    struct Case
    {
        const char* what;
        uint32_t scenario;
        std::vector<uint8_t> death;
        std::string text;
        float favour;
    } cases[] = {
        {"troop death by the own army", 0x534B524D,
         NetBody().U32(2080).U32(0).U16(1).U16(0).U32(0).Zeros(4).U32(1).U32(0).U32(0).U32(static_cast<uint32_t>(troops - 1)),
         std::to_string(experience) , static_cast<float>(experience / 100) * 2.0f},
        {"in a tournament", 0x74726E79,
         NetBody().U32(2080).U32(0).U16(1).U16(0).U32(1).Zeros(4).U32(1).U32(0).U32(0).U32(static_cast<uint32_t>(troops - 2)),
         "", static_cast<float>(experience / 100) * 2.0f},
        {"experience records", 0x534B524D,
         NetBody().U32(2081).U32(0).U16(1).U16(0).U32(2).Zeros(4).U32(0).U32(0).U32(0).U32(static_cast<uint32_t>(troops - 3))
             .U32(2).U32(1).U32(0).U32(250).U32(2).U32(0).U32(999),
         "250", 5.0f},
        // An army field at the bottom of the signed range names no army.
        {"a killer army field of 0x80000000", 0x534B524D,
         NetBody().U32(2080).U32(0).U16(1).U16(0).U32(3).Zeros(4).U32(0x80000000u).U32(0).U32(0).U32(static_cast<uint32_t>(troops - 4)),
         "", 0.0f},
        {"an experience record with that army field", 0x534B524D,
         NetBody().U32(2081).U32(0).U16(1).U16(0).U32(4).Zeros(4).U32(0).U32(0).U32(0).U32(static_cast<uint32_t>(troops - 5))
             .U32(1).U32(0x80000000u).U32(0).U32(250),
         "", 0.0f},
    };
    // Each row kills the next troop and lowers the alive count by one, so the rows need five
    // troops and must run in order.
    ASSERT_GE(troops, 5);
    for (const Case& c : cases)
    {
        mWorld->SetBattleType(c.scenario);
        mDisplay.mFloatingTexts.clear();
        // Favour adds up over the rows, so only the difference made by this message is compared.
        const float before = mArmies[0]->GetGodFavour();
        Deliver(c.death);
        if (c.text.empty())
            EXPECT_TRUE(mDisplay.mFloatingTexts.empty()) << c.what;
        else
        {
            ASSERT_EQ(mDisplay.mFloatingTexts.size(), 1u) << c.what << ": the other army's record gives none";
            EXPECT_EQ(mDisplay.mFloatingTexts[0].mText.rfind("+" + c.text + " ", 0), 0u) << c.what;
        }
        EXPECT_FLOAT_EQ(mArmies[0]->GetGodFavour() - before, c.favour) << c.what;
    }
}

TEST_F(BattleCommandTest, LevelUpsHealTheLivingTroopsAndSpellRepliesSetTheFavour)
{
    mOther->KillTroop(0);
    // The alive count is brought up to date after the kill, so that the expected total below
    // leaves out the dead troop.
    mOther->RecountTroops();
    const int living = mOther->GetTroopsAlive();
    const int perTroop = mOther->GetStats().maxHitPoints;
    ASSERT_GT(perTroop, 0);
    // A nearly dead troop makes the healing visible: it must rise from 1 to the full value.
    mOther->GetTroop(1)->SetHitPoints(1);
    Deliver(NetBody().U32(2085).U32(0).U16(1).U16(0).U32(4).Zeros(20));
    EXPECT_EQ(mOther->ScriptGetLevel(), 4);
    EXPECT_EQ(mOther->GetTroop(1)->GetHitPoints(), perTroop);
    EXPECT_FALSE(mOther->GetTroop(0)->IsAlive()) << "the dead stay dead";
    EXPECT_EQ(mOther->GetHitPoints(), living * perTroop);

    // Both favours start at 0 and are not reset between the rows. The last row therefore still
    // expects the 77 that the earlier ones gave army 1.
    mArmies[0]->SetGodFavour(0.0f);
    mArmies[1]->SetGodFavour(0.0f);
    struct Case
    {
        const char* what;
        uint32_t id;
        int army;
        float ownFavour;
        float otherFavour;
    } cases[] = {
        {"refused, other army", 2050, 1, 0.0f, 77.0f},
        {"accepted, other army: not the own favour", 2051, 1, 0.0f, 77.0f},
        {"accepted, own army", 2051, 0, 77.0f, 77.0f},
    };
    for (const Case& c : cases)
    {
        // The favour is at offset 20 and replaces the old value; the second 77 for army 1 does not
        // add up to 154.
        Deliver(NetBody().U32(c.id).U32(0).U16(static_cast<uint16_t>(c.army)).U16(0).U32(0).U32(0).U32(77).Zeros(12));
        EXPECT_FLOAT_EQ(mArmies[0]->GetGodFavour(), c.ownFavour) << c.what;
        EXPECT_FLOAT_EQ(mArmies[1]->GetGodFavour(), c.otherFavour) << c.what;
    }
    EXPECT_NE(ReadLog().find("GUIBlocked Unblocked by Handle_CMD_CastSpellRefused - Spell: 'Card"), std::string::npos);
    // Army 1 has no unit 9, so the refusal is still logged but with the spell name Unknown.
    Deliver(NetBody().U32(2050).U32(0).U16(1).U16(9).U32(0).U32(0).U32(5).Zeros(12));
    EXPECT_NE(ReadLog().find("Spell: 'Unknown'-Army[1]-Unit[9]"), std::string::npos);
}

TEST_F(BattleCommandTest, SpecialsPickTheirCodeFromTheCardAndTheFirstParameter)
{
    // A card with a special range aims at the path's last point (p1 = its x); others keep the
    // first parameter's low four bits.
    struct Case
    {
        int card;
        uint32_t first;
        // For a card without a range the bits above the low four pick the code: 5 has none and
        // gives 25, 40 is 2 x 16 + 8 and gives 26 with 8, 70 is 4 x 16 + 6 and gives 27 with 6. A
        // range card gives 24 either way, and its 9000 is the default x of BattleOrder.
        int code;
        int param1;
    } cases[] = {{kSpecialCard, 5, 25, 5},
                 {kSpecialCard, 40, 26, 8},
                 {kSpecialCard, 70, 27, 6},
                 {kSpecialRangeCard, 5, 24, 9000},
                 {kSpecialRangeCard, 70, 24, 9000}};
    for (const Case& c : cases)
    {
        // The unit belongs to army 1, so the dispatcher does not skip the order as an echo.
        CUnitAI* unit = AddFieldedUnit(1, c.card, 12000.0f, 12000.0f);
        Deliver(BattleOrder(2096, 1, unit->GetUnitIndex(), c.first, 600, 0));
        bool found = false;
        // All the unit's actions are searched, because the special need not be the current one.
        for (int i = 0; i < unit->GetActionCount(); ++i)
            if (const UnitAction* action = unit->GetActionAt(i); action != nullptr && action->code == c.code)
            {
                found = true;
                EXPECT_EQ(action->p1, c.param1) << c.card << " " << c.first;
            }
        EXPECT_TRUE(found) << c.card << " " << c.first << " current " << unit->GetCurrentActionCode();
    }
}

// The mirror of the earlier siege test, with a building from the player's own list. The event
// values differ accordingly: 3 when the enemy besieges or takes it, 2 when the own army wins it
// back.
TEST_F(BattleCommandTest, AnOwnBuildingTakenAndRetakenSoundsEachCaptureAndTellsTheHud)
{
    BUILDING* building = mWorld->SpawnBuilding(kHutType, 14, 14, 0, 700, 0, 0);
    ASSERT_NE(building, nullptr);
    building->previousPossessor = -1;
    building->possessedBy = 0;
    auto siege = [](uint8_t troopOwner, uint8_t possessor) { return BattleSiege(700, 0, troopOwner, possessor, 1, 2); };
    struct Step
    {
        uint8_t troopOwner;
        uint8_t possessor;
        int16_t event;
        int32_t value;
        // Whether the change is reported as a loss to the enemy. It is compared for captures only,
        // since a siege alone changes no holder.
        bool toldHud;
    } steps[] = {
        {1, 0, 3017, 3, false},  // the enemy sieges an own building
        {1, 1, 3018, 3, true},   // and takes it
        {0, 0, 3018, 2, false},  // the own army takes it back
    };
    // Each step starts from the possessor the previous one left, so the order matters; only the
    // recorded events and changes are cleared.
    for (const Step& step : steps)
    {
        mDisplay.mEvents.clear();
        mMode.mBuildingsChanged.clear();
        Deliver(siege(step.troopOwner, step.possessor));
        ASSERT_EQ(mDisplay.mEvents.size(), 1u) << step.event << " " << step.value;
        EXPECT_EQ(mDisplay.mEvents[0].mId, step.event);
        EXPECT_EQ(mDisplay.mEvents[0].mFirst, step.value);
        if (step.event == 3018)
        {
            ASSERT_EQ(mMode.mBuildingsChanged.size(), 1u);
            EXPECT_EQ(mMode.mBuildingsChanged[0].second, step.toldHud) << step.value;
        }
    }
    EXPECT_EQ(building->possessedBy, 0);
}
} // namespace
