// The vesk_test_realm program end to end: started on free ports, logged into through its login
// server, then the battle finder, chat and trade clients log in to its other servers with the
// cookie it issued.
#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/TestFiles.h"
#include "tests/sharedNetwork/RealmProcess.h"
#include "tests/sharedNetwork/RecordingSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// One fixture for a realm in another process: just the clients are polled here, through mSteps,
// and the realm answers in its own time. That is why the tests wait with RunUntil for a condition
// and do not count frames.
class RealmProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        // The ports are known only once the program has reported them, and the overrides below
        // must be set before a client is made. A failure here skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(mRealm.ReadPorts(mPorts));
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mPorts.mLogin);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::BattleFinder, mPorts.mFinder);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Chat, mPorts.mChat);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Trade, mPorts.mTrade);
        gUserInfo = &mUser;
        const std::u16string demo = u"demo";
        std::copy(demo.begin(), demo.end(), mUser.mAccountName);
        std::copy(demo.begin(), demo.end(), mUser.mPassword);
        mUser.mLoginOrigin = 1;
        // The two nations get the ids 101 and 102, which the realm accepts for the demo account;
        // it refuses other ids, as the chat part shows with 999.
        for (int i = 0; i < 2; ++i)
        {
            mNations[i].ClearRecord();
            mNations[i].mUIDcode = 101 + i;
        }
        gpCurrNationRef = &mNations[0];
    }
    void TearDown() override
    {
        // The test's clients were locals and are gone by now, so the globals and the steps that
        // refer to them are emptied before anything else could use them.
        gChatBox = nullptr;
        gBattleFinderClient = nullptr;
        gTradeClient = nullptr;
        gChatClient = nullptr;
        mSteps.clear();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        gRealmList.Clear();
        // The overrides belong to the class and not to a client, so they would outlast this test
        // if they were not set back to 0.
        for (const NetClientKind kind : {NetClientKind::Login, NetClientKind::BattleFinder, NetClientKind::Chat,
                                         NetClientKind::Trade})
            CNetIOClient::SetPortOverrideForTest(kind, 0);
        WNetShutDown();
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        // A new pump is made for each wait, but its one callback walks mSteps itself, so steps
        // added or removed between two waits are taken into account.
        NetPump pump;
        pump.Add([this] {
            for (const auto& step : mSteps)
                step();
        });
        return pump.RunUntil(done);
    }
    // Logs in through the realm's login server; the cookie lands in mUser.
    void LogIn()
    {
        // The array has room for all results, though just the LoginComplete byte is handed to the
        // client.
        uint8_t results[static_cast<size_t>(LoginResult::Count)] = {};
        CLoginNetIOClient login("127.0.0.1", "English");
        login.SetResultByte(LoginResult::LoginComplete, &results[static_cast<size_t>(LoginResult::LoginComplete)]);
        mSteps.push_back([&] { login.Update(kFrame); });
        ASSERT_TRUE(RunUntil([&] { return login.GetNode()->GetOpenConnection(0) != nullptr; }));
        // The request goes out only after the wait above has seen an open connection.
        login.RequestLogin();
        EXPECT_TRUE(RunUntil([&] { return results[static_cast<size_t>(LoginResult::LoginComplete)] == 1; }));
        // The step refers to the local client and has to go before that client does. pop_back
        // relies on it still being the last step, so nothing may be pushed in between.
        mSteps.pop_back();
    }
    // A chat client of the current nation, polled with its own chat box, logged in or refused.
    std::unique_ptr<CChatClient> ChatAs(RecordingChatBox& box)
    {
        auto chat = std::make_unique<CChatClient>("127.0.0.1");
        CChatClient* const client = chat.get();
        // Both chat clients write to the one global gChatBox. Setting it just around this client's
        // Update sends its messages to its own box. The step keeps a raw pointer, so the caller
        // must hold the returned client for as long as steps run.
        mSteps.push_back([client, &box] {
            gChatBox = &box;
            client->Update(kFrame);
            gChatBox = nullptr;
        });
        // An EXPECT, because gtest's ASSERT macros return without a value and this method returns
        // one.
        EXPECT_TRUE(RunUntil([&] { return client->IsConnected() && client->GetNode()->GetOpenConnection(0); }));
        // The method does not wait for the answer. The caller sets gpCurrNationRef beforehand and
        // then checks whether the login was accepted.
        client->RequestLogin();
        return chat;
    }

    RealmProcess mRealm;
    RealmPorts mPorts;
    UserInfo mUser;
    NationInfo mNations[2];
    std::vector<std::function<void()>> mSteps;
};
} // namespace

