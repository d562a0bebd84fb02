/*
 * Drives the trade request screen frame by frame against a scripted connection and checks what it
 * sends, how it ends and which boxes it shows. A test puts a request state and type into
 * gTradeData and creates a screen, and frames of chosen length then carry it through its wait, its
 * send and state 20. Replies enter through the client's own dispatcher and are picked up by the
 * next frame's poll. Client, market data and settings are reached through globals, which the
 * fixture sets before a screen exists and clears after the screen is gone.
 */
#include "source/gametrade/CTradeConnectingScreen.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScriptedNetCon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The screen with its message boxes and its end recorded instead of shown.
class RecordingScreen final : public CTradeConnectingScreen
{
public:
    std::vector<std::string> mMessages; // "subject|body", in order
    // Holds one entry per End call. The tests compare the whole vector with a single expected
    // result, so a screen that ended twice would fail them as surely as one that ended wrongly.
    std::vector<int32_t> mEnds;

protected:
    void ShowMessage(const char* subject, const char* body) override
    {
        mMessages.push_back(std::string(subject) + "|" + body);
    }
    // Records the result and then still runs the base End, so the screen closes as it normally
    // would and the state it leaves in the market data can be checked.
    void End(int32_t result) override
    {
        mEnds.push_back(result);
        CTradeConnectingScreen::End(result);
    }
};

// Reads the message id from the first four bytes of a sent body. A body shorter than that gives 0,
// so a truncated send shows up as a wrong id rather than a read past its end.
uint32_t SentId(const ScriptedSent& sent)
{
    uint32_t id = 0;
    if (sent.mBody.size() >= 4)
        std::memcpy(&id, sent.mBody.data(), 4);
    return id;
}

// A trade client on a scripted connection that records what it sends, the market data, the
// settings and a screen; frames take a chosen time (the test clock).
class TradeRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Networking is started before the client and its node are built, and TearDown shuts it
        // down after the client is destroyed.
        WNetStartUp();
        mClient = std::make_unique<CTradeNetIOClient>("");
        // The connection appends what the client sends to mSent, so mSent has to stay alive as
        // long as the client does.
        mClient->GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(mSent));
        gTradeClient = mClient.get();
        gTradeData = new CTradeData();
        mSettings.SetDefaults();
        gGameSettings = &mSettings;
        // The frame time is a global that Frame overwrites, so its value is kept here and put back
        // in TearDown.
        mSavedDelta = gFrameDeltaSeconds;
    }
    void TearDown() override
    {
        // The screen goes first because it works on the market data and the client, both of which
        // are taken down next. The client is reset here rather than left to the member
        // destructors: mSent is declared after mClient and would be destroyed before it.
        mScreen.reset();
        delete gTradeData;
        gTradeData = nullptr;
        gTradeClient = nullptr;
        mClient.reset();
        gGameSettings = nullptr;
        // The retry and progress globals are put back to zero so that one test's request does not
        // colour the next.
        gTradeLogInAgain = 0;
        gTradeProgress = 0.0f;
        gFrameDeltaSeconds = mSavedDelta;
        // Only the login test creates a gUserInfo. Deleting it here as well covers a test that
        // stopped at a failed ASSERT, and deleting null does nothing.
        delete gUserInfo;
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        WNetShutDown();
    }

    RecordingScreen& NewScreen()
    {
        // The old screen is destroyed before the new one is built. Assigning directly would
        // construct the new screen first and run the old destructor afterwards, and closing a
        // screen clears gTradeRequestOpen, which the new screen needs set.
        mScreen.reset();
        mScreen = std::make_unique<RecordingScreen>();
        return *mScreen;
    }
    void Frame(float seconds = 0.1f)
    {
        // The screen takes its elapsed time from this global, so it must be set before Update.
        gFrameDeltaSeconds = seconds;
        mScreen->Update();
    }
    // Frames of `seconds` until the screen ended, at most `limit`.
    void RunUntilEnd(float seconds, int limit)
    {
        // The limit keeps a screen that does not end from hanging the test. The callers that wait
        // for seven time-outs pass 200 frames of 0.5 s, which is 100 s against a little over 3 s
        // for each time-out.
        for (int i = 0; i < limit && mScreen->mEnds.empty(); ++i)
            Frame(seconds);
    }
    // A screen for the request the page set, run until it sent it (state 20).
    void Start(int32_t state, int32_t requestType = 0)
    {
        gTradeData->mRequestState = state;
        gTradeData->mRequestType = requestType;
        NewScreen();
        // Ten frames of 0.1 s give a full second, well past the quarter second a new screen waits
        // before sending.
        for (int i = 0; i < 10 && gTradeData->mRequestState != CTradeConnectingScreen::kStateWaiting; ++i)
            Frame();
        // A failed ASSERT in a helper returns from the helper alone, so the calling test goes on
        // and reports its own mismatches as well.
        ASSERT_EQ(gTradeData->mRequestState, CTradeConnectingScreen::kStateWaiting);
    }
    // The trade server's result message `code`, through the client's dispatcher.
    void Reply(uint32_t code)
    {
        // The body is nothing but the message code. It is handed straight to HandlePacket, so no
        // frame is needed for it to arrive, but the screen reacts to it only when its next Update
        // polls.
        const std::vector<uint8_t> body = NetBody(code).Get();
        mClient->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
    }
    std::vector<uint32_t> SentIds() const
    {
        // Keeps the order of sending, so comparing the result with an expected vector checks the
        // number, the order and the kind of the messages together.
        std::vector<uint32_t> ids;
        for (const ScriptedSent& sent : mSent)
            ids.push_back(SentId(sent));
        return ids;
    }

    std::unique_ptr<CTradeNetIOClient> mClient;
    std::vector<ScriptedSent> mSent;
    CGameSettings mSettings;
    std::unique_ptr<RecordingScreen> mScreen;
    float mSavedDelta = 0.0f;
};
} // namespace

