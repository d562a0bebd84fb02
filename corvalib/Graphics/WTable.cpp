/*
 * Keeps a grid of cells, each holding at most one graphic that the table owns, and lays out, draws
 * and selects among them. Adding cells, placing graphics or changing sizes runs LayoutCells, which
 * positions the graphics from the width and height lists and ends in FitSize, so the control takes
 * the size of its content. Clicks and navigation input both end in SetSelection, which clamps the
 * request, swaps bubble frames and reports through SendTableCommand; mSilent holds back most of
 * these reports. Drawing paints the selection first and then the cells that overlap the visible
 * area. WTableCreatePane builds a table from a pane record.
 */
#include "corvalib/Graphics/WTable.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Interface/WScrollView.h"


#include <cstdio>
#include <cstring>

// Shared by the tables: SetActive maintains the first and HandleCommand the second. Neither owns
// its table, so the destructor has to clear them.
WTable* WTable::cActiveTable = nullptr;
WTable* WTable::cLastSender = nullptr;

namespace
{
constexpr float kDefaultRowHeight = 20.0f;
constexpr float kDefaultColumnWidth = 100.0f;
constexpr int16_t kNone = -1;

// Layout counts are outside input; more than this is refused.
constexpr int32_t kMaxPaneSizeEntries = 1024;

// Gives null both for a null graphic and for one that is not a sprite, so callers need a single
// test.
WSprite* AsSpriteOf(WGraphic2D* graphic)
{
    WSprite* sprite = nullptr;
    if (graphic != nullptr && graphic->AsSprite(&sprite))
        return sprite;
    return nullptr;
}
} // namespace

WTable::WTable() : WTable(nullptr) {}

WTable::WTable(WGraphicGroup* owner) : WControl(owner)
{
    Reset();
}

WTable::~WTable()
{
    // Clear resizes the control and would report that; silence keeps commands from going out of a
    // table that is being destroyed.
    mSilent = true;
    // Must come before the selection graphic is deleted: if a cell holds that same graphic,
    // DeleteCellGraphic nulls mSelectionGraphic and the delete below does nothing instead of
    // freeing it twice.
    Clear();
    delete mSelectionGraphic;
    mSelectionGraphic = nullptr;
    if (cActiveTable == this)
        cActiveTable = nullptr;
    if (cLastSender == this)
        cLastSender = nullptr;
}

// Sets the fields to their defaults and frees nothing; graphics are released by Clear,
// DeleteCellGraphic and the destructor.
void WTable::Reset()
{
    mColumnCount = 0;
    mRowCount = 0;
    mRowHeights.clear();
    mColumnWidths.clear();
    mMarginX = mMarginY = 0.0f;
    mFont = nullptr;
    mTextColour = 0xFFFFFFFF;
    mAlignment = 3;
    mSelectionColour = 0x00FFFFFF;
    mHoverColour = 0x80FFFFFF;
    mFocusBorder = mCancelDeactivates = mDrawSelection = mKeyboardNavigation = true;
    mSelection = WTableSelection{};
    mPreviousHint = mNextHint = nullptr;
    mHighlightRow = kNone;
    mSilent = false;
    mSelectionDrawMode = 1;
    mOptionFlags = 0;
    mSelectionOffsetX = mSelectionOffsetY = 0;
    mHoverColumn = mHoverRow = kNone;
}

// Range check for callers that expect the cell to exist, so a miss also raises the assertion. Use
// FindCellGraphic to probe positions that may rightly be outside, such as a selection of -1. The
// column is tested against the row's own length, not mColumnCount.
bool WTable::ValidCell(int column, int row) const
{
    if (row < 0 || row >= mRowCount)
    {
        WASSERT_TEXT(false, "row >= 0 && row < mRows.GetCount()");
        return false;
    }
    if (column < 0 || column >= static_cast<int>(mRows[static_cast<size_t>(row)].size()))
    {
        WASSERT_TEXT(false, "col >= 0 && col < theRow.cols->GetCount()");
        return false;
    }
    return true;
}

// Frees the graphic and leaves the cell's pointer null, so a second call on the same cell is
// harmless. The cell type is not touched; callers that refill the cell set it themselves.
void WTable::DeleteCellGraphic(WTableCell& cell)
{
    // The selection graphic may be the very object about to be deleted; forgetting it here
    // prevents a later draw or delete through a dangling pointer.
    if (mSelectionGraphic != nullptr && cell.graphic == mSelectionGraphic)
        mSelectionGraphic = nullptr;
    delete cell.graphic;
    cell.graphic = nullptr;
}

// Going through HandleCommand makes this table cLastSender before the command travels on.
void WTable::SendTableCommand(int command, void* param)
{
    HandleCommand(command, param);
}

void WTable::SelectionSound(int16_t event)
{
    WEventMap::TriggerEvent(event, nullptr, nullptr, -1, -1);
}

// A list that is empty or null leaves the earlier one in place, so widths can be replaced without
// touching heights and the other way round.
void WTable::SetSizes(int widthCount, const float* widths, int heightCount, const float* heights)
{
    if (widthCount > 0 && widths != nullptr)
        mColumnWidths.assign(widths, widths + widthCount);
    if (heightCount > 0 && heights != nullptr)
        mRowHeights.assign(heights, heights + heightCount);
    LayoutCells();
}

void WTable::SetCellMargins(float x, float y)
{
    mMarginX = x;
    mMarginY = y;
    LayoutCells();
}

void WTable::SetRowHeight(int index, float height)
{
    if (index < 0)
    {
        WASSERT_TEXT(false, "index >= 0");
        return;
    }
    // A gap before the new index is filled with the same height: with heights {20}, setting index
    // 3 to 30 gives {20, 30, 30, 30}. Rows 1 and 2 then no longer fall back to entry 0.
    if (static_cast<size_t>(index) >= mRowHeights.size())
        mRowHeights.resize(static_cast<size_t>(index) + 1, height);
    mRowHeights[static_cast<size_t>(index)] = height;
    LayoutCells();
}

