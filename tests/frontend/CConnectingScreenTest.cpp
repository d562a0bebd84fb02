/*
 * Drives the connecting screen one frame at a time against a fake login server on the local
 * machine, then checks what was sent, which messages came up and how the screen ended. A test puts
 * a start state into gConnectState. Each Frame sets the frame time, updates the screen and then
 * runs the network, so an answer is noticed one frame later. Answers arrive as server packets or
 * as flags raised by hand. The screen lends its flags to the login client, so it has to be
 * destroyed before that client. The last tests launch a real updater process.
 */
#include "source/frontend/CConnectingScreen.h"

#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/FakeLoginServer.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The screen with its message box, updater start and end recorded instead of shown.
class RecordingScreen : public CConnectingScreen
{
public:
    RecordingScreen() : CConnectingScreen(nullptr) {}

    std::vector<std::string> mMessages; // bodies, in order
    int32_t mAnswer = 900;              // what every message box answers
    int mUpdaterStarts = 0;
    // Results in the order they came: 900 for success, 901 for failure or cancel, 911 for a
    // changed realm, 100 once the updater was started. Comparing the whole vector also catches a
    // screen that ends twice.
    std::vector<int32_t> mEnds;

protected:
    int32_t ShowMessage(const char* /*subject*/, const char* body, const char* /*button1*/, int32_t /*command1*/,
                        const char* /*button2*/, int32_t /*command2*/) override
    {
        // Keeps a copy of the body and answers at once, so a test never waits for a click.
        mMessages.emplace_back(body);
        return mAnswer;
    }
    // Claims success without starting a process. The real start is tested through UpdaterStarter
    // below.
    bool StartUpdater() override
    {
        ++mUpdaterStarts;
        return true;
    }
    void End(int32_t result) override
    {
        mEnds.push_back(result);
        // The real ending still runs after the recording, so the screen behaves as it would
        // without it.
        CConnectingScreen::End(result);
    }
};

// A login client connected to a silent fake login server; the screen's frames take a chosen
// frame time (the test clock), the network runs a few frames after each.
class ConnectingScreenTest : public ::testing::Test
{
protected:
    // Builds the network, the account, the client and the screen in that order. The screen comes
    // last because it needs a client to lend its flags to.
    void SetUp() override
    {
        WNetStartUp();
        gUserInfo = new UserInfo();
        // The size of the literal includes its terminator: five units of two bytes, so ten bytes.
        std::memcpy(gUserInfo->mAccountName, u"demo", sizeof(u"demo"));
        std::memcpy(gUserInfo->mPassword, u"demo", sizeof(u"demo"));
        gUserInfo->mRealmId = 1;
        gLoginQueued = 0;
        // Set before the client is created, so that it connects to the port of the fake server.
        // TearDown passes 0 again.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mServer.GetPort());
        gCLoginNetIO = new CLoginNetIOClient("127.0.0.1", "English");
        // Both lambdas read the global on every call instead of keeping the pointer, since
        // TearDown deletes the client while the pump still exists.
        mPump.Add(mServer).Add([] {
            if (gCLoginNetIO != nullptr)
                gCLoginNetIO->Update(1.0f / 60.0f);
        }, [] { return gCLoginNetIO != nullptr ? gCLoginNetIO->GetNode() : nullptr; });
        // Waits until the server has seen the connection, so each test starts with a connected
        // client.
        ASSERT_TRUE(mPump.RunUntil([this] { return mServer.GetOpenCount() == 1; }));
        NewScreen();
    }
    // Takes things down in reverse: the screen first, as it takes its flags back from the client,
    // then the client, the account and the network.
    void TearDown() override
    {
        mScreen.reset();
        delete gCLoginNetIO;
        gCLoginNetIO = nullptr;
        delete gUserInfo;
        gUserInfo = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
    }

