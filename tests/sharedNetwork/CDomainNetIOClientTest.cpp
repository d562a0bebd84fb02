/*
 * Drives the domain client from both sides and checks what comes out. The request tests call a
 * method and compare the captured bytes with a body built by hand, so they pin the wire layout
 * field by field. The handler tests deliver a message body and then look at the nation record, the
 * calls the mode recorded, the events, the message boxes and the log. These recorders keep filling
 * during a test, so a test clears them, or takes a log mark, before the step it wants to judge.
 * The last tests feed a queue and step Update to check the order, the timing and the stopping of
 * the poll.
 */
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Net/WNetNode.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/game/CBuilding.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/kit/TestFiles.h"
#include "tests/sharedNetwork/DomainClientFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace NationTypes;
using namespace DomainFixtureTypes;

namespace
{
std::vector<uint8_t> Bytes(const NetBody& body)
{
    // The bytes start with the four-byte message id, so comparing them with a captured body checks
    // the id as well as the fields.
    return body.Get();
}

// A unit record (4007, 4019): id, experience, card, troops, territory, two values, empty slots.
NetBody UnitRecord(uint32_t id, uint32_t unitId, int16_t card, uint8_t troops, uint8_t territory,
                   const std::string& name, uint32_t experience = 0)
{
    // The id is a parameter because 4007 and 4019 share one layout; UnitMessages sends the same
    // record under both to show that they differ in effect.
    NetBody body(id);
    body.U32(unitId).U32(experience).U16(static_cast<uint16_t>(card)).U8(troops).U8(territory).U32(11).U32(22);
    // Eight slots of 0xFFFF stand for empty ones. They are part of the fixed layout, so leaving
    // them out would shift the name behind them.
    for (int i = 0; i < 8; ++i)
        body.U16(0xFFFF);
    return body.Text(name);
}

// The nation info record with recognisable values.
NetBody NationInfoRecord(const std::string& name, const std::string& guild)
{
    // The values are chosen so that a field read from the wrong place shows up in
    // NationInfoFillsTheRecord: the resources run 100 to 106, the jobs 10 to 15, the further
    // values 40 to 44.
    NetBody body(DomainMsg::kNationInfo);
    for (int i = 0; i < 7; ++i)
        body.F32(100.0f + static_cast<float>(i));
    body.U32(7).U32(250).U32(9);                           // spare, credits, last
    for (int i = 0; i < 6; ++i)
        body.U32(static_cast<uint32_t>(10 + i));           // peasant jobs
    // Multiplier 0 is not in this run; it travels by itself after the five further values. The
    // step of 0.5 gives 1.5 for index 1 and 6.5 for index 11.
    for (int i = 1; i < 12; ++i)
        body.F32(1.0f + 0.5f * static_cast<float>(i));     // bonus multipliers 1..11
    // Odd indexes get 1 and even ones 0, so a shift by one flag turns the checks on flags 1 and 56
    // around.
    for (int i = 0; i < 57; ++i)
        body.U8(static_cast<uint8_t>(i % 2));              // upgrade flags
    // Brings the 57 flag bytes to 60, which puts the next 32-bit value on a multiple of four
    // again.
    body.Zeros(3);
    for (int i = 0; i < 5; ++i)
        body.U32(static_cast<uint32_t>(40 + i));           // the five further values
    body.F32(0.75f);                                        // bonus multiplier 0
    // The first territory gets the home map and the other eight 0xFFFFFFFF, which must reach the
    // record unchanged.
    for (int i = 0; i < 9; ++i)
        body.U32(i == 0 ? kHomeMap : 0xFFFFFFFFu);
    // In order: peasant value 33, level 6, experience 4200, the 16-bit domain value, two filler
    // bytes, clear counter 2, faction byte 8 and the tournament byte 5, which the record is
    // expected to keep as 1.
    body.U32(33).U32(6).U32(4200).U16(0xBEEF).Zeros(2).U16(2).U8(8).U8(5);
    return body.Text(name).Text(guild);
}

// Builds message 4003. The building count is the two bytes right after the id, then come the
// territory byte and the map id, then 16 bytes per building. Cells go in as given; the client is
// expected to add kMargin when it stores them.
NetBody CityInfo(uint8_t territory, uint32_t mapId, std::initializer_list<BuildingInfo> buildings)
{
    NetBody body(DomainMsg::kCityInfo);
    body.U16(static_cast<uint16_t>(buildings.size())).U8(territory).U32(mapId);
    for (const BuildingInfo& b : buildings)
        body.U8(b.type).U8(b.cellX).U8(b.cellY).U8(b.flags).F32(b.hitPoints).F32(b.damage).U32(static_cast<uint32_t>(b.id));
    return body;
}

// One layout serves success and failure. With type 0xFFFF the x field carries the error code
// instead of a cell, which BuildFailuresShowTheirLineAndCreateNothing relies on.
NetBody BuildReply(uint16_t type, uint16_t x, uint16_t y, uint8_t territory, uint8_t rotation, float fraction, int32_t id)
{
    return NetBody(DomainMsg::kBuild).U16(type).U16(x).U16(y).U8(territory).U8(rotation).F32(fraction).U32(static_cast<uint32_t>(id));
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Tests the 0x80 bit of the cell, which placing a building is expected to set. A null cell counts
// as not blocked, so a wrong coordinate fails an expectation instead of crashing the test.
bool GroundBlocked(int x, int y)
{
    const MapCell* cell = gMap->GetCell(x, y);
    return cell != nullptr && (cell->mFlags & 0x80) != 0;
}

class DomainClientTest : public DomainClientFixture
{
protected:
    UnitInfo* AddUnit(int32_t id, int16_t card, int32_t troops, int32_t territory, const char16_t* name)
    {
        GiveCards(card, troops);
        return mMode->mNation.AddUnit(id, card, troops, territory, name);
    }
    // Places the building through the nation and not through a message, so no client event is
    // recorded and the first events a test sees come from the message it delivers. The result can
    // be null; a test that uses the pointer asserts it first.
    CBuilding* PutBuilding(int type, int x, int y, int32_t id)
    {
        return mMode->mNation.AddBuilding(Building(type, x, y, id), true);
    }
};
} // namespace

// ---- Requests ----

TEST_F(DomainClientTest, RequestsCarryTheirFields)
{
    // Zeroed first, so the fields the test leaves alone cannot put stray values into a request.
    UnitInfo unit{};
    unit.unitId = 77;
    unit.cardType = kPikeCard;
    // Six units are the five letters and the terminating zero.
    std::copy_n(u"Pikes", 6, unit.name);
    const std::pair<int32_t, int32_t> resurrected[] = {{3, 1}, {5, 2}, {9, 4}};
    const int32_t jobs[6] = {1, 2, 3, 4, 5, 6};
    struct Case
    {
        const char* mName;
        std::function<void()> mSend;
        NetBody mExpected;
    };
    // Rows worth knowing: the resurrect count is 6 for three pairs, since it counts the numbers
    // that follow and not the pairs. The last word of an equip request tells weapon (1) from
    // armour (0) when an item is taken off, but stays 0 when one is put on, even with true passed.
    // The sell id lies above the signed 32-bit range, so it must travel unsigned. Texts leave as
    // UTF-8 with a terminating zero, so the one character U+00E4 becomes the bytes C3 A4.
    const Case cases[] = {
        {"logout", [&] { mClient->Logout(); }, NetBody(8)},
        {"setup info", [&] { mClient->RequestSetupInfo(); }, NetBody(4000)},
        {"city info", [&] { mClient->RequestCityInfo(3); }, NetBody(4003).U32(3)},
        {"territory location", [&] { mClient->SendMessage4013(2, 1); }, NetBody(4013).U32(2).U32(1)},
        {"build", [&] { mClient->RequestBuild(kTower, 5, 6, 1, 3); },
         NetBody(4010).U16(kTower).U16(5).U16(6).U8(1).U8(3).Zeros(8)},
        {"build gift", [&] { mClient->RequestBuildGift(kFarm, 7, 8, 0, 2, 1.5f, 44); },
         NetBody(4009).U16(kFarm).U16(7).U16(8).U8(0).U8(2).F32(1.5f).U32(44)},
        {"sell", [&] { mClient->RequestSellBuilding(4000000000u); }, NetBody(4011).U32(4000000000u)},
        {"create unit", [&] { mClient->RequestCreateUnit(kPikeCard, 1, 2, u"Pikes"); },
         NetBody(4014).U32(0).U16(kPikeCard).U8(1).U8(2).Text("Pikes").Zeros(4)},
        {"transfer", [&] { mClient->RequestTransferUnit(unit, 4); }, NetBody(4017).U32(77).U32(4)},
        {"resize", [&] { mClient->RequestResizeUnit(unit, 6); }, NetBody(4018).U32(2).U32(77).U32(6).U32(0)},
        {"rename", [&] { mClient->RequestRenameUnit(unit, u"Lances"); },
         NetBody(4018).U32(3).U32(77).Text("Lances").Zeros(4)},
        {"take the weapon off", [&] { mClient->RequestEquipItem(unit, 0xFFFFFFFFu, true); },
         NetBody(4018).U32(4).U32(77).U32(0xFFFFFFFFu).U32(1)},
        {"take the armour off", [&] { mClient->RequestEquipItem(unit, 0xFFFFFFFFu, false); },
         NetBody(4018).U32(4).U32(77).U32(0xFFFFFFFFu).U32(0)},
        {"equip an item: the slot stays reserved", [&] { mClient->RequestEquipItem(unit, 55, true); },
         NetBody(4018).U32(4).U32(77).U32(55).U32(0)},
        {"resurrect three card types", [&] { mClient->RequestResurrect(resurrected); },
         NetBody(4021).U16(6).U32(3).U32(1).U32(5).U32(2).U32(9).U32(4)},
        {"tax rate", [&] { mClient->RequestTaxRate(3); }, NetBody(4022).U32(3)},
        {"peasant jobs", [&] { mClient->RequestPeasantJobs(jobs); }, NetBody(4023).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6)},
        {"create guild", [&] { mClient->RequestCreateGuild(u"Kn\u00e4ve"); }, NetBody(4040).Text("Kn\xc3\xa4ve")},
        {"upgrade building", [&] { mClient->RequestUpgradeBuilding(12, 2); }, NetBody(4062).U32(12).U32(2)},
        {"rotate", [&] { mClient->RequestRotateBuilding(31, 5, 28); }, NetBody(4071).U32(31).U16(5).U16(28)},
        {"store list from the store", [&] { mClient->StoreRequest4074(1, 1, true); }, NetBody(4074).U32(1).U32(3)},
        {"store list from a mail", [&] { mClient->StoreRequest4074(4, 0, false); }, NetBody(4074).U32(4).U32(0)},
        {"store buy in tokens", [&] { mClient->StoreBuy(7, true, 250); }, NetBody(4077).U32(7).U32(1).U32(250)},
        {"open pack", [&] { mClient->StoreOpenPack(3); }, NetBody(4081).U32(3)},
    };
    for (const Case& c : cases)
    {
        // Without this the messages of earlier rows would still be there and both the count and
        // index 0 would be wrong.
        mSent.clear();
        c.mSend();
        // An assertion and not an expectation, because the next line indexes the first message.
        ASSERT_EQ(mSent.size(), 1u) << c.mName;
        EXPECT_EQ(mSent[0].mBody, Bytes(c.mExpected)) << c.mName;
    }
}

