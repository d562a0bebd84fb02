/*
 * Drives a battle finder client without a server: packets are built byte by byte and delivered to
 * it, and its answers are read from the list a scripted connection fills. Recording dialogs,
 * message boxes and tournament objects stand in for the game's screens and note the calls they
 * get. The fixture sets up the globals the client works with before creating it and clears them
 * again afterwards. Time passes only through the seconds handed to Update, so the timing tests
 * count frames instead of waiting. The last tests feed shortened bodies and inflated counts, which
 * must be refused without changing the battle shown.
 */
#include "source/sharedNetwork/CBattleFinderClient.h"

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/BattleListing.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/FakeServer.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/ScriptedNetCon.h"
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
// Half a second is exact in binary, so adding up frames gives exact times: 40 frames are 20.0 s,
// not a little more or less.
constexpr float kFrame = 0.5f;

// A 404-byte battle record.
std::vector<uint8_t> BattleRecord(uint32_t id, uint16_t type)
{
    NetBody record;
    // The fields set here take 16 bytes, and zeros fill the rest. The type sits at offset 14 of
    // the record, which is offset 18 in a message that puts its 4-byte id in front.
    record.U32(id).U32(0).U16(2).U16(1).U16(100).U16(type).Zeros(kBattleRecordSize - 16);
    return record;
}

// One player of a 1017 or a 1018 sub-code 15: 40 fixed bytes and two counted names.
NetBody& AddPlayer(NetBody& body, int32_t id, uint8_t seat, const std::string& name, const std::string& second)
{
    // The id is the third word. The numbers around it differ from one another, so a field read
    // from the wrong place gives a wrong value; the change tests rely on them, for example on the
    // fourth word being 4.
    body.U32(1).U32(2).U32(static_cast<uint32_t>(id)).U32(4).U32(5).U32(6);
    body.U16(7).U16(8).U16(9).U16(10);
    body.U8(seat).U8(0).U8(0).U8(0).U8(0).Zeros(3);
    // A counted text of length 0 has no bytes, not even its NUL.
    for (const std::string* text : {&name, &second})
    {
        // The length counts UTF-8 bytes without the NUL: the second name of player 501 has four
        // characters but a length of 5.
        body.U32(static_cast<uint32_t>(text->size()));
        if (!text->empty())
            body.Text(*text);
    }
    return body;
}

// A 1017 of battle 77 named "Fort", three seats (seat 2 taken on the wire), players 501 at seat 0
// and 502 at seat 1, one value, player 900 removed.
std::vector<uint8_t> DetailsBody()
{
    NetBody body(kFinderBattleDetails);
    body.U32(1).Zeros(2);
    // Ten words and four single bytes, 44 bytes in all. The bounds test replaces this same block
    // with zeros.
    body.U32(77).U32(0x105).U32(3).U32(250).Zeros(16).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U8(1).U8(0).U8(1).U8(0);
    body.U32(4).Text("Fort").U32(0);
    // On the wire 1 is a free seat and 0 a taken one. Seats 0 and 1 are sent as free although
    // players follow for them, so it is the placing of the players that must mark them taken.
    body.U32(3).U8(1).U8(1).U8(0);
    body.U32(2);
    AddPlayer(body, 501, 0, "Alba", "\xC3\x89ire");
    AddPlayer(body, 502, 1, "Brun", "");
    body.U32(1).U32(42);
    body.U32(1).U32(900);
    return body;
}

// Owns a client with one scripted connection and the user and nation records that the globals
// point to. Deliver hands a message straight to the client, while mCon->Feed queues one for the
// next Update.
class FinderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        std::memcpy(mUser.mCookie, kCookie, sizeof(kCookie));
        gUserInfo = &mUser;
        mNation.ClearRecord();
        // The id by which the client finds its own entry in a tournament status; it also appears
        // in the login and in latency reports.
        mNation.mUIDcode = 4321;
        mNation.mValue16 = 0x0203;
        gpCurrNationRef = &mNation;
        // No server at all: the test's connection is the only one.
        mClient = std::make_unique<CBattleFinderClient>("", true);
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        // The node takes ownership on the next line, so the plain pointer is fetched before the
        // move.
        mCon = connection.get();
        mClient->GetNode()->AddConnection(std::move(connection));
        gBattleFinderClient = mClient.get();
    }
    void TearDown() override
    {
        // Cleared before the client goes, so that nothing can reach a half-destroyed client
        // through the global.
        gBattleFinderClient = nullptr;
        // Released here and not left to the member destructors: the connection records into mSent,
        // which is declared after mClient and would be destroyed first. It also has to go before
        // the network is shut down.
        mClient.reset();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        WNetShutDown();
    }
    void Deliver(const std::vector<uint8_t>& body) { DeliverExact(*mClient, body); }
    // With nothing sent the result is empty, so a size check fails in place of a read from an
    // empty list.
    std::vector<uint8_t> LastSent() const { return mSent.empty() ? std::vector<uint8_t>{} : mSent.back().mBody; }

    // The third word is the one looked for in the login body, and again in the log, where it must
    // not appear.
    static constexpr uint32_t kCookie[4] = {0x11111111, 0x22222222, 2718281828u, 0x44444444};
    UserInfo mUser;
    NationInfo mNation;
    std::unique_ptr<CBattleFinderClient> mClient;
    std::vector<ScriptedSent> mSent;
    // Borrowed from the node and valid only as long as the first mClient lives; a test that
    // replaces the client must not use it afterwards.
    ScriptedNetCon* mCon = nullptr;
};
} // namespace