    // A fresh screen in place of the last. The old one goes first: it hands back the flags it
    // lent the login client before the new one lends its own.
    void NewScreen()
    {
        // Without this line the new screen would lend its flags first, and the old one would then
        // take them away while being freed.
        mScreen.reset();
        mScreen = std::make_unique<RecordingScreen>();
    }
    // One screen frame of `seconds`, then the network delivers what it sent.
    void Frame(float seconds)
    {
        gDeltaTime = seconds;
        mScreen->Update();
        // The network runs after the update. A reply that arrives here is therefore seen by the
        // screen in the next Frame.
        mPump.RunFrames(3);
    }
    // Frames until the screen ended (at most `limit`); the number of frames run.
    int RunUntilEnd(float seconds, int limit)
    {
        // Gives 0 if the screen had already ended. Reaching the limit is no failure by itself, so
        // callers check mEnds afterwards.
        int frames = 0;
        while (mScreen->mEnds.empty() && frames < limit)
        {
            Frame(seconds);
            ++frames;
        }
        return frames;
    }
    // Counts from the start of the test and is not reset by NewScreen. Tests that loop have to
    // compare with an earlier count.
    size_t Sent(uint32_t id) const { return mServer.GetReceivedWithId(id).size(); }
    // Sends one packet from the server and lets the client receive it. The screen is not updated
    // here, so a Frame has to follow before it reacts.
    void Deliver(const std::vector<uint8_t>& body)
    {
        ASSERT_TRUE(mServer.SendBody(mServer.GetFirstOpenSlot(), body));
        mPump.RunFrames(20);
    }

    // The screen and the tests move the login state; the frames set the test clock.
    ScopedGlobal<int32_t> mConnectState{gConnectState};
    ScopedGlobal<uint8_t> mQueued{gLoginQueued};
    ScopedGlobal<float> mDelta{gDeltaTime};
    FakeLoginServer mServer;
    // Declared after the server it runs, so it is destroyed first.
    NetPump mPump;
    std::unique_ptr<RecordingScreen> mScreen;
};

// The first frame sends at once. The waits after it add up to 0.5, 1.0 and 1.5, and only the last
// is more than a second, so the fifth frame sends again. Halves are exact in floating point, which
// makes the strict comparison testable.
TEST_F(ConnectingScreenTest, VersionCheckResentAfterStrictlyMoreThanASecondFiveTimesThenCannotConnect)
{
    gConnectState = CConnectingScreen::kStateVersionCheck;
    Frame(0.5f);
    EXPECT_EQ(Sent(PACKET_ID_VERSION), 1U);
    EXPECT_EQ(mScreen->GetStage(), CConnectingScreen::kStageVersion);
    // 0.5 + 0.5 is exactly one second: not yet.
    Frame(0.5f);
    Frame(0.5f);
    Frame(0.5f); // exceeds: state 40 for the next frame
    EXPECT_EQ(Sent(PACKET_ID_VERSION), 1U);
    Frame(0.5f);
    EXPECT_EQ(Sent(PACKET_ID_VERSION), 2U);

    // The 100 frames are just an upper bound. The screen gives up by itself after the fifth
    // unanswered send.
    RunUntilEnd(0.5f, 100);
    EXPECT_EQ(Sent(PACKET_ID_VERSION), 5U);
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Cannot Connect"});
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
    EXPECT_EQ(gConnectState, CConnectingScreen::kStateIdle);
}

TEST_F(ConnectingScreenTest, VersionAcceptedEndsWithSuccess)
{
    // The answer is set up before the state is chosen, so the first request already finds it.
    mServer.AddReply(PACKET_ID_VERSION, FakeLoginServer::VersionReply(2, CLoginNetIOClient::kVersion));
    gConnectState = CConnectingScreen::kStateVersionCheck;
    RunUntilEnd(0.1f, 50);
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{900});
    EXPECT_TRUE(mScreen->mMessages.empty());
}