void WTable::SetColumnWidth(int index, float width)
{
    if (index < 0)
    {
        WASSERT_TEXT(false, "index >= 0");
        return;
    }
    // Fills a gap with the new width, just as SetRowHeight does for heights.
    if (static_cast<size_t>(index) >= mColumnWidths.size())
        mColumnWidths.resize(static_cast<size_t>(index) + 1, width);
    mColumnWidths[static_cast<size_t>(index)] = width;
    LayoutCells();
}

// A row beyond the list takes the height of entry 0, so a list with one entry sizes the whole
// table evenly. The constant is used just when the list is empty.
float WTable::GetRowHeight(int index) const
{
    if (index >= 0 && static_cast<size_t>(index) < mRowHeights.size())
        return mRowHeights[static_cast<size_t>(index)];
    return mRowHeights.empty() ? kDefaultRowHeight : mRowHeights[0];
}

float WTable::GetColumnWidth(int index) const
{
    if (index >= 0 && static_cast<size_t>(index) < mColumnWidths.size())
        return mColumnWidths[static_cast<size_t>(index)];
    if (!mColumnWidths.empty())
        return mColumnWidths[0];
    // With no widths given, a lone column takes the control's present width, so FitSize finds that
    // width already right. Two or more columns get 100 each, since each taking the full width
    // would make the table grow with every layout.
    return mColumnCount > 1 ? kDefaultColumnWidth : GetWidthf();
}

void WTable::AddRow()
{
    std::vector<WTableCell> row(static_cast<size_t>(mColumnCount));
    // mRowCount is still the old count here, which is the index the new row will have.
    for (int c = 0; c < mColumnCount; ++c)
        MakeDefaultCell(c, mRowCount, &row[static_cast<size_t>(c)]);
    mRows.push_back(std::move(row));
    ++mRowCount;
    LayoutCells();
}

void WTable::AddColumn()
{
    // The new cell's column index is the old mColumnCount. The count goes up after the loop, once
    // each row has its extra cell, because Draw and TrackMouse index the rows by mColumnCount
    // without checking their length.
    for (int r = mRowCount - 1; r >= 0; --r)
    {
        WTableCell cell;
        MakeDefaultCell(mColumnCount, r, &cell);
        mRows[static_cast<size_t>(r)].push_back(cell);
    }
    ++mColumnCount;
    LayoutCells();
    FitSize();
}

// Each row runs its own layout, so a size command can go out per row instead of once for the
// batch.
void WTable::AddRows(int count)
{
    for (int i = 0; i < count; ++i)
        AddRow();
}

void WTable::AddColumns(int count)
{
    for (int i = 0; i < count; ++i)
        AddColumn();
}

// Deletes the cell graphics and shrinks the control to nothing. The width and height lists are
// kept, so rows and columns added afterwards get the same sizes again.
void WTable::Clear()
{
    for (auto r = mRows.rbegin(); r != mRows.rend(); ++r)
        for (auto c = r->rbegin(); c != r->rend(); ++c)
            DeleteCellGraphic(*c);
    mRows.clear();
    mRowCount = 0;
    mColumnCount = 0;
    mHoverColumn = mHoverRow = kNone;
    if (GetWidthf() != 0.0f || GetHeightf() != 0.0f)
    {
        SetSize(0.0f, 0.0f);
        if (!mSilent)
        {
            float rect[4];
            GetRect(rect);
            SendTableCommand(kCmdSizeChanged, rect);
        }
    }
}

void WTable::RemoveRow(int index)
{
    if (index < 0 || index >= mRowCount)
        return;
    auto& row = mRows[static_cast<size_t>(index)];
    for (auto c = row.rbegin(); c != row.rend(); ++c)
        DeleteCellGraphic(*c);
    mRows.erase(mRows.begin() + index);
    --mRowCount;
    // The hover is dropped if its row index no longer exists; otherwise the indices stay and name
    // whichever row has moved up.
    if (mHoverRow >= mRowCount)
        mHoverColumn = mHoverRow = kNone;
    LayoutCells();
    // mSelection keeps its numbers while the rows below the removed one move up. With row 2
    // selected, removing row 1 leaves the selection at 2, which is the former row 3, so listeners
    // are told of a change although the indices are equal. A selection now past the last row sends
    // nothing.
    if (mSelection.mRow >= 0 && mSelection.mRow < mRowCount && mSelection.mColumn >= 0 &&
        mSelection.mColumn < mColumnCount && !mSilent)
    {
        SelectionSound(kEventSelect);
        SendTableCommand(kCmdSelectionChanged, &mSelection);
    }
    FitSize();
}

void WTable::GetDimensions(int* outColumns, int* outRows) const
{
    if (outColumns != nullptr)
        *outColumns = mColumnCount;
    if (outRows != nullptr)
        *outRows = mRowCount;
}

bool WTable::IsEmpty() const
{
    return mRowCount == 0 || mColumnCount == 0;
}

// Ignores the position and gives an empty cell; AddRow and AddColumn call it for each cell they
// create.
void WTable::MakeDefaultCell(int, int, WTableCell* outCell)
{
    *outCell = WTableCell{};
}

// Copies the cell record, including the graphic's pointer; the table remains the owner, so callers
// must not delete it. On a bad position the output is reset to an empty cell.
bool WTable::GetCell(int column, int row, WTableCell* outCell) const
{
    if (!ValidCell(column, row))
    {
        *outCell = WTableCell{};
        return false;
    }
    *outCell = mRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    return true;
}

