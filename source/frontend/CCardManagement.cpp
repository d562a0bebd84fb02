/*
 * Runs the screen on which a player browses the owned cards. SortCards splits the owned types into
 * lists by kind and faction, ApplyFilter joins the lists the checked boxes allow into mDisplay,
 * and BuildGrid makes one table cell for each entry. A picked cell goes through SelectCell to
 * ShowCard, which fills the viewer and the troop or spell pane. Buttons, slider, wheel and keys
 * meet in ScrollTo, which keeps mFirstRow, the scroll view and the slider in step. The first two
 * Update calls put up the loading screen and preload the mapsets beneath it.
 */
#include "source/frontend/CCardManagement.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/game/CTutorialTips.h"
#include "source/game/GameModeSeams.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/Factions.h"

#include <algorithm>
#include <cstdio>

// Column and row of the cell picked last, -1 for none. Being static they outlive the screen, so a
// toggle, including the one OnScreenLoaded makes, has to reset them.
int16_t CCardManagement::sLastCell[2] = {-1, -1};
// Static because the load callback is a plain function without a screen to work on.
int32_t CCardManagement::sPumpCounter = 0;

namespace
{
constexpr int32_t kSolidRectId = 'sfil';
constexpr int32_t kSliderLabelIds[] = {'slab', 'slla', 'shla'};
constexpr int32_t kPumpLoads = 5; // file loads between two frames of the loading screen

// The front end's own mapsets, which the preload's clear took away.
constexpr const char* kFrontEndMapSets[] = {"gui/em_interface.slb", "audio/effects/em_audio_common.slb"};

// Troop pane texts, in the order of mTroopTexts, with the names their absence is logged by.
constexpr int32_t kTroopTextIds[] = {'tcpd', 'tard', 'tdrd', 'trnd', 'tdmd', 'tmvd', 'tfad',
                                     'tmrd', 'taed', 'tavd', 'tasd', 'rard', 'tspe'};
constexpr const char* kTroopTextNames[] = {
    "mTroopStatisticCommandPointsTextBox", "mTroopStatisticAttackTextBox",   "mTroopStatisticDefenseTextBox",
    "mTroopStatisticRangeTextBox",         "mTroopStatisticDamageTextBox",   "mTroopStatisticMoveSpeedTextBox",
    "mTroopStatisticFatigueTextBox",       "mTroopStatisticMoraleTextBox",   "mTroopStatisticAreaEffectTextBox",
    "mTroopStatisticAvailableTextBox",     "mTroopStatisticAttacksPerSecondTextBox",
    "mTroopStatisticRarityTextBox",        "mTroopStatisticSpecialTextBox"};
// Indexes into mTroopTexts. The order must match kTroopTextIds and kTroopTextNames, or a value
// shows up in another field's box.
enum TroopText
{
    kTroopCommandPoints,
    kTroopAttack,
    kTroopDefense,
    kTroopRange,
    kTroopDamage,
    kTroopMoveSpeed,
    kTroopFatigue,
    kTroopMorale,
    kTroopAreaEffect,
    kTroopAvailable,
    kTroopAttacksPerSecond,
    kTroopRarity,
    kTroopSpecial
};
constexpr int32_t kSpellTextIds[] = {'scpd', 'swud', 'sdud', 'saed', 'savd', 'sspe'};
constexpr const char* kSpellTextNames[] = {
    "mSpellStatisticCommandPointsTextBox", "mSpellStatisticWarmUpTextBox",    "mSpellStatisticDurationTextBox",
    "mSpellStatisticAreaEffectTextBox",    "mSpellStatisticAvailableTextBox", "mSpellStatisticSpecialTextBox"};
// Indexes into mSpellTexts, under the same rule as TroopText: ids, names and enum change together.
enum SpellText
{
    kSpellCommandPoints,
    kSpellWarmUp,
    kSpellDuration,
    kSpellAreaEffect,
    kSpellAvailable,
    kSpellSpecial
};
// In step with kTotalIds: all cards first, then the categories in CategoryOf's order.
constexpr const char* kTotalNames[] = {"mMyCardsTotalTextBox",    "mMyCardsCommonTotalTextBox", "mMyCardsLightTotalTextBox",
                                       "mMyCardsMachinesTotalTextBox", "mMyCardsMagicTotalTextBox",
                                       "mMyCardsNatureTotalTextBox",   "mMyCardsWarTotalTextBox"};
// In step with kFilterIds, as both are indexed by the same filter number.
constexpr const char* kFilterNames[] = {
    "mFilterFactionLightCheckBox",  "mFilterFactionMachinesCheckBox", "mFilterFactionMagicCheckBox",
    "mFilterFactionNatureCheckBox", "mFilterFactionWarCheckBox",      "mFilterNewCheckBox",
    "mFilterFactionTroopsCheckBox", "mFilterFactionSpellsCheckBox"};

// Only writes a log line and returns. Callers carry on after it, so each must cope with the
// missing object itself.
void Assert(const char* text)
{
    LogMessage("ASRT: '%s', %s line %d\n", text, "CCardManagement", 0);
}

// Without the unit display no card has a picture: one line a run says so.
void NoteTroopPicturesMissing()
{
    static bool logged = false;
    if (!logged)
        LogMessage("CCardManagement: no troop pictures; the cards show their counts only\n");
    logged = true;
}

// Gives null for a null group, for one that is no WGraphicGroup, for an unknown id and for a
// graphic of another type. Lookups can therefore be chained: a missing container makes the search
// inside it fail quietly instead of crashing.
template <typename T>
T* FindIn(WGraphic* group, int32_t id)
{
    auto* asGroup = dynamic_cast<WGraphicGroup*>(group);
    return asGroup ? dynamic_cast<T*>(asGroup->FindByID(id)) : nullptr;
}
} // namespace

