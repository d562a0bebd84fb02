// A whole battle against the local test realm: logged in through its login server, a battle
// begun at its finder, the battle client connected to the address the finder named, the battle
// loaded and started, the opponent's attack relayed, troops dying and the results ending the
// battle with the record filled.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/BattleListing.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "corvalib/Net/WNetNode.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/RealmLogIn.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestRealm.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Time step in seconds for the log-in helper and both clients' updates. It does not move the
// realm's battle clock, which follows mNow alone.
constexpr float kFrame = 1.0f / 60.0f;

// Two armies of one unit each, 9,000 - 5,000 = 4,000 units apart along x: five troops for army 0,
// which the test plays, against two for army 1, which the realm plays. The battle test's expected
// counts and times rest on these numbers, so they change together.
BattleScenario FixtureBattle()
{
    BattleScenario battle;
    battle.mScenarioId = 0x534B524D; // 'SKRM'
    battle.mMapId = 0x4D415030;
    battle.mArmies = {{1, {5000.0f, 5000.0f}, "Player"}, {2, {9000.0f, 5000.0f}, "Realm"}};
    battle.mUnits = {{0, kMeleeCard, 5, 1}, {1, kMeleeCard, 2, 1}};
    return battle;
}

// The finder's dialog as far as beginning a battle needs: the battle created and the address
// the finder names for it (dotted, "" until then).
class BeginBattleDialog final : public IBattleFinderDialog
{
public:
    // Registers through the global because the finder client is handed no dialog. As a member of
    // the fixture, the dialog is in place before SetUp and goes only after TearDown.
    BeginBattleDialog() { gBattleFinderDialog = this; }
    ~BeginBattleDialog() override { gBattleFinderDialog = nullptr; }
    void UpdateBattleEntry(const uint8_t*) override {}
    void FillBattleList() override {}
    void RemoveBattle(int32_t) override {}
    int32_t GetJoinedBattleId() const override { return 0; }
    void SetCurrentBattle(const BattleListing* listing) override
    {
        mCurrent = listing != nullptr ? std::optional<BattleListing>(*listing) : std::nullopt;
    }
    BattleListing* GetCurrentBattle() override { return mCurrent ? &*mCurrent : nullptr; }
    void OnJoinResult(int32_t, bool, int32_t) override {}
    void OnBattleCreated(bool, int32_t) override {}
    void RefreshLobbyButtons(int32_t) override {}
    void Close(int32_t) override {}
    void OnBeginBattleFailed(int32_t) override {}
    void OnBeginBattle(int32_t, uint32_t address) override
    {
        mAddress = std::to_string(address & 0xFF) + "." + std::to_string((address >> 8) & 0xFF) + "." +
                   std::to_string((address >> 16) & 0xFF) + "." + std::to_string(address >> 24);
    }
    void UpdateBattleLatency(int32_t, int32_t, int32_t) override {}
    void ShowBattleInfo() override {}
    void JoinSelectedBattle(int32_t) override {}
    void SetSelectedBattleId(int32_t) override {}
    void SetListReceived() override {}
    bool IsBusy() const override { return false; }

    std::optional<BattleListing> mCurrent;
    std::string mAddress;
};