// Replaces the record alone: unlike SetGraphicCell, it neither deletes the graphic that was there
// nor runs the layout.
void WTable::SetCell(int column, int row, const WTableCell& cell)
{
    if (ValidCell(column, row))
        mRows[static_cast<size_t>(row)][static_cast<size_t>(column)] = cell;
}

// The cast of a null result is null as well, so a bad position, another cell type and a missing
// text box all end in a null return.
const void* WTable::GetCellText(int column, int row) const
{
    auto* box = dynamic_cast<WTextBox*>(GetTextCell(column, row));
    return box != nullptr ? box->GetTextBuffer() : nullptr;
}

void WTable::SetCellText(int column, int row, const void* text, bool wide)
{
    if (!ValidCell(column, row))
        return;
    WTableCell& cell = mRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // An existing text box is reused and keeps its font, colour and alignment. Anything else in
    // the cell is deleted and replaced by a new box that takes the table's current settings, so
    // later SetFont, SetColor or SetAlignment calls affect just the boxes made after them.
    if (cell.cellType != textCell || cell.graphic == nullptr)
    {
        DeleteCellGraphic(cell);
        auto* box = new WTextBox();
        char label[32];
        // Fits the buffer: two indices of at most 10 digits, three punctuation characters and the
        // terminator need 24 bytes.
        std::snprintf(label, sizeof label, "[%d,%d]", column, row);
        box->SetTextA(label);
        box->SetColor(mTextColour);
        box->SetFont(mFont);
        box->SetAlignment(mAlignment);
        box->SetRect(0.0f, 0.0f, GetColumnWidth(column), GetRowHeight(row));
        cell.graphic = box;
        cell.cellType = textCell;
    }
    // The unchecked cast relies on the rule that a cell marked textCell holds a WTextBox. Code
    // that stores another kind of graphic under that type breaks it.
    auto* box = static_cast<WTextBox*>(cell.graphic);
    // The wide flag decides how the untyped pointer is read: as the text itself, or as a char
    // string used as a key.
    if (wide)
        box->SetText(text, true);
    else
        box->SetTextByKey(static_cast<const char*>(text));
    LayoutCells();
}

WGraphic2D* WTable::GetTextCell(int column, int row) const
{
    WTableCell info;
    if (!GetCell(column, row, &info))
        return nullptr;
    WASSERT_TEXT(info.cellType == textCell, "info.cellType == textCell");
    return info.cellType == textCell ? info.graphic : nullptr;
}

WGraphic2D* WTable::GetBubbleCell(int column, int row) const
{
    WTableCell info;
    if (!GetCell(column, row, &info))
        return nullptr;
    WASSERT_TEXT(info.cellType == bubbleCell, "info.cellType == bubbleCell");
    return info.cellType == bubbleCell ? info.graphic : nullptr;
}

void WTable::SetBubbleCell(int column, int row, WGraphic2D* graphic)
{
    if (!ValidCell(column, row))
    {
        delete graphic; // the table was given it to own
        return;
    }
    WTableCell& cell = mRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // Setting the graphic that the cell already holds must not delete it. The table frees graphics
    // cell by cell, so one graphic must not be put into two cells.
    if (cell.graphic != graphic)
        DeleteCellGraphic(cell);
    cell.graphic = graphic;
    cell.cellType = bubbleCell;
    LayoutCells();
}

WGraphic2D* WTable::GetCellGraphic(int column, int row) const
{
    WTableCell info;
    // The result can be ignored, since GetCell resets info on failure and the graphic returned is
    // then that of an empty cell.
    GetCell(column, row, &info);
    return info.graphic;
}

// Quiet lookup: null means either no such cell or a cell without a graphic, and no assertion is
// raised. Selection, drawing and mouse code rely on this to probe freely.
WGraphic2D* WTable::FindCellGraphic(int column, int row) const
{
    if (row < 0 || row >= mRowCount || column < 0 || column >= static_cast<int>(mRows[static_cast<size_t>(row)].size()))
        return nullptr;
    return mRows[static_cast<size_t>(row)][static_cast<size_t>(column)].graphic;
}

// Takes ownership even on failure: with a bad position the graphic is deleted, so the caller must
// not use it after the call.
void WTable::SetGraphicCell(int column, int row, WGraphic2D* graphic)
{
    if (!ValidCell(column, row))
    {
        delete graphic;
        return;
    }
    WTableCell& cell = mRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (cell.graphic != graphic)
        DeleteCellGraphic(cell);
    cell.graphic = graphic;
    cell.cellType = graphicCell;
    LayoutCells();
}

void WTable::SetFont(WFont2d* font)
{
    mFont = font;
}

void WTable::SetAlignment(int alignment)
{
    mAlignment = alignment;
}

// Expects coordinates relative to the table's origin and writes the outputs only on success. The
// first running sum above the point wins, so a boundary belongs to the next cell: with widths 100
// and 50, x = 100 hits column 1 and x = 150 hits nothing.
bool WTable::HitTestCell(float x, float y, int* outColumn, int* outRow) const
{
    // Left of or above the content lies no cell (the running sums would give the first one).
    if (x < 0.0f || y < 0.0f)
        return false;
    int column = -1;
    float sum = 0.0f;
    for (int c = 0; c < mColumnCount; ++c)
    {
        sum += GetColumnWidth(c);
        if (sum > x)
        {
            column = c;
            break;
        }
    }
    int row = -1;
    sum = 0.0f;
    for (int r = 0; r < mRowCount; ++r)
    {
        sum += GetRowHeight(r);
        if (sum > y)
        {
            row = r;
            break;
        }
    }
    if (column < 0 || row < 0)
        return false;
    *outColumn = column;
    *outRow = row;
    return true;
}

