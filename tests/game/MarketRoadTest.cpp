// The market through the program: the demo nation's stronghold holds the market, whose button
// opens the market browser on the realm's trades. A trade is bought out, one posted and cancelled,
// stone sold, an offer made and withdrawn and a card searched for, all by window input.
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "source/game/CBuilding.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gametrade/CTradeAddBuyout.h"
#include "source/gametrade/CTradeAddTrade.h"
#include "source/gametrade/CTradeAdvancedSearch.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeMakeOffer.h"
#include "source/gametrade/CTradeMyOffers.h"
#include "source/gametrade/CTradeMyTrades.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/gametrade/CTradeSell.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/game/DemoNationRoad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The subject and body of the message box shown ("subject|body"), or "" without one.
std::string ShownMessageBox()
{
    auto* body =
        gRootGraphic != nullptr ? dynamic_cast<WTextBox*>(gRootGraphic->FindChildByID(kMessageBodyId)) : nullptr;
    auto* subject =
        gRootGraphic != nullptr ? dynamic_cast<WTextBox*>(gRootGraphic->FindChildByID(kMessageSubjectId)) : nullptr;
    if (body == nullptr || !body->IsShown())
        return "";
    char text[256] = {};
    char title[128] = {};
    body->GetText(text, sizeof text);
    if (subject != nullptr)
        subject->GetText(title, sizeof title);
    return std::string(title) + "|" + text;
}

class MarketRoadTest : public DemoNationRoadFixture
{
protected:
    static CTradeScreen* Browser()
    {
        return Hud() != nullptr ? dynamic_cast<CTradeScreen*>(Hud()->GetTopDialog()) : nullptr;
    }
    static std::string Totals()
    {
        CTradeScreen* browser = Browser();
        auto* text = browser != nullptr ? dynamic_cast<WTextBox*>(browser->FindChildByID('tolb')) : nullptr;
        char buffer[64] = {};
        if (text != nullptr)
            text->GetText(buffer, sizeof buffer);
        return buffer;
    }
    static int Rows()
    {
        CTradeScreen* browser = Browser();
        int columns = 0;
        int rows = 0;
        if (browser != nullptr && browser->GetTable() != nullptr)
            browser->GetTable()->GetDimensions(&columns, &rows);
        return rows;
    }
    void ClickInBrowser(int32_t id)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Browser()); }, id);
    }

    // Clicks the stronghold where it stands in the window.
    void SelectTheStronghold()
    {
        CVeskDomain* const domain = Domain();
        ASSERT_TRUE(domain->FocusBuildingOfKind('Sthd', false));
        PlacePointer(kWidth / 2, kHeight / 2);
        RunFrames(20);
        const CBuilding* stronghold = domain->PickBuilding(kWidth / 2, kHeight / 2);
        ASSERT_NE(stronghold, nullptr) << "the stronghold under the window's centre";
        mPlayer.AddClick(kWidth / 2, kHeight / 2);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil([&] { return domain->GetSelectedBuilding() == stronghold; }, 50)) << "a click selects it";
    }

    // The stronghold's market button, then frames until the browser shows its first page.
    void OpenTheMarket()
    {
        ASSERT_NO_FATAL_FAILURE(SelectTheStronghold());
        mPlayer.AddPause(2);
        mPlayer.AddClickOn('btnA');
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        ASSERT_TRUE(RunUntil([] { return Browser() != nullptr; }, 200)) << "the market button opens the market";
        ASSERT_TRUE(RunUntil([] { return Rows() > 0 && !Browser()->IsBusy(); }, 600)) << "the first page of trades";
    }

    // The market page on top of the HUD, when it is a `Page`.
    template <typename Page>
    static Page* Top()
    {
        return Hud() != nullptr ? dynamic_cast<Page*>(Hud()->GetTopDialog()) : nullptr;
    }
    // Frames until no box is up, no request runs and the page on top is not busy.
    void Settle()
    {
        ASSERT_TRUE(RunUntil(
            [this] {
                auto* market = Hud() != nullptr ? dynamic_cast<CTradeBase*>(Hud()->GetTopDialog()) : nullptr;
                return mPlayer.IsDone() && ShownMessageBox().empty() && !gTradeRequestOpen &&
                       (market == nullptr || !market->IsBusy());
            },
            600));
        RunFrames(3);
    }
    // Clicks on controls of the page on top, one after the other, then frames until they are done.
    void ClickOnTop(std::initializer_list<int32_t> ids)
    {
        ASSERT_NO_FATAL_FAILURE(Settle());
        for (const int32_t id : ids)
        {
            mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Hud()->GetTopDialog()); }, id);
            mPlayer.AddPause(1);
        }
        ASSERT_NO_FATAL_FAILURE(PlaySteps(400));
    }
    // A click at a point inside a control of the page on top (a table's first row).
    void ClickOnTopAt(int32_t id, float dx, float dy)
    {
        ASSERT_NO_FATAL_FAILURE(Settle());
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Hud()->GetTopDialog()); }, id, dx, dy);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
    }
    // A page code button of the page on top, then frames until `Page` is on top and idle.
    template <typename Page>
    void GoTo(int32_t button)
    {
        ClickOnTop({button});
        ASSERT_TRUE(RunUntil(
            [] {
                auto* market = dynamic_cast<CTradeBase*>(Top<Page>());
                return Top<Page>() != nullptr && (market == nullptr || !market->IsBusy()) && !gTradeRequestOpen;
            },
            400))
            << "page button " << button;
        RunFrames(5);
    }
    // Whether the first row of a list table on top shows the button `id`.
    static bool RowButtonShown(int32_t tableId, int32_t id)
    {
        WGraphic* top = Hud() != nullptr ? Hud()->GetTopDialog() : nullptr;
        auto* table = top != nullptr ? dynamic_cast<WTable*>(top->FindChildByID(tableId)) : nullptr;
        WGraphic* row = table != nullptr ? table->GetCellGraphic(0, 0) : nullptr;
        WGraphic* button = row != nullptr ? row->FindChildByID(id) : nullptr;
        return button != nullptr && button->IsShown();
    }
    static bool Shown(int32_t id)
    {
        WGraphic* top = Hud() != nullptr ? Hud()->GetTopDialog() : nullptr;
        auto* control = top != nullptr ? dynamic_cast<WGraphic*>(top->FindChildByID(id)) : nullptr;
        return control != nullptr && control->IsShown();
    }
    static uint32_t MyNation()
    {
        return gpCurrNationRef != nullptr ? static_cast<uint32_t>(gpCurrNationRef->mUIDcode) : 0;
    }
};

