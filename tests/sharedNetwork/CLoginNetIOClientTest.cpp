/*
 * Drives a login client against a fake server on loopback and checks the bytes it sends, the
 * result bytes it sets and the globals its replies fill. The fixture connects the two and gives
 * each LoginResult its own byte. A body then reaches the client either through the socket, with
 * the pump running frames, or straight through HandlePacket or DeliverExact, with no frame run.
 * Requests still need the pump before the server sees them, which is what WaitFor provides. Result
 * bytes stay set once written, so the table tests zero them before each body. Scoped guards and
 * TearDown put the shared globals back for the next test.
 */
#include "source/sharedNetwork/CLoginNetIOClient.h"

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/FakeLoginServer.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The parts of the nation table that the nation list writes: each record's plain fields, the
// texts beside them and the count.
class ScopedNationListPart final
{
public:
    ScopedNationListPart()
    {
        const NationTable& table = GetNationTable();
        // Assigning a table entry to a NationRecord copies that base part alone; whatever else the
        // entry's type holds is not saved, and so not restored either.
        for (int32_t i = 0; i < kMaxNations; ++i)
            mRecords[i] = table.mNations[i];
        std::memcpy(mTexts, table.mTexts, sizeof(mTexts));
        mCount = table.mCount;
    }
    ~ScopedNationListPart()
    {
        NationTable& table = GetNationTable();
        // The cast picks the base part's assignment, so the saved record is written back without
        // touching the rest of the entry.
        for (int32_t i = 0; i < kMaxNations; ++i)
            static_cast<NationRecord&>(table.mNations[i]) = mRecords[i];
        std::memcpy(table.mTexts, mTexts, sizeof(mTexts));
        table.mCount = mCount;
    }
    // A copy would write the table back a second time when it is destroyed, possibly after another
    // test has changed it.
    ScopedNationListPart(const ScopedNationListPart&) = delete;
    ScopedNationListPart& operator=(const ScopedNationListPart&) = delete;

private:
    NationRecord mRecords[kMaxNations];
    char mTexts[kMaxNations][kNationTextLength] = {};
    int32_t mCount = 0;
};

// Connects a real client to a fake server for each test. gtest runs SetUp and TearDown around the
// test body, and the member guards restore their globals later still, when the fixture object
// itself is destroyed.
class LoginClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The card counts are an array and gNationTooNew owns its record, so both are saved by
        // hand here and restored in TearDown. Starting from null means that whatever TearDown
        // finds in the pointer was made during the test and can be deleted without freeing an
        // earlier record.
        std::memcpy(mSavedCardCounts, gCardCounts, sizeof(gCardCounts));
        mSavedTooNew = gNationTooNew;
        gNationTooNew = nullptr;
        WNetStartUp();
        mUser = std::make_unique<UserInfo>();
        gUserInfo = mUser.get();
        gLoginQuiz = LoginQuiz{};
        // The override is in place before the client exists, so no connection attempt of the
        // client can use the ordinary port.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mServer.GetPort());
        mClient = std::make_unique<CLoginNetIOClient>("127.0.0.1", "German");
        // Every result gets a byte of its own, at the index of its enum value. A reply that
        // reports the wrong result, or two at once, therefore shows up instead of going unnoticed.
        for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
            mClient->SetResultByte(static_cast<LoginResult>(i), &mResults[i]);
        // Each frame advances the client by 1/60 s, so 20 frames are a third of a second of client
        // time; the timed ping test depends on this. The node is fetched through a callback, not
        // stored here.
        mPump.Add(mServer).Add([this] { mClient->Update(1.0f / 60.0f); }, [this] { return mClient->GetNode(); });
        // Both ends must see the connection before a test starts. If this fails, gtest skips the
        // test body but still runs TearDown.
        ASSERT_TRUE(mPump.RunUntil([this] { return mServer.GetOpenCount() == 1 && mClient->GetNode()->GetOpenConnection(0); }));
    }
    void TearDown() override
    {
        // The client goes first, while the user record, the port override and the network layer it
        // was built on are still there; WNetShutDown has to come after it.
        mClient.reset();
        gUserInfo = nullptr;
        // A test may have pointed this at a nation on its own stack, which is gone by now, so the
        // pointer is cleared.
        gpCurrNationRef = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
        // Frees the record a too-new reply made during the test; without such a reply the pointer
        // is still null and the delete does nothing.
        delete gNationTooNew;
        gNationTooNew = mSavedTooNew;
        std::memcpy(gCardCounts, mSavedCardCounts, sizeof(gCardCounts));
    }
    uint8_t Result(LoginResult r) const { return mResults[static_cast<size_t>(r)]; }
    // Sends the body to the client and runs until it has been read.
    void Deliver(const std::vector<uint8_t>& body)
    {
        // A fatal assertion here leaves just this helper, not the calling test. After the send it
        // runs a fixed 20 frames, because a body need not have an effect that a condition could
        // wait for.
        ASSERT_TRUE(mServer.SendBody(mServer.GetFirstOpenSlot(), body));
        mPump.RunFrames(20);
    }
    std::vector<uint8_t> WaitFor(uint32_t id)
    {
        // This uses EXPECT because gtest's fatal assertions need a function that returns void. On
        // a timeout the result is an empty vector, which then fails the caller's comparison.
        EXPECT_TRUE(mPump.RunUntil([&] { return !mServer.GetReceivedWithId(id).empty(); }));
        const auto got = mServer.GetReceivedWithId(id);
        if (got.empty())
            return {};
        // The newest body with this id is taken, so when a request goes out several times the
        // earlier ones have to be counted through the server, as the quiz test does.
        const auto body = got.back().GetBody();
        return {body.begin(), body.end()};
    }

    // What the replies write: put back for the tests that follow.
    ScopedGlobal<UserInfo*> mUserGuard{gUserInfo};
    ScopedGlobal<NationInfo*> mCurrNationGuard{gpCurrNationRef};
    ScopedGlobal<LoginQuiz> mQuizGuard{gLoginQuiz};
    ScopedGlobal<uint8_t> mQueuedGuard{gLoginQueued};
    ScopedGlobal<RealmList> mRealmsGuard{gRealmList};
    ScopedNationListPart mNationsGuard;
    uint16_t mSavedCardCounts[2][kCardCountTypes] = {};
    NationTooNew* mSavedTooNew = nullptr;

    // These are declared after the guards and so are destroyed before them: the globals are put
    // back once the server and the user record are gone. The pump comes last and is destroyed
    // first, ahead of the objects its callbacks use.
    FakeLoginServer mServer;
    std::unique_ptr<UserInfo> mUser;
    std::unique_ptr<CLoginNetIOClient> mClient;
    // The client holds pointers into this array, so the array has to stay in place as long as the
    // client lives; TearDown destroys the client before the members go.
    uint8_t mResults[static_cast<size_t>(LoginResult::Count)] = {};
    NetPump mPump;
};
} // namespace