// Unlike the version check, the login waits first: 0.5 and 1.0 send nothing, 1.5 does. Later waits
// are 20 seconds, so frames of 10 reach 10, 20 and 30. The third one goes back to state 5, and the
// frame after it sends again.
TEST_F(ConnectingScreenTest, LoginResentEveryTwentySecondsFiveSendsThenRetryExceeded)
{
    gConnectState = CConnectingScreen::kStateLogin;
    Frame(0.5f);
    Frame(0.5f); // the first wait is exactly a second: nothing sent yet
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_INFO), 0U);
    Frame(0.5f);
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_INFO), 1U);
    EXPECT_EQ(mScreen->GetStage(), 0);

    Frame(10.0f);
    Frame(10.0f); // exactly 20 s of silence: not yet
    EXPECT_EQ(gConnectState, 8);
    Frame(10.0f);
    EXPECT_EQ(gConnectState, 5);
    Frame(10.0f);
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_INFO), 2U);

    RunUntilEnd(10.0f, 100);
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_INFO), 5U);
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Retry Exceeded"});
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
    // The count is back at zero once the screen has given up, so a later login starts with all its
    // tries.
    EXPECT_EQ(mScreen->GetRetryCount(), 0);
}

TEST_F(ConnectingScreenTest, EachLoginReplyShowsItsErrorText)
{
    // One reply and the text it must bring up. Several codes share a text, for example 6, 7 and 11
    // all report a blocked account.
    struct Case
    {
        uint32_t mId;
        uint32_t mCode;
        const char* mText;
    };
    const Case cases[] = {
        {7, 1, "$Error.Login Failed"},       {7, 13, "$Error.Login Failed"},
        {7, 8, "$Error.Invalid Account"},    {7, 10, "$Error.Invalid Account"},
        {7, 6, "$Error.Account Blocked"},    {7, 7, "$Error.Account Blocked"},
        {7, 11, "$Error.Account Blocked"},   {7, 3, "$Error.Already Logged In"},
        {7, 12, "$Error.Cannot Connect"},    {PACKET_ID_LOGIN_STOP, 0, "$Error.Login Stopped"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mId) + " code " + std::to_string(c.mCode));
        // Gives each case empty recordings and cleared flags, so one reply cannot count for the
        // next.
        NewScreen();
        mScreen->mAnswer = 901; // "Cancel" where the box offers account creation
        gConnectState = CConnectingScreen::kStateLogin;
        // One long frame of 1.5 seconds gets past the first wait and sends the login. State 8 then
        // means that the screen is waiting for the answer.
        Frame(1.5f);
        ASSERT_EQ(gConnectState, 8);
        Deliver(FakeLoginServer::CodeReply(c.mId, c.mCode));
        Frame(0.1f);
        EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{c.mText});
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
        EXPECT_EQ(gConnectState, CConnectingScreen::kStateHalted);
    }
}

TEST_F(ConnectingScreenTest, OkFlagDuringLoginNoLongerHidesTheLoginAnswer)
{
    gConnectState = CConnectingScreen::kStateLogin;
    Frame(1.5f);
    // A stray ok (a tiny-message reply) arrives before the login reply.
    *mScreen->GetFlag(CConnectingScreen::kFlagOk) = 1;
    *mScreen->GetFlag(CConnectingScreen::kFlagLoginAccepted) = 1;
    // Both flags are up in the same frame. The accepted login has to decide the result, and the
    // single send shows that the stray ok did not restart the login.
    Frame(0.1f);
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{900});
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_INFO), 1U);
}

TEST_F(ConnectingScreenTest, RealmChangeEndsWithNewRealmInAnyCheckState)
{
    for (const int32_t start : {CConnectingScreen::kStateLogin, CConnectingScreen::kStateNationList})
    {
        SCOPED_TRACE(start);
        // The previous round left the realm at 0, so it is set back. Otherwise the reply that
        // names realm 1 would count as a change.
        gUserInfo->mRealmId = 1;
        NewScreen();
        gConnectState = start;
        Frame(1.5f);
        // The same realm changes nothing.
        Deliver(FakeLoginServer::CodeReply(PACKET_ID_REALM_REDIRECT, 1));
        // The short frames keep the total wait far below any resend, so an end can only come from
        // the reply.
        Frame(0.1f);
        EXPECT_TRUE(mScreen->mEnds.empty());
        Deliver(FakeLoginServer::CodeReply(PACKET_ID_REALM_REDIRECT, 0));
        Frame(0.1f);
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{911});
        EXPECT_EQ(gUserInfo->mRealmId, 0);
    }
}

