#pragma once
// The market browser: the market's front page and its owner. It creates the trade client and the
// market data when they do not exist, logs in, services the client every frame, lists the current
// search 20 trades a page, buys trades out and opens the other market pages by their page codes.
// Closing it logs out, tells the domain server the player left the market and, when the market
// owns them, deletes the client and the market data. Main thread only.
#include "source/gametrade/CTradeBase.h"
#include "source/gametrade/CTradeEntry.h"

#include <cstdint>

class WEditText;
class WSlider;
class WTable;
class WTextBox;

class CTradeScreen : public CTradeBase
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_browse.slb";
    static constexpr const char* kRowLayout = "gui/hud/trade_row.slb";
    static constexpr int32_t kTradesPerPage = 20;
    static constexpr int kCmdPageCode = 1051;    // ioParam: const uint32_t* page code
    static constexpr int kCmdPageBack = 2100;    // ioParam: const int32_t*, 2 the first page
    static constexpr int kCmdPageForward = 2101; // ioParam: const int32_t*, 2 the last page
    static constexpr int kCmdScrollUp = 2102;
    static constexpr int kCmdScrollDown = 2103;
    static constexpr int kSliderMessage = 2000;
    static constexpr int32_t kScrollStep = 50;
    static constexpr int32_t kMaxSearchChars = 15;
    static constexpr int32_t kBuyoutYes = 910;
    // An item button's id: (prefix << 16) | (row << 8) | slot.
    static constexpr uint32_t kOfferedPrefix = ('T' << 8) | 'D';
    static constexpr uint32_t kWantedPrefix = ('B' << 8) | 'O';
    // My trades' and my offers' buttons: an offer, a cancel and a note.
    static constexpr uint32_t kOfferPrefix = ('O' << 8) | 'F';
    static constexpr uint32_t kCancelPrefix = ('C' << 8) | 'N';
    static constexpr uint32_t kNotePrefix = ('N' << 8) | 'T';
    static constexpr float kLoginDelaySeconds = 0.5f;
    static constexpr float kLoginRetrySeconds = 6.0f;
    // The colour of an expired trade's time text (bytes 0xFF, 0xE0, 0x32, 0x32).
    static constexpr uint32_t kExpiredColour = 0x3232E0FFu;

    // Creates the trade client (owner code 1, login pending) and the market data when missing.
    explicit CTradeScreen(WGraphicGroup* superGroup);
    // Ends the market for the domain server; deletes the client and the data when the market's.
    ~CTradeScreen() override;

    void OnScreenLoaded(ScreenData* data) override;
    void SetVisible(bool visible) override;
    // The login when due, the client's service, then the screen's own update.
    void Update() override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void FillTable() override;
    // Toggling a filter never refills: the table changes with the next search.
    void SetFilterButtons(bool refresh) override;

    // The time-left text key of a trade posted at `postTime`, seen at `serverTime`.
    static const char* TimeLeftKey(uint32_t postTime, uint32_t serverTime, float lifetimeHours);
    static uint32_t ItemButtonId(uint32_t prefix, int32_t row, int32_t slot)
    {
        return (prefix << 16) | (static_cast<uint32_t>(row & 0xFF) << 8) | static_cast<uint32_t>(slot & 0xFF);
    }

    bool IsLoginPending() const { return mLoginPending; }
    bool IsTableFilled() const { return mTableFilled; }
    int32_t GetCurrentPage() const { return mCurrentPage; }
    int32_t GetSelectedRow() const { return mSelectedRow; }
    const CTradeEntry& GetSelectedTrade() const { return mSelectedTrade; }
    const CTradeEntry& GetClickedTrade() const { return mClickedTrade; }
    WTable* GetTable() const { return m_TradeSelectTable; }

protected:
    // Seams for the tests: the buyout question (901 no, 910 yes) and the end of the browser.
    virtual int32_t AskBuyout();
    virtual void End(int32_t result);

private:
    void Search();
    void GoToPage(int32_t page);
    void Buyout();
    void OpenPage(uint32_t code);
    void SelectRow(int32_t row, int32_t value, bool doubleClick);
    void ClickItemButton(uint32_t id);
    void ClickSearch();
    void FailConnection();
    void ScrollBy(int32_t amount);
    void ScrollTableTo(int32_t value);
    void FillRow(int32_t index, const CTradeEntry& entry, WGraphic2D* row) const;
    // Whether the player holds the item's count (an empty slot counts as held).
    static bool HoldsItem(const TradeItem& item);
    const CTradeEntry* EntryAt(int32_t row) const;

    bool mLoginPending = false;
    bool mSearchingAfterLogin = false;
    bool mTableFilled = false;
    int32_t mCurrentPage = 0;
    int32_t mSelectedRow = 0;
    float mLoginTimer = kLoginDelaySeconds;
    CTradeEntry mSelectedTrade;
    CTradeEntry mClickedTrade;
    float mTotalRowHeight = 0.0f;
    WTable* m_TradeSelectTable = nullptr;
    WSlider* m_TradeSelectSlider = nullptr;
    WTextBox* m_TotalsTextBox = nullptr;
    WEditText* m_SearchEditText = nullptr;
    WGraphic2D* m_SearchButton = nullptr;
    WGraphic2D* m_BuyoutButton = nullptr;
    WGraphic2D* m_MakeOfferButton = nullptr;
};
