#pragma once
// The make-offer page: the chosen trade of the browse list with what its poster gives and wants,
// and up to two items of the player's own that he offers for it. Sending posts the offer on that
// trade; back returns to the browser. Main thread only.
#include "source/gametrade/TradeComposePage.h"

#include <array>

class CTradeMakeOffer : public CTradeComposePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_makeoffer.slb";

    explicit CTradeMakeOffer(WGraphicGroup* superGroup);

    // The trade of the browse list at the market data's action id.
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    void FillTable() override;

    const CTradeEntry& GetChosenTrade() const { return mChosenTrade; }

private:
    bool OnButton(int32_t id) override;
    void ShowChosenTrade();
    void Send();

    CTradeEntry mChosenTrade;
};
