/*
 * Checks the table control in four ways: by direct calls on a table in memory, by key and mouse
 * scripts through a running screen, by pixels read back from a drawn window, and by building
 * tables from layout files the tests write. A CommandRecorder often stands above the table in the
 * command chain, so that the order of commands is checked along with the selection. The input
 * target, the pointer state and the double-click flag are globals; a value left over would change
 * how later input is handled, hence the resets around the tests.
 */
#include "corvalib/Graphics/WTable.h"

#include "tests/kit/ScreenHarness.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "platform/win32/Win32Keys.h"
#include "tests/kit/CommandRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A table of `columns` x `rows` solid cells, 50 wide and 20 high.
struct WTableTest : ::testing::Test
{
    // The single width entry serves every column, so 3 columns make 150. No height entry is given,
    // which leaves the rows at their default of 20. Every cell gets a graphic because a cell
    // without one cannot be selected.
    void Build(int columns, int rows)
    {
        table = new WTable(&root);
        table->SetSuperCommander(&sink);
        const float width = 50.0f;
        table->SetSizes(1, &width, 0, nullptr);
        table->AddColumns(columns);
        table->AddRows(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                table->SetGraphicCell(c, r, new WSolidRect());
        // Building the table may already have sent commands; dropping them lets a test compare the
        // whole recorded list with what its own calls caused.
        sink.mCommands.clear();
    }
    // Hands a navigation key straight to the table, without a screen or an input target in
    // between. The result is dropped, so a test that needs to know whether the key was taken calls
    // HandleInputEvent itself.
    void Nav(int command)
    {
        WInputEventData data;
        data.mCode = command;
        table->HandleInputEvent(kInputNavigation, data);
    }
    std::pair<int, int> Selection() const
    {
        // -9 is neither a cell nor the -1 that stands for no selection, so outputs left unwritten
        // would show up in a comparison.
        int c = -9;
        int r = -9;
        table->GetSelection(&c, &r);
        return {c, r};
    }
    // Runs before the fixture's members are destroyed, so the global target is cleared while the
    // table it may point to still exists.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    WGraphic2DGroup root;
    CommandRecorder sink;
    WTable* table = nullptr;
};
} // namespace

TEST_F(WTableTest, SizesAndLayout)
{
    // Without size entries: one column as wide as the table, rows 20 high.
    WTable plain(&root);
    plain.SetSize(200.0f, 0.0f);
    plain.AddColumn();
    // Widths and heights can be read for any index without cells being there: the table has one
    // column and no rows, yet row 3 has a height.
    EXPECT_FLOAT_EQ(plain.GetColumnWidth(0), 200.0f);
    EXPECT_FLOAT_EQ(plain.GetRowHeight(3), 20.0f);

    // SetRowHeight beyond the array fills the new entries with the value.
    const float heights[2] = {11.0f, 12.0f};
    plain.SetSizes(0, nullptr, 2, heights);
    plain.SetRowHeight(5, 30.0f);
    // The list grows from 2 entries to 6: 11 and 12 stay as they were, and entries 2 to 5 take the
    // 30.
    const float expected[6] = {11, 12, 30, 30, 30, 30};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(plain.GetRowHeight(i), expected[i]) << i;
    plain.SetRowHeight(-1, 5.0f); // refused, nothing changes
    EXPECT_FLOAT_EQ(plain.GetRowHeight(0), 11.0f);

    Build(3, 4);
    // A margin moves a cell's left and top edge inwards and is taken off its size once. Cell (2,
    // 1) starts at 2 x 50 + 2 = 102 and 1 x 20 + 3 = 23, and measures 50 - 2 = 48 by 20 - 3 = 17.
    // The table's own size, 150 x 80, does not change.
    table->SetCellMargins(2.0f, 3.0f);
    float rect[4];
    table->GetCellRect(2, 1, rect);
    EXPECT_FLOAT_EQ(rect[0], 102.0f);
    EXPECT_FLOAT_EQ(rect[1], 23.0f);
    EXPECT_FLOAT_EQ(rect[2], 48.0f);
    EXPECT_FLOAT_EQ(rect[3], 17.0f);
    EXPECT_FLOAT_EQ(table->GetWidthf(), 150.0f);
    EXPECT_FLOAT_EQ(table->GetHeightf(), 80.0f);
    int c = -1;
    int r = -1;
    EXPECT_TRUE(table->HitTestCell(149.0f, 79.0f, &c, &r));
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 3);
    // The right edge is exclusive: 149 is still in column 2, while 150 is already outside.
    EXPECT_FALSE(table->HitTestCell(150.0f, 10.0f, &c, &r));
}

TEST_F(WTableTest, HitTestFindsCellsInsideTheContentOnly)
{
    Build(3, 2); // 150 x 40
    struct Case
    {
        float mX, mY;
        bool mHit;
        int mColumn, mRow;
    };
    // Cells include their left and top edge but not their right and bottom one, so 49.5 is column
    // 0 and 50 is column 1. The points just below zero matter because -1 / 50 and -0.5 / 20 both
    // become 0 when cut to an integer, which would pass for the first column or row.
    const Case cases[] = {{0, 0, true, 0, 0},         {49.5f, 19.5f, true, 0, 0}, {50, 20, true, 1, 1},
                          {149, 39, true, 2, 1},      {150, 0, false, 0, 0},      {0, 40, false, 0, 0},
                          {-1, 5, false, 0, 0},       {5, -0.5f, false, 0, 0},    {-30, -30, false, 0, 0}};
    for (const Case& c : cases)
    {
        int column = -7;
        int row = -7;
        EXPECT_EQ(table->HitTestCell(c.mX, c.mY, &column, &row), c.mHit) << c.mX << "," << c.mY;
        if (c.mHit)
        {
            EXPECT_EQ(column, c.mColumn) << c.mX << "," << c.mY;
            EXPECT_EQ(row, c.mRow) << c.mX << "," << c.mY;
        }
        else
        {
            EXPECT_EQ(column, -7); // outputs untouched
            EXPECT_EQ(row, -7);
        }
    }
}

TEST_F(WTableTest, BadIndexesAreRefused)
{
    Build(2, 2);
    WTableCell cell;
    EXPECT_FALSE(table->GetCell(2, 0, &cell));
    EXPECT_FALSE(table->GetCell(0, -1, &cell));
    // The indexes are too large here and negative in the next call; both getters answer null
    // instead of reading outside the cells.
    EXPECT_EQ(table->FindCellGraphic(5, 5), nullptr);
    EXPECT_EQ(table->GetCellGraphic(-1, 0), nullptr);
    table->SetCellText(9, 9, "x", false);
    table->SetGraphicCell(0, 7, new WSolidRect()); // deleted, not leaked
    table->RemoveRow(7);
    EXPECT_EQ(table->GetTextCell(0, 0), nullptr); // not a text cell
    int cols = 0;
    int rows = 0;
    // Still 2 x 2: none of the refused calls above grew the table or took a row from it.
    table->GetDimensions(&cols, &rows);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, 2);
}

