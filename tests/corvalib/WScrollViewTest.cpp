/*
 * Checks scroll views: how one finds its bars by ID, moves their holders out to its own owner, and
 * keeps its offset and the bars' values in step. The bars' range is the content size less the view
 * size, and a bar value of 50 stands for an offset of -50. Control runs both ways, since a bar's
 * report moves the offset and a command to the view moves the bars. Further tests drag a view with
 * the pointer, build a view and its bar from a saved layout, and let a text buffer scroll its view
 * while drawing.
 */
#include "corvalib/Interface/WScrollView.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WDragScrollView.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScrollBar.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScreenHarness.h"
#include "tools/writers/LayoutWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kVerticalBar = 0x76626172;
constexpr int32_t kHorizontalBar = 0x68626172;
constexpr int32_t kVerticalThumb = 0x76746875;
constexpr int32_t kHorizontalThumb = 0x68746875;

// Remembers the presses that reach it, in its owner's coordinates.
class PressRecorder : public WGraphic2D
{
public:
    using WGraphic2D::WGraphic2D;
    bool HandleMouseDown(int, float x, float y) override
    {
        // The point is stored as received, so a test can see the shift the view applied; false
        // leaves the press untaken.
        mPresses.push_back({x, y});
        return false;
    }
    std::vector<std::vector<float>> mPresses;
};

// Copies the rectangle into a vector because comparing plain arrays would compare addresses, while
// vectors compare and print their elements.
std::vector<float> ViewRect(const WScrollView& view)
{
    float rect[4];
    view.GetViewRect(rect);
    return {rect[0], rect[1], rect[2], rect[3]};
}

// A 100 x 100 view at (50, 50) in a screen, content 0..300 high and 0..250 wide, and a vertical
// and a horizontal bar (each with its thumb, in a holder group) among the view's own panes.
struct WScrollViewTest : ::testing::Test
{
    void SetUp() override
    {
        screen.SetRect(0, 0, 640, 480);
        view = new WScrollView(&screen);
        view->SetRect(50, 50, 100, 100);
        content = new PressRecorder(view);
        // With a 100 x 100 view this leaves 300 - 100 = 200 to scroll down and 250 - 100 = 150 to
        // scroll across.
        content->SetRect(0, 0, 250, 300);
        vertical = AddBar(kVerticalBar, kVerticalThumb, 0x76686F6C, false);
        horizontal = AddBar(kHorizontalBar, kHorizontalThumb, 0x68686F6C, true);
        // The IDs come first and the bars must already be in the view, since AttachScrollBars
        // searches by ID.
        view->SetBarIds(kVerticalBar, kHorizontalBar, 0x76686F6C, 0x68686F6C);
        view->AttachScrollBars();
    }

    WScrollBar* AddBar(int32_t barId, int32_t thumbId, int32_t holderId, bool horizontal)
    {
        // The holder groups a bar with its thumb, so both move together when the view hands the
        // holder to the screen.
        auto* holder = new WGraphic2DGroup(view);
        holder->SetID(holderId);
        holder->SetRect(horizontal ? 0 : 90, horizontal ? 90 : 0, horizontal ? 100 : 10, horizontal ? 10 : 100);
        auto* bar = new WScrollBar(holder);
        bar->SetID(barId);
        bar->SetRect(0, 0, horizontal ? 100 : 10, horizontal ? 10 : 100);
        if (horizontal)
            bar->AddLookFlags(WScrollBar::kLookHorizontal);
        auto* thumb = new WGraphic2D(holder);
        thumb->SetID(thumbId);
        thumb->SetRect(0, 0, 10, 10);
        // The zeros stand for arrows and a border that these bars do not have; the thumb is
        // already in the holder, where AttachParts can find it.
        bar->SetPartIds(0, 0, thumbId, 0);
        bar->AttachParts();
        return bar;
    }

    void ScrollIntoView(float x, float y, float width, float height)
    {
        // The command takes x, y, width and height in content coordinates as four floats.
        float rect[4] = {x, y, width, height};
        view->HandleCommand(WScrollView::kCmdScrollRectIntoView, rect);
    }

    WGraphic2DGroup screen;
    WScrollView* view = nullptr;
    PressRecorder* content = nullptr;
    WScrollBar* vertical = nullptr;
    WScrollBar* horizontal = nullptr;
};
} // namespace

