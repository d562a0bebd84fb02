/*
 * Lists a nation's buildings one territory at a time, with health, upkeep and advice about
 * repairs. CollectRows runs once, when the screen loads, and fills a row list for each territory
 * together with the total damage and the advice flags. ShowTerritory draws the current list, and
 * paging and server messages draw again from the same rows. Table row i is always element i of the
 * sorted list, which is how a selection finds its building. The slider's value is the scroll
 * position and UpdateScroll moves the view to it.
 */
#include "source/gameiface/CStatusBuildingsDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int32_t kScrollViewId = 'scro';
constexpr int32_t kAdviceViewId = 'adsc';
// Size of the tally in CollectRows; a kind outside 0 to 63 is not counted there.
constexpr int32_t kKindCount = 64;
// In percent: a damaged building whose health is below this raises the ruin advice.
constexpr int32_t kRuinHealth = 20;
// Damage points that one builder is reckoned to cover.
constexpr int32_t kWorkersPerDamage = 100;

// The defaults double as the answer for an unknown type: an empty name, no full points and no
// upkeep. The name is only a pointer to the type's own text, not a copy.
struct TypeFigures
{
    const char* name = "";
    float full = 0.0f;
    float upkeep = 0.0f;
};

TypeFigures FiguresOf(int32_t type)
{
    TypeFigures figures;
    // The range is tested before the cast below: 127 is the most an int8_t can hold, and a larger
    // number would turn into another type's.
    if (gBuildingManager == nullptr || type < 0 || type > 127)
        return figures;
    const BuildingTypeInfo* const info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(type));
    if (info == nullptr)
        return figures;
    if (const char* const name = info->name.Get())
        figures.name = name;
    if (const BuildingStats* const stats = gBuildingManager->GetTypeStats(info))
    {
        figures.full = stats->fullHitPoints;
        figures.upkeep = stats->statusAmount;
    }
    return figures;
}

WTextBox* FindText(WGraphicGroup* group, int32_t id)
{
    return group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
}
} // namespace

CStatusBuildingsDialog::CStatusBuildingsDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

CStatusBuildingsDialog::~CStatusBuildingsDialog() = default;

// Folds several types into one, so that their intact buildings share a row: one each of 17, 18 and
// 19 becomes a single row with a count of 3. That row takes its name and upkeep from the type
// returned here.
int32_t CStatusBuildingsDialog::GroupKind(int32_t type)
{
    switch (type)
    {
    case 18:
    case 19:
        return 17;
    case 21:
    case 22:
        return 20;
    case 24:
    case 25:
        return 23;
    case 35:
    case 36:
        return 26;
    case 37:
    case 38:
        return 27;
    default:
        return type;
    }
}

// Damaged rows come first, and within the damaged and the undamaged the lowest health leads.
// Damage 5 at 80 percent therefore stands before damage 0 at 40 percent. Two equal rows give false
// both ways, which std::sort requires.
bool CStatusBuildingsDialog::CompareBuildingRows(const BuildingRow& x, const BuildingRow& y)
{
    if (x.damage != 0)
        return y.damage == 0 || x.health < y.health;
    return y.damage == 0 && x.health < y.health;
}

