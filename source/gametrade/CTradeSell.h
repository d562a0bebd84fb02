#pragma once
// The sell page: the player sells cards, food, stone and wood to the market for gold at the price
// list's rates. The sale is composed in an entry (offered slot 0 the item, in gold steps for
// resources); confirming asks for gold in wanted slot 0 and sends a sell request. Bound cards may
// go into a sale but earn nothing. Main thread only.
#include "source/gametrade/CTradeBase.h"
#include "source/gametrade/CTradeEntry.h"
#include "source/gametrade/TradePageParts.h"

#include <cstdint>
#include <vector>

struct CARDDEF;

class WSpriteButton;
class WTextBox;

class CTradeSell : public CTradeCardTablePage
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_sell.slb";
    static constexpr int kCmdPageCode = 1051; // ioParam: const uint32_t* page code
    static constexpr int kCmdPlus = 2102;     // ioParam: const int32_t* 'adit', or 'upar' a row up
    static constexpr int kCmdMinus = 2103;    // ioParam: const int32_t* 'sbit', or 'dnar' a row down

    explicit CTradeSell(WGraphicGroup* superGroup);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // The card types that pass the filters of which the player has more free than bound cards.
    void FillTable() override;
    // The item, quantity, price and total texts from the sale or the selection.
    virtual void RefreshSale();

    // The gold one card of a type earns: a spell by its level code, a troop its gold cost times
    // the price list's card fraction; `selectedOnly` also weighs a troop by its level code.
    static int32_t CardPrice(const CARDDEF& card, bool selectedOnly);

    const CTradeEntry& GetSale() const { return mSale; }
    int32_t GetPrice() const { return mPrice; }
    int32_t GetTotal() const { return mTotal; }

private:
    void SelectCell(int32_t column, int32_t row) override;
    void ShowHighlight(int index); // 0 food, 1 stone, 2 wood, -1 none
    void SelectButton(int32_t id);
    void Plus();
    void Minus();
    void Sell();
    void ClickItemButton();

    int32_t mSelectedCell = 0;
    int32_t mPrice = 0;
    int32_t mTotal = 0;
    CTradeEntry mSale;
    WTextBox* m_ItemNameLabel = nullptr;
    WTextBox* m_ItemQtyLabel = nullptr;
    WTextBox* m_CardCostText = nullptr;
    WTextBox* m_CardCostLabel = nullptr;
    WTextBox* m_TotalCostLabel = nullptr;
    WGraphic2D* m_FoodBackground = nullptr;
    WGraphic2D* m_StoneBackground = nullptr;
    WGraphic2D* m_WoodBackground = nullptr;
    WGraphic2D* m_SellButton = nullptr;
    WSpriteButton* m_SellItemButton = nullptr;
};
