#pragma once
// The market pages that list the player's own trades or offers. They do not load through the
// request runner: they listen to the trade server's packets, service the trade client each frame,
// send their list request themselves (a quarter second after opening, then at the earliest six
// seconds after the previous one whenever an action asked for it) and build their tables from
// the replies. Actions on the rows go through the runner. Main thread only.
#include "source/gametrade/CTradeBase.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <vector>

class WScrollView;
class WSlider;
class WTable;

// A table of list rows of any height in a scroll view, with a slider holding the scroll offset in
// layout units (the view's offset is minus the slider's value).
class TradeRowList
{
public:
    void SetUp(WMenuScreen& page, int32_t tableId, const char* tableName, int32_t sliderPaneId,
               const char* sliderName, int sliderMessage, int32_t scrollerId);
    // Removes every row; `rows` empty ones in one column.
    void Reset(int32_t rows);
    // Puts a loaded row into the table; rows go in order.
    void Put(int32_t index, WGraphic2D* row);
    // The slider's range from the rows' heights; back to the top.
    void Finish();
    void ScrollBy(int32_t delta);
    // The slider's value applied to the view.
    void ApplySlider();
    // Scrolls by the least amount that shows the row whole.
    void KeepRowVisible(int32_t row);
    void Select(int32_t row);

    WTable* GetTable() const { return mTable; }
    WSlider* GetSlider() const { return mSlider; }
    int GetSliderMessage() const { return mSliderMessage; }

private:
    float RowTop(int32_t row) const;

    int mSliderMessage = 0;
    WTable* mTable = nullptr;
    WSlider* mSlider = nullptr;
    WScrollView* mScroller = nullptr;
    std::vector<float> mHeights;
};

class CTradeListPage : public CTradeBase, public CNetMessageListener
{
public:
    static constexpr float kFirstRequestSeconds = 0.25f;
    static constexpr float kRequestGapSeconds = 6.0f;
    static constexpr int kCmdPageCode = 1051;
    static constexpr int kCmdScrollUp = 2102;
    static constexpr int kCmdScrollDown = 2103;
    // A list row's item, offer, cancel or note button id: (kind << 16) | (row << 8) | slot.
    static constexpr uint32_t kMaxRowWithButtons = 0xFF;

    // `listState` the runner state the list request is sent under; it and the three after it
    // delay the request.
    CTradeListPage(WGraphicGroup* superGroup, int32_t listState);

    // The list request is due once the page has loaded.
    void OnScreenLoaded(ScreenData* data) override;
    // Services the trade client; sends the list request when it is due.
    void Update() override;
    // 1051 is ignored while the list request is pending.
    int HandleCommand(int command, void* ioParam) override;
    // Ignored while busy; the wheel over a row list scrolls it by the row step.
    int HandleInputEvent(int type, WInputEventData data) override;
    // Ignored while busy; a row list's slider scrolls it.
    void ListenToMessage(int message, void* ioParam) override;

    // The trade server's replies, while the page shows its contents.
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    bool IsListRequestPending() const { return mListRequestPending; }
    float GetRequestCountdown() const { return mRequestCountdown; }

protected:
    virtual void SendListRequest() = 0;
    // A reply of the trade server by its message id; the client has stored it already.
    virtual void OnListReply(uint32_t messageId) = 0;
    // Whether a button id is a list row's (an item, offer, cancel or note button).
    static bool IsRowButton(int32_t id);
    // The list asked for again once the countdown ends.
    void RequestListAgain(float seconds);
    // A row's button id, or 0 from row 256 on (the id has no room; logged).
    static uint32_t RowButtonId(uint32_t kind, int32_t row, int32_t slot);
    struct RowButton
    {
        uint32_t kind;
        int32_t row;
        int32_t slot;
    };
    static RowButton DecodeRowButton(uint32_t id);
    // A row list of the page, for the wheel and its slider.
    void AddRowList(TradeRowList& list);
    // The wheel's and the scroll buttons' step in layout units.
    virtual int32_t RowScrollStep() const = 0;
    // Sends an action on a row through the runner. A failure is told and closes the page, or with
    // `logOutOnFailure` leaves the market.
    int32_t RunRowAction(int32_t requestType, const char* logLine, const char* progressKey, bool logOutOnFailure);
    // The card of an item in the card data panel, or none.
    void ShowItemCard(const TradeItem& item);
    // Seam for the tests: the page's yes-or-no question (901 no, 910 yes).
    virtual int32_t Ask(const char* subject, const char* body);
    void LeaveMarket();

    bool mListRequestPending = false;
    float mRequestCountdown = kFirstRequestSeconds;

private:
    int32_t mListState;
    std::vector<TradeRowList*> mRowLists;
};