// Rebuilds the row lists, but only adds to mTotalDamage and mAdviceFlags, so the caller has to
// zero those two first. Without a nation the lists end up empty and no advice is raised.
void CStatusBuildingsDialog::CollectRows()
{
    CVeskDomain* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    NationInfo* const info = nation != nullptr ? nation->GetNation() : nullptr;
    bool building = false;
    for (int32_t territory = 0; territory < kMaxTerritories; ++territory)
    {
        std::vector<BuildingRow>& rows = mTerritoryRows[static_cast<size_t>(territory)];
        rows.clear();
        if (info == nullptr)
            continue;
        // Starts from zero for each territory, so intact buildings are grouped within their own
        // territory only.
        std::array<int32_t, kKindCount> kinds{};
        for (CBuilding& held : info->mTerritories[territory].buildings)
        {
            const BuildingInfo& record = held.GetInfo();
            const TypeFigures type = FiguresOf(record.type);
            // Undamaged buildings at full points are only counted here and get a shared row after
            // the loop. A damaged or unfinished one gets a row of its own.
            if (record.damage <= 0.0f && record.hitPoints >= type.full)
            {
                const int32_t kind = GroupKind(record.type);
                if (kind >= 0 && kind < kKindCount)
                    ++kinds[static_cast<size_t>(kind)];
                continue;
            }
            // Health is what remains of the full points: 150 hit points with 30 damage out of 200
            // give 60 percent. The same building also counts as unfinished, as 150 is below 200.
            BuildingRow row;
            row.name = type.name;
            // A type without full points counts as whole: no division by it.
            row.health = type.full > 0.0f
                             ? static_cast<int32_t>((record.hitPoints - record.damage) / type.full * 100.0f)
                             : 100;
            // The fraction is dropped, so damage of 0.5 is stored as 0 and the row sorts and is
            // coloured as undamaged.
            row.damage = static_cast<int32_t>(record.damage);
            row.unfinished = record.hitPoints < type.full;
            row.buildingId = record.id;
            // A building that is still going up adds nothing to the upkeep shown.
            row.upkeep = row.unfinished ? 0.0f : type.upkeep;
            mTotalDamage += row.damage;
            // Asks for real damage, so a building that is low only because it has just been
            // started does not raise the advice.
            if (record.damage > 0.0f && row.health < kRuinHealth)
                mAdviceFlags |= kAdviceRuin;
            building = building || row.unfinished;
            rows.push_back(row);
        }
        for (int32_t kind = 0; kind < kKindCount; ++kind)
        {
            const int32_t count = kinds[static_cast<size_t>(kind)];
            if (count <= 0)
                continue;
            const TypeFigures type = FiguresOf(kind);
            // One row for the whole group, with the upkeep multiplied: three at 2.5 give 7.5. It
            // stands for no single building, so buildingId keeps its default.
            rows.push_back({type.name, 100, 0, false, type.upkeep * static_cast<float>(count), count});
        }
    }
    const int32_t builders = info != nullptr ? info->mPeasantJobs[4] : 0;
    // Two builders cover 200 points, so 200 damage raises nothing and 201 does. Without damage the
    // test fails even with no builders.
    if (builders * kWorkersPerDamage < mTotalDamage)
        mAdviceFlags |= kAdviceRepairWorkers;
    if (building && builders == 0)
        mAdviceFlags |= kAdviceNoBuilders;
}

void CStatusBuildingsDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mAdvisorInfo.Load(kAdviceFile);
    WASSERT_TEXT(mAdvisorInfo.GetCount() == kAdviceCount, "mAdvisorInfo->count == MAXFLAGS");
    mTable = dynamic_cast<WTable*>(FindChildByID('tabl'));
    WASSERT_TEXT(mTable != nullptr, "mTable != NULL");
    mAdvisorTable = dynamic_cast<WTable*>(FindChildByID('adtb'));
    WASSERT_TEXT(mAdvisorTable != nullptr, "mAdvisorTable != NULL");
    // Advice lines are for reading only, so no selection is drawn.
    if (mAdvisorTable != nullptr)
        mAdvisorTable->SetDrawSelection(false);
    mTitle = dynamic_cast<WTextBox*>(FindChildByID('tert'));
    WASSERT_TEXT(mTitle != nullptr, "mTitle != NULL");
    mAdvisorParent = FindChildByID('advc');
    WASSERT_TEXT(mAdvisorParent != nullptr, "mAdvisorParent != NULL");

    // Zeroed before CollectRows, which adds to the damage and the flags and does not reset them.
    mShownTerritory = 0;
    mTotalDamage = 0;
    mAdviceFlags = 0;
    CollectRows();

    auto* const sliderGroup = dynamic_cast<WGraphicGroup*>(FindChildByID('slid'));
    mBuildingSlider = sliderGroup != nullptr ? dynamic_cast<WSlider*>(sliderGroup->FindByID('scon')) : nullptr;
    WASSERT_TEXT(mBuildingSlider != nullptr, "mBuildingSlider != NULL");
    if (mBuildingSlider != nullptr)
    {
        mBuildingSlider->SetSuperCommander(this);
        // Blanks the slider's two text labels.
        for (const int32_t label : {'slla', 'shla'})
            if (WTextBox* const text = FindText(sliderGroup, label))
                text->SetTextA("");
        // Only a starting state; ShowTerritory sets the real range from the rows.
        mBuildingSlider->SetRange(0, 0);
        mBuildingSlider->SetValue(0);
        mBuildingSlider->SetValueMessage(kSliderMessage);
        mBuildingSlider->AddListener(this);
    }
    // Comes after the table and the slider are bound, because it fills the one and sets the range
    // of the other.
    ShowTerritory();

    // The flags are complete since CollectRows, so the advice is filled in once here and does not
    // change with the territory shown.
    if (mAdvisorParent != nullptr)
        mAdvisorParent->SetVisible(mAdviceFlags != 0);
    if (mAdvisorTable != nullptr)
    {
        mAdvisorTable->AddColumns(1);
        mAdvisorInfo.FillTable(*mAdvisorTable, mAdviceFlags);
    }
    if (CVeskDomain* const mode = CVeskDomain::Current())
        gTutorialTips.ShowTip("status");
}