// The account's nations as a nation list left them, with one chosen for deletion; put back after.
class ChosenNations
{
public:
    // Fills two records with the ids 101 and 102 and makes the first the nation being played.
    // deleteIndex is chosen separately and may lie outside the table on purpose.
    explicit ChosenNations(int32_t deleteIndex)
    {
        NationTable& table = GetNationTable();
        const char16_t* const names[] = {u"Avalon", u"Brightmoor"};
        for (int i = 0; i < 2; ++i)
        {
            table.mNations[i].ClearRecord();
            // Copies the terminator too: Avalon is six units plus one, so 14 bytes.
            std::memcpy(table.mNations[i].mName, names[i], (std::char_traits<char16_t>::length(names[i]) + 1) * 2);
            table.mNations[i].mUIDcode = 101 + i;
        }
        table.mCount = 2;
        gpCurrNationRef = &table.mNations[0];
        gDeleteNationIndex = deleteIndex;
    }
    // Resets to an empty table, no current nation and index -1. It does not bring back values from
    // before the constructor.
    ~ChosenNations()
    {
        NationTable& table = GetNationTable();
        for (NationInfo& nation : table.mNations)
            nation.ClearRecord();
        table.mCount = 0;
        gpCurrNationRef = nullptr;
        gDeleteNationIndex = -1;
    }
};

TEST_F(ConnectingScreenTest, DeleteOfMissingNationEndsFailed)
{
    const ChosenNations nations(0);
    gConnectState = CConnectingScreen::kStateDeleteNation;
    Frame(1.5f);
    // The request is out and the screen waits for its answer in this state.
    EXPECT_EQ(gConnectState, 23);
    *mScreen->GetFlag(CConnectingScreen::kFlagNoSuchNation) = 1;
    Frame(0.1f);
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
    // A nation the server does not know ends the stage without a message, unlike a bad index,
    // which shows a text.
    EXPECT_TRUE(mScreen->mMessages.empty());
}

// Stage 8 names the record the nation list chose, not the nation being played; stage 5 sends the
// account update and ends on its answer (it used to send nothing and give up after 100 s).
TEST_F(ConnectingScreenTest, AccountUpdateAndDeleteSendWhatTheirStagesName)
{
    {
        // Index 1 is chosen while nation 0 is being played, so the name in the packet tells which
        // of the two was used.
        const ChosenNations nations(1);
        gConnectState = CConnectingScreen::kStateDeleteNation;
        Frame(1.5f);
        const std::vector<FakeServerMessage> deletes = mServer.GetReceivedWithId(PACKET_ID_DELETE_NATION_INFO);
        ASSERT_EQ(deletes.size(), 1U);
        const std::span<const uint8_t> body = deletes[0].GetBody();
        // Skips the first four bytes of the body. The name follows with one byte per letter, and
        // the length 11 takes in the zero after its ten letters.
        EXPECT_EQ(std::string(body.begin() + 4, body.end()), std::string("Brightmoor", 11));
    }
    // None chosen, the first index past the two nations, and one further out. Each has to fail
    // before anything is sent, so the count after the loop is still the 1 from the block above.
    for (const int32_t badIndex : {-1, 2, 6})
    {
        SCOPED_TRACE(badIndex);
        const ChosenNations nations(badIndex);
        NewScreen();
        gConnectState = CConnectingScreen::kStateDeleteNation;
        Frame(1.5f);
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
        EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Delete Nation Fail"});
    }
    EXPECT_EQ(Sent(PACKET_ID_DELETE_NATION_INFO), 1U);

    NewScreen();
    std::memcpy(gUserInfo->mAccountTexts0, u"Ann", sizeof(u"Ann"));
    gConnectState = CConnectingScreen::kStateUpdateAccount;
    Frame(1.5f);
    const std::vector<FakeServerMessage> updates = mServer.GetReceivedWithId(PACKET_ID_UPDATE_ACCOUNT_INFO);
    ASSERT_EQ(updates.size(), 1U);
    AccountUpdateRequest update{};
    // Checked before the copy below, which reads that many bytes from the body.
    ASSERT_EQ(updates[0].GetBody().size(), sizeof(update));
    std::memcpy(&update, updates[0].GetBody().data(), sizeof(update));
    EXPECT_EQ(std::u16string(update.mTexts0), u"Ann");
    // A login reply with code 0 also answers the account update, and ends it with success.
    Deliver(FakeLoginServer::CodeReply(PACKET_ID_LOGIN_REQUEST, 0));
    Frame(0.1f);
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{900});
    EXPECT_TRUE(mScreen->mMessages.empty());
}