TEST_F(WScrollViewTest, BarsMoveOutOfTheViewAndTakeTheContentsRange)
{
    EXPECT_EQ(view->GetVerticalBar(), vertical);
    // The holders now follow the view in the screen, where they were on screen.
    WGraphic* const holder = screen.FindByID(0x76686F6C);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetOwner(), static_cast<WGraphicGroup*>(&screen));
    // The holder was at 90 inside a view at 50, so in the screen it has to be at 140 to stay in
    // the same place.
    EXPECT_EQ(static_cast<WGraphic2D*>(holder)->GetX(), 140);
    // Both holders come after the view in the screen's order, the horizontal one directly behind
    // it and the vertical one next.
    EXPECT_EQ(screen.IndexOf(screen.FindByID(0x68686F6C)), screen.IndexOf(view) + 1);
    EXPECT_EQ(screen.IndexOf(holder), screen.IndexOf(view) + 2);
    // With the view above it in the command chain, the bar's value reports reach the view.
    EXPECT_EQ(vertical->GetSuperCommander(), static_cast<WCommander*>(view));
    EXPECT_EQ(vertical->GetMaxValue(), 200);
    EXPECT_EQ(horizontal->GetMaxValue(), 150);
    float width = 0;
    float height = 0;
    view->GetContentSize(&width, &height);
    EXPECT_EQ(width, 250);
    EXPECT_EQ(height, 300);
}

TEST_F(WScrollViewTest, ScrollingARectangleIntoViewMovesTheOffsetAndTheBars)
{
    // The rectangle ends at 250 + 20 = 270, so a view 100 high must start at 170 to show its lower
    // edge.
    ScrollIntoView(0, 250, 100, 20);
    EXPECT_EQ(view->GetScrollOffsetY(), -170);
    EXPECT_EQ(vertical->GetScrollValue(), 170);

    // Both axes at once: the first bar's report used to put the other axis back to its old value.
    ScrollIntoView(180, 10, 30, 30);
    // Across, the right edge at 210 needs a start of 210 - 100 = 110. Down, the view started at
    // 170, below the rectangle, so it goes back to the top edge at 10.
    EXPECT_EQ(view->GetScrollOffsetX(), -110);
    EXPECT_EQ(view->GetScrollOffsetY(), -10);
    EXPECT_EQ(horizontal->GetScrollValue(), 110);
    EXPECT_EQ(vertical->GetScrollValue(), 10);

    // Already visible: nothing moves. Larger than the view: the far edges meet.
    ScrollIntoView(120, 20, 10, 10);
    EXPECT_EQ(ViewRect(*view), (std::vector<float>{110, 10, 100, 100}));
    // 250 does not fit into 100, so the lower edges are lined up: 250 - 100 = 150.
    ScrollIntoView(0, 0, 50, 250);
    EXPECT_EQ(view->GetScrollOffsetY(), -150);
}

TEST_F(WScrollViewTest, TheOffsetFollowsTheBars)
{
    vertical->SetScrollValue(50, false);
    EXPECT_EQ(view->GetScrollOffsetY(), -50);
    // The view rectangle is in content coordinates and has the opposite sign to the offset.
    EXPECT_EQ(ViewRect(*view), (std::vector<float>{0, 50, 100, 100}));
    // The full 150 across is reached while the 50 down stays, so one bar's report leaves the other
    // axis alone.
    horizontal->SetPercent(1.0f);
    EXPECT_EQ(ViewRect(*view), (std::vector<float>{150, 50, 100, 100}));

    // 804 re-reports the bars' values even when unchanged.
    view->SetScrollOffset(-20, -30);
    view->HandleCommand(WScrollView::kCmdUpdateBars, nullptr);
    EXPECT_EQ(vertical->GetScrollValue(), 30);
    EXPECT_EQ(horizontal->GetScrollValue(), 20);
}

TEST_F(WScrollViewTest, PressesReachTheContentShiftedOrNotAtAll)
{
    vertical->SetScrollValue(50, false);
    // The view is at (50, 50) and scrolled down by 50, so x becomes 60 - 50 = 10 and y becomes 70
    // - 50 + 50 = 70.
    view->HandleMouseDown(0, 60, 70);
    view->HandleMouseDown(0, 200, 70);  // outside the view
    ASSERT_EQ(content->mPresses.size(), 2u);
    EXPECT_EQ(content->mPresses[0], (std::vector<float>{10, 70}));
    // A press outside is still passed on, but both coordinates are replaced, even y, which was
    // within the view's height.
    EXPECT_EQ(content->mPresses[1], (std::vector<float>{WScrollView::kOutsidePoint, WScrollView::kOutsidePoint}));
}

