/*
 * Runs the dialog that lists the units of the nation's current territory and lets the player
 * filter, sort, inspect, create, modify, transfer and disband them. BuildUnitList turns the
 * territory's unit vector into a sorted list of indexes, RebuildRows makes table rows of it, and
 * SelectRow carries a choice on to the info pane and the slider. Server replies enter through
 * OnNetMessage and run the same rebuild. Indexes go stale when the vector changes, so a selection
 * is carried over a refresh by unit id. mQuietTable mutes the table's selection messages during a
 * rebuild, and mNewUnitPending holds back commands while a new unit's sheet is open.
 */
#include "source/gameiface/CUnitManageDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Structure/WApplication.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameLabels.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CCreateUnitDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CModifyUnitDialog.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/gameiface/UnitStatRows.h"
#include "source/gameiface/UnitStatText.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/Factions.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

// Lives outside the dialog, so the chosen order outlasts it. It should be one of the comparers in
// kSortOrders, since SortIndex finds the label and the next order by comparing these pointers.
UnitCompare gUnitSortOrder = CompareUnitsByName;

namespace
{
constexpr int32_t kKeepType = 6;
constexpr int kCmdCode = 1051;
constexpr int kCmdItem = 1102;
constexpr int kCmdTransfer = 2102;
constexpr int kCmdScrollUp = 1020;
constexpr int kCmdScrollDown = 1021;

struct SortOrder
{
    UnitCompare compare;
    const char* label;
};
constexpr SortOrder kSortOrders[] = {{CompareUnitsByName, "$Army Management.Unit Name"},
                                     {CompareUnitsByLevel, "$.General.Common.Level"},
                                     {CompareUnitsByCardType, "$Army Management.Card Type"},
                                     {CompareUnitsById, "$Common.Date Created"}};

// A comparer that is not in the table gives 0, the entry for names.
size_t SortIndex()
{
    for (size_t i = 0; i < std::size(kSortOrders); ++i)
        if (kSortOrders[i].compare == gUnitSortOrder)
            return i;
    return 0;
}

// A key with its whole path ("$General.Common.Level", "$Gui.Common.Cancel").
std::u16string Localised(std::string_view key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    return text;
}

// A key as the interface's text boxes resolve it (card names).
std::u16string LocalisedInGui(std::string_view key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text, gTextDatabase.FindFile("Gui"));
    return text;
}

std::u16string Number(int32_t value)
{
    return NetUtf8ToWide(std::to_string(value));
}

// Null when no card list is loaded, so callers test the result before they use it.
const CARDDEF* CardOf(const UnitInfo& unit)
{
    return gCardList != nullptr ? gCardList->GetCard(unit.cardType) : nullptr;
}

// Null outside the domain mode, and also when the mode's HUD is of another class.
CDomainHud* Hud()
{
    CVeskDomain* const mode = CVeskDomain::Current();
    return mode != nullptr ? dynamic_cast<CDomainHud*>(mode->GetHud()) : nullptr;
}

// For boxes the layout must have: a missing one raises an assertion. SetPaneText is the variant
// that passes over a missing box in silence.
void SetWide(WGraphicGroup* group, int32_t id, const std::u16string& text)
{
    if (auto* const box = group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr)
        box->SetTextW(text.c_str());
    else
        WASSERT_TEXT(false, "textBox");
}

void Hide(WGraphicGroup* group, int32_t id)
{
    WGraphic* const panel = group != nullptr ? group->FindByID(id) : nullptr;
    WASSERT_TEXT(panel != nullptr, "panel");
    if (panel != nullptr)
        panel->SetVisible(false);
}
} // namespace

// Ignores case and stops at the terminator or at kUnitNameLength, so a name that fills its array
// is compared without reading past it. "Abe" comes before "abel", because the terminator is less
// than 'l'. Equal names give false both ways, as std::sort requires.
bool CompareUnitsByName(const UnitInfo& a, const UnitInfo& b)
{
    for (size_t i = 0; i < kUnitNameLength; ++i)
    {
        const auto x = static_cast<char16_t>(std::towlower(a.name[i]));
        const auto y = static_cast<char16_t>(std::towlower(b.name[i]));
        if (x != y)
            return x < y;
        if (x == 0)
            return false;
    }
    return false;
}

// The highest experience comes first; the level field itself plays no part.
bool CompareUnitsByLevel(const UnitInfo& a, const UnitInfo& b)
{
    return a.experience > b.experience;
}

bool CompareUnitsByCardType(const UnitInfo& a, const UnitInfo& b)
{
    return a.cardType < b.cardType;
}

// Compared without sign, so a negative id sorts behind the positive ones: -1 counts as 4294967295.
bool CompareUnitsById(const UnitInfo& a, const UnitInfo& b)
{
    return static_cast<uint32_t>(a.unitId) < static_cast<uint32_t>(b.unitId);
}

// The nation is taken once, here, and may be null when no domain mode is running; Units() then
// returns null and the list stays empty.
CUnitManageDialog::CUnitManageDialog(WGraphicGroup* parent) : WMenuScreen(parent)
{
    CVeskDomain* const mode = CVeskDomain::Current();
    mNation = mode != nullptr ? mode->GetNation() : nullptr;
    WASSERT_TEXT(gTroopPictures != nullptr, "gTroopGraphicsList");
}

CUnitManageDialog::~CUnitManageDialog() = default;

// The most a unit can hold. For a spell this is the rank in the last entry of its rank table, or 1
// without a table. For troops it is the smaller of what the cost allows and the copies at hand,
// where the unit's own troops count as available: 3 free copies and 4 in the unit allow 7 at most.
int32_t CUnitManageDialog::MaxTroops(const UnitInfo& unit, const CARDDEF& card, int32_t freeCopies)
{
    if (IsSpellCard(card))
        return card.numSpellRanks > 0 && card.spellRanks.Get() != nullptr ? card.spellRanks.Get()[card.numSpellRanks - 1].rank : 1;
    // A card without a cost is held to one troop, which also avoids a division by zero.
    const int32_t most = card.CPCost != 0 ? kMaxTroopsPerUnit / card.CPCost : 1;
    const int32_t troops = std::min(most, freeCopies + unit.troopCount);
    return troops < 1 ? 0 : troops;
}