TEST_F(TradeRunnerTest, EachScreenWaitsBeforeItsFirstSendAndNotAgainOnResends)
{
    // The second run shows that the wait belongs to the screen: a timer left over from the first
    // one would let the second send too early.
    for (int run = 0; run < 2; ++run)
    {
        mSent.clear();
        gTradeData->mRequestState = CTradeConnectingScreen::kStateCardList;
        NewScreen();
        Frame(0.1f);
        Frame(0.1f);
        // An answer before the send is not looked at: only state 20 polls.
        Reply(NETMESS_OK);
        // The frames so far add up to 0.1 + 0.1 + 0.05 = 0.25 s, which is still not enough. The
        // next 0.1 s brings 0.35 s and the send.
        Frame(0.05f);
        EXPECT_TRUE(mSent.empty()) << "run " << run << ": 0.25 s have not passed";
        EXPECT_TRUE(mScreen->mEnds.empty());
        Frame(0.1f);
        EXPECT_EQ(SentIds(), std::vector<uint32_t>{kTradeCardResourcesRequest}) << "run " << run;
        EXPECT_EQ(gTradeData->mRequestState, CTradeConnectingScreen::kStateWaiting);
        Frame(0.1f);
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{kTradeRequestDone}) << "the early answer decides once polled";
        EXPECT_EQ(gTradeData->mRequestState, CTradeConnectingScreen::kStateIdle);
    }
}

