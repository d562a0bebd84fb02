#pragma once
// The sell page: the player sells cards, food, stone and wood to the market for gold at the price
// list's rates. The sale is composed in an entry (offered slot 0 the item, in gold steps for
// resources); confirming asks for gold in wanted slot 0 and sends a sell request. Bound cards may
// go into a sale but earn nothing. Main thread only.
#include "source/gametrade/TradeExchangePage.h"

#include <cstdint>
#include <vector>

class CTradeSell : public CTradeExchangePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_sell.slb";

    explicit CTradeSell(WGraphicGroup* superGroup);

    // The card types that pass the filters of which the player has more free than bound cards.
    void FillTable() override;

    // The gold one card of a type earns: a spell by its level code, a troop its gold cost times
    // the price list's card fraction; `selectedOnly` also weighs a troop by its level code.
    static int32_t CardPrice(const CARDDEF& card, bool selectedOnly);

protected:
    const std::vector<uint16_t>& TableCardTypes() const override { return GetActiveCardTypes(); }
    void PriceCards(const CARDDEF* card, uint32_t cardType, int64_t count) override;
    // Not past the gold the server's count holds, nor past what the player has.
    bool MayAddToDeal() override;
};