TEST_F(DomainClientTest, GiftRequestClampsTheModesGiftCount)
{
    const struct
    {
        int32_t mCount;
        // This is the count expected on the wire, not the fixture's list of sent messages.
        uint32_t mSent;
    } cases[] = {{12, 8}, {8, 8}, {-3, 0}, {0, 0}, {5, 5}};
    // The count is held to 0..8 before it is sent. Unclamped, -3 would leave as 4294967293 in the
    // unsigned field.
    for (const auto& c : cases)
    {
        mMode->mGiftCount = c.mCount;
        mClient->RequestGifts();
        EXPECT_EQ(LastSent(), Bytes(NetBody(4005).U32(c.mSent))) << c.mCount;
    }
}

TEST_F(DomainClientTest, RequestsForUnknownTypesSendNothing)
{
    const size_t mark = LogMark();
    // 45 and -1 lie on the two sides of the building types, so both ends of the range check are
    // exercised.
    mClient->RequestBuild(45, 1, 1, 0, 0);
    mClient->RequestBuild(-1, 1, 1, 0, 0);
    mClient->RequestCreateUnit(kMissingCard, 1, 0, u"Ghosts");
    EXPECT_TRUE(mSent.empty());
    // The refusals leave their trace in the log alone. The 7 in the second line is the number of
    // kMissingCard.
    const std::string log = LogSince(mark);
    EXPECT_TRUE(Contains(log, "Error: Build Request (45)"));
    EXPECT_TRUE(Contains(log, "Error: Request - Create Unit: (7)"));
}

TEST_F(DomainClientTest, MailTextsAreCutAtTheirLimits)
{
    // Only the first and last attachment are set, so a list that is cut short or shifted shows at
    // one of its ends.
    const int32_t attachments[9] = {1, 0, 0, 0, 0, 0, 0, 0, 9};
    const struct
    {
        size_t mRecipient;
        size_t mSubject;
        size_t mBody;
    } cases[] = {{5, 7, 11}, {80, 252, 4096}, {85, 300, 5000}};
    // One case below the limits, one exactly on them and one above, so an off-by-one in the cut
    // shows in the second.
    for (const auto& c : cases)
    {
        mClient->SendEmail(std::u16string(c.mRecipient, u'r'), std::u16string(c.mSubject, u's'),
                           std::u16string(c.mBody, u'b'), attachments);
        const std::vector<uint8_t> sent = LastSent();
        const size_t r = std::min<size_t>(c.mRecipient, 80);
        const size_t s = std::min<size_t>(c.mSubject, 252);
        const size_t b = std::min<size_t>(c.mBody, 4096);
        // The 60 is the id (4), a gap (12), nine attachments (36), three terminating zeros and
        // five closing bytes. The check on the size comes first because it points at a wrong cut
        // more clearly than thousands of differing bytes.
        ASSERT_EQ(sent.size(), r + s + b + 60) << c.mBody;
        NetBody expected(4026);
        // Twelve zero bytes, then the nine attachments: 1, seven zeros in 28 bytes, and 9.
        expected.Zeros(12).U32(1).Zeros(28).U32(9);
        expected.Text(std::string(r, 'r')).Text(std::string(s, 's')).Text(std::string(b, 'b')).Zeros(5);
        EXPECT_EQ(sent, Bytes(expected)) << c.mBody;
    }
}

