/*
 * Drives the trade client over a scripted connection, so requests and replies can be compared byte
 * for byte without a server. Requests end up in the fixture's record of sent messages and are
 * matched against bodies built by hand. Replies go the other way: a delivered body raises result
 * bytes the fixture has registered with the client, and fills the global trade data or a shop the
 * test has attached. The fixture sets up those globals before each test and clears them
 * afterwards, since the client and its data reach each other through them.
 */
#include "source/sharedNetwork/CTradeNetIOClient.h"

#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/ItemShopData.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScriptedNetCon.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kFrame = 0.5f;

// A trade record on the wire: id, post time, faction, one offered and one wanted item, a note.
NetBody& AddRecord(NetBody& body, uint32_t id, const std::string& note, uint32_t offeredCount = 5)
{
    // The fixed part is 64 bytes: 12 for the three leading values, 24 for each side's two item
    // slots (the second left empty) and 4 for the flag with its padding. The note follows with its
    // NUL and five trailer bytes, so a record with an empty note takes 70 bytes.
    body.U32(id).U32(1000).U32(4);
    body.U32(0).U32(kTradeItemGold).U32(offeredCount).Zeros(12);
    body.U32(0).U32(kTradeItemWood).U32(7).Zeros(12);
    body.U8(0).Zeros(3).Text(note).Zeros(5);
    return body;
}

// An offer: id, two reference values, trade id, the offered items.
NetBody& AddOffer(NetBody& body, uint32_t offerId, uint32_t tradeId, uint32_t count)
{
    return body.U32(offerId).U32(8).U32(9).U32(tradeId).U32(0).U32(kTradeItemFood).U32(count).Zeros(12);
}

class TradeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        mClient = std::make_unique<CTradeNetIOClient>("");
        // The connection writes into mSent, which is declared after mClient and would be destroyed
        // before it. TearDown therefore resets the client, and with it the connection, while mSent
        // still exists.
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        mClient->GetNode()->AddConnection(std::move(connection));
        // Each code gets the byte at its distance from NETMESS_OK, so the codes up to
        // NETMESS_TRADE_DELETED must fit the ten bytes of mResults.
        for (uint32_t code = NETMESS_OK; code <= NETMESS_TRADE_DELETED; ++code)
            mClient->SetResultByte(code, &mResults[code - NETMESS_OK]);
        gTradeClient = mClient.get();
        gTradeData = new CTradeData();
        gTradeLogInAgain = 0; // the tests read what the client raises
    }
    void TearDown() override
    {
        delete gTradeData;
        gTradeData = nullptr;
        gTradeClient = nullptr;
        mClient.reset();
        gTradeLogInAgain = 0;
        // One test points this at a card list on its own stack; the next test must not inherit the
        // pointer.
        gCardList = nullptr;
        WNetShutDown();
    }
    void Deliver(const std::vector<uint8_t>& body) { DeliverExact(*mClient, body); }
    std::vector<uint8_t> LastSent() const { return mSent.empty() ? std::vector<uint8_t>{} : mSent.back().mBody; }
    uint8_t Result(uint32_t code) const { return mResults[code - NETMESS_OK]; }
    void ClearResults() { std::memset(mResults, 0, sizeof(mResults)); }

    std::unique_ptr<CTradeNetIOClient> mClient;
    std::vector<ScriptedSent> mSent;
    uint8_t mResults[10] = {};
};
} // namespace