// For a spell, troopCount is the rank and each rank above the first adds one point: rank 3 of a
// card costing 4 comes to the base plus 6. For troops the cost counts per head: 6 troops at 4 come
// to the base plus 24.
int32_t CUnitManageDialog::UnitCP(const UnitInfo& unit, const CARDDEF& card)
{
    if (IsSpellCard(card))
        return kUnitBaseCP + unit.troopCount + card.CPCost - 1;
    return kUnitBaseCP + unit.troopCount * card.CPCost;
}

// Points at the nation's own vector, not at a copy, so changes to the nation show through it and
// can invalidate pointers to its elements.
std::vector<UnitInfo>* CUnitManageDialog::Units()
{
    if (mNation == nullptr || mNation->GetNation() == nullptr)
        return nullptr;
    return &mNation->GetNation()->mTerritories[mNation->GetCurrentTerritory()].units;
}

// Goes from table row to stored index to unit. Both steps are checked, because the vector may have
// shrunk since the list was built. A row of -1 gives null, so callers can pass mSelectedRow as it
// is.
UnitInfo* CUnitManageDialog::UnitAt(int32_t listed)
{
    std::vector<UnitInfo>* const units = Units();
    if (units == nullptr || listed < 0 || static_cast<size_t>(listed) >= mListedUnits.size())
        return nullptr;
    const auto index = static_cast<size_t>(mListedUnits[static_cast<size_t>(listed)]);
    return index < units->size() ? &(*units)[index] : nullptr;
}

int32_t CUnitManageDialog::RowOfUnitId(int32_t unitId) const
{
    auto* const self = const_cast<CUnitManageDialog*>(this);
    for (size_t row = 0; row < mListedUnits.size(); ++row)
        if (const UnitInfo* const unit = self->UnitAt(static_cast<int32_t>(row)); unit != nullptr && unit->unitId == unitId)
            return static_cast<int32_t>(row);
    return -1;
}

// The slider, the table and the viewer have to be found before SetFilterFlags runs, since that
// call builds the first list and fills all three.
void CUnitManageDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (auto* const territory = dynamic_cast<WTextBox*>(FindChildByID('tert')))
        territory->SetTextByKey(GetTerritoryName(mNation != nullptr ? mNation->GetCurrentTerritory() : 0));
    else
        WASSERT_TEXT(false, "territoryText");
    auto* const container = dynamic_cast<WGraphicGroup*>(FindChildByID('slct'));
    WASSERT_TEXT(container != nullptr, "container");
    mUnitSlider = container != nullptr ? dynamic_cast<WSlider*>(container->FindByID('scon')) : nullptr;
    WASSERT_TEXT(mUnitSlider != nullptr, "mUnitSlider");
    if (mUnitSlider != nullptr)
    {
        mUnitSlider->SetSuperCommander(this);
        // Left empty until UpdateRowMetrics knows how far the rows reach past the view.
        mUnitSlider->SetRange(0, 0);
        // The slider reports its moves under this message, which ListenToMessage picks up.
        mUnitSlider->SetValueMessage(kSliderMessage);
        mUnitSlider->AddListener(this);
    }
    if (WGraphic* const fill = container != nullptr ? container->FindByID('sfil') : nullptr)
        fill->SetVisible(false);
    for (const int32_t label : {'slab', 'slla', 'shla'})
        if (auto* const text = container != nullptr ? dynamic_cast<WTextBox*>(container->FindByID(label)) : nullptr)
            text->SetTextA("");
    mTable = dynamic_cast<WTable*>(FindChildByID('thtb'));
    WASSERT_TEXT(mTable != nullptr, "mTable");
    if (mTable != nullptr)
        mTable->Clear();
    auto* const viewer = dynamic_cast<WGraphic2D*>(FindChildByID('uvid'));
    WASSERT_TEXT(viewer != nullptr, "viewer");
    if (viewer != nullptr)
    {
        viewer->SetVisible(true);
        mViewer.SetUp(viewer, 1.0f);
    }
    // Applying the current flags again sets the toggles, builds the rows and writes the total in
    // one go.
    SetFilterFlags(mFilterFlags);
    RefreshCPText();
    RefreshButtons();
    RefreshButtons();
    gTutorialTips.ShowTip("unit_management");
}

// Stores positions in the territory's vector, so the list is valid only until that vector changes.
// Units whose card is unknown are left out, which lets the row builder count on a card.
void CUnitManageDialog::BuildUnitList()
{
    mListedUnits.clear();
    std::vector<UnitInfo>* const units = Units();
    if (units == nullptr)
        return;
    const CardArmy& cards = mNation->GetNation()->mCards;
    for (size_t i = 0; i < units->size(); ++i)
    {
        const UnitInfo& unit = (*units)[i];
        const CARDDEF* const card = CardOf(unit);
        if (card == nullptr)
            continue;
        const bool spell = IsSpellCard(*card);
        // A set bit hides its kind: full units, troops or spells. With both the troop and the
        // spell bit set, nothing is listed.
        if (((mFilterFlags & kFilterFull) != 0 && unit.troopCount >= MaxTroops(unit, *card, cards.GetUnassigned(unit.cardType))) ||
            ((mFilterFlags & kFilterTroops) != 0 && !spell) || ((mFilterFlags & kFilterSpells) != 0 && spell))
            continue;
        mListedUnits.push_back(static_cast<int32_t>(i));
    }
    // Sorts the indexes and leaves the nation's own order alone. std::sort is not stable, so units
    // that compare equal may end up in either order.
    std::sort(mListedUnits.begin(), mListedUnits.end(),
              [units](int32_t a, int32_t b) { return gUnitSortOrder((*units)[static_cast<size_t>(a)], (*units)[static_cast<size_t>(b)]); });
    if (auto* const sort = dynamic_cast<WTextButton*>(FindChildByID('sbtx')))
        sort->SetTextByKey(kSortOrders[SortIndex()].label);
}