// Holds the test realm, the player's log-in and both clients for one battle. Everything runs on
// the pump: a test sends a request, then runs the pump until the answer shows in a client, the
// dialog or the mode link.
class RealmBattleTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        mArmies = {};
        mWorld.reset();
        ResetBattleClientGlobals();
        ResetPlayerStats();
        WNetStartUp();
        mRealm = std::make_unique<TestRealm>(TestRealmPorts{}, [](const std::string&) {});
        ASSERT_TRUE(mRealm->IsListening());
        mRealm->GetBattleServer().SetScenario(FixtureBattle());
        // The battle server reads mNow instead of a real clock: however long the pump runs, a
        // walk, a countdown or an update falls due only when a test moves mNow.
        mRealm->GetBattleServer().SetClock([this] { return mNow; });
        const TestRealmPorts ports = mRealm->GetPorts();
        // The clients are constructed with a host but no port, so these overrides lead them to the
        // realm. They are static and outlast the test, which is why TearDown sets them back to 0.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, ports.mLogin);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::BattleFinder, ports.mFinder);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Battle, ports.mBattle);
        gUserInfo = &mUser;
        mNation.ClearRecord();
        mNation.mUIDcode = 101;
        gpCurrNationRef = &mNation;
        // One round serves the realm, then runs each step. The loop walks mSteps itself, so a step
        // must not add to the list or clear it; the tests do that between pump runs.
        mPump.Add([this] {
            mRealm->Service();
            for (const auto& step : mSteps)
                step();
        });
        ASSERT_TRUE(LogInDemoAccount(mPump, mSteps, mUser, kFrame));
    }
    void TearDown() override
    {
        // Steps go first, as they call the clients through the fixture. Each global is cleared
        // before the object it points to is destroyed, the clients go before the realm, and
        // networking is shut down only when all of them are gone.
        mSteps.clear();
        gBattleNetIO = nullptr;
        mClient.reset();
        gBattleFinderClient = nullptr;
        mFinder.reset();
        mRealm.reset();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        gRealmList.Clear();
        for (const NetClientKind kind : {NetClientKind::Login, NetClientKind::BattleFinder, NetClientKind::Battle})
            CNetIOClient::SetPortOverrideForTest(kind, 0);
        ResetBattleClientGlobals();
        ResetPlayerStats();
        ResetLoading();
        WNetShutDown();
        BattleWorldFixture::TearDown();
    }
    // The battle's host, as the finder's begin-battle names it.
    std::string BeginBattleAtTheFinder()
    {
        // A function that returns a value cannot use ASSERT, which returns without one, so the
        // waits below only note a failure and go on.
        mFinder = std::make_unique<CBattleFinderClient>("127.0.0.1", true);
        gBattleFinderClient = mFinder.get();
        mSteps.push_back([this] { mFinder->Update(kFrame); });
        EXPECT_TRUE(mPump.RunUntil([&] { return mFinder->IsConnected(); }));
        mFinder->RequestLogin(false);
        EXPECT_TRUE(mPump.RunUntil([&] { return mFinder->IsLoggedIn(); }));
        mFinder->AddBattle(1, 2, 100, 0, 0, 0, u"Skirmish", nullptr, 0);
        EXPECT_TRUE(mPump.RunUntil([&] { return mDialog.mCurrent.has_value(); }));
        const int32_t battleId = mDialog.mCurrent->GetHead().mWords[0];
        mFinder->BeginBattle(battleId);
        EXPECT_TRUE(mPump.RunUntil([&] { return !mDialog.mAddress.empty(); }));
        return mDialog.mAddress;
    }
    void SendRequest(const std::vector<uint8_t>& body) { mClient->Send(body.data(), static_cast<int32_t>(body.size())); }
    // A battle client connected to `host`, driven by the pump.
    void ConnectClient(const std::string& host)
    {
        mClient = std::make_unique<CBattleNetIOClient>(host);
        gBattleNetIO = mClient.get();
        // Both links are set before connecting, so no message can arrive without them; the tests
        // read starts, ends, timer texts and victory bars from mMode.
        mClient->SetModeLink(&mMode);
        mClient->SetDisplayLink(&mDisplay);
        ASSERT_TRUE(mClient->Connect());
        mSteps.push_back([this] { mClient->Update(kFrame, false); });
        ASSERT_TRUE(mPump.RunUntil([this] { return mClient->IsConnected(); }));
    }

    std::unique_ptr<TestRealm> mRealm;
    UserInfo mUser;
    NationInfo mNation;
    BeginBattleDialog mDialog;
    std::unique_ptr<CBattleFinderClient> mFinder;
    std::unique_ptr<CBattleNetIOClient> mClient;
    std::vector<std::function<void()>> mSteps;
    NetPump mPump;
    double mNow = 1000.0;
};

