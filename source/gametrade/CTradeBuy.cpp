/*
 * Sets up the page where the player buys cards from the market: the layout ids, texts and request
 * type go into a table that CTradeExchangePage is built with. What is left to this class is
 * choosing the cards on sale and pricing them by trade value.
 */
#include "source/gametrade/CTradeBuy.h"

#include "source/sharedNetwork/CardDef.h"

#include <iterator>

namespace
{
// The player's amounts on the left, with the middle ones' highlights; the market's on the right.
// The market's food leaves a deal's texts alone.
constexpr TradeResourceButton kResourceButtons[] = {
    {'pfbt', kTradeItemFood, 0, false},   {'pgbt', kTradeItemGold, -1, false}, {'psbt', kTradeItemStone, 1, false},
    {'pwbt', kTradeItemWood, 2, false},   {'bfbt', kTradeItemFood, -1, true},  {'bsbt', kTradeItemStone, -1, false},
    {'bwbt', kTradeItemWood, -1, false},
};

// The highlight and amount arrays run food, stone, wood, and the third value in kResourceButtons
// indexes the highlights; reordering one side would light the wrong resource. Designated
// initializers must also keep the order of the struct's members.
constexpr TradeExchangeSetup kBuySetup = {
    .marketSells = true,
    .cardTableId = 'bctb',
    .cardTableName = "m_AllCardsSelectTable",
    .cardSliderPaneId = 'bslp',
    .cardSliderName = "m_AllCardsSelectSlider",
    .cardScrollerId = 'bscv',
    .costTextId = 'cslb',
    .confirmId = 'bibt',
    .confirmName = "m_BuyButton",
    .itemId = 'bitd',
    .itemName = "m_BuyItemButton",
    .highlightIds = {'pfrb', 'psrb', 'pwrb'},
    .highlightNames = {"m_PlyrFoodBackground", "m_PlyrStoneBackground", "m_PlyrWoodBackground"},
    .resourceAmountIds = {'pfbt', 'psbt', 'pwbt'},
    .resourceButtons = kResourceButtons,
    .resourceButtonCount = static_cast<int>(std::size(kResourceButtons)),
    .rowUpId = 'bupa',
    .rowDownId = 'bdpa',
    .idleArrowIds = {'pupa', 'pdpa'},
    .requestType = 2,
    .logLine = "Sending buy trade to server (Buy screen).\n",
    .progressKey = "$Market.Submitting Trade",
    .successBody = "$Market.Purchase Success",
    .failureSubject = "$Market.Trade Fail",
    .logOutOnFailure = true,
};
} // namespace

CTradeBuy::CTradeBuy(WGraphicGroup* superGroup) : CTradeExchangePage(superGroup, kBuySetup) {}

void CTradeBuy::FillTable()
{
    // Owned or not, every card that passes the filters is a candidate; the loop then keeps those
    // with marketSale equal to 1.
    BuildActiveCardList(false, true);
    m_AllCardsList.clear();
    for (const uint16_t type : GetActiveCardTypes())
        if (const CARDDEF* card = CardOf(type); card != nullptr && card->marketSale == 1)
            m_AllCardsList.push_back(type);
    // The old cell could point at another card in the rebuilt list, so the selection returns to
    // the first.
    mSelectedCell = 0;
    mCardTable.Fill(*this, m_AllCardsList);
}

void CTradeBuy::PriceCards(const CARDDEF* card, uint32_t /*cardType*/, int64_t count)
{
    // Without a card both price and total are 0.
    mPrice = card != nullptr ? card->tradeValue : 0;
    mTotal = mPrice * static_cast<int32_t>(count);
}