TEST_F(TradeRunnerTest, RequestsByStateAndType)
{
    struct Case
    {
        int32_t state;
        int32_t type;
        uint32_t sent;
        // The index the screen reports for the request it sent. It tells apart the requests that
        // share a state, such as the submit types under state 8.
        int32_t index;
    };
    // For state 10 the type picks the action: type 4 is the first message id and index 5, and type
    // 8 is the first id plus 4 and index 9, so the index is the type plus one. Under state 8 the
    // indices do not run on: types 0 and 1 give 3 and 4, types 2 and 3 give 14 and 15. State 14
    // has its case in the time-out test, where a trade is put into the list for it.
    const Case cases[] = {
        {4, 0, kTradeCardResourcesRequest, 1},
        {6, 0, kTradeBrowse, 2},
        {8, 0, PACKET_ID_SUBMIT_TRADE_GENERAL, 3},
        {8, 1, PACKET_ID_SUBMIT_TRADE_OFFER, 4},
        {8, 2, PACKET_ID_SUBMIT_TRADE_BUY, 14},
        {8, 3, PACKET_ID_SUBMIT_TRADE_SELL, 15},
        {10, 4, kTradeActionFirst, 5},
        {10, 8, kTradeActionFirst + 4, 9},
        {12, 0, kTradeMyTradesCountRequest, 10},
        {16, 0, kTradeMyOffersCountRequest, 12},
        {18, 0, kTradeMyOffersData, 13},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case so that the size check counts this request alone.
        mSent.clear();
        Start(c.state, c.type);
        ASSERT_EQ(mSent.size(), 1u) << "state " << c.state << " type " << c.type;
        EXPECT_EQ(SentId(mSent[0]), c.sent) << "state " << c.state << " type " << c.type;
        EXPECT_EQ(mScreen->GetRequestIndex(), c.index) << "state " << c.state << " type " << c.type;
    }
}

TEST_F(TradeRunnerTest, RepliesDecideResultStateAndMessage)
{
    struct Case
    {
        int32_t state;
        int32_t type;
        uint32_t reply;
        int32_t result;
        // What the screen leaves in mRequestState: 0 is idle, while the refusals in this table
        // that end with 901 leave 1.
        int32_t stateAfter;
        const char* message; // "" for none
    };
    // The same reply can mean different things by request. NETMESS_TRADE_MAXED1 tells of too many
    // trades for type 0 and too many offers for type 1, and for type 2 it shows no box though the
    // result is still 2200. NETMESS_TRADE_DELETED speaks of the trade for type 4, of the offer for
    // type 6 and says nothing for a card list, and it leaves state 0 where the MAXED replies leave
    // 1.
    const Case cases[] = {
        {4, 0, NETMESS_OK, 900, 0, ""},
        {4, 0, NETMESS_CANCEL, 901, 1, "$Error.Connection Error|$Market.Request Card Fail"},
        {6, 0, NETMESS_CANCEL, 901, 1, "$Error.Connection Error|$Market.Request List Fail"},
        {10, 4, NETMESS_CANCEL, 901, 1, "$Error.Connection Error|$Market.Submit Trade Fail"},
        {12, 0, NETMESS_CANCEL, 901, 1, "$Error.Connection Error|$Market.Request Count Fail"},
        {8, 2, NETMESS_CANCEL, 901, 1, "$Error.Connection Error|$Market.Trade Error"},
        {4, 0, NETMESS_ERR_NOSQL, 901, 1, "$Error.Connection Error|$Error.Cannot Connect"},
        {4, 0, NETMESS_LOGIN_BADVERSION, 901, 1, "$Error.Invalid Version|$Error.Bad Version"},
        {4, 0, NETMESS_LOGIN_BADCOOKIE, 901, 1, "$Market.Bad Cookie|$Market.Bad Cookie Details"},
        {4, 0, NETMESS_LOGIN_FAILED, 901, 1, "$Error.Login Error|$Error.Cannot Connect"},
        {8, 0, NETMESS_TRADE_MAXED1, 2200, 1, "$Market.Trade Fail|$Market.Trade max fail"},
        {8, 1, NETMESS_TRADE_MAXED1, 2200, 1, "$Market.Trade Fail|$Market.Offer Maxed Fail"},
        {8, 2, NETMESS_TRADE_MAXED1, 2200, 1, ""},
        {8, 1, NETMESS_TRADE_MAXED2, 2200, 1, "$Market.Trade Fail|$Market.Offer Maxed Fail"},
        {10, 4, NETMESS_TRADE_DELETED, 2200, 0, "$Market.Trade Deleted|$Market.Trade Deleted Details"},
        {10, 6, NETMESS_TRADE_DELETED, 2200, 0, "$Market.Offer Deleted|$Market.Offer Deleted Details"},
        {4, 0, NETMESS_TRADE_DELETED, 2200, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Start builds a new screen, so the recorded ends and messages begin empty for each case.
        Start(c.state, c.type);
        Reply(c.reply);
        // The reply has only set the result. This frame is the one in which the waiting screen
        // polls it and ends.
        Frame();
        const std::string what = "state " + std::to_string(c.state) + " type " + std::to_string(c.type) + " reply " +
                                 std::to_string(c.reply);
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{c.result}) << what;
        EXPECT_EQ(gTradeData->mRequestState, c.stateAfter) << what;
        // An empty message stands for no box at all, so it becomes an empty vector and not a
        // vector holding one empty string.
        const std::vector<std::string> expected = *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(mScreen->mMessages, expected) << what;
    }
}