TEST_F(TradeFixture, RequestBytes)
{
    const uint32_t cookie[4] = {1, 2, 2718281828u, 4};
    mClient->RequestLogin(cookie, 4321);
    ASSERT_EQ(LastSent().size(), 32u);
    EXPECT_EQ(BytesReadU32(LastSent().data() + 28), 4321u);

    // The range 10 to 19 is inclusive and goes out as a start of 10 and a count of 19 - 10 + 1 =
    // 10. Of the three filters only the enabled ones, 3 and 9, are sent, after their count of 2.
    mClient->BrowseTrades(10, 19, 6, {{3, true}, {7, false}, {9, true}});
    EXPECT_EQ(LastSent(), NetBody(6002).U16(10).U16(10).U32(6).U32(2).U32(3).U32(9).U32(0).Get());

    TradeRecord record;
    record.mId = 55;
    record.mPostTime = 1000;
    record.mFaction = 4;
    record.mOffered[0] = {0, kTradeItemGold, 5};
    record.mWanted[0] = {0, kTradeItemWood, 7};
    record.mNote = u"abc";
    record.mAcceptOffers = false;
    record.mRefA = 8;
    record.mRefB = 9;
    mClient->SubmitTrade(record, 0);
    NetBody posted;
    // A new trade has no id to send: the packet id 6004 stands where a record on the wire has its
    // own, and the 55 is left out. That gives 64 + 4 + 5 = 73 bytes for the note "abc".
    AddRecord(posted, 6004, "abc");
    EXPECT_EQ(LastSent(), posted.Get());
    EXPECT_EQ(LastSent().size(), 73u);
    // The second argument selects the request: 0 posts the whole record, 1 makes an offer on it, 2
    // sends just the first wanted item and 3 the first offered one. Other values, like the 4
    // below, send nothing.
    mClient->SubmitTrade(record, 1);
    EXPECT_EQ(LastSent(), NetBody(6005).U32(8).U32(9).U32(55).U32(0).U32(kTradeItemGold).U32(5).Zeros(12).Get());
    mClient->SubmitTrade(record, 2);
    EXPECT_EQ(LastSent(), NetBody(6019).U32(0).U32(kTradeItemWood).U32(7).Get());
    mClient->SubmitTrade(record, 3);
    EXPECT_EQ(LastSent(), NetBody(6020).U32(0).U32(kTradeItemGold).U32(5).Get());
    mClient->SubmitTradeAction(55, 66, 6);
    EXPECT_EQ(LastSent(), NetBody(6008).U32(55).U32(66).Get());
    const size_t before = mSent.size();
    mClient->SubmitTrade(record, 4);
    mClient->SubmitTradeAction(55, 66, 9);
    EXPECT_EQ(mSent.size(), before);

    gTradeData->SetNumMyTrades(3);
    mClient->RequestMyTradeOffers(2);
    EXPECT_EQ(LastSent(), NetBody(6013).U32(2).U32(3).U32(0).Get());
    delete gTradeData;
    gTradeData = nullptr;
    // Without trade data the request is dropped, so the only message since the count was taken is
    // the one sent before the delete.
    mClient->RequestMyTradeOffers(2);
    EXPECT_EQ(mSent.size(), before + 1);
    EXPECT_EQ(ReadLog().find("2718281828"), std::string::npos) << "cookie logged";
}

TEST_F(TradeFixture, ResultCodesAndLogin)
{
    Deliver(NetBody(20));
    for (uint32_t code = NETMESS_OK; code <= NETMESS_TRADE_DELETED; ++code)
        EXPECT_EQ(Result(code), code == NETMESS_TRADE_MAXED1 ? 1 : 0) << code;
    ClearResults();
    // Packet 7 carries the login status: 2 reports a bad cookie and asks for a new login, 0 sets
    // the login flag.
    Deliver(NetBody(7).U32(2));
    EXPECT_EQ(Result(NETMESS_LOGIN_BADCOOKIE), 1);
    EXPECT_EQ(mClient->GetLoginResultFlag(), 0);
    EXPECT_EQ(gTradeLogInAgain, 1);
    Deliver(NetBody(7).U32(0));
    EXPECT_EQ(mClient->GetLoginResultFlag(), 1);
    Deliver(NetBody(6100));
    EXPECT_EQ(Result(NETMESS_CANCEL), 1);
}