// Loads the row layout, fills it in and hands it to the table as the cell of `row`. The result is
// the row's height, or 0 when the layout or the card is missing, in which case no cell is set.
float CUnitManageDialog::BuildUnitRow(const UnitInfo& unit, int row)
{
    auto* const owner = mTable != nullptr ? dynamic_cast<WGraphic2DGroup*>(mTable->GetOwner()) : nullptr;
    WGraphic2D* const pane = owner != nullptr ? WMenuScreen::LoadPanes(kRowLayout, owner, this) : nullptr;
    if (pane == nullptr)
    {
        WASSERT_TEXT(false, "rowData");
        return 0.0f;
    }
    // The layout was loaded as a child of the table's owner. It is detached here because it
    // becomes a table cell further down.
    owner->RemoveChild(pane);
    const CARDDEF* const card = CardOf(unit);
    if (card == nullptr)
    {
        WASSERT_TEXT(false, "card");
        // The pane has been detached and is not in the table yet, so it must be deleted on this
        // way out or it would leak.
        delete pane;
        return 0.0f;
    }
    auto* const group = dynamic_cast<WGraphicGroup*>(pane);
    const bool spell = IsSpellCard(*card);
    std::u16string name(unit.name, std::find(unit.name, unit.name + kUnitNameLength, u'\0'));
    if (spell && unit.troopCount > 0)
        name += u" (" + Localised("$General.Common.Rank") + u" " + Number(unit.troopCount) + u")";
    SetWide(group, 'trnm', name);
    std::u16string points;
    gTextDatabase.LocalizeWithValue("$General.Common.Num CP", CTextParam("number", CParamValue::FromInt(UnitCP(unit, *card))), points);
    SetWide(group, 'ucdn', points);
    // Levels are stored from 0 and shown from 1.
    SetWide(group, 'lvdp', Localised("$General.Common.Level") + u" " + Number(unit.level + 1));
    // The ability of the rank held.
    {
        const SpellRankValues held(*card, unit.troopCount);
        const std::u16string description = Localised(held.effect != nullptr ? held.effect : "");
        std::u16string ability;
        gTextDatabase.LocalizeWithParams(
            "$Gui.Army Management.Unit Row Spell Description", ability,
            {CTextParam("warmup", CParamValue::FromInt(held.coolUp)),
             CTextParam("cast cost", CParamValue::FromInt(static_cast<int32_t>(held.cost))),
             CTextParam("spell description", CParamValue(std::u16string_view(description)))});
        SetWide(group, 'sidt', ability);
    }

    // The experience each level starts at, from 0 up to the server's cap and never past 99.
    // Without server values only level 0 is in the table, and a negative cap leaves it empty, so
    // the bar is skipped.
    const std::vector<int32_t> levels = [] {
        std::vector<int32_t> table;
        const int32_t cap = gDomainServerValues != nullptr ? std::min(gDomainServerValues->UnitMaxLevel, 99) : 0;
        for (int32_t level = 0; level <= cap; ++level)
            table.push_back(GetUnitXPForLevel(level));
        return table;
    }();
    if (!levels.empty())
    {
        const int32_t top = static_cast<int32_t>(levels.size()) - 1;
        // The bar covers the current level only, while the text shows totals. If this level starts
        // at 100 and the next at 250, 180 experience fills 80 of 150 and reads 180/250. At the top
        // level both lookups clamp to the same entry and the bar's range is 0.
        const int32_t next = levels[static_cast<size_t>(std::clamp(unit.level + 1, 0, top))];
        const int32_t base = levels[static_cast<size_t>(std::clamp(unit.level, 0, top))];
        const int32_t shown = std::min(static_cast<int32_t>(unit.experience), next);
        if (auto* const bar = dynamic_cast<WFillBar*>(group->FindByID('expb')))
            bar->SetValues(std::max(next - base, 0), std::max(shown - base, 0), false);
        SetWide(group, 'expd', Number(shown) + u"/" + Number(next) + u" " + Localised("$General.Common.XP"));
    }
    if (auto* const picture = dynamic_cast<WSprite*>(group->FindByID('up2d')))
    {
        const char* image = gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(unit.cardType) : nullptr;
        // A card without a picture of its own borrows the one of card type 0.
        if (image == nullptr && gTroopPictures != nullptr)
            image = gTroopPictures->FindTroopPicture(0);
        if (image != nullptr)
            picture->LoadImage(image);
        picture->SetSize(50.0f, 50.0f);
    }
    if (spell)
    {
        Hide(group, 'uilf');
        Hide(group, 'uiri');
    }
    else
    {
        SetWide(group, 'cpcd', Number(card->CPCost) + u" " + Localised("$General.Common.CP Each"));
        // Free copies are counted in full for each unit of the card. With 4 free, units of 2 and 3
        // troops show up to 6 and 7, though both draw on the same 4.
        const int32_t most = mNation != nullptr ? MaxTroops(unit, *card, mNation->GetNation()->mCards.GetUnassigned(unit.cardType)) : 0;
        SetWide(group, 'ucnt', LocalisedInGui(card->name.IsNull() ? "" : card->name.Get()) + u" " + Number(unit.troopCount) + u"/" + Number(most));
        Hide(group, 'silf');
    }
    // The row keeps its layout's height, which the table would otherwise lay it out to.
    const float height = pane->GetHeightf();
    mTable->SetRowHeight(row, height);
    mTable->SetGraphicCell(0, row, pane);
    return height;
}

void CUnitManageDialog::RefreshUnitList()
{
    // The nation's lists may have changed under the listed indexes: the selection is kept by id.
    const int32_t rememberedId = mSelectedRow >= 0 ? mSelectedUnitId : 0;
    const int32_t rememberedRow = mSelectedRow;
    RebuildRows();
    ReselectAfterReply(rememberedId, rememberedRow);
}

// Leaves mSelectedRow as it was, now possibly naming another unit or none, so the caller has to
// settle the selection next, through ReselectAfterReply or SelectRow.
void CUnitManageDialog::RebuildRows()
{
    BuildUnitList();
    if (mTable == nullptr)
        return;
    // Rebuilding the table moves its selection about; the caller chooses the row afterwards.
    mQuietTable = true;
    mTable->Clear();
    mTable->AddColumns(1);
    mTable->AddRows(static_cast<int>(mListedUnits.size()));
    for (size_t row = 0; row < mListedUnits.size(); ++row)
    {
        // UnitAt cannot return null here: the indexes were built from the same vector a moment
        // ago.
        const float height = BuildUnitRow(*UnitAt(static_cast<int32_t>(row)), static_cast<int>(row));
        mTable->SetRowHeight(static_cast<int>(row), height);
    }
    mTable->LayoutCells();
    if (auto* const view = dynamic_cast<WScrollView*>(FindChildByID('thct')))
        view->SetScrollOffset(0.0f, 0.0f);
    mSliderPosition = 0;
    mQuietTable = false;
    UpdateRowMetrics();
}

