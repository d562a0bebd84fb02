/*
 * Lets the player edit the current nation's flag: a flag picture and a symbol from two scrolling
 * grids, and two colours for each from two palette pictures. OnScreenLoaded copies the nation's
 * flag into mWorking, and picks and colour clicks change that copy and redraw the large picture;
 * the nation is written when the accept command arrives. The flag half and the symbol half run
 * through the same methods, told apart by a grid index into the member arrays. Slider, arrow
 * buttons and selection all meet in mTopRow, which holds the first visible row of each grid.
 */
#include "source/frontend/CCustomizeFlag.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/frontend/ChoiceSlider.h"
#include "source/frontend/NationRules.h"
#include "source/sharedNetwork/NationInfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kCmdPicked = 801;
constexpr int kCmdAccept = 900;
constexpr int kCmdBack = 901;
constexpr int kCmdLineUp = 2102;
constexpr int kCmdLineDown = 2103;
constexpr int kCmdColourChoice = 2105;
constexpr int kFirstSliderMessage = 2000;
constexpr int kLastSliderMessage = 2030;
constexpr float kCellSpacing = 3.0f;
constexpr float kCellPad = 6.0f;

// Indexed by the nation's faction number, so the order of the entries matters.
constexpr const char* kFactionPictures[6] = {
    "flags/flag_creation/light_flag_med",   "flags/flag_creation/nature_flag_med",
    "flags/flag_creation/magic_flag_med",   "flags/flag_creation/war_flag_med",
    "flags/flag_creation/machine_flag_med", "flags/flag_creation/undead_flag_med",
};

// The grid previews use these fixed colours instead of the working flag's, so a colour change
// needs no rebuild of the grids.
constexpr FlagColour kPreviewWhite{255, 255, 255, 255};
constexpr FlagColour kPreviewBlack{255, 0, 0, 0};
constexpr FlagColour kPreviewYellow{255, 255, 255, 0};
constexpr FlagColour kPreviewBlue{255, 0, 0, 255};

// The mouse event's point: x in the high 16 bits of the code word, y in the position word.
void EventPoint(const WInputEventData& data, float* outPoint)
{
    // The casts to int16_t keep the sign, so a point left of or above the origin stays negative: a
    // high half of 0xFFFB gives x -5, not 65531.
    outPoint[0] = static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(data.mCode) >> 16));
    outPoint[1] = static_cast<float>(static_cast<int16_t>(data.mPosition & 0xFFFF));
}

int EventButton(const WInputEventData& data)
{
    // The low half of the same word that carries x: 0x00640000 is x 100 with button 0.
    return data.mCode & 0xFFFF;
}

WSprite* ShowPixmap(WSprite* sprite, WPixmap* pixmap, float scale)
{
    auto* image = new WImageSPA();
    image->MakeFromPixmap(pixmap, 32);
    sprite->SetImage(image, true, false);
    // The size is taken from the frame and the scale set separately; BuildGrid counts on this when
    // it multiplies the sprite's size by the scale itself.
    sprite->SizeToFrame();
    sprite->SetScale(scale);
    return sprite;
}
} // namespace