TEST_F(WTableTest, KeysMoveSelectionSkipEmptyCellsAndStopAtEdges)
{
    Build(1, 5);
    // SetCell does not delete the graphic it displaces. The pointer has to be fetched first,
    // because afterwards the table no longer holds it, and from then on the test owns the graphic
    // and deletes it.
    WGraphic2D* taken = table->FindCellGraphic(0, 2);
    table->SetCell(0, 2, WTableCell{}); // graphic taken out: the cell cannot be selected
    delete taken;
    // Keys move the selection only while the table is active; an inactive table passes them on, as
    // the end of this test shows.
    table->SetActive(true);

    Nav(kNavDown);
    EXPECT_EQ(Selection(), std::make_pair(0, 1));
    // The rectangle goes out before the change is announced, so a receiver of kCmdSelectionChanged
    // has already had the position of the new cell.
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSelectedRect, WTable::kCmdSelectionChanged}));
    sink.mCommands.clear();
    Nav(kNavDown); // row 2 has no graphic: skipped to row 3
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    Nav(kNavDown);
    sink.mCommands.clear();
    Nav(kNavDown); // past the last row: 805 and the selection stays
    EXPECT_EQ(Selection(), std::make_pair(0, 4));
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdClampedMove}));

    sink.mCommands.clear();
    Nav(kNavAccept);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdActivated}));
    // The static cLastSender names the table behind the latest command, which lets a receiver with
    // several tables above which it stands tell them apart.
    EXPECT_EQ(WTable::cLastSender, table);

    Nav(kNavCancel);
    EXPECT_FALSE(table->IsTableActive());
    // Cleared after the cancel so that the empty list at the end covers just the two keys that
    // follow: neither the move passed up the chain nor the activation by accept is recorded as a
    // command.
    sink.mCommands.clear();
    Nav(kNavUp); // inactive: moves go up the chain, not to the selection
    EXPECT_EQ(Selection(), std::make_pair(0, 4));
    Nav(kNavAccept); // accept while inactive activates
    EXPECT_TRUE(table->IsTableActive());
    EXPECT_TRUE(sink.mCommands.empty());
}

TEST_F(WTableTest, SilentTableSendsNothing)
{
    Build(2, 2);
    table->SetSilent(true);
    int flags = 0;
    EXPECT_TRUE(table->SetSelection(1, 1, &flags));
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
    // Only these two bits are tested, since the rectangle is still sent by a silent table and may
    // set a flag of its own.
    EXPECT_EQ(flags & (WTable::kFlagChanged | WTable::kFlagClamped), 0);
    // Cell (5, 5) lies outside the 2 x 2 table, which would normally report a clamped move; a
    // silent table must not set that flag either.
    table->SetSelection(5, 5, &flags);
    EXPECT_EQ(flags & WTable::kFlagClamped, 0);
    // 803 is sent even by a silent table: it carries the rectangle, not a sound.
    for (int c : sink.mCommands)
        EXPECT_EQ(c, WTable::kCmdSelectedRect);
}

TEST_F(WTableTest, ClickSelectsAndDoubleClickActivates)
{
    Build(2, 3);
    table->SetPosition(10.0f, 10.0f);
    // The coordinates include the table's position: less the 10 units, 60 / 50 gives column 1 and
    // 45 / 20 gives row 2. The click also activates the table, which was inactive until now.
    EXPECT_TRUE(table->HandleMouseDown(0, 10.0f + 60.0f, 10.0f + 45.0f));
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    EXPECT_TRUE(table->IsTableActive());
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSelectedRect, WTable::kCmdSelectionChanged,
                                                WTable::kCmdCellClicked}));
    sink.mCommands.clear();
    // The flag is a global that the press handler reads, so it is set for one press and reset at
    // once; left on, the next press would count as a double click too.
    gMouseDoubleClick = true;
    table->HandleMouseDown(0, 10.0f + 60.0f, 10.0f + 45.0f);
    gMouseDoubleClick = false;
    EXPECT_EQ(sink.mCommands.back(), WTable::kCmdActivated);

    // Option bit 0: a click that changes the selection ends there.
    sink.mCommands.clear();
    // The press lands in cell (0, 0) while (1, 2) is selected, so the selection changes and
    // handling stops before kCmdCellClicked. Compare the three commands of the first click above.
    table->SetOptionFlags(WTable::kOptionClickSelectEnds);
    table->HandleMouseDown(0, 10.0f + 5.0f, 10.0f + 5.0f);
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSelectedRect, WTable::kCmdSelectionChanged}));

    table->SetEnabled(false);
    EXPECT_FALSE(table->OnMouseDown(0, 60.0f, 45.0f));
}

TEST_F(WTableTest, CellTextNarrowIsKeyWideIsShown)
{
    Build(1, 1);
    // The text is passed without a type of its own, so the last argument has to say which one it
    // is: true for char16_t text shown as given, false for a narrow key to be looked up. The solid
    // cell made by Build is replaced by a text cell here.
    table->SetCellText(0, 0, u"Wide text", true);
    auto* box = dynamic_cast<WTextBox*>(table->GetTextCell(0, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(table->GetCellText(0, 0))), u"Wide text");
    table->SetCellText(0, 0, "Missing.Key", false);
    EXPECT_TRUE(box->IsUnicode()); // looked up: the resolved text is wide
    // The same box is reused for the new text, so a pointer a caller got earlier from GetTextCell
    // stays valid across text changes.
    EXPECT_EQ(table->GetTextCell(0, 0), box);    // the text cell is kept
}

TEST_F(WTableTest, ClearAndRemoveRow)
{
    Build(2, 3);
    table->SetSelection(1, 1, nullptr);
    sink.mCommands.clear();
    // Removing a row above the selection also announces a changed selection, after the size. The
    // height falls from 60 to 40.
    table->RemoveRow(0);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSizeChanged, WTable::kCmdSelectionChanged}));
    EXPECT_FLOAT_EQ(table->GetHeightf(), 40.0f);
    sink.mCommands.clear();
    table->Clear();
    EXPECT_TRUE(table->IsEmpty());
    // Clearing reports the new size only; unlike RemoveRow it sends no selection change.
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSizeChanged}));
    int flags = 0;
    EXPECT_FALSE(table->SetSelection(0, 0, &flags)); // no rows
}

// Through the program's input path: a click selects, keys move, in a table taller than the view.
TEST(WTableScreen, ClickAndKeysInLongTable)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    CommandRecorder sink;
    auto* table = new WTable(harness.GetRoot());
    table->SetSuperCommander(&sink);
    const float width = 100.0f;
    table->SetSizes(1, &width, 0, nullptr);
    table->AddColumns(2);
    table->AddRows(40); // 800 high: longer than the 480 view
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 2; ++c)
            table->SetCellText(c, r, u"cell", true);
    table->SetPosition(20.0f, 20.0f);
    // Within the table the click is at (150, 65): column 1, and 65 / 20 gives row 3. Down then
    // leads to row 4 and left to column 0, which is what the test expects at its end.
    harness.ClickAt(20.0f + 150.0f, 20.0f + 65.0f);
    // Queued as a step of the script instead of being called here, so that the table becomes the
    // target after the click and before the two keys.
    harness.Do([&] { WCommander::SwitchTarget(table); });
    harness.PressKey(win32::VK_DOWN);
    harness.PressKey(win32::VK_LEFT);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    int c = -1;
    int r = -1;
    table->GetSelection(&c, &r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 4);
    EXPECT_NE(std::find(sink.mCommands.begin(), sink.mCommands.end(), WTable::kCmdCellClicked), sink.mCommands.end());
    WCommander::SwitchTarget(nullptr);
}

