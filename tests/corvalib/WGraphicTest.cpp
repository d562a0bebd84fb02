/*
 * Checks how graphics flash, hide, and receive mouse input through one global root. The tests
 * advance time by calling Render with a fixed gDeltaTime, and they reach controls through the free
 * dispatch functions, which hand a press or a move to the tree last given to SetRoot. Two small
 * subclasses make the effects visible: one counts draws, the other writes the calls it receives to
 * a log. The root, the last mouse position, the double-click flag and the held control are shared
 * state, so the order of SetRoot, press and release matters in the later tests.
 */
#include "corvalib/Graphics/WGraphic.h"

#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A graphic that counts its draws.
class DrawCounter : public WGraphic
{
public:
    void Draw() override { ++mDraws; }
    int mDraws = 0;
};

// A 2D graphic that records what the mouse dispatch tells it.
class MouseProbe : public WGraphic2D
{
public:
    // The log is borrowed, not owned: it has to outlive the probe, so the tests declare it before
    // the root that owns the probe.
    MouseProbe(WGraphicGroup* owner, std::vector<std::string>* log, const char* name)
        : WGraphic2D(owner), mLog(log), mName(name)
    {
    }
    bool OnMouseDown(int, float, float) override
    {
        // A double click arrives through this same method; the global flag, set by the dispatcher
        // before the call, is what tells the two apart.
        mLog->push_back(mName + (gMouseDoubleClick ? " double" : " down"));
        return true;
    }
    void TrackMouse(const float* oldPoint, const float* newPoint, bool* inOutUsed) override
    {
        // Only the x coordinates are logged, cut to whole numbers, so a move that changes y alone
        // would give equal numbers on both sides.
        mLog->push_back(mName + " track from " + std::to_string(static_cast<int>(oldPoint[0])) + " to " +
                        std::to_string(static_cast<int>(newPoint[0])));
        WGraphic2D::TrackMouse(oldPoint, newPoint, inOutUsed);
    }

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

class WGraphicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // At 0.05 s per Render, a flash of 0.07 s outlasts the first call and ends in the second.
        gDeltaTime = 0.05f;
        WGraphic::SetRoot(nullptr);
        gMouseOverControl = 0;
    }
    void TearDown() override { WGraphic::SetRoot(nullptr); }

    // Members are constructed before SetUp runs, so these two see the globals before SetUp
    // overwrites them.
    ScopedGlobal<float> mDeltaTime{gDeltaTime};
    ScopedGlobal<int> mMouseOver{gMouseOverControl};
};
} // namespace