TEST_F(LoginClientFixture, VersionAndLoginRoadOverLoopback)
{
    // From here the server answers requests by itself, so the test waits for results instead of
    // delivering replies.
    mServer.ScriptDefaults();
    mClient->RequestVersionCheck();
    // A body starts with its id in four bytes, low byte first: 5001 is 0x1389, hence 0x89, 0x13,
    // 0, 0. The other byte lists in these tests read the same way.
    EXPECT_EQ(WaitFor(5001), (std::vector<uint8_t>{0x89, 0x13, 0, 0, 0, 0, 0, 0, 1, 0, 51, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::VersionAccepted) == 1; }));

    // Name with a surrogate pair (U+1F600) and an accented password.
    const char16_t name[] = u"Al\U0001F600";
    const char16_t password[] = u"p\u00E9";
    std::memcpy(mUser->mAccountName, name, sizeof(name));
    std::memcpy(mUser->mPassword, password, sizeof(password));
    mUser->mLoginOrigin = 1;
    mClient->RequestLogin();
    // The 3 matches LanguageCode for the "German" that SetUp passes to the client. The surrogate
    // pair must go out as one four-byte UTF-8 character, F0 9F 98 80, and not as two separately
    // encoded halves; the accented letter becomes C3 A9. Both texts end with a zero byte.
    const std::vector<uint8_t> expected = {0x8A, 0x13, 0, 0, 1, 1, 3, 'A', 'l', 0xF0, 0x9F, 0x98, 0x80, 0,
                                           'p', 0xC3, 0xA9, 0, 0};
    EXPECT_EQ(WaitFor(5002), expected);
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::LoginComplete) == 1; }));
    EXPECT_EQ(mUser->mCookie[2], 2718281828u);
    EXPECT_EQ(mUser->mRealmId, 1);
    EXPECT_EQ(Result(LoginResult::Quiz), 0);

    mClient->RequestCardList();
    // Done is still 0 at this point, because the login reported LoginComplete instead, so a 1 here
    // comes from the card list.
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::Done) == 1; }));
    EXPECT_EQ(gCardCounts[0][5], 3);
    // The neighbouring type must read 0, which shows that the count 3 landed at index 5 and did
    // not spill over.
    EXPECT_EQ(gCardCounts[0][4], 0);

    const std::string log = ReadLog();
    // A short number would also match ports and folder names in the log: the cookie's third
    // word is long and rare, in decimal and in hex.
    EXPECT_EQ(log.find("2718281828"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(log.find("a205b064"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(log.find("A205B064"), std::string::npos) << "cookie value logged";
    // Finding this line shows that the log did record the cookie's arrival, which gives the
    // searches for its value their meaning.
    EXPECT_NE(log.find("cookie: received"), std::string::npos);
    EXPECT_EQ(log.find("p\xC3\xA9"), std::string::npos) << "password logged";
}

TEST_F(LoginClientFixture, CreateAndDeleteNationBytes)
{
    mServer.ScriptDefaults();
    // This is the real table's first entry, not a copy; mNationsGuard puts its record back
    // afterwards.
    NationInfo& nation = GetNationTable().mNations[0];
    nation.ClearRecord();
    std::memcpy(nation.mName, u"Avalon", sizeof(u"Avalon"));
    nation.mValues[0] = 0x01020304;
    nation.mChoices[0] = 8;
    nation.mChoices[1] = 2;
    gpCurrNationRef = &nation;

    mClient->RequestCreateNation();
    const std::vector<uint8_t> created = WaitFor(5015);
    // The size is asserted first because the checks below read at fixed offsets: the low byte of
    // mValues[0] at 4, the two choices at 26 and 27, and the narrow name from 28 up to its zero.
    ASSERT_EQ(created.size(), 6u + 32);
    EXPECT_EQ(created[4], 0x04);
    EXPECT_EQ(created[26], 8);
    EXPECT_EQ(created[27], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(created.data() + 28)), "Avalon");
    ASSERT_TRUE(mPump.RunUntil([&] { return Result(LoginResult::NationCreated) == 1; }));
    // The id comes from the server's scripted reply and is stored through gpCurrNationRef, which
    // is why that pointer had to be set before the request.
    EXPECT_EQ(nation.mUIDcode, 1234);

    mClient->RequestDeleteNation(nation);
    // The nation is named by its text alone: after the id 5017 (0x1399) come the narrow name and
    // its zero, with no nation id.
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
    // Lets the client notice the closed connection first. Otherwise the wait below could be met by
    // the old connection still looking open.
    mPump.RunFrames(30);
    mClient->Connect();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetNode()->GetOpenConnection(0) != nullptr; }));
    mClient->RequestNationList();
    EXPECT_EQ(WaitFor(5013), (std::vector<uint8_t>{0x95, 0x13, 0, 0}));
}