TEST(WTableScreen, KeysScrollALongTableInItsViewAndClicksHitTheScrolledRows)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    CommandRecorder sink;
    auto* view = new WScrollView(harness.GetRoot());
    view->SetRect(20.0f, 20.0f, 200.0f, 200.0f);
    auto* table = new WTable(view);
    table->SetSuperCommander(&sink);
    const float width = 100.0f;
    table->SetSizes(1, &width, 0, nullptr);
    table->AddColumns(2);
    table->AddRows(40); // 800 high in a 200-high view
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 2; ++c)
            table->SetGraphicCell(c, r, new WSolidRect());
    auto* previous = new WSolidRect(harness.GetRoot());
    auto* next = new WSolidRect(harness.GetRoot());
    // The hints are children of the root, not of the table, which only shows or hides them
    // according to what lies above and below the visible part.
    table->SetScrollHints(previous, next);
    harness.Do([&] { WCommander::SwitchTarget(table); });
    for (int i = 0; i < 20; ++i)
        harness.PressKey(win32::VK_DOWN);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    // Brings the selected row into the view. One row more than the view can hold above it would be
    // lost otherwise: the view is 200 high, so it has room for 10 rows of 20.
    table->ScrollToSelection(view);

    int c = -1;
    int r = -1;
    table->GetSelection(&c, &r);
    ASSERT_EQ(r, 20);
    // Row 20 (400 to 420) now ends the view: the view shows 220 to 420.
    float visible[4];
    view->GetViewRect(visible);
    EXPECT_EQ(visible[1], 220.0f);
    // Both hints show because content is hidden on both sides: 220 units above the view, and 800 -
    // 420 = 380 below it.
    EXPECT_TRUE(previous->IsVisible());
    EXPECT_TRUE(next->IsVisible());

    // A click 5 units into the view lands on row 11 (220 + 5 = 225), not on row 0.
    harness.ClickAt(20.0f + 150.0f, 20.0f + 5.0f);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    table->GetSelection(&c, &r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 11);

    // Back at the top, the previous hint goes.
    view->SetScrollOffset(0.0f, 0.0f);
    // Called by hand after the offset was set, so that the hints are worked out again for the new
    // position before they are checked.
    table->UpdateScrollHints(view);
    EXPECT_FALSE(previous->IsVisible());
    EXPECT_TRUE(next->IsVisible());
    // Without a view both hints hide.
    table->UpdateScrollHints(nullptr);
    EXPECT_FALSE(next->IsVisible());
    WCommander::SwitchTarget(nullptr);
}

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/SpaWriter.h"

#include <cstddef>
#include <filesystem>

