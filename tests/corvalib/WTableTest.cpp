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
        sink.mCommands.clear();
    }
    void Nav(int command)
    {
        WInputEventData data;
        data.mCode = command;
        table->HandleInputEvent(kInputNavigation, data);
    }
    std::pair<int, int> Selection() const
    {
        int c = -9;
        int r = -9;
        table->GetSelection(&c, &r);
        return {c, r};
    }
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
    EXPECT_FLOAT_EQ(plain.GetColumnWidth(0), 200.0f);
    EXPECT_FLOAT_EQ(plain.GetRowHeight(3), 20.0f);

    // SetRowHeight beyond the array fills the new entries with the value.
    const float heights[2] = {11.0f, 12.0f};
    plain.SetSizes(0, nullptr, 2, heights);
    plain.SetRowHeight(5, 30.0f);
    const float expected[6] = {11, 12, 30, 30, 30, 30};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(plain.GetRowHeight(i), expected[i]) << i;
    plain.SetRowHeight(-1, 5.0f); // refused, nothing changes
    EXPECT_FLOAT_EQ(plain.GetRowHeight(0), 11.0f);

    Build(3, 4);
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
    EXPECT_FALSE(table->HitTestCell(150.0f, 10.0f, &c, &r));
}

TEST_F(WTableTest, BadIndexesAreRefused)
{
    Build(2, 2);
    WTableCell cell;
    EXPECT_FALSE(table->GetCell(2, 0, &cell));
    EXPECT_FALSE(table->GetCell(0, -1, &cell));
    EXPECT_EQ(table->FindCellGraphic(5, 5), nullptr);
    EXPECT_EQ(table->GetCellGraphic(-1, 0), nullptr);
    table->SetCellText(9, 9, "x", false);
    table->SetGraphicCell(0, 7, new WSolidRect()); // deleted, not leaked
    table->RemoveRow(7);
    EXPECT_EQ(table->GetTextCell(0, 0), nullptr); // not a text cell
    int cols = 0;
    int rows = 0;
    table->GetDimensions(&cols, &rows);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, 2);
}

TEST_F(WTableTest, KeysMoveSelectionSkipEmptyCellsAndStopAtEdges)
{
    Build(1, 5);
    WGraphic2D* taken = table->FindCellGraphic(0, 2);
    table->SetCell(0, 2, WTableCell{}); // graphic taken out: the cell cannot be selected
    delete taken;
    table->SetActive(true);

    Nav(kNavDown);
    EXPECT_EQ(Selection(), std::make_pair(0, 1));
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
    EXPECT_EQ(WTable::cLastSender, table);

    Nav(kNavCancel);
    EXPECT_FALSE(table->IsTableActive());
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
    EXPECT_EQ(flags & (WTable::kFlagChanged | WTable::kFlagClamped), 0);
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
    EXPECT_TRUE(table->HandleMouseDown(0, 10.0f + 60.0f, 10.0f + 45.0f));
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    EXPECT_TRUE(table->IsTableActive());
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSelectedRect, WTable::kCmdSelectionChanged,
                                                WTable::kCmdCellClicked}));
    sink.mCommands.clear();
    gMouseDoubleClick = true;
    table->HandleMouseDown(0, 10.0f + 60.0f, 10.0f + 45.0f);
    gMouseDoubleClick = false;
    EXPECT_EQ(sink.mCommands.back(), WTable::kCmdActivated);

    // Option bit 0: a click that changes the selection ends there.
    sink.mCommands.clear();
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
    table->SetCellText(0, 0, u"Wide text", true);
    auto* box = dynamic_cast<WTextBox*>(table->GetTextCell(0, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(table->GetCellText(0, 0))), u"Wide text");
    table->SetCellText(0, 0, "Missing.Key", false);
    EXPECT_TRUE(box->IsUnicode()); // looked up: the resolved text is wide
    EXPECT_EQ(table->GetTextCell(0, 0), box);    // the text cell is kept
}

TEST_F(WTableTest, ClearAndRemoveRow)
{
    Build(2, 3);
    table->SetSelection(1, 1, nullptr);
    sink.mCommands.clear();
    table->RemoveRow(0);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WTable::kCmdSizeChanged, WTable::kCmdSelectionChanged}));
    EXPECT_FLOAT_EQ(table->GetHeightf(), 40.0f);
    sink.mCommands.clear();
    table->Clear();
    EXPECT_TRUE(table->IsEmpty());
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
    harness.ClickAt(20.0f + 150.0f, 20.0f + 65.0f);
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
    table->SetScrollHints(previous, next);
    harness.Do([&] { WCommander::SwitchTarget(table); });
    for (int i = 0; i < 20; ++i)
        harness.PressKey(win32::VK_DOWN);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    table->ScrollToSelection(view);

    int c = -1;
    int r = -1;
    table->GetSelection(&c, &r);
    ASSERT_EQ(r, 20);
    // Row 20 (400 to 420) now ends the view: the view shows 220 to 420.
    float visible[4];
    view->GetViewRect(visible);
    EXPECT_EQ(visible[1], 220.0f);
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
    table->UpdateScrollHints(view);
    EXPECT_FALSE(previous->IsVisible());
    EXPECT_TRUE(next->IsVisible());
    WCommander::SwitchTarget(nullptr);
}