CCardManagement::CCardManagement(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

// The clear comes first, as it would otherwise drop the two mapsets loaded here for the front end.
CCardManagement::~CCardManagement()
{
    WEventMap::Clear(true);
    for (const char* name : kFrontEndMapSets)
        WEventMap::LoadMapSet(name, false);
}

int32_t CCardManagement::OwnedCount(int32_t cardType)
{
    if (cardType < 0 || cardType >= kCardCountTypes)
        return 0;
    // The counts are signed on the wire.
    return static_cast<int16_t>(gCardCounts[0][cardType]);
}

// Gives the column of lists a card belongs to: 0 for two or more factions, 1 to 5 for a single
// one, -1 for none. Light with War gives 0, Light alone 1, Undead alone 5.
int CCardManagement::CategoryOf(uint32_t factions)
{
    int bits = 0;
    for (const uint32_t bit : {kFactionLight, kFactionMachines, kFactionMagic, kFactionNature, kFactionWar, kFactionUndead})
        bits += (factions & bit) != 0 ? 1 : 0;
    // The count is settled before the single tests, which may then stop at the first match because
    // exactly one bit is left.
    if (bits == 0)
        return -1;
    if (bits >= 2)
        return 0;
    if (factions & kFactionLight)
        return 1;
    if (factions & kFactionMachines)
        return 2;
    if (factions & kFactionMagic)
        return 3;
    if (factions & kFactionNature)
        return 4;
    return 5; // War and Undead
}

// Only the values 3 to 6 have a text; null for others, so the caller has to test the result.
const char* CCardManagement::RarityKey(int32_t rarity)
{
    switch (rarity)
    {
    case 3:
        return "$Front End.Cards.Rarity.Common";
    case 4:
        return "$Front End.Cards.Rarity.Uncommon";
    case 5:
        return "$Front End.Cards.Rarity.Rare";
    case 6:
        return "$Front End.Cards.Rarity.Ultra-rare";
    default:
        return nullptr;
    }
}

// Each nonzero attack slot counts as a quarter of an attack per second, whatever its value: three
// filled slots give 0.75.
float CCardManagement::AttacksPerSecond(const CARDDEF& card)
{
    int set = 0;
    for (const int32_t attack : card.attacks)
        set += attack != 0 ? 1 : 0;
    return static_cast<float>(set) * 0.25f;
}

// Rebuilds the owned list, the category lists and the totals from the card counts. Everything is
// cleared before the card list is tested, so without one the screen is simply empty.
void CCardManagement::SortCards()
{
    mOwned.clear();
    for (auto& list : mLists)
        list.clear();
    mTotals.fill(0);
    if (gCardList == nullptr)
        return;
    // Types past the card table have no record: asking for them would log a failed check each.
    const int32_t types = std::min(kCardCountTypes, gCardList->GetNumCardsLoaded());
    for (int32_t type = 0; type < types; ++type)
    {
        const CARDDEF* card = gCardList->GetCard(type);
        const int32_t count = OwnedCount(type);
        if (card == nullptr || count <= 0)
            continue;
        // This total adds up copies while mOwned gets one entry for each type: three copies of one
        // card add 3 here and a single cell to the grid.
        mTotals[kTotalAll] += count;
        mOwned.push_back(type);
        int category = CategoryOf(card->factions);
        // A card without a faction is logged and filed as common. The correction is needed because
        // -1 would index outside the intended list.
        if (category < 0)
        {
            Assert("usableBy > 0");
            category = 0;
        }
        const int group = (card->flagsTroops & CARDFLG_SPELL) != 0 ? 1 : 0;
        // Lists lie in blocks of kCategories, troops first and then spells. A Light troop goes to
        // list 1, a Light spell to kCategories + 1.
        mLists[static_cast<size_t>(group * kCategories + category)].push_back(type);
        mTotals[kTotalCommon + category] += count;
    }
}

// Sorts first, then finds the controls, then builds the grid. The order counts: the totals need
// SortCards, and BuildGrid uses the slider, the name box, the viewer and the two panes.
void CCardManagement::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Back climbs to the front end, which closes this screen and brings back the one below.
    SetReportAcceptCancel(false);
    SortCards();

    mTable = FindIn<WTable>(this, kTableId);
    SetUpSlider();
    for (int i = 0; i < kFilterCount; ++i)
    {
        mFilterBoxes[static_cast<size_t>(i)] = FindIn<WGraphic2D>(this, kFilterIds[static_cast<size_t>(i)]);
        if (mFilterBoxes[static_cast<size_t>(i)] == nullptr)
            Assert(kFilterNames[i]);
    }
    for (int i = 0; i < kTotalCount; ++i)
    {
        mTotalTexts[static_cast<size_t>(i)] = FindIn<WTextBox>(this, kTotalIds[static_cast<size_t>(i)]);
        if (mTotalTexts[static_cast<size_t>(i)] == nullptr)
            Assert(kTotalNames[i]);
    }
    mNameText = FindIn<WTextBox>(this, kNameTextId);
    if (mNameText == nullptr)
        Assert("mCardNameLabelTextBox");
    ShowTotals();

    if (auto* pane = FindIn<WGraphic2D>(this, kViewPaneId))
        mViewer.SetUp(pane, kViewScale);
    else
        Assert("viewerPane");
    LoadDataPanes();

    // Every box starts checked, the new-cards box too, because the toggle below flips that one
    // back. What remains is the state ApplyFilter recognises as showing everything.
    mFilterChecked.fill(true);
    for (int i = 0; i < kFilterCount; ++i)
        if (mFilterBoxes[static_cast<size_t>(i)])
            mFilterBoxes[static_cast<size_t>(i)]->SetSelected(true);
    // As the press of 'nwbt' would: unchecks it and builds the first grid.
    int32_t newBox = kNewBoxId;
    HandleCommand(kCmdToggle, &newBox);

    gTutorialTips.ShowTip("cardmanagement");
}

