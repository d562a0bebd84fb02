#include "source/sharedNetwork/CLoginNetIOClient.h"

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/FakeLoginServer.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
class LoginClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        mUser = std::make_unique<UserInfo>();
        gUserInfo = mUser.get();
        gLoginQuiz = LoginQuiz{};
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mServer.GetPort());
        mClient = std::make_unique<CLoginNetIOClient>("127.0.0.1", "German");
        for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
            mClient->SetResultByte(static_cast<LoginResult>(i), &mResults[i]);
        mPump.Add(mServer).Add([this] { mClient->Update(1.0f / 60.0f); }, [this] { return mClient->GetNode(); });
        ASSERT_TRUE(mPump.RunUntil([this] { return mServer.GetOpenCount() == 1 && mClient->GetNode()->GetOpenConnection(0); }));
    }
    void TearDown() override
    {
        mClient.reset();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
    }
    uint8_t Result(LoginResult r) const { return mResults[static_cast<size_t>(r)]; }
    // Sends the body to the client and runs until it has been read.
    void Deliver(const std::vector<uint8_t>& body)
    {
        ASSERT_TRUE(mServer.SendBody(mServer.GetFirstOpenSlot(), body));
        mPump.RunFrames(20);
    }
    std::vector<uint8_t> WaitFor(uint32_t id)
    {
        EXPECT_TRUE(mPump.RunUntil([&] { return !mServer.GetReceivedWithId(id).empty(); }));
        const auto got = mServer.GetReceivedWithId(id);
        if (got.empty())
            return {};
        const auto body = got.back().GetBody();
        return {body.begin(), body.end()};
    }

    FakeLoginServer mServer;
    std::unique_ptr<UserInfo> mUser;
    std::unique_ptr<CLoginNetIOClient> mClient;
    uint8_t mResults[static_cast<size_t>(LoginResult::Count)] = {};
    NetPump mPump;
};
} // namespace

TEST_F(LoginClientFixture, VersionAndLoginRoadOverLoopback)
{
    mServer.ScriptDefaults();
    mClient->RequestVersionCheck();
    EXPECT_EQ(WaitFor(5001), (std::vector<uint8_t>{0x89, 0x13, 0, 0, 0, 0, 0, 0, 1, 0, 51, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::VersionAccepted) == 1; }));

    // Name with a surrogate pair (U+1F600) and an accented password.
    const char16_t name[] = u"Al\U0001F600";
    const char16_t password[] = u"p\u00E9";
    std::memcpy(mUser->mAccountName, name, sizeof(name));
    std::memcpy(mUser->mPassword, password, sizeof(password));
    mUser->mLoginOrigin = 1;
    mClient->RequestLogin();
    const std::vector<uint8_t> expected = {0x8A, 0x13, 0, 0, 1, 1, 3, 'A', 'l', 0xF0, 0x9F, 0x98, 0x80, 0,
                                           'p', 0xC3, 0xA9, 0, 0};
    EXPECT_EQ(WaitFor(5002), expected);
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::LoginComplete) == 1; }));
    EXPECT_EQ(mUser->mCookie[2], 2718281828u);
    EXPECT_EQ(mUser->mRealmId, 1);
    EXPECT_EQ(Result(LoginResult::Quiz), 0);

    mClient->RequestCardList();
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::Done) == 1; }));
    EXPECT_EQ(gCardCounts[0][5], 3);
    EXPECT_EQ(gCardCounts[0][4], 0);

    const std::string log = ReadLog();
    // A short number would also match ports and folder names in the log: the cookie's third
    // word is long and rare, in decimal and in hex.
    EXPECT_EQ(log.find("2718281828"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(log.find("a205b064"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(log.find("A205B064"), std::string::npos) << "cookie value logged";
    EXPECT_NE(log.find("cookie: received"), std::string::npos);
    EXPECT_EQ(log.find("p\xC3\xA9"), std::string::npos) << "password logged";
}

TEST_F(LoginClientFixture, CreateAndDeleteNationBytes)
{
    mServer.ScriptDefaults();
    NationInfo& nation = GetNationTable().mNations[0];
    nation.ClearRecord();
    std::memcpy(nation.mName, u"Avalon", sizeof(u"Avalon"));
    nation.mValues[0] = 0x01020304;
    nation.mChoices[0] = 8;
    nation.mChoices[1] = 2;
    gpCurrNationRef = &nation;

    mClient->RequestCreateNation();
    const std::vector<uint8_t> created = WaitFor(5015);
    ASSERT_EQ(created.size(), 6u + 32);
    EXPECT_EQ(created[4], 0x04);
    EXPECT_EQ(created[26], 8);
    EXPECT_EQ(created[27], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(created.data() + 28)), "Avalon");
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::NationCreated) == 1; }));
    EXPECT_EQ(nation.mUIDcode, 1234);

    mClient->RequestDeleteNation(nation);
    EXPECT_EQ(WaitFor(5017), (std::vector<uint8_t>{0x99, 0x13, 0, 0, 'A', 'v', 'a', 'l', 'o', 'n', 0}));
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::Done) == 1; }));
}

