// The battle mode's connection machine, frame by frame on the test clock: connecting, logging in,
// the battle information, the buildings, waiting for the players, the start and a lost
// connection. Every failure shows its message, returns to the domain (1052) and leaves no
// loading section open.
#include "tests/game/BattleModeFixture.h"

#include "corvalib/Io/WInput.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/game/LoadingDepth.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetBody.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using BattleConnectionTest = BattleModeFixture;
// A frame time a float holds exactly: a timer reaches 0 exactly and runs out one frame later.
constexpr float kFine = 1.0f / 64.0f;

// The times at which the lobby showed `key`.
struct TextTimes
{
    std::vector<float> mTimes;
    // Index of the first lobby text not yet looked at. It carries over between calls, so a text
    // counts once although the list keeps growing. Use a new TextTimes after a restart, as an
    // index past the end of a shorter list would skip texts.
    size_t mSeen = 0;
    // Meant to be called after each frame: every new text equal to `key` is noted with that
    // frame's time, so the same text shown twice in one frame gives two entries.
    void Take(const RecordingBattleScreens& screens, const char* key, float time)
    {
        for (; mSeen < screens.mLobbyTexts.size(); ++mSeen)
            if (screens.mLobbyTexts[mSeen] == key)
                mTimes.push_back(time);
    }
};

// Checks the number of attempts first, then each time to within `frame` seconds. The ASSERT leaves
// only this helper, so the calling test still goes on to its other checks.
void ExpectTimes(const std::vector<float>& times, const std::vector<float>& expected, float frame)
{
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], expected[i], frame) << "attempt " << i;
}

// The end state every failure shares. The command count covers everything recorded so far, so a
// test that runs several cases has to call Restart between them for the 1 to hold.
void ExpectLeftForDomain(const TestBattle& battle, const CommandRecorder& app)
{
    EXPECT_EQ(battle.GetConnectState(), CVeskBattle::kFailed);
    EXPECT_EQ(std::count(app.mCommands.begin(), app.mCommands.end(), CVeskBattle::kCommandDomainMode), 1);
    EXPECT_FALSE(IsLoading());
    EXPECT_FALSE(gKeyboardInputBlocked);
    EXPECT_FALSE(gMouseInputBlocked);
}
} // namespace

TEST_F(BattleConnectionTest, AServerThatNeverAnswersIsTriedAtOneFourAndSevenSecondsThenGivenUp)
{
    TextTimes attempts;
    // Running to 12 s leaves five seconds after the third attempt, so a fourth one at the same 3 s
    // spacing would show up as a wrong count. Each timer runs out one frame late, which puts the
    // third attempt about three frames behind; the tolerance is four.
    Run(12.0f, kFine, [&](float time) { attempts.Take(mScreens, "$Loading.Connecting To Battle", time); });
    ExpectTimes(attempts.mTimes, {1.0f, 4.0f, 7.0f}, 4 * kFine);
    EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Error.Disconnect | $Error.BS Disconnect"});
    ExpectLeftForDomain(*mBattle, mApp);
}

TEST_F(BattleConnectionTest, ALoginThatNeverCompletesIsRetriedEveryThreeSecondsWithoutLimit)
{
    UserInfo user{};
    NationInfo nation{};
    nation.mUIDcode = 77;
    // The guards are declared after `user` and `nation` and so are destroyed before them: the
    // globals get their old values back while the two locals still exist.
    ScopedGlobal<UserInfo*> userGlobal(gUserInfo);
    ScopedGlobal<NationInfo*> nationGlobal(gpCurrNationRef);
    gUserInfo = &user;
    gpCurrNationRef = &nation;
    Connect();
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kLoggingIn);
    EXPECT_EQ(mScreens.mLobbyTexts.back(), "$Loading.Connection Success");
    TextTimes logins;
    Run(60.0f, kFine, [&](float time) { logins.Take(mScreens, "$Loading.Logging In", time); });
    // Twenty logins span 19 gaps of 3 s and a frame each, about 57.3 s. The next would come after
    // some 60.3 s, just past the end of the run.
    ASSERT_EQ(logins.mTimes.size(), 20u);
    for (size_t i = 1; i < logins.mTimes.size(); ++i)
        EXPECT_NEAR(logins.mTimes[i] - logins.mTimes[i - 1], 3.0f, 2 * kFine);
    const std::vector<uint32_t> ids = ClientSentIds();
    // Each "Logging In" text must go with exactly one request, so a retry that only changed the
    // text, or one sent silently, fails here.
    EXPECT_EQ(static_cast<size_t>(std::count(ids.begin(), ids.end(), PACKET_ID_LOGIN_REQUEST)), logins.mTimes.size());
    EXPECT_TRUE(mBattle->mBoxes.empty());
    EXPECT_EQ(mBattle->GetConnectState(), CVeskBattle::kLoggingIn);
    EXPECT_FALSE(IsLoading());
}

