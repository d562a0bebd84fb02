#pragma once
// The add-trade page: the player puts up to two items of his own on offer, with a note, and
// either posts the trade at once (nothing wanted, offers taken) or goes on to the add-buyout page
// to name a price. Main thread only.
#include "source/gametrade/TradeComposePage.h"

class CTradeAddBuyout;

class CTradeAddTrade : public CTradeComposePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_addtrade.slb";

    explicit CTradeAddTrade(WGraphicGroup* superGroup);

    void OnScreenLoaded(ScreenData* data) override;
    // Shown again above the add-buyout page: its trade comes back without the wanted items.
    void SetVisible(bool visible) override;
    int HandleCommand(int command, void* ioParam) override;
    // The card types that pass the filters of which the player has unbound cards.
    void FillTable() override;
    void RefreshItemSlots() override;

protected:
    // Seam for the tests: the price page this page opens.
    virtual CTradeAddBuyout* NewAddBuyout();

private:
    bool OnButton(int32_t id) override;
    void Post();
    void OpenAddBuyout();

    // Hidden below the price page it opened.
    bool mBelowPricePage = false;
};