TEST_F(TradeRunnerTest, ALoginAnswerEndsAScreenOnceAsDone)
{
    // The answer is set before the request goes out and stays unread until the screen reaches
    // state 20, so Start still gets that far.
    gTradeData->mLoggedIn = 1;
    Start(CTradeConnectingScreen::kStateMyOffersCount);
    Frame();
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{kTradeRequestDone}) << "whatever the request was";
    // The flag is used up by the screen that saw it. Left at 1, it would end the next request as
    // done before its own reply came.
    EXPECT_EQ(gTradeData->mLoggedIn, 0);
}

TEST_F(TradeRunnerTest, SixResendsThreeSecondsApartThenTheSeventhTimeOutGivesUp)
{
    // A buy: its resend goes out from state 9 with the market data's type, still a buy.
    Start(CTradeConnectingScreen::kStateSubmit, 2);
    RunUntilEnd(0.5f, 200);
    // One first send and six resends make seven messages. The seventh time-out then ends the
    // screen instead of sending an eighth.
    std::vector<uint32_t> expected(7, PACKET_ID_SUBMIT_TRADE_BUY);
    EXPECT_EQ(SentIds(), expected) << "the first send and six resends";
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{kTradeRequestFailed});
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Connection Error|$Error.Retry Exceeded"});
    // Giving up leaves the idle state, unlike a server refusal, which leaves state 1.
    EXPECT_EQ(gTradeData->mRequestState, CTradeConnectingScreen::kStateIdle);

    // 3.0 s of silence is not yet a time-out.
    mSent.clear();
    Start(CTradeConnectingScreen::kStateCardList);
    // 1.5 + 1.5 is exactly 3.0 in floating point, so this tests the limit itself: the time-out
    // needs more than 3.0 s. The first 0.01 s frame passes the limit and the second one sends.
    Frame(1.5f);
    Frame(1.5f);
    EXPECT_EQ(mSent.size(), 1u);
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_EQ(mSent.size(), 2u) << "just past 3.0 s: one resend, the next frame";
}

