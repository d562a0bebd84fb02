// The sample screens drawn for 640 x 480 keep their places in larger windows, and lie exactly as
// drawn in a 640 x 480 one.

#include "corvalib/Graphics/WGraphic2D.h"
#include "tools/sampledata/SampleLayoutParts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace sampleparts;

namespace
{
using Rect = std::array<float, 4>;

// Where a rectangle with these layout flags lands in `parent`, as a screen lays it out.
Rect Place(const Rect& parent, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t flags)
{
    // LayoutRect works on {x, y, width, height} in floats, which hold each int16_t exactly. The
    // parent's height goes in a second time as an integer.
    const float own[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                          static_cast<float>(height)};
    Rect out{};
    WGraphic2D::LayoutRect(parent.data(), own, flags, static_cast<int>(parent[3]), out.data());
    return out;
}

// Places the screen by the rectangle and flags it has at the time of the call, so it shows the
// effect of FitToWindow only when called after it.
Rect ScreenIn(LayoutWriter& layout, const Rect& window)
{
    const auto& rect = layout.GetRect();
    return Place(window, rect[0], rect[1], rect[2], rect[3], layout.GetRectFlags());
}

// The pane's rectangle in the screen's space (its parent's when it has one).
Rect PaneIn(LayoutWriter& layout, size_t index, const Rect& parent)
{
    // at() throws on an index past the last pane, so a wrong index fails the test instead of
    // reading outside the list.
    const LayoutPane& pane = layout.Panes().at(index);
    return Place(parent, pane.mX, pane.mY, pane.mWidth, pane.mHeight, pane.mLayoutFlags);
}

// The two windows differ by 384 x 288, and half of that is 192 x 144. Shifts by the whole or the
// half stay whole numbers, so rectangles can be compared with plain equality.
constexpr Rect kDesignWindow = {0, 0, 640, 480};
constexpr Rect kLargeWindow = {0, 0, 1024, 768};

// One row of a table for ExpectPanes. Without mAnchor the pane goes in as drawn and FitToWindow
// alone places it; with it, the first Anchor is horizontal and the second vertical.
struct PaneCase
{
    const char* mWhat;
    LayoutPane mPane; // as drawn
    Rect mInLargeWindow; // in the screen's space
    std::optional<std::pair<Anchor, Anchor>> mAnchor = {};
};

// Builds a screen covering the whole design window, adds the panes, fits it once and then lays the
// same result out in both windows. Anchors must be applied before FitToWindow, since that call
// works on the finished list.
void ExpectPanes(WindowFit fit, const std::vector<PaneCase>& cases)
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    for (const PaneCase& entry : cases)
        layout.AddPane(entry.mAnchor ? AnchorPane(entry.mPane, entry.mAnchor->first, entry.mAnchor->second)
                                     : entry.mPane);
    FitToWindow(layout, fit);

    EXPECT_EQ(ScreenIn(layout, kDesignWindow), kDesignWindow);
    const Rect screen = ScreenIn(layout, kLargeWindow);
    EXPECT_EQ(screen, kLargeWindow) << "a whole-window screen fills the window";
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The drawn rectangle comes from the table rather than from the layout, which FitToWindow
        // has been free to change.
        const LayoutPane& drawn = cases[i].mPane;
        const Rect asDrawn = {static_cast<float>(drawn.mX), static_cast<float>(drawn.mY),
                              static_cast<float>(drawn.mWidth), static_cast<float>(drawn.mHeight)};
        // Children lie in their parent, the first pane of each case table.
        const bool child = layout.Panes()[i].mParentId != 0;
        // The parent is looked up at index 0 whatever mParentId says, so a table with children
        // must begin with their parent.
        const Rect largeParent = child ? PaneIn(layout, 0, screen) : screen;
        const Rect designParent = child ? PaneIn(layout, 0, kDesignWindow) : kDesignWindow;
        // Only the parent's size is passed on, with its origin at 0, 0. A child's expected
        // rectangle is therefore relative to its parent, while for other panes it is relative to
        // the screen.
        EXPECT_EQ(PaneIn(layout, i, {0, 0, designParent[2], designParent[3]}), asDrawn) << cases[i].mWhat;
        EXPECT_EQ(PaneIn(layout, i, {0, 0, largeParent[2], largeParent[3]}), cases[i].mInLargeWindow)
            << cases[i].mWhat;
    }
}
} // namespace