TEST_F(TradeFixture, BrowsePagesFillTheMarket)
{
    NetBody found(6003);
    // The header is the total, the server time, the number of records in this page and the index
    // of the first: 2 records from 10 on end at 10 + 2 - 1 = 11.
    found.U32(120).U32(777).U16(2).U16(10);
    AddRecord(found, 1, "one");
    AddRecord(found, 2, "");
    Deliver(found);
    EXPECT_EQ(Result(NETMESS_OK), 1);
    ASSERT_EQ(gTradeData->mTradesAvailableList.size(), 2u);
    const CTradeEntry& first = gTradeData->mTradesAvailableList[0];
    EXPECT_EQ(first.GetRecord().mId, 1u);
    EXPECT_EQ(first.GetRecord().mPostTime, 1000u);
    EXPECT_EQ(first.GetRecord().mFaction, 4);
    EXPECT_FALSE(first.GetRecord().mAcceptOffers);
    EXPECT_EQ(first.GetNote(), u"one");
    EXPECT_EQ(first.GetOfferedIcon(0), "gui/HUD/ResourceGold");
    EXPECT_EQ(gTradeData->mTotalTrades, 120u);
    EXPECT_EQ(gTradeData->mServerTime, 777u);
    EXPECT_EQ(gTradeData->mFirstIndex, 10);
    EXPECT_EQ(gTradeData->mLastIndex, 11);

    ClearResults();
    Deliver(NetBody(6003).U32(0).U32(0).U16(0).U16(10));
    EXPECT_EQ(Result(NETMESS_OK), 1);
    EXPECT_TRUE(gTradeData->mTradesAvailableList.empty());
    // By the same sum an empty page ends at 10 + 0 - 1 = 9, one below its first index, so a last
    // index smaller than the first is a normal state.
    EXPECT_EQ(gTradeData->mLastIndex, 9);
}

TEST_F(TradeFixture, MyTradesAndOffers)
{
    Deliver(NetBody(6012).U32(2).U32(500));
    EXPECT_EQ(gTradeData->mNumMyTrades, 2);
    EXPECT_EQ(gTradeData->mServerTime, 500u);
    const auto myTrade = [](uint16_t index, const std::vector<uint32_t>& offerCounts) {
        NetBody body(6014);
        body.U16(index).U16(static_cast<uint16_t>(offerCounts.size()));
        AddRecord(body, 40, "n");
        body.Get();
        // The offers start at +76 whatever the note; here the record's trailer overlaps them.
        std::vector<uint8_t> bytes(body.Get().begin(), body.Get().begin() + 76);
        NetBody offers;
        for (size_t i = 0; i < offerCounts.size(); ++i)
            AddOffer(offers, static_cast<uint32_t>(90 + i), 40, offerCounts[i]);
        bytes.insert(bytes.end(), offers.Get().begin(), offers.Get().end());
        return bytes;
    };
    // Packet 6012 above made room for two trades, so index 1 is the last valid one and index 2
    // below is only logged. The offers get the ids 90, 91 and 92.
    Deliver(myTrade(1, {3, 4, 5}));
    MyTradeEntry* entry = gTradeData->GetMyTrade(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mNumOffers, 3);
    EXPECT_EQ(entry->mTrade.GetRecord().mId, 40u);
    EXPECT_EQ(entry->mTrade.GetNote(), u"n");
    EXPECT_EQ(entry->mOfferList[2].GetRecord().mId, 92u);
    EXPECT_EQ(entry->mOfferList[2].GetRecord().mRefA, 8u);
    EXPECT_EQ(entry->mOfferList[2].GetRecord().mOffered[0].mCount, 5u);
    EXPECT_EQ(entry->mOfferList[2].GetRecord().mWanted[0].mCount, 7u); // the trade's
    // A later reply replaces the offers whole.
    Deliver(myTrade(1, {6}));
    EXPECT_EQ(entry->mNumOffers, 1);
    EXPECT_EQ(entry->mOfferList[0].GetRecord().mOffered[0].mCount, 6u);
    Deliver(myTrade(2, {}));
    EXPECT_NE(ReadLog().find("no such trade of mine"), std::string::npos);

    Deliver(NetBody(6016).U32(1).U32(600));
    NetBody offer(6018);
    AddOffer(offer, 91, 40, 2);
    AddRecord(offer, 40, "x");
    Deliver(offer);
    ASSERT_EQ(gTradeData->mNumMyOffers, 1);
    EXPECT_EQ(gTradeData->GetOfferedTrade(0).GetRecord().mId, 40u);
    EXPECT_EQ(gTradeData->GetOffer(0).GetRecord().mId, 91u);
    EXPECT_EQ(gTradeData->GetOffer(0).GetRecord().mOffered[0].mType, kTradeItemFood);
    // A count of 0 has no 6018 packets to follow it, so this reply itself has to empty the list.
    Deliver(NetBody(6016).U32(0).U32(601));
    EXPECT_EQ(gTradeData->mNumMyOffers, 0);
    EXPECT_TRUE(gTradeData->mMyOffersList.empty());
}