// Looks for the remembered unit first. If it is gone and the old row now lies past the end, the
// last row is taken: row 4 of 5, with one unit removed, becomes row 3. If the old row still lies
// inside the list, nothing stays selected. Pass id 0 to skip the search by id.
void CUnitManageDialog::ReselectAfterReply(int32_t rememberedId, int32_t rememberedRow)
{
    const int32_t count = static_cast<int32_t>(mListedUnits.size());
    int32_t row = rememberedId != 0 ? RowOfUnitId(rememberedId) : -1;
    if (row < 0 && rememberedRow >= count && count > 0)
        row = count - 1;
    mSelectedRow = -1;
    mSelectedUnitId = 0;
    if (row >= 0)
        SelectRow(row);
    else
    {
        int flags = 0;
        // Without this, clearing the table's selection could come back as a selection message and
        // run SelectRow in the middle of the reset.
        mQuietTable = true;
        if (mTable != nullptr)
            mTable->SetSelection(0, -1, &flags);
        mQuietTable = false;
        RefreshButtons();
        RefreshCPText();
        RefreshButtons();
        RefreshInfoPane();
    }
    UpdateScroll();
}

// Any row may be passed in. One outside the list becomes -1 with id 0, which empties the info pane
// and scrolls nothing.
void CUnitManageDialog::SelectRow(int32_t row)
{
    mSelectedRow = row >= 0 && static_cast<size_t>(row) < mListedUnits.size() ? row : -1;
    mSelectedUnitId = UnitAt(mSelectedRow) != nullptr ? UnitAt(mSelectedRow)->unitId : 0;
    // The table answers a selection with 801, which selects again: once is enough.
    int column = 0;
    int shown = -1;
    if (mTable != nullptr && mSelectedRow >= 0 && !(mTable->GetSelection(&column, &shown) && shown == mSelectedRow))
    {
        int flags = 0;
        mTable->SetSelection(0, mSelectedRow, &flags);
    }
    RefreshInfoPane();
    UpdateRowMetrics();
    auto* const view = dynamic_cast<WScrollView*>(FindChildByID('thct'));
    if (view != nullptr && mTable != nullptr && mSelectedRow >= 0)
    {
        mTable->ScrollToSelection(view);
        // Scroll offsets run negative and slider values positive: an offset of -120 is slider
        // position 120.
        mSliderPosition = static_cast<int32_t>(-view->GetScrollOffsetY());
        if (mUnitSlider != nullptr)
            mUnitSlider->SetValue(mSliderPosition);
    }
}

// Call this after the rows or their heights change. The slider's range is the part of the rows
// that does not fit, and the average height is the step of the scroll commands. Ten rows of 60 in
// a view of 400 give a range of 0 to 200 and a step of 60.
void CUnitManageDialog::UpdateRowMetrics()
{
    float total = 0.0f;
    const int rows = static_cast<int>(mListedUnits.size());
    for (int row = 0; row < rows && mTable != nullptr; ++row)
        total += mTable->GetRowHeight(row);
    mAverageRowHeight = rows > 0 ? static_cast<int32_t>(total / static_cast<float>(rows)) : 0;
    auto* const view = dynamic_cast<WScrollView*>(FindChildByID('thct'));
    WASSERT_TEXT(view != nullptr, "scrollView != NULL");
    if (mUnitSlider != nullptr)
    {
        const int32_t overhang = view != nullptr ? static_cast<int32_t>(total - view->GetHeightf()) : 0;
        mUnitSlider->SetRange(0, rows > 0 ? std::max(overhang, 0) : 0);
        if (rows == 0)
            mUnitSlider->SetValue(0);
    }
    UpdateScroll();
}

void CUnitManageDialog::UpdateScroll()
{
    // The scroll view is looked up only when 'slct' exists, because the last line of this method
    // uses 'slct' without testing it.
    auto* const view = dynamic_cast<WScrollView*>(FindChildByID('slct') != nullptr ? FindChildByID('thct') : nullptr);
    if (view == nullptr || mTable == nullptr)
        return;
    // Takes the first row's height for all rows, so the test for fitting relies on rows of equal
    // height.
    const float rows = static_cast<float>(mListedUnits.size()) * (mListedUnits.empty() ? 0.0f : mTable->GetRowHeight(0));
    const bool fits = view->GetHeightf() >= rows;
    // When everything fits the offset is forced to 0, whatever value the slider still holds, and
    // the slider's group is hidden below.
    view->SetScrollOffset(view->GetScrollOffsetX(), fits || mUnitSlider == nullptr ? 0.0f : -static_cast<float>(mUnitSlider->GetValue()));
    FindChildByID('slct')->SetVisible(!fits);
}

// Stores the territory's totals as well as showing them; RefreshButtons decides on mCPRemaining.
// Without a nation the old numbers stay.
void CUnitManageDialog::RefreshCPText()
{
    if (mNation == nullptr || mNation->GetNation() == nullptr)
        return;
    const TerritoryUnitSummary summary = mNation->GetTerritoryUnitSummary(mNation->GetCurrentTerritory());
    mCPCapacity = summary.capacity;
    mCPFieldable = summary.commandPoints;
    mCPUsed = summary.upkeep;
    mCPRemaining = summary.free;
    if (auto* const used = dynamic_cast<WTextBox*>(FindChildByID('TACP')))
        used->SetTextA((std::to_string(mCPUsed) + "/" + std::to_string(mCPCapacity) + " CP").c_str());
    if (auto* const fieldable = dynamic_cast<WTextBox*>(FindChildByID('FLCP')))
        fieldable->SetTextA((std::to_string(mCPFieldable) + " CP").c_str());
}