// Redraws everything that belongs to the shown territory: title, upkeep total, rows and slider.
// The list goes back to its top on each call.
void CStatusBuildingsDialog::ShowTerritory()
{
    if (mTitle != nullptr)
        mTitle->SetTextByKey(GetTerritoryName(mShownTerritory));
    std::vector<BuildingRow>& rows = mTerritoryRows[static_cast<size_t>(mShownTerritory)];
    // Sorts the stored list itself, not a copy, so that table rows and list elements keep the same
    // index. SelectedRow depends on this.
    std::sort(rows.begin(), rows.end(), CompareBuildingRows);
    float upkeep = 0.0f;
    for (const BuildingRow& row : rows)
        upkeep += row.upkeep;
    char text[32] = {};
    // The fraction is dropped from the sum, not from each part: two rows of 2.5 show 2 each but a
    // total of 5.
    std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(upkeep));
    if (WTextBox* const total = FindText(this, 'upkt'))
        total->SetTextA(text);
    if (mTable == nullptr)
        return;
    const int n = static_cast<int>(rows.size());
    mTable->Clear();
    mTable->AddColumns(1);
    mTable->AddRows(n);
    auto* const parent = dynamic_cast<WGraphic2DGroup*>(mTable->GetOwner());
    for (int i = 0; i < n; ++i)
    {
        const BuildingRow& row = rows[static_cast<size_t>(i)];
        // The pane is loaded under the table's owner and then taken out of it again, as it is to
        // sit in a table cell. Without that owner nothing is loaded, so the pane test below also
        // covers the parent.
        WGraphic2D* const pane = parent != nullptr ? WMenuScreen::LoadPanes(kRowLayout, parent, this) : nullptr;
        WASSERT_TEXT(pane != nullptr, "rowData != NULL");
        if (pane == nullptr)
            continue;
        parent->RemoveChild(pane);
        auto* const group = dynamic_cast<WGraphicGroup*>(pane);
        WTextBox* const name = FindText(group, 'bild');
        WASSERT_TEXT(name != nullptr, "textBox != NULL");
        // A single building shows just its localised name. A group is put together by hand, so a
        // count of 3 adds " x 3" after the name.
        if (name != nullptr && row.count == 1)
            name->SetTextByKey(row.name);
        else if (name != nullptr)
        {
            std::u16string localised;
            gTextDatabase.Localize(row.name, localised, gTextDatabase.FindFile("Gui"));
            name->SetTextW((localised + u" x " + NetUtf8ToWide(std::to_string(row.count))).c_str());
        }
        if (WTextBox* const upkeepText = FindText(group, 'upkp'))
            upkeepText->SetTextA(std::to_string(static_cast<int32_t>(row.upkeep)).c_str());
        auto* const bar = group != nullptr ? dynamic_cast<WFillBar*>(group->FindByID('hbar')) : nullptr;
        WASSERT_TEXT(bar != nullptr, "healthbar != NULL");
        if (bar != nullptr)
        {
            // One colour for each mix of unfinished and damaged, while the bar's length shows the
            // health out of 100.
            const uint32_t colour = row.unfinished ? (row.damage != 0 ? kUnfinishedDamagedColour : kUnfinishedColour)
                                                   : (row.damage != 0 ? kDamagedColour : kIntactColour);
            bar->SetValues(100, row.health, false);
            bar->SetValueColours(nullptr, &colour);
        }
        mTable->SetRowHeight(i, kRowHeight);
        mTable->SetGraphicCell(0, i, pane);
    }
    mTable->LayoutCells();
    mTable->SetVisible(true);
    auto* const view = dynamic_cast<WScrollView*>(FindChildByID(kScrollViewId));
    WASSERT_TEXT(view != nullptr, "scrollView != NULL");
    ResetScrollView();
    const float content = kRowHeight * static_cast<float>(n);
    // A missing view counts as fitting, which also keeps the range below from reading its height.
    // With content of 500 and a view of 300 the range is 0 to 200.
    const bool fits = view == nullptr || view->GetHeightf() >= content;
    if (mBuildingSlider != nullptr)
    {
        mBuildingSlider->SetRange(0, fits ? 0 : static_cast<int32_t>(content - view->GetHeightf()));
        mBuildingSlider->SetValue(0);
    }
    if (WGraphic* const sliderGroup = FindChildByID('bslg'))
        sliderGroup->SetVisible(!fits);
    UpdateScroll();
}