void WTable::LayoutCells()
{
    float y = 0.0f;
    for (int r = 0; r < mRowCount; ++r)
    {
        const float height = GetRowHeight(r);
        float x = 0.0f;
        for (int c = 0; c < static_cast<int>(mRows[static_cast<size_t>(r)].size()); ++c)
        {
            const float width = GetColumnWidth(c);
            // The margin moves the left and top edges and is taken off the size once, so a graphic
            // still ends at its cell's right and bottom edges. With width 100 and margin 4, column
            // 1 starts at 104, is 96 wide and ends at 200. CellArea undoes exactly this.
            if (WGraphic2D* g = mRows[static_cast<size_t>(r)][static_cast<size_t>(c)].graphic; g != nullptr)
                g->SetRect(x + mMarginX, y + mMarginY, width - mMarginX, height - mMarginY);
            x += width;
        }
        y += height;
    }
    // The control's size follows the content, so any caller of LayoutCells may cause
    // kCmdSizeChanged to be sent.
    FitSize();
}

void WTable::SetFocusBorder(bool on)
{
    mFocusBorder = on;
    UpdateFocusBorder();
}

void WTable::SetCancelDeactivates(bool on)
{
    mCancelDeactivates = on;
}

void WTable::SetDrawSelection(bool on)
{
    mDrawSelection = on;
}

// Takes ownership and deletes the previous graphic, unless the same one is passed again. Null
// removes it.
void WTable::SetSelectionGraphic(WGraphic2D* graphic)
{
    if (mSelectionGraphic != graphic)
        delete mSelectionGraphic;
    mSelectionGraphic = graphic;
    if (WSprite* sprite = AsSpriteOf(graphic); sprite != nullptr)
        sprite->SizeToFrame();
}

void WTable::SetSelectionImage(const char* imageName)
{
    auto* sprite = new WSprite();
    sprite->LoadImage(imageName);
    SetSelectionGraphic(sprite);
}

// SetSelection uses frame 0 for the cell it leaves and frame 1 for the cell it enters. Cells that
// are not bubbles, graphics that are not sprites and frames past the last are skipped, so a sprite
// with one frame keeps its look when selected.
void WTable::SetBubbleFrame(int column, int row, int frame)
{
    const WGraphic2D* found = FindCellGraphic(column, row);
    if (found == nullptr || mRows[static_cast<size_t>(row)][static_cast<size_t>(column)].cellType != bubbleCell)
        return;
    if (WSprite* sprite = AsSpriteOf(const_cast<WGraphic2D*>(found)); sprite != nullptr && frame < sprite->GetFrameCount())
        sprite->SetFrame(frame);
}

// Tries to select a cell and reports through the flags what was sent. False means an empty table,
// a cleared selection or a disabled cell. True can also mean that a clamped request left the
// selection where it was, so callers that must know about a real move check kFlagClamped or
// compare mSelection.
bool WTable::SetSelection(int column, int row, int* outFlags)
{
    int flags = 0;
    if (outFlags != nullptr)
        *outFlags = 0;
    if (mRowCount == 0)
        return false;
    SetBubbleFrame(mSelection.mColumn, mSelection.mRow, 0);

    const WTableSelection old = mSelection;
    mSelection = WTableSelection{static_cast<int16_t>(column), static_cast<int16_t>(row), 1, 1};
    // Both indices negative clears the selection without a command. One negative index alone is
    // clamped instead: (-1, 2) becomes (0, 2).
    if (column < 0 && row < 0)
        return false;

    bool clamped = ClampSelection();
    // A cell without a graphic cannot be selected. The old selection comes back and the request
    // counts as clamped, which makes it an unchanged move in the test below.
    if (FindCellGraphic(mSelection.mColumn, mSelection.mRow) == nullptr)
    {
        mSelection = old;
        clamped = true;
    }
    // A byte comparison, valid as long as WTableSelection has no padding.
    const bool unchanged = std::memcmp(&mSelection, &old, sizeof old) == 0;
    if (clamped && unchanged && !mSilent)
    {
        SendTableCommand(kCmdClampedMove, nullptr);
        flags |= kFlagClamped;
    }
    if ((mHoverColumn != mSelection.mColumn || mHoverRow != mSelection.mRow) && mHoverColumn >= 0)
        SetHover(-1, -1);

    WGraphic2D* graphic = FindCellGraphic(mSelection.mColumn, mSelection.mRow);
    // A disabled cell refuses, yet mSelection already points at it and stays there.
    // HandleInputEvent depends on that when it steps over disabled cells, and so keeps its own
    // start position.
    if (!clamped && graphic != nullptr && !graphic->IsEnabled())
    {
        if (outFlags != nullptr)
            *outFlags = flags;
        return false;
    }
    SetBubbleFrame(mSelection.mColumn, mSelection.mRow, 1);
    // Stops just for requests that were clamped back to the same cell. Selecting the current cell
    // again without clamping goes on and sends its commands once more, while a clamp that lands
    // elsewhere, such as column 5 in a table of 3 with column 0 selected, counts as a normal move
    // to column 2.
    if (clamped && unchanged)
    {
        if (outFlags != nullptr)
            *outFlags = flags;
        return true;
    }
    if (graphic != nullptr)
    {
        float rect[4];
        graphic->GetRect(rect);
        // Sent whatever mSilent says, unlike the selection command below.
        SendTableCommand(kCmdSelectedRect, rect);
        flags |= kFlagRectSent;
    }
    if (!mSilent)
    {
        SelectionSound(kEventSelect);
        SendTableCommand(kCmdSelectionChanged, &mSelection);
        flags |= kFlagChanged;
    }
    if (outFlags != nullptr)
        *outFlags = flags;
    return true;
}