// Enables the unit buttons by the selection and the create button by what the nation can still
// afford and field. It does nothing once the screen is cleared.
void CUnitManageDialog::RefreshButtons()
{
    if (IsCleared())
        return;
    // Has to come first, since the test on the create button below needs the current free points.
    RefreshCPText();
    const bool selected = UnitAt(mSelectedRow) != nullptr;
    for (const int32_t id : {'dbbt', 'tubt', 'mdbt'})
        if (WGraphic* const button = FindChildByID(id))
            button->SetEnabled(selected);
    auto* const create = dynamic_cast<WGraphic2D*>(FindChildByID('cubt'));
    WASSERT_TEXT(create != nullptr, "button != NULL");
    if (create == nullptr || mNation == nullptr || mNation->GetNation() == nullptr)
        return;
    const std::vector<UnitInfo>* const units = Units();
    // Even the smallest unit costs the base points, so with fewer left no card could be fielded
    // and the search below is not needed.
    if ((units != nullptr && static_cast<int32_t>(units->size()) >= kMaxUnits) || mCPRemaining < kUnitBaseCP)
    {
        create->SetEnabled(false);
        create->SetHelpTextByKey("$Army Management.Tooltip: Max Units Reached");
        return;
    }
    const NationInfo& nation = *mNation->GetNation();
    const uint32_t factions = nation.mValue16;
    bool any = false;
    // One usable card is enough, so the loop ends at the first hit. It needs a copy that is in no
    // unit, a status other than not offered, and a faction bit in common with the nation: card
    // bits 6 and nation bits 4 share 4 and pass.
    for (int32_t type = 0; !any && gCardList != nullptr && type < gCardList->GetNumCardsLoaded(); ++type)
    {
        const CARDDEF* const card = gCardList->GetCard(type);
        any = card != nullptr && nation.mCards.GetUnassigned(type) > 0 && card->status != kCardStatusNotOffered &&
              (card->factions & factions) != 0;
    }
    create->SetEnabled(any);
}

// Troops and spells have separate panes inside the same container, so each branch hides the
// other's pane before showing its own. Without a selected unit the container is hidden and the
// viewer emptied.
void CUnitManageDialog::RefreshInfoPane()
{
    const UnitInfo* const unit = UnitAt(mSelectedRow);
    const CARDDEF* const card = unit != nullptr ? CardOf(*unit) : nullptr;
    WGraphic* const container = FindChildByID('Card');
    WASSERT_TEXT(container != nullptr, "cardContainer");
    if (container != nullptr)
        container->SetVisible(card != nullptr);
    if (card == nullptr)
    {
        mViewer.ShowUnit(nullptr);
        return;
    }
    std::u16string cpLine;
    // This is the cost on the card, not the points of the whole unit that the row shows.
    gTextDatabase.LocalizeWithParams("$General.Common.Num CP", cpLine, {CTextParam("number", CParamValue::FromInt(card->CPCost))});
    if (IsSpellCard(*card))
    {
        if (WGraphic* const troops = FindChildByID('Tsci'))
            troops->SetVisible(false);
        auto* const pane = dynamic_cast<WGraphicGroup*>(FindChildByID('Ssci'));
        WASSERT_TEXT(pane != nullptr, "infoPane");
        if (pane != nullptr)
            dynamic_cast<WGraphic*>(pane)->SetVisible(true);
        // A spell unit keeps its rank in troopCount, and the values shown are those of that rank.
        const SpellRankValues held(*card, unit->troopCount);
        SetTextboxInt(this, 'swud', held.coolUp, pane);
        SetTextboxInt(this, 'sdud', held.duration, pane);
        SetTextboxInt(this, 'saed', held.area, pane);
        SetPaneText(pane, 'sdid', itemdisplay::Localised(held.effect != nullptr ? held.effect : ""));
        SetTextboxInt(this, 'sgfd', static_cast<int32_t>(held.cost), pane);
        SetPaneText(this, 'ucdp', cpLine + u"\n" + itemdisplay::Localised("$.General.Stats.Spell"));
        mViewer.ShowUnit(card);
    }
    else
    {
        if (WGraphic* const spells = FindChildByID('Ssci'))
            spells->SetVisible(false);
        auto* const pane = dynamic_cast<WGraphicGroup*>(FindChildByID('Tsci'));
        WASSERT_TEXT(pane != nullptr, "infoPane");
        if (pane != nullptr)
            dynamic_cast<WGraphic*>(pane)->SetVisible(true);
        float effects[unitstats::kEffectCount] = {};
        // An item is made of the first three words; the fourth goes to the viewer as a separate
        // argument.
        const Item weapon{static_cast<uint16_t>(unit->weapon[0]), static_cast<uint16_t>(unit->weapon[1]),
                          static_cast<uint16_t>(unit->weapon[2])};
        const Item armour{static_cast<uint16_t>(unit->armour[0]), static_cast<uint16_t>(unit->armour[1]),
                          static_cast<uint16_t>(unit->armour[2])};
        // A piece counts only if the card's class can use it and its second word is not negative.
        // Otherwise it adds nothing to the stats and the viewer gets null for it.
        const bool hasWeapon = (card->flagsTroops & unitstats::kWeaponClasses) != 0 && unit->weapon[1] >= 0;
        const bool hasArmour = (card->flagsTroops & unitstats::kArmourClasses) != 0 && unit->armour[1] >= 0;
        // The two pieces add up stat by stat: 2.0 from the weapon and 1.5 from the armour give
        // 3.5.
        for (int i = 0; i < unitstats::kEffectCount; ++i)
            effects[i] = (hasWeapon ? unit->weaponTotals[i] : 0.0f) + (hasArmour ? unit->armourTotals[i] : 0.0f);
        static constexpr unitstats::StatNames kNames = {
            "$General.Stats.Hitpoints",     "$.General.Stats.Stamina", "$.General.Stats.Morale",
            "$.General.Stats.Attack Rating", "$.General.Stats.Defense Rating", "$.General.Stats.Range",
            "$.General.Stats.Speed",         "$.General.Stats.Attacks Per Second"};
        unitstats::FillTroopStats(this, pane, *card, unit->level, effects, kNames);
        std::u16string race;
        std::u16string type;
        GetRaceLabel(*card, race);
        GetUnitTypeLabel(*card, type, u"\n");
        SetPaneText(this, 'ucdp', cpLine + u"\n" + race + u"\n" + type);
        if (pane != nullptr && pane->FindByID('spad') != nullptr)
            SetPaneText(pane, 'spad', itemdisplay::Localised(card->displayEffectText.Get() != nullptr ? card->displayEffectText.Get() : ""));
        mViewer.ShowUnit(card, hasWeapon ? &weapon : nullptr, hasArmour ? &armour : nullptr,
                         static_cast<uint16_t>(unit->weapon[3]), static_cast<uint16_t>(unit->armour[3]));
    }
    ShowCardBadges(*card);
}

