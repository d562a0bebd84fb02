/*
 * Shows the cities of gCityFactionList as a scrolling grid of map icons and writes the chosen one
 * into the current nation. Loading finds the widgets and then builds the grid; after that the
 * methods share two pieces of state, the list index mSelected and the first visible row mTopRow.
 * Clicks change only mSelected, and StoreCity copies that city's id to the nation on accept or
 * when a city is activated. A plain back command goes to the base class without storing. Keys,
 * line commands and the slider all scroll through SetScrollRow.
 */
#include "source/frontend/CChangeCity.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/frontend/ChoiceSlider.h"
#include "source/frontend/CNewNation.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>

namespace
{
constexpr int kCmdActivated = 800;
constexpr int kCmdPicked = 801;
constexpr int kCmdAccept = 900;
constexpr int kCmdBack = 901;
constexpr int kCmdLineUp = 2102;
constexpr int kCmdLineDown = 2103;
constexpr int kLastSliderMessage = 2030;
constexpr float kCellPad = 6.0f;
constexpr float kCellSpacing = 3.0f;
} // namespace

CChangeCity::CChangeCity(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

// The sprites own their images: they go with the widgets.
CChangeCity::~CChangeCity() = default;

void CChangeCity::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Back climbs to the front end, which closes this screen and brings back the one below.
    SetReportAcceptCancel(false);
    WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
    mCityImage = dynamic_cast<WSprite*>(FindByID(kCityImageId));
    WASSERT_TEXT(mCityImage != nullptr, "mCityImage");
    WASSERT_TEXT(dynamic_cast<WTextBox*>(FindByID(kCityLabelId)) != nullptr, "m_CityLabelTextBox");
    mTable = dynamic_cast<WTable*>(FindByID(kTableId));
    WASSERT_TEXT(mTable != nullptr, "mCitySelectTable");
    // The table and slider must be set before BuildCityGrid, which fills the one and sets the
    // range of the other.
    mSlider = SetUpChoiceSlider(this, kSliderTopId, kSliderMessage, "m_CitySelectSlider", false);
    BuildCityGrid();
}

void CChangeCity::BuildCityGrid()
{
    auto* scroller = dynamic_cast<WScrollView*>(FindByID(kScrollerId));
    WASSERT_TEXT(mTable != nullptr, "mCitySelectTable");
    WASSERT_TEXT(scroller != nullptr, "superGraphic");
    const int32_t count = static_cast<int32_t>(gCityFactionList.size());
    const uint32_t cityId = gpCurrNationRef ? GetNationCity(*gpCurrNationRef) : 0;
    // A city id in no entry selects the first city.
    mSelected = 0;
    mRowCount = GetGridRowCount(count, kCityColumns);
    if (!mTable)
        return;
    mTable->Clear();
    // Leaving here keeps heights.front() below from reading an empty vector; the table has already
    // been cleared.
    if (count == 0)
        return;
    mTable->AddColumns(kCityColumns);
    mTable->AddRows(mRowCount);
    mTable->SetCellMargins(kCellSpacing, kCellSpacing);
    // Zero marks a size not yet set, so the first icon in each column fixes its width and the
    // first in each row its height. An image 100 wide at a scale of 0.5 would give 100 x 0.5 + 6 =
    // 56.
    std::vector<float> widths(kCityColumns, 0.0f);
    std::vector<float> heights(static_cast<size_t>(mRowCount), 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        const MapListEntry& map = gCityFactionList[static_cast<size_t>(i)];
        auto* sprite = new WSprite();
        sprite->LoadImage(GetMapIcon(map).c_str());
        sprite->SizeToFrame();
        sprite->SetScale(kIconScale);
        // The loop runs on after a match, so if several entries share the id, the last one is
        // selected.
        if (map.mId == cityId)
            mSelected = i;
        const int32_t column = i % kCityColumns;
        const int32_t row = i / kCityColumns;
        if (widths[static_cast<size_t>(column)] == 0.0f)
            widths[static_cast<size_t>(column)] = sprite->GetWidthf() * kIconScale + kCellPad;
        if (heights[static_cast<size_t>(row)] == 0.0f)
            heights[static_cast<size_t>(row)] = sprite->GetHeightf() * kIconScale + kCellPad;
        mTable->SetGraphicCell(column, row, sprite);
    }
    // Scrolling uses this one height for the whole grid, so it relies on rows as tall as the
    // first.
    mRowHeight = heights.front();
    // The range counts top rows, not cities: 7 rows with 3 in view would give 0 to 4. It is set
    // before SetClampedValue, which needs the new limits.
    if (mSlider)
        mSlider->SetRange(0, std::max(mRowCount - kCityVisibleRows, 0));
    mTable->SetSizes(kCityColumns, widths.data(), mRowCount, heights.data());
    SelectTableCell(mTable, mSelected % kCityColumns, mSelected / kCityColumns);
    mTopRow = GetCityOpeningTopRow(mSelected);
    if (mSlider)
        mSlider->SetClampedValue(mTopRow);
    ScrollGridToRow(scroller, mRowHeight, mTopRow);
}