TEST_F(LoginClientFixture, PingIsAnsweredWithFourBytePong)
{
    Deliver({5, 0, 0, 0});
    EXPECT_EQ(WaitFor(6), (std::vector<uint8_t>{6, 0, 0, 0}));
}

TEST_F(LoginClientFixture, RequestArrivesAfterReconnect)
{
    mServer.DisconnectAll();
    mPump.RunFrames(30);
    mClient->Connect();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetNode()->GetOpenConnection(0) != nullptr; }));
    mClient->RequestNationList();
    EXPECT_EQ(WaitFor(5013), (std::vector<uint8_t>{0x95, 0x13, 0, 0}));
}

namespace
{
struct ReplyCase
{
    const char* name;
    std::vector<uint8_t> body;
    LoginResult expected;
};
} // namespace

TEST_F(LoginClientFixture, EachReplyMapsToItsResult)
{
    using S = FakeLoginServer;
    const uint16_t newer[4] = {1, 52, 0, 0};
    const uint32_t cookie[4] = {1, 2, 3, 4};
    const auto realm = S::RealmRecordBytes(7, "R");
    const std::vector<uint8_t> nationOk = S::NationList(9, 1, S::Blob({S::NationEntry(5, 50), {'N'}, {'\n'}, {'t'}}));
    const ReplyCase cases[] = {
        {"login 0", S::CodeReply(7, 0), LoginResult::Done},
        {"login 1", S::CodeReply(7, 1), LoginResult::LoginFailed},
        {"login 13", S::CodeReply(7, 13), LoginResult::LoginFailed},
        {"login 3", S::CodeReply(7, 3), LoginResult::AlreadyLoggedIn},
        {"login 6", S::CodeReply(7, 6), LoginResult::BlockedB},
        {"login 7", S::CodeReply(7, 7), LoginResult::BlockedA},
        {"login 8", S::CodeReply(7, 8), LoginResult::InvalidAccountA},
        {"login 10", S::CodeReply(7, 10), LoginResult::InvalidAccountB},
        {"login 11", S::CodeReply(7, 11), LoginResult::BlockedC},
        {"login 12", S::CodeReply(7, 12), LoginResult::CannotConnect},
        {"login 14", S::CodeReply(7, 14), LoginResult::Failed},
        {"name used", S::CodeReply(12, 41), LoginResult::NationNameUsed},
        {"tiny deleted", S::CodeReply(12, 42), LoginResult::Done},
        {"tiny no nation", S::CodeReply(12, 43), LoginResult::NoSuchNation},
        {"delete refused", S::CodeReply(5017, 1), LoginResult::Failed},
        {"delete no nation", S::CodeReply(5017, 3), LoginResult::NoSuchNation},
        {"too new", {0x9A, 0x13, 0, 0, 1, 0, 2, 0, 3, 0}, LoginResult::NationTooNew},
        {"update needed", S::VersionReply(1, newer), LoginResult::UpdateNeeded},
        {"login stop", {0x8E, 0x13, 0, 0, 2, 0, 1, 0, 1, 'Q'}, LoginResult::LoginStopped},
        {"quiz success", {0x8D, 0x13, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1}, LoginResult::LoginComplete},
        {"no quiz", S::LoginSuccess(cookie, 1, 9, S::Blob({realm})), LoginResult::LoginComplete},
        {"quiz of 0 answers", S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, {'q'}, {'t'}, {0, 0, 0, 0}, realm})), LoginResult::Quiz},
        {"quiz fields incomplete", S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, {'q'}})), LoginResult::LoginComplete},
        {"six answers", S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, {'q'}, {'t'}, {6, 0, 0, 0}, realm})), LoginResult::LoginFailed},
        {"no realm", S::LoginSuccess(cookie, 0, 9, S::Blob({})), LoginResult::LoginFailed},
        {"realm too long", S::LoginSuccess(cookie, 0, 9, S::Blob({std::vector<uint8_t>(250, 1)})), LoginResult::LoginFailed},
        {"nation list", nationOk, LoginResult::Done},
        {"nation uid 0", S::NationList(9, 2, S::Blob({S::NationEntry(5, 1), {'A'}, {}, {}, S::NationEntry(0, 1), {'B'}, {}, {}})), LoginResult::Failed},
        {"seven nations", S::NationList(9, 7, S::Blob({})), LoginResult::Failed},
        {"nation missing field", S::NationList(9, 1, S::Blob({S::NationEntry(5, 1), {'A'}})), LoginResult::Failed},
        {"realm list", S::RealmList(1, S::Blob({realm})), LoginResult::Done},
        {"realm list short", S::RealmList(2, S::Blob({realm})), LoginResult::Failed},
        {"card type 264", S::CardList({{264, 1}}), LoginResult::Failed},
        {"card count lies", {0x9E, 0x13, 0, 0, 9, 0, 0, 0}, LoginResult::Failed},
    };
    for (const ReplyCase& c : cases)
    {
        std::memset(mResults, 0, sizeof(mResults));
        mClient->HandlePacket(c.body.data(), static_cast<int32_t>(c.body.size()));
        for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
            EXPECT_EQ(mResults[i], i == static_cast<size_t>(c.expected) ? 1 : 0) << c.name << " result " << i;
    }
}