// Missing containers are only logged, since FindIn accepts null; the slider is the one part
// without which the rest makes no sense.
void CCardManagement::SetUpSlider()
{
    auto* top = FindIn<WGraphic2DGroup>(this, kSliderGroupId);
    if (top == nullptr)
        Assert("TopContainer");
    auto* container = FindIn<WGraphic2DGroup>(top, kSliderContainerId);
    if (container == nullptr)
        Assert("Container");
    mSlider = FindIn<WSlider>(container, kSliderId);
    if (mSlider == nullptr)
    {
        Assert("mCardSelectSlider");
        return;
    }
    if (auto* fill = FindIn<WGraphic2D>(container, kSolidRectId))
        fill->SetVisible(false);
    else
        Assert("SolidRect");
    for (const int32_t id : kSliderLabelIds)
    {
        if (auto* label = FindIn<WTextBox>(container, id))
            label->SetTextA("");
        else
            Assert("Label");
    }
    mSlider->BindBorder(container);
    mSlider->SetSuperCommander(this);
    mSlider->SetRange(0, 0);
    mSlider->SetValue(0);
    mSlider->SetValueMessage(kSliderMessage);
    // Listening starts after the range and value are set, so these first calls cannot reach
    // ListenToMessage.
    mSlider->AddListener(this);
    AddInputMap(mSlider);
}

