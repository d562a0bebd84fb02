/*
 * Checks the buy and the sell page against a test server that keeps its own holdings. A button
 * picks an item, plus and minus change the amount and the shown total, and the confirm button
 * sends a request with the card type, the item type and the count. The server then changes its
 * holdings, and the page fetches them again, which brings gTradeData back in line. So there are
 * two copies of the stock: the server's shows what a deal did, gTradeData's decides what the page
 * allows. Later tests cover scrolling, changing pages through the browser and a refused request.
 */
#include "source/gametrade/CTradeBuy.h"
#include "source/gametrade/CTradeSell.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CGameSettings.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/gametrade/TradePageFixture.h"

#include <gtest/gtest.h>

TEST_F(TradePageTest, BuyingAResourcePaysWholeStepsOfGoldAtTheSaleRate)
{
    struct Case
    {
        int32_t button;
        uint32_t type;
        int pluses;
        const char* quantity; // resource units shown
        const char* total;    // gold
    };
    // Each plus spends 100 gold and buys what that pays for: 250 stone, 300 wood or 400 food. Two
    // pluses on stone make 500 for 200 gold.
    const Case cases[] = {
        {'psbt', kTradeItemStone, 2, "500", "200"},
        {'pwbt', kTradeItemWood, 1, "300", "100"},
        {'bfbt', kTradeItemFood, 3, "1200", "300"},
    };
    auto& page = Open<CTradeBuy>(CTradeBuy::kLayout);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quantity);
        page.mMessages.clear();
        // Both copies of the gold are set: the page checks its own before sending, and the server
        // takes the price from the other.
        mServer->GetHoldings().mGold = 1000;
        gTradeData->mGold = 1000;
        const int32_t stoneBefore = mServer->GetHoldings().mStone;
        Command(kAccept, c.button);
        for (int i = 0; i < c.pluses; ++i)
            Command(kPlus, 'adit');
        EXPECT_EQ(Text('amdp'), c.quantity);
        EXPECT_EQ(Text('tcos'), c.total);
        EXPECT_EQ(Text('csdp'), std::to_string(kStep));
        EXPECT_TRUE(Enabled('bibt'));

        Command(kAccept, 'bibt');
        // The count sent is in units of the resource, not in gold or steps, and the card type
        // stays 0 for a resource.
        const std::vector<uint32_t> expected = {PACKET_ID_SUBMIT_TRADE_BUY, 0, c.type, static_cast<uint32_t>(std::stoi(c.quantity))};
        EXPECT_EQ(LastRequest(PACKET_ID_SUBMIT_TRADE_BUY), expected);
        EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.Success|$Market.Purchase Success"});
        EXPECT_EQ(mServer->GetHoldings().mGold, 1000 - std::stoi(c.total));
        if (c.type == kTradeItemStone)
        {
            EXPECT_EQ(mServer->GetHoldings().mStone, stoneBefore + 500);
        }
        // The purchase is emptied; the buy button keeps its state until plus or minus.
        EXPECT_EQ(page.GetDeal().GetRecord().mWanted[0].mCount, 0u);
        EXPECT_EQ(Text('tcos'), "0");
        EXPECT_TRUE(Enabled('bibt'));
        EXPECT_EQ(gTradeData->mGold, mServer->GetHoldings().mGold) << "the card list was asked for again";
        EXPECT_FALSE(page.IsBusy());
    }
}