namespace
{
// Each layer has its own colour, so a single pixel tells whether the background, the cell graphic,
// the selection or the hover box is on top there.
const uint32_t kBackground = PackColour(0, 0, 0, 255);
const uint32_t kCellColour = PackColour(0, 0, 255, 255);
const uint32_t kSelectColour = PackColour(255, 255, 0, 255);
const uint32_t kHoverColour = PackColour(0, 255, 0, 255);
const uint32_t kRed = PackColour(255, 0, 0, 255);

// An image archive of one solid width x height frame per packed colour.
void WriteFrames(const std::string& path, int16_t width, int16_t height, const std::vector<uint32_t>& colours)
{
    SpaWriter writer;
    for (uint32_t colour : colours)
        writer.AddSolidFrame(width, height, colour);
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on and
    // fails later, when the image is missing.
    ASSERT_TRUE(writer.Save(path));
}

// Without an owner the rectangle belongs to whoever receives it next. A table deletes the graphics
// given to it, so the result must not be given to two cells.
WSolidRect* Solid(uint32_t colour, WGraphicGroup* owner = nullptr)
{
    auto* rect = new WSolidRect(owner);
    rect->SetColor(colour);
    return rect;
}

// Tables drawn into a window: cells 30 x 20 from (10, 10), solid blue cell graphics inset by
// the margins, so the boxes drawn under a cell show in its margin strip.
struct WTableDrawTest : ::testing::Test
{
    // A skip in SetUp keeps the test body from running, so the tests of this fixture can draw
    // without checking for a window themselves.
    void SetUp() override
    {
        if (!window.IsReady())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    // Takes the table by reference because these tests keep it on the stack, without an owner.
    // Here the height is given as well as the width, and one entry of each serves all cells.
    void Build(WTable& t, int columns, int rows, float margin)
    {
        const float width = 30.0f;
        const float height = 20.0f;
        t.SetSizes(1, &width, 1, &height);
        t.AddColumns(columns);
        t.AddRows(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                t.SetGraphicCell(c, r, Solid(kCellColour));
        t.SetCellMargins(margin, margin);
        t.SetSelectionColors(kSelectColour, kHoverColour);
    }
    // Clears the window and renders once. The frame stays readable afterwards, so tests often
    // ignore the returned pixel and go on with Margin and Centre, which read the same frame.
    uint32_t Draw(WGraphic& g, int x, int y)
    {
        window.Begin2D(kBackground);
        g.Render();
        return window.ReadPixel(x, y);
    }
    // The window pixel one unit inside the top-left corner of cell (column, row) at (10, 10).
    uint32_t Margin(int column, int row) const { return window.ReadPixel(11 + 30 * column, 11 + 20 * row); }
    // This point is 15 right and 12 down from the cell's corner, which is inside the cell graphic
    // even with the widest margin used here, 8.
    uint32_t Centre(int column, int row) const { return window.ReadPixel(25 + 30 * column, 22 + 20 * row); }

    GlTestWindow window{160, 120};
    // Tracking the pointer over a table writes gMouseOverControl; the guard gives the global its
    // old value back when the fixture is destroyed.
    ScopedGlobal<int> mouseOver{gMouseOverControl};
};
} // namespace

TEST_F(WTableDrawTest, SelectionHoverAndHighlightedRowShowUnderTheCells)
{
    WTable table;
    table.SetPosition(10.0f, 10.0f);
    Build(table, 3, 4, 4.0f);
    table.SetSilent(true);
    table.SetSelection(1, 2, nullptr);
    const float mouse[2] = {10.0f + 65.0f, 10.0f + 5.0f}; // over cell (2, 0)

    struct Step
    {
        const char* mName;
        std::function<void()> mChange;
        std::vector<std::pair<std::pair<int, int>, uint32_t>> mMarked; // every other margin: background
    };
    // The steps build on each other: each changes the table as the step before left it, so their
    // order cannot be altered. Turning the selection drawing off in the fourth step also removes
    // the hover box at (2, 0), and only the highlighted row is left.
    const Step steps[] = {
        {"inactive: the selection only", [] {}, {{{1, 2}, kSelectColour}}},
        {"a highlighted row of an inactive table is in the hover colour",
         [&] { table.SetHighlightRow(3); },
         {{{1, 2}, kSelectColour}, {{0, 3}, kHoverColour}, {{1, 3}, kHoverColour}, {{2, 3}, kHoverColour}}},
        {"active: the cell under the mouse, and the row in the selection colour",
         [&] {
             table.SetActive(true);
             bool used = false;
             table.TrackMouse(mouse, mouse, &used);
         },
         {{{1, 2}, kSelectColour},
          {{2, 0}, kHoverColour},
          {{0, 3}, kSelectColour},
          {{1, 3}, kSelectColour},
          {{2, 3}, kSelectColour}}},
        {"drawing the selection off keeps the highlighted row",
         [&] { table.SetDrawSelection(false); },
         {{{0, 3}, kSelectColour}, {{1, 3}, kSelectColour}, {{2, 3}, kSelectColour}}},
        {"a row outside the table highlights nothing", [&] { table.SetHighlightRow(9); }, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mName);
        step.mChange();
        // Only the rendering is wanted here; the pixel at (0, 0) lies outside the table and is
        // ignored.
        Draw(table, 0, 0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
            {
                uint32_t expected = kBackground;
                for (const auto& marked : step.mMarked)
                    if (marked.first == std::make_pair(c, r))
                        expected = marked.second;
                EXPECT_TRUE(ColoursNearRgb(Margin(c, r), expected, 3))
                    << c << "," << r << ": " << DescribeColour(Margin(c, r));
                // The centre stays blue at every step, which shows that the boxes are drawn before
                // the cells and not over them.
                EXPECT_TRUE(ColoursNearRgb(Centre(c, r), kCellColour, 3)) << c << "," << r;
            }
    }
    EXPECT_EQ(gMouseOverControl, 1); // the pointer is over a navigable table
    // The highlighted row falls back to the selection's row when it lies outside the table.
    EXPECT_EQ(table.GetHighlightRow(), 2);
    table.SetHighlightRow(1);
    EXPECT_EQ(table.GetHighlightRow(), 1);
}

TEST_F(WTableDrawTest, SelectionGraphicAtItsOffsetOrCentredAndFrameZeroWhileInactive)
{
    // A frame of 28 x 18 is 2 units smaller than the cell each way. At offset (2, 2) it leaves the
    // pixel 1 unit inside the corner free and covers the one at 3; centred it starts at (30 - 28)
    // / 2 = 1 and covers both. The margin of 8 keeps the cell graphic away from these pixels.
    WriteFrames("tblselect.spa", 28, 18, {kRed, kHoverColour});
    WTable table;
    table.SetPosition(10.0f, 10.0f);
    Build(table, 2, 2, 8.0f);
    table.SetSilent(true);
    table.SetSelection(1, 1, nullptr);
    table.SetSelectionImage("tblselect");
    WSprite* sprite = nullptr;
    ASSERT_NE(table.GetSelectionGraphic(), nullptr);
    ASSERT_TRUE(table.GetSelectionGraphic()->AsSprite(&sprite));
    EXPECT_FLOAT_EQ(sprite->GetWidthf(), 28.0f); // sized to its frame
    table.SetSelectionOffset(2, 2);

    struct Case
    {
        const char* mName;
        int mMode;
        bool mActive;
        uint32_t mCorner;  // one unit inside the cell's corner
        uint32_t mInside;  // three units inside
    };
    // Mode 2 draws the graphic at its offset, 10 is the same with the bit 8 for centring added,
    // and 1 draws plain boxes although a graphic is set.
    const Case cases[] = {
        {"at the offset, inactive: frame 0", 2, false, kBackground, kRed},
        {"at the offset, active: the frame it has", 2, true, kBackground, kHoverColour},
        {"centred on the cell", 10, true, kHoverColour, kHoverColour},
        {"boxes instead of the graphic", 1, true, kSelectColour, kSelectColour},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        table.SetSelectionDrawMode(c.mMode);
        table.SetActive(c.mActive);
        // Set again before each drawing, so that a case does not depend on the frame in which the
        // one before left the sprite. An inactive table must show frame 0, red, in spite of it.
        sprite->SetFrame(1);
        Draw(table, 0, 0);
        EXPECT_TRUE(ColoursNearRgb(Margin(1, 1), c.mCorner, 3)) << DescribeColour(Margin(1, 1));
        const uint32_t inside = window.ReadPixel(10 + 30 + 3, 10 + 20 + 3);
        EXPECT_TRUE(ColoursNearRgb(inside, c.mInside, 3)) << DescribeColour(inside);
        EXPECT_TRUE(ColoursNearRgb(Margin(0, 0), kBackground, 3)); // only the selected cell
        EXPECT_TRUE(ColoursNearRgb(Centre(1, 1), kCellColour, 3)); // under the cell graphic
    }
    // A replaced selection graphic is deleted (the leak check sees it); an empty table draws none.
    table.SetSelectionGraphic(Solid(kRed));
    table.SetSelectionDrawMode(2);
    // With the cells gone there is no rectangle to draw the selection in, so (12, 12), inside the
    // former cell (0, 0), shows the background.
    table.Clear();
    EXPECT_TRUE(ColoursNearRgb(Draw(table, 12, 12), kBackground, 3));
}

// The hover box marks the cell under the pointer only: before any move, or with the pointer
// left of or above the table, no cell is marked.
TEST_F(WTableDrawTest, HoverBoxOnlyUnderThePointer)
{
    WTable table;
    table.SetPosition(10.0f, 10.0f);
    Build(table, 3, 4, 4.0f);
    table.SetDrawSelection(true);
    table.SetActive(true);
    table.SetSilent(true);
    table.SetSelection(-1, -1, nullptr); // no selection box

    struct Case
    {
        const char* mName;
        bool mMove;
        float mX, mY;
        int mColumn, mRow; // -1: no cell marked
    };
    // The table covers 10 to 100 across and 10 to 90 down. A y of 95 is therefore below the last
    // row, while (85, 85) is 75 / 30 = column 2 and 75 / 20 = row 3.
    const Case cases[] = {
        {"no move yet", false, 0, 0, -1, -1},
        {"left of row 1", true, 5, 10 + 25, -1, -1},
        {"above column 1", true, 10 + 45, 5, -1, -1},
        {"below the last row", true, 10 + 45, 10 + 85, -1, -1},
        {"over cell (2, 3)", true, 10 + 75, 10 + 75, 2, 3}, // last: leaving would end keyboard mode
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        if (c.mMove)
        {
            const float point[2] = {c.mX, c.mY};
            bool used = false;
            table.TrackMouse(point, point, &used);
        }
        Draw(table, 0, 0);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 3; ++col)
            {
                // The -1 of a case without a hit equals no column or row, so every cell is then
                // expected to show the background.
                const bool marked = col == c.mColumn && r == c.mRow;
                EXPECT_TRUE(ColoursNearRgb(Margin(col, r), marked ? kHoverColour : kBackground, 3))
                    << col << "," << r << ": " << DescribeColour(Margin(col, r));
            }
    }
}

// Only rows inside the visible area are drawn: in a scrolled view, and for a table partly above
// the window.
TEST_F(WTableDrawTest, RowsScrolledIntoTheViewAreDrawn)
{
    WGraphic2DGroup root;
    root.SetRect(0.0f, 0.0f, 160.0f, 120.0f);
    auto* view = new WScrollView(&root);
    // The view is 60 high and so shows exactly 3 rows of 20, from y = 10 to y = 70.
    view->SetRect(10.0f, 10.0f, 60.0f, 60.0f);
    auto* table = new WTable(view);
    const float width = 30.0f;
    const float height = 20.0f;
    table->SetSizes(1, &width, 1, &height);
    table->AddColumns(2);
    table->AddRows(20);
    // Row r is red r x 10.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 2; ++c)
            table->SetGraphicCell(c, r, Solid(PackColour(10 * r, 0, 255, 255)));

    struct Case
    {
        float mScroll;
        int mFirstRow; // the row at the view's top
    };
    // Negative offsets move the content up: 200 / 20 puts row 10 at the top. -340 is the end of
    // the content, as 20 rows make 400 and the view takes 60, and shows rows 17 to 19.
    for (const Case& c : {Case{0.0f, 0}, Case{-200.0f, 10}, Case{-340.0f, 17}})
    {
        SCOPED_TRACE(c.mScroll);
        view->SetScrollOffset(0.0f, c.mScroll);
        window.Begin2D(kBackground);
        root.Render();
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t pixel = window.ReadPixel(15, 15 + 20 * i);
            // Neighbouring rows differ by 10 in red, more than the tolerance of 3, so a table
            // drawn one row off would be noticed.
            EXPECT_TRUE(ColoursNearRgb(pixel, PackColour(10 * (c.mFirstRow + i), 0, 255, 255), 3))
                << i << ": " << DescribeColour(pixel);
        }
        EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(15, 75), kBackground, 3)); // clipped below the view
    }

    // Without a view the window is the area: a table 100 units above it shows row 5 at the top.
    auto* above = new WTable(&root);
    above->SetSizes(1, &width, 1, &height);
    above->AddColumns(1);
    above->AddRows(10);
    for (int r = 0; r < 10; ++r)
        above->SetGraphicCell(0, r, Solid(PackColour(10 * r, 0, 255, 255)));
    // The table now reaches from -100 to 100. The pixel at y = 5 is 105 units down, in row 5 (red
    // 50), and the one at y = 95 is 195 units down, in row 9 (red 90).
    above->SetPosition(100.0f, -100.0f);
    window.Begin2D(kBackground);
    root.Render();
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(110, 5), PackColour(50, 0, 255, 255), 3));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(110, 95), PackColour(90, 0, 255, 255), 3));
}

