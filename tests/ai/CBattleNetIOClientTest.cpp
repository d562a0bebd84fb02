/*
 * Drives a battle client over a scripted connection and checks the exact bytes it sends and the
 * state it ends up in. A test either feeds message bodies to the connection and runs a frame, or
 * hands a body straight to Dispatch, then reads the client's state and the list of sent bodies.
 * The client depends on a user, a nation and a battle mode, so the fixture sets these before a
 * test and takes them down in a fixed order afterwards.
 */
#include "source/sharedNetwork/CBattleNetIOClient.h"

#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScriptedNetCon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Half a second is exact in binary, so sums of frames hit whole seconds without rounding: 4 frames
// are 2 s and 40 frames are 20 s.
constexpr float kFrame = 0.5f;

// A battle mode that records what the client tells it.
class RecordingMode final : public IBattleModeLink
{
public:
    bool HasBattleStarted() const override { return false; }
    void DropUnit(CUnitAI*) override {}
    void ShowVictoryPanel(int32_t) override {}
    void ShowSurrenderTimer(float) override {}
    bool HasBattleEnded() const override { return mEnded; }
    void ConnectionLost() override { ++mLost; }
    bool GetLobbyProgress(float& progress) const override
    {
        progress = mProgress;
        return mHasLobby;
    }
    // The wait for the others timed out: this mode ends the battle there.
    void ShowTimedOut() override { mEnded = mEndOnTimeOut; }
    bool mEndOnTimeOut = false;
    bool mEnded = false;
    int mLost = 0;
    bool mHasLobby = false;
    float mProgress = 0.0f;
};

std::vector<uint8_t> Id(uint32_t id)
{
    return NetBody().U32(id);
}

// A bundle is the id, a 32-bit entry count, then for each entry a 16-bit length and its bytes.
// With two four-byte entries the count sits at offset 4, the lengths at 8 and 14, and the whole is
// 20 bytes; the tests that falsify a bundle rely on these offsets.
NetBody Bundle(const std::vector<std::vector<uint8_t>>& entries)
{
    NetBody body;
    body.U32(ID_MULTIPACKET).U32(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries)
        body.U16(static_cast<uint16_t>(entry.size())).Bytes(entry);
    return body;
}

class BattleClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memcpy(mUser.mCookie, kCookie, sizeof(kCookie));
        gUserInfo = &mUser;
        mNation.ClearRecord();
        mNation.mUIDcode = 4321;
        gpCurrNationRef = &mNation;
        mClient = std::make_unique<CBattleNetIOClient>("");
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        // The raw pointer is taken before the move, because the node owns the connection from then
        // on; mCon is good for feeding as long as the node keeps it.
        mCon = connection.get();
        mClient->GetNode()->AddConnection(std::move(connection));
        mClient->SetModeLink(&mMode);
        gBattleNetIO = mClient.get();
    }
    // The client goes before the user and nation are unset. Its destructor raises the gone flag,
    // so the globals are reset after it, or the next test would start with the flag up.
    void TearDown() override
    {
        gBattleNetIO = nullptr;
        mClient.reset();
        ResetBattleClientGlobals();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        ResetLoading();
        WNetShutDown();
    }
    // Passing false lets queued messages be dispatched; with true the clocks still run but the
    // messages stay queued.
    void Frame(float dt = kFrame) { mClient->Update(dt, false); }
    std::vector<uint8_t> LastSent() const { return mSent.empty() ? std::vector<uint8_t>{} : mSent.back().mBody; }

    static constexpr uint32_t kCookie[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    UserInfo mUser;
    NationInfo mNation;
    RecordingMode mMode;
    std::vector<ScriptedSent> mSent;
    ScriptedNetCon* mCon = nullptr;
    std::unique_ptr<CBattleNetIOClient> mClient;
};