TEST_F(TradeRunnerTest, ATimedOutRequestIsSentAgainAsItself)
{
    // Each request's resend state, by its index: a wrong one would repeat another request (a
    // timed-out cancel sent again as a buyout, a browse as a card list).
    struct Case
    {
        int32_t state;
        int32_t type;
        uint32_t sent;
    };
    // Type 2 of state 8, the buy, is missing here because the test above already follows its
    // resends.
    const Case cases[] = {
        {4, 0, kTradeCardResourcesRequest},
        {6, 0, kTradeBrowse},
        {8, 0, PACKET_ID_SUBMIT_TRADE_GENERAL},
        {8, 1, PACKET_ID_SUBMIT_TRADE_OFFER},
        {8, 3, PACKET_ID_SUBMIT_TRADE_SELL},
        {10, 4, kTradeActionFirst},
        {10, 5, kTradeActionFirst + 1},
        {10, 6, kTradeActionFirst + 2},
        {10, 7, kTradeActionFirst + 3},
        {10, 8, kTradeActionFirst + 4},
        {12, 0, kTradeMyTradesCountRequest},
        {14, 0, kTradeMyTradesData},
        {16, 0, kTradeMyOffersCountRequest},
        {18, 0, kTradeMyOffersData},
    };
    gTradeData->SetNumMyTrades(1); // the one trade whose offers state 14 asks for
    for (const Case& c : cases)
    {
        const std::string what = "state " + std::to_string(c.state) + " type " + std::to_string(c.type);
        mSent.clear();
        Start(c.state, c.type);
        // One frame of 3.05 s passes the 3.0 s limit at once. It only moves the state to the
        // resend state, one above the request's own, such as 4 to 5 or 18 to 19; the send belongs
        // to the next frame.
        Frame(3.05f);
        EXPECT_EQ(gTradeData->mRequestState, c.state + 1) << what;
        // A hundredth of a second is enough for the resend, so the quarter-second wait of a new
        // screen is not repeated.
        Frame(0.01f);
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        EXPECT_EQ(SentIds(), (std::vector<uint32_t>{c.sent, c.sent})) << what;
        EXPECT_EQ(gTradeData->mRequestState, CTradeConnectingScreen::kStateWaiting) << what;
        // Matching ids would not show a resend that asked for a different trade, so the bodies are
        // compared too. EXPECT does not stop the test, hence the size check before mSent[1] is
        // read.
        if (c.sent == kTradeMyTradesData && mSent.size() == 2)
        {
            EXPECT_EQ(mSent[1].mBody, mSent[0].mBody) << "the same trade's offers";
        }
        EXPECT_TRUE(mScreen->mEnds.empty()) << what;
    }
}

TEST_F(TradeRunnerTest, TheLoginSourcesAndTheCookieScramble)
{
    // The login server's cookie and the played nation.
    gUserInfo = new UserInfo();
    const uint32_t realmCookie[4] = {11, 22, 33, 44};
    std::memcpy(gUserInfo->mCookie, realmCookie, sizeof(realmCookie));
    NationInfo nation;
    nation.mUIDcode = 4321;
    // The global points at a local variable, so it has to be cleared before the test returns.
    gpCurrNationRef = &nation;
    Start(CTradeConnectingScreen::kStateLogin);
    ASSERT_EQ(mSent.size(), 1u);
    ASSERT_GE(mSent[0].mBody.size(), 24u);
    uint32_t words[6];
    std::memcpy(words, mSent[0].mBody.data() + 4, sizeof(words));
    EXPECT_EQ(std::vector<uint32_t>(words, words + 4), std::vector<uint32_t>(realmCookie, realmCookie + 4));
    // With the user info gone, the next login has to fall back on the settings.
    delete gUserInfo;
    gUserInfo = nullptr;
    gpCurrNationRef = nullptr;

    // The settings' fallback values: a scrambled cookie of the first and third, the second as nation.
    mSent.clear();
    mSettings.mTradeLoginFirst = 77;
    mSettings.mTradeLoginNation = 5;
    mSettings.mTradeLoginThird = 99;
    Start(CTradeConnectingScreen::kStateLogin);
    ASSERT_EQ(mSent.size(), 1u);
    std::memcpy(words, mSent[0].mBody.data() + 4, sizeof(words));
    // A scrambled value takes two words, so the four cookie words are two pairs: the first setting
    // and then the third.
    const uint32_t first[2] = {words[0], words[1]};
    const uint32_t third[2] = {words[2], words[3]};
    EXPECT_EQ(UnscrambleCookieValue(first), 77u);
    EXPECT_EQ(UnscrambleCookieValue(third), 99u);

    // Without either source nothing goes out, and the screen gives up after seven time-outs.
    mSent.clear();
    // The first and third values are still 77 and 99, so the nation of -1 alone switches this
    // source off.
    mSettings.mTradeLoginNation = -1;
    // The screen goes on to the waiting state even though nothing was sent, and so it ends through
    // the ordinary time-outs.
    Start(CTradeConnectingScreen::kStateLogin);
    RunUntilEnd(0.5f, 200);
    EXPECT_TRUE(mSent.empty());
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Error.Connection Error|$Error.Retry Exceeded"});
}