bool WTable::GetSelection(int* outColumn, int* outRow) const
{
    *outColumn = mSelection.mColumn;
    *outRow = mSelection.mRow;
    return mSelection.mColumn != -1 && mSelection.mRow != -1;
}

void WTable::GetSelectionArea(WTableSelection* outSelection) const
{
    *outSelection = mSelection;
}

bool WTable::GetSelectionCell(WTableCell* outCell) const
{
    // Screens out positions outside the grid first, because GetCell would assert on them. An empty
    // cell inside the grid goes through and returns true.
    if (FindCellGraphic(mSelection.mColumn, mSelection.mRow) == nullptr &&
        (mSelection.mRow < 0 || mSelection.mRow >= mRowCount || mSelection.mColumn < 0 ||
         mSelection.mColumn >= mColumnCount))
    {
        *outCell = WTableCell{};
        return false;
    }
    return GetCell(mSelection.mColumn, mSelection.mRow, outCell);
}

// With nothing selected, a move of (0, 1) asks for (-1, 0), which SetSelection clamps to the first
// cell.
bool WTable::MoveSelection(int deltaColumn, int deltaRow, int* outFlags)
{
    return SetSelection(mSelection.mColumn + deltaColumn, mSelection.mRow + deltaRow, outFlags);
}

bool WTable::ClampSelection()
{
    bool changed = false;
    auto clamp = [&changed](int16_t& v, int count) {
        // An empty dimension clamps to index 0, which names no cell; SetSelection then finds no
        // graphic there and restores the old selection.
        const int16_t top = static_cast<int16_t>(count > 0 ? count - 1 : 0);
        const int16_t c = v < 0 ? 0 : (v > top ? top : v);
        if (c != v)
        {
            v = c;
            changed = true;
        }
    };
    clamp(mSelection.mColumn, mColumnCount);
    clamp(mSelection.mRow, mRowCount);
    return changed;
}

// Rectangles are x, y, width, height relative to the table. A missing cell gives all zeros, which
// ScrollToSelection reads as nothing to scroll to.
void WTable::GetCellRect(int column, int row, float* outRect) const
{
    outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0.0f;
    if (const WGraphic2D* g = FindCellGraphic(column, row); g != nullptr)
        g->GetRect(outRect);
}

void WTable::GetContentRect(float* outRect) const
{
    float width = 0.0f;
    float height = 0.0f;
    for (int c = 0; c < mColumnCount; ++c)
        width += GetColumnWidth(c);
    for (int r = 0; r < mRowCount; ++r)
        height += GetRowHeight(r);
    outRect[0] = outRect[1] = 0.0f;
    outRect[2] = width;
    outRect[3] = height;
}

// The table borrows these graphics and never deletes them. They must outlive it or be replaced by
// null here first.
void WTable::SetScrollHints(WGraphic2D* previous, WGraphic2D* next)
{
    mPreviousHint = previous;
    mNextHint = next;
}

void WTable::UpdateScrollHints(WScrollView* scroll)
{
    // Both hints are hidden first and shown again only where content is cut off, so a call with no
    // scroll view leaves them hidden.
    if (mPreviousHint != nullptr)
        mPreviousHint->SetVisible(false);
    if (mNextHint != nullptr)
        mNextHint->SetVisible(false);
    if (scroll == nullptr)
        return;
    float view[4];
    scroll->GetViewRect(view);
    float content[4];
    GetContentRect(content);
    // The content in the view's terms: the table's own position in the scrolled space.
    const float top = GetYf();
    const float bottom = top + content[3];
    // With the table at 0, content 300 high and a view at 50 that is 200 high, 0 < 50 shows the
    // previous hint and 300 > 250 shows the next one.
    if (mPreviousHint != nullptr && top < view[1])
        mPreviousHint->SetVisible(true);
    if (mNextHint != nullptr && bottom > view[1] + view[3])
        mNextHint->SetVisible(true);
}

void WTable::ScrollToSelection(WScrollView* scroll)
{
    if (scroll != nullptr && !IsEmpty())
    {
        float rect[4];
        GetCellRect(mSelection.mColumn, mSelection.mRow, rect);
        if (rect[2] != 0.0f || rect[3] != 0.0f)
        {
            // The cell in the scrolled space the view holds the table in.
            rect[0] += GetXf();
            rect[1] += GetYf();
            scroll->ScrollRectIntoView(rect);
        }
    }
    UpdateScrollHints(scroll);
}

// Gives the full cell, margins included, by reversing the inset of LayoutCells: a graphic at 104
// and 96 wide with margin 4 yields 100 and 100.
void WTable::CellArea(int column, int row, float* outRect) const
{
    float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (const WGraphic2D* g = FindCellGraphic(column, row); g != nullptr)
        g->GetRect(rect);
    outRect[0] = rect[0] - mMarginX;
    outRect[1] = rect[1] - mMarginY;
    outRect[2] = rect[2] + mMarginX;
    outRect[3] = rect[3] + mMarginY;
}

void WTable::DrawSelection()
{
    // The mode is a set of bits and 0 counts as 1. Bit 1 picks the filled boxes and wins over bit
    // 2, which picks the graphic; bit 8 matters only to the graphic and centres it, so mode 10 is
    // a centred graphic.
    const int mode = mSelectionDrawMode == 0 ? 1 : mSelectionDrawMode;
    if (mode & 1)
        DrawSelectionBoxes();
    else if (mode & 2)
        DrawSelectionGraphic();
}