void CChangeCity::SetScrollRow(int32_t row)
{
    WASSERT_TEXT(mTable != nullptr, "mCitySelectTable");
    WASSERT_TEXT(mSlider != nullptr, "m_CitySelectSlider");
    // Callers pass mTopRow - 1 or + 1 unchecked, so a step up from row 0 arrives here as -1; the
    // limits are applied in this one place.
    mTopRow = ClampTopRow(row, mRowCount, kCityVisibleRows);
    ScrollGridToRow(dynamic_cast<WScrollView*>(FindByID(kScrollerId)), mRowHeight, mTopRow);
    if (mSlider && mSlider->GetValue() != mTopRow)
        mSlider->SetClampedValue(mTopRow);
}

void CChangeCity::ScrollToSelection(int32_t row)
{
    (void)row;
    // Works from mSelected, not from the row passed in, so SelectCell has to run first. The span
    // argument is the offset of the last cell in a full view: 4 columns by 3 rows would give 11.
    mTopRow = ClampTopRow(FollowGridSelection(mTable, dynamic_cast<WScrollView*>(FindByID(kScrollerId)), mSelected,
                                              mTopRow, kCityColumns, kCityColumns * kCityVisibleRows - 1,
                                              mRowHeight),
                          mRowCount, kCityVisibleRows);
    if (mSlider && mSlider->GetValue() != mTopRow)
        mSlider->SetClampedValue(mTopRow);
}

bool CChangeCity::SelectCell(int32_t column, int32_t row)
{
    const int32_t count = static_cast<int32_t>(gCityFactionList.size());
    const int32_t index = GetClickedItem(column, row, kCityColumns, count);
    if (index < 0)
        return false;
    // Reached only with a valid index; a negative one leaves the old selection in place.
    mSelected = index;
    SelectTableCell(mTable, index % kCityColumns, index / kCityColumns);
    return true;
}

void CChangeCity::StoreCity() const
{
    // With an empty list mSelected is 0 and the size is 0, so nothing is written and the nation
    // keeps its city.
    if (!gpCurrNationRef || mSelected < 0 || mSelected >= static_cast<int32_t>(gCityFactionList.size()))
        return;
    SetNationCity(*gpCurrNationRef, gCityFactionList[static_cast<size_t>(mSelected)].mId);
}

void CChangeCity::ListenToMessage(int message, void* ioParam)
{
    if (message < kSliderMessage || message > kLastSliderMessage)
    {
        WMenuScreen::ListenToMessage(message, ioParam);
        return;
    }
    WASSERT_TEXT(mSlider != nullptr, "m_CitySelectSlider");
    // Comparing with mTopRow ends the exchange between slider and view: SetScrollRow stores the
    // row before it moves the slider, so a message sent back for that move changes nothing. Other
    // messages in the range are dropped here.
    if (message == kSliderMessage && mSlider && mSlider->GetValue() != mTopRow)
        SetScrollRow(mSlider->GetValue());
}

int CChangeCity::HandleInputEvent(int type, WInputEventData data)
{
    // These keys move the view and leave the selection alone; the base class still gets the event
    // afterwards.
    if (type == kInputNavigation && data.mCode == kNavUp)
        SetScrollRow(mTopRow - 1);
    else if (type == kInputNavigation && data.mCode == kNavDown)
        SetScrollRow(mTopRow + 1);
    return WMenuScreen::HandleInputEvent(type, data);
}

int CChangeCity::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdActivated:
    case kCmdPicked: {
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        // The sender is checked before the cast, because ioParam carries no type of its own.
        if (!ioParam || !IsTableEventFrom(mTable, ioParam))
            return 1;
        const auto* selection = static_cast<const WTableSelection*>(ioParam);
        // True when the item found is the very cell clicked; otherwise the selection may move, but
        // nothing is stored, scrolled or previewed. Column -1 in row 0 would also match, as -1 ==
        // -1, but SelectCell then returns false and the command ends there.
        const bool onCity = GetClickedItem(selection->mColumn, selection->mRow, kCityColumns,
                                           static_cast<int32_t>(gCityFactionList.size())) ==
                            selection->mRow * kCityColumns + selection->mColumn;
        if (!SelectCell(selection->mColumn, selection->mRow))
            return 1;
        if (command == kCmdActivated && onCity)
        {
            StoreCity();
            return WMenuScreen::HandleCommand(kCmdBack, nullptr);
        }
        if (onCity)
        {
            ScrollToSelection(selection->mRow);
            if (mCityImage)
            {
                mCityImage->ClearImage();
                mCityImage->LoadImage(GetMapIcon(gCityFactionList[static_cast<size_t>(mSelected)]).c_str());
                mCityImage->SetScale(kLargeScale);
            }
        }
        return 1;
    }
    case kCmdAccept:
        StoreCity();
        return WMenuScreen::HandleCommand(kCmdBack, nullptr);
    case kCmdLineUp:
        SetScrollRow(mTopRow - 1);
        break;
    case kCmdLineDown:
        SetScrollRow(mTopRow + 1);
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