// A name of more bytes than the shared buffer holds used to run past it.
TEST_F(DomainClientTest, LongRequestTextsStayInsideTheSharedBuffer)
{
    UnitInfo unit{};
    unit.unitId = 5;
    const std::u16string huge(40000, u'n');
    mClient->RequestCreateUnit(kPikeCard, 1, 0, huge);
    mClient->RequestRenameUnit(unit, huge);
    mClient->RequestCreateGuild(huge);
    ASSERT_EQ(mSent.size(), 3u);
    // Each text is cut so that the packet fits the buffer and still ends in a zero byte. A reader
    // looking for the terminator would otherwise run on past the end.
    for (const ScriptedSent& sent : mSent)
    {
        EXPECT_LE(sent.mBody.size(), static_cast<size_t>(kPacketBufferSize));
        EXPECT_EQ(sent.mBody.back(), 0);
    }
    // The create request fills the buffer to the last byte. Its final five bytes are the
    // terminator of the cut name and the four-byte field behind it, so the cut has to leave room
    // for both.
    EXPECT_EQ(mSent[0].mBody.size(), static_cast<size_t>(kPacketBufferSize));
    EXPECT_TRUE(std::all_of(mSent[0].mBody.end() - 5, mSent[0].mBody.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(DomainClientTest, LoginCarriesTheCookieOnlyForARealNation)
{
    UserInfo user{};
    // Gives the four words 0x11111111, 0x22222222, 0x33333333 and 0x44444444, so swapped words
    // would be noticed.
    for (int i = 0; i < 4; ++i)
        user.mCookie[i] = 0x11111111u * static_cast<uint32_t>(i + 1);
    // Declared after the user, so it is destroyed first and puts the global back before the record
    // the global points to goes away.
    ScopedGlobal<UserInfo*> userGuard(gUserInfo);
    gUserInfo = &user;
    mNation->mUIDcode = 101;
    mClient->RequestLogin();
    EXPECT_EQ(LastSent(), Bytes(NetBody(7).U32(0x11111111u).U32(0x22222222u).U32(0x33333333u).U32(0x44444444u)
                                    .U32(0x00330001u).U32(0).U32(101)));
    // The cookie is still set in gUserInfo, yet with code 0 its 16 bytes must leave as zeros. The
    // length of the message stays the same.
    mNation->mUIDcode = 0;
    mClient->RequestLogin();
    EXPECT_EQ(LastSent(), Bytes(NetBody(7).Zeros(16).U32(0x00330001u).U32(0).U32(0)));
}

TEST_F(DomainClientTest, EnteringTheShopLeavesTheMarketFirst)
{
    // Outside the market nothing has to be left, so entering the shop sends a single message.
    mClient->RequestEnterItemShop();
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{4037}));
    mClient->RequestEnterTrade();
    EXPECT_TRUE(mClient->IsInTrade());
    // Remembers how many messages exist, so the next comparison sees only those that the second
    // shop request adds.
    const size_t from = mSent.size();
    mClient->RequestEnterItemShop();
    EXPECT_EQ(SentIds(from), (std::vector<uint32_t>{4036, 4037}));
    EXPECT_TRUE(mClient->IsInItemShop());
}

// ---- Handlers ----

TEST_F(DomainClientTest, LoginResults)
{
    // Codes 3, 4 and 5 are expected to leave the state as it was. Only 5 also tells the mode,
    // which then records two calls.
    const struct
    {
        uint32_t mCode;
        int32_t mState;
        std::vector<std::string> mModeCalls;
    } cases[] = {
        {0, kNetStateLoggedIn, {}},
        {1, kNetStateRefused2, {}},
        {2, kNetStateRefused1, {}},
        {3, kNetStateIdle, {}},
        {4, kNetStateIdle, {}},
        {5, kNetStateIdle, {"nation info failed", "effects"}},
    };
    for (const auto& c : cases)
    {
        // Back to idle before each code, so a state set by the row before cannot pass for the
        // result of this one.
        mClient->SetState(kNetStateIdle);
        mMode->mCalls.clear();
        Deliver(NetBody(7).U32(c.mCode));
        EXPECT_EQ(mClient->GetState(), c.mState) << c.mCode;
        EXPECT_EQ(mMode->mCalls, c.mModeCalls) << c.mCode;
    }
    // The codes 1 and 2 in the table set an error, so a 0 here shows that a later code cleared it.
    // Note the crossing below: result code 2 gives error 1, and result code 1 gives error 2.
    EXPECT_EQ(mClient->GetLoginError(), 0);
    Deliver(NetBody(7).U32(2));
    EXPECT_EQ(mClient->GetLoginError(), 1);
    Deliver(NetBody(7).U32(1));
    EXPECT_EQ(mClient->GetLoginError(), 2);
}

TEST_F(DomainClientTest, NationInfoFillsTheRecord)
{
    // The high byte 03 has to survive the message. Only the low byte is replaced by the faction
    // byte 8, which gives 0x0308.
    mNation->mValue16 = 0x0301;
    // The literal is split after \xbc because the b that follows is a hexadecimal digit and would
    // be taken into the escape.
    Deliver(NationInfoRecord("R\xc3\xbc" "benland of the far northern marches", "Guild"));
    const NationInfo& n = *mNation;
    EXPECT_FLOAT_EQ(n.mResources[kResGold], 100.0f);
    EXPECT_FLOAT_EQ(n.mResources[kResMana], 106.0f);
    EXPECT_EQ(n.mCredits, 250);
    EXPECT_EQ(n.mPeasantJobs[0], 10);
    EXPECT_EQ(n.mPeasantJobs[5], 15);
    EXPECT_FLOAT_EQ(n.mBonus[1], 1.5f);
    EXPECT_FLOAT_EQ(n.mBonus[11], 6.5f);
    // Read from its own place behind the five further values, not from the run that fills 1 to 11.
    EXPECT_FLOAT_EQ(n.mBonus[0], 0.75f);
    EXPECT_EQ(n.mUpgradeFlags[1], 1);
    EXPECT_EQ(n.mUpgradeFlags[56], 0);
    EXPECT_EQ(n.mJobValues[0], 40);
    EXPECT_EQ(n.mJobValues[4], 44);
    EXPECT_EQ(n.mTerritories[0].mapId, kHomeMap);
    EXPECT_EQ(n.mTerritories[8].mapId, 0xFFFFFFFFu);
    EXPECT_EQ(n.mPeasantValue, 33);
    EXPECT_EQ(n.mLevel, 6);
    EXPECT_EQ(n.mExperience, 4200);
    EXPECT_EQ(n.mDomainValue16, 0xBEEF);
    EXPECT_EQ(n.mClearCounter, 2);
    EXPECT_EQ(n.mValue16, 0x0308) << "the faction byte replaces the low byte";
    EXPECT_EQ(n.mTournament, 1);
    // The limit counts characters after decoding: the 20 kept here take 21 bytes in UTF-8, because
    // the second letter needs two.
    EXPECT_EQ(std::u16string(n.mName), u"R\u00fcbenland of the far") << "cut to 20 characters";
    EXPECT_EQ(std::u16string(n.mGuildName), u"Guild");
    // The mode draws its frame while the loading section is open; the last check of this test
    // makes sure the section is closed again afterwards.
    EXPECT_EQ(mMode->mCalls, (std::vector<std::string>{"frame (loading)", "effects"}));
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"progress 2"}));
    EXPECT_FALSE(IsLoading());
}

TEST_F(DomainClientTest, CityInfoReportsWhetherTheTerritoryChanged)
{
    // Territories 2 and 3 get the map ids that the messages will name, so for them any reported
    // change has to come from the buildings.
    mNation->mTerritories[2].mapId = 'W012';
    mNation->mTerritories[3].mapId = 'W013';
    struct Case
    {
        const char* mName;
        NetBody mBody;
        std::string mReport;
    };
    BuildingInfo farm = Building(kFarm, 4, 7, 61);
    // 0x3A is rotation 2 plus the bits 0x38. Storing must drop those bits and write the faction of
    // the nation, which leaves 0x02.
    farm.flags = 0x3A; // rotation 2 and a stale faction
    // The order matters: the last row needs the farm that the row before it left in territory 3. A
    // territory counts as changed when the map differs or when either side has buildings.
    const Case cases[] = {
        {"same map, nothing on either side", CityInfo(2, 'W012', {}), "territory 2 unchanged (loading)"},
        {"another map", CityInfo(4, 'W099', {}), "territory 4 changed (loading)"},
        {"a building arrives", CityInfo(3, 'W013', {farm}), "territory 3 changed (loading)"},
        {"a building is there already", CityInfo(3, 'W013', {}), "territory 3 changed (loading)"},
    };
    for (const Case& c : cases)
    {
        mMode->mCalls.clear();
        Deliver(c.mBody);
        // Stops here if nothing was recorded, since back() on an empty vector is undefined.
        ASSERT_FALSE(mMode->mCalls.empty()) << c.mName;
        EXPECT_EQ(mMode->mCalls.back(), c.mReport) << c.mName;
    }
    EXPECT_EQ(mNation->mTerritories[4].mapId, static_cast<uint32_t>('W099'));
    // The farm is still stored after the last row, whose message listed no buildings.
    ASSERT_EQ(mNation->mTerritories[3].buildings.size(), 1u);
    const BuildingInfo& stored = mNation->mTerritories[3].buildings[0].GetInfo();
    // The message carries the cell without the margin and the record keeps it with the margin
    // added.
    EXPECT_EQ(stored.cellX, 4 + kMargin);
    EXPECT_EQ(stored.cellY, 7 + kMargin);
    EXPECT_EQ(stored.flags, 0x02) << "rotation kept, the faction index (Light, 0) set";
    EXPECT_EQ(stored.territoryIdx, 3);
    EXPECT_EQ(stored.id, 61);
}