TEST_F(WTableDrawTest, BubbleCellsShowFrameOneWhileSelected)
{
    WriteFrames("tblbubble.spa", 8, 8, {kRed, kHoverColour});
    WTable owned;
    WTable* table = &owned;
    Build(owned, 2, 2, 0.0f);
    std::vector<WSprite*> bubbles;
    for (int c = 0; c < 2; ++c)
    {
        auto* sprite = new WSprite();
        sprite->LoadImage("tblbubble");
        ASSERT_EQ(sprite->GetFrameCount(), 2);
        table->SetBubbleCell(c, 0, sprite);
        bubbles.push_back(sprite);
    }
    EXPECT_EQ(table->GetBubbleCell(1, 0), bubbles[1]);
    // Asking for a bubble in a cell of another type gives null and leaves the failed condition in
    // the log, which the next check looks for.
    EXPECT_EQ(table->GetBubbleCell(0, 1), nullptr); // a graphic cell
    EXPECT_NE(ReadLog().find("info.cellType == bubbleCell"), std::string::npos);

    struct Step
    {
        int mColumn, mRow;
        int mFrames[2];
    };
    // The selected bubble shows frame 1 and the other goes back to 0. The third step selects a
    // graphic cell in row 1, where both bubbles must show 0, and the last one returns to a bubble
    // from there.
    const Step steps[] = {{1, 0, {0, 1}}, {0, 0, {1, 0}}, {0, 1, {0, 0}}, {1, 0, {0, 1}}};
    for (const Step& s : steps)
    {
        table->SetSelection(s.mColumn, s.mRow, nullptr);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(bubbles[static_cast<size_t>(c)]->GetFrame(), s.mFrames[c]) << s.mColumn << "," << s.mRow;
    }
    // Replacing a bubble deletes the old one; a bubble given for a cell outside is deleted too.
    table->SetBubbleCell(1, 0, new WSprite());
    table->SetBubbleCell(5, 5, new WSprite());
    int columns = 0;
    int rows = 0;
    table->GetDimensions(&columns, &rows);
    EXPECT_EQ(columns * rows, 4);
}

// Cells that are controls take the pointer (hover commands) and, while the table is not in
// keyboard mode, the presses.
TEST_F(WTableTest, ControlCellsTakeHoverAndPressesWhileInactive)
{
    WCommander screen;
    Build(1, 3);
    CommandRecorder buttons;
    for (int r = 0; r < 3; ++r)
    {
        // The buttons report to a recorder of their own, so a button's click and the table's
        // commands cannot be mistaken for each other. The command 700 + r tells which row was
        // clicked.
        auto* button = new WButton();
        button->SetCommand(700 + r);
        button->SetSuperCommander(&buttons);
        table->SetGraphicCell(0, r, button);
    }
    table->SetPosition(10.0f, 10.0f);
    ScopedGlobal<int> mouseOver(gMouseOverControl);
    float last[2] = {0.0f, 0.0f};
    // Passes the previous position along with the new one, as the pointer would travel, and
    // remembers it for the next move. That is how the table can be told that the pointer left a
    // cell.
    auto move = [&](float x, float y) {
        const float to[2] = {x, y};
        bool used = false;
        table->TrackMouse(last, to, &used);
        last[0] = x;
        last[1] = y;
    };
    // Less the table's position, 35 is 25 units down, and 25 / 20 is row 1; 55 gives 45 / 20, row
    // 2.
    move(20.0f, 35.0f); // row 1
    int column = -1;
    int row = -1;
    table->GetHover(&column, &row);
    EXPECT_EQ(row, 1);
    move(20.0f, 55.0f); // row 2
    table->GetHover(&column, &row);
    EXPECT_EQ(row, 2);
    move(300.0f, 300.0f); // off the table
    table->GetHover(&column, &row);
    EXPECT_EQ(row, -1);
    // Passing from row 1 to row 2 sends a leave before the new enter, so enters and leaves come in
    // pairs even without a move off the table.
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdHoverEnter, WTable::kCmdHoverLeave,
                                                WTable::kCmdHoverEnter, WTable::kCmdHoverLeave}));
    // Selecting another cell than the hovered one ends the hover.
    move(20.0f, 35.0f);
    sink.mCommands.clear();
    // The pointer is still over row 1 when row 2 is selected, so the leave is sent first and the
    // commands of the selection follow.
    table->SetSelection(0, 2, nullptr);
    table->GetHover(&column, &row);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdHoverLeave, WTable::kCmdSelectedRect,
                                                WTable::kCmdSelectionChanged}));
    move(300.0f, 300.0f);

    // Inactive: the press and release go to the button under them, which clicks.
    sink.mCommands.clear();
    table->SetActive(false);
    EXPECT_TRUE(table->HandleMouseDown(0, 20.0f, 35.0f));
    EXPECT_TRUE(table->HandleMouseUp(0, 20.0f, 35.0f));
    // 701 is the button in row 1. The table itself neither became active nor sent a command, so
    // the whole click went to the cell.
    EXPECT_EQ(buttons.mCommands, std::vector<int>{701});
    EXPECT_FALSE(table->IsTableActive());
    EXPECT_TRUE(sink.mCommands.empty());
    // Active: the press selects, the cells see nothing.
    table->SetActive(true);
    // Row 2 is already selected. That the list below still holds just 701 shows that the button in
    // this row, which would send 702, saw neither the press nor the release.
    table->HandleMouseDown(0, 20.0f, 55.0f);
    table->HandleMouseUp(0, 20.0f, 55.0f);
    EXPECT_EQ(Selection(), std::make_pair(0, 2));
    EXPECT_EQ(buttons.mCommands, std::vector<int>{701});
    // A right press on an active table selects nothing.
    EXPECT_FALSE(table->OnMouseDown(2, 10.0f, 5.0f));
    EXPECT_EQ(Selection(), std::make_pair(0, 2));
}

TEST_F(WTableTest, ClickOptionEndsAfterTheClickCommand)
{
    Build(2, 2);
    table->SetOptionFlags(WTable::kOptionClickEndsAfterCommand);
    // Selects cell (0, 0) beforehand, so that the double click below meets an unchanged selection;
    // its commands are dropped in the next line.
    table->HandleMouseDown(0, 5.0f, 5.0f);
    sink.mCommands.clear();
    gMouseDoubleClick = true;
    table->HandleMouseDown(0, 5.0f, 5.0f);
    gMouseDoubleClick = false;
    ASSERT_FALSE(sink.mCommands.empty());
    EXPECT_EQ(sink.mCommands.back(), WTable::kCmdCellClicked);
    EXPECT_EQ(std::count(sink.mCommands.begin(), sink.mCommands.end(), WTable::kCmdActivated), 0);

    // A silent table sends nothing and does not read the option: the double click activates
    // without a command, and a release outside every cell is still taken.
    table->SetSilent(true);
    sink.mCommands.clear();
    gMouseDoubleClick = true;
    EXPECT_TRUE(table->HandleMouseDown(0, 5.0f, 5.0f));
    gMouseDoubleClick = false;
    // The rectangle is sent again although the cell was already selected, and it is the one
    // command a silent table sends for the click.
    EXPECT_EQ(sink.mCommands, std::vector<int>{WTable::kCmdSelectedRect});
    EXPECT_TRUE(table->OnMouseUp(0, 500.0f, 5.0f));
    EXPECT_FALSE(table->OnMouseDown(0, 500.0f, 5.0f)); // no cell there
}