TEST_F(TradeFixture, ShopListsAppendOrStartOver)
{
    ItemShopData shop;
    mClient->SetShopOwner(&shop);
    const auto list = [](uint32_t id, uint8_t keep, std::vector<uint32_t> items) {
        NetBody body(id);
        body.U8(keep).U8(0).U16(static_cast<uint16_t>(items.size()));
        for (uint32_t item : items)
            body.U32(item).U16(1).U16(2).U16(3).U16(4);
        return body.Get();
    };
    // The first byte after the id decides: 0 starts the list over, 1 appends to it. Weapons (4031)
    // and armor (4032) are separate, so the restart with item 5 leaves the one armor entry alone.
    Deliver(list(4031, 0, {1, 2}));
    Deliver(list(4031, 1, {3}));
    Deliver(list(4032, 0, {4}));
    ASSERT_EQ(shop.mWeapons.size(), 3u);
    EXPECT_EQ(shop.mWeapons[2].mItemId, 3u);
    EXPECT_EQ(shop.mWeapons[2].mValues[3], 4);
    Deliver(list(4031, 0, {5}));
    ASSERT_EQ(shop.mWeapons.size(), 1u);
    ASSERT_EQ(shop.mArmor.size(), 1u);
}

TEST_F(TradeFixture, CardResourcesReachTheMarketAndTheShop)
{
    SearchWorkingFolderOnly();
    CardListWriter writer;
    CardWriterEntry card;
    card.mName = "Pikeman";
    card.Values().Type = 6;
    card.Values().status = kCardStatusOffered;
    writer.AddCard(card);
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    CCardList cards;
    ASSERT_TRUE(cards.Load());
    gCardList = &cards;
    delete gTradeData;
    gTradeData = new CTradeData(); // sized to the card table
    ItemShopData shop;
    mClient->SetShopOwner(&shop);
    // The market keeps whole amounts, 100.7 becoming 100, while the shop keeps the float. After
    // the six values and a count of 2 come the card entries, each a type, its free and its bound
    // number. Type 99 is not in the card table, yet the reply still succeeds and type 6 is stored.
    Deliver(NetBody(6001).F32(100.7f).F32(20.0f).F32(30.0f).F32(40.0f).U32(2).U32(3).U32(2)
                .U32(6).U32(4).U32(1).U32(99).U32(1).U32(1));
    EXPECT_EQ(Result(NETMESS_OK), 1);
    EXPECT_EQ(gTradeData->mGold, 100);
    EXPECT_EQ(gTradeData->mFood, 40);
    EXPECT_EQ(gTradeData->mEventTickets, 3u);
    EXPECT_EQ(gTradeData->GetFreeCards(6), 4);
    EXPECT_EQ(gTradeData->GetBoundCards(6), 1);
    EXPECT_FLOAT_EQ(shop.mAmounts[0], 100.7f);
    EXPECT_EQ(shop.mValues[0], 2u);
    EXPECT_EQ(shop.mArmy.GetUnassigned(6), 4);
    mClient->SetShopOwner(nullptr);
}

// Past 20 s without a packet the trade client clears its login result, so the next request logs
// in again.
TEST_F(TradeFixture, KeepAliveClearsTheLoginResult)
{
    Deliver(NetBody(7).U32(0));
    // Forty frames of 0.5 s add up to exactly 20 s, which is still inside the limit; the single
    // frame after the checks goes past it.
    for (int i = 0; i < 40; ++i)
        mClient->Update(kFrame);
    EXPECT_EQ(Result(NETMESS_LOGIN_OK), 1);
    EXPECT_EQ(CountSent(mSent, {5, 0, 0, 0}), 4);
    mClient->Update(kFrame);
    EXPECT_EQ(Result(NETMESS_LOGIN_OK), 0);
}