TEST_F(FinderFixture, RequestBytes)
{
    mClient->RequestLogin(true);
    const std::vector<uint8_t> login = LastSent();
    // The size is asserted before the reads at fixed offsets, which would otherwise run past a
    // shorter body.
    ASSERT_EQ(login.size(), 36u);
    EXPECT_EQ(BytesReadU32(login.data()), 7u);
    EXPECT_EQ(BytesReadU32(login.data() + 12), 2718281828u);
    EXPECT_EQ(BytesReadU16(login.data() + 22), 51);
    EXPECT_EQ(BytesReadU32(login.data() + 28), 4321u);
    EXPECT_EQ(BytesReadU32(login.data() + 32), 1u);

    mClient->AddBattle(5, 4, 300, 0x0A0B, 1, 2, u"Come all", u"Secret\u00E9", 1);
    const std::vector<uint8_t> add = LastSent();
    // The 4-byte id and a battle record of 404 bytes.
    ASSERT_EQ(add.size(), 408u);
    EXPECT_EQ(BytesReadU32(add.data()), 1002u);
    EXPECT_EQ(BytesReadU32(add.data() + 4), 0u);
    EXPECT_EQ(BytesReadU32(add.data() + 8), 1u);  // quest flag
    EXPECT_EQ(BytesReadU16(add.data() + 12), 4);  // players wanted
    EXPECT_EQ(BytesReadU16(add.data() + 14), 1);  // present
    EXPECT_EQ(BytesReadU16(add.data() + 16), 300);
    EXPECT_EQ(BytesReadU16(add.data() + 18), 5);
    EXPECT_EQ(BytesReadU16(add.data() + 20), 0x0A0B);
    EXPECT_EQ(add[24], 1);
    EXPECT_EQ(add[25], 2);
    EXPECT_EQ(add[26], 1); // a name is given
    // The name is sent as UTF-8, so its last character takes two bytes. The field runs from offset
    // 27 up to the text at 152.
    EXPECT_STREQ(reinterpret_cast<const char*>(add.data() + 27), "Secret\xC3\xA9");
    EXPECT_STREQ(reinterpret_cast<const char*>(add.data() + 152), "Come all");
    EXPECT_EQ(mClient->GetCreationKind(), 5);

    RaidRecord raid;
    raid.mValue = 6;
    raid.mTime = 90;
    raid.mCP = 120;
    std::strcpy(raid.mTarget, "Kr\xC3\xA1l");
    mClient->RequestTerritoryRaid(raid);
    const std::vector<uint8_t> raidBody = LastSent();
    ASSERT_EQ(raidBody.size(), 408u);
    EXPECT_EQ(std::vector<uint8_t>(raidBody.begin() + 8, raidBody.begin() + 12), (std::vector<uint8_t>{0x44, 0x49, 0x41, 0x52}));
    // The kind on the wire is 3, while the client remembers this creation as kind 2. The two
    // numbers are separate and both are checked.
    EXPECT_EQ(BytesReadU16(raidBody.data() + 18), 3);
    EXPECT_EQ(BytesReadU16(raidBody.data() + 22), 90);
    // The target fills the place of the name, yet the byte that marks a given name stays 0, unlike
    // in the battle added above.
    EXPECT_EQ(raidBody[26], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(raidBody.data() + 27), "Kr\xC3\xA1l");
    EXPECT_STREQ(reinterpret_cast<const char*>(raidBody.data() + 152), "Raid");
    EXPECT_EQ(mClient->GetCreationKind(), 2);

    mClient->JoinBattle(77, 10, u"pw");
    const std::vector<uint8_t> join = LastSent();
    // Three words and a password field of 1024 bytes, sent at full size however short the password
    // is.
    ASSERT_EQ(join.size(), 1036u);
    EXPECT_EQ(BytesReadU32(join.data() + 4), 77u);
    EXPECT_EQ(BytesReadU32(join.data() + 8), 10u);
    EXPECT_STREQ(reinterpret_cast<const char*>(join.data() + 12), "pw");

    mClient->KickPlayer(77, 501);
    EXPECT_EQ(LastSent(), (NetBody(1012).U32(77).U32(501).Get()));
    mClient->SelectTournamentFaction(1, 2);
    // The arguments are sent in reverse order: the second one comes first on the wire.
    EXPECT_EQ(LastSent(), (NetBody(1023).U32(2).U32(1).Get()));
    mClient->RequestBattleList(-1, -1);
    // Each -1 travels as 0xFFFFFFFF, and the last word is the nation's mValue16.
    EXPECT_EQ(LastSent(), (NetBody(1000).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0x0203).Get()));

    // A busy dialog holds joins back.
    RecordingFinderDialog dialog;
    dialog.mBusy = true;
    // The count is compared because LastSent would go on showing the previous request if nothing
    // new went out.
    const size_t before = mSent.size();
    mClient->JoinBattle(78, 0, nullptr);
    EXPECT_EQ(mSent.size(), before);

    const std::string log = ReadLog();
    EXPECT_NE(log.find("Request - Territory Raid: time=90, CP=120, target=\"Kr\xC3\xA1l\""), std::string::npos);
    // A battle's name and the login cookie must stay out of the log, although the target of a raid
    // is written there in full.
    EXPECT_EQ(log.find("Secret"), std::string::npos) << "battle name logged";
    EXPECT_EQ(log.find("2718281828"), std::string::npos) << "cookie logged";
}