void CStatusBuildingsDialog::ResetScrollView()
{
    if (auto* const view = dynamic_cast<WScrollView*>(FindChildByID(kScrollViewId)))
        view->SetScrollOffset(0.0f, 0.0f);
}

// Moves the view to the slider's value and leaves the sideways offset as it is. The minus is there
// because scrolling down moves the content up.
void CStatusBuildingsDialog::UpdateScroll()
{
    auto* const view = dynamic_cast<WScrollView*>(FindChildByID(kScrollViewId));
    if (view != nullptr && mBuildingSlider != nullptr)
        view->SetScrollOffset(view->GetScrollOffsetX(), -static_cast<float>(mBuildingSlider->GetValue()));
}

void CStatusBuildingsDialog::StepTerritory(int step)
{
    const int32_t start = mShownTerritory;
    int32_t territory = start;
    for (int i = 0; i < kMaxTerritories; ++i)
    {
        // Adding kMaxTerritories keeps the result from going negative: one step back from
        // territory 0 lands on the last one.
        territory = (territory + step + kMaxTerritories) % kMaxTerritories;
        // Territories without rows are passed over. If no other one has any, the loop ends and the
        // shown territory stays.
        if (territory != start && !mTerritoryRows[static_cast<size_t>(territory)].empty())
        {
            mShownTerritory = territory;
            ShowTerritory();
            break;
        }
    }
    ResetScrollView();
}

// The selection must be the parameter of one of the table's commands, as it is cast unchecked. A
// null one, or a row outside the list, gives nullptr. The pointer leads into the stored list, so
// use it before the rows are sorted or collected again.
const CStatusBuildingsDialog::BuildingRow* CStatusBuildingsDialog::SelectedRow(const void* selection) const
{
    const auto* const cell = static_cast<const WTableSelection*>(selection);
    const std::vector<BuildingRow>& rows = GetShownRows();
    if (cell == nullptr || cell->mRow < 0 || static_cast<size_t>(cell->mRow) >= rows.size())
        return nullptr;
    return &rows[static_cast<size_t>(cell->mRow)];
}