void WTable::DrawSelectionBoxes()
{
    float area[4];
    if (mDrawSelection)
    {
        if (mSelection.mColumn >= 0 && mSelection.mRow >= 0 && mSelection.mColumns > 0 && mSelection.mRows > 0)
        {
            CellArea(mSelection.mColumn, mSelection.mRow, area);
            gRenderer->FillRectSolid(area, mSelectionColour);
        }
        int column = 0;
        int row = 0;
        // TrackMouse stores the pointer in the space the table is positioned in, so the table's
        // position is subtracted before the hit test.
        if (IsTableActive() && HitTestCell(mMouse[0] - GetXf(), mMouse[1] - GetYf(), &column, &row))
        {
            CellArea(column, row, area);
            gRenderer->FillRectSolid(area, mHoverColour);
        }
    }
    // The highlighted row does not depend on mDrawSelection. The range test lets mHighlightRow
    // outlive removed rows.
    if (mHighlightRow >= 0 && mHighlightRow < mRowCount)
    {
        for (int c = 0; c < mColumnCount; ++c)
        {
            CellArea(c, mHighlightRow, area);
            gRenderer->FillRectSolid(area, IsTableActive() ? mSelectionColour : mHoverColour);
        }
    }
}

void WTable::DrawSelectionGraphic()
{
    if (mSelectionGraphic == nullptr || IsEmpty())
        return;
    for (int r = 0; r < mSelection.mRows; ++r)
    {
        for (int c = 0; c < mSelection.mColumns; ++c)
        {
            float area[4];
            CellArea(mSelection.mColumn + c, mSelection.mRow + r, area);
            if (mSelectionDrawMode & 8)
                mSelectionGraphic->CenterAt(area[0] + area[2] / 2.0f, area[1] + area[3] / 2.0f);
            else
                mSelectionGraphic->SetPosition(area[0] + mSelectionOffsetX, area[1] + mSelectionOffsetY);
            if (!IsTableActive())
                if (WSprite* sprite = AsSpriteOf(mSelectionGraphic); sprite != nullptr)
                    sprite->SetFrame(0);
            mSelectionGraphic->Render();
        }
    }
}

// Gives the part of the table that can be seen, relative to the table's origin: the view rectangle
// if the owner's graphic is a scroll view, else the whole render area.
void WTable::VisibleArea(float* outRect) const
{
    if (WGraphicGroup* owner = GetOwner(); owner != nullptr)
    {
        if (auto* view = dynamic_cast<WScrollView*>(owner->GetGroupGraphic()); view != nullptr)
        {
            float visible[4];
            view->GetViewRect(visible);
            // The view rectangle is in the view's scrolled space; the table's origin is its position.
            outRect[0] = visible[0] - GetXf();
            outRect[1] = visible[1] - GetYf();
            outRect[2] = visible[2];
            outRect[3] = visible[3];
            return;
        }
    }
    int width = 0;
    int height = 0;
    gRenderState->GetSize(&width, &height);
    outRect[0] = -GetXf();
    outRect[1] = -GetYf();
    outRect[2] = static_cast<float>(width);
    outRect[3] = static_cast<float>(height);
}

void WTable::Draw()
{
    // Drawn before the cells so that their graphics appear on top of the selection.
    DrawSelection();
    float area[4];
    VisibleArea(area);
    float y = 0.0f;
    for (int r = 0; r < mRowCount; ++r)
    {
        const float height = GetRowHeight(r);
        if (y >= area[1] + area[3])
            break; // rows below the area end the walk
        // Rows wholly above the area are passed over but still add to y. With rows 20 high and an
        // area from 50 to 90, rows 0 and 1 are skipped, rows 2 to 4 are drawn and row 5, at 100,
        // ends the loop.
        if (y + height > area[1])
        {
            float x = 0.0f;
            for (int c = 0; c < mColumnCount; ++c)
            {
                const float width = GetColumnWidth(c);
                if (x >= area[0] + area[2])
                    break;
                if (x + width > area[0])
                    if (WGraphic2D* g = mRows[static_cast<size_t>(r)][static_cast<size_t>(c)].graphic; g != nullptr)
                        g->Render();
                x += width;
            }
        }
        y += height;
    }
    WGraphic2D::Draw();
}

void WTable::SetHover(int column, int row)
{
    if (column == mHoverColumn && row == mHoverRow)
        return;
    if (mHoverColumn >= 0 && mHoverRow >= 0)
    {
        int16_t old[2] = {mHoverColumn, mHoverRow};
        // Cleared before the leave command goes out, so a handler that looks at the table or calls
        // SetHover sees no hover and the leave is not sent twice.
        mHoverColumn = mHoverRow = kNone;
        if (!mSilent)
            SendTableCommand(kCmdHoverLeave, old);
    }
    mHoverColumn = static_cast<int16_t>(column);
    mHoverRow = static_cast<int16_t>(row);
    if (column >= 0 && row >= 0 && !mSilent)
    {
        // The parameter points to a local array, so a receiver must copy the two indices if it
        // needs them after the call.
        int16_t hover[2] = {mHoverColumn, mHoverRow};
        SendTableCommand(kCmdHoverEnter, hover);
    }
}

void WTable::TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed)
{
    // Kept for DrawSelectionBoxes, which works out the hovered cell again at draw time.
    mMouse[0] = newPoint[0];
    mMouse[1] = newPoint[1];
    const float oldLocal[2] = {oldPoint[0] - GetXf(), oldPoint[1] - GetYf()};
    float newLocal[2] = {newPoint[0] - GetXf(), newPoint[1] - GetYf()};
    // The cells have no owner to tell them that the table is not shown: they see the pointer
    // leave, never enter.
    if (!IsShown())
        newLocal[0] = newLocal[1] = WScrollView::kOutsidePoint;
    bool found = false;
    for (int r = 0; r < mRowCount && !found; ++r)
    {
        for (int c = 0; c < mColumnCount; ++c)
        {
            WGraphic2D* g = mRows[static_cast<size_t>(r)][static_cast<size_t>(c)].graphic;
            if (g == nullptr)
                continue;
            bool used = false;
            g->TrackMouse(oldLocal, newLocal, &used);
            // The hover goes to the first cell whose graphic claims the pointer, not to the cell
            // HitTestCell would give, so a cell without a graphic never becomes hovered.
            if (used)
            {
                SetHover(c, r);
                found = true;
                break;
            }
        }
    }
    if (!found && mHoverColumn >= 0)
        SetHover(-1, -1);
    WGraphic2D::TrackMouse(oldPoint, newPoint, inOutUsed);
}

