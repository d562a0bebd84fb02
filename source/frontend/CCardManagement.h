#pragma once
// The card management screen ('CMGT'): the cards the account owns (the login client's counts,
// gCardCounts[0]) as a grid of pictures with their counts, nine to a row and four rows in view,
// filtered by faction, by troops or spells and by a "new" switch; the totals per faction; and for
// the picked card its statistics and its unit in a 3D view.
//
// Its first frame also preloads the battle effects' event mapsets behind the connecting screen,
// used as a loading screen; the loading screen keeps drawing through PumpDuringLoad. The
// destructor gives the front end its own two mapsets back. Main thread only.
//
// Categories: group x 6 + category, the group 0 troops, 1 spells, 2 new troops, 3 new spells
// (the new lists stay empty), the category 0 common (two or more factions), 1 Light, 2 Machines,
// 3 Magic, 4 Nature, 5 War (War and Undead). Card types from kCardCountTypes on are never owned.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"

#include <array>
#include <cstdint>
#include <vector>

class WSlider;
class WTable;
class WTextBox;
struct CARDDEF;

class CCardManagement : public WMenuScreen
{
public:
    static constexpr int kColumns = 9;
    static constexpr int kVisibleRows = 4;
    static constexpr int kCategories = 6;
    static constexpr int kGroups = 4;
    static constexpr int kListCount = kGroups * kCategories;

    static constexpr int kCmdCellPicked = 801;  // ioParam: WTableSelection*
    static constexpr int kCmdRowUp = 2102;
    static constexpr int kCmdRowDown = 2103;
    static constexpr int kCmdToggle = 2106;     // ioParam: const int32_t* check box id
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr int32_t kLastSliderMessage = 2030;
    static constexpr float kViewScale = 1.3f;

    // Widgets.
    static constexpr int32_t kTableId = 'thtb';
    static constexpr int32_t kScrollerId = 'thct';
    static constexpr int32_t kGridGroupId = 'tact';
    static constexpr int32_t kSliderGroupId = 'sldr';
    static constexpr int32_t kSliderContainerId = 'slic';
    static constexpr int32_t kSliderId = 'scon';
    static constexpr int32_t kLightBoxId = 'libt';
    static constexpr int32_t kMachinesBoxId = 'mcbt';
    static constexpr int32_t kMagicBoxId = 'mabt';
    static constexpr int32_t kNatureBoxId = 'ntbt';
    static constexpr int32_t kWarBoxId = 'wabt';
    static constexpr int32_t kNewBoxId = 'nwbt';
    static constexpr int32_t kTroopsBoxId = 'trbt';
    static constexpr int32_t kSpellsBoxId = 'spbt';
    static constexpr int32_t kNameTextId = 'tnml';
    static constexpr int32_t kViewPaneId = 'tp3d';
    static constexpr int32_t kDataGroupId = 'cdct';
    static constexpr int32_t kCellPictureId = 'crdi';
    static constexpr int32_t kCellCountId = 'cdrq';
    static constexpr const char* kCellLayout = "gui/front_end/row_carditem";
    static constexpr const char* kTroopPaneLayout = "gui/front_end/scr_troop_info.slb";
    static constexpr const char* kSpellPaneLayout = "gui/front_end/scr_spell_info.slb";
    static constexpr const char* kLoadingTitle = "$Loading.Loading";

    // Totals: all cards, then the six categories.
    enum Total : int
    {
        kTotalAll,
        kTotalCommon,
        kTotalLight,
        kTotalMachines,
        kTotalMagic,
        kTotalNature,
        kTotalWar,
        kTotalCount
    };
    // The eight filter boxes, in the order of kFilterIds.
    enum Filter : int
    {
        kFilterLight,
        kFilterMachines,
        kFilterMagic,
        kFilterNature,
        kFilterWar,
        kFilterNew,
        kFilterTroops,
        kFilterSpells,
        kFilterCount
    };
    static constexpr std::array<int32_t, kFilterCount> kFilterIds = {
        kLightBoxId, kMachinesBoxId, kMagicBoxId, kNatureBoxId, kWarBoxId, kNewBoxId, kTroopsBoxId, kSpellsBoxId};
    static constexpr std::array<int32_t, kTotalCount> kTotalIds = {'tcdp', 'lcdd', 'lidp', 'mcdp', 'madp', 'nadp', 'wadp'};
    // The battle effects preloaded behind the loading screen, in load order.
    static constexpr std::array<const char*, 15> kPreloadMapSets = {
        "particles/em_misc.slb",
        "audio/effects/common/em_audio_spell_cast.slb",
        "audio/effects/light/em_audio_spell_cast.slb",
        "audio/effects/nature/em_audio_spell_cast.slb",
        "audio/effects/magic/em_audio_spell_cast.slb",
        "audio/effects/war/em_audio_spell_cast.slb",
        "audio/effects/machines/em_audio_spell_cast.slb",
        "particles/em_spells_common.slb",
        "particles/em_magic_weapons.slb",
        "particles/em_magic_armor.slb",
        "particles/em_spells_light.slb",
        "particles/em_spells_nature.slb",
        "particles/em_spells_magic.slb",
        "particles/em_spells_war.slb",
        "particles/em_spells_machine.slb"};