TEST_F(FinderFixture, LoginRepliesAndPong)
{
    // The reply codes and the stored errors are crossed: reply 1 is stored as 2 and reply 2 as 1.
    Deliver(NetBody(7).U32(1));
    EXPECT_EQ(mClient->GetLoginError(), 2);
    Deliver(NetBody(7).U32(2));
    EXPECT_EQ(mClient->GetLoginError(), 1);
    EXPECT_FALSE(mClient->IsLoggedIn());
    Deliver(NetBody(7).U32(0));
    // An accepted login is answered with a ping, and the pong that follows is what completes it.
    // Until then the client must not count as logged in.
    EXPECT_EQ(LastSent(), (std::vector<uint8_t>{5, 0, 0, 0}));
    Deliver(NetBody(6));
    EXPECT_TRUE(mClient->IsLoggedIn());
    EXPECT_NE(ReadLog().find("Login Accepted (BattleFinder)"), std::string::npos);
}

// A pong measures from the ping that the interval sent, and reports it for the joined battle.
TEST_F(FinderFixture, LatencyIsMeasuredFromThePingAfterThePreviousPong)
{
    RecordingFinderDialog dialog;
    // The report at the end of the test names this battle.
    dialog.mJoined = 77;
    mClient->Update(3.0f);
    Deliver(NetBody(6)); // the first pong: measured from construction
    EXPECT_DOUBLE_EQ(mClient->GetLatency(), 3000.0);
    for (int i = 0; i < 21; ++i) // 10.5 s: the interval sends its ping
        mClient->Update(kFrame);
    EXPECT_EQ(LastSent(), (std::vector<uint8_t>{5, 0, 0, 0}));
    // Two frames after the ping make 1.0 s, hence the 1000 ms below. The 10.5 s before the ping
    // must not be counted.
    mClient->Update(kFrame);
    mClient->Update(kFrame);
    Deliver(NetBody(6));
    EXPECT_DOUBLE_EQ(mClient->GetLatency(), 1000.0);
    // The report has the layout of an incoming change: battle, code 4, a zero word, the own player
    // id and the value. Code 4 is also what sets a player's fifth word on arrival.
    EXPECT_EQ(LastSent(), (NetBody(1018).U32(77).U32(4).U32(0).U32(4321).U32(1000).Get()));
}

TEST_F(FinderFixture, DetailsGiveSeatsAndPlayers)
{
    // The recorder is not passed to the client; it takes the dialog's place by being constructed,
    // and each test needs one before it delivers anything.
    RecordingFinderDialog dialog;
    Deliver(DetailsBody());
    ASSERT_TRUE(dialog.mCurrent.has_value());
    BattleListing& listing = *dialog.mCurrent;
    EXPECT_EQ(listing.GetHead().mWords[0], 77);
    EXPECT_EQ(listing.GetHead().mWords[3], 250);
    EXPECT_EQ(listing.GetHead().mWords[8], -1);
    EXPECT_EQ(listing.GetHead().mOpen, 1);
    EXPECT_EQ(listing.mName, u"Fort");
    EXPECT_TRUE(listing.mText.empty());
    ASSERT_EQ(listing.GetSeatCount(), 3);
    // Seats 0 and 1 were free on the wire and are now taken by their players, whereas seat 2 was
    // sent as taken.
    EXPECT_EQ(listing.GetSeat(0), 0);
    EXPECT_EQ(listing.GetSeat(1), 0);
    EXPECT_EQ(listing.GetSeat(2), 0);
    ASSERT_EQ(listing.GetPlayerCount(), 2);
    EXPECT_EQ(listing.GetPlayer(0)->GetId(), 501);
    EXPECT_EQ(listing.GetPlayer(0)->mName, "Alba");
    // The first name stays UTF-8, but the second is converted to UTF-16.
    EXPECT_EQ(listing.GetPlayer(0)->mSecondName, u"\u00C9ire");
    // FindPlayer looks up by seat, GetPlayer by position in the list.
    EXPECT_EQ(listing.FindPlayer(1)->GetId(), 502);
    EXPECT_EQ(listing.mValues, std::vector<int32_t>{42});
    EXPECT_EQ(listing.GetRemovedIds(), std::vector<int32_t>{900});
    // An id that is not in the battle reads as 1 here, so a result of 1 does not prove that the
    // player exists.
    EXPECT_EQ(listing.GetPlayerFlagB(999), 1);

    // A battle word of 0 hands an empty listing.
    Deliver(NetBody(kFinderBattleDetails).U32(0));
    // The dialog still receives a listing, one without players. That differs from being told there
    // is no current battle.
    ASSERT_TRUE(dialog.mCurrent.has_value());
    EXPECT_EQ(dialog.mCurrent->GetPlayerCount(), 0);
}