bool WTable::OnMouseEnter()
{
    if (IsEnabled() && IsShown() && mKeyboardNavigation)
        gMouseOverControl = 1;
    return WControl::OnMouseEnter();
}

bool WTable::OnCellMouseDown(int button, float x, float y)
{
    int column = 0;
    int row = 0;
    if (!HitTestCell(x, y, &column, &row))
        return false;
    WGraphic2D* g = FindCellGraphic(column, row);
    return g != nullptr && g->HandleMouseDown(button, x, y);
}

bool WTable::OnCellMouseUp(int button, float x, float y)
{
    int column = 0;
    int row = 0;
    if (!HitTestCell(x, y, &column, &row))
        return false;
    WGraphic2D* g = FindCellGraphic(column, row);
    return g != nullptr && g->HandleMouseUp(button, x, y);
}

void WTable::Activate()
{
    SetActive(true);
}

// Coordinates are relative to the table. The order matters: cell graphics get the click first
// while the table is inactive, then the table activates, selects, and only then reports the click.
bool WTable::OnMouseDown(int button, float x, float y)
{
    if (!IsEnabled())
        return false;
    // A cell that takes the click ends it here, and the table is neither activated nor given a new
    // selection. Once the table is active, the cells no longer receive clicks.
    if (!IsTableActive() && OnCellMouseDown(button, x, y))
        return true;
    if (button != 0)
        return false;
    int column = 0;
    int row = 0;
    if (!HitTestCell(x, y, &column, &row))
        return false;
    // Copied before SetSelection so that a click that moves the selection can be told from one on
    // the cell already selected.
    const WTableSelection before = mSelection;
    Activate();
    int flags = 0;
    SetSelection(column, row, &flags);
    const bool changed = std::memcmp(&before, &mSelection, sizeof before) != 0;
    if (changed && (mOptionFlags & kOptionClickSelectEnds))
        return true;
    if (!mSilent)
    {
        SendTableCommand(kCmdCellClicked, &mSelection);
        if (mOptionFlags & kOptionClickEndsAfterCommand)
            return true;
    }
    // A double click activates only if it left the selection as it was, so a second click that
    // lands on another cell merely selects that cell.
    if (gMouseDoubleClick && !changed)
    {
        BroadcastValue();
        if (!mSilent)
        {
            SelectionSound(kEventActivate);
            SendTableCommand(kCmdActivated, &mSelection);
        }
    }
    return true;
}

bool WTable::OnMouseUp(int button, float x, float y)
{
    if (!IsEnabled())
        return false;
    if (!IsTableActive())
        OnCellMouseUp(button, x, y);
    return true;
}

void WTable::SetHighlight(bool highlight)
{
    // The base class must store the new state first, because UpdateFocusBorder reads it back.
    WControl::SetHighlight(highlight);
    UpdateFocusBorder();
}

void WTable::SetActive(bool active)
{
    WControl::SetActive(active);
    if (active)
        cActiveTable = this;
    else if (cActiveTable == this)
        cActiveTable = nullptr;
    UpdateFocusBorder();
}

void WTable::UpdateFocusBorder()
{
    if (!mFocusBorder)
        return;
    int mode = 0;
    uint32_t colour = 0;
    int width = 0;
    // Colour and width are read back so that only the border mode changes. The focus border shows
    // on a highlighted table that is not active, so this has to run after either state changes.
    GetBorder(&mode, &colour, &width);
    SetBorder(GetHighlight() && !IsTableActive() ? kBorderFocus : 0, colour, width);
}

void WTable::SetColor(uint32_t colour)
{
    mTextColour = colour;
}

// Returns 1 for input the table has used up. An active table takes accept and the four directions;
// an inactive one takes accept alone, to activate itself, and leaves directions to the base class.
int WTable::HandleInputEvent(int type, WInputEventData data)
{
    if (mKeyboardNavigation && type == kInputNavigation)
    {
        const int command = data.mCode;
        if (IsTableActive())
        {
            switch (command)
            {
            case kNavAccept:
                if (!IsEmpty())
                {
                    BroadcastValue();
                    if (!mSilent)
                    {
                        SelectionSound(kEventActivate);
                        SendTableCommand(kCmdActivated, &mSelection);
                    }
                }
                // Accept is used up even by an empty table, which then sends nothing.
                return 1;
            case kNavCancel:
                if (mCancelDeactivates)
                {
                    SetActive(false);
                    return 1;
                }
                break;
            case kNavUp:
            case kNavDown:
            case kNavLeft:
            case kNavRight: {
                const int dc = command == kNavLeft ? -1 : (command == kNavRight ? 1 : 0);
                const int dr = command == kNavUp ? -1 : (command == kNavDown ? 1 : 0);
                // Steps are counted from the starting cell, since SetSelection moves mSelection
                // onto a disabled cell even while refusing it.
                const int startColumn = mSelection.mColumn;
                const int startRow = mSelection.mRow;
                // One cell, else two, three... up to the edge: the first cell that takes it.
                for (int step = 1;; ++step)
                {
                    const int column = startColumn + dc * step;
                    const int row = startRow + dr * step;
                    int flags = 0;
                    const bool taken = SetSelection(column, row, &flags);
                    const bool inside = column >= 0 && column < mColumnCount && row >= 0 && row < mRowCount;
                    // With column 1 disabled and column 0 selected, right tries 1, gets false,
                    // then tries 2 and stops there. An empty cell returns true with kFlagClamped
                    // set, so the search goes on past it as well. The first position outside the
                    // grid ends the loop, which bounds it for any table.
                    if (!inside || (taken && (flags & kFlagClamped) == 0 &&
                                    (mSelection.mColumn != startColumn || mSelection.mRow != startRow)))
                        break;
                }
                return 1;
            }
            default:
                break;
            }
        }
        else if (command == kNavAccept)
        {
            Activate();
            return 1;
        }
    }
    return WControl::HandleInputEvent(type, data);
}

