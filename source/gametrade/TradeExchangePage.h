#pragma once
// The buy and sell pages: the player trades one item with the market for gold at the price list's
// rates. The deal is composed in an entry (the market's side slot 0 the item, in gold steps for
// resources); confirming puts the gold on the other side and sends the request. The pages differ
// in their widgets, the side the item goes on and how cards are priced. Main thread only.
#include "source/gametrade/CTradeEntry.h"
#include "source/gametrade/TradePageParts.h"

#include <cstdint>
#include <vector>

struct CARDDEF;
class WSpriteButton;
class WTextBox;

// A button that picks a resource: its type and the highlight it shows (0 food, 1 stone, 2 wood,
// -1 none). With `keepsDeal` it leaves the deal's texts alone while the deal holds an item.
struct TradeResourceButton
{
    int32_t id;
    uint32_t type;
    int highlight;
    bool keepsDeal;
};

// What tells a buy page from a sell page.
struct TradeExchangeSetup
{
    bool marketSells; // the item is wanted from the market (buy) or offered to it (sell)
    int32_t cardTableId;
    const char* cardTableName;
    int32_t cardSliderPaneId;
    const char* cardSliderName;
    int32_t cardScrollerId;
    int32_t costTextId;
    int32_t confirmId;
    const char* confirmName;
    int32_t itemId;
    const char* itemName;
    int32_t highlightIds[3];
    const char* highlightNames[3];
    int32_t resourceAmountIds[3]; // food, stone, wood
    const TradeResourceButton* resourceButtons;
    int resourceButtonCount;
    int32_t rowUpId;
    int32_t rowDownId;
    int32_t idleArrowIds[2]; // arrows that do nothing; 0 for none
    // Confirming: the request and its texts. A failure closes the page, or with `logOutOnFailure`
    // leaves the market.
    int32_t requestType;
    const char* logLine;
    const char* progressKey;
    const char* successBody;
    const char* failureSubject;
    bool logOutOnFailure;
};

class CTradeExchangePage : public CTradeCardTablePage
{
public:
    static constexpr int kCmdPageCode = 1051; // ioParam: const uint32_t* page code
    static constexpr int kCmdPlus = 2102;     // ioParam: const int32_t* 'adit', or a row up
    static constexpr int kCmdMinus = 2103;    // ioParam: const int32_t* 'sbit', or a row down

    CTradeExchangePage(WGraphicGroup* superGroup, const TradeExchangeSetup& setup);

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // The item, quantity, price and total texts from the deal or the selection.
    virtual void RefreshDeal();

    const CTradeEntry& GetDeal() const { return mDeal; }
    int32_t GetPrice() const { return mPrice; }
    int32_t GetTotal() const { return mTotal; }

protected:
    // The card types the table shows, in its order.
    virtual const std::vector<uint16_t>& TableCardTypes() const = 0;
    // mPrice and mTotal of `count` cards of a type (0: the selection, none in the deal yet).
    virtual void PriceCards(const CARDDEF* card, uint32_t cardType, int64_t count) = 0;
    // Whether plus may add one more step to the deal.
    virtual bool MayAddToDeal() { return true; }

    // Slot 0 of the market's side.
    TradeItem& DealItem();
    static const CARDDEF* CardOf(uint32_t type);

    int32_t mSelectedCell = 0;
    int32_t mPrice = 0;
    int32_t mTotal = 0;
    CTradeEntry mDeal;
    WGraphic2D* m_ConfirmButton = nullptr;

private:
    void SelectCell(int32_t column, int32_t row) override;
    void ShowHighlight(int index); // 0 food, 1 stone, 2 wood, -1 none
    void SelectButton(int32_t id);
    void Plus();
    void Minus();
    void Confirm();
    void ClickItemButton();

    const TradeExchangeSetup& mSetup;
    WTextBox* m_ItemNameLabel = nullptr;
    WTextBox* m_ItemQtyLabel = nullptr;
    WTextBox* m_CardCostText = nullptr;
    WTextBox* m_CardCostLabel = nullptr;
    WTextBox* m_TotalCostLabel = nullptr;
    WGraphic2D* mHighlights[3] = {};
    WSpriteButton* m_ItemButton = nullptr;
};