TEST_F(WGraphicTest, FlashHighlightsForItsTimeThenRestoresTheHighlightAsLastSet)
{
    struct Case
    {
        const char* name;
        bool highlightBefore;
        int setDuringFlash; // -1 none, else the value given to SetHighlight while flashing
        bool expectedAfter;
    };
    // The last two rows separate restoring the value from before Flash from restoring the one set
    // last: with false before and true set meanwhile, true has to remain.
    const Case cases[] = {
        {"highlighted stays highlighted", true, -1, true},
        {"plain goes back to plain", false, -1, false},
        {"cleared during the flash", true, 0, false},
        {"set during the flash", false, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WGraphic graphic;
        graphic.SetHighlight(c.highlightBefore);
        graphic.Flash();
        if (c.setDuringFlash >= 0)
        {
            graphic.SetHighlight(c.setDuringFlash != 0);
            // While flashing the highlight read back is the one the flash will restore.
            EXPECT_EQ(graphic.GetHighlight(), c.setDuringFlash != 0);
        }
        graphic.Render(); // 0.05 of 0.07 s
        EXPECT_TRUE(graphic.IsFlashing());
        graphic.Render();
        EXPECT_FALSE(graphic.IsFlashing());
        EXPECT_EQ(graphic.GetHighlight(), c.expectedAfter);
    }
}

TEST_F(WGraphicTest, FlashWhileFlashingRestartsTheTimeAndHiddenGraphicsStillCountDown)
{
    DrawCounter graphic;
    graphic.SetVisible(false);
    graphic.Flash();
    graphic.Render();
    graphic.Flash(); // 0.07 s again, highlight to restore unchanged (false)
    // Had the second Flash been ignored, this Render would bring the total to 0.10 s and end the
    // flash; with the restart 0.02 s are still left.
    graphic.Render();
    EXPECT_TRUE(graphic.IsFlashing());
    graphic.Render();
    EXPECT_FALSE(graphic.IsFlashing());
    EXPECT_FALSE(graphic.GetHighlight());
    // The countdown lives in Render and goes on while hidden; it is only Draw that is skipped.
    EXPECT_EQ(graphic.mDraws, 0);
}

TEST_F(WGraphicTest, IsShownAsksEveryAncestorButTheTopmost)
{
    auto* root = new WGraphic2DGroup;
    auto* screen = new WGraphic2DGroup(root);
    auto* pane = new WGraphic2DGroup(screen);
    auto* leaf = new WGraphic2D(pane);

    EXPECT_TRUE(leaf->IsShown());
    root->SetVisible(false);
    EXPECT_TRUE(leaf->IsShown()) << "the topmost ancestor is not asked";
    root->SetVisible(true);
    screen->SetVisible(false);
    EXPECT_FALSE(leaf->IsShown());
    screen->SetVisible(true);
    leaf->SetVisible(false);
    EXPECT_FALSE(leaf->IsShown());

    // A graphic without an owner is its own topmost one, and being visible is enough for it to
    // count as shown.
    WGraphic2D loose;
    EXPECT_TRUE(loose.IsShown());
    delete root;
}

TEST_F(WGraphicTest, MouseMovesWalkTheTreeOnlyWhenThePositionChanges)
{
    std::vector<std::string> log;
    // This root lives on the stack and dies before TearDown, which works because a root that is
    // destroyed clears the global pointer to itself.
    WGraphic2DGroup root;
    root.SetRect(0, 0, 100, 100);
    auto* probe = new MouseProbe(&root, &log, "probe");
    probe->SetRect(0, 0, 50, 50);
    WGraphic::SetRoot(&root);

    // After SetRoot the first report is a move from (-1000, -1000) wherever it is.
    gMouseOverControl = 2;
    // The walk clears the control kind before the graphics are asked, so the 2 set above turns
    // into 0 when no graphic claims the pointer.
    TrackRootMouse(5, 5);
    EXPECT_EQ(gMouseOverControl, 0);
    ASSERT_EQ(log, std::vector<std::string>({"probe track from -1000 to 5"}));

    // The same position again: no walk, and the control kind set since then survives.
    gMouseOverControl = 1;
    TrackRootMouse(5, 5);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(gMouseOverControl, 1);

    TrackRootMouse(7, 5);
    EXPECT_EQ(log.back(), "probe track from 5 to 7");

    // Forgetting the position makes the next report count as a move even at the same point (7, 5).
    ResetMousePosition();
    TrackRootMouse(7, 5);
    EXPECT_EQ(log.back(), "probe track from -1000 to 7");
}

TEST_F(WGraphicTest, DispatchSetsTheDoubleClickFlagAndAnswersFalseWithoutRoot)
{
    // Starts from true so that the plain press has to clear the flag itself; this happens even
    // with no root to receive the press.
    gMouseDoubleClick = true;
    EXPECT_FALSE(DispatchMouseDown(0, 1, 1));
    EXPECT_FALSE(gMouseDoubleClick);
    EXPECT_FALSE(DispatchMouseDoubleClick(0, 1, 1));
    EXPECT_TRUE(gMouseDoubleClick);
    EXPECT_FALSE(DispatchMouseUp(0, 1, 1));
    EXPECT_FALSE(gMouseDoubleClick);

    std::vector<std::string> log;
    WGraphic2DGroup root;
    root.SetRect(0, 0, 100, 100);
    auto* probe = new MouseProbe(&root, &log, "probe");
    probe->SetRect(10, 10, 20, 20);
    WGraphic::SetRoot(&root);
    EXPECT_TRUE(DispatchMouseDoubleClick(0, 15, 15));
    EXPECT_TRUE(DispatchMouseDown(0, 15, 15));
    // The point (50, 50) lies inside the root but outside the probe, which covers 10 to 30, so no
    // graphic takes the press.
    EXPECT_FALSE(DispatchMouseDown(0, 50, 50));
    EXPECT_EQ(log, std::vector<std::string>({"probe double", "probe down"}));
}

// The game's camera stops edge scrolling while this answers true (a slider dragged to the
// window's edge must not scroll the map under it).
TEST_F(WGraphicTest, AControlIsHeldFromAPressTheInterfaceTookUntilThatButtonsRelease)
{
    EXPECT_FALSE(DispatchMouseDown(0, 15, 15));
    EXPECT_FALSE(IsInterfaceControlHeld()) << "no interface took the press";

    std::vector<std::string> log;
    auto* root = new WGraphic2DGroup;
    root->SetRect(0, 0, 100, 100);
    auto* probe = new MouseProbe(root, &log, "probe");
    probe->SetRect(10, 10, 20, 20);
    WGraphic::SetRoot(root);
    DispatchMouseDown(0, 50, 50);
    EXPECT_FALSE(IsInterfaceControlHeld()) << "a press beside every control";
    DispatchMouseUp(0, 50, 50);

    DispatchMouseDown(0, 15, 15);
    EXPECT_TRUE(IsInterfaceControlHeld());
    // The hold remembers which button began it: button 1 going up leaves the hold of button 0
    // alone.
    DispatchMouseUp(1, 15, 15);
    EXPECT_TRUE(IsInterfaceControlHeld()) << "another button's release";
    DispatchMouseUp(0, 90, 90);
    EXPECT_FALSE(IsInterfaceControlHeld()) << "released away from the control";

    DispatchMouseDoubleClick(0, 15, 15);
    EXPECT_TRUE(IsInterfaceControlHeld());
    // SetRoot does not delete the root it replaces; the same tree is installed again below.
    WGraphic::SetRoot(nullptr);
    EXPECT_FALSE(IsInterfaceControlHeld()) << "a new root holds nothing";

    WGraphic::SetRoot(root);
    DispatchMouseDown(0, 15, 15);
    delete root;
    EXPECT_FALSE(IsInterfaceControlHeld()) << "the root is gone";
}

// Deleting the root used to leave gRootGraphic pointing at it.
TEST_F(WGraphicTest, DeletingTheRootForgetsIt)
{
    auto* root = new WGraphic2DGroup;
    WGraphic::SetRoot(root);
    delete root;
    EXPECT_EQ(gRootGraphic, nullptr);
    EXPECT_FALSE(DispatchMouseDown(0, 0, 0));
}