// Loads both panes into the same data group; ShowCard makes one visible at a time. The texts are
// looked up last because they lie inside the panes.
void CCardManagement::LoadDataPanes()
{
    auto* dataGroup = FindIn<WGraphic2D>(this, kDataGroupId);
    if (dataGroup == nullptr)
    {
        Assert("mCardDataGroup");
        return;
    }
    mTroopPane = WMenuScreen::LoadPanes(kTroopPaneLayout, dataGroup, this);
    if (mTroopPane == nullptr)
        Assert("mCardTroopPane");
    mSpellPane = WMenuScreen::LoadPanes(kSpellPaneLayout, dataGroup, this);
    if (mSpellPane == nullptr)
        Assert("mCardSpellPane");
    FindStatTexts();
}

void CCardManagement::FindStatTexts()
{
    for (size_t i = 0; i < mTroopTexts.size(); ++i)
    {
        mTroopTexts[i] = FindIn<WTextBox>(mTroopPane, kTroopTextIds[i]);
        if (mTroopTexts[i] == nullptr)
            Assert(kTroopTextNames[i]);
    }
    for (size_t i = 0; i < mSpellTexts.size(); ++i)
    {
        mSpellTexts[i] = FindIn<WTextBox>(mSpellPane, kSpellTextIds[i]);
        if (mSpellTexts[i] == nullptr)
            Assert(kSpellTextNames[i]);
    }
}

void CCardManagement::ShowTotals()
{
    for (int i = 0; i < kTotalCount; ++i)
        SetNumber(mTotalTexts[static_cast<size_t>(i)], nullptr, mTotals[static_cast<size_t>(i)]);
}

// A null assertion means that a missing box is passed over silently. Boxes whose absence was
// logged at load are written this way, so the log does not repeat it for every card.
void CCardManagement::SetText(WTextBox* text, const char* assertion, const char* utf8)
{
    if (text == nullptr)
    {
        if (assertion)
            Assert(assertion);
        return;
    }
    text->SetTextA(utf8);
}

void CCardManagement::SetNumber(WTextBox* text, const char* assertion, int32_t value)
{
    // The longest int32_t, -2147483648, needs 12 bytes with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    SetText(text, assertion, buffer);
}