TEST_F(TradePageTest, BuyRefusalsSendNothing)
{
    auto& page = Open<CTradeBuy>(CTradeBuy::kLayout);
    const auto& types = page.GetCardTypes();
    const int32_t columns = page.GetCardTable().GetColumns();
    ASSERT_GT(columns, 0);
    const auto cellOf = [&](uint16_t type) {
        // A type that isn't listed gives an index past the end, which the table takes as its last
        // card; the check of m_CardIndex after the selection catches that.
        return static_cast<int32_t>(std::find(types.begin(), types.end(), type) - types.begin());
    };

    // Nothing chosen.
    Command(kAccept, 'bibt');
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.No Item|$Market.No Item Selected"});

    // Gold is not for sale: plus changes nothing and leaves gold selected.
    Command(kAccept, 'pgbt');
    Command(kPlus, 'adit');
    EXPECT_EQ(page.GetDeal().GetRecord().mWanted[0].mCount, 0u);
    EXPECT_EQ(page.mSelectedItemType, static_cast<int32_t>(kTradeItemGold));
    EXPECT_FALSE(Enabled('bibt'));

    // Three cards of 40 gold with 100 gold.
    page.mMessages.clear();
    SelectCell(cellOf(3), columns);
    ASSERT_EQ(page.m_CardIndex, 3);
    for (int i = 0; i < 3; ++i)
        Command(kPlus, 'adit');
    EXPECT_EQ(Text('amdp'), "3");
    EXPECT_EQ(Text('csdp'), "40");
    EXPECT_EQ(Text('tcos'), "120");
    // Lowered after the pluses and on the page's copy only: 3 x 40 = 120 against 100 has to be
    // stopped by the page itself, before the server is asked.
    gTradeData->mGold = 100;
    Command(kAccept, 'bibt');
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Domain.Not Enough|$Market.Not Enough Gold"});
    EXPECT_EQ(Requests(PACKET_ID_SUBMIT_TRADE_BUY), 0u);

    // With the gold: the cards, paid for at their gold cost.
    page.mMessages.clear();
    // Back to the 500 the server holds, so both sides agree that 120 can be paid and 380 is left.
    gTradeData->mGold = 500;
    Command(kAccept, 'bibt');
    EXPECT_EQ(LastRequest(PACKET_ID_SUBMIT_TRADE_BUY), (std::vector<uint32_t>{PACKET_ID_SUBMIT_TRADE_BUY, 3, kTradeItemCard, 3}));
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.Success|$Market.Purchase Success"});
    EXPECT_EQ(mServer->GetHoldings().mGold, 500 - 120);
    EXPECT_EQ(mServer->GetHoldings().mCards[3].first, 3u);

    // Minus empties the purchase and disables buying.
    Command(kAccept, 'psbt');
    Command(kPlus, 'adit');
    ASSERT_TRUE(Enabled('bibt'));
    Command(kMinus, 'sbit');
    EXPECT_FALSE(Enabled('bibt'));
    EXPECT_EQ(Text('tcos'), "0");
}

TEST_F(TradePageTest, TheBuyTableListsOnlyCardsTheMarketSellsWhateverTheFilters)
{
    auto& page = Open<CTradeBuy>(CTradeBuy::kLayout);
    EXPECT_EQ(page.GetCardTypes(), (std::vector<uint16_t>{1, 3}));
    // The second toggle turns the filter on again, so each one is tested alone. Both cards are
    // Light troops, which is why either filter empties the table.
    for (const int32_t filter : {'trch', 'lich'})
    {
        Command(CTradeBase::kCmdToggle, filter);
        EXPECT_TRUE(page.GetCardTypes().empty()) << filter;
        Command(CTradeBase::kCmdToggle, filter);
        EXPECT_EQ(page.GetCardTypes(), (std::vector<uint16_t>{1, 3})) << filter;
    }
}