TEST_F(LoginClientFixture, NationListFillsTableAndSendsExitOnFailure)
{
    using S = FakeLoginServer;
    const std::string longName = "Abcdefghijklmnopqrs\xC3\xA9xyz"; // the 20th character is 2 bytes
    const auto good = S::NationList(9, 1, S::Blob({S::NationEntry(5, 50), {longName.begin(), longName.end()}, {'\n', 'g'}, std::vector<uint8_t>(40, 'n')}));
    mClient->HandlePacket(good.data(), static_cast<int32_t>(good.size()));
    const NationTable& table = GetNationTable();
    ASSERT_EQ(table.mCount, 1);
    EXPECT_EQ(table.mNations[0].mUIDcode, 5);
    EXPECT_EQ(table.mNations[0].mLevel, 50);
    EXPECT_FLOAT_EQ(table.mNations[0].mResources[kResGold], 1500.0f);
    EXPECT_EQ(std::u16string(table.mNations[0].mName), u"Abcdefghijklmnopqrs\u00E9");
    EXPECT_EQ(table.mNations[0].mGuildName[0], 0);
    EXPECT_EQ(table.mTexts[0][31], 'n');
    EXPECT_EQ(mUser->mNationListValue, 9);

    const auto bad = S::NationList(9, 2, S::Blob({S::NationEntry(5, 1), {'A'}, {}, {}, S::NationEntry(0, 1), {'B'}, {}, {}}));
    mClient->HandlePacket(bad.data(), static_cast<int32_t>(bad.size()));
    EXPECT_EQ(GetNationTable().mCount, 1);
    EXPECT_EQ(WaitFor(9), (std::vector<uint8_t>{9, 0, 0, 0}));
}