CCustomizeFlag::CCustomizeFlag(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

// The sprites own their images: they go with the widgets.
CCustomizeFlag::~CCustomizeFlag() = default;

void CCustomizeFlag::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // Back climbs to the front end, which closes this screen and brings back the one below.
    SetReportAcceptCancel(false);
    WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
    // Asserts on a missing widget but still returns null, and the casts below give null for a
    // widget of another type, so later uses test the pointers.
    auto find = [this](int32_t id, const char* name) {
        auto* found = dynamic_cast<WGraphic2D*>(FindByID(id));
        WASSERT_TEXT(found != nullptr, name);
        return found;
    };
    mFactionImage = dynamic_cast<WSprite*>(find(kFactionImageId, "m_FactionImage"));
    mFlagImage = dynamic_cast<WSprite*>(find(kFlagImageId, "m_FlagImage"));
    mPalettes[kGridFlag] = dynamic_cast<WSprite*>(find(kFlagPaletteId, "m_FlagPalette"));
    mPalettes[kGridSymbol] = dynamic_cast<WSprite*>(find(kSymbolPaletteId, "m_SymbolPalette"));
    // Buttons and swatches share one order: flag colour 1, flag colour 2, symbol colour 1, symbol
    // colour 2. ShowSwatches and the colour command depend on it.
    mColourButtons[0] = dynamic_cast<WControl*>(find(kFlagColor1ButtonId, "m_FlagColor1Button"));
    mColourButtons[1] = dynamic_cast<WControl*>(find(kFlagColor2ButtonId, "m_FlagColor2Button"));
    mColourButtons[2] = dynamic_cast<WControl*>(find(kSymbolColor1ButtonId, "m_SymbolColor1Button"));
    mColourButtons[3] = dynamic_cast<WControl*>(find(kSymbolColor2ButtonId, "m_SymbolColor2Button"));
    mChoiceSwatches[kGridFlag] = find(kFlagChoiceId, "m_FlagColorChoice");
    mChoiceSwatches[kGridSymbol] = find(kSymbolChoiceId, "m_SymbolColorChoice");
    mSwatches[0] = find(kFlagColor1Id, "m_FlagColor1");
    mSwatches[1] = find(kFlagColor2Id, "m_FlagColor2");
    mSwatches[2] = find(kSymbolColor1Id, "m_SymbolColor1");
    mSwatches[3] = find(kSymbolColor2Id, "m_SymbolColor2");
    mTables[kGridFlag] = dynamic_cast<WTable*>(find(kFlagTableId, "m_FlagSelectTable"));
    mTables[kGridSymbol] = dynamic_cast<WTable*>(find(kSymbolTableId, "m_SymbolSelectTable"));
    // Without a nation there is no flag to edit, so the sliders and grids are not set up.
    if (!gpCurrNationRef)
        return;

    const uint16_t faction = GetNationFaction(*gpCurrNationRef);
    if (mFactionImage && faction < std::size(kFactionPictures))
    {
        mFactionImage->ClearImage();
        mFactionImage->LoadImage(kFactionPictures[faction]);
        mFactionImage->SetScale(1.0f);
    }
    // Own copies that keep their pixels, so colours can be read from them.
    for (WSprite* palette : mPalettes)
        if (palette)
            palette->SetImage(new WImageSPA(kPaletteImage, true), true, false);
    // From here on the screen edits this copy, so leaving without accepting keeps the nation's
    // flag as it was.
    mWorking = GetNationFlag(*gpCurrNationRef);
    // Selects buttons 0 and 2, the first colour of each pair, to match the two choices set to 1
    // below. A choice of 1 means the first colour, 0 the second.
    for (int i = 0; i < 4; ++i)
        if (mColourButtons[i])
            mColourButtons[i]->SetSelected(i % 2 == 0);
    mColourChoice[kGridFlag] = 1;
    mColourChoice[kGridSymbol] = 1;
    ShowSwatches();
    if (mChoiceSwatches[kGridFlag])
        mChoiceSwatches[kGridFlag]->SetColor(FlagColourToSwatch(mWorking.flagColor1));
    if (mChoiceSwatches[kGridSymbol])
        mChoiceSwatches[kGridSymbol]->SetColor(FlagColourToSwatch(mWorking.symbolColor1));
    // The sliders must exist before BuildSelectTables, which sets their ranges and positions.
    // Their messages, 2000 and 2001, are turned back into the grid index by ListenToMessage.
    mSliders[kGridFlag] = SetUpChoiceSlider(this, kFlagSliderTopId, kFirstSliderMessage, "m_FlagSelectSlider", true);
    mSliders[kGridSymbol] =
        SetUpChoiceSlider(this, kSymbolSliderTopId, kFirstSliderMessage + 1, "m_SymbolSelectSlider", true);
    BuildSelectTables();
    UpdateFlagImage();
}

void CCustomizeFlag::ShowSwatches()
{
    const FlagColour colours[4] = {mWorking.flagColor1, mWorking.flagColor2, mWorking.symbolColor1,
                                   mWorking.symbolColor2};
    for (int i = 0; i < 4; ++i)
        if (mSwatches[i])
            mSwatches[i]->SetColor(FlagColourToSwatch(colours[i]));
}

// Without a flag list both grids count as empty, which BuildGrid and the pick handling accept.
int32_t CCustomizeFlag::ItemCount(int grid) const
{
    if (!gFlagList)
        return 0;
    return static_cast<int32_t>(grid == kGridFlag ? gFlagList->numFlags : gFlagList->numSymbols);
}

// Returns a reference into mWorking, so assigning to the result changes the edited flag.
uint8_t& CCustomizeFlag::WorkingIndex(int grid)
{
    return grid == kGridFlag ? mWorking.flagIndex : mWorking.symbolIndex;
}