TEST_F(BattleClientTest, RequestsHaveTheirExactBytes)
{
    mClient->RequestLogin();
    EXPECT_EQ(LastSent(), std::vector<uint8_t>(NetBody()
                                                   .U32(7)
                                                   .U32(kCookie[0]).U32(kCookie[1]).U32(kCookie[2]).U32(kCookie[3])
                                                   .U16(1).U16(51).U16(0).U16(0)
                                                   .U32(4321)
                                                   .U32(0)));

    struct Case
    {
        void (*send)(CBattleNetIOClient&);
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {[](CBattleNetIOClient& c) { c.ExitGame(); }, Id(9)},
        {[](CBattleNetIOClient& c) { c.RequestGameInfo(); }, Id(2004)},
        {[](CBattleNetIOClient& c) { c.RequestPlayersReady(); }, Id(2006)},
        {[](CBattleNetIOClient& c) { c.RequestBuildingInfo(3); }, NetBody().U32(2010).U32(3)},
        {[](CBattleNetIOClient& c) { c.RequestChangeSpawnPoint(0xABCDEF01u, 2); },
         NetBody().U32(2018).U32(0xABCDEF01u).U16(2).U16(0)},
        {[](CBattleNetIOClient& c) { c.RequestOpenGatehouse(77, 1, true); },
         NetBody().U32(2121).U32(0).U16(1).U16(0).U32(77).U32(1).Zeros(16)},
        {[](CBattleNetIOClient& c) { c.RequestOpenGatehouse(77, 1, false); },
         NetBody().U32(2121).U32(0).U16(1).U16(0).U32(77).U32(0).Zeros(16)},
        {[](CBattleNetIOClient& c) {
             const uint8_t answers[4] = {1, 2, 3, 4};
             // 300 characters are cut to 255, which leaves the last byte of the 256-byte field
             // free after the text.
             c.SendQuestFeedback(answers, std::string(300, 'x'));
         },
         NetBody().U32(2017).U8(1).U8(2).U8(3).U8(4).Field(std::string(255, 'x'), 256)},
    };
    for (const Case& c : cases)
    {
        c.send(*mClient);
        EXPECT_EQ(LastSent(), c.expected);
    }
}

TEST_F(BattleClientTest, LoadProgressCarriesTheLobbyProgressInItsOwnBuffer)
{
    mMode.mHasLobby = true;
    mMode.mProgress = 0.25f;
    mClient->SendLoadProgress();
    const std::vector<uint8_t> sent = LastSent();
    ASSERT_EQ(sent.size(), static_cast<size_t>(kLoadProgressSize));
    EXPECT_EQ(BytesReadU32(sent.data()), PACKET_ID_PLAYERLOAD_UPDATE);
    EXPECT_EQ(BytesReadU32(sent.data() + 4), 0u);
    float progress = 0.0f;
    std::memcpy(&progress, sent.data() + 8, 4);
    EXPECT_EQ(progress, 0.25f);
    EXPECT_EQ(std::count(sent.begin() + 12, sent.end(), 0), static_cast<long>(sent.size() - 12));
}

TEST_F(BattleClientTest, LoadingReportsEveryTwoSecondsOnlyWithALobby)
{
    mClient->SetLoading(true);
    for (int i = 0; i < 6; ++i)
        mClient->Update(kFrame, true);
    EXPECT_TRUE(mSent.empty());
    mMode.mHasLobby = true;
    for (int i = 0; i < 10; ++i) // 5 s
        mClient->Update(kFrame, true);
    int reports = 0;
    for (const ScriptedSent& sent : mSent)
        reports += sent.mBody.size() == static_cast<size_t>(kLoadProgressSize);
    // Five seconds with a lobby hold two full spans of two seconds; the fifth second is not enough
    // for a third report.
    EXPECT_EQ(reports, 2);
}

TEST_F(BattleClientTest, LoginWithoutUserOrNationSendsNothing)
{
    gUserInfo = nullptr;
    mClient->RequestLogin();
    gUserInfo = &mUser;
    gpCurrNationRef = nullptr;
    mClient->RequestLogin();
    EXPECT_TRUE(mSent.empty());
}