namespace
{
// One reply and the single result byte it may set.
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
    // Several codes can share a result, such as 1 and 13, both LoginFailed. An incomplete quiz
    // does not stop the login, while six answers do, five being the most a quiz may hold. The
    // limits are tested from both sides across the tests: card type 264 is refused here and 263 is
    // accepted in LyingCountsAndLengthsAreRefused.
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
        // Clears what the previous row set. Without this an earlier row's 1 would fail the check
        // that the other bytes are 0, or hide a reply that reported nothing.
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
    // A nation takes four blob fields in this order: its fixed entry, name, guild name and text.
    const auto good = S::NationList(9, 1, S::Blob({S::NationEntry(5, 50), {longName.begin(), longName.end()}, {'\n', 'g'}, std::vector<uint8_t>(40, 'n')}));
    mClient->HandlePacket(good.data(), static_cast<int32_t>(good.size()));
    const NationTable& table = GetNationTable();
    ASSERT_EQ(table.mCount, 1);
    EXPECT_EQ(table.mNations[0].mUIDcode, 5);
    EXPECT_EQ(table.mNations[0].mLevel, 50);
    EXPECT_FLOAT_EQ(table.mNations[0].mResources[kResGold], 1500.0f);
    // The name is cut at 20 characters, not 20 bytes: "xyz" is dropped, while the accented letter
    // stays whole although its second byte is the 21st.
    EXPECT_EQ(std::u16string(table.mNations[0].mName), u"Abcdefghijklmnopqrs\u00E9");
    // A guild field that starts with a line feed counts as no guild, even with a letter after it.
    EXPECT_EQ(table.mNations[0].mGuildName[0], 0);
    EXPECT_EQ(table.mTexts[0][31], 'n');
    EXPECT_EQ(mUser->mNationListValue, 9);

    const auto bad = S::NationList(9, 2, S::Blob({S::NationEntry(5, 1), {'A'}, {}, {}, S::NationEntry(0, 1), {'B'}, {}, {}}));
    mClient->HandlePacket(bad.data(), static_cast<int32_t>(bad.size()));
    // One entry with id 0 refuses the whole list, including the valid entry before it, and the
    // count of the earlier list stands.
    EXPECT_EQ(GetNationTable().mCount, 1);
    // Id 9 is also what ExitGame sends. HandlePacket ran without a frame, so WaitFor has to pump
    // before the message can reach the server.
    EXPECT_EQ(WaitFor(9), (std::vector<uint8_t>{9, 0, 0, 0}));
}

namespace
{
// Keeps a copy of each packet with its source, so the bytes can be compared after the call has
// returned. Creating one is enough to receive packets; the test does not register it anywhere.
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
    // Set to 1 beforehand, so that a client which cleared or overwrote the flag with the position
    // 17 would be caught.
    gLoginQueued = 1;
    const std::vector<uint8_t> position = {0xBA, 0x13, 0, 0, 17, 0, 0, 0};
    Deliver(position);
    ASSERT_TRUE(mPump.RunUntil([&] { return !watcher.mSeen.empty(); }));
    EXPECT_EQ(watcher.mSeen[0].first, position);
    EXPECT_EQ(watcher.mSeen[0].second, kNetSourceLogin);
    EXPECT_EQ(gLoginQueued, 1);
    for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
        EXPECT_EQ(mResults[i], 0) << "result " << i;
    // The id 5050 (0x13BA) must count as known to the client, even though it reports no result for
    // it.
    EXPECT_EQ(ReadLog().find("UNKNOWN PACKET"), std::string::npos);
}

TEST_F(LoginClientFixture, TimedPingEveryTwentySeconds)
{
    // 19.5 s plus 20 frames of 1/60 s make about 19.83 s, still short of 20. That leaves room for
    // about ten frames that SetUp may already have run. The further 0.5 s then takes the total
    // past 20 and the ping goes out.
    mClient->Update(19.5f);
    mPump.RunFrames(20);
    EXPECT_TRUE(mServer.GetReceivedWithId(5).empty());
    mClient->Update(0.5f);
    EXPECT_EQ(WaitFor(5), (std::vector<uint8_t>{5, 0, 0, 0}));
}