TEST_F(RealmProgramTest, ServiceLoginsTakeTheIssuedCookieOnly)
{
    LogIn();
    // The second login overwrites the cookie in mUser, so the first is copied here to serve later
    // as an outdated one.
    uint32_t older[4];
    std::memcpy(older, mUser.mCookie, sizeof(older));
    LogIn();
    ASSERT_NE(std::memcmp(older, mUser.mCookie, sizeof(older)), 0) << "each login issues a fresh cookie";

    // The battle finder: logged in once its first pong arrives.
    CBattleFinderClient finder("127.0.0.1", true);
    gBattleFinderClient = &finder;
    mSteps.push_back([&] { finder.Update(kFrame); });
    ASSERT_TRUE(RunUntil([&] { return finder.IsConnected(); }));
    finder.RequestLogin(false);
    EXPECT_TRUE(RunUntil([&] { return finder.IsLoggedIn(); }));
    // Made after the login, so what it records starts with the new battle.
    RecordingFinderDialog dialog;
    finder.AddBattle(1, 2, 100, 0, 0, 0, u"Open field", nullptr, 0);
    EXPECT_TRUE(RunUntil([&] { return dialog.mCurrent.has_value(); })) << "created, then its details";
    // The second wait is needed because the battle is first shown before the sparring nation has
    // joined. mCurrent is tested again, since a null listing would empty it.
    EXPECT_TRUE(RunUntil([&] { return dialog.mCurrent && dialog.mCurrent->GetPlayerCount() == 2; }))
        << "the realm's sparring nation joins the new battle";

    // The trade server: the issued cookie is accepted, the older one refused.
    CTradeNetIOClient trade("127.0.0.1");
    uint8_t loginOk = 0;
    uint8_t badCookie = 0;
    trade.SetResultByte(NETMESS_LOGIN_OK, &loginOk);
    trade.SetResultByte(NETMESS_LOGIN_BADCOOKIE, &badCookie);
    mSteps.push_back([&] { trade.Update(kFrame); });
    ASSERT_TRUE(RunUntil([&] { return trade.GetPeerCount() > 0 && trade.GetNode()->GetOpenConnection(0); }));
    // The refused login comes first and loginOk must still be 0 after it. The same connection then
    // accepts the current cookie, so a refusal does not end it.
    trade.RequestLogin(older, 101);
    EXPECT_TRUE(RunUntil([&] { return badCookie == 1; }));
    EXPECT_EQ(loginOk, 0);
    trade.RequestLogin(mUser.mCookie, 101);
    EXPECT_TRUE(RunUntil([&] { return loginOk == 1; }));

    // Chat: a nation of another account's cookie is refused; two nations of the account share
    // the general channel and read each other's lines.
    RecordingChatBox first;
    RecordingChatBox second;
    RecordingChatBox refused;
    // Each box installed itself when it was made, which leaves the last one in the global.
    gChatBox = nullptr; // the boxes are installed per poll
    // The cookie is valid here but the nation id is not one of its account. The id is put back to
    // 101 before chatA logs in, because both use mNations[0].
    mNations[0].mUIDcode = 999;
    auto stranger = ChatAs(refused);
    mNations[0].mUIDcode = 101;
    auto chatA = ChatAs(first);
    gpCurrNationRef = &mNations[1];
    auto chatB = ChatAs(second);
    EXPECT_TRUE(RunUntil([&] { return chatA->IsLoggedIn() && chatB->IsLoggedIn(); }));
    // Checked after the two later logins went through, so the realm has had time to answer the
    // stranger, who asked first.
    EXPECT_FALSE(stranger->IsLoggedIn());
    EXPECT_NE(ReadLog().find("Error: Login Rejected (Chat)"), std::string::npos);
    chatA->SendChatLine(u"from Avalon", false);
    chatB->SendChatLine(u"from Brightmoor", false);
    // Sender, text and the general channel's letter must all match in one message.
    const auto heard = [](const RecordingChatBox& box, const std::u16string& sender, const std::u16string& text) {
        return std::any_of(box.mMessages.begin(), box.mMessages.end(), [&](const ChatMessage& m) {
            return m.mSender == sender && m.mText == text && m.mChannel == u'1';
        });
    };
    EXPECT_TRUE(RunUntil([&] {
        return heard(first, u"Brightmoor", u"from Brightmoor") && heard(second, u"Avalon", u"from Avalon");
    }));
    // Looked at once both lines have arrived, when a line sent to the refused client as well would
    // have had its chance to show.
    EXPECT_TRUE(refused.mMessages.empty());
}
