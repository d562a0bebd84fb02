/*
 * Supplies the selling side of the shared exchange page: a constant setup table configures the
 * base class, and the overrides fill the card list, price the cards and limit the deal. PriceCards
 * leaves its result in mPrice and mTotal, and MayAddToDeal multiplies by mPrice, so the price must
 * be current before the limit is tested. Bound cards can be part of a sale but add no gold to it.
 */
#include "source/gametrade/CTradeSell.h"

#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <iterator>

namespace
{
// Above this the gold of a sale would not fit the server's count.
constexpr int64_t kMaxSaleGold = 134217720;

// The third values follow the order of the highlight and amount ids in kSellSetup: food, stone,
// wood.
constexpr TradeResourceButton kResourceButtons[] = {
    {'fobt', kTradeItemFood, 0, false}, {'stbt', kTradeItemStone, 1, false}, {'wobt', kTradeItemWood, 2, false}};

constexpr TradeExchangeSetup kSellSetup = {
    .marketSells = false,
    .cardTableId = 'cdtb',
    .cardTableName = "mCardSelectTable",
    .cardSliderPaneId = 'slpn',
    .cardSliderName = "mCardSelectSlider",
    .cardScrollerId = 'scct',
    .costTextId = 'tclb',
    .confirmId = 'sibt',
    .confirmName = "m_SellButton",
    .itemId = 'slii',
    .itemName = "m_SellItemButton",
    .highlightIds = {'fobk', 'stbk', 'wobk'},
    .highlightNames = {"m_FoodBackground", "m_StoneBackground", "m_WoodBackground"},
    .resourceAmountIds = {'fobt', 'stbt', 'wobt'},
    .resourceButtons = kResourceButtons,
    .resourceButtonCount = static_cast<int>(std::size(kResourceButtons)),
    .rowUpId = 'upar',
    .rowDownId = 'dnar',
    .idleArrowIds = {0, 0},
    .requestType = 3,
    .logLine = "Sending sell trade to server (Sell screen).\n",
    .progressKey = "$Market.Submitting Offer",
    .successBody = "$Market.Transaction Complete",
    .failureSubject = "$Error.Connection Error",
    .logOutOnFailure = false,
};
} // namespace

CTradeSell::CTradeSell(WGraphicGroup* superGroup) : CTradeExchangePage(superGroup, kSellSetup) {}

int32_t CTradeSell::CardPrice(const CARDDEF& card, bool selectedOnly)
{
    // Without a price list the sale fraction is 0.
    const ResourcePriceList* prices = gTradeData != nullptr ? gTradeData->GetPriceList() : nullptr;
    return MarketCardPrice(IsSpellCard(card), card.tierCode, card.tradeValue,
                           prices != nullptr ? prices->mCardSaleFraction : 0.0f, selectedOnly);
}

void CTradeSell::FillTable()
{
    BuildActiveCardList(true, false);
    mSelectedCell = 0;
    // With no card to select, the index and the data panel are reset here.
    if (GetActiveCardTypes().empty())
    {
        m_CardIndex = 0;
        UpdateCardDataPanel();
    }
    mCardTable.Fill(*this, GetActiveCardTypes());
}

void CTradeSell::PriceCards(const CARDDEF* card, uint32_t cardType, int64_t count)
{
    const int32_t free = gTradeData != nullptr ? gTradeData->GetFreeCards(static_cast<int32_t>(cardType)) : 0;
    const int32_t bound = gTradeData != nullptr ? gTradeData->GetBoundCards(static_cast<int32_t>(cardType)) : 0;
    if (count == 0)
    {
        // A zero count only previews one card's price and leaves mTotal as it was.
        mPrice = free > bound ? (card != nullptr ? CardPrice(*card, true) : 0) : 1;
        return;
    }
    const int32_t w = card != nullptr ? CardPrice(*card, false) : 0;
    const int64_t unbound = std::max(free - bound, 0);
    // Only unbound cards earn gold: spread over every card sold.
    if (count > unbound)
    {
        // With w 10, 5 free, 2 bound and 4 sold, mTotal is 30 and mPrice 7. The division rounds
        // down, so mPrice times count can fall short of mTotal.
        mTotal = static_cast<int32_t>(w * unbound);
        mPrice = static_cast<int32_t>(mTotal / count);
    }
    else if (free > bound)
    {
        mPrice = w;
        mTotal = static_cast<int32_t>(w * count);
    }
    else
        mPrice = mTotal = 0;
}

bool CTradeSell::MayAddToDeal()
{
    const TradeItem& item = DealItem();
    const int64_t count = item.mCount;
    if (count == 0)
        return true;
    // The 64-bit count keeps this product from wrapping. At price 1000, a 134217th card passes and
    // a 134218th is refused.
    if ((count + 1) * mPrice > kMaxSaleGold)
        return false;
    if (item.mType == kTradeItemCard)
        return HeldOf(kTradeItemCard, item.mId, true) >= count + 1;
    // Resources are checked by whole steps: count 200, step 100 and price 150 need 450 held.
    return HeldOf(item.mType, 0, true) >= (count / StepOf(item.mType, false) + 1) * mPrice;
}