TEST_F(TradeRunnerTest, ScrambleRoundTripsAndHidesTheValue)
{
    // Scrambling draws from the shared random generator. Its index and its state words are both
    // saved because RandomSeed replaces the sequence, and restored so that other tests are not
    // affected.
    const uint32_t saved = gRandomIndex;
    uint32_t savedState[kRandomStateWords];
    std::memcpy(savedState, gRandomState, sizeof(savedState));
    // A fixed seed makes the run repeatable. Two free draws could by chance be equal and fail the
    // inequality below.
    RandomSeed(12345);
    // Zero, the top bit alone and all bits set are the values most likely to expose a lost bit or
    // a sign error.
    for (const uint32_t value : {0u, 1u, 77u, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu})
    {
        uint32_t a[2];
        uint32_t b[2];
        ScrambleCookieValue(value, a);
        ScrambleCookieValue(value, b);
        EXPECT_EQ(UnscrambleCookieValue(a), value);
        EXPECT_EQ(UnscrambleCookieValue(b), value);
        EXPECT_NE(a[1], b[1]) << "each scramble draws a fresh key";
    }
    std::memcpy(gRandomState, savedState, sizeof(savedState));
    gRandomIndex = static_cast<int>(saved);
}

TEST_F(TradeRunnerTest, FailuresOutsideTheServerReplies)
{
    // No peer before the send: a client whose connection never came.
    {
        // The client lives on the stack of this block, so the screen has to be closed and
        // gTradeClient pointed back at the fixture's client before the block ends.
        CTradeNetIOClient unconnected("");
        gTradeClient = &unconnected;
        gTradeData->mRequestState = CTradeConnectingScreen::kStateBrowse;
        NewScreen();
        // Five frames of 0.2 s pass the first quarter second, where the missing peer is noticed.
        // The screen fails there without going through any resends.
        RunUntilEnd(0.2f, 5);
        EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{kTradeRequestFailed});
        EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Market.Trade Fail|$Error.Cannot Connect"});
        EXPECT_EQ(gTradeData->mRequestState, CTradeConnectingScreen::kStateIdle);
        mScreen.reset();
        gTradeClient = mClient.get();
    }

    // A state no page sets.
    gTradeData->mRequestState = 21;
    NewScreen();
    Frame();
    EXPECT_EQ(mScreen->mEnds, std::vector<int32_t>{kTradeRequestFailed});
    EXPECT_EQ(mScreen->mMessages, std::vector<std::string>{"$Market.Trade Fail|$Error.Unknown State"});

    // A second request while one is open is refused at once.
    EXPECT_TRUE(gTradeRequestOpen);
    // The refusal comes from gTradeRequestOpen, which the screen still held by mScreen keeps set
    // although it has already ended. Destroying that screen is what clears the flag.
    EXPECT_EQ(RunTradeRequest("$Market.Connecting", true), kTradeRequestFailed);
    mScreen.reset();
    EXPECT_FALSE(gTradeRequestOpen);
}

TEST_F(TradeRunnerTest, AReplyAfterTheScreenClosedWritesNowhere)
{
    Start(CTradeConnectingScreen::kStateCardList);
    mScreen.reset();
    // Under AddressSanitizer a byte still lent would be a write into freed memory.
    for (uint32_t code = NETMESS_OK; code <= NETMESS_TRADE_DELETED; ++code)
        Reply(code);
    EXPECT_EQ(gTradeData->mLoggedIn, 1) << "the login answer still lands in the market data";

    // Once the market data is gone, nothing is lent.
    delete gTradeData;
    // TearDown deletes this pointer again, which is harmless once it is null.
    gTradeData = nullptr;
    // The client looks the market data up when a reply comes, so a login answer without it has no
    // target and must be dropped.
    EXPECT_EQ(mClient->GetResultByte(NETMESS_LOGIN_OK), nullptr);
    Reply(NETMESS_LOGIN_OK);
}