TEST_F(BattleConnectionTest, ARefusedLoginShowsItsReasonAndReturnsToTheDomain)
{
    const struct
    {
        int32_t mClientState;
        const char* mBox;
    } kCases[] = {
        {kBattleStateBadCookie, "$Error.Error | $Error.Could Not Login"},
        {kBattleStateBadVersion, "$Error.Error | $Error.Bad Version"},
        {kBattleStateGameNotFound, "$Error.Error | $Error.Could not Enter"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mBox);
        // A new battle for each case: the box list is compared whole and the domain command must
        // be counted once, so nothing may be left from the case before.
        Restart();
        Connect();
        Step();
        // Sets the client's state directly, in place of a server's refusal; the next frame has to
        // notice it.
        gBattleNetIO->SetState(c.mClientState);
        // Step returns true for the frame that handles the failure and false for the frames after
        // it.
        EXPECT_TRUE(Step());
        EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{c.mBox});
        ExpectLeftForDomain(*mBattle, mApp);
        // The machine stays failed: no second box, no second way out.
        EXPECT_FALSE(Step());
        EXPECT_EQ(mBattle->mBoxes.size(), 1u);
    }
}

TEST_F(BattleConnectionTest, EachRequestingStepGivesUpAfterItsOwnNumberOfTries)
{
    struct Case
    {
        const char* mName;
        uint32_t mRequest;         // the request repeated
        // The first request goes out 0.1 s into the step, then one every 10 s (four tries) or
        // every 5 s (five tries).
        std::vector<float> mTimes; // seconds after the step began
        const char* mBox;
    };
    const Case kCases[] = {
        {"battle information", PACKET_ID_REQGAMEINFO, {0.1f, 10.1f, 20.1f, 30.1f}, "$Error.Error | $Error.Bad Battle Info"},
        {"buildings", PACKET_ID_REQBUILDINGINFO, {0.1f, 5.1f, 10.1f, 15.1f, 20.1f},
         "$Error.Error | $Error.Bad Building Info"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        Restart();
        const bool buildings = c.mRequest == PACKET_ID_REQBUILDINGINFO;
        RunTo(buildings ? CVeskBattle::kBuildings : CVeskBattle::kBattleInfo);
        // Army 1's buildings come; army 0's never do.
        if (buildings)
            Feed(NetBody(PACKET_ID_BUILDINGINFO).U16(1).U16(0).Get());
        const float start = mTime;
        // Drops what was sent on the way to this step, so that only requests made from `start` on
        // are counted.
        mSent.clear();
        std::vector<float> times;
        // 60 s is well past the last expected try (30.1 s and 20.1 s), so one request too many
        // would show up in the count.
        Run(60.0f, kFine, [&](float time) {
            const std::vector<uint32_t> ids = ClientSentIds();
            // The ids are the whole list since the clear, not just this frame's. Starting at
            // times.size() adds one entry for each request not yet timed: with two noted and three
            // sent, one time is added.
            for (size_t i = times.size(); i < static_cast<size_t>(std::count(ids.begin(), ids.end(), c.mRequest)); ++i)
                times.push_back(time - start);
        });
        ExpectTimes(times, c.mTimes, 6 * kFine);
        EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{c.mBox});
        ExpectLeftForDomain(*mBattle, mApp);
    }
}

TEST_F(BattleConnectionTest, WaitingForThePlayersGivesUpAtTheHundredthWait)
{
    RunTo(CVeskBattle::kWaitingPlayers);
    mSent.clear();
    const float start = mTime;
    // The 600 s limit only matters if the machine never gives up: the test then fails instead of
    // looping for ever. The expected end is at about 495 s.
    while (mBattle->mBoxes.empty() && mTime - start < 600.0f)
        Step(kFine);
    // The first wait starts a frame in, then one per 5 s (and a frame); the hundredth gives up.
    EXPECT_NEAR(mTime - start, 0.1f + 99 * 5.0f, 102 * kFine);
    const std::vector<uint32_t> ids = ClientSentIds();
    // The hundredth wait still sends its request before the battle is given up, hence 100 and not
    // 99.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), PACKET_ID_REQPLAYERSREADY), 100);
    EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Error.Error | $Error.Timed Out Others"});
    ExpectLeftForDomain(*mBattle, mApp);
}