// Fills mDisplay from the filter boxes and rebuilds the grid. With every box checked but the new
// one it copies mOwned, so the cards stand in type order; otherwise they are grouped by category,
// troops before spells within each.
void CCardManagement::ApplyFilter()
{
    mDisplay.clear();
    bool everything = !mFilterChecked[kFilterNew];
    for (const Filter filter : {kFilterLight, kFilterMachines, kFilterMagic, kFilterNature, kFilterWar, kFilterTroops,
                                kFilterSpells})
        everything = everything && mFilterChecked[filter];
    if (everything)
        mDisplay = mOwned;
    else
    {
        const bool newOnly = mFilterChecked[kFilterNew];
        // Category k is shown with its faction box; common cards always are.
        const bool categoryShown[kCategories] = {true,
                                                 mFilterChecked[kFilterLight],
                                                 mFilterChecked[kFilterMachines],
                                                 mFilterChecked[kFilterMagic],
                                                 mFilterChecked[kFilterNature],
                                                 mFilterChecked[kFilterWar]};
        // Faction and kind must both allow a card. With Troops and Spells both unchecked nothing
        // is added, common cards included, and BuildGrid takes its empty branch.
        for (int category = 0; category < kCategories; ++category)
        {
            if (!categoryShown[category])
                continue;
            if (mFilterChecked[kFilterTroops])
            {
                const auto& list = mLists[static_cast<size_t>((newOnly ? 2 : 0) * kCategories + category)];
                mDisplay.insert(mDisplay.end(), list.begin(), list.end());
            }
            if (mFilterChecked[kFilterSpells])
            {
                const auto& list = mLists[static_cast<size_t>((newOnly ? 3 : 1) * kCategories + category)];
                mDisplay.insert(mDisplay.end(), list.begin(), list.end());
            }
        }
    }
    BuildGrid();
}

// Replaces the whole table content with cells for mDisplay and resets selection and scrolling.
// Call it after mDisplay changes, since the cells and mSelectedIndex refer to positions in it.
void CCardManagement::BuildGrid()
{
    if (mTable == nullptr)
    {
        Assert("mCardSelectTable");
        return;
    }
    const int32_t count = static_cast<int32_t>(std::min(mDisplay.size(), mOwned.size()));
    // Rounds up, so a partly filled last row is counted: with three columns, seven cards would
    // need three rows.
    mRowCount = count / kColumns + (count % kColumns != 0 ? 1 : 0);
    mTable->Clear();
    mTable->AddColumns(kColumns);
    mTable->AddRows(mRowCount);
    // The old index pointed into the previous mDisplay; -1 makes EnsureVisible do nothing until a
    // card is picked.
    mSelectedIndex = -1;

    auto* grid = FindIn<WGraphic2DGroup>(this, kGridGroupId);
    if (grid == nullptr)
        Assert("superGraphic");
    std::vector<float> widths(kColumns, 0.0f);
    std::vector<float> heights(static_cast<size_t>(mRowCount), 0.0f);
    for (int32_t index = 0; grid != nullptr && index < count; ++index)
    {
        WGraphic2D* cell = WMenuScreen::LoadPanes(kCellLayout, grid, this);
        if (cell == nullptr)
        {
            Assert("cardItem");
            continue;
        }
        // The table owns and draws its cells.
        grid->RemoveChild(cell);
        const int32_t type = mDisplay[static_cast<size_t>(index)];
        auto* image = FindIn<WSprite>(cell, kCellPictureId);
        if (image == nullptr)
            Assert("ImgBox");
        else if (gTroopPictures == nullptr)
            NoteTroopPicturesMissing();
        else if (const char* picture = gTroopPictures->FindTroopPicture(type))
            image->LoadImage(picture);
        else
            Assert("cardTroop");
        SetNumber(FindIn<WTextBox>(cell, kCellCountId), "cardQty", OwnedCount(type));

        // The place comes from the card's index and not from the number of cells made. A cell that
        // failed to load leaves a gap, and the later cards still match what SelectCell computes.
        const int column = index % kColumns;
        const int row = index / kColumns;
        // A column becomes as wide as its widest cell and a row as high as its highest, plus 2.
        // The sizes are final only after the loop, hence SetSizes further down.
        widths[static_cast<size_t>(column)] = std::max(widths[static_cast<size_t>(column)], cell->GetWidthf() + 2.0f);
        heights[static_cast<size_t>(row)] = std::max(heights[static_cast<size_t>(row)], cell->GetHeightf() + 2.0f);
        mTable->SetGraphicCell(column, row, cell);
    }

    if (mTroopPane)
        mTroopPane->SetVisible(false);
    else
        Assert("mCardTroopPane");
    if (mSpellPane)
        mSpellPane->SetVisible(false);
    else
        Assert("mCardSpellPane");

    if (count > 0)
    {
        // The slider's value is the first visible row, so its range ends where the last row
        // reaches the bottom. When all rows fit, the range is 0 to 0.
        if (mSlider)
            mSlider->SetRange(0, std::max(0, mRowCount - kVisibleRows));
        else
            Assert("mCardSelectSlider");
        mTable->SetSizes(kColumns, widths.data(), mRowCount, heights.data());
        mTable->SetSelection(-1, -1, nullptr);
        mFirstRow = 0;
        if (mSlider)
            mSlider->SetValue(0);
        // Called after SetSizes because the scroll offset is computed from the table's row height.
        ScrollTo(0);
    }
    else
    {
        // No card is left to show, so the viewer, the shown type and the name are emptied as well.
        mViewer.Clear();
        mShownCardType = -1;
        SetText(mNameText, "mCardNameLabelTextBox", "");
        mFirstRow = 0;
        if (mSlider)
        {
            mSlider->SetRange(0, 0);
            mSlider->SetValue(0);
        }
    }
}