TEST_F(DomainClientTest, CityInfoRefusesTerritoriesAndCellsOffTheMap)
{
    const size_t mark = LogMark();
    Deliver(CityInfo(9, 'W001', {}));
    Deliver(CityInfo(1, 'W001', {Building(kFarm, 70, 5, 3)})); // 70 + 30 leaves the 100 cells
    // Both messages must fail before anything is written. In the second one the map id stands
    // ahead of the bad cell, and even so the territory keeps id 0 and no building.
    EXPECT_TRUE(mMode->mCalls.empty());
    EXPECT_TRUE(mNation->mTerritories[1].buildings.empty());
    EXPECT_EQ(mNation->mTerritories[1].mapId, 0u);
    const std::string log = LogSince(mark);
    EXPECT_TRUE(Contains(log, "territory outside 0..8"));
    EXPECT_TRUE(Contains(log, "a building cell leaves the map"));
}

// A unit or building reply naming a territory past the nine is refused whole: no unit made, moved
// or changed, nothing built.
TEST_F(DomainClientTest, RepliesNamingATerritoryPastTheNineAreRefused)
{
    GiveCards(kPikeCard, 10);
    CNation& nation = mMode->mNation;
    // Unit 301 is the valid baseline. After each refused message it must still have 3 troops,
    // territory 1 and its name.
    Deliver(UnitRecord(4007, 301, kPikeCard, 3, 1, "Pikes"));
    ASSERT_NE(nation.FindUnit(301), nullptr);
    // Valid territories are 0 to 8. 9 is the first value past them and 255 the largest the byte
    // can hold. Messages with different handlers are listed, since each reads the territory at its
    // own place.
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
    } cases[] = {
        {"create", UnitRecord(4007, 302, kPikeCard, 3, 9, "Lost")},
        {"update moves", UnitRecord(4019, 301, kPikeCard, 5, 9, "Moved")},
        {"update moves far", UnitRecord(4019, 301, kPikeCard, 5, 255, "Moved")},
        {"create from cards", NetBody(4014).U32(303).U16(kPikeCard).U8(2).U8(9).Text("Guard")},
        {"build", BuildReply(kFarm, 5, 5, 9, 0, 1.0f, 61)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken for each case, because an earlier refusal logs the same words and would satisfy
        // the search.
        const size_t mark = LogMark();
        Deliver(c.body);
        EXPECT_TRUE(Contains(LogSince(mark), "territory outside 0..8"));
        EXPECT_EQ(nation.FindUnit(302), nullptr);
        EXPECT_EQ(nation.FindUnit(303), nullptr);
        const UnitInfo* unit = nation.FindUnit(301);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->troopCount, 3);
        EXPECT_EQ(unit->territoryIdx, 1);
        EXPECT_EQ(std::u16string(unit->name), u"Pikes");
        // The 4007 record of the baseline assigns no cards. A 4014 that took its troops before
        // checking the territory would leave 2 here.
        EXPECT_EQ(mNation->mCards.GetAssigned(kPikeCard), 0);
        for (const auto& territory : mNation->mTerritories)
            EXPECT_TRUE(territory.buildings.empty());
        EXPECT_TRUE(mMode->mCalls.empty());
    }
}

TEST_F(DomainClientTest, BuildCommandPlacesStampsAndRaises)
{
    // A fraction of 1 means fully built and so gives kFullHitPoints. The fraction scales the hit
    // points: 0.5 gives half of them and 0 gives none, but the building is still created.
    Deliver(BuildReply(kPointsType, 12, 14, 0, 0, 1.0f, 900));
    CBuilding* tower = mMode->mNation.FindBuilding(900);
    ASSERT_NE(tower, nullptr);
    EXPECT_FLOAT_EQ(tower->GetInfo().hitPoints, kFullHitPoints);
    EXPECT_TRUE(GroundBlocked(12, 14));
    // A type with points raises 3004 twice ahead of its 7001, while the wall pieces below raise
    // 7001 alone.
    EXPECT_EQ(mClient->EventIds(), (std::vector<int16_t>{3004, 3004, 7001}));

    // A wall piece covers three cells across or along its rotation; half built.
    mClient->mEvents.clear();
    Deliver(BuildReply(kWall, 20, 20, 0, 1, 0.5f, 901));
    Deliver(BuildReply(kWall, 30, 20, 0, 0, 0.0f, 902));
    EXPECT_FLOAT_EQ(mMode->mNation.FindBuilding(901)->GetInfo().hitPoints, kFullHitPoints * 0.5f);
    EXPECT_FLOAT_EQ(mMode->mNation.FindBuilding(902)->GetInfo().hitPoints, 0.0f);
    // The wall placed at 20,20 with rotation 1 blocks x 20 to 22 in row 19. The one at 30,20 with
    // rotation 0 blocks column 31 from y 20 down to 18. Neither run is centred on the cell named
    // in the message.
    for (const auto& [x, y] : {std::pair{20, 19}, {21, 19}, {22, 19}, {31, 20}, {31, 19}, {31, 18}})
        EXPECT_TRUE(GroundBlocked(x, y)) << x << "," << y;
    EXPECT_EQ(mClient->EventIds(), (std::vector<int16_t>{7001, 7001}));

    // While a gift is placed the mode chooses the type again.
    mMode->mPlacingGift = true;
    // The recorded call must carry this index, which shows that the mode was asked again with the
    // gift still being placed.
    mMode->mGiftIndex = 3;
    Deliver(BuildReply(kFarm, 2, 2, 0, 0, 1.0f, 903));
    EXPECT_EQ(mMode->mCalls.back(), "build type 1 gift 3");
}

TEST_F(DomainClientTest, BuildFailuresShowTheirLineAndCreateNothing)
{
    const struct
    {
        uint16_t mCode;
        const char* mLine;
    } cases[] = {
        {2, "Gui.Domain.Invalid Building"},
        {4, "Gui.Domain.Limit Reached"},
        {5, "Gui.Domain.Not Enough Resources"},
        {9, "Gui.Domain.Build Failed"},
    };
    for (const auto& c : cases)
    {
        mChatBox.mLines.clear();
        mClient->mEvents.clear();
        // 0xFFFF in the type field marks the failure and the reason sits in the x field. The
        // remaining fields look valid, so a handler that missed the mark would go on to build
        // something.
        Deliver(BuildReply(0xFFFF, c.mCode, 0, 0, 0, 1.0f, 5));
        ASSERT_EQ(mChatBox.mLines.size(), 1u) << c.mCode;
        EXPECT_EQ(NetWideToUtf8(mChatBox.mLines[0]), c.mLine);
        EXPECT_EQ(mClient->EventIds(), (std::vector<int16_t>{3040}));
    }
    for (const TerritoryInfo& territory : mNation->mTerritories)
        EXPECT_TRUE(territory.buildings.empty());
    // Nothing was handed to the display either, so the failure is noticed before a model is made.
    EXPECT_TRUE(mDisplay.mCreated.empty());
}