// A missing group or box is passed over without an assertion, so panes that lack a field can still
// be filled.
void CUnitManageDialog::SetPaneText(WGraphicGroup* where, int32_t id, const std::u16string& text)
{
    auto* const box = where != nullptr ? dynamic_cast<WTextBox*>(where->FindByID(id)) : nullptr;
    if (box != nullptr)
        box->SetTextW(text.c_str());
}

void CUnitManageDialog::ShowCardBadges(const CARDDEF& card)
{
    auto* const name = dynamic_cast<WTextBox*>(FindChildByID('nmtx'));
    WASSERT_TEXT(name != nullptr, "texbox = SetTextbox('nmtx', card->name)");
    if (name != nullptr)
        name->SetTextW(itemdisplay::Localised(card.name.Get() != nullptr ? card.name.Get() : "").c_str());
    const cardinfo::RarityLook rarity = cardinfo::RarityOf(card.rarity, card.tierCode);
    SetPaneText(this, 'rard', rarity.key != nullptr && rarity.key[0] != '\0' ? itemdisplay::Localised(rarity.key) : u"");
    // Rarity 6 gets the ultra badge, and so does rarity 5 with tier code 53. Rarity 5 with another
    // code gets the rare badge, and the remaining rarities get none.
    const bool ultra = card.rarity == 6 || (card.rarity == 5 && card.tierCode == 53);
    const char* const badge = ultra ? "gui/general/card_ultra_rare_sm" : card.rarity == 5 ? "gui/general/card_rare_sm" : nullptr;
    if (auto* const sprite = dynamic_cast<WSprite*>(FindChildByID('rbdc')))
    {
        // Released even when no new badge follows; otherwise the previous card's badge would stay
        // on screen.
        sprite->ReleaseImage();
        if (badge != nullptr)
            sprite->LoadImage(badge);
    }
    // The order matters: a card of several factions, but not all of them, shows the first entry it
    // matches, so light wins over nature.
    static constexpr std::pair<uint32_t, const char*> kFactionBadges[] = {
        {kFactionLight, "gui/general/card_light_sm.spa"},       {kFactionNature, "gui/general/card_nature_sm.spa"},
        {kFactionMagic, "gui/general/card_magic_sm.spa"},       {kFactionWar, "gui/general/card_war_sm.spa"},
        {kFactionMachines, "gui/general/card_machines_sm.spa"}, {kFactionUndead, "gui/general/card_undead_sm.spa"}};
    const char* faction = nullptr;
    // Tested before the table, because a card with every bit would match its first entry and show
    // as light.
    if ((card.factions & kFactionMask) == kFactionMask)
        faction = "gui/general/card_neutral_sm.spa";
    else
        for (const auto& [bit, image] : kFactionBadges)
            if ((card.factions & bit) != 0)
            {
                faction = image;
                break;
            }
    if (auto* const sprite = dynamic_cast<WSprite*>(FindChildByID('gbdc')))
    {
        sprite->ReleaseImage();
        if (faction != nullptr)
            sprite->LoadImage(faction);
    }
}

// The one place that changes the filter. The toggles are set from the flags rather than from the
// click, so they cannot drift apart from the list. The total counts the units left after
// filtering, so it is written after the rebuild.
void CUnitManageDialog::SetFilterFlags(uint32_t flags)
{
    mFilterFlags = flags;
    const std::pair<int32_t, uint32_t> toggles[] = {{'fFul', kFilterFull}, {'fTrp', kFilterTroops}, {'fSpl', kFilterSpells}};
    for (const auto& [id, bit] : toggles)
        if (WGraphic* const toggle = FindChildByID(id))
            toggle->SetSelected((flags & bit) != 0);
    RefreshUnitList();
    RefreshInfoPane();
    std::u16string total;
    gTextDatabase.LocalizeWithValue("$Gui.Common.Num Total",
                                    CTextParam("number", CParamValue::FromInt(static_cast<int32_t>(mListedUnits.size()))), total);
    if (auto* const text = dynamic_cast<WTextBox*>(FindChildByID('totd')))
        text->SetTextW(total.c_str());
}

int32_t CUnitManageDialog::ConfirmDisband(const UnitInfo& unit)
{
    std::u16string body;
    gTextDatabase.LocalizeWithValue("$Gui.Army Management.Disband Warning",
                                    CTextParam("unit", CParamValue(std::u16string_view(unit.name))), body);
    CMsgDialog box;
    return box.ShowWide(Localised("$Gui.Army Management.Disband").c_str(), body.c_str(),
                        Localised("$Gui.Army Management.Disband").c_str(), kCmdAccept,
                        Localised("$Gui.Common.Cancel").c_str(), kCmdCancel);
}

// Returns -1 when there is no screen manager, and the caller takes a negative result as no choice.
// `offered` is indexed by territory, so kMaxTerritories must not exceed its nine entries.
int32_t CUnitManageDialog::ChooseTerritory(const bool (&offered)[9])
{
    const auto* const app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* const manager = app != nullptr ? app->GetScreenManager() : nullptr;
    if (manager == nullptr)
        return -1;
    auto* const popup = new CTerritoryPopup(nullptr);
    for (int32_t territory = 0; territory < kMaxTerritories; ++territory)
        popup->SetOffered(territory, offered[territory] ? 1 : 0);
    return manager->ShowModal(kTerritoryLayout, popup, 0);
}

void CUnitManageDialog::ShowCreationError(const char* body)
{
    CMsgDialog box;
    box.Show("$Army Management.Unit Creation Error", body, "$Common.OK", kCmdAccept);
}