namespace
{
constexpr char kStackSecret[] = "Zq7-stack-probe-secret";

// Kept out of line so that the request is built in frames below the test's own. Those frames have
// ended by the time StackBelowHolds is called from the same place and looks over the same region.
[[gnu::noinline]] void SendLoginFrom(CLoginNetIOClient& client)
{
    client.RequestLogin();
}

// Whether the 64 KiB of stack below this frame still hold the text: the frames of a call the
// caller just made lie there until something else runs over them. Uninstrumented: the sanitizer
// marks stack it is not using, and this reads exactly that.
[[gnu::noinline, gnu::no_sanitize_address]] bool StackBelowHolds(const char* text)
{
    // The address of a local marks roughly where this frame lies. The stack grows towards lower
    // addresses here, so the frames of finished calls lie under it.
    char marker = 0;
    const uintptr_t top = reinterpret_cast<uintptr_t>(&marker);
    // Volatile makes the compiler carry out each read, although no object the program knows of
    // lives there.
    const auto* bottom = reinterpret_cast<const volatile char*>(top - 64 * 1024);
    const size_t length = std::strlen(text);
    // The bound keeps the last byte compared at offset 65535, just under the marker, so the search
    // stays inside the window.
    for (size_t at = 0; at + length <= 64 * 1024; ++at)
    {
        size_t i = 0;
        // Compared by hand because a library search called from here would run its own frames over
        // the very bytes being examined.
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
    // The user record holds two bytes per character, so this wide copy does not match the narrow
    // text that the scans look for.
    for (size_t i = 0; kStackSecret[i] != 0; ++i)
        mUser->mPassword[i] = static_cast<char16_t>(kStackSecret[i]);
    mClient->Disconnect();
    // The first scan shows that the text was not lying there beforehand, so a hit in the second
    // can be put down to the request.
    EXPECT_FALSE(StackBelowHolds(kStackSecret)) << "before";
    SendLoginFrom(*mClient);
    EXPECT_FALSE(StackBelowHolds(kStackSecret));
    // Built with an explicit length, so zero bytes inside the packet buffer do not end the search
    // early.
    const std::string buffer(reinterpret_cast<const char*>(gPacketBuffer), sizeof(gPacketBuffer));
    EXPECT_EQ(buffer.find(kStackSecret), std::string::npos);
}

namespace
{
// The result bytes as they should stand: only `set` is 1 (none for LoginResult::Count).
void ExpectOnly(const uint8_t (&results)[static_cast<size_t>(LoginResult::Count)], LoginResult set,
                const std::string& what)
{
    // The index stays below Count, so passing Count matches no byte and asks for 0 throughout.
    for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
        EXPECT_EQ(results[i], i == static_cast<size_t>(set) ? 1 : 0) << what << " result " << i;
}

// Takes the body by value and leaves the caller's untouched. `bytes` must not exceed the body's
// size, or the subtraction would wrap round to a huge length.
std::vector<uint8_t> Cut(std::vector<uint8_t> body, size_t bytes)
{
    body.resize(body.size() - bytes);
    return body;
}

// Both outcomes are listed because a cut body may report a failure of its own, or nothing at all
// (Count). When `logged` has no text, the log is not checked for that row.
struct ShortestCase
{
    const char* name;
    std::vector<uint8_t> shortest; // the smallest body the client acts on
    LoginResult whole;             // what it reports
    LoginResult cut;               // what the same body one byte short reports
    const char* logged;            // the refusal the cut body logs
};
} // namespace

// Each reply at the smallest size the client acts on, then one byte short, from buffers of
// exactly that size: the short one is refused with a line in the log and nothing read past it.
TEST_F(LoginClientFixture, EachReplyAtItsShortestAndOneByteShort)
{
    using S = FakeLoginServer;
    const auto realm = S::RealmRecordBytes(7, "R");
    // The fixed part of a login success is 26 bytes: 4 for the id, 16 for the cookie, 1 for the
    // queued flag, 4 for a number and 1 more byte. Cut to 25 it is refused for its size; at 26 it
    // passes that check and fails for want of a realm. Both report LoginFailed, so the log line
    // tells them apart.
    const NetBody loginHead = NetBody(5004).U32(1).U32(2).U32(3).U32(4).U8(0).U32(9).U8(0);
    const ShortestCase cases[] = {
        {"ping", {5, 0, 0, 0}, LoginResult::Count, LoginResult::Count, "refused a packet of 3 bytes"},
        {"login stop", {0x8E, 0x13, 0, 0}, LoginResult::LoginStopped, LoginResult::Count, "refused a packet of 3 bytes"},
        {"login reply", S::CodeReply(7, 0), LoginResult::Done, LoginResult::Count, "refused packet 7: 7 bytes, 8 needed"},
        {"tiny message", S::CodeReply(12, 41), LoginResult::NationNameUsed, LoginResult::Count, "refused packet 12: 7 bytes, 8 needed"},
        {"realm redirect", S::CodeReply(62, 4), LoginResult::Count, LoginResult::Count, "refused packet 62: 7 bytes, 8 needed"},
        {"version accepted", S::CodeReply(5001, 2), LoginResult::VersionAccepted, LoginResult::Count, "refused a version reply of 7 bytes"},
        {"update needed without the server's version", S::CodeReply(5001, 1), LoginResult::UpdateNeeded, LoginResult::Count, "refused a version reply of 7 bytes"},
        {"create nation", S::CodeReply(5015, 77), LoginResult::NationCreated, LoginResult::Count, "refused packet 5015: 7 bytes, 8 needed"},
        {"delete nation", S::CodeReply(5017, 0), LoginResult::Done, LoginResult::Count, "refused packet 5017: 7 bytes, 8 needed"},
        {"too new", NetBody(5018).U16(1).U16(2).U16(3), LoginResult::NationTooNew, LoginResult::Count, "refused a too-new reply of 9 bytes"},
        {"quiz success", NetBody(5005).U32(1).U32(2).U32(3).U32(4).U8(0), LoginResult::LoginComplete, LoginResult::Count, "refused a quiz success of 20 bytes"},
        {"login success without a blob", loginHead, LoginResult::LoginFailed, LoginResult::LoginFailed, "refused a login success of 25 bytes"},
        {"login success with its realm", NetBody(loginHead).Bytes(S::Blob({realm})), LoginResult::LoginComplete, LoginResult::LoginFailed, "Login success without a usable realm record"},
        {"empty nation list", NetBody(5014).U32(9).U8(0).U8(0), LoginResult::Done, LoginResult::Failed, "Nation list refused: 9 bytes"},
        {"empty realm list", NetBody(5020).U8(0).U8(0), LoginResult::Done, LoginResult::Failed, "Realm list refused: 5 bytes"},
        {"realm list of one", S::RealmList(1, S::Blob({realm})), LoginResult::Done, LoginResult::Failed, ""},
        {"empty card list", NetBody(5022).U32(0), LoginResult::Done, LoginResult::Failed, "Card list refused: 7 bytes for 0 entries"},
        {"card list of one", S::CardList({{5, 3}}), LoginResult::Done, LoginResult::Failed, "Card list refused: 15 bytes for 1 entries"},
    };
    for (const ShortestCase& c : cases)
    {
        // Rows can share a line, as the ping and the login stop do, and the log keeps growing
        // during the test. The check is therefore that the count rises by exactly one.
        const size_t before = CountOf(ReadLog(), c.logged);
        std::memset(mResults, 0, sizeof(mResults));
        DeliverExact(*mClient, Cut(c.shortest, 1));
        ExpectOnly(mResults, c.cut, std::string(c.name) + " cut");
        if (c.logged[0] != 0)
        {
            EXPECT_EQ(CountOf(ReadLog(), c.logged), before + 1) << c.name;
        }

        std::memset(mResults, 0, sizeof(mResults));
        DeliverExact(*mClient, c.shortest);
        ExpectOnly(mResults, c.whole, c.name);
    }
}

// A short reply stores nothing: not the cookie, the queued flag, the new nation's id, the realm
// to go to nor the too-new record.
TEST_F(LoginClientFixture, ShortRepliesStoreNothing)
{
    NationInfo nation{};
    // Each target starts at a value the short replies do not carry: id 55 against 77, redirect -1
    // against 4, queued flag 0 against 1, cookie 11 to 14 against 1 to 4. A store from an
    // incomplete body would show.
    nation.mUIDcode = 55;
    gpCurrNationRef = &nation;
    int32_t redirect = -1;
    mClient->SetRealmRedirect(&redirect);
    gLoginQueued = 0;
    const uint32_t cookie[4] = {11, 12, 13, 14};
    const std::vector<std::vector<uint8_t>> shorts = {
        NetBody(5005).U32(1).U32(2).U32(3).U32(4),
        NetBody(5004).U32(1).U32(2).U32(3).U32(4).U8(1).U32(9),
        Cut(FakeLoginServer::CodeReply(5015, 77), 1),
        Cut(FakeLoginServer::CodeReply(62, 4), 1),
        NetBody(5018).U16(1).U16(2).U8(3),
        {0x9E, 0x13, 0},
        {},
    };
    std::memcpy(mUser->mCookie, cookie, sizeof(cookie));
    for (const auto& body : shorts)
        DeliverExact(*mClient, body);
    // A null packet that claims 8 bytes must be refused by its pointer, since its length alone
    // would pass; the log still gives the claimed length.
    mClient->HandlePacket(nullptr, 8);
    EXPECT_EQ(std::vector<uint32_t>(mUser->mCookie, mUser->mCookie + 4), std::vector<uint32_t>(cookie, cookie + 4));
    EXPECT_EQ(gLoginQueued, 0);
    EXPECT_EQ(nation.mUIDcode, 55);
    EXPECT_EQ(redirect, -1);
    EXPECT_EQ(gNationTooNew, nullptr);
    EXPECT_NE(ReadLog().find("refused a packet of 0 bytes"), std::string::npos);
    EXPECT_NE(ReadLog().find("refused a packet of 8 bytes"), std::string::npos);

    // The complete replies now do store their values, which shows that the targets were connected
    // and that the cut bodies really were refused.
    DeliverExact(*mClient, FakeLoginServer::CodeReply(62, 4));
    EXPECT_EQ(redirect, 4);
    DeliverExact(*mClient, NetBody(5018).U16(1).U16(2).U16(3));
    ASSERT_NE(gNationTooNew, nullptr);
    EXPECT_EQ(gNationTooNew->mValues[2], 3);
}

namespace
{
struct LyingCase
{
    const char* name;
    std::vector<uint8_t> body;
    LoginResult expected;
};

// A blob whose header claims `count` fields; the fields that follow are as given.
std::vector<uint8_t> BlobClaiming(uint16_t count, const std::vector<std::vector<uint8_t>>& fields)
{
    std::vector<uint8_t> blob = FakeLoginServer::Blob(fields);
    // The field count sits in bytes 2 and 3 of the blob, low byte first.
    blob[2] = static_cast<uint8_t>(count);
    blob[3] = static_cast<uint8_t>(count >> 8);
    return blob;
}

// A blob whose header claims `total` bytes of fields.
std::vector<uint8_t> BlobSized(uint16_t total, const std::vector<std::vector<uint8_t>>& fields)
{
    std::vector<uint8_t> blob = FakeLoginServer::Blob(fields);
    // The total sits in bytes 0 and 1, low byte first: 400 is 0x190 and becomes 0x90, 0x01.
    blob[0] = static_cast<uint8_t>(total);
    blob[1] = static_cast<uint8_t>(total >> 8);
    return blob;
}
} // namespace

// Counts and lengths that claim more than the reply holds are refused, from exact buffers.
TEST_F(LoginClientFixture, LyingCountsAndLengthsAreRefused)
{
    using S = FakeLoginServer;
    const uint32_t cookie[4] = {1, 2, 3, 4};
    const auto realm = S::RealmRecordBytes(7, "R");
    const auto nation = [](int32_t uid) { return std::vector<std::vector<uint8_t>>{S::NationEntry(uid, 1), {'N'}, {'\n'}, {'t'}}; };
    // Six nations make 24 fields, and the seventh brings 28. Because its fields are really there,
    // the seven-nation list is refused for its count and not for missing data.
    auto sixNations = nation(1);
    for (int32_t uid = 2; uid <= 6; ++uid)
        for (auto& field : nation(uid))
            sixNations.push_back(field);
    auto sevenNations = sixNations;
    for (auto& field : nation(7))
        sevenNations.push_back(field);
    // A blob total past the end (400) still completes the login, while one that ends before the
    // realm (100) fails it. The count 0x20000000 is chosen because at 8 bytes an entry it makes
    // 2^32, which is 0 in 32 bits: a size check done in 32 bits would take 16 bytes as enough. The
    // card type 263 row has to stay last for the check after the loop.
    const LyingCase cases[] = {
        {"login success realm cut", Cut(S::LoginSuccess(cookie, 0, 9, S::Blob({realm})), 10), LoginResult::LoginFailed},
        {"login success blob total past its end", S::LoginSuccess(cookie, 0, 9, BlobSized(400, {realm})), LoginResult::LoginComplete},
        {"login success blob total short of its realm", S::LoginSuccess(cookie, 0, 9, BlobSized(100, {realm})), LoginResult::LoginFailed},
        {"quiz answer count -1", S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, {'q'}, {'t'}, {0xFF, 0xFF, 0xFF, 0xFF}, realm})), LoginResult::LoginFailed},
        {"quiz answer count in one byte", S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, {'q'}, {'t'}, {0xFF}, realm})), LoginResult::LoginFailed},
        {"quiz of two answers holding one", S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, {'q'}, {'t'}, {2, 0, 0, 0}, {'a'}, {1, 0, 0, 0}})), LoginResult::LoginComplete},
        {"blob claims 65535 fields", S::LoginSuccess(cookie, 0, 9, BlobClaiming(65535, {{1, 0, 0, 0}, {'q'}})), LoginResult::LoginComplete},
        {"realm list claims more fields", S::RealmList(1, BlobClaiming(65535, {realm})), LoginResult::Failed},
        {"realm list count -1", S::RealmList(-1, S::Blob({})), LoginResult::Failed},
        {"realm list count 1 of none", S::RealmList(1, S::Blob({})), LoginResult::Failed},
        {"realm list count 0 of one", S::RealmList(0, S::Blob({realm})), LoginResult::Failed},
        {"realm record too long", S::RealmList(1, S::Blob({std::vector<uint8_t>(245, 1)})), LoginResult::Failed},
        {"nation count -1", S::NationList(9, -1, S::Blob({})), LoginResult::Failed},
        {"nation count 1 of none", S::NationList(9, 1, S::Blob({})), LoginResult::Failed},
        {"six nations", S::NationList(9, 6, S::Blob(sixNations)), LoginResult::Done},
        {"seven nations held", S::NationList(9, 7, S::Blob(sevenNations)), LoginResult::Failed},
        {"nation list cut in its last field", Cut(S::NationList(9, 1, S::Blob(nation(5))), 1), LoginResult::Failed},
        {"card count 2^32-1", NetBody(5022).U32(0xFFFFFFFFu).U32(5).U16(3).U16(0), LoginResult::Failed},
        {"card count wrapping at 8 bytes each", NetBody(5022).U32(0x20000000u).U32(5).U16(3).U16(0), LoginResult::Failed},
        {"card type 263", S::CardList({{263, 4}}), LoginResult::Done},
    };
    for (const LyingCase& c : cases)
    {
        std::memset(mResults, 0, sizeof(mResults));
        DeliverExact(*mClient, c.body);
        ExpectOnly(mResults, c.expected, c.name);
    }
    // The last reply's card type is the table's last.
    EXPECT_EQ(gCardCounts[0][263], 4);
}