// Answers every message box as a player would: Yes where it asks, OK where it tells; keeps what
// each said ("subject|body").
class MessageBoxAnswers final : public WCycleUpdater
{
public:
    explicit MessageBoxAnswers(WindowStepPlayer& player) : mPlayer(player) {}
    void Update() override
    {
        const std::string text = ShownMessageBox();
        if (text.empty())
        {
            mLast.clear();
            return;
        }
        if (text == mLast || !mPlayer.IsDone())
            return;
        mLast = text;
        mSeen.push_back(text);
        auto* yes = gRootGraphic->FindChildByID(kMessageButton0Id + 1);
        mPlayer.AddPause(2);
        mPlayer.AddClickOn(yes != nullptr && yes->IsShown() ? kMessageButton0Id + 1 : kMessageButton0Id);
    }
    // What the boxes said since the last call.
    std::vector<std::string> Take() { return std::exchange(mSeen, {}); }

private:
    WindowStepPlayer& mPlayer;
    std::string mLast;
    std::vector<std::string> mSeen;
};
} // namespace

TEST_F(MarketRoadTest, TheStrongholdsMarketButtonOpensTheRealmsTradesOneIsBoughtOutAndLeavingEndsTheMarket)
{
    mRealm.GetTradeServer().AddSampleTrades();
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    // The realm's buildings stand finished: each reports its type's full hit points.
    std::deque<CBuilding>* const buildings = Domain()->GetNation()->GetTerritoryBuildings(false, 0);
    ASSERT_NE(buildings, nullptr);
    EXPECT_GE(buildings->size(), 2u);
    for (const CBuilding& building : *buildings)
    {
        const float full = GetBuildingFullHitPoints(building.GetInfo().type);
        EXPECT_GT(full, 0.0f);
        EXPECT_GE(building.GetInfo().hitPoints, full) << "type " << int(building.GetInfo().type);
    }
    ASSERT_NO_FATAL_FAILURE(OpenTheMarket());
    EXPECT_EQ(Rows(), 20);
    EXPECT_EQ(Totals(), "1 - 20  of 45");
    RunFrames(10);
    SaveShot("market_browse.bmp");

    // The first trade bought out: a click on its row, Buy out, Yes; OK once the news shows.
    ShownAnswerer news(
        mPlayer,
        [] {
            auto* body = gRootGraphic != nullptr ? dynamic_cast<WTextBox*>(gRootGraphic->FindChildByID(kMessageBodyId))
                                                 : nullptr;
            char text[128] = {};
            if (body == nullptr || !body->IsShown())
                return false;
            body->GetText(text, sizeof text);
            return std::string(text).find("omplete") != std::string::npos;
        },
        kMessageButton0Id);
    mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Browser()); }, 'trtb', 30.0f, 10.0f);
    mPlayer.AddPause(2);
    ClickInBrowser('bobt');
    mPlayer.AddPause(5);
    mPlayer.AddClickOn(kMessageButton0Id + 1);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return Totals() == "1 - 20  of 44"; }, 300)) << Totals();
    EXPECT_EQ(news.mShown, 1) << "Transaction Complete";
    EXPECT_EQ(mRealm.GetTradeServer().GetTradeCount(), 44) << "the realm has the buyout";

    ClickInBrowser('pgla');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return Totals() == "41 - 44  of 44"; }, 300)) << Totals();
    EXPECT_EQ(Rows(), 4);
    SaveShot("market_last_page.bmp");

    // Leaving: the trade server hears the logout, the domain server that the market closed.
    const size_t exits = mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kExitTrade).size();
    ClickInBrowser('exbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([] { return Browser() == nullptr; }, 200)) << "the exit button closes the market";
    EXPECT_TRUE(RunUntil(
        [&] { return mRealm.GetDomainServer().GetReceivedWithId(DomainMsg::kExitTrade).size() > exits; }, 100));
    const FakeTradeServer& trades = mRealm.GetTradeServer();
    EXPECT_TRUE(RunUntil([&] { return !trades.GetReceivedWithId(PACKET_ID_LOGOUT).empty(); }, 100));
    const auto logouts = trades.GetReceivedWithId(PACKET_ID_LOGOUT);
    ASSERT_EQ(logouts.size(), 1u);
    const auto body = logouts[0].GetBody();
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), (std::vector<uint8_t>{PACKET_ID_LOGOUT, 0, 0, 0}));
}

