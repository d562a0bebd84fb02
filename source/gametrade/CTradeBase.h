#pragma once
// The base of every market page: a busy flag that mutes the page while a request runs, the
// progress display that blocks input, the card data panel with its 3D viewer, the nine filter
// check buttons shared by all pages (gTradeFilters), the list of card types a page shows, the
// item slots' plus and minus rules with the price list's quantity steps, the card-list request,
// and the logout when the market is left. Main thread only.
#include "corvalib/Interface/WMenuScreen.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CVeskViewerPane.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTradeEntry;
struct TradeItem;
class WSprite;
class WTextBox;
struct CARDDEF;

// The filters, kept between market visits: 0 Light, 1 Nature, 2 Magic, 3 Machines, 4 War,
// 5 Undead, 6 not used, 7 Troops, 8 Spells, 9 Resources. All 1 but Resources at start.
enum TradeFilter : int
{
    kTradeFilterLight,
    kTradeFilterNature,
    kTradeFilterMagic,
    kTradeFilterMachines,
    kTradeFilterWar,
    kTradeFilterUndead,
    kTradeFilterUnused,
    kTradeFilterTroops,
    kTradeFilterSpells,
    kTradeFilterResources,
    kTradeFilterCount
};
extern uint8_t gTradeFilters[kTradeFilterCount];
// Every filter on: the domain HUD does this each time it opens the market.
void ResetTradeFilters();
// A market action changed the player's cards or resources: the next page asks for them again.
extern bool gTradeCardsChanged;

class CTradeBase : public WMenuScreen
{
public:
    static constexpr int kCmdLeave = 902;
    static constexpr int kCmdToggle = 2106; // ioParam: const int32_t* check button id
    static constexpr uint32_t kMaxCardCount = 3250;
    static constexpr uint32_t kMaxOtherCount = 50000;
    // Check button ids, in filter order (none for the unused filter).
    static constexpr std::array<int32_t, kTradeFilterCount> kFilterIds = {
        'lich', 'nach', 'mach', 'mcch', 'wach', 'unch', 0, 'trch', 'spch', 'rsch'};

    // Busy until the page's own set-up clears it; clears gTradeCardsChanged.
    explicit CTradeBase(WGraphicGroup* superGroup);
    // Logs out of the trade server when the market owns a logged-in client.
    ~CTradeBase() override;

    // The shared furniture: texts, viewer, progress display, card data panel, filters.
    void OnScreenLoaded(ScreenData* data) override;
    // Ignored while busy; 902 logs out, then closes as 901; 2106 flips a filter.
    int HandleCommand(int command, void* ioParam) override;
    // A page shown takes the input: a page closed above it may be deleted while this one runs a
    // request, and must not stay the target to go back to.
    void SetVisible(bool visible) override;
    // Ignored while busy; the wheel over the viewer zooms it.
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int /*message*/, void* /*ioParam*/) override {}

    // The pages fill their table or list.
    virtual void FillTable() {}
    // The filter buttons' check states from gTradeFilters; `refresh` refills the page.
    virtual void SetFilterButtons(bool refresh);

    // Shows the progress display and blocks keyboard and mouse input; HideProgress undoes both.
    void ShowProgress();
    void HideProgress();
    // Asks the trade server for the player's cards and resources; true when it answered.
    bool RequestCardList(bool resetProgress);
    // The card types the page lists, in the card table's display order.
    void BuildActiveCardList(bool ownedOnly, bool allCards);
    void UpdateCardDataPanel();

    // The plus and minus rules of the two offered and two wanted slots (slot 0 or 1).
    void AddOfferedItem(CTradeEntry& entry, int32_t slot, bool boundCardsCount);
    void RemoveOfferedItem(CTradeEntry& entry, int32_t slot);
    void AddWantedItem(CTradeEntry& entry, int32_t slot, bool checkGold);
    void RemoveWantedItem(CTradeEntry& entry, int32_t slot);

    // The quantity step of an item type: the price list's card or resource step, 1 for packs and
    // tickets; x10 while Shift is held unless `withModifier` is false.
    static uint32_t StepOf(uint32_t itemType, bool withModifier = true);

    bool IsBusy() const { return mBusy; }
    void SetBusy(bool busy) { mBusy = busy; }
    const std::vector<uint16_t>& GetActiveCardTypes() const { return mActiveCardTypes; }
    int32_t mSelectedItemType = 0;
    uint16_t m_CardIndex = 0;

protected:
    // Seam for the tests: the page's message box.
    virtual void ShowMessage(const char* subject, const char* body);
    // The same for texts already resolved, with the one button "$Gui.Common.OK".
    virtual void ShowWideMessage(const std::u16string& subject, const std::u16string& body);
    // The amount of an item type the player holds, as the market data reports it (cards: the
    // selected card type's free cards, less the bound ones unless they count).
    uint32_t HeldAmount(uint32_t itemType, bool boundCardsCount) const;
    // The same for any card type.
    static uint32_t HeldOf(uint32_t itemType, uint32_t cardType, bool boundCardsCount);

    bool mBusy = true;
    CMsgDialog mMsgDialog;
    CVeskViewerPane mCardViewer;
    WGraphic2D* m_ProgressGroup = nullptr;
    WGraphic2D* mCardDataGroup = nullptr;
    WGraphic2D* m_CardTroopPane = nullptr;
    WGraphic2D* m_CardSpellPane = nullptr;
    WSprite* m_ProgressSprite = nullptr;
    WTextBox* m_CardNameLabelTextBox = nullptr;
    WTextBox* m_CardCPTextBox = nullptr;
    WTextBox* m_CardRarityTextBox = nullptr;
    WGraphic2D* m_ExitButton = nullptr;
    WSprite* mRaritySprite = nullptr; // 'cdbr'
    WSprite* mFactionSprite = nullptr; // 'cdbg'
    std::array<WTextBox*, 11> mTroopTexts{};
    std::array<WTextBox*, 5> mSpellTexts{};
    std::array<WGraphic2D*, kTradeFilterCount> mFilterButtons{};
    std::vector<uint16_t> mActiveCardTypes;

private:
    // An empty slot takes the selected item unless none is selected or the slot beside holds it
    // (each told to the player).
    bool CanFillSlot(const TradeItem& other);
    // Minus on a slot: down to the next lower multiple of the step, or empty from a count of 1.
    static void RemoveFromSlot(CTradeEntry& entry, int32_t slot, bool offered);
    void ShowTroopStats(const CARDDEF& card);
    void ShowSpellStats(const CARDDEF& card);
};