TEST_F(LoginClientFixture, QuizOfFiveAnswersAndItsRealmIsStored)
{
    using S = FakeLoginServer;
    const uint32_t cookie[4] = {1, 2, 3, 4};
    // Four fields lead (id, question, text, answer count), then a text and a value for each of the
    // five answers, then the realm. The values may be shorter than four bytes: {5, 1} reads low
    // byte first as 0x105.
    const auto quiz = S::LoginSuccess(cookie, 1, 9, S::Blob({{42, 0, 0, 0}, {'q'}, {'t'}, {5, 0, 0, 0}, {'a'}, {1}, {'b'}, {2}, {'c'}, {3}, {'d'}, {4}, {'e'}, {5, 1}, S::RealmRecordBytes(7, "R")}));
    DeliverExact(*mClient, quiz);
    ExpectOnly(mResults, LoginResult::Quiz, "quiz");
    EXPECT_EQ(gLoginQuiz.mId, 42);
    EXPECT_EQ(gLoginQuiz.mAnswerCount, 5);
    EXPECT_STREQ(gLoginQuiz.mAnswers[4].mText, "e");
    EXPECT_EQ(gLoginQuiz.mAnswers[4].mValue, 0x105);
    EXPECT_EQ(gLoginQueued, 1);
    EXPECT_EQ(mUser->mRealmId, 7);
    ASSERT_EQ(gRealmList.GetCount(), 1);

    // The answer goes back with the quiz id; indexes outside the quiz are refused unsent.
    for (const int32_t outside : {-1, 5, 6})
        mClient->SendQuizAnswer(outside);
    mClient->SendQuizAnswer(4);
    // What goes back is the quiz id 42 and the chosen answer's value 0x105, not its index 4.
    EXPECT_EQ(WaitFor(5007), (std::vector<uint8_t>{0x8F, 0x13, 0, 0, 42, 0, 0, 0, 5, 1, 0, 0}));
    // The refused indexes were tried first on the same connection, so anything sent for them would
    // have arrived ahead of this answer.
    EXPECT_EQ(mServer.GetReceivedWithId(5007).size(), 1u);
    EXPECT_EQ(CountOf(ReadLog(), "refused: the quiz has 5 answers"), 3u);

    // A quiz the next login success cut short leaves no answers to choose from.
    DeliverExact(*mClient, S::LoginSuccess(cookie, 0, 9, S::Blob({{43, 0, 0, 0}, {'q'}, {'t'}, {2, 0, 0, 0}, {'a'}})));
    // The count must drop to 0 and not stay at the earlier quiz's 5, or the old answers could
    // still be sent.
    EXPECT_EQ(gLoginQuiz.mAnswerCount, 0);
    mClient->SendQuizAnswer(0);
    // The logout serves as a marker: once it arrives, an answer sent before it would have arrived
    // too, so the count of 5007 below is final.
    mClient->RequestLogout();
    EXPECT_EQ(WaitFor(5003), (std::vector<uint8_t>{0x8B, 0x13, 0, 0}));
    EXPECT_EQ(mServer.GetReceivedWithId(5007).size(), 1u);
}

