#pragma once
// The buy page: the player buys cards the market sells, and food, gold, stone and wood, for gold
// at the price list's rates. The purchase is composed in an entry (wanted slot 0 the item, in
// gold steps for resources); confirming pays gold in offered slot 0 and sends a buy request.
// Main thread only.
#include "source/gametrade/CTradeBase.h"
#include "source/gametrade/CTradeEntry.h"
#include "source/gametrade/TradePageParts.h"

#include <cstdint>
#include <vector>

class WSpriteButton;
class WTextBox;

class CTradeBuy : public CTradeCardTablePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_buy.slb";
    static constexpr int kCmdPageCode = 1051; // ioParam: const uint32_t* page code
    static constexpr int kCmdPlus = 2102;     // ioParam: const int32_t* 'adit', or 'bupa' a row up
    static constexpr int kCmdMinus = 2103;    // ioParam: const int32_t* 'sbit', or 'bdpa' a row down

    explicit CTradeBuy(WGraphicGroup* superGroup);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // The card types the market sells that pass the filters.
    void FillTable() override;
    // The item, quantity, price and total texts from the purchase or the selection.
    virtual void RefreshPurchase();

    const CTradeEntry& GetPurchase() const { return mPurchase; }
    const std::vector<uint16_t>& GetCardTypes() const { return m_AllCardsList; }
    int32_t GetTotalCost() const { return mTotalCost; }

private:
    void SelectCell(int32_t column, int32_t row) override;
    void SelectButton(int32_t id);
    void Plus();
    void Minus();
    void Buy();
    void ClickItemButton();
    void Leave();

    int32_t mSelectedCell = 0;
    int32_t mPrice = 0;
    int32_t mTotalCost = 0;
    CTradeEntry mPurchase;
    std::vector<uint16_t> m_AllCardsList;
    WTextBox* m_ItemNameLabel = nullptr;
    WTextBox* m_ItemQtyLabel = nullptr;
    WTextBox* m_CardCostText = nullptr;
    WTextBox* m_CardCostLabel = nullptr;
    WTextBox* m_TotalCostLabel = nullptr;
    WGraphic2D* m_PlyrFoodBackground = nullptr;
    WGraphic2D* m_PlyrStoneBackground = nullptr;
    WGraphic2D* m_PlyrWoodBackground = nullptr;
    WGraphic2D* m_BuyButton = nullptr;
    WSpriteButton* m_BuyItemButton = nullptr;
};
