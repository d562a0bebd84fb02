// The battle finder, chat and trade clients over loopback against the test realm's servers, in
// process and frame by frame: the bytes the servers receive, logins with a cookie the realm did
// not issue, and what each server keeps.
#include "tests/kit/TestRealm.h"

#include "corvalib/Net/WNetNode.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/RealmLogIn.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/sharedNetwork/RecordingSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// Realm and clients share this thread, so nothing moves unless mPump runs. Tests push a client's
// Update into mSteps and then wait on mPump; the received messages can be read straight from the
// realm's servers.
class RealmServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        // The realm is started with default ports and asked for the real ones afterwards, so the
        // overrides below name what its servers listen on. Its log lines are dropped.
        mRealm = std::make_unique<TestRealm>(TestRealmPorts{}, [](const std::string&) {});
        ASSERT_TRUE(mRealm->IsListening());
        const TestRealmPorts ports = mRealm->GetPorts();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, ports.mLogin);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::BattleFinder, ports.mFinder);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Chat, ports.mChat);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Trade, ports.mTrade);
        MakeDemoAccountCurrent(mUser, mNations);
        // Called once, before the tests push their clients, so the pump has to work on mSteps
        // itself and not on a copy.
        PumpRealmThenSteps(mPump, *mRealm, mSteps);
        // Comes last because it needs the ports, the account and the pump. The cookie it brings is
        // in mUser when a test starts.
        LogIn();
    }
    void TearDown() override
    {
        // The steps refer to locals of the test body, which no longer exist.
        mSteps.clear();
        gChatBox = nullptr;
        gBattleFinderClient = nullptr;
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        gRealmList.Clear();
        // The realm's servers go while the network library is still up; WNetShutDown has to follow
        // them.
        mRealm.reset();
        for (const NetClientKind kind : {NetClientKind::Login, NetClientKind::BattleFinder, NetClientKind::Chat,
                                         NetClientKind::Trade})
            CNetIOClient::SetPortOverrideForTest(kind, 0);
        WNetShutDown();
    }
    // A failed assertion leaves just this method, but SetUp has nothing after the call, and the
    // recorded failure keeps the test body from running.
    void LogIn() { ASSERT_TRUE(LogInDemoAccount(mPump, mSteps, mUser, kFrame)); }
    // The body of the last message with that id the server received.
    static std::vector<uint8_t> Received(FakeServer& server, uint32_t id)
    {
        const auto got = server.GetReceivedWithId(id);
        // An empty body makes a size check in the test fail plainly, where back() on an empty
        // vector would be undefined.
        if (got.empty())
            return {};
        // The body is a view into the messages held by got, so the bytes are copied out before got
        // goes away.
        const auto body = got.back().GetBody();
        return {body.begin(), body.end()};
    }

    std::unique_ptr<TestRealm> mRealm;
    UserInfo mUser;
    NationInfo mNations[2];
    std::vector<std::function<void()>> mSteps;
    NetPump mPump;
};
} // namespace

// One client and one connection go the whole way: refused, accepted, then creating, joining and
// beginning a battle. The later steps use the battle id that the realm handed out earlier.
TEST_F(RealmServicesTest, FinderOverLoopback)
{
    // A cookie the realm did not issue: refused as an invalid login.
    const uint32_t issued[4] = {mUser.mCookie[0], mUser.mCookie[1], mUser.mCookie[2], mUser.mCookie[3]};
    // Flipping the lowest bit is sure to give a value other than the issued one. The saved copy is
    // put back before the second login.
    mUser.mCookie[0] ^= 1;
    auto finder = std::make_unique<CBattleFinderClient>("127.0.0.1", true);
    gBattleFinderClient = finder.get();
    mSteps.push_back([&] { finder->Update(kFrame); });
    ASSERT_TRUE(mPump.RunUntil([&] { return finder->IsConnected(); }));
    finder->RequestLogin(true);
    ASSERT_TRUE(mPump.RunUntil([&] { return finder->GetLoginError() == 1; }));
    const std::vector<uint8_t> login = Received(mRealm->GetFinderServer(), 7);
    // The size is asserted first so that the reads below stay inside the body: its last two 32-bit
    // values lie at 28 and 32, and 32 + 4 = 36.
    ASSERT_EQ(login.size(), 36u);
    EXPECT_EQ(BytesReadU32(login.data() + 28), 101u);
    EXPECT_EQ(BytesReadU32(login.data() + 32), 1u);

    std::memcpy(mUser.mCookie, issued, sizeof(issued));
    finder->RequestLogin(false);
    ASSERT_TRUE(mPump.RunUntil([&] { return finder->IsLoggedIn(); }));
    RecordingFinderDialog dialog;
    finder->AddBattle(1, 2, 100, 0, 0, 0, u"Open field", nullptr, 0);
    ASSERT_TRUE(mPump.RunUntil([&] { return dialog.mCurrent.has_value(); }));
    EXPECT_EQ(Received(mRealm->GetFinderServer(), 1002).size(), 408u);
    // The realm chooses the id, so the test takes it from the listing and builds the expected
    // lines from it.
    const int32_t battleId = dialog.mCurrent->GetHead().mWords[0];
    EXPECT_EQ(dialog.mCurrent->mText, u"Open field");
    EXPECT_EQ(dialog.mCurrent->GetSeatCount(), 2);

    finder->JoinBattle(battleId, 0, u"");
    // The emptiness test must come first, since back() needs an element. rfind with position 0
    // looks at the start of the line only, so it acts as a prefix test, and the wait ends when the
    // newest call is a join result.
    ASSERT_TRUE(mPump.RunUntil([&] { return !dialog.mCalls.empty() && dialog.mCalls.back().rfind("join result", 0) == 0; }));
    EXPECT_EQ(Received(mRealm->GetFinderServer(), 1004).size(), 1036u);
    EXPECT_EQ(dialog.mCalls.back(), "join result " + std::to_string(battleId) + " 1 0");
    finder->BeginBattle(battleId);
    // A "begin failed" line has the same prefix and also ends the wait; the comparison below then
    // fails at once and shows the line, with no time-out.
    ASSERT_TRUE(mPump.RunUntil([&] { return dialog.mCalls.back().rfind("begin", 0) == 0; }));
    EXPECT_EQ(dialog.mCalls.back(), "begin " + std::to_string(battleId) + " 127.0.0.1");
    // The step refers to the finder, which is destroyed at the end of this body.
    mSteps.clear();
}