// Texts the server sends without a terminator, at the longest a field holds (255 bytes), end
// terminated within the record that keeps them.
TEST_F(LoginClientFixture, UnterminatedTextsEndWithinTheirRecords)
{
    using S = FakeLoginServer;
    const uint32_t cookie[4] = {1, 2, 3, 4};
    const std::vector<uint8_t> text(255, 'x');
    DeliverExact(*mClient, NetBody(5006).Bytes(S::Blob({text})));
    EXPECT_EQ(Result(LoginResult::LoginStopped), 1);
    EXPECT_EQ(std::strlen(gLoginQuiz.mQuestion), sizeof(gLoginQuiz.mQuestion) - 1);

    DeliverExact(*mClient, S::LoginSuccess(cookie, 0, 9, S::Blob({{1, 0, 0, 0}, text, text, {1, 0, 0, 0}, text, {1}, S::RealmRecordBytes(7, "R")})));
    ASSERT_EQ(Result(LoginResult::Quiz), 1);
    // The question is cut from 255 characters to 127, while the text and the answer keep all 255
    // plus their terminator.
    EXPECT_EQ(std::strlen(gLoginQuiz.mQuestion), 127u);
    EXPECT_EQ(std::strlen(gLoginQuiz.mText), 255u);
    EXPECT_EQ(std::strlen(gLoginQuiz.mAnswers[0].mText), 255u);

    // A nation whose texts fill their fields, the name ending inside a character.
    std::vector<uint8_t> name(254, 'A');
    // 0xC3 opens a two-byte character whose second byte would lie beyond the field. The decoder
    // must stop at the field's end and not take the next field's first byte.
    name.push_back(0xC3);
    DeliverExact(*mClient, S::NationList(9, 2, S::Blob({S::NationEntry(5, 1), name, text, text, S::NationEntry(6, 1), {'B'}, {'\n'}, {}})));
    EXPECT_EQ(Result(LoginResult::Done), 1);
    const NationTable& table = GetNationTable();
    ASSERT_EQ(table.mCount, 2);
    EXPECT_EQ(std::u16string(table.mNations[0].mName), std::u16string(kNationNameLength, u'A'));
    EXPECT_EQ(std::u16string(table.mNations[0].mGuildName), std::u16string(kNationGuildLength, u'x'));
    // Compared by explicit length because text fills the whole row, with no zero inside it to stop
    // at.
    EXPECT_EQ(std::string(table.mTexts[0], kNationTextLength), std::string(kNationTextLength, 'x'));
    EXPECT_EQ(table.mTexts[1][0], 0) << "the first nation's text ran into the second's";
    EXPECT_EQ(std::u16string(table.mNations[1].mName), u"B");
}