TEST_F(WTableTest, KeysStepOverDisabledCellsAndCancelCanBeKept)
{
    Build(4, 1);
    table->FindCellGraphic(1, 0)->SetEnabled(false);
    table->SetActive(true);
    // Starts at column 0 and passes over the disabled column 1 to reach 2; the way back skips it
    // too.
    Nav(kNavRight);
    EXPECT_EQ(Selection(), std::make_pair(2, 0));
    Nav(kNavLeft);
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    int flags = 0;
    // Setting a selection directly does not look for the next usable cell as the keys do. It
    // returns false but moves to the disabled cell, so a caller must not take false to mean that
    // nothing changed.
    EXPECT_FALSE(table->SetSelection(1, 0, &flags)); // refused, and left there
    EXPECT_EQ(Selection(), std::make_pair(1, 0));
    // The arguments are steps, not a cell: one column to the right of the disabled column 1 is
    // column 2.
    EXPECT_TRUE(table->MoveSelection(1, 0, &flags));
    EXPECT_EQ(Selection(), std::make_pair(2, 0));
    EXPECT_EQ(flags, WTable::kFlagChanged | WTable::kFlagRectSent);
    EXPECT_FALSE(table->SetSelection(-1, -1, &flags));

    // Cancel kept: the table stays in keyboard mode and the key climbs the chain.
    table->SetCancelDeactivates(false);
    Nav(kNavCancel);
    EXPECT_TRUE(table->IsTableActive());
    // Accept on an active table without rows sends nothing but is taken.
    table->Clear();
    sink.mCommands.clear();
    Nav(kNavAccept);
    EXPECT_TRUE(sink.mCommands.empty());
    WInputEventData down;
    down.mCode = kNavDown;
    // The result 1 says the key was taken: an active table keeps the arrows to itself even when it
    // has no rows to move through.
    EXPECT_EQ(table->HandleInputEvent(kInputNavigation, down), 1);
}

TEST_F(WTableTest, ColumnWidthsGrowAndSelectedCellIsRead)
{
    Build(3, 2);
    // The list had one entry, 50; entries 1 to 4 are added with 70. Only the 3 columns that exist
    // count for the table's width: 50 + 70 + 70 = 190.
    table->SetColumnWidth(4, 70.0f); // beyond: the new entries take the value
    const float expected[5] = {50, 70, 70, 70, 70};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(table->GetColumnWidth(i), expected[i]) << i;
    EXPECT_FLOAT_EQ(table->GetWidthf(), 190.0f);
    table->SetColumnWidth(-2, 9.0f); // refused
    EXPECT_FLOAT_EQ(table->GetColumnWidth(0), 50.0f);

    table->SetSelection(2, 1, nullptr);
    WTableCell cell;
    EXPECT_TRUE(table->GetSelectionCell(&cell));
    EXPECT_EQ(cell.graphic, table->FindCellGraphic(2, 1));
    WTableSelection area;
    table->GetSelectionArea(&area);
    EXPECT_EQ(area.mColumn, 2);
    EXPECT_EQ(area.mRow, 1);
    // The area of an ordinary selection is a single cell, so it is one column wide.
    EXPECT_EQ(area.mColumns, 1);
    EXPECT_FALSE(table->IsCellEmpty(2, 1));
    EXPECT_TRUE(table->IsCellEmpty(3, 1));
    // The selected row removed: the selection points past the table and reads nothing.
    table->RemoveRow(1);
    // Row 1 no longer exists, but the selection keeps its index. The cell is emptied on failure,
    // so it does not go on holding the pointer to the graphic read from it above.
    EXPECT_FALSE(table->GetSelectionCell(&cell));
    EXPECT_EQ(cell.graphic, nullptr);
}