// The server closing the connection ends the session as the silence does: the login result is
// cleared, logging out sends nothing on the dead session, and the next check asks to log in again.
TEST_F(TradeFixture, AClosedConnectionEndsTheSession)
{
    Deliver(NetBody(7).U32(0));
    mClient->Update(kFrame);
    ASSERT_EQ(Result(NETMESS_LOGIN_OK), 1);
    EXPECT_EQ(mClient->GetLoginResultFlag(), 1);
    EXPECT_EQ(gTradeLogInAgain, 0);

    mClient->GetNode()->CloseConnection(0);
    mClient->Update(kFrame);
    EXPECT_EQ(Result(NETMESS_LOGIN_OK), 0);
    // Counted after the update that notices the closed slot, so the comparison covers LogOut
    // alone.
    const size_t sent = mSent.size();
    mClient->LogOut();
    EXPECT_EQ(mSent.size(), sent);
    EXPECT_EQ(mClient->GetLoginResultFlag(), 0);
    EXPECT_EQ(gTradeLogInAgain, 1);
}

TEST_F(TradeFixture, EveryReplyIsReadWithinItsBody)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        bool refused;
    };
    NetBody offer(6018);
    AddOffer(offer, 1, 2, 3);
    AddRecord(offer, 2, "");
    const std::vector<uint8_t> offerBody = offer;
    NetBody myTrade(6014);
    myTrade.U16(0).U16(0).Zeros(68);
    const auto cut = [](const std::vector<uint8_t>& body) { return std::vector<uint8_t>(body.begin(), body.end() - 1); };
    // Takes the body by value, so the original stays usable for other cases. The four bytes at the
    // offset must lie inside the body.
    const auto with = [](std::vector<uint8_t> body, size_t at, uint32_t value) {
        std::memcpy(body.data() + at, &value, sizeof(value));
        return body;
    };
    NetBody oneTrade(6003);
    oneTrade.U32(0).U32(0).U16(1).U16(0);
    AddRecord(oneTrade, 1, "");
    const std::vector<uint8_t> unterminated = with(oneTrade, 16 + 64, 0x41414141);
    const std::vector<uint8_t> resources = NetBody(6001).Zeros(24).U32(0);
    const std::vector<uint8_t> shop = NetBody(4031).U8(0).U8(0).U16(0);
    // Most replies appear once at their full length and once a byte short, which pins the exact
    // size each reader needs. The raised counts promise entries the body does not hold. The huge
    // resource count targets the size calculation: 0x40000000 entries of 12 bytes make
    // 0x300000000, which is 0 in 32 bits and would pass a check done in that width.
    const Case cases[] = {
        {"login", NetBody(7).U32(0), false},
        {"login short", NetBody(7).U16(0), true},
        {"resources", resources, false},
        {"resources short", cut(resources), true},
        {"resources count raised", with(resources, 28, 1), true},
        {"resources count huge", with(resources, 28, 0x40000000), true},
        {"found", NetBody(6003).U32(0).U32(0).U16(0).U16(0), false},
        {"found short", NetBody(6003).U32(0).U32(0).U16(0).U8(0), true},
        {"found one", oneTrade, false},
        {"found one short", cut(oneTrade), true},
        {"found count raised", with(oneTrade, 12, 2), true},
        {"found note without NUL", cut(unterminated), true},
        {"my count", NetBody(6012).U32(1).U32(0), false},
        {"my count short", NetBody(6012).U32(1).U16(0).U8(0), true},
        {"my count huge", NetBody(6012).U32(0x10000).U32(0), true},
        {"my trade", myTrade, false},
        {"my trade short", cut(myTrade), true},
        {"my trade offers raised", with(myTrade, 4, 0x00010000), true},
        {"offers count", NetBody(6016).U32(0).U32(0), false},
        {"offers count short", NetBody(6016).U32(0).U16(0).U8(0), true},
        {"offer", offerBody, false},
        {"offer short", cut(offerBody), true},
        {"shop", shop, false},
        {"shop short", cut(shop), true},
        {"shop count raised", NetBody(4031).U8(0).U8(0).U16(1), true},
    };
    ItemShopData shop0;
    mClient->SetShopOwner(&shop0);
    // The cases share one client and run in order: "my trade" addresses index 0, which exists
    // because "my count" announced one trade before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log keeps the lines of earlier cases, so a refusal shows as a rise in the count, not
        // as the text being present.
        const size_t before = CountOf(ReadLog(), "Trade client refused packet");
        ClearResults();
        Deliver(c.body);
        EXPECT_EQ(CountOf(ReadLog(), "Trade client refused packet") > before, c.refused);
        if (c.refused)
        {
            EXPECT_EQ(Result(NETMESS_OK), 0);
        }
    }
}