TEST_F(TradePageTest, SoldCardsEarnOnlyForTheUnboundOnes)
{
    struct Case
    {
        uint16_t type;
        int pluses;
        const char* price;
        const char* total;
    };
    // The price shown is the total divided by the cards chosen. For type 1 the five cards include
    // two bound ones that earn nothing: 3 x 30 = 90, and 90 / 5 = 18. Two of type 3 stay within
    // its four unbound ones, so both earn 20.
    const Case cases[] = {
        {1, 5, "18", "90"}, // 5 free, 2 bound, w 30: 3 unbound earn 90 over 5 cards
        {3, 2, "20", "40"}, // 5 free, 1 bound, w 20
    };
    // Pairs of free and bound counts, set before opening because the page builds its list from
    // them.
    mServer->GetHoldings().mCards = {{1, {5, 2}}, {3, {5, 1}}};
    mServer->GetHoldings().mGold = 0;
    auto& page = Open<CTradeSell>(CTradeSell::kLayout);
    int32_t gold = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        page.mMessages.clear();
        // Copied anew for each case, since a sale can take a card off the list and shift the
        // cells.
        const std::vector<uint16_t> listed = page.GetActiveCardTypes();
        const auto at = std::find(listed.begin(), listed.end(), c.type);
        ASSERT_NE(at, listed.end());
        SelectCell(static_cast<int32_t>(at - listed.begin()), page.GetCardTable().GetColumns());
        // Type 1 gets six pluses and stops at its 5 free cards. Type 3 gets three, and one minus
        // brings it back to the 2 of the case, which tests that button too.
        for (int i = 0; i < c.pluses + 1; ++i) // one more than the free cards allow for the first
            Command(kPlus, 'adit');
        EXPECT_EQ(Text('amdp'), std::to_string(c.type == 1 ? 5 : c.pluses + 1));
        if (c.type != 1)
            Command(kMinus, 'sbit');
        EXPECT_EQ(Text('amdp'), std::to_string(c.pluses));
        EXPECT_EQ(Text('csdp'), c.price);
        EXPECT_EQ(Text('tcos'), c.total);
        Command(kAccept, 'sibt');
        EXPECT_EQ(LastRequest(PACKET_ID_SUBMIT_TRADE_SELL),
                  (std::vector<uint32_t>{PACKET_ID_SUBMIT_TRADE_SELL, c.type, kTradeItemCard, static_cast<uint32_t>(c.pluses)}));
        EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.Success|$Market.Transaction Complete"});
        EXPECT_EQ(gTradeData->mCurrentTrade.mWanted[0].mCount, static_cast<uint32_t>(std::stoi(c.total)));
        gold += std::stoi(c.total);
        EXPECT_EQ(mServer->GetHoldings().mGold, gold);
        EXPECT_EQ(Text('tcos'), "0");
    }
    // Every card of type 1 sold; 3 of type 3 left, none bound.
    EXPECT_EQ(page.GetActiveCardTypes(), std::vector<uint16_t>{3});
    EXPECT_EQ(gTradeData->GetFreeCards(3), 3);
}

TEST_F(TradePageTest, ASelectedCardShowsItsPriceByKindAndLevel)
{
    struct Case
    {
        uint16_t type;
        const char* price;
    };
    // A troop's price is a base value times 0.5 times a factor for its level. For type 8, 0.7f is
    // slightly below 0.7, so 20 x 0.5 x 0.7f lies just under 7 and truncation gives 6; rounding to
    // float on the way would make it 7.
    const Case cases[] = {
        {1, "30"},   // a troop of level 31: 60 x 0.5 x 1.0
        {5, "3500"}, // a spell of level 42, whatever the list says
        {6, "0"},    // a spell of an unknown level
        {7, "20"},   // 100 x 0.5 x 0.4
        {8, "6"},    // 20 x 0.5 x 0.7f, truncated once
    };
    auto& holdings = mServer->GetHoldings().mCards;
    holdings.clear();
    for (const Case& c : cases)
        holdings[c.type] = {1, 0};
    holdings[3] = {2, 2}; // every card bound: not for sale
    auto& page = Open<CTradeSell>(CTradeSell::kLayout);
    const std::vector<uint16_t> listed = page.GetActiveCardTypes();
    // Troops before spells, as the card list sorts them.
    EXPECT_EQ(listed, (std::vector<uint16_t>{1, 7, 8, 5, 6}));
    for (const Case& c : cases)
    {
        const auto at = std::find(listed.begin(), listed.end(), c.type);
        ASSERT_NE(at, listed.end()) << c.type;
        SelectCell(static_cast<int32_t>(at - listed.begin()), page.GetCardTable().GetColumns());
        EXPECT_EQ(page.m_CardIndex, c.type);
        EXPECT_EQ(Text('csdp'), c.price) << c.type;
        EXPECT_EQ(Text('tcos'), "0") << c.type;
        EXPECT_EQ(Text('itlb'), "Card " + std::to_string(c.type)) << c.type;
    }
    // The price the market pays for a card being sold leaves the level out for troops.
    const CARDDEF* troop = gCardList->GetCard(7);
    ASSERT_NE(troop, nullptr);
    // 100 x 0.5 = 50, where the page showed 100 x 0.5 x 0.4 = 20.
    EXPECT_EQ(CTradeSell::CardPrice(*troop, false), 50);
}