namespace
{
constexpr int32_t kTableId = WFourCC("TABL");

// Values for one table pane, which TableLayout writes into a PaneData record. The defaults give a
// table of 200 x 300 without size lists, and a test changes only the fields it is about.
struct TablePane
{
    int16_t mWidth = 200;
    int16_t mHeight = 300;
    // In the tests here 0x2 chooses the selection graphic and 0x8 centres it.
    uint32_t mPaneFlags = 0;
    std::vector<std::pair<int16_t, int16_t>> mWidths;  // size, flags
    std::vector<std::pair<int16_t, int16_t>> mHeights;
    // Kept apart from the list so that the count written to the file can be different from the
    // number of entries.
    int32_t mWidthCount = -1; // -1: the list's size
    // Name of the selection image, written as the pane's text; when it is empty the pane's text
    // pointer is not set.
    std::string mImage;
    int8_t mOffsetX = 0;
    int8_t mOffsetY = 0;
    bool mButtonBelow = false; // a text button 'BTNB' below the table, both in the input maps
};
constexpr int32_t kButtonBelowId = WFourCC("BTNB");

// Shortcut for the case tables: only the two size lists differ, everything else keeps its default.
TablePane Lists(std::vector<std::pair<int16_t, int16_t>> widths, std::vector<std::pair<int16_t, int16_t>> heights)
{
    TablePane pane;
    pane.mWidths = std::move(widths);
    pane.mHeights = std::move(heights);
    return pane;
}

// A screen layout of one table pane at (10, 10).
std::vector<uint8_t> TableLayout(const TablePane& t)
{
    // The writer addresses its records by offset instead of by pointer, so an offset such as root
    // can still be used after further records are added.
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(ScreenData));
    const int16_t screen[4] = {0, 0, 640, 480};
    // Writes four int16 values in one go from mX on, so x, y, width and height must follow each
    // other in ScreenData in this order.
    writer.Write(root + offsetof(ScreenData, mX), screen, sizeof screen);
    const int32_t paneCount = t.mButtonBelow ? 2 : 1;
    writer.WriteValue(root + offsetof(ScreenData, numPanes), paneCount);
    // The panes form one array behind a single pointer. With a button its record comes directly
    // after the table's, which is why the button's offset is pane plus the size of one record.
    const uint32_t pane = writer.AddRecord(sizeof(PaneData) * static_cast<size_t>(paneCount));
    writer.SetPointer(root + offsetof(ScreenData, mPanes), pane);
    if (t.mButtonBelow)
    {
        const uint32_t button = pane + static_cast<uint32_t>(sizeof(PaneData));
        writer.WriteValue(button + offsetof(PaneData, mType), static_cast<uint32_t>(kPaneTextButton));
        writer.WriteValue(button + offsetof(PaneData, mId), kButtonBelowId);
        writer.WriteValue(button + offsetof(PaneData, mVisible), uint8_t{1});
        writer.WriteValue(button + offsetof(PaneData, mActive), uint8_t{1});
        // At y = 400 the button is below the table, which starts at 10 and is 300 high by default,
        // so the two do not overlap.
        const int16_t buttonRect[4] = {10, 400, 100, 20};
        writer.Write(button + offsetof(PaneData, mX), buttonRect, sizeof buttonRect);
        // The table's map comes first and the button's second; the arrows move the focus between
        // these two controls.
        writer.WriteValue(root + offsetof(ScreenData, numMaps), int32_t{2});
        const uint32_t maps = writer.AddRecord(2 * sizeof(InputMap));
        writer.SetPointer(root + offsetof(ScreenData, mInputMaps), maps);
        writer.WriteValue(maps + offsetof(InputMap, mId), kTableId);
        writer.WriteValue(static_cast<uint32_t>(maps + sizeof(InputMap) + offsetof(InputMap, mId)), kButtonBelowId);
    }
    // The type must be the code under which WTableCreatePane is registered, otherwise the loader
    // finds no factory for the pane.
    writer.WriteValue(pane + offsetof(PaneData, mType), static_cast<uint32_t>(WFourCC("WTbl")));
    writer.WriteValue(pane + offsetof(PaneData, mId), kTableId);
    writer.WriteValue(pane + offsetof(PaneData, mPaneFlags), t.mPaneFlags);
    writer.WriteValue(pane + offsetof(PaneData, mVisible), uint8_t{1});
    writer.WriteValue(pane + offsetof(PaneData, mActive), uint8_t{1});
    writer.WriteValue(pane + offsetof(PaneData, mTextOffsetX), t.mOffsetX);
    writer.WriteValue(pane + offsetof(PaneData, mTextOffsetY), t.mOffsetY);
    const int16_t rect[4] = {10, 10, t.mWidth, t.mHeight};
    writer.Write(pane + offsetof(PaneData, mX), rect, sizeof rect);
    // Written across three colour fields in a row: the second becomes the colour of the selection
    // and the third that of the hover box.
    const uint32_t colours[3] = {0xFFFFFFFF, kSelectColour, kHoverColour};
    writer.Write(pane + offsetof(PaneData, mColour1), colours, sizeof colours);
    if (!t.mImage.empty())
        writer.SetPointer(pane + offsetof(PaneData, mText), writer.AddString(t.mImage));
    // The size lists have no fields of their own in PaneData; a PaneSizeLists is laid over the
    // space that starts at mUnused88.
    const uint32_t lists = pane + static_cast<uint32_t>(offsetof(PaneData, mUnused88));
    // Writes the count in any case, but adds entries and sets the pointer only for a list that has
    // some. An empty list is thus a count of 0 without a pointer, which the loader has to accept.
    auto writeList = [&](uint32_t countAt, uint32_t pointerAt, const std::vector<std::pair<int16_t, int16_t>>& list,
                         int32_t count) {
        writer.WriteValue(countAt, count);
        if (list.empty())
            return;
        const uint32_t entries = writer.AddRecord(list.size() * sizeof(PaneSizeEntry));
        for (size_t i = 0; i < list.size(); ++i)
        {
            const PaneSizeEntry entry{list[i].first, list[i].second};
            writer.WriteValue(static_cast<uint32_t>(entries + i * sizeof(PaneSizeEntry)), entry);
        }
        writer.SetPointer(pointerAt, entries);
    };
    writeList(lists + offsetof(PaneSizeLists, mWidthCount), lists + offsetof(PaneSizeLists, mWidths), t.mWidths,
              t.mWidthCount >= 0 ? t.mWidthCount : static_cast<int32_t>(t.mWidths.size()));
    writeList(lists + offsetof(PaneSizeLists, mHeightCount), lists + offsetof(PaneSizeLists, mHeights), t.mHeights,
              static_cast<int32_t>(t.mHeights.size()));
    return writer.Finish();
}

struct WTablePaneTest : ::testing::Test
{
    void SetUp() override
    {
        // The loader finds the table's constructor through this registration, so it must be made
        // before a layout is loaded. TearDown removes it again, because it would last beyond the
        // test.
        RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WTbl")), WTableCreatePane);
        std::filesystem::create_directories("gui");
    }
    void TearDown() override
    {
        screen.reset();
        WCommander::SwitchTarget(nullptr);
        ClearPaneFactories();
    }
    // Writes the layout to disk and loads it as a screen, whose name is given without the
    // extension. The returned table belongs to that screen: it is gone after the next Load or
    // TearDown. It is null if the pane was not built as a WTable, so callers check it first.
    WTable* Load(const TablePane& t)
    {
        screen.reset();
        // EXPECT and not ASSERT, since an ASSERT can be used only in functions that return
        // nothing.
        EXPECT_TRUE(WriteWholeFile("gui/table.slb", TableLayout(t)));
        screen.reset(WMenuScreen::LoadScreen("gui/table", nullptr, nullptr, false));
        return dynamic_cast<WTable*>(screen->FindChildByID(kTableId));
    }
    std::unique_ptr<WMenuScreen> screen;
};
} // namespace

TEST_F(WTablePaneTest, SizesFromTheRecordInUnitsOrPercent)
{
    struct Case
    {
        const char* mName;
        TablePane mPane;
        std::vector<float> mWidths;  // of columns 0, 1, 2
        float mRowHeight;
    };
    // Flag 0x4 makes a width a percentage of the table's width, 25% of 200 = 50, and 0x8 does the
    // same for heights, 10% of 300 = 30. The list starts over when it runs out: column 2 takes
    // entry 0 again, 60.
    const Case cases[] = {
        {"no lists: one column as wide as the table, rows 20", Lists({}, {}), {200, 200, 200}, 20},
        {"units and percent", Lists({{60, 0}, {25, 0x4}}, {{10, 0x8}}), {60, 50, 60}, 30},
        {"a percent flag of the other axis is not read", Lists({{40, 0x8}}, {{10, 0x4}}), {40, 40, 40}, 10},
        {"heights only", Lists({}, {{15, 0}}), {200, 200, 200}, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WTable* table = Load(c.mPane);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(table->GetColumnWidth(i), c.mWidths[static_cast<size_t>(i)]) << i;
        EXPECT_FLOAT_EQ(table->GetRowHeight(0), c.mRowHeight);
        EXPECT_EQ(table->GetSelectionDrawMode(), 1);
        EXPECT_EQ(table->GetSuperCommander(), static_cast<WCommander*>(screen.get()));
        // The table keeps its rectangle until it has cells.
        EXPECT_FLOAT_EQ(table->GetWidthf(), 200.0f);
    }
}

TEST_F(WTablePaneTest, FlagsChooseTheSelectionDrawingAndAnOverlongListIsRefused)
{
    WriteFrames("tblpane.spa", 6, 4, {kRed});
    struct Case
    {
        uint32_t mFlags;
        int mMode;
    };
    // The centring bit counts only together with 0x2: both give mode 10, while 0x8 alone leaves
    // the boxes of mode 1. The image is loaded in all three cases, also when the mode does not
    // draw it.
    for (const Case& c : {Case{0x2, 2}, Case{0x2 | 0x8, 10}, Case{0x8, 1}})
    {
        SCOPED_TRACE(c.mFlags);
        TablePane pane;
        pane.mPaneFlags = c.mFlags;
        pane.mImage = "tblpane";
        WTable* table = Load(pane);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetSelectionDrawMode(), c.mMode);
        ASSERT_NE(table->GetSelectionGraphic(), nullptr);
        EXPECT_FLOAT_EQ(table->GetSelectionGraphic()->GetWidthf(), 6.0f);
    }

    // 1025 widths lie inside the file but are more than a table takes: refused with a log line,
    // the heights still read.
    TablePane many;
    many.mWidths.assign(1025, {30, 0});
    many.mHeights = {{25, 0}};
    WTable* table = Load(many);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(ReadLog().find("width list of 1025 entries refused"), std::string::npos);
    // The refused list counts as absent, so the column is as wide as the table again, 200 instead
    // of 30.
    EXPECT_FLOAT_EQ(table->GetColumnWidth(0), 200.0f);
    EXPECT_FLOAT_EQ(table->GetRowHeight(0), 25.0f);
}

