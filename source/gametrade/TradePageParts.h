#pragma once
// Parts of the buy and sell pages. The card table: card pictures with the player's free count, 50 x 50
// cells in as many columns as the table's parent holds, in a scroll view four rows high, with a
// slider counting rows. The page owns the widgets; this keeps their positions in step.
#include "corvalib/Debug/WLog.h"
#include "source/gametrade/CTradeBase.h"
#include "corvalib/Graphics/WGraphic.h"

#include <cstdint>
#include <string>
#include <vector>

class WGraphic2D;
class WGraphic2DGroup;
class WSpriteButton;
class WTextBox;
class WMenuScreen;
class WScrollView;
class WSlider;
class WTable;

// A page's widget by id and class; a missing one is logged with `name` unless it is null.
template <typename T>
T* FindTradeWidget(WGraphic* within, int32_t id, const char* name)
{
    T* found = within != nullptr ? dynamic_cast<T*>(within->FindChildByID(id)) : nullptr;
    if (found == nullptr && name != nullptr)
        WASSERT_TEXT(false, name);
    return found;
}

class TradeCardTable
{
public:
    static constexpr int32_t kCellSize = 50;
    static constexpr int32_t kVisibleRows = 4;
    static constexpr int kSliderMessage = 2000;
    static constexpr const char* kCellLayout = "gui/front_end/row_carditem";

    // Finds the table, the slider in 'slic' in `sliderPaneId` and the scroll view; hides the
    // table's selection and sets the slider up for `page` (range 0..0). Missing widgets are
    // logged with the given names.
    void SetUp(WMenuScreen& page, int32_t tableId, const char* tableName, int32_t sliderPaneId,
               const char* sliderName, int32_t scrollerId);
    // What a cell's number counts: the free cards, or the free ones not bound in armies.
    enum class CellCount { Free, Unbound };
    // One cell per card type; selects cell (0, 0) and scrolls to the top. A card type without a
    // picture is logged, or shows troop type 0's with `pictureFallback`.
    void Fill(WMenuScreen& page, const std::vector<uint16_t>& cardTypes, CellCount count = CellCount::Free,
              bool pictureFallback = false);
    // Removes every row and scrolls to the top.
    void Empty();

    // The cell index of a column and row; -1 without columns.
    int32_t CellIndex(int32_t column, int32_t row) const;
    // Selects the cell and scrolls it into view.
    void Select(int32_t cell);
    void ShowSelection(bool shown);
    void ScrollRows(int32_t rows);
    // The wheel over the highlighted table scrolls by its steps; true when it did.
    bool ScrollByWheel(int type, int32_t steps);
    // The slider's value, in rows.
    void ScrollToSlider();
    void KeepInView(int32_t row);

    WTable* GetTable() const { return mTable; }
    WSlider* GetSlider() const { return mSlider; }
    int32_t GetColumns() const { return mColumns; }
    int32_t GetFirstVisibleRow() const { return mFirstVisibleRow; }

private:
    void ScrollTo(int32_t row);

    WTable* mTable = nullptr;
    WSlider* mSlider = nullptr;
    WScrollView* mScroller = nullptr;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mFirstVisibleRow = 0;
};

// The name key of food, gold, stone or wood; null for other types.
const char* TradeResourceNameKey(uint32_t itemType);
// The price list's sale (the market sells) or purchase (the market buys) rate of a resource: the
// units one resource step of gold stands for; 0 without a list or for other types.
uint32_t TradeResourceRate(uint32_t itemType, bool sale);
// "%d" of a number into a text.
void SetTradeNumber(WTextBox* text, int64_t value);
// The price sentence for a resource: amount units of the named resource.
void SetTradeResourceCost(WTextBox* text, uint32_t amount, const char* resourceKey);
// A text from a key, or empty for null; logs `name` when the text is missing.
void SetTradeTextKey(WTextBox* text, const char* key);
// The player's food, stone and wood on the page's three resource buttons.
void ShowTradeResourceAmounts(WGraphic* page, const int32_t (&foodStoneWoodIds)[3]);
// Command 1051 of a page: the market data keeps the page code and the page ends with 1051, so the
// browser opens that page.
void LeaveForTradePage(WMenuScreen& page, void* ioParam);
// The item button: the icon and shown, or emptied and hidden for an empty icon.
void ShowTradeItemButton(WSpriteButton* button, const std::string& icon);
// An item button of a list row: its id (also its command's parameter under 900), emptied and
// hidden; when `shown`, the icon and the count in `countFormat`.
void ShowTradeRowItem(WSpriteButton* button, uint32_t id, bool shown, const std::string& icon, uint32_t count,
                      const char* countFormat);
// A list row's button (cancel, withdraw): its id, also its command's parameter; hidden for id 0.
void ShowTradeRowButton(WGraphic2D* button, uint32_t id);
// The time a trade posted at `postTime` has left, in the expiry colour once it is over.
void ShowTradeTimeLeft(WTextBox* text, uint32_t postTime);
// The slider 'scon' in 'slic' in the pane `paneId`, set up for `page` with range 0..0 and
// `message`; its fill hidden and labels emptied. Missing widgets are logged.
WSlider* SetUpTradeSlider(WMenuScreen& page, int32_t paneId, const char* sliderName, int message);
// The same for the slider 'scon' in `container`.
WSlider* SetUpTradeSliderIn(WMenuScreen& page, WGraphic2DGroup* container, const char* sliderName, int message);

// A market page that picks from a table of card pictures: the table's slider and the wheel over
// it scroll it, both muted while the page is busy.
class CTradeCardTablePage : public CTradeBase
{
public:
    using CTradeBase::CTradeBase;

    // A cell picked in the table (its selection command) selects it; the rest goes to the base.
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    const TradeCardTable& GetCardTable() const { return mCardTable; }

protected:
    virtual void SelectCell(int32_t column, int32_t row) = 0;

    TradeCardTable mCardTable;
};