TEST_F(TradePageTest, SellingAResourceTakesWholeStepsAtThePurchaseRate)
{
    mServer->GetHoldings().mStone = 700;
    mServer->GetHoldings().mGold = 0;
    auto& page = Open<CTradeSell>(CTradeSell::kLayout);
    Command(kAccept, 'stbt');
    EXPECT_EQ(Text('csdp'), std::to_string(kStep));
    EXPECT_EQ(Text('stbt'), "700");
    struct Step
    {
        const char* quantity;
        const char* total;
    };
    // 300 stone a step; a third step would need 900 of the 700.
    const Step steps[] = {{"300", "100"}, {"600", "200"}, {"600", "200"}};
    for (const Step& step : steps)
    {
        // The rate differs from buying, where the same 100 gold stand for 250 stone. The third
        // plus would pass the 700 held, so it leaves the amount at 600 and doesn't fill up to 700.
        Command(kPlus, 'adit');
        EXPECT_EQ(Text('amdp'), step.quantity);
        EXPECT_EQ(Text('tcos'), step.total);
    }
    EXPECT_TRUE(Enabled('sibt'));
    Command(kAccept, 'sibt');
    EXPECT_EQ(LastRequest(PACKET_ID_SUBMIT_TRADE_SELL),
              (std::vector<uint32_t>{PACKET_ID_SUBMIT_TRADE_SELL, 0, kTradeItemStone, 600}));
    // The gold asked for is the total the page showed.
    EXPECT_EQ(gTradeData->mCurrentTrade.mWanted[0].mType, kTradeItemGold);
    EXPECT_EQ(gTradeData->mCurrentTrade.mWanted[0].mCount, 200u);
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.Success|$Market.Transaction Complete"});
    EXPECT_EQ(mServer->GetHoldings().mStone, 100);
    EXPECT_EQ(mServer->GetHoldings().mGold, 200);
    EXPECT_EQ(Text('stbt'), "100");
    EXPECT_EQ(Text('tcos'), "0");

    // Nothing to sell.
    page.mMessages.clear();
    // The sale emptied the amount, and the minus has the page set the button anew. The command
    // sent next doesn't go through the disabled button, so the page's own check has to refuse it.
    Command(kMinus, 'sbit');
    EXPECT_FALSE(Enabled('sibt'));
    Command(kAccept, 'sibt');
    EXPECT_EQ(page.mMessages, std::vector<std::string>{"$Market.No Item|$Market.No Item Selected"});
    EXPECT_EQ(Requests(PACKET_ID_SUBMIT_TRADE_SELL), 1u);
}

TEST_F(TradePageTest, TheBuyLayoutHoldsEveryIdItsPageFinds)
{
    const size_t logged = dialogtest::ReadLog().size();
    Open<CTradeBuy>(CTradeBuy::kLayout);
    ExpectLayoutHolds({'bctb', 'bscv', 'bslp', 'slic', 'scon', 'sfil', 'bupa', 'bdpa', 'itlb', 'amdp', 'cslb', 'csdp',
                       'tcos', 'pfrb', 'psrb', 'pwrb', 'pfbt', 'pgbt', 'psbt', 'pwbt', 'bfbt', 'bsbt', 'bwbt', 'bibt',
                       'bitd', 'adit', 'sbit', 'exbt', 'trdb'},
                      logged);
}

TEST_F(TradePageTest, TheSellLayoutHoldsEveryIdItsPageFinds)
{
    const size_t logged = dialogtest::ReadLog().size();
    Open<CTradeSell>(CTradeSell::kLayout);
    ExpectLayoutHolds({'cdtb', 'scct', 'slpn', 'slic', 'scon', 'sfil', 'upar', 'dnar', 'itlb', 'amdp', 'tclb', 'csdp',
                       'tcos', 'fobk', 'stbk', 'wobk', 'fobt', 'stbt', 'wobt', 'sibt', 'slii', 'adit', 'sbit', 'exbt',
                       'trdb'},
                      logged);
}

