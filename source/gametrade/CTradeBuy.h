#pragma once
// The buy page: the player buys cards the market sells, and food, gold, stone and wood, for gold
// at the price list's rates. The purchase is composed in an entry (wanted slot 0 the item, in
// gold steps for resources); confirming pays gold in offered slot 0 and sends a buy request.
// Main thread only.
#include "source/gametrade/TradeExchangePage.h"

#include <cstdint>
#include <vector>

class CTradeBuy : public CTradeExchangePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_buy.slb";

    explicit CTradeBuy(WGraphicGroup* superGroup);

    // The card types the market sells that pass the filters.
    void FillTable() override;

    const std::vector<uint16_t>& GetCardTypes() const { return m_AllCardsList; }

protected:
    const std::vector<uint16_t>& TableCardTypes() const override { return m_AllCardsList; }
    void PriceCards(const CARDDEF* card, uint32_t cardType, int64_t count) override;

private:
    std::vector<uint16_t> m_AllCardsList;
};