namespace
{
struct QueueWatcher final : CNetMessageListener
{
    std::vector<std::pair<std::vector<uint8_t>, int32_t>> mSeen;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override
    {
        mSeen.emplace_back(std::vector<uint8_t>(packet, packet + length), source);
    }
};
} // namespace

// The queue position is the queue dialog's to read; the client reports nothing and keeps only
// the queued flag that the login reply set.
TEST_F(LoginClientFixture, QueuePositionReachesListenersOnly)
{
    QueueWatcher watcher;
    gLoginQueued = 1;
    const std::vector<uint8_t> position = {0xBA, 0x13, 0, 0, 17, 0, 0, 0};
    Deliver(position);
    ASSERT_TRUE(mPump.RunUntil([&] { return !watcher.mSeen.empty(); }));
    EXPECT_EQ(watcher.mSeen[0].first, position);
    EXPECT_EQ(watcher.mSeen[0].second, kNetSourceLogin);
    EXPECT_EQ(gLoginQueued, 1);
    for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
        EXPECT_EQ(mResults[i], 0) << "result " << i;
    EXPECT_EQ(ReadLog().find("UNKNOWN PACKET"), std::string::npos);
}

TEST_F(LoginClientFixture, TimedPingEveryTwentySeconds)
{
    mClient->Update(19.5f);
    mPump.RunFrames(20);
    EXPECT_TRUE(mServer.GetReceivedWithId(5).empty());
    mClient->Update(0.5f);
    EXPECT_EQ(WaitFor(5), (std::vector<uint8_t>{5, 0, 0, 0}));
}

namespace
{
constexpr char kStackSecret[] = "Zq7-stack-probe-secret";

[[gnu::noinline]] void SendLoginFrom(CLoginNetIOClient& client)
{
    client.RequestLogin();
}

// Whether the 64 KiB of stack below this frame still hold the text: the frames of a call the
// caller just made lie there until something else runs over them. Uninstrumented: the sanitizer
// marks stack it is not using, and this reads exactly that.
[[gnu::noinline, gnu::no_sanitize_address]] bool StackBelowHolds(const char* text)
{
    char marker = 0;
    const uintptr_t top = reinterpret_cast<uintptr_t>(&marker);
    const auto* bottom = reinterpret_cast<const volatile char*>(top - 64 * 1024);
    const size_t length = std::strlen(text);
    for (size_t at = 0; at + length <= 64 * 1024; ++at)
    {
        size_t i = 0;
        while (i < length && bottom[at + i] == text[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}
} // namespace

// The login request is the password's only narrow copy and is wiped once sent; the conversion used
// to leave one in a buffer on the stack. Without a connection the request is built and dropped,
// so the stack below holds only what building it left.
TEST_F(LoginClientFixture, LoginRequestLeavesNoCopyOfThePassword)
{
    std::memcpy(mUser->mAccountName, u"demo", sizeof(u"demo"));
    for (size_t i = 0; kStackSecret[i] != 0; ++i)
        mUser->mPassword[i] = static_cast<char16_t>(kStackSecret[i]);
    mClient->Disconnect();
    EXPECT_FALSE(StackBelowHolds(kStackSecret)) << "before";
    SendLoginFrom(*mClient);
    EXPECT_FALSE(StackBelowHolds(kStackSecret));
    const std::string buffer(reinterpret_cast<const char*>(gPacketBuffer), sizeof(gPacketBuffer));
    EXPECT_EQ(buffer.find(kStackSecret), std::string::npos);
}
