#pragma once
// The advanced search: the cards of one faction on the left, the card types chosen for the
// market's search on the right. A click moves a card across; accepting with a change stores the
// choice in the market data's search card types and reports 900 (the browser searches again),
// anything else reports 0. Main thread only.
#include "corvalib/Interface/WMenuScreen.h"

#include <array>
#include <cstdint>
#include <map>

class WGraphic2DGroup;
class WScrollView;
class WSlider;
class WTable;

class CTradeAdvancedSearch : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_trade_criteria";
    static constexpr const char* kRowLayout = "gui/hud/criteria_row.slb";
    static constexpr int kCmdFaction = 1102; // ioParam: const int32_t* the button's index
    static constexpr int kCmdScrollUp = 2102;   // ioParam: const int32_t*, 0 the available cards
    static constexpr int kCmdScrollDown = 2103;
    static constexpr int32_t kScrollStep = 50;
    static constexpr int32_t kAllFactions = 6;
    static constexpr std::array<int32_t, 7> kFactionIds = {'ltbt', 'nabt', 'mgbt', 'wrbt', 'mcbt', 'unbt', 'cmbt'};

    explicit CTradeAdvancedSearch(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;

    // The faction button of a nation's faction byte: its highest set bit, all factions above 6.
    static int32_t FactionIndexOf(uint32_t factionByte);

    int32_t GetFactionIndex() const { return mFactionIndex; }
    const std::map<uint32_t, int32_t>& GetCriteria() const { return mCriteria; }

private:
    struct CardList
    {
        WSlider* mSlider = nullptr;
        WScrollView* mView = nullptr;
        WTable* mTable = nullptr;
        WGraphic2D* mSliderGroup = nullptr;
    };
    void SetUpList(CardList& list, int32_t container, int message, int32_t view, int32_t table, int32_t group);
    // Lists the card types that `listed` lets through.
    template <typename Filter>
    void Fill(CardList& list, Filter listed);
    void FillCardTable();
    void FillCriteriaTable();
    void ApplySliders();
    void ScrollList(CardList& list, int32_t delta);
    void ClickCard(int32_t row);
    void Accept();

    CardList mCards;
    CardList mCriteriaList;
    std::array<WGraphic2D*, 7> mFactionButtons{};
    int32_t mFactionIndex = 0;
    std::map<uint32_t, int32_t> mCriteria;
};