// The one place that changes the scroll position of a filled grid. Any row may be passed in, even
// -1 or one past the end, as it is clamped to the range the slider has.
void CCardManagement::ScrollTo(int32_t row)
{
    if (mDisplay.empty() || mTable == nullptr)
        return;
    row = std::clamp(row, 0, std::max(0, mRowCount - kVisibleRows));
    auto* scroller = FindIn<WScrollView>(this, kScrollerId);
    if (scroller == nullptr)
        Assert("Scroller != NULL");
    else
        // Whole rows: the pitch the table lays its rows out by.
        scroller->SetScrollOffset(0.0f, -mTable->GetRowHeight(0) * static_cast<float>(row));
    // Set before the slider is moved. If that move sends a message, ListenToMessage finds value
    // and row equal and does not scroll again.
    mFirstRow = row;
    if (mSlider && mSlider->GetValue() != row)
        mSlider->SetValue(row);
}

// Scrolls no further than needed to bring the selected row into the window.
void CCardManagement::EnsureVisible()
{
    if (mSelectedIndex < 0)
        return;
    const int32_t row = mSelectedIndex / kColumns;
    if (row >= mFirstRow && row < mFirstRow + kVisibleRows)
    {
        if (mFirstRow == 0)
            ScrollTo(0);
        return;
    }
    // A row above the window becomes its first row, one below it the last. If three rows were
    // visible, selecting row 5 from the top would make row 3 the first.
    ScrollTo(row < mFirstRow ? row : row - kVisibleRows + 1);
}