TEST_F(DomainClientTest, RemovalAndHealingOfBuildings)
{
    CBuilding* tower = PutBuilding(kPointsType, 5, 5, 71);
    ASSERT_NE(tower, nullptr);
    // The points are offsets from the model, turned with it: a quarter turn about z maps (x, y)
    // to (-y, x).
    WGameObject* model = tower->GetGameObject();
    model->SetPositionXYZ(5000.0f, 6000.0f, 10.0f);
    model->SetOrientationEuler(0.0f, 0.0f, 90.0f);
    // Selected on purpose: removing a selected building has to clear the selection first, or the
    // mode would keep a pointer to a building that is gone.
    mMode->SelectBuilding(tower);
    // Drops the calls made while setting up, so the list below holds what the removal did.
    mMode->mCalls.clear();
    Deliver(NetBody(4011).U32(71));
    EXPECT_EQ(mMode->mCalls, (std::vector<std::string>{"select none"}));
    EXPECT_EQ(mClient->EventIds(), (std::vector<int16_t>{3004, 3004, 7000}));
    // Asserted because the loop below indexes three events.
    ASSERT_EQ(mClient->mEvents.size(), 3u);
    // The first two rows are the points turned by 90 degrees and moved to the model: x becomes
    // 5000 minus the point's y, y becomes 6000 plus its x, and the height is simply added. The
    // third row is the model's own position, used by 7000.
    const float expected[3][3] = {{5000.0f - kPointA[1], 6000.0f + kPointA[0], 10.0f + kPointA[2]},
                                  {5000.0f - kPointB[1], 6000.0f + kPointB[0], 10.0f + kPointB[2]},
                                  {5000.0f, 6000.0f, 10.0f}};
    for (int e = 0; e < 3; ++e)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(mClient->mEvents[static_cast<size_t>(e)].mPosition[axis], expected[e][axis], 0.5f) << e << "," << axis;
    EXPECT_EQ(mMode->mNation.FindBuilding(71), nullptr);
    Deliver(NetBody(4011).U32(71)); // gone: nothing more
    EXPECT_EQ(mClient->mEvents.size(), 3u);

    BuildingInfo damaged = Building(kFarm, 8, 8, 72);
    damaged.damage = 30.0f;
    CBuilding* farm = mMode->mNation.AddBuilding(damaged, true);
    ASSERT_NE(farm, nullptr);
    mMode->mCalls.clear();
    mClient->mEvents.clear();
    Deliver(NetBody(4012).U32(72));
    EXPECT_FLOAT_EQ(farm->GetInfo().damage, 0.0f);
    // The building is unselected before its damage changes and selected again after the redraw.
    EXPECT_EQ(mMode->mCalls, (std::vector<std::string>{"select none", "damage 72 0", "redraw 72", "select 72"}));
    ASSERT_EQ(mClient->mEvents.size(), 1u);
    EXPECT_EQ(mClient->mEvents[0].mEvent, 3000);
    EXPECT_EQ(mClient->mEvents[0].mValue, 163);
    const size_t mark = LogMark();
    Deliver(NetBody(4012).U32(999));
    EXPECT_TRUE(Contains(LogSince(mark), "WARNING: Structure to heal not found!"));
}

TEST_F(DomainClientTest, UnitMessages)
{
    GiveCards(kPikeCard, 10);
    CNation& nation = mMode->mNation;
    // 4007 creates, 4019 only updates.
    Deliver(UnitRecord(4019, 301, kPikeCard, 3, 1, "Nobody"));
    // An update for an id the nation does not know is dropped. It must not create the unit.
    EXPECT_EQ(nation.FindUnit(301), nullptr);
    Deliver(UnitRecord(4007, 301, kPikeCard, 3, 1, "Pikes", 5000));
    UnitInfo* unit = nation.FindUnit(301);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->troopCount, 3);
    EXPECT_EQ(unit->values[0], 11u);
    EXPECT_EQ(unit->values[1], 22u);
    EXPECT_EQ(unit->experience, 5000u);
    EXPECT_EQ(std::u16string(unit->name), u"Pikes");
    EXPECT_EQ(mNation->mTerritories[1].units.size(), 1u);
    // One update changes three things: troops from 3 to 4, territory from 1 to 2 and a name of 80
    // letters, of which 63 are kept.
    Deliver(UnitRecord(4019, 301, kPikeCard, 4, 2, std::string(80, 'x')));
    // Looked up again, because the update moved the unit to the list of another territory and the
    // old pointer may no longer lead to it.
    unit = nation.FindUnit(301);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(std::u16string(unit->name).size(), 63u);
    EXPECT_EQ(mNation->mTerritories[2].units.size(), 1u) << "kept in the list of its new territory";
    EXPECT_EQ(nation.FindUnitIndex(*unit), 0);

    // 4014 creates through the nation, taking troops from the cards.
    Deliver(NetBody(4014).U32(302).U16(kPikeCard).U8(2).U8(0).Text("Guard"));
    ASSERT_NE(nation.FindUnit(302), nullptr);
    EXPECT_EQ(nation.FindUnit(302)->troopCount, 2);
    // The 2 are the troops of unit 302 alone. Unit 301 came by 4007, which leaves the cards as
    // they were.
    EXPECT_EQ(mNation->mCards.GetAssigned(kPikeCard), 2);
    // 4018: sub-code 2 resizes; 3 and 4 are the dialogs' business.
    Deliver(NetBody(4018).U32(3).U32(302).Text("Renamed"));
    Deliver(NetBody(4018).U32(4).U32(302).U32(55).U32(1));
    EXPECT_EQ(std::u16string(nation.FindUnit(302)->name), u"Guard");
    EXPECT_EQ(nation.FindUnit(302)->troopCount, 2);
    // The number is the new size and not a difference: 2 troops become 5, not 7.
    Deliver(NetBody(4018).U32(2).U32(302).U32(5));
    EXPECT_EQ(nation.FindUnit(302)->troopCount, 5);
    // 4017 moves, 4016 disbands.
    Deliver(NetBody(4017).U32(302).U32(6));
    EXPECT_EQ(nation.FindUnit(302)->territoryIdx, 6);
    Deliver(NetBody(4017).U32(302).U32(9));
    EXPECT_EQ(nation.FindUnit(302)->territoryIdx, 6) << "territory 9 refused";
    Deliver(NetBody(4016).U32(302));
    EXPECT_EQ(nation.FindUnit(302), nullptr);
    // Unit 302 is gone by now, so the next two messages name a missing unit and the third names a
    // card type that does not exist. Each should leave a log line and change nothing.
    const size_t mark = LogMark();
    Deliver(NetBody(4016).U32(302));
    Deliver(NetBody(4018).U32(2).U32(302).U32(1));
    Deliver(NetBody(4014).U32(303).U16(kMissingCard).U8(1).U8(0).Text("Ghosts"));
    const std::string log = LogSince(mark);
    EXPECT_TRUE(Contains(log, "WARNING: Unit to disband does not exist!"));
    EXPECT_TRUE(Contains(log, "WARNING: Unit to resize does not exist!"));
    EXPECT_TRUE(Contains(log, "ERROR! Ghosts (7)"));
    EXPECT_EQ(nation.FindUnit(303), nullptr);
}

TEST_F(DomainClientTest, ResurrectionAndArmyLists)
{
    mNation->mCards.SetCount(CardArmy::kDead, kPikeCard, 2);
    mNation->mResources[kResGold] = 500.0f;
    // Brings back one of the two dead, who joins the unassigned troops. Gold falls from 500 to
    // 460, so the price of this one is 40.
    Deliver(NetBody(4020).U32(kPikeCard));
    EXPECT_EQ(mNation->mCards.GetDead(kPikeCard), 1);
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 1);
    EXPECT_FLOAT_EQ(mNation->mResources[kResGold], 460.0f);

    // A second card type in the same list. It is absent from the message below, which is how the
    // reset becomes visible.
    mNation->mCards.SetCount(CardArmy::kBound, kFlatCard, 4);
    Deliver(NetBody(4008).U32(2).U32(1).U32(kPikeCard).U32(7));
    EXPECT_EQ(mNation->mCards.GetBound(kPikeCard), 7);
    EXPECT_EQ(mNation->mCards.GetBound(kFlatCard), 0) << "the list is reset first";
    const size_t mark = LogMark();
    Deliver(NetBody(4008).U32(4).U32(1).U32(kPikeCard).U32(1));
    Deliver(NetBody(4008).U32(0).U32(1).U32(kMissingCard).U32(1));
    // The 1 is the troop resurrected at the start of the test.
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 1) << "neither message touched a list";
    const std::string log = LogSince(mark);
    EXPECT_TRUE(Contains(log, "ERROR: Invalid Army Type (4)"));
    EXPECT_TRUE(Contains(log, "a card type the holdings do not keep"));
}