TEST_F(FinderFixture, DetailChangesByCode)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        std::function<bool(const BattleListing&)> check;
    };
    // Puts the code at offset 8, a zero at 12, the key at 16 and the value at 20. Depending on the
    // code the key is a player id, a seat or the new value itself.
    const auto change = [](uint32_t code, int32_t key, int32_t value) {
        return NetBody(1018).U32(0).U32(code).U32(0).U32(static_cast<uint32_t>(key)).U32(static_cast<uint32_t>(value)).Get();
    };
    // FindPlayerById is not const, so the cast lets the checks look up a player in the const
    // listing they get; they only read from it.
    const auto player = [](const BattleListing& l, int32_t id) { return const_cast<BattleListing&>(l).FindPlayerById(id); };
    NetBody add(1018);
    add.U32(0).U32(15).U32(0);
    AddPlayer(add, 503, 2, "Cato", "");
    // Each check starts from DetailsBody. Removing player 501, for example, leaves one player and
    // must also free seat 0. A seat past the count, an unknown player and a nonzero word at offset
    // 12 must change nothing, so those cases look for the old values: 501 keeps 4 as its fourth
    // word.
    const Case cases[] = {
        {"2 short value", change(2, 501, 3), [&](const BattleListing& l) { return player(l, 501)->mShorts[3] == 3; }},
        {"3 fourth word", change(3, 501, 9), [&](const BattleListing& l) { return player(l, 501)->mWords[3] == 9; }},
        {"4 fifth word", change(4, 502, 80), [&](const BattleListing& l) { return player(l, 502)->mWords[4] == 80; }},
        {"7 ready", change(7, 501, 0), [&](const BattleListing& l) { return l.GetPlayerFlagB(501) == 1; }},
        {"8 not ready", change(8, 501, 0), [&](const BattleListing& l) { return l.GetPlayerFlagB(501) == 0; }},
        {"10 second word", change(10, 502, 5), [&](const BattleListing& l) { return player(l, 502)->mWords[1] == 5; }},
        {"11 seat free", change(11, 2, 0), [](const BattleListing& l) { return l.GetSeat(2) == 1; }},
        {"11 seat past the count", change(11, 3, 0), [](const BattleListing& l) { return l.GetSeatCount() == 3; }},
        {"12 seat taken", change(12, 2, 0), [](const BattleListing& l) { return l.GetSeat(2) == 0; }},
        {"13 add seat", change(13, 0, 0), [](const BattleListing& l) { return l.GetSeatCount() == 4 && l.GetSeat(3) == 1; }},
        {"14 remove seat", change(14, 0, 0), [](const BattleListing& l) { return l.GetSeatCount() == 2; }},
        {"15 add player", add.Get(), [&](const BattleListing& l) { return l.GetPlayerCount() == 3 && player(l, 503) != nullptr; }},
        {"16 remove player", change(16, 501, 0),
         [](const BattleListing& l) { return l.GetPlayerCount() == 1 && l.GetSeat(0) == 1 && l.GetPlayerFlagA(502) == 1; }},
        {"17 flags", change(17, 0x201, 0), [](const BattleListing& l) { return l.GetHead().mWords[1] == 0x201; }},
        {"19 CP", change(19, 500, 0), [](const BattleListing& l) { return l.GetHead().mWords[3] == 500; }},
        {"20 eighth word", change(20, 6, 0), [](const BattleListing& l) { return l.GetHead().mWords[7] == 6; }},
        {"21 name", NetBody(1018).U32(0).U32(21).U32(0).Text("Keep"), [](const BattleListing& l) { return l.mName == u"Keep"; }},
        {"23 second flag", change(23, 1, 0), [](const BattleListing& l) { return l.GetHead().mSecondFlag == 1; }},
        {"25 closed", change(25, 0, 0), [](const BattleListing& l) { return l.GetHead().mOpen == 0; }},
        {"unknown player", change(3, 999, 9), [&](const BattleListing& l) { return player(l, 501)->mWords[3] == 4; }},
        {"+12 not 0", NetBody(1018).U32(0).U32(25).U32(1).U32(0).U32(0),
         [](const BattleListing& l) { return l.GetHead().mOpen == 1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new dialog and a new battle for each case, so that no case builds on the change made
        // by the one before.
        RecordingFinderDialog dialog;
        Deliver(DetailsBody());
        dialog.mCalls.clear();
        Deliver(c.body);
        EXPECT_TRUE(c.check(*dialog.mCurrent));
    }
}

TEST_F(FinderFixture, BattleListAutoJoinsTheTournamentBattle)
{
    RecordingFinderDialog dialog;
    RecordingDomainTournament domain;
    // A status of mode 2 with our entry set to auto join.
    NetBody status(kFinderTournamentStatus);
    // The last of these words is the number of entries, and each entry takes 128 bytes. In the
    // entry below, the player id is at offset 20, the finished flag at 40 and the auto join flag
    // at 44; these take it to 48 bytes and zeros fill the rest.
    status.U32(5).U32(2).U32(31).U32(0).U32(1);
    status.Zeros(20).U32(4321).Zeros(16).U32(0).U32(1).Zeros(128 - 48);
    Deliver(status);
    EXPECT_TRUE(domain.mInTournament);
    EXPECT_TRUE(mClient->GetAutoJoin());
    // The status makes the client ask for the timer of tournament 31.
    EXPECT_EQ(LastSent(), (NetBody(1030).U32(31).Get()));

    NetBody list(1001);
    list.U32(3).U16(0).Bytes(BattleRecord(10, 1)).Bytes(BattleRecord(11, 4)).Bytes(BattleRecord(12, 2));
    Deliver(list);
    // Of the types 1, 4 and 2 it is the battle of type 4 that gets selected. This happens after
    // the whole list has been handed over and filled in, since only then can the dialog find it.
    EXPECT_EQ(dialog.mCalls, (std::vector<std::string>{"update 10", "update 11", "update 12", "received", "fill",
                                                        "select 11", "join selected 10"}));
}

TEST_F(FinderFixture, WaitingTournamentWithoutItsBattleShowsNotReady)
{
    RecordingFinderDialog dialog;
    RecordingDomainTournament domain;
    RecordingMessageBox box;
    // A status with no entries is valid. It still puts the client into a tournament that waits for
    // its battle.
    Deliver(NetBody(kFinderTournamentStatus).U32(5).U32(2).U32(31).U32(0).U32(0));
    // The list holds no battle of type 4, so the player is told that the battle is not ready.
    Deliver(NetBody(1001).U32(1).U16(0).Bytes(BattleRecord(10, 1)));
    ASSERT_EQ(box.mShown.size(), 1u);
    EXPECT_EQ(box.mShown[0], "$BattleFinder.Tournaments.Battle Not Ready | $BattleFinder.Tournaments.Opponent Not Done | "
                             "$Common.OK");
}

TEST_F(FinderFixture, SingleBattleUpdatesAndBeginBattle)
{
    RecordingFinderDialog dialog;
    dialog.mJoined = 11;
    Deliver(NetBody(1007).U16(2).U16(0).Bytes(BattleRecord(10, 1)));
    // The same code 2 that removed battle 10 only updates battle 11, because 11 is the joined one.
    // The code 1 that follows removes it even so.
    Deliver(NetBody(1007).U16(2).U16(0).Bytes(BattleRecord(11, 1)));
    Deliver(NetBody(1007).U16(1).U16(0).Bytes(BattleRecord(11, 1)));
    // The four address bytes are in reading order and come out as 127.0.0.1.
    Deliver(NetBody(1009).U32(11).U8(127).U8(0).U8(0).U8(1));
    // Battle 0 means that the start failed.
    Deliver(NetBody(1009).U32(0).U32(0));
    Deliver(NetBody(1015).U32(501).U32(35).U32(11));
    // Latency for a battle other than the joined one is dropped, so the expected calls hold a
    // single latency entry.
    Deliver(NetBody(1015).U32(501).U32(35).U32(12));
    EXPECT_EQ(dialog.mCalls, (std::vector<std::string>{"remove 10", "fill", "update 11", "fill", "remove 11", "fill",
                                                        "begin 11 127.0.0.1", "begin failed 0", "latency 501 35 11"}));
}

TEST_F(FinderFixture, CreationReplies)
{
    RecordingFinderDialog dialog;
    RaidRecord raid;
    mClient->RequestTerritoryRaid(raid);
    Deliver(NetBody(1003).U32(66).U16(1).U16(0));
    // A successful creation is confirmed to the server with the id it gave.
    EXPECT_EQ(LastSent(), (NetBody(1016).U32(66).Get()));
    Deliver(NetBody(1003).U32(0).U16(0).U16(4));
    EXPECT_EQ(dialog.mCalls, (std::vector<std::string>{"created 1 66", "lobby 1", "created 0 0", "close 0"}));
    Deliver(NetBody(1006).U32(66).U16(0).U16(3));
    EXPECT_EQ(dialog.mCalls.back(), "join result 66 0 3");
    // When a join fails, the current battle is cleared before the result is reported.
    EXPECT_EQ(dialog.mCalls[dialog.mCalls.size() - 2], "current none");
}

TEST_F(FinderFixture, TournamentTimerAndCountdown)
{
    RecordingDomainTournament domain;
    Deliver(NetBody(1030).U32(0).U32(60).U32(2).U32(0).U32(0));
    // For kind 2 the countdown is 1860 s less the elapsed time: 1860 - 60 = 1800.
    EXPECT_FLOAT_EQ(mClient->GetTournamentCountdown(), 1800.0f);
    // The HUD text is written by Update; a step of zero shows it without using up any time.
    mClient->Update(0.0f);
    EXPECT_EQ(domain.mText, "30:00");
    mClient->Update(61.5f);
    // 1800 - 61.5 leaves 1738.5 s, and the half second is cut off: 28 minutes and 58 seconds.
    EXPECT_EQ(domain.mText, "28:58");
    Deliver(NetBody(1030).U32(0).U32(0xFFFFFFFF).U32(0).U32(3).U32(8));
    // An elapsed time of -1 means no countdown. The two counts are shown in its place, at once and
    // without an Update.
    EXPECT_EQ(domain.mText, "3/8");
    EXPECT_EQ(domain.mFlag, 1);
    Deliver(NetBody(1030).U32(0).U32(400).U32(3).U32(0).U32(0));
    EXPECT_FLOAT_EQ(mClient->GetTournamentCountdown(), 0.0f);
    // An elapsed time near the bottom of the 32-bit range leaves a countdown past its top.
    Deliver(NetBody(1030).U32(0).U32(0x80000100).U32(2).U32(0).U32(0));
    // Read as signed, 0x80000100 is -2147483392, and subtracting it adds to the 1860.
    EXPECT_FLOAT_EQ(mClient->GetTournamentCountdown(), 1860.0f + 2147483392.0f);
    mClient->Update(0.0f);
    // A float near 2^31 has steps of 256, so the sum 2147485252 is held as 2147485184, which is
    // 35791419 minutes and 44 seconds. This is past the largest signed 32-bit value, so the split
    // into minutes and seconds must not go through one.
    EXPECT_EQ(domain.mText, "35791419:44");
    domain.mInTournament = true;
    // Leaving the tournament takes back both the state and the text, so no old countdown stays on
    // the HUD.
    Deliver(NetBody(1026).U32(0));
    EXPECT_FALSE(domain.mInTournament);
    EXPECT_EQ(domain.mText, "");
}

// Once the own entry is finished, no timer is asked for and a timer that comes anyway stops the
// countdown and empties the HUD; an entry not finished asks again and counts down again.
TEST_F(FinderFixture, AFinishedEntryStopsTheTournamentCountdown)
{
    RecordingDomainTournament domain;
    const auto status = [](uint32_t finished) {
        NetBody body(kFinderTournamentStatus);
        body.U32(5).U32(2).U32(31).U32(0).U32(1);
        body.Zeros(20).U32(4321).Zeros(16).U32(finished).U32(0).Zeros(128 - 48);
        return body.Get();
    };
    const std::vector<uint8_t> timer = NetBody(1030).U32(0).U32(60).U32(2).U32(0).U32(0);
    Deliver(timer);
    mClient->Update(0.0f);
    ASSERT_EQ(domain.mText, "30:00");

    const size_t sent = mSent.size();
    Deliver(status(1));
    EXPECT_TRUE(mClient->IsTournamentFinished());
    EXPECT_EQ(mSent.size(), sent) << "no timer asked for";
    Deliver(timer);
    EXPECT_FLOAT_EQ(mClient->GetTournamentCountdown(), 0.0f);
    EXPECT_EQ(domain.mText, "");
    // A further frame must not bring the text back: the countdown has to be stopped, not merely
    // hidden once.
    mClient->Update(1.0f);
    EXPECT_EQ(domain.mText, "");

    Deliver(status(0));
    EXPECT_FALSE(mClient->IsTournamentFinished());
    EXPECT_EQ(LastSent(), (NetBody(1030).U32(31).Get()));
    Deliver(timer);
    mClient->Update(0.0f);
    EXPECT_EQ(domain.mText, "30:00");
}

TEST_F(FinderFixture, ArmyListOpensTheTournamentDialogOnce)
{
    RecordingDomainTournament domain;
    RecordingTournamentDialog dialog;
    domain.mDialog = &dialog;
    // As an incoming message 1023 needs nothing but its id. The second one finds the dialog
    // already there and must not open another.
    Deliver(NetBody(1023));
    Deliver(NetBody(1023));
    EXPECT_EQ(domain.mOpened, 1);
    EXPECT_EQ(dialog.mState, 4);
    EXPECT_TRUE(dialog.mWaitingHidden);
}

TEST_F(FinderFixture, TournamentMessageBoxesKeepTheirKeys)
{
    RecordingMessageBox box;
    // The number shown is the second word of 1027, but the only word of 1028.
    Deliver(NetBody(1027).U32(0).U32(3));
    Deliver(NetBody(1028).U32(2));
    ASSERT_EQ(box.mShown.size(), 2u);
    EXPECT_EQ(box.mShown[0], "$.Gui.BattleFinder.Tournaments.Tournament Starting | "
                             "$.Gui.BattleFinder.Tournaments.Tournament Ready Prep | $.Gui.Common.OK | number=3");
    EXPECT_EQ(box.mShown[1], "$.Gui.BattleFinder.Tournaments.Tournament Ready | "
                             "$Gui.BattleFinder.Tournaments.Tournament Ready Prep | $.Gui.Common.OK | number=2");
}

// The ready message goes out every 15 s while in a tournament: 1 the first time, then 0.
TEST_F(FinderFixture, TournamentReadyMessages)
{
    gBattleFinderClient = nullptr;
    mClient.reset();
    // Emptied after the old client is gone, so that the counts below hold only what the new client
    // sends.
    mSent.clear();
    mClient = std::make_unique<CBattleFinderClient>("", false);
    auto connection = std::make_unique<ScriptedNetCon>(mSent);
    mClient->GetNode()->AddConnection(std::move(connection));
    gBattleFinderClient = mClient.get();
    RecordingDomainTournament domain;
    domain.mInTournament = true;
    // The state is set directly, so no login exchange adds to the messages counted.
    mClient->SetState(kNetStateLoggedIn);
    for (int i = 0; i < 34; ++i) // 17 s: sent at 0.5 s and 16 s
        mClient->Update(kFrame);
    EXPECT_EQ(CountSent(mSent, NetBody(1021).U32(1)), 1);
    EXPECT_EQ(CountSent(mSent, NetBody(1021).U32(0)), 1);
}

// Past 20 s without a packet the finder closes its slot, and the next poll reports it lost.
TEST_F(FinderFixture, KeepAliveClosesAfterTwentySeconds)
{
    uint8_t lost = 0;
    mClient->SetLostFlag(&lost);
    for (int i = 0; i < 40; ++i)
        mClient->Update(kFrame);
    // After exactly 20.0 s the connection is still open: the limit has to be exceeded, not just
    // reached.
    EXPECT_NE(mClient->GetNode()->GetOpenConnection(0), nullptr);
    EXPECT_EQ(CountSent(mSent, {5, 0, 0, 0}), 4);
    // At 20.5 s the slot is closed. The loss is reported one poll later, which is why another
    // Update follows.
    mClient->Update(kFrame);
    EXPECT_EQ(mClient->GetNode()->GetOpenConnection(0), nullptr);
    mClient->Update(kFrame);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(mClient->GetState(), kNetStateLost);
}

namespace
{
// Runs mReplace for the first message only. Without that limit, a callback that polls again would
// call itself for every message still waiting. Like the recorders, it listens from its
// construction on.
struct Recreator final : CNetMessageListener
{
    void OnNetMessage(const uint8_t*, int32_t, int32_t) override
    {
        // Counted before the call, so that a message arriving inside mReplace is already the
        // second.
        ++mSeen;
        if (mSeen == 1)
            mReplace();
    }
    // Must be set before the first message arrives, since calling an empty function throws.
    std::function<void()> mReplace;
    int32_t mSeen = 0;
};
} // namespace

// A listener that replaces the finder ends the old one's poll: the next packet waits for the new
// client's own poll, and no packet is handled twice by a nested poll.
TEST_F(FinderFixture, ListenerThatRecreatesTheFinderEndsThePoll)
{
    std::unique_ptr<CBattleFinderClient> replacement;
    Recreator listener;
    listener.mReplace = [&] {
        // The old client stays alive in mClient while its own poll is still running; only the
        // global moves to the new one.
        replacement = std::make_unique<CBattleFinderClient>("", true);
        gBattleFinderClient = replacement.get();
    };
    mCon->Feed(NetBody(1022));
    mCon->Feed(NetBody(1024));
    mClient->Update(kFrame);
    // The second packet is still queued on the old connection: the poll noticed the changed global
    // and stopped after 1022.
    EXPECT_EQ(listener.mSeen, 1);
    EXPECT_EQ(mClient->GetLastId(), 1022u);
    // With the global back, the old client may poll again and gets the packet it left. This also
    // keeps the global from pointing at the replacement, which is destroyed when the test ends.
    gBattleFinderClient = mClient.get();
    mClient->Update(kFrame);
    EXPECT_EQ(listener.mSeen, 2);
    EXPECT_EQ(mClient->GetLastId(), 1024u);
}

TEST_F(FinderFixture, NestedPollHandlesEachMessageOnce)
{
    int32_t seen = 0;
    Recreator listener;
    // The first message starts a second poll inside the first one, which can then take the two
    // packets still waiting.
    listener.mReplace = [&] { mClient->Update(kFrame); };
    struct Counter final : CNetMessageListener
    {
        int32_t* mSeen;
        void OnNetMessage(const uint8_t*, int32_t, int32_t) override { ++*mSeen; }
    } counter;
    // Set before anything is fed, because the first message already writes through the pointer.
    counter.mSeen = &seen;
    mCon->Feed(NetBody(1022));
    mCon->Feed(NetBody(1024));
    mCon->Feed(NetBody(1022));
    mClient->Update(kFrame);
    // Three packets, three calls for each listener. A message handled by both the outer and the
    // inner poll would raise the count.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(listener.mSeen, 3);
}

namespace
{
struct BoundsCase
{
    const char* name;
    std::vector<uint8_t> body;
    bool refused;
};

// The smallest valid body, the same one byte short, and (where given) a count raised past the end.
void AddBoundsCases(std::vector<BoundsCase>& cases, const char* name, const std::vector<uint8_t>& smallest,
                    const std::vector<std::pair<size_t, uint32_t>>& raised = {})
{
    cases.push_back({name, smallest, false});
    // The copy has exactly the shorter length, so even a read of one byte too many leaves the
    // buffer.
    cases.push_back({name, std::vector<uint8_t>(smallest.begin(), smallest.end() - 1), true});
    for (const auto& [at, value] : raised)
    {
        std::vector<uint8_t> body = smallest;
        // Offsets count from the start of the body, its id included. Copying the bytes also works
        // where the count is not aligned, as at offset 54.
        std::memcpy(body.data() + at, &value, 4);
        cases.push_back({name, body, true});
    }
}
} // namespace

// Every handled id, fed its smallest body, that body one byte short and its counts raised: the
// short and raised ones are refused whole and logged; the sanitizer sees any read past the body.
TEST_F(FinderFixture, EveryReplyIsReadWithinItsBody)
{
    NetBody details(kFinderBattleDetails);
    // The fixed part ends at offset 54. Six counts of zero follow at 54 to 74: name, text, seats,
    // players, values and removed ids.
    details.U32(1).Zeros(2).Zeros(44).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    NetBody addPlayer(1018);
    addPlayer.U32(0).U32(15).U32(0);
    AddPlayer(addPlayer, 600, 2, "", "");
    std::vector<BoundsCase> cases;
    AddBoundsCases(cases, "login", NetBody(7).U32(3));
    // 0x80000000 records of 404 bytes come to a multiple of 2^32. A size worked out in 32 bits
    // would be 0 and seem to fit.
    AddBoundsCases(cases, "list", NetBody(1001).U32(0).U16(0), {{4, 1}, {4, 0x80000000u}});
    AddBoundsCases(cases, "created", NetBody(1003).U32(5).U16(0).U16(0));
    AddBoundsCases(cases, "joined", NetBody(1006).U32(5).U16(1).U16(0));
    AddBoundsCases(cases, "update", NetBody(1007).U16(3).U16(0).Bytes(BattleRecord(5, 1)));
    AddBoundsCases(cases, "begin", NetBody(1009).U32(5).U32(0));
    AddBoundsCases(cases, "latency", NetBody(1015).U32(1).U32(2).U32(3));
    // The last two try a seat count that is -1 when read as signed, and a player count whose 40
    // bytes each again multiply to 0 in 32 bits.
    AddBoundsCases(cases, "details", details,
                   {{54, 1}, {58, 1}, {62, 1}, {66, 1}, {70, 1}, {74, 1}, {62, 0xFFFFFFFFu}, {66, 0x40000000u}});
    AddBoundsCases(cases, "change", NetBody(1018).U32(0).U32(3).U32(0).U32(501).U32(1));
    // 16 bytes of message head and 40 fixed player bytes put the two name lengths at 56 and 60.
    AddBoundsCases(cases, "change adds a player", addPlayer, {{56, 1}, {60, 0xFFFFFFFFu}});
    AddBoundsCases(cases, "joined tournament", NetBody(1020).U32(1));
    // Entries take 128 bytes, and 0x02000000 of them are exactly 2^32 bytes.
    AddBoundsCases(cases, "status", NetBody(1021).U32(0).U32(7).U32(0).U32(0).U32(0), {{20, 1}, {20, 0x02000000u}});
    AddBoundsCases(cases, "left", NetBody(1026).U32(1));
    AddBoundsCases(cases, "starting", NetBody(1027).U32(0).U32(1));
    AddBoundsCases(cases, "ready", NetBody(1028).U32(1));
    AddBoundsCases(cases, "timer", NetBody(1030).U32(0).U32(0xFFFFFFFF).U32(0).U32(0xFFFFFFFF).U32(0));
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.body.size()) + " bytes");
        RecordingFinderDialog dialog;
        RecordingDomainTournament domain;
        // A battle with two players is shown first, so that a refused body has something it could
        // damage.
        Deliver(DetailsBody());
        dialog.mCalls.clear();
        // The log keeps growing over the cases, so a refusal shows as a rise in the count and not
        // as the mere presence of the line.
        const size_t before = CountOf(ReadLog(), "Battle finder refused packet");
        Deliver(c.body);
        const bool refused = CountOf(ReadLog(), "Battle finder refused packet") > before;
        EXPECT_EQ(refused, c.refused);
        if (c.refused)
        {
            // Refused whole means that the dialog hears nothing, not even about fields read before
            // the bad one.
            EXPECT_TRUE(dialog.mCalls.empty());
            EXPECT_EQ(dialog.mCurrent->GetPlayerCount(), 2);
        }
    }
}