// Both panes are hidden first, so an unknown card leaves neither visible, and changing from a
// troop to a spell never shows the two together.
void CCardManagement::ShowCard()
{
    if (mTroopPane)
        mTroopPane->SetVisible(false);
    if (mSpellPane)
        mSpellPane->SetVisible(false);
    const CARDDEF* card = gCardList ? gCardList->GetCard(mShownCardType) : nullptr;
    if (card == nullptr)
    {
        Assert("card");
        return;
    }
    mViewer.ShowUnit(card);
    if (mNameText)
        mNameText->SetTextByKey(card->name.Get());
    const int32_t available = OwnedCount(mShownCardType);
    const char* special = card->displayEffectText.Get();
    if ((card->flagsTroops & CARDFLG_SPELL) != 0)
    {
        if (mSpellPane)
            mSpellPane->SetVisible(true);
        SetNumber(mSpellTexts[kSpellCommandPoints], nullptr, card->CPCost);
        SetNumber(mSpellTexts[kSpellWarmUp], nullptr, card->CoolUp);
        SetNumber(mSpellTexts[kSpellDuration], nullptr, card->Duration);
        SetNumber(mSpellTexts[kSpellAreaEffect], nullptr, card->AreaEffect);
        SetNumber(mSpellTexts[kSpellAvailable], nullptr, available);
        if (mSpellTexts[kSpellSpecial])
            mSpellTexts[kSpellSpecial]->SetTextByKey(special);
        return;
    }
    if (mTroopPane)
        mTroopPane->SetVisible(true);
    SetNumber(mTroopTexts[kTroopCommandPoints], nullptr, card->CPCost);
    SetNumber(mTroopTexts[kTroopAttack], nullptr, card->AttackRating);
    SetNumber(mTroopTexts[kTroopDefense], nullptr, card->DefenseRating);
    SetNumber(mTroopTexts[kTroopRange], nullptr, card->AttackRange);
    // Two int32_t values with a dash and the terminator take at most 24 bytes.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d-%d", card->Damage[0], card->Damage[1]);
    SetText(mTroopTexts[kTroopDamage], nullptr, buffer);
    SetNumber(mTroopTexts[kTroopMoveSpeed], nullptr, card->MovementSpeed);
    SetNumber(mTroopTexts[kTroopFatigue], nullptr, card->Fatigue);
    SetNumber(mTroopTexts[kTroopMorale], nullptr, card->Morale);
    SetNumber(mTroopTexts[kTroopAreaEffect], nullptr, card->AreaEffect);
    SetNumber(mTroopTexts[kTroopAvailable], nullptr, available);
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(AttacksPerSecond(*card)));
    SetText(mTroopTexts[kTroopAttacksPerSecond], nullptr, buffer);
    if (const char* rarity = RarityKey(card->rarity); rarity && mTroopTexts[kTroopRarity])
        mTroopTexts[kTroopRarity]->SetTextByKey(rarity);
    if (mTroopTexts[kTroopSpecial])
        mTroopTexts[kTroopSpecial]->SetTextByKey(special);
}

// Turns a table cell into an entry of mDisplay and shows its card. Picking the same cell again
// does nothing, which saves loading the viewer anew.
void CCardManagement::SelectCell(int32_t column, int32_t row)
{
    if (column == sLastCell[0] && row == sLastCell[1])
        return;
    const int32_t index = column + row * kColumns;
    const auto count = static_cast<int32_t>(mDisplay.size());
    if (count == 0)
        return;
    if (index < 0 || index >= count)
    {
        // An empty cell past the last card picks the last card.
        const int32_t last = count - 1;
        if (mTable)
            mTable->SetSelection(last % kColumns, last / kColumns, nullptr);
        // Goes one level deep at most, because the last card's index is in range. If that card is
        // already the one picked, the call ends at the first test.
        SelectCell(last % kColumns, last / kColumns);
        return;
    }
    mSelectedIndex = index;
    mShownCardType = mDisplay[static_cast<size_t>(index)];
    EnsureVisible();
    // Remembered only for a cell that holds a card, so an empty cell picked twice is sent to the
    // last card both times.
    sLastCell[0] = static_cast<int16_t>(column);
    sLastCell[1] = static_cast<int16_t>(row);
    ShowCard();
}