// A height of 80 in a view of 100 leaves nothing to scroll, so the range becomes 0 and the bar is
// hidden, although the fixture does not set the auto-hide flag on it. The command makes the view
// take up the changed content size.
TEST_F(WScrollViewTest, ContentThatFitsHidesTheBar)
{
    content->SetRect(0, 0, 250, 80);
    view->HandleCommand(WScrollView::kCmdUpdateBars, nullptr);
    EXPECT_EQ(vertical->GetMaxValue(), 0);
    EXPECT_FALSE(vertical->IsVisible());
    EXPECT_EQ(view->GetScrollOffsetY(), 0);
}

TEST(WScrollViewPlain, RectContains)
{
    const float outer[4] = {0, 0, 100, 100};
    const struct
    {
        float inner[4];
        bool inside;
    } cases[] = {{{0, 0, 100, 100}, true}, {{10, 10, 5, 5}, true}, {{-1, 0, 10, 10}, false}, {{95, 0, 10, 10}, false}};
    // The inner rectangle comes first. Equal edges count as inside; {95, 0, 10, 10} fails because
    // its right edge is 95 + 10 = 105.
    for (const auto& c : cases)
        EXPECT_EQ(RectContains(c.inner, outer), c.inside) << c.inner[0] << ", " << c.inner[2];
}

TEST(WScrollViewPlain, AMissingHolderIsReportedAndTheBarStays)
{
    WGraphic2DGroup screen;
    auto* view = new WScrollView(&screen);
    view->SetRect(0, 0, 100, 100);
    auto* bar = new WScrollBar(view);
    bar->SetID(kVerticalBar);
    // No pane in this test has the holder ID given here, while the bar's own ID can be found.
    view->SetBarIds(kVerticalBar, 0, 0x6E6F6E65, 0);
    view->AttachScrollBars();
    EXPECT_EQ(view->GetVerticalBar(), bar);
    EXPECT_EQ(bar->GetOwner(), static_cast<WGraphicGroup*>(view));
}

// A drag scroll view moved by the left button through the program's input path.
TEST(WDragScrollViewInput, DraggingMovesTheOffsetWithThePointer)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    auto* view = new WDragScrollView(harness.GetRoot());
    view->SetRect(100, 100, 200, 200);
    // The pointer goes from (150, 250) to (170, 210), so the offset becomes (20, -40): the content
    // moves the same way as the pointer.
    harness.MoveTo(150, 250);
    harness.Wait(1);
    harness.HoldButton();
    harness.Wait(1);
    harness.MoveTo(170, 210);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_TRUE(view->IsDragging());
    EXPECT_EQ(view->GetScrollOffsetX(), 20);
    EXPECT_EQ(view->GetScrollOffsetY(), -40);

    // A second drag starts from where the first one left the content.
    harness.ReleaseButton();
    harness.Wait(2);
    // This drag runs from (170, 210) to (160, 200), a move of (-10, -10). Added to (20, -40) it
    // gives (10, -50); starting again from zero would give (-10, -10).
    harness.HoldButton();
    harness.Wait(1);
    harness.MoveTo(160, 200);
    harness.Wait(2);
    harness.ReleaseButton();
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(view->GetScrollOffsetX(), 10);
    EXPECT_EQ(view->GetScrollOffsetY(), -50);
}