TEST_F(BattleConnectionTest, TheRoadToARunningBattleFillsTheReserveAndClosesTheLobby)
{
    // Only army 0's units belong in the reserve, in the order they were added. The unit of army 1
    // is there to show that it is left out.
    CUnitAI* own[2] = {AddUnit(0, kMeleeCard), AddUnit(0, kRangedCard)};
    AddUnit(1, kMeleeCard);
    // Blocked beforehand, so that the checks below prove the start of the battle releases the
    // input; with both flags false from the outset they would pass anyway.
    gKeyboardInputBlocked = gMouseInputBlocked = true;
    RunToBattle();
    ASSERT_EQ(gReserveUnitList.size(), 2u);
    EXPECT_EQ(gReserveUnitList[0].mUnit, own[0]);
    EXPECT_EQ(gReserveUnitList[1].mUnit, own[1]);
    EXPECT_EQ(gReserveUnitList[1].mCardId, own[1]->GetCardId());
    EXPECT_EQ(mBattle->GetClientObject(), mBattleWorld);
    EXPECT_EQ(mBattleWorld->GetLinks().mMode, static_cast<IBattleModeLink*>(mBattle.get()));
    // Connected and logged in (3 each) and a battle without buildings (9 at once), then the wait.
    const std::vector<std::string> expected = {"$Loading.Connection Success", "$Loading.Login Success"};
    // Keeps the first appearance of each expected text and ignores all others. Repeats do no harm,
    // but a missing text or a swapped order fails.
    std::vector<std::string> seen;
    for (const std::string& text : mScreens.mLobbyTexts)
        if (std::find(expected.begin(), expected.end(), text) != expected.end() &&
            std::find(seen.begin(), seen.end(), text) == seen.end())
            seen.push_back(text);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(mScreens.mLobbyClosed, 1);
    EXPECT_TRUE(mHud.mHudShown);
    EXPECT_EQ(mHud.LastPanel(), 2);
    EXPECT_FALSE(gKeyboardInputBlocked);
    EXPECT_FALSE(gMouseInputBlocked);
    EXPECT_FALSE(IsLoading());
    EXPECT_TRUE(mBattle->mBoxes.empty());
    float progress = 0.0f;
    EXPECT_FALSE(mBattle->GetLobbyProgress(progress)) << "no lobby once the battle runs";
}

TEST_F(BattleConnectionTest, ABattleWithoutBuildingsStillAdvancesTheLobbyByNine)
{
    RunTo(CVeskBattle::kBuildingDisplay);
    const float before = mBattle->GetLobbyPercent();
    Step();
    EXPECT_FLOAT_EQ(mBattle->GetLobbyPercent() - before, 9.0f);
    // 3 for the connection and 3 for the login, so the lobby stands at 15 after the step.
    EXPECT_FLOAT_EQ(before, 6.0f);
}

TEST_F(BattleConnectionTest, ALostConnectionWhileRunningIsShownOnceAndLeavesOnce)
{
    RunToBattle();
    gBattleNetIO->SetState(kBattleStateLost);
    EXPECT_TRUE(Step());
    EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Error.Error | $Error.BS Disconnect"});
    // The client still reports the lost connection during these frames; the machine must not react
    // to it again.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(mBattle->mBoxes.size(), 1u);
    ExpectLeftForDomain(*mBattle, mApp);
}

TEST_F(BattleConnectionTest, TimedOutOthersReturnsToTheDomainOnlyBeforeTheBattleRuns)
{
    mBattle->OnOthersTimedOut();
    EXPECT_EQ(mBattle->mBoxes, std::vector<std::string>{"$Battle.End of Game | $Error.Timed Out Others"});
    EXPECT_EQ(mApp.mCommands, std::vector<int>{CVeskBattle::kCommandDomainMode});

    Restart();
    RunToBattle();
    mBattle->OnOthersTimedOut();
    // Restart emptied the list, so this one box is new: a running battle still shows the message
    // but sends no command.
    EXPECT_EQ(mBattle->mBoxes.size(), 1u);
    EXPECT_TRUE(mApp.mCommands.empty());
}