TEST_F(DomainClientTest, PeasantJobReplyJudgedAgainstTheRequest)
{
    // The reply 4023 carries no job numbers. The client has to use those of its own last request,
    // so a reply without a request has nothing to apply.
    const size_t mark = LogMark();
    Deliver(NetBody(4023));
    EXPECT_TRUE(Contains(LogSince(mark), "Peasant job reply without a request, ignored"));

    std::copy_n(std::begin({4, 4, 4, 4, 2, 2}), 6, mNation->mPeasantJobs);
    // Equal to the jobs the nation already has, so the reply brings no change, and that is
    // reported as a failure.
    const int32_t same[6] = {4, 4, 4, 4, 2, 2};
    mClient->RequestPeasantJobs(same);
    Deliver(NetBody(4023));
    EXPECT_EQ(mBox.mShown, (std::vector<std::string>{"$Error.Error | $Domain.Peasant Change Fail | $Common.OK"}));

    // Moves workers between jobs while the total stays at 20, as in the first set. This time the
    // reply copies the requested numbers into the nation.
    const int32_t changed[6] = {6, 3, 3, 4, 2, 2};
    mClient->RequestPeasantJobs(changed);
    Deliver(NetBody(4023));
    EXPECT_TRUE(std::equal(std::begin(changed), std::end(changed), mNation->mPeasantJobs));
    // Still the one box from the failed attempt; a successful change shows none.
    EXPECT_EQ(mBox.mShown.size(), 1u);
}

TEST_F(DomainClientTest, ItemListsAppendOrReplace)
{
    // Byte 4 is the part, byte 5 the part count: part 0 replaces, later parts append.
    Deliver(NetBody(4031).U8(0).U8(2).U16(2).U32(1).U16(1).U16(2).U16(3).U16(4).U32(2).Zeros(8));
    Deliver(NetBody(4031).U8(1).U8(2).U16(1).U32(3).Zeros(8));
    // Two entries from part 0 and one from part 1.
    ASSERT_EQ(mNation->mWeapons.size(), 3u);
    EXPECT_EQ(mNation->mWeapons[0].ids[3], 4);
    EXPECT_EQ(mNation->mWeapons[2].itemId, 3u);
    // A part 0 arriving later starts a new list, so the three old entries give way to one.
    Deliver(NetBody(4031).U8(0).U8(1).U16(1).U32(9).Zeros(8));
    ASSERT_EQ(mNation->mWeapons.size(), 1u);
    EXPECT_EQ(mNation->mWeapons[0].itemId, 9u);
    // Same layout as 4031, but it fills the armour list.
    Deliver(NetBody(4032).U8(0).U8(1).U16(1).U32(8).Zeros(8));
    EXPECT_EQ(mNation->mArmour.size(), 1u);
}

TEST_F(DomainClientTest, UpgradeResults)
{
    // A null box means that none may be shown. Code 0 raises only its event, and code 6, which
    // lies past the table, must do nothing at all.
    const struct
    {
        uint32_t mCode;
        const char* mBox;
        std::vector<int16_t> mEvents;
    } cases[] = {
        {0, nullptr, {7023}},
        {1, "$Error.Error | $Error.Cannot Connect | $Common.OK", {}},
        {2, "$Domain.Not Enough | $Domain.Upgrade Cost Fail | $Common.OK", {}},
        {3, "$Error.Prereq Not Met | $Domain.Upgrade Req Fail | $Common.OK", {}},
        {4, "$Gui.Error.Prereq Not Met | $Gui.Domain.Upgrade Level Required | $Gui.Common.OK | number=true", {}},
        {5, "$Domain.Not Ready | $Domain.Upgrade Not ready | $Common.OK", {}},
        {6, nullptr, {}},
    };
    for (const auto& c : cases)
    {
        mBox.mShown.clear();
        mClient->mEvents.clear();
        Deliver(NetBody(4060).U32(c.mCode));
        EXPECT_EQ(mBox.mShown, c.mBox ? std::vector<std::string>{c.mBox} : std::vector<std::string>{}) << c.mCode;
        EXPECT_EQ(mClient->EventIds(), c.mEvents) << c.mCode;
    }
    // 4062: a started upgrade replaces the building's type, then reports like 4060.
    mBox.mShown.clear();
    Deliver(NetBody(4062).U32(71).U16(0).U8(12));
    Deliver(NetBody(4063).U32(72).U16(0xFFFE).U8(13)); // -2: not enough resources
    // Only the accepted 4062 replaces a building. The refused 4063 names building 72 and must not
    // appear here.
    EXPECT_EQ(mMode->mCalls, (std::vector<std::string>{"replace 71 by 12"}));
    EXPECT_EQ(mBox.mShown.size(), 0u) << "-2 is no code of the table";
}

TEST_F(DomainClientTest, ClearingBuildings)
{
    PutBuilding(kFarm, 3, 3, 81);
    mNation->mClearCounter = 2;
    // A 0 refuses the clearing: the failure event is raised and the building stays.
    Deliver(NetBody(4070).U32(0));
    EXPECT_EQ(mClient->EventIds(), (std::vector<int16_t>{3040}));
    EXPECT_NE(mMode->mNation.FindBuilding(81), nullptr);
    Deliver(NetBody(4070).U32(1));
    EXPECT_EQ(mMode->mNation.FindBuilding(81), nullptr);
    // An accepted clearing uses up one of the two that were left.
    EXPECT_EQ(mNation->mClearCounter, 1);
    EXPECT_EQ(mMode->mCalls, (std::vector<std::string>{"refresh"}));
}

TEST_F(DomainClientTest, PacksGiftsResourcesAndDirectValues)
{
    const size_t mark = LogMark();
    Deliver(NetBody(4081).U32(0).U32(3).U32(0));
    EXPECT_FALSE(Contains(LogSince(mark), "Pack Opened")) << "an empty pack is silent";
    // The fields are the result, a second word, the number of entries, and then a card type and an
    // amount for each entry. Result 0 adds the cards.
    Deliver(NetBody(4081).U32(0).U32(3).U32(1).U32(kPikeCard).U32(2));
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 2);
    // The same contents with result 1, so the count must stay at 2 and not rise to 4.
    Deliver(NetBody(4081).U32(1).U32(3).U32(1).U32(kPikeCard).U32(2));
    EXPECT_EQ(mNation->mCards.GetUnassigned(kPikeCard), 2);

    // Two gift records of 40 bytes each: id, building type and 32 further bytes. Finding gift 11
    // shows that the step to the second record has the right length.
    Deliver(NetBody(4005).U32(2).U32(10).U32(kFarm).Zeros(32).U32(11).U32(kMill).Zeros(32));
    EXPECT_EQ(mMode->mNation.GetGifts().GetCount(), 2);
    EXPECT_NE(mMode->mNation.FindGift(11), nullptr);

    NetBody resources(4006);
    resources.F32(100).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).U32(0).U32(90).U32(0);
    Deliver(resources);
    EXPECT_EQ(mClient->EventIds(), (std::vector<int16_t>{7016}));
    // Sent again unchanged. The event depends on the gold differing from what the record holds,
    // not on the message arriving.
    Deliver(resources);
    EXPECT_EQ(mClient->mEvents.size(), 1u) << "gold unchanged: no event";
    EXPECT_EQ(mNation->mCredits, 90);

    const struct
    {
        uint32_t mId;
        std::function<float()> mRead;
    } values[] = {
        {4099, [&] { return static_cast<float>(mNation->mExperience); }},
        {4100, [&] { return mNation->mResources[kResGold]; }},
        {4101, [&] { return mNation->mResources[kResFood]; }},
        {4102, [&] { return mNation->mResources[kResWood]; }},
        {4103, [&] { return mNation->mResources[kResStone]; }},
        {4104, [&] { return mNation->mResources[kResPopulation]; }},
        {4105, [&] { return static_cast<float>(mNation->mLevel); }},
        {4022, [&] { return static_cast<float>(mNation->mPeasantValue); }},
    };
    for (const auto& v : values)
    {
        // The value differs for each id, for example 5100 for 4100, so a handler writing into a
        // neighbouring field is caught. It travels as an integer and is converted for the float
        // resources, not copied bit by bit.
        Deliver(NetBody(v.mId).U32(static_cast<uint32_t>(1000 + static_cast<int>(v.mId))));
        EXPECT_FLOAT_EQ(v.mRead(), static_cast<float>(1000 + v.mId)) << v.mId;
    }
}