TEST_F(MarketRoadTest, ATradeIsPostedAndCancelledStoneSoldAnOfferMadeAndWithdrawnAndACardSearchedFor)
{
    FakeTradeServer& trades = mRealm.GetTradeServer();
    trades.AddSampleTrades();
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    ASSERT_NO_FATAL_FAILURE(OpenTheMarket());
    MessageBoxAnswers boxes(mPlayer);
    const uint32_t me = MyNation();
    ASSERT_NE(me, 0u);

    // Posting: 100 gold in ten steps, a card as the price and a note, sent from the price page.
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeAddTrade>('adtb'));
    ClickOnTop({'gdbt', 'ad1t', 'ad1t', 'ad1t', 'ad1t', 'ad1t', 'ad1t', 'ad1t', 'ad1t', 'ad1t', 'ad1t'});
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeAddBuyout>('adrq'));
    ClickOnTopAt('cdtb', 20.0f, 10.0f);
    // The note dialog runs modally inside the click: its steps are queued with it.
    mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Hud()->GetTopDialog()); }, 'ad1t');
    mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(Hud()->GetTopDialog()); }, 'anbi');
    mPlayer.AddPause(3);
    mPlayer.AddClickOn('etex');
    mPlayer.AddText(u"Fair price");
    mPlayer.AddClickOn('okbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    RunFrames(5);
    SaveShot("market_add_buyout.bmp");
    ClickOnTop({'sdbt'});
    ASSERT_TRUE(RunUntil([&] { return trades.GetTradesOf(me).size() == 1 && Top<CTradeAddTrade>() != nullptr; }, 400));
    const TradeRecord posted = trades.GetTradesOf(me)[0];
    EXPECT_EQ(posted.mOffered[0].mType, kTradeItemGold);
    EXPECT_EQ(posted.mOffered[0].mCount, 100u);
    EXPECT_EQ(posted.mWanted[0].mType, kTradeItemCard);
    EXPECT_GT(posted.mWanted[0].mId, 0u);
    EXPECT_EQ(posted.mNote, u"Fair price");
    RunFrames(10);
    EXPECT_THAT(boxes.Take(), testing::Contains(testing::HasSubstr("is up for")));

    // My trades shows it; its cancel button takes it off the market.
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeScreen>('trdb'));
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeMyTrades>('mytb'));
    const auto cancelTrade = static_cast<int32_t>(CTradeScreen::kCancelPrefix << 16);
    ASSERT_TRUE(RunUntil([&] { return RowButtonShown('ttrb', cancelTrade); }, 300)) << "my trade's row";
    SaveShot("market_my_trades.bmp");
    ClickOnTopAt('ttrb', 329.0f, 12.0f);
    EXPECT_TRUE(RunUntil([&] { return trades.GetTradesOf(me).empty(); }, 400)) << "the realm dropped my trade";
    RunFrames(10);

    // Selling stone: one step of the player's 200.
    const FakeTradeServer::Holdings before = trades.GetHoldings();
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeSell>('selb'));
    ClickOnTop({'stbt', 'adit', 'sibt'});
    EXPECT_TRUE(RunUntil([&] { return trades.GetHoldings().mStone < before.mStone; }, 400)) << "the realm bought stone";
    EXPECT_GT(trades.GetHoldings().mGold, before.mGold);
    RunFrames(10);
    EXPECT_THAT(boxes.Take(), testing::Contains(testing::HasSubstr("Transaction complete")));

    // An offer of gold on the second trade of the page, which takes offers.
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeScreen>('trdb'));
    ClickOnTopAt('trtb', 30.0f, 34.0f);
    ASSERT_TRUE(RunUntil([] { return Shown('mobt') && Browser()->FindChildByID('mobt')->IsEnabled(); }, 100));
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeMakeOffer>('mobt'));
    ClickOnTop({'gdbt', 'aibt', 'sobt'});
    EXPECT_TRUE(RunUntil([&] { return trades.GetOfferCountOf(me) == 1 && Top<CTradeScreen>() != nullptr; }, 400))
        << "the realm has my offer";
    RunFrames(10);

    // My offers shows it; its cancel button withdraws it.
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeMyOffers>('myob'));
    const auto withdraw = static_cast<int32_t>(CTradeScreen::kCancelPrefix << 16 | 2);
    ASSERT_TRUE(RunUntil([&] { return RowButtonShown('oftb', withdraw); }, 300)) << "my offer's row";
    SaveShot("market_my_offers.bmp");
    ClickOnTopAt('oftb', 335.0f, 12.0f);
    EXPECT_TRUE(RunUntil([&] { return trades.GetOfferCountOf(me) == 0; }, 400)) << "the realm dropped my offer";
    RunFrames(10);

    // A card chosen in the advanced search rides on the next browse.
    ASSERT_NO_FATAL_FAILURE(GoTo<CTradeAdvancedSearch>('srcb'));
    const size_t browsesBefore = trades.GetReceivedWithId(kTradeBrowse).size();
    ClickOnTopAt('sttb', 20.0f, 10.0f);
    ClickOnTop({'okbt'});
    ASSERT_TRUE(RunUntil(
        [&] { return trades.GetReceivedWithId(kTradeBrowse).size() > browsesBefore && Top<CTradeScreen>() != nullptr; },
        400));
    ASSERT_EQ(gTradeData->mSearchCardTypes.size(), 1u);
    const uint32_t card = gTradeData->mSearchCardTypes.begin()->first;
    const auto browses = trades.GetReceivedWithId(kTradeBrowse);
    const auto browse = browses.back().GetBody();
    // After the id: first and count (16 bits each), a value, the number of cards, the cards.
    ASSERT_GE(browse.size(), 20u);
    uint32_t named[2] = {};
    std::memcpy(named, browse.data() + 12, sizeof named);
    EXPECT_EQ(named[0], 1u);
    EXPECT_EQ(named[1], card) << "the browse names the chosen card";
    SaveShot("market_searched.bmp");
}