// A details body and a player's arrival cut anywhere, each from a buffer of exactly that size:
// every cut lands inside some field (a name's bytes, its NUL, a player's fixed part, a count) and
// is refused whole, leaving the battle shown as it was.
TEST_F(FinderFixture, DetailsCutAnywhereAreRefusedWhole)
{
    NetBody arrival(1018);
    arrival.U32(0).U32(15).U32(0);
    AddPlayer(arrival, 503, 2, "Cato", "\xC3\x89ire");
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
    } cases[] = {{"details", DetailsBody()}, {"arrival", arrival.Get()}};
    for (const auto& c : cases)
    {
        // The full length is left out, since the complete body is valid and would be accepted.
        for (size_t cut = 4; cut < c.body.size(); ++cut) // below 4 there is no id to refuse by
        {
            SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(cut) + " of " + std::to_string(c.body.size()));
            RecordingFinderDialog dialog;
            Deliver(DetailsBody());
            dialog.mCalls.clear();
            const size_t before = CountOf(ReadLog(), "Battle finder refused packet");
            // The cut body gets a buffer of its own; a view into the full one would hide a read
            // past the cut.
            Deliver(std::vector<uint8_t>(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_GT(CountOf(ReadLog(), "Battle finder refused packet"), before);
            EXPECT_TRUE(dialog.mCalls.empty());
            ASSERT_TRUE(dialog.mCurrent.has_value());
            // A third player here would mean that a cut arrival had been applied in part.
            EXPECT_EQ(dialog.mCurrent->GetPlayerCount(), 2);
            EXPECT_EQ(dialog.mCurrent->mName, u"Fort");
        }
    }
}