TEST_F(TradePageTest, TheCardTableScrollsByRowsWithinItsRange)
{
    auto& holdings = mServer->GetHoldings().mCards;
    for (const TestCard& card : kCards)
        holdings[static_cast<uint32_t>(card.type)] = {1, 0};
    auto& page = Open<CTradeSell>(CTradeSell::kLayout);
    const TradeCardTable& table = page.GetCardTable();
    // Seven cards at 50 wide in a 300 wide table: six columns, two rows, all in view.
    EXPECT_EQ(table.GetColumns(), 6);
    // The scroll arrow uses the same command as the minus button, told apart by its id. With both
    // rows in view it has nothing to scroll.
    Command(kMinus, 'dnar');
    EXPECT_EQ(table.GetFirstVisibleRow(), 0);
    int columns = 0;
    int rows = 0;
    table.GetTable()->GetDimensions(&columns, &rows);
    EXPECT_EQ(rows, 2);
    // A cell past the last card selects the last card.
    SelectCell(11, 6);
    EXPECT_EQ(page.m_CardIndex, page.GetActiveCardTypes().back());
    int column = -1;
    int row = -1;
    // Cell 11 is the last of the second row, where only cell 6 is filled; the table's selection
    // itself moves back to 6, that is row 1, column 0.
    ASSERT_TRUE(table.GetTable()->GetSelection(&column, &row));
    EXPECT_EQ(row * 6 + column, 6);
}

TEST_F(TradePageTest, ACardOutOfViewScrollsInAndTheSliderAndWheelMoveTheTable)
{
    // Forty held cards: six columns of seven rows, four in view.
    ASSERT_NO_FATAL_FAILURE(WriteCardRange(40));
    auto& holdings = mServer->GetHoldings().mCards;
    holdings.clear();
    // The cards are numbered from 1 in list order, so cell n holds card n + 1.
    for (uint32_t type = 1; type <= 40; ++type)
        holdings[type] = {1, 0};

    auto& page = Open<CTradeSell>(CTradeSell::kLayout);
    const TradeCardTable& table = page.GetCardTable();
    ASSERT_EQ(page.GetActiveCardTypes().size(), 40u);
    ASSERT_EQ(table.GetColumns(), 6);
    WSlider& slider = *table.GetSlider();
    // 7 rows less the 4 in view: the slider counts the first visible row, from 0 to 3.
    ASSERT_EQ(slider.GetMaximum(), 3);
    auto* view = dynamic_cast<WScrollView*>(page.FindChildByID('scct'));
    ASSERT_NE(view, nullptr);
    // Table, slider and view each report the position, so every way of scrolling has to keep all
    // three in step; the view counts 50 units a row.
    const auto expectTopRow = [&](int32_t row, const char* what) {
        EXPECT_EQ(table.GetFirstVisibleRow(), row) << what;
        EXPECT_EQ(slider.GetValue(), row) << what;
        EXPECT_EQ(view->GetScrollOffsetY(), -50.0f * static_cast<float>(row)) << what;
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int32_t topRow;
        uint16_t card; // the card chosen after the step
    };
    // Steps build on each other, and a selection scrolls no further than needed. Cell 38 lies in
    // row 6, so the view ends there and starts at 3; cell 24 lies in row 4, one below rows 0 to 3,
    // so the top becomes 1; cell 12 in row 2 is then in view, and nothing moves.
    const Step steps[] = {
        {"a card in the last row", [&] { SelectCell(38, 6); }, 3, 39},
        {"a card in the first row", [&] { SelectCell(1, 6); }, 0, 2},
        {"a card one row below the view", [&] { SelectCell(4 * 6, 6); }, 1, 25},
        {"a card inside the view", [&] { SelectCell(2 * 6, 6); }, 1, 13},
        {"the slider dragged", [&] { slider.SetValue(2); page.ListenToMessage(TradeCardTable::kSliderMessage, nullptr); }, 2, 13},
        {"the wheel turned down over the table",
         [&] {
             // The highlight stands for the pointer being over the table. Five steps down from row
             // 2 would be 7 and are held at 3.
             table.GetTable()->SetHighlight(true);
             WInputEventData down;
             down.mCode = -5;
             page.HandleInputEvent(kInputWheel, down);
         },
         3, 13},
        {"the wheel turned up away from the table",
         [&] {
             // Without the highlight the wheel is ignored, or the top row would go back to 2.
             table.GetTable()->SetHighlight(false);
             WInputEventData up;
             up.mCode = 1;
             page.HandleInputEvent(kInputWheel, up);
         },
         3, 13},
    };
    for (const Step& step : steps)
    {
        step.act();
        expectTopRow(step.topRow, step.what);
        EXPECT_EQ(page.m_CardIndex, step.card) << step.what;
    }
}