TEST_F(RealmBattleTest, ABattleBegunAtTheFinderIsFoughtToItsResults)
{
    const std::string host = BeginBattleAtTheFinder();
    ASSERT_EQ(host, "127.0.0.1");
    ConnectClient(host);
    mClient->RequestLogin();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoggedIn; }));
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    CGameClientObject* world = mClient->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetArmyCount(), 2);
    CUnitAI* own = world->FindUnit(0, 0);
    CUnitAI* opponent = world->FindUnit(1, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(opponent, nullptr);

    // The battle mode hands the units to their players when the battle starts; here from the start.
    world->SetArmiesFlag(1);
    // Deploy the own unit, then start.
    SendRequest(NetBody(2019).U32(1).U16(0).U16(0).Zeros(24));
    ASSERT_TRUE(mPump.RunUntil([&] { return !own->IsInReserve(); }));
    SendRequest(NetBody(2033).U32(2).Zeros(28));
    ASSERT_TRUE(mPump.RunUntil([&] { return mMode.mBattlesStarted == 1; }));
    ASSERT_TRUE(mPump.RunUntil([&] { return !opponent->IsInReserve(); })) << "the opponent takes the field";
    ASSERT_TRUE(mPump.RunUntil([&] { return opponent->GetTarget() == own; })) << "its attack arrives as 2065";

    // The player attacks back; both walk 4,000 units at 1,000 a second, then troops fall.
    SendRequest(NetBody(2064).U32(3).U16(0).U16(0).U32(1).U32(0).U32(0).U16(1).U8(0).U8(0).F32(9000.0f).F32(5000.0f));
    // mNow stands still during these frames, so the walk cannot end and the counts must stay at 2
    // and 5.
    mPump.RunFrames(10);
    EXPECT_EQ(opponent->GetTroopsAlive(), 2) << "no troop falls before the walk ends";
    EXPECT_EQ(own->GetTroopsAlive(), 5);
    // The walk takes 4,000 / 1,000 = 4 seconds, so 4.5 puts the clock half a second into the
    // fight: one troop down on each side, 2 to 1 and 5 to 4, as the two log lines state.
    mNow += 4.5;
    ASSERT_TRUE(mPump.RunUntil([&] { return opponent->GetTroopsAlive() < 2; })) << "troop deaths arrive";
    EXPECT_NE(ReadLog().find("Army[1]-Unit[0] has [1] troops left alive on server.\n"), std::string::npos);
    EXPECT_NE(ReadLog().find("Army[0]-Unit[0] has [4] troops left alive on server.\n"), std::string::npos)
        << "the opponent's attack kills too";
    mNow += 2.0;
    ASSERT_TRUE(mPump.RunUntil([&] { return mMode.mBattlesEnded == 1; })) << "2041 ends the battle";
    EXPECT_EQ(gPlayerStats.mArmyCount, 2);
    // Team 1 is the first value of army 0's entry in FixtureBattle; the opponent's is 2.
    EXPECT_EQ(gPlayerStats.mWinner, 1u) << "army 0's team";
    EXPECT_EQ(gPlayerStats.mExperienceGained[0], RealmBattleServer::kExperience);
    EXPECT_EQ(gPlayerStats.mPlunderGold[0], static_cast<int16_t>(RealmBattleServer::kGold));
    EXPECT_EQ(gPlayerStats.mRewardCount[0], 1u);
    EXPECT_EQ(gPlayerStats.mRewards[0][0].mKind, RealmBattleServer::kRewardItem);
    EXPECT_EQ(gPlayerStats.mUnitCount[0], 1);
    EXPECT_EQ(std::string(gPlayerStats.mUnits[0][0].mName), own->GetName());
    EXPECT_EQ(gPlayerStats.mWorld, world);
    mSteps.clear();
}

TEST_F(RealmBattleTest, ACookieTheRealmDidNotIssueIsRefused)
{
    ConnectClient(BeginBattleAtTheFinder());
    // Flipping one bit is sure to give a different cookie. It happens after the finder's log-in,
    // so only the battle log-in carries the changed one.
    mUser.mCookie[0] ^= 1;
    mClient->RequestLogin();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateBadCookie; }));
    mSteps.clear();
}

TEST_F(RealmBattleTest, TheDeploymentClockCountsDownAndStartsTheBattleAtItsEnd)
{
    ConnectClient(BeginBattleAtTheFinder());
    mClient->RequestLogin();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoggedIn; }));
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    mMode.mBattleStarted = false;
    // mNow has stood at 1000 since the fixture was made, so whenever the countdown began, exactly
    // 30 seconds have gone: 120 - 30 = 90, shown as 1:30.
    mNow += 30.0;
    ASSERT_TRUE(mPump.RunUntil([this] { return !mMode.mTimerTexts.empty(); }));
    EXPECT_EQ(mMode.mTimerTexts.back(), "1:30") << "90 of the 120 seconds left";
    EXPECT_EQ(mMode.mBattlesStarted, 0);
    // 30 + 91 = 121 seconds, just past the 120, and the test sends no start request: the server
    // starts the battle by itself.
    mNow += 91.0;
    ASSERT_TRUE(mPump.RunUntil([this] { return mMode.mBattlesStarted == 1; }));
    // Once started, the positions update (without unit records) comes every second.
    mMode.mVictoryBars.clear();
    // More than one second, so an update falls due; with the bars cleared first, a bar found now
    // came after the start.
    mNow += 1.5;
    ASSERT_TRUE(mPump.RunUntil([this] { return !mMode.mVictoryBars.empty(); }));
    mSteps.clear();
}
} // namespace