int CStatusBuildingsDialog::HandleCommand(int command, void* ioParam)
{
    // Read as a number for the scroll commands only; the table's commands pass a WTableSelection
    // in the same parameter.
    const int32_t target = ioParam != nullptr && (command == kCmdScrollUp || command == kCmdScrollDown)
                               ? *static_cast<const int32_t*>(ioParam)
                               : 0;
    switch (command)
    {
    case kCmdPrevious:
    case kCmdNext:
        StepTerritory(command == kCmdNext ? 1 : -1);
        break;
    case kCmdScrollUp:
    case kCmdScrollDown:
        // The building list and the advice share the scroll commands, and the view's id in the
        // parameter tells which one is meant.
        if (target == kAdviceViewId)
            ScrollAdviceView(dynamic_cast<WScrollView*>(FindChildByID(kAdviceViewId)), mAdvisorTable,
                             command == kCmdScrollDown);
        else if (target == kScrollViewId && mBuildingSlider != nullptr && !GetShownRows().empty())
        {
            const int32_t moved = mBuildingSlider->GetValue() + (command == kCmdScrollDown ? kScrollStep : -kScrollStep);
            // Clamped, so a step near either end stops there.
            mBuildingSlider->SetValue(std::clamp(moved, mBuildingSlider->GetMinimum(), mBuildingSlider->GetMaximum()));
            UpdateScroll();
        }
        break;
    case WTable::kCmdSelectionChanged:
    {
        const BuildingRow* const row = SelectedRow(ioParam);
        // The view moves to the building only if its territory is the one the nation is in now.
        // Group rows have no building to go to.
        CVeskDomain* const mode = CVeskDomain::Current();
        // The building is found anew: one sold since the rows were collected is gone, and the
        // list it lived in may have moved another into its place.
        if (row != nullptr && row->buildingId >= 0 && mode != nullptr && mode->GetNation() != nullptr &&
            mode->GetNation()->GetCurrentTerritory() == mShownTerritory)
            if (CBuilding* const building = mode->GetNation()->FindBuilding(row->buildingId))
                mode->FocusBuilding(building, false);
        break;
    }
    case WTable::kCmdActivated:
    {
        const BuildingRow* const row = SelectedRow(ioParam);
        if (row != nullptr && row->buildingId >= 0)
        {
            // Runs the selection case first to focus the building, then cancels the dialog. The
            // return keeps the base from getting the activation as well; a group row breaks out
            // and does reach it.
            HandleCommand(WTable::kCmdSelectionChanged, ioParam);
            HandleCommand(kCmdCancel, nullptr);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CStatusBuildingsDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel && mTable != nullptr && mBuildingSlider != nullptr && gInputHandler != nullptr)
    {
        float rect[4] = {};
        mTable->GetScreenRect(rect);
        // The wheel moves the list only with the pointer over the table; elsewhere the event goes
        // on to the base.
        if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
        {
            // Only the sign of the wheel code counts: a positive one goes up by one fixed step,
            // however large it is.
            const int32_t moved = mBuildingSlider->GetValue() + (data.mCode > 0 ? -kScrollStep : kScrollStep);
            mBuildingSlider->SetValue(std::clamp(moved, mBuildingSlider->GetMinimum(), mBuildingSlider->GetMaximum()));
            UpdateScroll();
            return 1;
        }
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CStatusBuildingsDialog::ListenToMessage(int message, void* ioParam)
{
    // Any message from kSliderMessage up to 30 above it moves the view, and the base still
    // receives it afterwards.
    if (message >= kSliderMessage && message <= kSliderMessage + 30)
        UpdateScroll();
    WMenuScreen::ListenToMessage(message, ioParam);
}

void CStatusBuildingsDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // The id takes the first four bytes, so a shorter packet is dropped before the copy.
    if (source != kNetSourceDomain || length < 4 || IsCleared())
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof(id));
    // These messages redraw the shown territory from the rows already collected; the rest of the
    // packet is not read here.
    if (id == 4003 || id == 4010 || id == 4011 || id == 4012 || id == 4070)
        ShowTerritory();
}
