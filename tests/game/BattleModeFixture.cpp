/*
 * Drives a battle mode by hand: scripted messages and client states go in, time moves when a test
 * steps it, and what comes out is recorded. RunTo chains these, giving the client what each
 * connection state waits for, stepping, and asserting the state reached before going on. The
 * client's own messages collect in mSent and the world's requests in mClient.mSent, which the
 * request helpers filter by id. The world must exist before the mode, and the mode must go before
 * the network and the world are torn down.
 */
#include "tests/game/BattleModeFixture.h"

#include "corvalib/Io/WInput.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CVeskGame.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "tests/kit/NetBody.h"

#include <cstring>

void BattleModeFixture::SetUp()
{
    BattleWorldFixture::SetUp();
    WNetStartUp();
    mBattle = std::make_unique<TestBattle>();
    mBattle->SetSuperCommander(&mApp);
    mBattle->SetHudLink(&mHud);
    mBattle->SetScreensLink(&mScreens);
    ASSERT_EQ(gVeskBattle, mBattle.get());
    ASSERT_NE(gBattleNetIO, nullptr);
}

void BattleModeFixture::TearDown()
{
    // The mode goes first, so the checks below see whether its end cleared the globals and emptied
    // the unit lists.
    mBattle.reset();
    EXPECT_EQ(gVeskBattle, nullptr);
    EXPECT_EQ(gBattleNetIO, nullptr);
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_TRUE(gActiveUnitList.empty() && gReserveUnitList.empty() && gLostUnitList.empty());
    gBattleClientGone = false;
    ResetLoading();
    WNetShutDown();
    BattleWorldFixture::TearDown();
}

void BattleModeFixture::Restart()
{
    mBattle.reset();
    gBattleClientGone = false;
    ResetLoading();
    // Set once RunTo has given the world away. A world still held in mWorld was never handed over
    // and serves the new mode as it is.
    if (mBattleWorld)
    {
        mBattleWorld = nullptr;
        BuildWorld();
    }
    mSent.clear();
    // Points into the old mode's connection, so it must not outlive that mode; Connect sets it
    // again.
    mConnection = nullptr;
    mApp.mCommands.clear();
    mHud = RecordingBattleHud();
    mScreens = RecordingBattleScreens();
    mTime = 0.0f;
    mBattle = std::make_unique<TestBattle>();
    mBattle->SetSuperCommander(&mApp);
    mBattle->SetHudLink(&mHud);
    mBattle->SetScreensLink(&mScreens);
}

void BattleModeFixture::Connect()
{
    auto connection = std::make_unique<ScriptedNetCon>(mSent);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty. The node owns
    // the connection from then on.
    mConnection = connection.get();
    gBattleNetIO->GetNode()->AddConnection(std::move(connection));
}

bool BattleModeFixture::Step(float seconds)
{
    mTime += seconds;
    // The global and the argument get the same value, so code reading either sees one frame
    // length.
    gFrameDeltaSeconds = seconds;
    return mBattle->UpdateConnection(seconds);
}

void BattleModeFixture::Run(float seconds, float frame, const std::function<void(float)>& each)
{
    const float end = mTime + seconds;
    // Half a frame of slack absorbs rounding: 1 second in frames of 0.1 gives ten steps, whether
    // the sum ends just under or just over 1. A callback may also end the run by resetting the
    // mode.
    while (mTime + frame / 2.0f < end && mBattle)
    {
        Step(frame);
        if (each)
            each(mTime);
    }
}

void BattleModeFixture::Feed(const std::vector<uint8_t>& body)
{
    mConnection->Feed(body);
}

void BattleModeFixture::RunTo(int32_t state)
{
    Connect();
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kLoggingIn);
    gBattleNetIO->SetState(kBattleStateLoggedIn);
    Step();
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kBattleInfo);
    if (state == CVeskBattle::kBattleInfo)
        return;
    // Ownership leaves the fixture here: mWorld is empty afterwards, and tests reach the world
    // through mBattleWorld.
    mBattleWorld = mWorld.release();
    gBattleNetIO->SetWorld(mBattleWorld);
    gBattleNetIO->SetState(kBattleStateLoaded);
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kBuildings);
    if (state == CVeskBattle::kBuildings)
        return;
    // Both armies' messages are fed before the one step that moves the machine on.
    for (uint16_t army = 0; army < 2; ++army)
        Feed(NetBody(PACKET_ID_BUILDINGINFO).U16(army).U16(0).Get());
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kBuildingDisplay);
    if (state == CVeskBattle::kBuildingDisplay)
        return;
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kWaitingPlayers);
    if (state == CVeskBattle::kWaitingPlayers)
        return;
    Feed(NetBody(PACKET_ID_PLAYERSREADY).Get());
    Step();
    ASSERT_EQ(mBattle->GetConnectState(), CVeskBattle::kRunning);
}

void BattleModeFixture::StartBattle()
{
    mBattle->OnGameStart();
}

std::vector<uint32_t> BattleModeFixture::ClientSentIds() const
{
    return SentMessageIds(mSent);
}

std::vector<uint32_t> BattleModeFixture::RequestIds() const
{
    std::vector<uint32_t> ids;
    // A message's id is its first four bytes.
    for (const auto& message : mClient.mSent)
        ids.push_back(U32At(message, 0));
    return ids;
}

int BattleModeFixture::CountRequests(uint32_t id) const
{
    int count = 0;
    for (uint32_t each : RequestIds())
        count += each == id ? 1 : 0;
    return count;
}

std::vector<std::vector<uint8_t>> BattleModeFixture::Requests(uint32_t id) const
{
    std::vector<std::vector<uint8_t>> out;
    for (const auto& message : mClient.mSent)
        if (U32At(message, 0) == id)
            out.push_back(message);
    return out;
}

void BattleModeFixture::Key(int type, int code)
{
    WInputEventData data;
    data.mCode = code;
    mBattle->HandleInputEvent(type, data);
}

std::vector<int16_t> BattleModeFixture::RequestUnits(uint32_t id) const
{
    std::vector<int16_t> units;
    // The unit index is a signed 16-bit value at byte 10.
    for (const auto& message : Requests(id))
        units.push_back(S16At(message, 10));
    return units;
}