// Asks first, then passes the unit to the domain mode. The rows are not touched here; they are
// rebuilt when message 4016 arrives.
void CUnitManageDialog::Disband()
{
    UnitInfo* const unit = UnitAt(mSelectedRow);
    if (unit == nullptr)
        return;
    // The question runs whole frames: a reply may change the list meanwhile, so the unit is found
    // again by its id afterwards.
    const int32_t unitId = unit->unitId;
    if (ConfirmDisband(*unit) != kCmdAccept)
        return;
    CVeskDomain* const mode = CVeskDomain::Current();
    // Null when the unit went away while the question was open; nothing is sent then.
    UnitInfo* const still = mNation != nullptr ? mNation->FindUnit(unitId) : nullptr;
    if (mode != nullptr && still != nullptr)
        mode->DisbandUnit(*still);
}

// Like Disband, keeps the id across the modal popup and looks the unit up again, since the pointer
// may no longer be good when the popup closes.
void CUnitManageDialog::TransferSelectedUnit()
{
    UnitInfo* const unit = UnitAt(mSelectedRow);
    if (unit == nullptr || mNation == nullptr)
        return;
    const int32_t unitId = unit->unitId;
    // The initialiser sets entry 0 only and leaves the others false. Territory 0 is therefore
    // offered without a keep, and the loop decides the rest: with a keep in territory 2 alone, 0
    // and 2 can be chosen.
    bool offered[9] = {true};
    for (int32_t territory = 1; territory < kMaxTerritories; ++territory)
        offered[territory] = mNation->CountTerritoryBuildings(territory, kKeepType) > 0;
    const int32_t chosen = ChooseTerritory(offered);
    CVeskDomain* const mode = CVeskDomain::Current();
    UnitInfo* const still = mNation->FindUnit(unitId);
    if (chosen >= 0 && mode != nullptr && still != nullptr)
        mode->TransferUnit(*still, chosen);
}

void CUnitManageDialog::OpenCreatePopup()
{
    CDomainHud* const hud = Hud();
    if (hud == nullptr)
        return;
    if (WMenuScreen* const popup = LoadDialog(new CCreateUnitDialog(nullptr), CCreateUnitDialog::kLayout))
        hud->ShowDialog(popup, false);
}

// Opens the sheet for one of two units: the newest, when message 4014 has just set mNewUnit, or
// else the selected one.
void CUnitManageDialog::OpenModifyPopup()
{
    std::vector<UnitInfo>* const units = Units();
    UnitInfo* unit = nullptr;
    if (mNewUnit)
    {
        LogMessage("- New Unit\n");
        unit = units != nullptr && !units->empty() ? &units->back() : nullptr;
        // While this is set, HandleCommand refuses every command. So each way out of this method
        // that opens no sheet has to clear it again, or the dialog would stay deaf.
        mNewUnitPending = unit != nullptr;
        mNewUnitId = unit != nullptr ? unit->unitId : 0;
    }
    else
    {
        LogMessage("Modify Unit: [%d]=%d\n", mSelectedRow,
                   mSelectedRow >= 0 && static_cast<size_t>(mSelectedRow) < mListedUnits.size()
                       ? mListedUnits[static_cast<size_t>(mSelectedRow)]
                       : -1);
        unit = UnitAt(mSelectedRow);
    }
    // Used up here, so that the next 'MODU' goes back to the selected row.
    mNewUnit = false;
    const CARDDEF* const card = unit != nullptr ? CardOf(*unit) : nullptr;
    CDomainHud* const hud = Hud();
    if (card == nullptr || hud == nullptr)
    {
        mNewUnitPending = false;
        return;
    }
    const std::string name = NetWideToUtf8(std::u16string(unit->name, std::find(unit->name, unit->name + kUnitNameLength, u'\0')));
    LogMessage("- %s\n", name.c_str());
    // The sheet is told whether the unit is new, so mNewUnitPending must already have its final
    // value at this point.
    if (WMenuScreen* const sheet =
            LoadDialog(new CModifyUnitDialog(nullptr, *unit, mNewUnitPending), CModifyUnitDialog::LayoutFor(*card)))
    {
        LogMessage("Modify Unit Window Created\n");
        hud->ShowDialog(sheet, false);
    }
    else
        mNewUnitPending = false;
}

// Becoming visible again while mNewUnitPending is set is how the dialog learns that the new unit's
// sheet has closed. The HUD's last result then tells whether the unit is kept or withdrawn.
void CUnitManageDialog::SetVisible(bool visible)
{
    WMenuScreen::SetVisible(visible);
    if (!visible || !mNewUnitPending)
        return;
    // Cleared before anything else, because the HandleCommand call below would return at once with
    // it still set.
    mNewUnitPending = false;
    LogMessage("Modify Unit Window Destroyed\n");
    CDomainHud* const hud = Hud();
    const int32_t result = hud != nullptr ? hud->mLastDialogResult : 0;
    UnitInfo* const unit = mNation != nullptr ? mNation->FindUnit(mNewUnitId) : nullptr;
    if ((result == kCmdCode || result == kCmdCancel) && unit != nullptr)
    {
        // Backed out of the new unit: it goes, found by its id, and the create popup returns.
        const UnitInfo copy = *unit;
        // The copy has to be taken before this call: `unit` points into the nation's data, and
        // DisbandUnit still needs the unit after its removal.
        mNation->RemoveUnit(*unit);
        if (CVeskDomain* const mode = CVeskDomain::Current())
            mode->DisbandUnit(copy);
        uint32_t code = 'CUPU';
        HandleCommand(kCmdCode, &code);
        return;
    }
    RefreshUnitList();
    const int32_t row = RowOfUnitId(mNewUnitId);
    // The filter may hide the new unit, and then the first row is selected. With an empty list
    // SelectRow turns the 0 into no selection.
    SelectRow(row >= 0 ? row : 0);
}