TEST_F(ConnectingScreenTest, CreateForUnknownAccountEndsWithBackToLogin)
{
    gConnectState = CConnectingScreen::kStateCreateNation;
    Frame(1.5f);
    EXPECT_EQ(gConnectState, 26);
    *mScreen->GetFlag(CConnectingScreen::kFlagNoSuchNation) = 1;
    Frame(0.1f);
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{CConnectingScreen::kResultNoAccount});
}

// The prompt appears in both rounds. Accepting starts the updater once and ends with 100, while
// declining starts nothing and ends with 901.
TEST_F(ConnectingScreenTest, VersionMismatchPromptsAndStartsTheUpdaterOnAccept)
{
    for (const int32_t answer : {900, 901})
    {
        SCOPED_TRACE(answer);
        NewScreen();
        mScreen->mAnswer = answer;
        gConnectState = CConnectingScreen::kStateVersionCheck;
        Frame(0.1f);
        *mScreen->GetFlag(CConnectingScreen::kFlagVersionMismatch) = 1;
        Frame(0.1f);
        EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Front End.Login.Update Needed Message"});
        EXPECT_EQ(mScreen->mUpdaterStarts, answer == 900 ? 1 : 0);
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{answer == 900 ? 100 : 901});
    }
}

// Runs each of the three requests twice, once answered by the ok flag and once by the failure
// flag. Success shows no message, and a failure shows the text of its own stage.
TEST_F(ConnectingScreenTest, DataRequestsMapOkAndFailureToTheirStage)
{
    struct Case
    {
        int32_t mStart;
        uint32_t mRequest;
        const char* mFailText;
    };
    const Case cases[] = {
        {CConnectingScreen::kStateNationList, PACKET_ID_REQUEST_NATION_LIST, "$Error.Request Nation Fail"},
        {CConnectingScreen::kStateCardList, PACKET_ID_REQUEST_CARD_LIST, "$Error.Card List Fail"},
        {CConnectingScreen::kStateRealmList, PACKET_ID_REQUEST_REALM_LIST, "$Error.Realm Server Fail"},
    };
    for (const Case& c : cases)
    {
        for (const bool ok : {true, false})
        {
            SCOPED_TRACE(std::to_string(c.mStart) + (ok ? " ok" : " failed"));
            NewScreen();
            gConnectState = c.mStart;
            // The second round of a case sends the same request again, so the check is for one
            // more than before.
            const size_t before = Sent(c.mRequest);
            Frame(1.5f);
            EXPECT_EQ(Sent(c.mRequest), before + 1);
            *mScreen->GetFlag(ok ? CConnectingScreen::kFlagOk : CConnectingScreen::kFlagRequestFailed) = 1;
            Frame(0.1f);
            EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{ok ? 900 : 901});
            EXPECT_EQ(mScreen->mMessages, ok ? std::vector<std::string>{} : std::vector<std::string>{c.mFailText});
        }
    }
}