// Returns 1 for what it has dealt with. The row buttons scroll and are then passed on to the base
// class as well.
int CCardManagement::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdCellPicked:
        if (const auto* cell = static_cast<const WTableSelection*>(ioParam))
            SelectCell(cell->mColumn, cell->mRow);
        return 1;
    // Taken without any effect, so it does not reach the base class.
    case kCmdAccept:
        return 1;
    case kCmdRowUp:
    case kCmdRowDown:
        ScrollTo(mFirstRow + (command == kCmdRowUp ? -1 : 1));
        break;
    case kCmdToggle:
    {
        // A toggle carries a pointer to the id of the pressed box; null is read as id 0.
        const int32_t id = ioParam ? *static_cast<const int32_t*>(ioParam) : 0;
        const auto found = std::find(kFilterIds.begin(), kFilterIds.end(), id);
        if (found == kFilterIds.end())
        {
            Assert("0");
            return 1;
        }
        const auto filter = static_cast<size_t>(found - kFilterIds.begin());
        mFilterChecked[filter] = !mFilterChecked[filter];
        if (mFilterBoxes[filter])
            mFilterBoxes[filter]->SetSelected(mFilterChecked[filter]);
        // After a filter change the same cell can hold another card. Without this reset,
        // SelectCell would ignore a click on it.
        sLastCell[0] = sLastCell[1] = -1;
        ApplyFilter();
        return 1;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// Takes the slider's whole message range but acts only on the value message, and only when the
// value differs from the row already shown.
void CCardManagement::ListenToMessage(int message, void* ioParam)
{
    if (message < kSliderMessage || message > kLastSliderMessage)
        return;
    if (mSlider == nullptr)
    {
        Assert("mCardSelectSlider");
        return;
    }
    if (message == kSliderMessage && mSlider->GetValue() != mFirstRow)
        ScrollTo(mSlider->GetValue());
    (void)ioParam;
}

// Up and down scroll by one row. The wheel goes to the table if that is active, otherwise to the
// viewer under the pointer, and is used up even when neither takes it.
int CCardManagement::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputNavigation && (data.mCode == kNavUp || data.mCode == kNavDown))
    {
        ScrollTo(mFirstRow + (data.mCode == kNavUp ? -1 : 1));
        return 1;
    }
    if (type == kInputWheel)
    {
        if (mTable && mTable->IsTableActive())
        {
            // Subtracted, so a positive wheel step moves towards the first row, as the up key
            // does.
            ScrollTo(mFirstRow - data.mCode);
            return 1;
        }
        if (mViewer.IsPointerOver())
            mViewer.Zoom(data.mCode);
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

// mLoadStage goes from 0 through 1 to 2 and never back, so the loading screen and the preload
// happen once for each screen.
void CCardManagement::Update()
{
    if (mLoadStage == 0)
    {
        // The loading screen's frames call this again: that call preloads.
        mLoadStage = 1;
        // Reset before the screen runs, because a state of 2 is what ends it.
        gConnectState = CConnectingScreen::kStateIdle;
        CConnectingScreen::Run(kLoadingTitle, true);
    }
    else if (mLoadStage == 1)
    {
        // Marked first: the frames the preload pumps call this again.
        mLoadStage = 2;
        PreloadMapSets();
        gConnectState = 2; // ends the loading screen with 900
    }
    WMenuScreen::Update();
}

// Loads the mapsets with a callback that draws frames in between, so the loading screen keeps
// moving. The callback in place before is put back, or later loads would go on drawing frames.
void CCardManagement::PreloadMapSets()
{
    const WFile::LoadCallback previous = WFile::GetLoadCallback();
    WFile::SetLoadCallback(&CCardManagement::PumpDuringLoad);
    for (const char* name : kPreloadMapSets)
        WEventMap::LoadMapSet(name, false);
    WFile::SetLoadCallback(previous);
}

// Called for file loads and draws a frame now and then. From a counter of 0 the first five calls
// only count and the sixth draws; the reset to 1 then makes every fifth call draw.
void CCardManagement::PumpDuringLoad()
{
    static bool running = false;
    if (sPumpCounter < kPumpLoads)
    {
        ++sPumpCounter;
        return;
    }
    // Reset before the frame, and no frame inside the frame: the frame's own loads come back here.
    sPumpCounter = 1;
    // The counter has been reset by now, so loads made inside a frame are still counted, but they
    // cannot start a second frame within it.
    if (running)
        return;
    running = true;
    RunFrame();
    running = false;
}