// Replies that arrive when the client did not ask, or with nothing to store them in.
TEST_F(LoginClientFixture, RepliesInTheWrongState)
{
    using S = FakeLoginServer;
    const uint32_t cookie[4] = {5, 6, 7, 8};
    const auto realm = S::RealmRecordBytes(7, "R");
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        LoginResult expected;
        const char* logged;
    };
    // Count as the expected result means that nothing is reported. The last row shows that a
    // created nation is reported even when there is no current nation to take its id.
    const Case cases[] = {
        {"account info", NetBody(5011).U32(0), LoginResult::Count, "ASRT: '0'"},
        {"unknown id", NetBody(4242).U32(0), LoginResult::Count, "UNKNOWN PACKET"},
        {"unknown login code", S::CodeReply(7, 99), LoginResult::Count, ""},
        {"unknown tiny message", S::CodeReply(12, 40), LoginResult::Count, ""},
        {"unknown version code", S::CodeReply(5001, 3), LoginResult::Count, ""},
        {"unknown delete code", S::CodeReply(5017, 2), LoginResult::Count, ""},
        {"pong", {6, 0, 0, 0}, LoginResult::Count, ""},
        {"queue position", NetBody(5050).U32(3), LoginResult::Count, ""},
        {"created without a current nation", S::CodeReply(5015, 77), LoginResult::NationCreated, ""},
    };
    for (const Case& c : cases)
    {
        const size_t before = CountOf(ReadLog(), c.logged);
        std::memset(mResults, 0, sizeof(mResults));
        DeliverExact(*mClient, c.body);
        ExpectOnly(mResults, c.expected, c.name);
        if (c.logged[0] != 0)
        {
            EXPECT_EQ(CountOf(ReadLog(), c.logged), before + 1) << c.name;
        }
    }

    // Without a user record the login success still stores the realm and completes.
    gUserInfo = nullptr;
    std::memset(mResults, 0, sizeof(mResults));
    DeliverExact(*mClient, S::LoginSuccess(cookie, 0, 9, S::Blob({realm})));
    ExpectOnly(mResults, LoginResult::LoginComplete, "login success without a user");
    EXPECT_EQ(gRealmList.GetCount(), 1);
    // The missing user is logged as a failed assertion and handling goes on, which is why the
    // realm was stored and the login completed.
    EXPECT_NE(ReadLog().find("ASRT: 'gUserInfo'"), std::string::npos);
    std::memset(mResults, 0, sizeof(mResults));
    DeliverExact(*mClient, S::NationList(9, 0, S::Blob({})));
    ExpectOnly(mResults, LoginResult::Done, "nation list without a user");
    // Put back because the next reply's cookie is checked in this record.
    gUserInfo = mUser.get();

    // A quiz success nobody waits for: logged, the cookie still kept (and not logged), nothing
    // reported. The word is long and rare, so that it stands in the log only if it was written.
    mClient->SetResultByte(LoginResult::LoginComplete, nullptr);
    // Count is one past the last real result. Registering a byte for it must have no effect, and
    // the check after the next reply confirms that mResults[0] stays 0.
    mClient->SetResultByte(LoginResult::Count, &mResults[0]);
    std::memset(mResults, 0, sizeof(mResults));
    DeliverExact(*mClient, NetBody(5005).U32(5).U32(6).U32(7).U32(3141592653u).U8(1));
    ExpectOnly(mResults, LoginResult::Count, "quiz success not waited for");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("We should never reach here."), std::string::npos);
    EXPECT_EQ(log.find("3141592653"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(log.find("bb40e64d"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(log.find("BB40E64D"), std::string::npos) << "cookie value logged";
    EXPECT_EQ(mUser->mCookie[3], 3141592653u);
    // The last byte of a quiz success is the queued flag, and it is stored even though nobody
    // waits for the result.
    EXPECT_EQ(gLoginQueued, 1);
}

TEST_F(LoginClientFixture, FixedRequestsAndRefusedOnes)
{
    mClient->RequestLogout();
    mClient->ExitGame();
    mClient->RequestAccountInfo();
    mClient->RequestRealmList();
    EXPECT_EQ(WaitFor(5003), (std::vector<uint8_t>{0x8B, 0x13, 0, 0}));
    EXPECT_EQ(WaitFor(9), (std::vector<uint8_t>{9, 0, 0, 0}));
    EXPECT_EQ(WaitFor(5010), (std::vector<uint8_t>{0x92, 0x13, 0, 0}));
    EXPECT_EQ(WaitFor(5019), (std::vector<uint8_t>{0x9B, 0x13, 0, 0}));

    // Without a user record or a current nation nothing is sent; the line says why.
    gUserInfo = nullptr;
    mClient->RequestLogin();
    mClient->UpdateAccountInfo();
    mClient->RequestCreateNation();
    gUserInfo = mUser.get();
    // The card list request is the marker here: when 5021 has arrived, the three refused requests
    // would have arrived before it, so the empty lists below are conclusive.
    mClient->RequestCardList();
    WaitFor(5021);
    EXPECT_TRUE(mServer.GetReceivedWithId(5002).empty());
    EXPECT_TRUE(mServer.GetReceivedWithId(5012).empty());
    EXPECT_TRUE(mServer.GetReceivedWithId(5015).empty());
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Login request refused: no user record"), std::string::npos);
    EXPECT_NE(log.find("Account update refused: no user record"), std::string::npos);
    EXPECT_NE(log.find("Create nation refused: no current nation"), std::string::npos);
}

// Account texts filling their fields go out terminated within each field, fields in place.
TEST_F(LoginClientFixture, AccountUpdateKeepsEachTextInItsField)
{
    // The arrays are filled to their last element, leaving no terminator, so the client has to
    // bound its copy by the field and not by the text's end.
    std::fill(std::begin(mUser->mAccountTexts0), std::end(mUser->mAccountTexts0), u'a');
    std::fill(std::begin(mUser->mAccountTexts7), std::end(mUser->mAccountTexts7), u'h');
    std::memcpy(mUser->mAccountTexts8, u"last", sizeof(u"last"));
    mUser->mAccountValue = 0x01020304;
    mClient->UpdateAccountInfo();
    const std::vector<uint8_t> sent = WaitFor(5012);
    ASSERT_EQ(sent.size(), sizeof(AccountUpdateRequest));
    AccountUpdateRequest request{};
    // Copied into a struct so that the fields can be read by name without relying on the alignment
    // of the received bytes.
    std::memcpy(&request, sent.data(), sizeof(request));
    // 31 characters arrive and the field still ends in a terminator. The empty mTexts1 next to it
    // shows that nothing ran over.
    EXPECT_EQ(std::u16string(request.mTexts0), std::u16string(31, u'a'));
    EXPECT_EQ(request.mTexts1[0], 0);
    EXPECT_EQ(std::u16string(request.mTexts7), std::u16string(15, u'h'));
    EXPECT_EQ(std::u16string(request.mTexts8), u"last");
    EXPECT_EQ(request.mAccountValue, 0x01020304u);
}

TEST_F(LoginClientFixture, LanguageCodes)
{
    // Names are matched with regard to case, so "english" gives 0, the same code as a name that is
    // not known.
    const std::pair<const char*, uint8_t> cases[] = {{"English", 1}, {"German", 3}, {"Polish", 8},
                                                     {"english", 0}, {"Klingon", 0}, {"", 0}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(CLoginNetIOClient::LanguageCode(name), code) << name;
}