void CCustomizeFlag::BuildSelectTables()
{
    BuildGrid(kGridFlag);
    BuildGrid(kGridSymbol);
}

// Rebuilds one grid from nothing: clears the table, puts one preview sprite in each cell, sizes
// rows and columns from those sprites, then highlights the working flag's item and scrolls to it.
void CCustomizeFlag::BuildGrid(int grid)
{
    WTable* const table = mTables[grid];
    WASSERT_TEXT(table != nullptr, grid == kGridFlag ? "m_FlagSelectTable" : "m_SymbolSelectTable");
    WASSERT_TEXT(mSliders[grid] != nullptr, grid == kGridFlag ? "m_FlagSelectSlider" : "m_SymbolSelectSlider");
    if (!table)
        return;
    const int32_t count = ItemCount(grid);
    mRowCount[grid] = GetGridRowCount(count, kFlagColumns);
    table->Clear();
    // An empty list has to stop here: further down heights.front() needs at least one row and the
    // clamp to count - 1 would give -1.
    if (count == 0)
        return;
    table->AddColumns(kFlagColumns);
    table->AddRows(mRowCount[grid]);
    table->SetCellMargins(kCellSpacing, kCellSpacing);
    std::vector<float> widths(kFlagColumns, 0.0f);
    std::vector<float> heights(static_cast<size_t>(mRowCount[grid]), 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        FlagData preview{};
        preview.flagColor1 = kPreviewWhite;
        preview.flagColor2 = kPreviewBlack;
        preview.symbolColor1 = kPreviewYellow;
        preview.symbolColor2 = kPreviewBlue;
        // Just the layer of this grid is drawn, chosen by the two bool arguments, so the other
        // index can stay 0. UpdateFlagImage passes true for both to get the whole flag.
        preview.flagIndex = static_cast<uint8_t>(grid == kGridFlag ? i : 0);
        preview.symbolIndex = static_cast<uint8_t>(grid == kGridFlag ? 0 : i);
        auto* sprite = ShowPixmap(new WSprite(), CreateFlagPixmap(&preview, grid == kGridFlag, grid == kGridSymbol),
                                  kPreviewScale);
        // Items fill the grid row by row: if there were 4 columns, item 9 would go to column 1,
        // row 2.
        const int32_t column = i % kFlagColumns;
        const int32_t row = i / kFlagColumns;
        // The first sprite in a column sets its width and the first in a row sets its height;
        // later ones are not measured. A sprite 65 wide at a scale of 0.5 would give 32 + 6 = 38.
        if (widths[static_cast<size_t>(column)] == 0.0f)
            widths[static_cast<size_t>(column)] = std::floor(sprite->GetWidthf() * kPreviewScale) + kCellPad;
        if (heights[static_cast<size_t>(row)] == 0.0f)
            heights[static_cast<size_t>(row)] = std::floor(sprite->GetHeightf() * kPreviewScale) + kCellPad;
        table->SetGraphicCell(column, row, sprite);
    }
    // Scrolling uses the first row's height for the whole grid, so it counts on rows of equal
    // height.
    mRowHeight[grid] = heights.front();
    // The slider's value is the top row, so its end is the last row that still fills the view: 10
    // rows with 4 visible would give 0 to 6, and 3 rows would give 0 to 0.
    if (mSliders[grid])
        mSliders[grid]->SetRange(0, std::max(mRowCount[grid] - kFlagVisibleRows, 0));
    table->SetSizes(kFlagColumns, widths.data(), mRowCount[grid], heights.data());
    // A stored index past the end of the list highlights the last item, so the selected cell
    // exists. Just the highlight is clamped; mWorking is not changed here.
    const int32_t index = std::min<int32_t>(WorkingIndex(grid), count - 1);
    SelectTableCell(table, index % kFlagColumns, index / kFlagColumns);
    mTopRow[grid] = GetFlagOpeningTopRow(index);
    SetScrollRow(grid, mTopRow[grid]);
}

// Moves one grid to a row, for the arrow buttons, the slider and the first build alike. Callers
// may pass a row outside the range, since it is clamped first.
void CCustomizeFlag::SetScrollRow(int grid, int32_t row)
{
    mTopRow[grid] = ClampTopRow(row, mRowCount[grid], kFlagVisibleRows);
    ScrollGridToRow(dynamic_cast<WScrollView*>(FindByID(grid == kGridFlag ? kFlagScrollerId : kSymbolScrollerId)),
                    mRowHeight[grid], mTopRow[grid]);
    // mTopRow is already stored when the slider is set, so a message from the slider finds both
    // values equal in ListenToMessage and does not scroll again.
    if (mSliders[grid] && mSliders[grid]->GetValue() != mTopRow[grid])
        mSliders[grid]->SetClampedValue(mTopRow[grid]);
}