    explicit CCardManagement(WGraphicGroup* superGroup);
    // Clears the event map and loads the front end's two mapsets again.
    ~CCardManagement() override;

    // Sorts the holdings, finds the widgets (each missing one is logged), binds the 3D view,
    // loads the two data panes, checks every filter but "new" and builds the first grid.
    void OnScreenLoaded(ScreenData* data) override;
    // The first call runs the loading screen; the call from inside it preloads the mapsets; every
    // call then runs the base update.
    void Update() override;
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;

    // Fills the owned list, the category lists and the totals from the counts.
    void SortCards();
    // The display list from the filter boxes, then BuildGrid.
    void ApplyFilter();
    // The table from the display list (cells, sizes, slider range); hides the data panes.
    virtual void BuildGrid();
    // The first visible row, kept within 0 .. rows - kVisibleRows; nothing for an empty list.
    void ScrollTo(int32_t row);
    // Scrolls so that the selected cell's row is in view.
    void EnsureVisible();
    // Name, 3D view and the data pane of the shown card.
    void ShowCard();

    // Loads the preload mapsets (the loading screen's work); the load callback pumps frames.
    void PreloadMapSets();
    // The load callback while the mapsets load: every fifth file load runs one whole frame.
    static void PumpDuringLoad();
    static int32_t GetPumpCounter() { return sPumpCounter; }
    static void SetPumpCounter(int32_t value) { sPumpCounter = value; }

    bool IsFilterChecked(Filter filter) const { return mFilterChecked[filter]; }
    const std::vector<int32_t>& GetOwnedList() const { return mOwned; }
    const std::vector<int32_t>& GetDisplayList() const { return mDisplay; }
    const std::vector<int32_t>& GetCategoryList(int index) const { return mLists[static_cast<size_t>(index)]; }
    int32_t GetTotal(Total total) const { return mTotals[total]; }
    int32_t GetSelectedIndex() const { return mSelectedIndex; }
    int32_t GetShownCardType() const { return mShownCardType; }
    int32_t GetFirstRow() const { return mFirstRow; }
    int32_t GetRowCount() const { return mRowCount; }
    WTable* GetTable() const { return mTable; }
    WSlider* GetSlider() const { return mSlider; }
    WGraphic2D* GetTroopPane() const { return mTroopPane; }
    WGraphic2D* GetSpellPane() const { return mSpellPane; }
    const CVeskViewerPane& GetViewer() const { return mViewer; }

    // The card's category (0 common, 1 Light ... 5 War); -1 for a card without a faction bit.
    static int CategoryOf(uint32_t factions);
    // The text key of a rarity value (3 to 6); null for others.
    static const char* RarityKey(int32_t rarity);
    // The count of attack slots that are set x 0.25.
    static float AttacksPerSecond(const CARDDEF& card);

    // The last clicked cell (column, row), program-wide; -1 for none.
    static int16_t sLastCell[2];

private:
    // The owned count of a card type (0 for the types past the counts).
    static int32_t OwnedCount(int32_t cardType);
    void SetUpSlider();
    void LoadDataPanes();
    void FindStatTexts();
    void ShowTotals();
    void SelectCell(int32_t column, int32_t row);
    void SetText(WTextBox* text, const char* assertion, const char* utf8);
    void SetNumber(WTextBox* text, const char* assertion, int32_t value);

    // The loading screen's steps: 0 not run, 1 running (the next call preloads), 2 done.
    int mLoadStage = 0;
    std::vector<int32_t> mOwned;   // card types owned, in card-list order
    std::array<std::vector<int32_t>, kListCount> mLists;
    std::vector<int32_t> mDisplay; // card types shown, in display order
    std::array<int32_t, kTotalCount> mTotals{};
    std::array<bool, kFilterCount> mFilterChecked{};
    int32_t mSelectedIndex = -1;  // column + row x kColumns
    int32_t mShownCardType = -1;
    int32_t mFirstRow = 0;
    int32_t mRowCount = 0;

    WTable* mTable = nullptr;         // the layout's
    WSlider* mSlider = nullptr;
    std::array<WGraphic2D*, kFilterCount> mFilterBoxes{};
    std::array<WTextBox*, kTotalCount> mTotalTexts{};
    WTextBox* mNameText = nullptr;
    WGraphic2D* mTroopPane = nullptr; // loaded into 'cdct'
    WGraphic2D* mSpellPane = nullptr;
    // Troop pane: command points, attack, defense, range, damage, move speed, fatigue, morale,
    // area effect, available, attacks per second, rarity, special.
    std::array<WTextBox*, 13> mTroopTexts{};
    // Spell pane: command points, warm-up, duration, area effect, available, special.
    std::array<WTextBox*, 6> mSpellTexts{};
    CVeskViewerPane mViewer;

    static int32_t sPumpCounter;
};
