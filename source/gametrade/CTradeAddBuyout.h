#pragma once
// The add-buyout page, the second step of posting a trade: the items put up on the add-trade page
// are shown, the player names up to two wanted items (the buyout price), whether offers are
// taken, and may edit the note before sending. Leaving drops the wanted items. Main thread only.
#include "source/gametrade/TradeComposePage.h"

#include <array>

class CTradeAddBuyout : public CTradeComposePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_addbuyout.slb";

    explicit CTradeAddBuyout(WGraphicGroup* superGroup);

    // The trade the add-trade page stored as the current trade.
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // Every card type that passes the filters, owned or not.
    void FillTable() override;

protected:
    bool EditsWanted() const override { return true; }

private:
    bool OnButton(int32_t id) override;
    void Send();
    void Back();

    std::array<WSpriteButton*, 2> m_TradeItemButton{};
    WGraphic2D* m_AcceptOffersButton = nullptr;
};