void CCustomizeFlag::SetFlagScrollRow(int32_t row)
{
    SetScrollRow(kGridFlag, row);
}

void CCustomizeFlag::SetSymbolScrollRow(int32_t row)
{
    SetScrollRow(kGridSymbol, row);
}

// Called after a pick. The scroll starts from the current top row and the working index, so
// WorkingIndex must be updated first; the slider is then brought in line as in SetScrollRow.
void CCustomizeFlag::ScrollToSelection(int grid)
{
    auto* scroller = dynamic_cast<WScrollView*>(FindByID(grid == kGridFlag ? kFlagScrollerId : kSymbolScrollerId));
    // The product less 1 is the offset of the last cell in a full view: 4 columns and 3 visible
    // rows would give 11.
    mTopRow[grid] = ClampTopRow(FollowGridSelection(mTables[grid], scroller, WorkingIndex(grid), mTopRow[grid],
                                                    kFlagColumns, kFlagColumns * kFlagVisibleRows - 1,
                                                    mRowHeight[grid]),
                                mRowCount[grid], kFlagVisibleRows);
    if (mSliders[grid] && mSliders[grid]->GetValue() != mTopRow[grid])
        mSliders[grid]->SetClampedValue(mTopRow[grid]);
}

// The argument is ignored here and in the symbol version; the selection comes from mWorking.
void CCustomizeFlag::ScrollFlagsToSelection(int32_t)
{
    ScrollToSelection(kGridFlag);
}

void CCustomizeFlag::ScrollSymbolsToSelection(int32_t)
{
    ScrollToSelection(kGridSymbol);
}

void CCustomizeFlag::UpdateFlagImage()
{
    if (!mFlagImage)
        return;
    // The sprite is reused for each redraw, so it gives up its old image before ShowPixmap hands
    // it a new one.
    mFlagImage->ReleaseImage();
    ShowPixmap(mFlagImage, CreateFlagPixmap(&mWorking, true, true), kFlagScale);
}

// Reads the palette colour under the mouse. The result is false, with outPixel untouched, when
// there is no image, no pixel data or no pixel at that point; HandleInputEvent takes false as "not
// on this palette".
bool CCustomizeFlag::PalettePixel(WSprite* palette, const WInputEventData& data, uint32_t* outPixel) const
{
    if (!palette || !palette->GetImage())
        return false;
    const WPixmap* pixmap = palette->GetImage()->GetFramePixmap(0);
    // Pixels can be read here because OnScreenLoaded gave the palettes images that keep their
    // data.
    if (!pixmap || pixmap->GetData() == nullptr)
        return false;
    float point[2];
    EventPoint(data, point);
    // The event's point is in screen coordinates and must become local to the palette before the
    // pick, which also takes the palette's scale into account.
    palette->ScreenToLocal(point);
    const std::optional<PixelPoint> pick =
        PickPicturePixel(point[0], point[1], palette->GetScaleX(), pixmap->GetWidth(), pixmap->GetHeight());
    if (!pick)
        return false;
    pixmap->GetPixel(pick->mX, pick->mY, outPixel);
    return true;
}

