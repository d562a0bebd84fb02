#pragma once
// The my-trades page: the player's posted trades with the time each has left and its offers'
// count; the offers of the selected trade, which the player accepts or rejects; and a cancel
// button on each trade. Main thread only.
#include "source/gametrade/TradeListPage.h"

class CTradeEntry;
class WGraphic2D;

// The rows' scroll step in layout units: the height of a my-trades row once one was built.
extern int32_t gTradeScrollStep;
constexpr int32_t kDefaultTradeScrollStep = 50;

class CTradeMyTrades : public CTradeListPage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_mytrades.slb";
    static constexpr const char* kTradeRowLayout = "gui/hud/mytrades_trades_row.slb";
    static constexpr const char* kOfferRowLayout = "gui/hud/mytrades_offers_row.slb";

    explicit CTradeMyTrades(WGraphicGroup* superGroup);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    virtual void FillTradeTable();
    virtual void FillOfferTable();

    int32_t GetSelectedTradeRow() const { return mSelectedTradeRow; }
    int32_t GetSelectedOfferRow() const { return mSelectedOfferRow; }
    const TradeRowList& GetTrades() const { return mTrades; }
    const TradeRowList& GetOffers() const { return mOffers; }

protected:
    void SendListRequest() override;
    void OnListReply(uint32_t messageId) override;
    int32_t RowScrollStep() const override { return gTradeScrollStep; }

private:
    void SelectTradeRow(int32_t row);
    void SelectOfferRow(int32_t row);
    void ClickRowButton(uint32_t id);
    void CancelTrade();
    void AnswerOffer(bool accept);
    void EnableAnswers(bool enabled);
    const CTradeEntry* SelectedOffer() const;

    int32_t mSelectedTradeRow = -1;
    int32_t mSelectedOfferRow = -1;
    int32_t mTradesReceived = 0;
    TradeRowList mTrades;
    TradeRowList mOffers;
    WGraphic2D* m_AcceptTradeButton = nullptr;
    WGraphic2D* m_RejectTradeButton = nullptr;
};