TEST(SampleLayoutFit, MenusStayTogetherInTheMiddle)
{
    // Centred panes move by half the growth: the login panel goes from 160, 120 to 160 + 192 = 352
    // and 120 + 144 = 264. A pane as wide as the drawing stretches instead, so the bar becomes
    // 1024 wide and only its y moves, 400 + 144 = 544.
    ExpectPanes(WindowFit::kCentred,
                {
                    {"backdrop over the whole drawing", Panel(1, 0, 0, 640, 480), {0, 0, 1024, 768}},
                    {"login panel", Panel(2, 160, 120, 320, 230), {352, 264, 320, 230}},
                    {"version line", Text(3, 8, 440, 200, 36, ""), {200, 584, 200, 36}},
                    {"a bar across", Panel(4, 0, 400, 640, 20), {0, 544, 1024, 20}},
                });
}

TEST(SampleLayoutFit, AHeadsUpDisplayKeepsToItsCorners)
{
    // Added first and with id 1, which is the parent id the two Child rows name.
    LayoutPane bar = Group(1, 0, 0, 640, 60);
    // Panes without an anchor keep their distance from the top left. kEnd adds the whole growth,
    // 446 + 384 = 830 and 444 + 288 = 732, and kMiddle adds half, 170 + 192 = 362. The status bar
    // is anchored kStart across, yet being 640 wide it still stretches to 1024.
    ExpectPanes(WindowFit::kAnchored,
                {
                    {"top bar", bar, {0, 0, 1024, 60}},
                    {"its panel spans it", Child(Panel(2, 0, 0, 640, 60), 1), {0, 0, 1024, 60}},
                    {"its button stays", Child(Button(3, 544, 30, 92, 0, ""), 1), {544, 30, 92, 26}},
                    {"a button under it stays", Button(4, 70, 60, 80, 0, ""), {70, 60, 80, 26}},
                    {"tournament, bottom right", Button(5, 446, 444, 190, 0, ""), {830, 732, 190, 26},
                     std::pair(Anchor::kEnd, Anchor::kEnd)},
                    {"chat, bottom left", Group(6, 0, 250, 605, 210), {0, 538, 605, 210},
                     std::pair(Anchor::kStart, Anchor::kEnd)},
                    {"loading box, middle", Group(7, 170, 210, 300, 60), {362, 354, 300, 60},
                     std::pair(Anchor::kMiddle, Anchor::kMiddle)},
                    {"status bar along the bottom", Group(8, 0, 440, 640, 40), {0, 728, 1024, 40},
                     std::pair(Anchor::kStart, Anchor::kEnd)},
                });
}

TEST(SampleLayoutFit, DialogsKeepTheirPlaceAsAWhole)
{
    // A dialog smaller than the design window: here the screen's own rectangle moves, not its
    // panes.
    struct Case
    {
        WindowFit mFit;
        Rect mDrawn;
        Rect mInLargeWindow;
    };
    // The 620 x 440 dialog nearly fills the drawing but is still shifted, not stretched. For {396,
    // 284, 240, 192} the centre is 516, 380, nearest the right and bottom edges, so it moves by
    // the whole 384 and 288 to 780, 572. The last one is centred on 320, 240 and moves by half.
    const Case cases[] = {
        {WindowFit::kCentred, {140, 160, 360, 160}, {332, 304, 360, 160}},
        {WindowFit::kCentred, {10, 20, 620, 440}, {202, 164, 620, 440}},
        // Anchored: by the edge or the middle its centre is nearest.
        {WindowFit::kAnchored, {396, 284, 240, 192}, {780, 572, 240, 192}},
        {WindowFit::kAnchored, {4, 20, 100, 60}, {4, 20, 100, 60}},
        {WindowFit::kAnchored, {40, 60, 560, 360}, {232, 204, 560, 360}},
    };
    for (const Case& c : cases)
    {
        LayoutWriter layout;
        // The layout takes int16_t while the table holds floats for comparison; the values are
        // whole and small, so nothing is lost.
        const auto at = [](float value) { return static_cast<int16_t>(value); };
        layout.SetRect(0, at(c.mDrawn[0]), at(c.mDrawn[1]), at(c.mDrawn[2]), at(c.mDrawn[3]));
        // The pane starts at 0, 0 because panes are placed relative to the dialog, not to the
        // window.
        layout.AddPane(Panel(1, 0, 0, at(c.mDrawn[2]), at(c.mDrawn[3])));
        FitToWindow(layout, c.mFit);
        EXPECT_EQ(ScreenIn(layout, kDesignWindow), c.mDrawn);
        EXPECT_EQ(ScreenIn(layout, kLargeWindow), c.mInLargeWindow);
        EXPECT_EQ(layout.Panes()[0].mLayoutFlags, 0u) << "a dialog's panes lie in the dialog as drawn";
    }
}