// Moving over a palette shows the colour under the mouse in that grid's choice swatch; pressing
// button 0 puts it into the working flag. Events used this way return 1 and do not reach the base
// class; a point on neither palette goes on to it.
int CCustomizeFlag::HandleInputEvent(int type, WInputEventData data)
{
    if ((type == kInputMouseDown && EventButton(data) == 0) || type == kInputMouseMove)
    {
        for (int grid = 0; grid < 2; ++grid)
        {
            uint32_t pixel = 0;
            if (!PalettePixel(mPalettes[grid], data, &pixel))
                continue;
            const FlagColour colour = FlagColourFromPixel(pixel);
            if (type == kInputMouseMove)
            {
                if (mChoiceSwatches[grid])
                    mChoiceSwatches[grid]->SetColor(FlagColourToSwatch(colour));
                return 1;
            }
            // The button selected last for this grid decides which of its two colours is replaced.
            if (grid == kGridFlag)
                (mColourChoice[grid] == 1 ? mWorking.flagColor1 : mWorking.flagColor2) = colour;
            else
                (mColourChoice[grid] == 1 ? mWorking.symbolColor1 : mWorking.symbolColor2) = colour;
            UpdateFlagImage();
            ShowSwatches();
            return 1;
        }
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CCustomizeFlag::ListenToMessage(int message, void* ioParam)
{
    if (message == kFirstSliderMessage || message == kFirstSliderMessage + 1)
    {
        const int grid = message - kFirstSliderMessage;
        WASSERT_TEXT(mSliders[grid] != nullptr, grid == kGridFlag ? "m_FlagSelectSlider" : "m_SymbolSelectSlider");
        // Acts when the value really differs, which also ends the round trip started by
        // SetScrollRow setting the slider.
        if (mSliders[grid] && mSliders[grid]->GetValue() != mTopRow[grid])
            SetScrollRow(grid, mSliders[grid]->GetValue());
        return;
    }
    // The rest of the slider range, 2002 to 2030, belongs to no slider set up here; such a message
    // asserts and is not passed on.
    if (message > kFirstSliderMessage + 1 && message <= kLastSliderMessage)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

int CCustomizeFlag::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdPicked: {
        WASSERT_TEXT(ioParam != nullptr, "ioParam != NULL");
        if (!ioParam)
            return 1;
        const auto* selection = static_cast<const WTableSelection*>(ioParam);
        // Both tables send the same pick command, so the sender decides which grid it concerns.
        for (int grid = 0; grid < 2; ++grid)
        {
            if (!IsTableEventFrom(mTables[grid], ioParam))
                continue;
            // A negative result means there is nothing to pick. The index can also differ from the
            // clicked cell, and then the highlight is moved to the item really taken.
            const int32_t index = GetClickedItem(selection->mColumn, selection->mRow, kFlagColumns, ItemCount(grid));
            if (index < 0)
                return 1;
            if (index != selection->mRow * kFlagColumns + selection->mColumn)
                SelectTableCell(mTables[grid], index % kFlagColumns, index / kFlagColumns);
            // Must come before the next two calls, since both read the index from mWorking.
            WorkingIndex(grid) = static_cast<uint8_t>(index);
            ScrollToSelection(grid);
            UpdateFlagImage();
        }
        return 1;
    }
    case kCmdAccept:
        WASSERT_TEXT(gpCurrNationRef != nullptr, "gpCurrNationRef");
        if (gpCurrNationRef)
            SetNationFlag(*gpCurrNationRef, mWorking);
        // Accepting closes the screen by the same command as going back; the difference is that
        // the flag has been stored first.
        return WMenuScreen::HandleCommand(kCmdBack, nullptr);
    case kCmdLineUp:
    case kCmdLineDown:
    case kCmdColourChoice: {
        WASSERT_TEXT(ioParam != nullptr, "ioParam");
        if (!ioParam)
            break;
        const int32_t id = *static_cast<const int32_t*>(ioParam);
        // The direction comes from the command, not from the button's id, which just picks the
        // grid below. SetScrollRow clamps, so a step past either end stays on the end row.
        const int32_t delta = command == kCmdLineUp ? -1 : 1;
        if (command != kCmdColourChoice && (id == 'fupa' || id == 'fdna'))
            SetScrollRow(kGridFlag, mTopRow[kGridFlag] + delta);
        else if (command != kCmdColourChoice && (id == 'supa' || id == 'sdna'))
            SetScrollRow(kGridSymbol, mTopRow[kGridSymbol] + delta);
        else if (command == kCmdColourChoice && (id == kFlagColor1ButtonId || id == kFlagColor2ButtonId ||
                                                 id == kSymbolColor1ButtonId || id == kSymbolColor2ButtonId))
        {
            const int button = id == kFlagColor1ButtonId ? 0 : id == kFlagColor2ButtonId ? 1
                                                           : id == kSymbolColor1ButtonId ? 2 : 3;
            if (mColourButtons[button])
                mColourButtons[button]->SetSelected(true);
            // Flipping the lowest bit gives the other button of the pair: 0 and 1 belong together,
            // as do 2 and 3.
            if (mColourButtons[button ^ 1])
                mColourButtons[button ^ 1]->SetSelected(false);
            // Button 3, the second symbol colour, gives grid 1 and choice 0; button 0 gives grid 0
            // and choice 1.
            mColourChoice[button / 2] = button % 2 == 0 ? 1 : 0;
        }
        else
            WASSERT_TEXT(false, "0");
        break;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