// Buttons, table, keys and wheel all end up here, and some cases call it again with a code to
// share one path. It returns 0 without acting while the dialog is cleared or a new unit's sheet is
// open.
int CUnitManageDialog::HandleCommand(int command, void* ioParam)
{
    if (IsCleared() || mNewUnitPending)
        return 0;
    // Read as a code for each command that carries data, but meaningful only for kCmdCode and
    // kCmdItem; a selection change reads the same pointer as a WTableSelection.
    const uint32_t value = ioParam != nullptr ? *static_cast<const uint32_t*>(ioParam) : 0;
    switch (command)
    {
    case WTable::kCmdActivated:
    {
        uint32_t code = 'MODU';
        return HandleCommand(kCmdCode, &code);
    }
    case WTable::kCmdSelectionChanged:
    {
        // A rebuild moves the table's selection about; acting on that would overwrite the row that
        // the caller is about to restore.
        if (mQuietTable)
            return 1;
        const auto* const cell = static_cast<const WTableSelection*>(ioParam);
        SelectRow(cell != nullptr ? cell->mRow : -1);
        RefreshButtons();
        RefreshCPText();
        RefreshButtons();
        return 1;
    }
    case kCmdAccept:
    case kCmdCancel:
        ReportToSuper(command);
        return 1;
    case kCmdScrollUp:
    case kCmdScrollDown:
        if (mUnitSlider != nullptr)
        {
            // One step is an average row, clamped to the slider's range: from 180 with a step of
            // 60 and a maximum of 200, scrolling down stops at 200.
            const int32_t moved = mSliderPosition + (command == kCmdScrollUp ? -mAverageRowHeight : mAverageRowHeight);
            mSliderPosition = std::clamp(moved, mUnitSlider->GetMinimum(), mUnitSlider->GetMaximum());
            mUnitSlider->SetValue(mSliderPosition);
            UpdateScroll();
        }
        return 1;
    case kCmdCode:
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (ioParam == nullptr)
            return 1;
        switch (value)
        {
        case 'CUPU':
            OpenCreatePopup();
            return 1;
        case 'DUPU':
            Disband();
            return 1;
        case 'MODU':
            OpenModifyPopup();
            return 1;
        default:
            break;
        }
        // An unknown code goes on to the base class, whereas an unknown item below counts as
        // handled.
        break;
    case kCmdItem:
        switch (value)
        {
        case 'fFul':
            SetFilterFlags(mFilterFlags ^ kFilterFull);
            break;
        case 'fTrp':
            SetFilterFlags(mFilterFlags ^ kFilterTroops);
            break;
        case 'fSpl':
            SetFilterFlags(mFilterFlags ^ kFilterSpells);
            break;
        case 'sbtx':
            // Steps through the four orders and wraps: index 3 leads to (3 + 1) % 4 = 0. The
            // selected unit stays selected, since the refresh finds it by id.
            gUnitSortOrder = kSortOrders[(SortIndex() + 1) % std::size(kSortOrders)].compare;
            RefreshUnitList();
            break;
        default:
            break;
        }
        return 1;
    case kCmdTransfer:
        TransferSelectedUnit();
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// Adds a disband key and the wheel to the base class's input. While the dialog is cleared or waits
// for a new unit's sheet, the base class gets every event untouched.
int CUnitManageDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (IsCleared() || mNewUnitPending)
        return WMenuScreen::HandleInputEvent(type, data);
    // Acts on release, and through the 'DUPU' code, so the key asks the same question as the
    // command does.
    if (type == kInputKeyUp && (data.mCode == 8 || data.mCode == 127))
    {
        uint32_t code = 'DUPU';
        return HandleCommand(kCmdCode, &code);
    }
    // What lies under the mouse decides: over the table the wheel scrolls the rows, over the
    // viewer it zooms the model, and elsewhere the event falls through to the base class.
    if (type == kInputWheel && gInputHandler != nullptr)
    {
        float rect[4] = {};
        if (mTable != nullptr)
        {
            mTable->GetScreenRect(rect);
            // 1020 and 1021 are kCmdScrollUp and kCmdScrollDown; a positive wheel value scrolls
            // up.
            if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
                return HandleCommand(data.mCode > 0 ? 1020 : 1021, nullptr);
        }
        if (const WGraphic2D* const viewer = mViewer.GetPane())
        {
            viewer->GetScreenRect(rect);
            if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
            {
                mViewer.Zoom(data.mCode);
                return 1;
            }
        }
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

// Keeps mSliderPosition in step with the slider, so that the next scroll command starts from where
// the slider was left.
void CUnitManageDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kSliderMessage && mUnitSlider != nullptr)
    {
        mSliderPosition = mUnitSlider->GetValue();
        UpdateScroll();
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

// Handles the server's replies about units. Packets too short for the 4-byte id are dropped.
// Unlike the command and input handlers it does not test mNewUnitPending, so the rows are still
// refreshed while a new unit's sheet is open.
void CUnitManageDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t /*source*/)
{
    if (length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    switch (id)
    {
    case 4014:
    {
        gTutorialTips.ShowTip("unitbuilt");
        std::vector<UnitInfo>* const units = Units();
        // Takes the last unit of the territory as the one just built, so the nation's data must
        // have received it before this message is handled here.
        const UnitInfo* const newest = units != nullptr && !units->empty() ? &units->back() : nullptr;
        if (newest != nullptr && CardOf(*newest) != nullptr)
        {
            mNewUnit = true;
            uint32_t code = 'MODU';
            HandleCommand(kCmdCode, &code);
        }
        else
            WASSERT_TEXT(false, "card");
        break;
    }
    case 4015:
    {
        uint32_t code = 0;
        // The error code is optional in the packet. Without it the code stays 0, and just as for
        // any code other than 1 and 2, no message box appears.
        if (length >= 8)
            std::memcpy(&code, packet + 4, sizeof(code));
        if (code == 1)
            ShowCreationError("$Army Management.Creation Error");
        else if (code == 2)
            ShowCreationError("$Army Management.Creation Error Maxed");
        break;
    }
    case 4016:
    {
        CDomainHud* const hud = Hud();
        // The event is raised only while this dialog is on top, not when another one covers it.
        if (hud != nullptr && hud->GetTopDialog() == this)
            WEventMap::TriggerEvent(kEventDisbanded, nullptr, nullptr, -1, -1);
        // The disbanded unit is gone: the row rule alone decides the selection.
        const int32_t row = mSelectedRow;
        RebuildRows();
        ReselectAfterReply(0, row);
        break;
    }
    // These four replies need nothing beyond a rebuild, which keeps the selected unit by its id.
    case 4007:
    case 4017:
    case 4018:
    case 4019:
        RefreshUnitList();
        break;
    default:
        break;
    }
}
