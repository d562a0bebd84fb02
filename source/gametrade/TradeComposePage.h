#pragma once
// The market pages on which the player composes two items of a trade or an offer: the card table,
// the six resource buttons with their highlights, two item slots with their buttons, name and
// quantity texts, plus and minus buttons, and the send button. The page names the widgets and
// which side of which entry the slots edit. Main thread only.
#include "source/gametrade/CTradeEntry.h"
#include "source/gametrade/TradePageParts.h"

#include <array>
#include <cstdint>

class WSpriteButton;
class WTextBox;
class WTextButton;

// The name key of an item: the resources', packs' and tickets' texts, a card's name; null for an
// empty slot, an unknown type or a card the card table lacks.
const char* TradeItemNameKey(const TradeItem& item);

class CTradeComposePage : public CTradeCardTablePage
{
public:
    static constexpr int kCmdPlus = 2102;  // ioParam: const int32_t* a slot's plus button, or 'upar'
    static constexpr int kCmdMinus = 2103; // ioParam: const int32_t* a slot's minus button, or 'dnar'
    static constexpr int kCmdPageCode = 1051;

    // The widgets of a composing page.
    struct Ids
    {
        int32_t slotButtons[2];
        int32_t plus[2];
        int32_t minus[2];
        int32_t nameLabels[2];
        int32_t qtyLabels[2];
        int32_t send;
    };

    CTradeComposePage(WGraphicGroup* superGroup, const Ids& ids);

    int HandleCommand(int command, void* ioParam) override;
    // The slots' buttons and texts from the edited side of the entry.
    virtual void RefreshItemSlots();

    const CTradeEntry& GetTrade() const { return mTrade; }
    int32_t GetSelectedCell() const { return mSelectedCell; }

protected:
    // Finds the card table, the highlights (hidden), the slots' widgets and the send button.
    void SetUpComposing();
    // The card types the page lists, the table refilled; the resource captions with `captions`.
    void FillComposingTable(bool ownedOnly, bool allCards, TradeCardTable::CellCount count, bool pictureFallback,
                            bool captions);
    void ShowResourceCaptions();
    // Shows the highlight of one resource (an index into the six buttons) and hides the others;
    // -1 hides all, -2 only food, gold, stone and wood.
    void ShowHighlight(int index);
    // The slot's item in the card data panel: nothing selected, the table's selection hidden.
    void SelectSlotItem(const TradeItem& item);
    // The item's card in the card data panel, or none; the selection stays.
    void ShowItemCard(const TradeItem& item);
    void ClickSlotButton(int32_t slot);
    void EnableSend(bool enabled);
    // The slot the page edits (0 or 1).
    TradeItem& EditedItem(int32_t slot);

    // The note marker 'nicn' and the note button 'anbi' of a page that posts a trade.
    void SetUpNote();
    // The marker shown exactly when the trade has a note; the button's caption to add or edit.
    void ShowNote();
    // The note dialog on the trade's note; accepted, the note changes.
    void EditNote();
    enum class PostOutcome
    {
        Refused, // nothing offered, told to the player
        Failed,  // no connection, told to the player
        Posted,  // the success box shown and the trade emptied
        Other,   // refused by the server, told to the player by the request runner
    };
    // Posts the trade as the market data's current trade; busy from the request on.
    PostOutcome PostTrade(const char* logLine);
    void ShowConnectionError();

    // The page's own buttons under 900; false passes the id on to the resource and slot buttons.
    virtual bool OnButton(int32_t id) = 0;
    // Plus and minus on an edited slot, which is selected afterwards; an offer without items
    // cannot be sent.
    void AddToSlot(int32_t slot);
    void RemoveFromSlot(int32_t slot);
    // Whether the slots edit the entry's wanted side.
    virtual bool EditsWanted() const { return false; }

    CTradeEntry mTrade;
    int32_t mSelectedCell = 0;
    WGraphic2D* mSendButton = nullptr;
    std::array<WSpriteButton*, 2> mSlotButtons{};
    std::array<WTextBox*, 2> m_ItemNameLabel{};
    std::array<WTextBox*, 2> m_ItemQtyLabel{};
    WGraphic2D* m_NoteSprite = nullptr;
    WTextButton* m_AddNoteButton = nullptr;

private:
    void SelectCell(int32_t column, int32_t row) override;
    bool SelectResource(int32_t id);

    Ids mIds;
    std::array<WGraphic2D*, 6> mHighlights{};
};