TEST_F(BattleClientTest, LoginRepliesSetTheState)
{
    struct Case
    {
        std::vector<uint8_t> reply;
        int32_t state;
    };
    // Reply 7 carries its verdict in a second word, while 2000, 2001 and 2003 say the same by
    // their id alone. The cases that expect kBattleStateNew check that the state set before the
    // reply is left as it was.
    const Case cases[] = {
        {NetBody().U32(7).U32(0), kBattleStateLoggedIn},
        {NetBody().U32(7).U32(1), kBattleStateBadVersion},
        {NetBody().U32(7).U32(2), kBattleStateBadCookie},
        {NetBody().U32(7).U32(9), kBattleStateGameNotFound},
        {NetBody().U32(7).U32(5), kBattleStateNew},   // others leave the state
        {NetBody().U32(7), kBattleStateNew},          // too short: refused
        {Id(2000), kBattleStateBadVersion},
        {Id(2001), kBattleStateBadCookie},
        {Id(2003), kBattleStateGameNotFound},
        {Id(2008), kBattleStateNew},
        {Id(2013), kBattleStateNew},
    };
    for (const Case& c : cases)
    {
        mClient->SetState(kBattleStateNew);
        mCon->Feed(c.reply);
        Frame();
        EXPECT_EQ(mClient->GetState(), c.state) << BytesReadU32(c.reply.data());
    }
    EXPECT_FALSE(mClient->ArePlayersReady());
    mCon->Feed(Id(2007));
    Frame();
    EXPECT_TRUE(mClient->ArePlayersReady());
}

TEST_F(BattleClientTest, PingIsAnsweredAndIdleSendsOnePingPerTwentySeconds)
{
    mCon->Feed(Id(PACKET_ID_PING));
    // A frame of zero seconds delivers the ping without moving the idle clock, so the count below
    // starts from zero.
    Frame(0.0f);
    EXPECT_EQ(LastSent(), Id(PACKET_ID_PONG));
    mSent.clear();

    // 39 frames are 19.5 s, just short of the limit; the next one reaches 20 s.
    for (int i = 0; i < 39; ++i)
        Frame();
    EXPECT_TRUE(mSent.empty());
    Frame();
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(LastSent(), Id(PACKET_ID_PING));

    // A request resets the clock.
    mSent.clear();
    // 15 s, a request, then 15 s more: 30 s in all, which would bring a ping at 20 s if the
    // request had not restarted the clock.
    for (int i = 0; i < 30; ++i)
        Frame();
    mClient->RequestGameInfo();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(CountSent(mSent, Id(PACKET_ID_PING)), 0);
}

TEST_F(BattleClientTest, WhileLoadingOnlyPingsAreAnsweredTheRestFollowsInOrder)
{
    BeginLoading();
    mCon->Feed(Id(2000));
    // The ping lies between two held messages, so answering it means looking past the 2000 in
    // front of it without handling that one.
    mCon->Feed(Id(PACKET_ID_PING));
    mCon->Feed(Id(2007));
    Frame();
    EXPECT_EQ(LastSent(), Id(PACKET_ID_PONG));
    EXPECT_EQ(mClient->GetState(), kBattleStateNew);
    EXPECT_FALSE(mClient->ArePlayersReady());
    EndLoading();
    Frame();
    EXPECT_EQ(mClient->GetState(), kBattleStateBadVersion);
    EXPECT_TRUE(mClient->ArePlayersReady());
    EXPECT_EQ(CountSent(mSent, Id(PACKET_ID_PONG)), 1);
}

// One message is fed once and must survive three frames that may not dispatch it: one updated with
// true, one with an ended battle, one without a mode. The last frame shows that it was held back
// and not dropped.
TEST_F(BattleClientTest, NothingIsDispatchedWithoutModeOrAfterTheBattleEnded)
{
    mCon->Feed(Id(2000));
    mClient->Update(kFrame, true);
    mMode.mEnded = true;
    Frame();
    mClient->SetModeLink(nullptr);
    Frame();
    EXPECT_EQ(mClient->GetState(), kBattleStateNew);
    mClient->SetModeLink(&mMode);
    mMode.mEnded = false;
    Frame();
    EXPECT_EQ(mClient->GetState(), kBattleStateBadVersion);
}

TEST_F(BattleClientTest, PositionsAgeGrowsWithFrames)
{
    Frame(0.25f);
    mClient->Update(0.5f, true);
    EXPECT_FLOAT_EQ(mClient->GetPositionsAge(), 0.75f);
}