// Time spent in the queue does not count. After 5 queued seconds the wait still starts from zero,
// so 0.5 sends nothing and 0.5 + 0.6 = 1.1 does.
TEST_F(ConnectingScreenTest, NationListWaitsWhileQueued)
{
    gLoginQueued = 1;
    gConnectState = CConnectingScreen::kStateNationList;
    Frame(5.0f);
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_NATION_LIST), 0U);
    gLoginQueued = 0;
    Frame(0.5f);
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_NATION_LIST), 0U); // the first second starts now
    Frame(0.6f);
    EXPECT_EQ(Sent(PACKET_ID_REQUEST_NATION_LIST), 1U);
}

// The missing peer is noticed when the first wait runs out. The screen then reports it straight
// away, with no login sent and no retries.
TEST_F(ConnectingScreenTest, LostConnectionAtFirstWaitCannotConnectAtOnce)
{
    gCLoginNetIO->Disconnect();
    ASSERT_LE(gCLoginNetIO->GetPeerCount(), 0);
    gConnectState = CConnectingScreen::kStateLogin;
    Frame(1.5f);
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Cannot Connect"});
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
    EXPECT_EQ(Sent(PACKET_ID_LOGIN_INFO), 0U);
}

TEST_F(ConnectingScreenTest, RepliesAfterTheScreenWentWriteNowhere)
{
    gConnectState = CConnectingScreen::kStateVersionCheck;
    Frame(0.1f);
    mScreen.reset();
    // Would write into the freed screen if the flags were still lent (ASan).
    Deliver(FakeLoginServer::VersionReply(2, CLoginNetIOClient::kVersion));
    Deliver(FakeLoginServer::CodeReply(PACKET_ID_REALM_REDIRECT, 0));
    // The redirect to realm 0 was received, but with no screen to act on it the account keeps its
    // realm.
    EXPECT_EQ(gUserInfo->mRealmId, 1);
}

// A state without a stage must end the screen in its first frame instead of leaving it waiting.
TEST_F(ConnectingScreenTest, UnknownStateShowsItsErrorAndFails)
{
    gConnectState = 77;
    Frame(0.1f);
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Unknown State"});
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{901});
}
} // namespace

namespace
{
// Opens the protected start to the tests. RecordingScreen cannot serve here, because it replaces
// that method.
class UpdaterStarter : public CConnectingScreen
{
public:
    UpdaterStarter() : CConnectingScreen(nullptr) {}
    bool Start() { return CConnectingScreen::StartUpdater(); }
};
} // namespace

TEST_F(ConnectingScreenTest, UpdaterStartsFromTheInstallationFolderWithItsTwoArguments)
{
    // A stand-in updater that records how it was started.
    const std::filesystem::path folder = std::filesystem::current_path();
    {
        // The inner block closes the file before it is run. Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(folder / "VeskPatcher");
        // Records its own path, both arguments and their number. It writes to a temporary name and
        // renames it when done, so started.txt never exists half written.
        script << "#!/bin/sh\nprintf '%s|%s|%s|%s' \"$0\" \"$1\" \"$2\" \"$#\" > started.tmp\nmv started.tmp started.txt\n";
    }
    // A file created through a stream has no execute permission, so it is added here.
    std::filesystem::permissions(folder / "VeskPatcher", std::filesystem::perms::owner_all);
    UpdaterStarter starter;
    ASSERT_TRUE(starter.Start());
    // The updater is a separate process, so the test polls for its file, at most 500 times 10 ms,
    // or about 5 seconds. If it never appears, line stays empty and the comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder / "started.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream recorded(folder / "started.txt");
    std::string line;
    std::getline(recorded, line);
    EXPECT_EQ(line, (folder / "VeskPatcher").string() + "|arg1|arg2|2");
}

// No script is written first. The missing file has to show in the return value of the call itself,
// as nothing is polled afterwards.
TEST_F(ConnectingScreenTest, MissingUpdaterIsReportedNotStarted)
{
    UpdaterStarter starter;
    EXPECT_FALSE(starter.Start());
}
