#pragma once
// The my-offers page: the offers the player made on other nations' trades, each beside the trade
// it answers with the time that trade has left, and a button to withdraw it. Main thread only.
#include "source/gametrade/TradeListPage.h"

class CTradeMyOffers : public CTradeListPage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_myoffers.slb";
    static constexpr const char* kRowLayout = "gui/hud/myoffers_row.slb";
    static constexpr float kReloadSeconds = 0.1f;
    static constexpr int32_t kScrollStep = 50;

    explicit CTradeMyOffers(WGraphicGroup* superGroup);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    void FillTable() override;

    int32_t GetSelectedRow() const { return mSelectedRow; }
    const TradeRowList& GetOffers() const { return mOffers; }

protected:
    void SendListRequest() override;
    void OnListReply(uint32_t messageId) override;
    int32_t RowScrollStep() const override { return kScrollStep; }

private:
    void ClickRowButton(uint32_t id);
    void Withdraw(const CTradeEntry& trade, const CTradeEntry& offer);

    int32_t mSelectedRow = 0;
    TradeRowList mOffers;
};