TEST_F(BattleClientTest, BundlesAreUnpackedRecursivelyAndLyingOnesRefusedWhole)
{
    const NetBody inner = Bundle({NetBody().U32(7).U32(0), Id(PACKET_ID_PING)});
    // The inner bundle is the second entry of the outer one, so the login result and the ping are
    // reached only by unpacking twice.
    const std::vector<uint8_t> outer = Bundle({Id(2007), inner});
    mClient->Dispatch(outer.data(), static_cast<int32_t>(outer.size()));
    EXPECT_TRUE(mClient->ArePlayersReady());
    EXPECT_EQ(mClient->GetState(), kBattleStateLoggedIn);
    EXPECT_EQ(LastSent(), Id(PACKET_ID_PONG));

    mClient->SetState(kBattleStateNew);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
    };
    const std::vector<uint8_t> good = Bundle({Id(2000), Id(2001)});
    std::vector<uint8_t> overCount = good;
    BytesWriteU32(overCount.data() + 4, 3);
    std::vector<uint8_t> longEntry = good;
    // Offset 14 is the length of the second entry; it claims 9 bytes where 4 remain.
    BytesWriteU16(longEntry.data() + 14, 9);
    std::vector<uint8_t> huge = good;
    // As a signed number this count is -1, which a signed comparison with the body size would let
    // through.
    BytesWriteU32(huge.data() + 4, 0xFFFFFFFFu);
    const Case cases[] = {
        {"count past the body", overCount},
        {"entry past the body", longEntry},
        {"huge count", huge},
        {"no count", Id(ID_MULTIPACKET)},
    };
    for (const Case& c : cases)
    {
        mClient->Dispatch(c.body.data(), static_cast<int32_t>(c.body.size()));
        // In the first three cases the first entry is a whole 2000, which alone would give
        // kBattleStateBadVersion. An unchanged state shows that the lengths are checked before the
        // first entry is handled.
        EXPECT_EQ(mClient->GetState(), kBattleStateNew) << c.name;
    }
}

TEST_F(BattleClientTest, TheEndOfTheBattleOrOfTheClientStopsTheRestOfABundle)
{
    const std::vector<uint8_t> bundle = Bundle({Id(2039), Id(2007)});
    mClient->Dispatch(bundle.data(), static_cast<int32_t>(bundle.size()));
    EXPECT_TRUE(mClient->ArePlayersReady()) << "a battle going on handles the whole bundle";
    EXPECT_TRUE(mClient->IsInterrupted());

    // One client at a time: the old one's end sets the gone flag.
    mClient.reset();
    mClient = std::make_unique<CBattleNetIOClient>("");
    gBattleNetIO = mClient.get();
    mClient->SetModeLink(&mMode);
    // With this set, 2039 makes the mode report an ended battle, so the 2007 behind it must be
    // left out.
    mMode.mEndOnTimeOut = true;
    mClient->Dispatch(bundle.data(), static_cast<int32_t>(bundle.size()));
    EXPECT_TRUE(mClient->IsInterrupted());
    EXPECT_FALSE(mClient->ArePlayersReady()) << "the battle ended on the first entry";
}

TEST_F(BattleClientTest, AClosedSlotSetsTheLostState)
{
    mClient->GetNode()->CloseConnection(0);
    Frame();
    EXPECT_EQ(mClient->GetState(), kBattleStateLost);
}

TEST_F(BattleClientTest, SendWithoutConnectionSetsLostState)
{
    CBattleNetIOClient unconnected("");
    unconnected.RequestGameInfo();
    EXPECT_EQ(unconnected.GetState(), kBattleStateLost);
}

TEST_F(BattleClientTest, DestroyingTheClientSetsTheGoneFlagAndFreesThePendingText)
{
    gBattlePendingText = "Hold the bridge";
    // Holds because TearDown resets the globals after the client is destroyed; otherwise an
    // earlier test would leave the flag set.
    EXPECT_FALSE(gBattleClientGone);
    gBattleNetIO = nullptr;
    mClient.reset();
    EXPECT_TRUE(gBattleClientGone);
    EXPECT_TRUE(gBattlePendingText.empty());
}
} // namespace