int WTable::HandleCommand(int command, void* ioParam)
{
    // Recorded before the command is passed on, so whoever handles it can find the table it came
    // from.
    cLastSender = this;
    return WControl::HandleCommand(command, ioParam);
}

void WTable::BeTarget()
{
    WControl::BeTarget();
    // Activation depends on the state after the base call, so a table that did not become the
    // target stays inactive.
    if (IsTarget())
        SetActive(true);
}

void WTable::DontBeTarget()
{
    WControl::DontBeTarget();
    SetActive(false);
}

// Stored without a range check; DrawSelectionBoxes and GetHighlightRow test the range when they
// use it, so -1 means no highlight.
void WTable::SetHighlightRow(int row)
{
    mHighlightRow = static_cast<int16_t>(row);
}

int WTable::GetHighlightRow() const
{
    if (mHighlightRow >= 0 && mHighlightRow < mRowCount)
        return mHighlightRow;
    return mSelection.mRow;
}

bool WTable::IsCellEmpty(int column, int row) const
{
    return FindCellGraphic(column, row) == nullptr;
}

void WTable::FitSize()
{
    float content[4];
    GetContentRect(content);
    // Skipping an unchanged size keeps repeated layouts from sending kCmdSizeChanged each time.
    if (content[2] == GetWidthf() && content[3] == GetHeightf())
        return;
    SetSize(content[2], content[3]);
    if (!mSilent)
    {
        float rect[4];
        GetRect(rect);
        SendTableCommand(kCmdSizeChanged, rect);
    }
}

// Builds the table from the record but adds no rows or columns; the caller does that, and the
// sizes set here then apply to them.
WGraphic2D* WTableCreatePane(PaneData* record, float* rect, WGraphicGroup* container, WCommander* commander,
                             uint32_t, const char*)
{
    auto* table = new WTable(container);
    table->SetRect(rect);
    // Without a font id the alignment in the record is ignored too, and the table keeps its
    // default.
    if (record->mFontId != 0)
    {
        table->SetFont(WFontManager2d::GetInstance()->GetFont(static_cast<uint32_t>(record->mFontId)));
        table->SetAlignment(record->mAlignment);
    }
    table->SetColor(record->mColour1);

    const PaneSizeLists* lists = &GetPaneSizeLists(*record);
    std::vector<float> widths;
    std::vector<float> heights;
    auto read = [](int32_t count, const PaneSizeEntry* entries, const char* what) {
        // A bad list is treated as absent, not cut short: a count of 1025 gives 0 entries. A count
        // of zero is fine even with no entries.
        if (count < 0 || count > kMaxPaneSizeEntries || (count > 0 && entries == nullptr))
        {
            LogMessage("WTable: pane %s list of %d entries refused.\n", what, count);
            return 0;
        }
        return static_cast<int>(count);
    };
    const int widthCount = read(lists->mWidthCount, lists->mWidths.Get(), "width");
    const int heightCount = read(lists->mHeightCount, lists->mHeights.Get(), "height");
    for (int i = 0; i < widthCount; ++i)
    {
        const PaneSizeEntry& e = lists->mWidths[static_cast<size_t>(i)];
        // The flag decides whether an entry is a share of the pane's size or a plain size.
        widths.push_back(WGraphic2D::PercentWidth(rect[2], static_cast<float>(e.mSize),
                                                  static_cast<uint32_t>(e.mFlags) & WGraphic2D::kLayoutPercentWidth));
    }
    for (int i = 0; i < heightCount; ++i)
    {
        const PaneSizeEntry& e = lists->mHeights[static_cast<size_t>(i)];
        heights.push_back(WGraphic2D::PercentHeight(rect[3], static_cast<float>(e.mSize),
                                                    static_cast<uint32_t>(e.mFlags) & WGraphic2D::kLayoutPercentHeight));
    }
    // Gives one column as wide as the pane. The width must be recorded here, since SetSizes fits a
    // table that has no cells yet and shrinks the control to 0 by 0, after which the pane width
    // can no longer be read from it.
    if (widthCount == 0 && heightCount == 0)
    {
        widths.push_back(rect[2]);
        heights.push_back(kDefaultRowHeight);
    }
    table->SetSizes(static_cast<int>(widths.size()), widths.data(), static_cast<int>(heights.size()), heights.data());
    table->SetSelectionColors(record->mColour2, record->mColour3);
    // Both flags give 10, which is the graphic bit 2 plus the centring bit 8; flag 0x8 without 0x2
    // has no effect and leaves the filled boxes.
    if ((record->mPaneFlags & 0x2) && (record->mPaneFlags & 0x8))
        table->SetSelectionDrawMode(10);
    else if (record->mPaneFlags & 0x2)
        table->SetSelectionDrawMode(2);
    else
        table->SetSelectionDrawMode(1);
    if (const char* image = record->mText.Get(); image != nullptr && image[0] != '\0')
        table->SetSelectionImage(image);
    table->SetSelectionOffset(record->mTextOffsetX, record->mTextOffsetY);
    table->SetSuperCommander(commander);
    table->UpdateFocusBorder();
    return table;
}