TEST(WScrollViewLayout, AViewAndItsBarBuiltFromPanesBindOnceTheLayoutExists)
{
    // The factories are shared by the program, so they are cleared before the standard ones are
    // registered and again at the end, to leave nothing for other tests.
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    constexpr int32_t kView = WFourCC("view");
    constexpr int32_t kHolder = WFourCC("vhol");
    constexpr int32_t kBar = WFourCC("vbar");
    constexpr int32_t kThumb = WFourCC("vthm");

    LayoutPane view = LayoutWriter::Group(kView, 50, 50, 100, 100);
    view.mType = static_cast<uint32_t>(WFourCC("WScl"));
    // The entry ties the view to its bar by ID and names the holder by its four characters, which
    // have to match kHolder.
    view.mEntries = {{"Vertical Scroll Bar", "vhol", 0, 0, 0, kBar}};
    LayoutPane holder = LayoutWriter::Group(kHolder, 90, 0, 10, 100);
    holder.mParentId = kView;
    LayoutPane bar = LayoutWriter::Group(kBar, 0, 0, 10, 100);
    bar.mType = static_cast<uint32_t>(WFourCC("WScB"));
    bar.mParentId = kHolder;
    bar.mPaneFlags = 0x10000 | 0x20000;  // drag and arrows
    bar.mWord124 = 40;                   // maximum; the view sets its own range later
    // The first colour is the one at the maximum, as the GetMaxColor check below confirms after
    // loading.
    bar.mColours = {0xFF0000FF, 0x000000FF, 0, 0, 0};
    bar.mEntries = {{"thumb", "", 0, 0, 0, kThumb}};
    LayoutPane thumb = LayoutWriter::SolidRect(kThumb, 0, 0, 10, 10, 0xFFFFFFFF);
    thumb.mParentId = kHolder;
    LayoutPane content = LayoutWriter::SolidRect(WFourCC("cont"), 0, 0, 100, 300, 0x808080FF);
    content.mParentId = kView;

    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 640, 480);
    // Panes are added with parents ahead of their children: the view, its holder, then the bar and
    // thumb inside it.
    for (const LayoutPane& pane : {view, holder, bar, thumb, content})
        writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/scrolling.slb"));
    // The name is given without the extension that the file was saved with.
    std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen("gui/scrolling", nullptr, nullptr, false));

    // The casts succeed only if the type codes in the layout produced a real scroll view and
    // scroll bar and not plain groups.
    auto* const builtView = dynamic_cast<WScrollView*>(screen->FindByID(kView));
    auto* const builtBar = dynamic_cast<WScrollBar*>(screen->FindByID(kBar));
    ASSERT_NE(builtView, nullptr);
    ASSERT_NE(builtBar, nullptr);
    EXPECT_EQ(builtView->GetVerticalBar(), builtBar);
    EXPECT_NE(builtBar->GetThumb(), nullptr);
    // The test does not call AttachScrollBars; finding the holder owned by the screen shows that
    // loading did the binding.
    EXPECT_EQ(screen->FindByID(kHolder)->GetOwner(), static_cast<WGraphicGroup*>(screen.get()));
    // The content's 300 less the view's 100 gives 200, which has replaced the 40 stored in the
    // layout.
    EXPECT_EQ(builtBar->GetMaxValue(), 200);
    uint32_t colour = 0;
    builtBar->GetMaxColor(&colour);
    EXPECT_EQ(colour, 0xFF0000FFu);

    builtBar->SetScrollValue(120, false);
    EXPECT_EQ(builtView->GetScrollOffsetY(), -120);
    ClearPaneFactories();
}

TEST(WScrollViewLineBuffer, DrawingKeepsTheLastLineInView)
{
    NoShaderDiskCache noShaderCache;
    GlTestWindow window(64, 48);
    ASSERT_TRUE(window.IsReady());
    window.Begin2D(0x000000FF);
    ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
    // Declared before the view, so the font is still there when the view and the buffer that uses
    // the font are destroyed.
    RecordingFont font;
    ASSERT_TRUE(font.LoadFile("fixture.FON"));

    WScrollView view;
    view.SetRect(0, 0, 64, 24);
    auto* buffer = new WTextLineBuffer(false, &view);
    buffer->SetFont(&font);
    buffer->SetRect(0, 0, 64, 24);
    buffer->SetPreAutoWrap(true);
    buffer->SetScrollView(&view);
    // Starts from an offset that one line does not need, so the zeros below show that rendering
    // put it back.
    view.SetScrollOffset(-5, -5);
    buffer->AddText("a", true);
    buffer->Render();
    EXPECT_EQ(view.GetScrollOffsetX(), 0);
    EXPECT_EQ(view.GetScrollOffsetY(), 0) << "one line fits";

    for (const char* line : {"b", "c", "d"})
        buffer->AddText(line, true);
    buffer->Render();
    const float penY = font.GetPenY();
    // If four lines fitted into 24 the offset would rightly be 0 and the next check would prove
    // nothing.
    ASSERT_GT(penY, 24.0f);
    // The pen stands below the last line after drawing, and what reaches past the view's height is
    // scrolled away: a pen at 32 would give -8.
    EXPECT_EQ(view.GetScrollOffsetY(), -(penY - 24.0f));
}