TEST_F(BattleConnectionTest, TheStartAreaFollowsTheScenarioAndFallsBackToThePlayableArea)
{
    CMap map;
    // 80 by 80 cells inside a border of 10, which makes the playable area run from 10 to 90. The
    // raid area lies 5 further in on each side, 15 to 85.
    ASSERT_TRUE(map.SetSize(80, 80, 10));
    const MapArea start{20, 20, 30, 30, 'STRT'};
    const MapArea startTwo{60, 60, 70, 70, 'STR2'};
    const MapArea playable{10, 10, 90, 90, 0};
    const MapArea raid{15, 15, 85, 85, 0};
    struct Case
    {
        uint32_t mScenario;
        int32_t mArmy;
        int32_t mSlot;
        bool mWithAreas;
        MapArea mExpected;
    };
    // With both areas on the map, army 1 starts in STR2 under P001 but in STRT under Q001. RAID
    // and SKRM pass over the map's areas; SKRM gives a quarter of the playable area, split at 10 +
    // 80 / 2 = 50.
    const Case kCases[] = {
        {'P001', 1, 1, true, startTwo},  {'P001', 0, 0, true, start},  {'P001', 1, 1, false, playable},
        {'Q001', 1, 1, true, start},     {'Q001', 0, 0, false, playable}, {'RAID', 0, 0, true, raid},
        {'SKRM', 0, 3, true, {10, 10, 50, 50, 0}}, {'SKRM', 1, 1, true, {50, 50, 90, 90, 0}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.mScenario << " army " << c.mArmy << " areas " << c.mWithAreas);
        // The map is shared by all cases, so the areas of the one before have to go first.
        map.GetAreas().clear();
        if (c.mWithAreas)
            map.GetAreas() = {start, startTwo};
        const MapArea area = CVeskBattle::ChooseStartArea(c.mScenario, c.mArmy, c.mSlot, map);
        // Only the corners are compared; the tag of the returned area is not checked.
        EXPECT_EQ(area.mX1, c.mExpected.mX1);
        EXPECT_EQ(area.mY1, c.mExpected.mY1);
        EXPECT_EQ(area.mX2, c.mExpected.mX2);
        EXPECT_EQ(area.mY2, c.mExpected.mY2);
    }
}

TEST_F(BattleConnectionTest, TheBuildingsArePlacedInTheirArmysColourAndBlockTheirGround)
{
    RunTo(CVeskBattle::kBuildings);
    // Army 1: two towers; army 0 (the player's): none.
    NetBody towers(PACKET_ID_BUILDINGINFO);
    towers.U16(1).U16(2);
    // Two towers at (10, 10) and (20, 10). The last field, 100 + x, gives them the ids 110 and
    // 120, which tells them apart below.
    for (uint8_t x : {10, 20})
        towers.U8(static_cast<uint8_t>(kArcherTowerType)).U8(x).U8(10).U8(0).U32(500).U32(0).U32(100u + x);
    // Army 0 has to report too, even with a count of 0: the step waits until both armies' lists
    // are in.
    Feed(NetBody(PACKET_ID_BUILDINGINFO).U16(0).U16(0).Get());
    Feed(towers.Get());
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kBuildingDisplay);
    const float before = mBattle->GetLobbyPercent();
    Step();
    EXPECT_FLOAT_EQ(mBattle->GetLobbyPercent() - before, 9.0f) << "9 shared out over the buildings";
    ASSERT_EQ(mDisplay.mShownBuildings.size(), 2u);
    EXPECT_EQ(mDisplay.mShownBuildings[0].first->UID, 110u);
    EXPECT_TRUE(IsCellBlocked(mBattleWorld->GetMap(), 10, 10, false));
    EXPECT_TRUE(IsCellBlocked(mBattleWorld->GetMap(), 20, 10, false));
    // A cell midway between the towers stays free, so the blocking is limited to the ground near
    // each tower.
    EXPECT_FALSE(IsCellBlocked(mBattleWorld->GetMap(), 15, 10, false));
}

TEST_F(BattleConnectionTest, TheStartAreaIsOutlinedOnTheGround)
{
    ScopedGlobal<CTerrainDisplay*> savedDisplay{gTerrainDisplay};
    CTerrainDisplay display;
    // Has to be in place before the battle is run up, because the outline is laid on the way
    // there.
    gTerrainDisplay = &display;
    RunToBattle();
    const MapArea area = mBattle->GetStartArea();
    // At least one inner cell across; without it the unsigned count below would be zero or wrap
    // round to a huge number.
    ASSERT_LT(area.mX1 + 1, area.mX2);
    ASSERT_NE(display.GetBorderList(0), nullptr);
    ASSERT_NE(display.GetBorderList(1), nullptr);
    // Two decals per inner cell of each side: along x on the top and bottom rows, along y on the
    // left and right columns.
    std::vector<std::pair<float, float>> across;
    for (const OverlayEntry& entry : display.GetBorderList(0)->mEntries)
        across.emplace_back(entry.mX / 1000.0f, entry.mY / 1000.0f);
    // For both rows together: an area from x 20 to 30 has 9 inner cells, so 18 entries.
    EXPECT_EQ(across.size(), 2u * static_cast<size_t>(area.mX2 - area.mX1 - 1));
    for (const auto& [x, y] : across)
    {
        // Strictly between the corners, as the corner columns get no decal in this list.
        EXPECT_TRUE(x > area.mX1 && x < area.mX2) << x;
        EXPECT_TRUE(y == area.mY1 || y == area.mY2) << y;
    }
    EXPECT_EQ(display.GetBorderList(1)->mEntries.size(), 2u * static_cast<size_t>(area.mY2 - area.mY1 - 1));
}