TEST_F(WTablePaneTest, ABuiltTableDrawsItsSelectionInTheRecordsColour)
{
    GlTestWindow window(160, 120);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    TablePane pane;
    pane.mWidths = {{30, 0}};
    pane.mHeights = {{20, 0}};
    // The pane gives the table its sizes and colours but no cells; columns, rows and graphics are
    // added by the code that uses the screen.
    WTable* table = Load(pane);
    ASSERT_NE(table, nullptr);
    table->AddColumns(2);
    table->AddRows(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            table->SetGraphicCell(c, r, Solid(kCellColour));
    table->SetCellMargins(4.0f, 4.0f);
    table->SetSelection(1, 1, nullptr);
    window.Begin2D(kBackground);
    screen->Render();
    // One unit inside cell (1, 1), in the strip of 4 that the margin leaves free of the cell
    // graphic. The same point of cell (0, 0), which is not selected, stays background.
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(10 + 30 + 1, 10 + 20 + 1), kSelectColour, 3));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(10 + 1, 10 + 1), kBackground, 3));
    // The window is a local and is destroyed before TearDown runs, so the screen is deleted here,
    // while the window still exists.
    screen.reset();
}

// Through the program's input path, in a screen built from a layout: the table starts with the
// focus, arrows move its selection, Escape leaves keyboard mode so that the arrows move the
// focus between the screen's controls, and a click selects and is reported up the chain.
TEST(WTableScreen, KeysAndClicksInAScreenBuiltFromALayout)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    ScopedGlobal<int> mouseOver(gMouseOverControl);
    // A guard object, so that the factories are cleared on every way out, including an ASSERT that
    // ends the test early.
    struct TableFactory
    {
        TableFactory() { RegisterPaneFactory(static_cast<uint32_t>(WFourCC("WTbl")), WTableCreatePane); }
        ~TableFactory() { ClearPaneFactories(); }
    } factory;
    std::filesystem::create_directories("gui");
    TablePane layout;
    layout.mWidths = {{100, 0}};
    layout.mHeights = {{20, 0}};
    layout.mButtonBelow = true;
    ASSERT_TRUE(WriteWholeFile("gui/tablescreen.slb", TableLayout(layout)));
    CommandRecorder sink;
    WMenuScreen* screen = WMenuScreen::LoadScreen("gui/tablescreen", harness.GetRoot(), nullptr, false);
    screen->SetSuperCommander(&sink);
    auto* table = dynamic_cast<WTable*>(screen->FindChildByID(kTableId));
    ASSERT_NE(table, nullptr);
    // Reaches the button's WCommander base by way of WControl, because gTargetCommander, with
    // which it is compared below, is a WCommander pointer.
    auto* button = dynamic_cast<WCommander*>(dynamic_cast<WControl*>(screen->FindChildByID(kButtonBelowId)));
    ASSERT_NE(button, nullptr);
    table->AddColumn();
    table->AddRows(6);
    for (int r = 0; r < 6; ++r)
        table->SetCellText(0, r, u"row", true);
    // The table has the focus and is active before any key is sent; the steps below start from
    // there with row 0 selected.
    ASSERT_EQ(gTargetCommander, static_cast<WCommander*>(table));
    EXPECT_TRUE(table->IsTableActive());

    auto selectedRow = [&] {
        int c = -1;
        int r = -1;
        table->GetSelection(&c, &r);
        return r;
    };
    struct Step
    {
        int mKey;
        int mRow;
        WCommander* mTarget;
        bool mActive;
    };
    // Escape only ends keyboard mode: the table keeps the focus and row 2. The next down goes to
    // the button without touching the selection, and up comes back and activates the table again,
    // still on row 2. Only the last up moves to row 1.
    const Step steps[] = {
        {win32::VK_DOWN, 1, table, true},   {win32::VK_DOWN, 2, table, true},
        {win32::VK_ESCAPE, 2, table, false}, {win32::VK_DOWN, 2, button, false},
        {win32::VK_UP, 2, table, true},      {win32::VK_UP, 1, table, true},
    };
    for (const Step& step : steps)
    {
        // Each key is run as a script of its own, so that the row, the focus and the mode can be
        // checked after every single step.
        harness.PressKey(step.mKey);
        ASSERT_TRUE(harness.RunScript());
        harness.RunFrames(1);
        EXPECT_EQ(selectedRow(), step.mRow) << step.mKey;
        EXPECT_EQ(gTargetCommander, step.mTarget) << step.mKey;
        EXPECT_EQ(table->IsTableActive(), step.mActive) << step.mKey;
    }
    sink.mCommands.clear();
    // Less the table's position the click is at (50, 85), and 85 / 20 gives row 4.
    harness.ClickAt(10.0f + 50.0f, 10.0f + 85.0f); // row 4
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(selectedRow(), 4);
    EXPECT_NE(std::find(sink.mCommands.begin(), sink.mCommands.end(), WTable::kCmdCellClicked), sink.mCommands.end());
    EXPECT_EQ(WTable::cLastSender, table);
    WCommander::SwitchTarget(nullptr);
}

// Cells have no owner of their own: a table that is not shown (hidden itself or in a hidden
// panel) must keep the pointer from them, as its drawing and its clicks do.
TEST_F(WTableTest, CellsOfATableNotShownTakeNoPointer)
{
    ScopedGlobal<int> mouseOver(gMouseOverControl);
    auto* panel = new WGraphic2DGroup(&root);
    panel->SetRect(0.0f, 0.0f, 400.0f, 400.0f);
    // Takes the place of the fixture's table without calling Build, because this one has to be a
    // child of the panel that gets hidden.
    table = new WTable(panel);
    table->SetSuperCommander(&sink);
    const float width = 50.0f;
    table->SetSizes(1, &width, 0, nullptr);
    table->AddColumns(1);
    table->AddRows(2);
    for (int r = 0; r < 2; ++r)
        table->SetGraphicCell(0, r, new WButton());
    table->SetPosition(10.0f, 10.0f);
    sink.mCommands.clear();

    struct Case
    {
        const char* mName;
        bool mPanelVisible;
        bool mTableVisible;
        bool mHover;
    };
    const Case cases[] = {{"panel hidden", false, true, false},
                          {"table hidden", true, false, false},
                          {"both shown", true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        panel->SetVisible(c.mPanelVisible);
        table->SetVisible(c.mTableVisible);
        const float away[2] = {300.0f, 300.0f};
        const float over[2] = {20.0f, 35.0f}; // row 1
        bool used = false;
        // The move enters at the root, not at the table, so that it passes the hidden panel on its
        // way as a real one would.
        root.TrackMouse(away, over, &used);
        int column = -1;
        int row = -1;
        table->GetHover(&column, &row);
        EXPECT_EQ(row, c.mHover ? 1 : -1);
        if (!c.mHover)
        {
            EXPECT_EQ(gTargetCommander, nullptr); // no hidden button took the focus
        }
        EXPECT_EQ(!sink.mCommands.empty(), c.mHover);
        // Leads the pointer off again and clears the target and the commands, so that the next
        // case starts without a hover or focus from this one.
        root.TrackMouse(over, away, &used);
        WCommander::SwitchTarget(nullptr);
        sink.mCommands.clear();
    }
}