TEST_F(RealmServicesTest, ChatOverLoopback)
{
    RecordingChatBox boxA;
    RecordingChatBox boxB;
    // Both boxes installed themselves, so the global is emptied and then set just around each
    // client's poll.
    gChatBox = nullptr;
    const auto chatAs = [&](RecordingChatBox& box) {
        auto chat = std::make_unique<CChatClient>("127.0.0.1");
        CChatClient* const client = chat.get();
        // Box and client are captured so that each client fills its own box. The raw pointer is
        // good for as long as the test holds the returned client.
        mSteps.push_back([client, &box] {
            gChatBox = &box;
            client->Update(kFrame);
            gChatBox = nullptr;
        });
        EXPECT_TRUE(mPump.RunUntil([&] { return client->GetNode()->GetOpenConnection(0) != nullptr; }));
        client->RequestLogin();
        return chat;
    };
    auto chatA = chatAs(boxA);
    // The nation is switched after the first client has asked to log in, so A speaks as Avalon and
    // B as Brightmoor.
    gpCurrNationRef = &mNations[1];
    auto chatB = chatAs(boxB);
    ASSERT_TRUE(mPump.RunUntil([&] { return chatA->IsLoggedIn() && chatB->IsLoggedIn(); }));
    EXPECT_EQ(Received(mRealm->GetChatServer(), 7).size(), 32u);

    // A custom channel reaches its members only; a whisper its nation.
    gChatBox = &boxA;
    // This call is made outside a polled step, so A's box has to be installed by hand for its
    // duration.
    chatA->SetChannel(u"market", u'C');
    gChatBox = nullptr;
    chatA->JoinChannel(u"market");
    chatA->SendChatLine(u"anyone?", false);
    EXPECT_TRUE(mPump.RunUntil([&] { return !boxA.mMessages.empty(); }));
    // The channel command is part of the text sent: "/market anyone?" has 15 characters, and with
    // 9 further bytes the body is 24 long.
    EXPECT_EQ(Received(mRealm->GetChatServer(), 3000).size(), std::string("/market anyone?").size() + 9);
    EXPECT_EQ(boxA.mMessages.back().mText, u"anyone?");
    chatA->SendChatLine(u"/w Brightmoor psst", false);
    ASSERT_TRUE(mPump.RunUntil([&] { return !boxB.mMessages.empty(); }));
    // The whisper was sent after the market line, so a market line that also went to B would have
    // been counted by now and made this 2.
    EXPECT_EQ(boxB.mMessages.size(), 1u) << "the custom channel's line did not reach B";
    EXPECT_EQ(boxB.mMessages[0].mChannel, u'W');
    EXPECT_EQ(boxB.mMessages[0].mSender, u"Avalon");
    EXPECT_EQ(boxB.mMessages[0].mText, u"psst");

    // Lists live on the server: an ignored name comes back upper-cased.
    chatB->AddSocialEntry(u"Avalon", CChatClient::kAddIgnore);
    // The number picks the list: 2 fills the ignore list here, and 1 fills the friends further
    // down.
    chatB->RequestSocialList(2);
    ASSERT_TRUE(mPump.RunUntil([&] { return !chatB->GetIgnoreList().empty(); }));
    EXPECT_EQ(chatB->GetIgnoreList().count(u"AVALON"), 1u);

    // The sparring nation: a friend of both, online without a client, whispering back.
    chatA->RequestSocialList(1);
    ASSERT_TRUE(mPump.RunUntil([&] { return !chatA->GetFriends().empty(); }));
    const auto sparring = chatA->GetFriends().find(u"Sparring Nation");
    // Asserted before the iterator is used, because end() must not be dereferenced. Friends keep
    // their spelling, unlike the ignored names.
    ASSERT_NE(sparring, chatA->GetFriends().end());
    EXPECT_NE(sparring->second.mOnline, 0);
    // The box already holds earlier messages, so the wait below looks for growth and not for a
    // first message.
    const size_t linesBefore = boxA.mMessages.size();
    // The name is written in lower case and still reaches "Sparring Nation", so whispers find
    // their nation whatever the case.
    chatA->SendChatLine(u"/w sparring nation ready?", false);
    ASSERT_TRUE(mPump.RunUntil([&] { return boxA.mMessages.size() > linesBefore; }));
    EXPECT_EQ(boxA.mMessages.back().mChannel, u'W');
    EXPECT_EQ(boxA.mMessages.back().mSender, u"Sparring Nation");
    EXPECT_EQ(boxA.mMessages.back().mText, u"ready?");
    mSteps.clear();
}