TEST_F(TradePageTest, TheBrowserOpensThePagesAndAPageOpensAnotherThroughIt)
{
    ASSERT_TRUE(WriteWholeFile(CDomainHud::kLayout, BuildDomainHudLayout()));
    // The pages the browser opens are stacked on the HUD as its dialogs, so it has to exist before
    // the browser gets a page code.
    mHud = std::make_unique<CDomainHud>(nullptr);
    WMenuScreen::LoadScreen(CDomainHud::kLayout, mHarness.GetRoot(), mHud.get(), false);
    mBrowser = new CTradeScreen(nullptr);
    mManager.ShowDialog(kTradeBrowseLayoutPath, mBrowser, kNoScreenID);
    // The browser sends a request of its own on opening; the page code follows only when the
    // server has received that and the browser is no longer busy.
    RunUntil([this] { return !mServer->GetReceivedWithId(kTradeBrowse).empty() && !mBrowser->IsBusy(); });

    int32_t code = 'BUYS';
    mBrowser->HandleCommand(CTradeScreen::kCmdPageCode, &code);
    ASSERT_EQ(mHud->DialogCount(), 1u);
    auto* buy = dynamic_cast<CTradeBuy*>(mHud->GetTopDialog());
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(buy->IsBusy());
    EXPECT_FALSE(gKeyboardInputBlocked);
    EXPECT_FALSE(gMouseInputBlocked);

    // The buy page asks for the sell page: it ends with 1051, and the browser, shown again,
    // opens that one.
    code = 'SELL';
    buy->HandleCommand(CTradeBuy::kCmdPageCode, &code);
    EXPECT_EQ(mHud->DialogCount(), 0u);
    EXPECT_EQ(mHud->mLastDialogResult, CTradeScreen::kCmdPageCode);
    EXPECT_EQ(gTradeData->mNextPageCode, static_cast<uint32_t>('SELL'));
    // Showing the browser is what makes it act on mNextPageCode, so the test hides it and shows it
    // again by hand.
    mBrowser->SetVisible(false);
    mBrowser->SetVisible(true);
    ASSERT_EQ(mHud->DialogCount(), 1u);
    EXPECT_NE(dynamic_cast<CTradeSell*>(mHud->GetTopDialog()), nullptr);
    while (mHud->CloseTopDialog() != nullptr)
    {
    }
}

TEST_F(TradePageTest, AFailedDealIsToldAndLeavesThePageAPurchaseAlsoLeavesTheMarket)
{
    // Stone composed, then confirmed while the runner refuses: another request is open.
    const auto failDeal = [this](auto& page, int32_t stoneButton, int32_t confirmButton) {
        Command(kAccept, stoneButton);
        Command(kPlus, 'adit');
        EXPECT_TRUE(Enabled(confirmButton));
        page.mMessages.clear();
        // Set for the confirm alone and cleared straight after, because the flag is global and
        // would refuse the requests of later pages too.
        gTradeRequestOpen = true;
        Command(kAccept, confirmButton);
        gTradeRequestOpen = false;
        EXPECT_FALSE(page.IsBusy());
        ASSERT_NE(gTradeClient, nullptr);
    };
    const int32_t stoneBefore = mServer->GetHoldings().mStone;

    auto& buy = Open<CTradeBuy>(CTradeBuy::kLayout);
    failDeal(buy, 'psbt', 'bibt');
    EXPECT_EQ(buy.mMessages, std::vector<std::string>{"$Market.Trade Fail|$Error.Cannot Connect"});
    // A failed purchase ends the session, a failed sale further down keeps it, so the two pages
    // have to handle the same refusal differently.
    EXPECT_FALSE(gTradeClient->IsLoggedIn());
    // The sale needs a market opened anew, since the purchase has logged out.
    CloseMarket();

    auto& sell = Open<CTradeSell>(CTradeSell::kLayout);
    failDeal(sell, 'stbt', 'sibt');
    EXPECT_EQ(sell.mMessages, std::vector<std::string>{"$Error.Connection Error|$Error.Cannot Connect"});
    EXPECT_TRUE(gTradeClient->IsLoggedIn()) << "back to the browser";
    EXPECT_EQ(Requests(PACKET_ID_SUBMIT_TRADE_BUY) + Requests(PACKET_ID_SUBMIT_TRADE_SELL), 0u);
    EXPECT_EQ(mServer->GetHoldings().mStone, stoneBefore);
}