TEST_F(DomainClientTest, MailTradeGuildAndHudMessages)
{
    struct Cache final : IMailCache
    {
        // Registers itself for the length of the test and sets the global to null when it goes, so
        // the global does not keep pointing at a dead local.
        Cache() { gMailCache = this; }
        ~Cache() override { gMailCache = nullptr; }
        void SaveMailFile(const uint8_t*, int32_t length) override { mSaved.push_back(length); }
        std::vector<int32_t> mSaved;
    } cache;
    // The 1 in the third word marks this mail as an alert. The second mail has a 0 there and must
    // reach neither the mode nor the cache.
    const NetBody alert = NetBody(4026).U32(5).U32(6).U32(1).Zeros(36).Text(std::string(30, 's')).Text("Raid").Text("Gone");
    Deliver(alert);
    Deliver(NetBody(4026).U32(7).U32(6).U32(0).Zeros(36).Text("a").Text("b").Text("c"));
    ASSERT_EQ(mMode->mMails.size(), 1u);
    EXPECT_EQ(mMode->mMails[0].mMailId, 5u);
    EXPECT_EQ(mMode->mMails[0].mSender.size(), 20u);
    EXPECT_EQ(mMode->mMails[0].mSubject, u"Raid");
    // The length saved is that of the whole message, not of its texts alone.
    EXPECT_EQ(cache.mSaved, (std::vector<int32_t>{static_cast<int32_t>(alert.Size())}));

    Deliver(NetBody(4028));
    Deliver(NetBody(4035).U32(0));
    EXPECT_TRUE(mClient->IsInTrade());
    Deliver(NetBody(4036));
    EXPECT_FALSE(mClient->IsInTrade());
    // Any earlier box would show up in the list below, so this refusal has to be the first message
    // here that raises one.
    Deliver(NetBody(4037).U32(1));
    EXPECT_FALSE(mClient->IsInItemShop());
    EXPECT_EQ(mBox.mShown, (std::vector<std::string>{"$Error.Login Error | $Error.Login Failed | $Common.OK"}));
    Deliver(NetBody(4039).U32(2).Zeros(8).Text(std::string(40, 'g')));
    EXPECT_EQ(std::u16string(mNation->mGuildName).size(), 31u);
    Deliver(NetBody(4043));
    EXPECT_EQ(mNation->mGuildName[0], 0);
    // Four entries in the order of delivery: 4028, 4035, 4039 and 4043. Losing the guild refreshes
    // the name on the HUD just as gaining one does.
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"mail shown", "trade market", "guild name", "guild name"}));
}

// The guild's chat is joined when the nation first gets a guild, not again when its name comes
// anew, and left with the guild; a guild word other than member leaves the nation as it was.
TEST_F(DomainClientTest, GuildNewsJoinsAndLeavesTheGuildChatOnce)
{
    // Declared before the chat client, whose connection writes into it, so it outlives that
    // connection.
    std::vector<ScriptedSent> chatSent;
    CChatClient chat("");
    chat.GetNode()->AddConnection(std::make_unique<ScriptedNetCon>(chatSent));
    // Saves the global before it is changed and puts it back before the local chat client is
    // destroyed.
    const ScopedGlobal<CChatClient*> keepChat(gChatClient);
    gChatClient = &chat;
    const auto chatIds = [&chatSent] { return SentMessageIds(chatSent); };

    // The first word is 1 here, while 2 is the word for a member. Neither the name nor the chat
    // may react.
    Deliver(NetBody(4039).U32(1).Zeros(8).Text("Outsiders"));
    EXPECT_EQ(mNation->mGuildName[0], 0);
    EXPECT_TRUE(chatIds().empty());
    Deliver(NetBody(4039).U32(2).Zeros(8).Text("Wardens"));
    EXPECT_EQ(std::u16string(mNation->mGuildName), u"Wardens");
    EXPECT_EQ(chatIds(), (std::vector<uint32_t>{kChatJoinGuild}));
    Deliver(NetBody(4039).U32(2).Zeros(8).Text("Wardens Renamed"));
    EXPECT_EQ(std::u16string(mNation->mGuildName), u"Wardens Renamed");
    EXPECT_EQ(chatIds(), (std::vector<uint32_t>{kChatJoinGuild}));
    Deliver(NetBody(4043));
    EXPECT_EQ(mNation->mGuildName[0], 0);
    // One join and one leave over the whole test; the renaming in between added nothing.
    ASSERT_EQ(chatSent.size(), 2u);
    EXPECT_EQ(chatSent.back().mBody, NetBody(kChatLeaveChannel).Text("Guild").Get());
}

TEST_F(DomainClientTest, UnknownAndSilentIds)
{
    // Unknown ids must be logged and silent ones must not. 4000 and 4009 are in the list because
    // the client sends them itself but has no reply under those numbers.
    const struct
    {
        uint32_t mId;
        bool mUnknown;
    } cases[] = {{3, true}, {4000, true}, {4106, true}, {4009, true}, {4050, true}, {4097, true},
                 {4001, false}, {4015, false}, {4084, false}, {4029, false}, {4057, false}};
    for (const auto& c : cases)
    {
        const size_t mark = LogMark();
        Deliver(NetBody(c.mId));
        EXPECT_EQ(Contains(LogSince(mark), "UNKNOWN PACKET TYPE " + std::to_string(c.mId)), c.mUnknown) << c.mId;
    }
    // A value other than 0, so it can be seen that the ping leaves the timer alone while 4001 sets
    // it back.
    gIdleTime = 50.0f;
    Deliver(NetBody(5));
    EXPECT_FLOAT_EQ(gIdleTime, 50.0f) << "a ping is no activity";
    EXPECT_EQ(LastSent(), Bytes(NetBody(6)));
    Deliver(NetBody(4001));
    EXPECT_FLOAT_EQ(gIdleTime, 0.0f);
}

// ---- Bounds ----

namespace
{
struct BodyCase
{
    // A template for one message id. The offset of the count is measured from the start of the
    // body, so it includes the four bytes of the id; 4 means right behind it.
    uint32_t mId;
    NetBody mSmallest;
    size_t mCountAt = 0; // 0: no count
    size_t mCountBytes = 0;
};

// Every handled id with its smallest valid body and where its count lies.
std::vector<BodyCase> SmallestBodies()
{
    // The counts in these bodies are 0, so raising one claims entries that are not there. For 4018
    // sub-code 3 is used, because sub-code 2 needs more fields and is tested apart.
    return {
        {7, NetBody(7).U32(0)},
        {4002, NationInfoRecord("", "")},
        {4003, CityInfo(0, 0, {}), 4, 2},
        {4005, NetBody(4005).U32(0), 4, 4},
        {4006, NetBody(4006).Zeros(40)},
        {4007, UnitRecord(4007, 1, kPikeCard, 1, 0, "")},
        {4008, NetBody(4008).U32(0).U32(0), 8, 4},
        {4010, BuildReply(kFarm, 1, 1, 0, 0, 1.0f, 1)},
        {4011, NetBody(4011).U32(0)},
        {4012, NetBody(4012).U32(0)},
        {4014, NetBody(4014).U32(1).U16(kPikeCard).U8(1).U8(0).Text("")},
        {4016, NetBody(4016).U32(0)},
        {4017, NetBody(4017).U32(0).U32(0)},
        {4018, NetBody(4018).U32(3)},
        {4019, UnitRecord(4019, 1, kPikeCard, 1, 0, "")},
        {4020, NetBody(4020).U32(kPikeCard)},
        {4022, NetBody(4022).U32(0)},
        {4026, NetBody(4026).U32(0).U32(0).U32(1).Zeros(36).Text("").Text("").Text("")},
        {4031, NetBody(4031).U16(1).U16(0), 6, 2},
        {4032, NetBody(4032).U16(1).U16(0), 6, 2},
        {4035, NetBody(4035).U32(2)},
        {4037, NetBody(4037).U32(2)},
        {4039, NetBody(4039).U32(2).Zeros(8).Text("")},
        {4060, NetBody(4060).U32(9)},
        {4061, NetBody(4061).Zeros(57)},
        {4062, NetBody(4062).U32(0).U16(1).U8(0)},
        {4063, NetBody(4063).U32(0).U16(1).U8(0)},
        {4070, NetBody(4070).U32(0)},
        {4081, NetBody(4081).U32(0).U32(0).U32(0), 12, 4},
        {4099, NetBody(4099).U32(0)},
        {4100, NetBody(4100).U32(0)},
        {4101, NetBody(4101).U32(0)},
        {4102, NetBody(4102).U32(0)},
        {4103, NetBody(4103).U32(0)},
        {4104, NetBody(4104).U32(0)},
        {4105, NetBody(4105).U32(0)},
    };
}
} // namespace