TEST_F(RealmServicesTest, TradeOverLoopback)
{
    // Asking for the login result before it came raises the log-in-again flag.
    const ScopedGlobal<uint8_t> logInAgain(gTradeLogInAgain);
    // The market data goes, and the pointer comes back, also when an assertion ends the test early.
    const ScopedGlobal<CTradeData*> savedData(gTradeData);
    const auto data = std::make_unique<CTradeData>();
    gTradeData = data.get();
    CTradeNetIOClient trade("127.0.0.1");
    uint8_t results[10] = {};
    // Each code gets the byte at its distance from NETMESS_OK, so results[0] is the plain success.
    // The array has ten bytes, which bounds how many codes this range may span.
    for (uint32_t code = NETMESS_OK; code <= NETMESS_TRADE_DELETED; ++code)
        trade.SetResultByte(code, &results[code - NETMESS_OK]);
    mSteps.push_back([&] { trade.Update(kFrame); });
    ASSERT_TRUE(mPump.RunUntil([&] { return trade.GetNode()->GetOpenConnection(0) != nullptr; }));
    const uint32_t wrong[4] = {1, 2, 3, 4};
    trade.RequestLogin(wrong, 101);
    ASSERT_TRUE(mPump.RunUntil([&] { return results[NETMESS_LOGIN_BADCOOKIE - NETMESS_OK] == 1; }));
    trade.RequestLogin(mUser.mCookie, 101);
    ASSERT_TRUE(mPump.RunUntil([&] { return trade.GetLoginResultFlag() == 1; }));

    TradeRecord record;
    // Fifty gold are offered for seventy wood; the third value of an entry is its count.
    record.mOffered[0] = {0, kTradeItemGold, 50};
    record.mWanted[0] = {0, kTradeItemWood, 70};
    record.mNote = u"abc";
    trade.SubmitTrade(record, 0);
    ASSERT_TRUE(mPump.RunUntil([&] { return results[0] == 1; }));
    EXPECT_EQ(Received(mRealm->GetTradeServer(), 6004).size(), 73u);
    // The byte stays 1 after an answer. Without this reset the next wait would end at once, before
    // the realm had replied.
    results[0] = 0;
    trade.BrowseTrades(0, 9, 0, {{3, true}, {9, true}});
    ASSERT_TRUE(mPump.RunUntil([&] { return results[0] == 1; }));
    EXPECT_EQ(Received(mRealm->GetTradeServer(), 6002).size(), 28u);
    ASSERT_EQ(gTradeData->mTradesAvailableList.size(), 1u);
    EXPECT_EQ(gTradeData->mTradesAvailableList[0].GetNote(), u"abc");

    // An offer on it, then my trades with that offer.
    TradeRecord offer = gTradeData->mTradesAvailableList[0].GetRecord();
    // The offer starts as a copy of the listed trade's record, which ties it to that trade; just
    // the first offered item is replaced, by 9 food.
    offer.mOffered[0] = {0, kTradeItemFood, 9};
    results[0] = 0;
    trade.SubmitTrade(offer, 1);
    ASSERT_TRUE(mPump.RunUntil([&] { return results[0] == 1; }));
    trade.RequestMyTradesCount();
    // The trade has to be counted before its offers are asked for, because the next wait reads
    // through GetMyTrade(0).
    ASSERT_TRUE(mPump.RunUntil([&] { return gTradeData->mNumMyTrades == 1; }));
    trade.RequestMyTradeOffers(0);
    ASSERT_TRUE(mPump.RunUntil([&] { return gTradeData->GetMyTrade(0)->mNumOffers == 1; }));
    // The count of 9 is the offer's own; the trade itself offered 50, so the two records cannot be
    // mistaken for each other.
    EXPECT_EQ(gTradeData->GetMyTrade(0)->mOfferList[0].GetRecord().mOffered[0].mCount, 9u);
    mSteps.clear();
}
