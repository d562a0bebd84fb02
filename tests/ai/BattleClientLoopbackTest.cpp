// The battle client against a fake battle server over the network: login replies, the game info
// loaded and its progress report, players ready, buildings, keep-alive pings and relayed orders.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattleGameInfo.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/FakeBattleServer.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/NetPump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

BattleGameInfo Skirmish()
{
    BattleGameInfo info;
    info.mCommandPointLimit = 40;
    info.mScenarioId = 0x534B524D; // 'SKRM'
    info.mOwnArmy = 0;
    for (uint32_t k = 0; k < 2; ++k)
    {
        BattleGameInfoArmy army;
        army.mTeam = k + 1;
        army.mFactionFlags = 1;
        army.mName = k == 0 ? "Own" : "Realm";
        BattleGameInfoUnit unit;
        unit.mCardId = kMeleeCard;
        unit.mTroops = 5;
        army.mUnits.push_back(unit);
        info.mArmies.push_back(army);
    }
    return info;
}

class BattleLoopbackTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        mArmies = {};
        mWorld.reset();
        ResetBattleClientGlobals();
        std::memcpy(mUser.mCookie, kCookie, sizeof(kCookie));
        gUserInfo = &mUser;
        mNation.ClearRecord();
        mNation.mUIDcode = 4321;
        gpCurrNationRef = &mNation;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Battle, mServer.GetPort());
        mClient = std::make_unique<CBattleNetIOClient>("127.0.0.1");
        gBattleNetIO = mClient.get();
        mClient->SetModeLink(&mMode);
        mMode.mHasLobby = true;
        ASSERT_TRUE(mClient->Connect());
        mPump.Add(mServer).Add([this] { mClient->Update(mFrameTime, false); }, [this] { return mClient->GetNode(); });
        ASSERT_TRUE(mPump.RunUntil([this] { return mServer.GetOpenCount() == 1 && mClient->IsConnected(); }));
    }
    void TearDown() override
    {
        gBattleNetIO = nullptr;
        mClient.reset();
        ResetBattleClientGlobals();
        ResetLoading();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Battle, 0);
        BattleWorldFixture::TearDown();
    }
    void LogIn()
    {
        mClient->RequestLogin();
        ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoggedIn; }));
    }
    void Deliver(const std::vector<uint8_t>& body)
    {
        ASSERT_TRUE(mServer.SendBody(mServer.GetFirstOpenSlot(), body));
        mPump.RunFrames(20);
    }

    static constexpr uint32_t kCookie[4] = {1, 2, 3, 4};
    UserInfo mUser;
    NationInfo mNation;
    FakeBattleServer mServer;
    std::unique_ptr<CBattleNetIOClient> mClient;
    NetPump mPump;
    float mFrameTime = kFrame;
};

TEST_F(BattleLoopbackTest, LoginRepliesAndRefusalsSetTheirStates)
{
    LogIn();
    struct Case
    {
        std::vector<uint8_t> reply;
        int32_t state;
    } cases[] = {
        {NetBody(7).U32(1), kBattleStateBadVersion}, {NetBody(7).U32(0), kBattleStateLoggedIn},
        {NetBody(7).U32(2), kBattleStateBadCookie},  {NetBody(7).U32(9), kBattleStateGameNotFound},
        {NetBody(2000), kBattleStateBadVersion},     {NetBody(2001), kBattleStateBadCookie},
        {NetBody(2003), kBattleStateGameNotFound},
    };
    for (const Case& c : cases)
    {
        Deliver(c.reply);
        EXPECT_EQ(mClient->GetState(), c.state) << BytesReadU32(c.reply.data());
    }
}

TEST_F(BattleLoopbackTest, TheGameInfoLoadsAndTheServerHearsTheProgress)
{
    LogIn();
    mServer.SetGameInfo(WriteBattleGameInfo(Skirmish()));
    mServer.SetBuildings(1, {{kHutType, 10, 12, 1, 50, 0, 42}});
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    ASSERT_TRUE(mPump.RunUntil([this] { return !mServer.GetReceivedWithId(2009).empty(); }));
    const FakeServerMessage report = mServer.GetReceivedWithId(2009).back();
    const auto progress = report.GetBody();
    ASSERT_EQ(progress.size(), static_cast<size_t>(kLoadProgressSize));
    EXPECT_FLOAT_EQ(BytesReadF32(progress.data() + 8), mMode.mLobbyProgress);
    ASSERT_NE(mClient->GetWorld(), nullptr);
    EXPECT_EQ(mClient->GetWorld()->GetArmyCount(), 2);

    mClient->RequestPlayersReady();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->ArePlayersReady(); }));
    mClient->RequestBuildingInfo(1);
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->HasBuildingInfo(1); }));
    EXPECT_NE(mClient->GetWorld()->FindBuilding(42), nullptr);
    const FakeServerMessage request = mServer.GetReceivedWithId(2010).back();
    EXPECT_EQ(request.GetBody().size(), 8u);
}

TEST_F(BattleLoopbackTest, PingsAreAnsweredAndTwentyIdleSecondsSendOnePing)
{
    LogIn();
    Deliver(NetBody(5));
    ASSERT_TRUE(mPump.RunUntil([this] { return !mServer.GetReceivedWithId(6).empty(); }));
    mServer.ClearReceived();
    mFrameTime = 0.0f;
    mClient->Update(19.9f, false);
    mClient->Update(0.2f, false);
    mClient->Update(0.2f, false);
    mPump.RunFrames(20);
    EXPECT_EQ(mServer.GetReceivedWithId(5).size(), 1u);
    // A request resets the clock.
    mClient->Update(19.0f, false);
    mClient->RequestPlayersReady();
    mClient->Update(2.0f, false);
    mPump.RunFrames(20);
    EXPECT_EQ(mServer.GetReceivedWithId(5).size(), 1u);
}

TEST_F(BattleLoopbackTest, TheServersOrdersReachTheUnitsOfOtherArmies)
{
    LogIn();
    mServer.SetGameInfo(WriteBattleGameInfo(Skirmish()));
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    CUnitAI* realm = mClient->GetWorld()->FindUnit(1, 0);
    ASSERT_NE(realm, nullptr);
    realm->SetInReserve(false);
    realm->SetCommandable(true);
    Deliver(NetBody(2061).U32(0).U16(1).U16(0).U32(0).U32(0).U32(0).U16(1).U8(0).U8(0).F32(5000.0f).F32(5000.0f));
    EXPECT_TRUE(realm->HasAction(3));
}
} // namespace