// Every handled id: its smallest valid body, that body one byte short, and each count raised past
// the end. A refused body changes nothing and nothing is read outside it (the sanitizer watches).
TEST_F(DomainClientTest, BodiesShorterThanTheirFieldsAreRefusedWhole)
{
    const std::vector<BodyCase> cases = SmallestBodies();
    for (const BodyCase& c : cases)
    {
        // The space at the end keeps a short id from matching the beginning of a longer one.
        const std::string refused = "refused packet " + std::to_string(c.mId) + " ";
        size_t mark = LogMark();
        Deliver(c.mSmallest);
        EXPECT_FALSE(Contains(LogSince(mark), refused)) << c.mId << " smallest valid body";

        std::vector<uint8_t> shortBody = c.mSmallest.Get();
        // Where a body ends in a text this removes its terminating zero, so an unterminated text
        // has to be refused too.
        shortBody.pop_back();
        mark = LogMark();
        // Compared after the short body, because a refusal must come before any call or event and
        // not halfway through the handler.
        const std::vector<std::string> calls = mMode->mCalls;
        const size_t events = mClient->mEvents.size();
        Deliver(shortBody);
        EXPECT_TRUE(Contains(LogSince(mark), refused)) << c.mId << " one byte short";
        EXPECT_EQ(mMode->mCalls, calls) << c.mId;
        EXPECT_EQ(mClient->mEvents.size(), events) << c.mId;

        if (c.mCountAt == 0)
            continue;
        for (const uint32_t count : {1u, 0xFFFFu, 0xFFFFFFFFu})
        {
            std::vector<uint8_t> counted = c.mSmallest.Get();
            // Copies as many bytes as the field has, so for a two-byte count 0xFFFFFFFF is written
            // as 0xFFFF. Even a count of 1 is too many, since no entry follows.
            std::memcpy(counted.data() + c.mCountAt, &count, c.mCountBytes);
            mark = LogMark();
            Deliver(counted);
            EXPECT_TRUE(Contains(LogSince(mark), refused)) << c.mId << " count " << count;
        }
    }
    // The resize sub-code asks for the unit and count too.
    const size_t mark = LogMark();
    // Names the unit but leaves out the new size, which ends the body four bytes too early.
    Deliver(NetBody(4018).U32(2).U32(1));
    EXPECT_TRUE(Contains(LogSince(mark), "shorter than a resize"));
}

// ---- Poll ----

TEST_F(DomainClientTest, InsideALoadingSectionOnlyPingsAreAnswered)
{
    Feed(NetBody(4099).U32(10));
    Feed(NetBody(5));
    Feed(NetBody(4105).U32(3));
    Feed(NetBody(5));
    Feed(NetBody(4099).U32(20));
    BeginLoading();
    mClient->Update(0.1f);
    // Both pings are answered although other messages wait in front of them. The three others stay
    // queued and nothing of them is applied yet.
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{6, 6}));
    EXPECT_EQ(QueuedCount(), 3);
    EXPECT_EQ(mNation->mExperience, 0);
    EndLoading();
    mClient->Update(0.1f);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_EQ(mNation->mLevel, 3);
    // Both 4099 messages write the experience, first 10 and then 20, so 20 shows that the later
    // one was handled last.
    EXPECT_EQ(mNation->mExperience, 20) << "handled in their order";
    EXPECT_TRUE(Contains(ReadLog(), "Handled ping in single loop"));
}

TEST_F(DomainClientTest, KeepAlivePingsThenReportsTheConnectionLost)
{
    uint8_t lost = 0;
    mClient->SetLostFlag(&lost);
    mClient->SetState(kNetStateLoggedIn);
    // Twenty steps of half a second make 10 s without an incoming message, which is still short of
    // the first ping.
    for (int frame = 0; frame < 20; ++frame)
        mClient->Update(0.5f);
    EXPECT_TRUE(mSent.empty()) << "quiet for 10 s";
    for (int frame = 0; frame < 20; ++frame)
        mClient->Update(0.5f);
    // A range, so the test does not depend on the exact step at which a ping is due between 10 s
    // and 20 s.
    EXPECT_GE(mSent.size(), 3u);
    EXPECT_LE(mSent.size(), 5u);
    EXPECT_TRUE(std::all_of(mSent.begin(), mSent.end(), [](const ScriptedSent& s) { return s.mBody == Bytes(NetBody(5)); }));
    EXPECT_EQ(lost, 0);
    // One step more than before, which takes the silence to 30.5 s. No ping was answered, so the
    // connection counts as lost.
    for (int frame = 0; frame < 21; ++frame)
        mClient->Update(0.5f);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(mClient->GetState(), kNetStateLost);
}

TEST_F(DomainClientTest, IdleLogoutAtNineHundredSeconds)
{
    // The first step reaches 899.5 and does nothing. The second reaches 900 exactly, and that is
    // already enough to log out.
    gIdleTime = 899.0f;
    mClient->Update(0.5f);
    EXPECT_TRUE(mSent.empty());
    mClient->Update(0.5f);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{8}));
    EXPECT_EQ(mBox.mShown, (std::vector<std::string>{"$Error.Disconnect | $Error.Idle disconnect | $Common.OK"}));
    EXPECT_FALSE(IsLoading());
}

// A client made outside the domain (no mode, so no nation to change) meets every reply: each is
// read and dropped, the nation record and the mode left as they were.
TEST_F(DomainClientTest, RepliesWithoutADomainModeChangeNothing)
{
    ScopedGlobal<CVeskGame*> modeGuard(gVeskGame);
    gVeskGame = nullptr;
    RecordingDomainClient client("");
    const int32_t experience = mNation->mExperience;
    float resources[7];
    // Stops the build if the resources change in size, which would make the copy and the
    // comparison below cover the wrong number of bytes.
    static_assert(sizeof(resources) == sizeof(NationInfo::mResources));
    std::memcpy(resources, mNation->mResources, sizeof(resources));
    const std::vector<std::string> calls = mMode->mCalls;
    for (const BodyCase& c : SmallestBodies())
    {
        SCOPED_TRACE(c.mId);
        DeliverExact(client, c.mSmallest.Get());
        EXPECT_EQ(mNation->mExperience, experience);
        EXPECT_EQ(0, std::memcmp(mNation->mResources, resources, sizeof(resources)));
        EXPECT_EQ(mMode->mCalls, calls);
        // Only a refused clearing is announced (as a failed build): it needs no nation.
        constexpr int16_t kBuildFailedEvent = 3040;
        // The smallest 4070 body carries a 0, which is the refused clearing, so this is the one id
        // allowed to raise an event.
        for (const auto& event : client.mEvents)
            EXPECT_TRUE(c.mId == 4070 && event.mEvent == kBuildFailedEvent) << event.mEvent;
        client.mEvents.clear();
    }
}

TEST_F(DomainClientTest, PollStopsWithoutAModeOrWithABattle)
{
    ScopedGlobal<CVeskGame*> modeGuard(gVeskGame);
    ScopedGlobal<CBattleNetIOClient*> battleGuard(gBattleNetIO);
    // The experience values 1 to 4 number the messages, so the record tells which one was handled
    // last.
    for (uint32_t i = 1; i <= 4; ++i)
        Feed(NetBody(4099).U32(i));
    gVeskGame = nullptr;
    mClient->Update(0.1f);
    EXPECT_EQ(QueuedCount(), 3) << "one message, then the poll stops";
    gVeskGame = mMode.get();
    gBattleNetIO = reinterpret_cast<CBattleNetIOClient*>(mMode.get()); // only compared with null
    // The battle ends the poll after one message as well, but the mode is there again, so that
    // message is still applied and the experience becomes 2.
    mClient->Update(0.1f);
    EXPECT_EQ(QueuedCount(), 2);
    EXPECT_EQ(mNation->mExperience, 2);
}
