/*
 * Follows the single shared help pane through its life: placed beside the pointer, attached to the
 * tree of the graphic it serves, faded in, and taken down again. Most tests move the mouse with
 * TrackRootMouse and then ask the pane whom it serves and who owns it. One fixture does without a
 * window by using plain graphics as the pane's children; the other has a context, a font and a
 * real text box, so size and alpha can be checked. The shared pane, the root, the input target and
 * the hover time are global, and the fixtures put them back after each test.
 */
#include "corvalib/Graphics/WHelpPane.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphicAnimator.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/writers/LayoutWriter.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace
{
// The shared pane with a text child, a root screen tree, and a graphic with help text in it.
class WHelpPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mPane = new WHelpPane;
        mPane->SetSize(80, 20);
        (new WGraphic2D(mPane))->SetID(WHelpPane::kTextID);
        mFrame = new WGraphic2D(mPane);
        mFrame->SetID(WHelpPane::kFrameID);
        WGraphic2D::SetHelpPane(mPane);

        mRoot = new WGraphic2DGroup;
        mRoot->SetRect(0, 0, 640, 480);
        WGraphic::SetRoot(mRoot);
        mScreen = new WGraphic2DGroup(mRoot);
        mScreen->SetRect(100, 100, 200, 200);
        mButton = new WGraphic2D(mScreen);
        // Rectangles are relative to the owner: inside a screen at (100, 100) the button covers x
        // 110 to 160 and y 110 to 130.
        mButton->SetRect(10, 10, 50, 20);
        mButton->SetHelpText("help", false);
        gHelpHoverTime = 0;
        gDeltaTime = 0.25f;
    }

    void TearDown() override
    {
        WGraphic::SetRoot(nullptr);
        // The pane may still be a child of the root here. It survives the deletion of its owner,
        // so the shared pointer is still valid for the call after this one.
        delete mRoot;
        WGraphic2D::SetHelpPane(nullptr);
    }

    // RenderRoot without drawing the tree (no context here): only the hover clock moves.
    static void TickHoverClock()
    {
        // The global is swapped directly because SetRoot would also forget the last mouse
        // position, and the next move would then start from (-1000, -1000).
        WGraphic* const root = gRootGraphic;
        gRootGraphic = nullptr;
        WGraphic::RenderRoot();
        gRootGraphic = root;
    }

    // Moves the mouse onto the button, then away.
    void HoverButton() { TrackRootMouse(120, 120); }
    void LeaveButton() { TrackRootMouse(400, 400); }

    WHelpPane* mPane = nullptr;
    WGraphic2D* mFrame = nullptr;
    WGraphic2DGroup* mRoot = nullptr;
    WGraphic2DGroup* mScreen = nullptr;
    WGraphic2D* mButton = nullptr;
    ScopedGlobal<float> mDeltaTime{gDeltaTime};
    ScopedGlobal<float> mHoverTime{gHelpHoverTime};
};
} // namespace

TEST(WHelpPanePlacement, ThePaneStaysOnTheScreenNextToThePointer)
{
    struct Case
    {
        const char* name;
        float pointer[2];
        // Empty means that there is no cursor manager, which is a different case from a height of
        // 0.
        std::optional<float> cursorHeight;
        float size[2];
        float expected[2];
    };
    // A 640 x 480 screen.
    const Case cases[] = {
        {"below the cursor", {100, 100}, 28.0f, {80, 20}, {100, 128}},
        {"without a cursor manager, one unit above the tip", {100, 100}, std::nullopt, {80, 20}, {100, 99}},
        {"flush with the right edge", {600, 100}, 28.0f, {80, 20}, {560, 128}},
        {"taller than the room above it goes to the top", {100, 10}, 28.0f, {80, 60}, {100, 0}},
        {"above the pointer near the bottom", {100, 460}, 28.0f, {80, 20}, {100, 439}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float place[2];
        WHelpPane::PlaceByPointer(c.pointer[0], c.pointer[1], c.cursorHeight, 640, 480, c.size[0], c.size[1], place);
        EXPECT_FLOAT_EQ(place[0], c.expected[0]);
        EXPECT_FLOAT_EQ(place[1], c.expected[1]);
    }
}

TEST_F(WHelpPaneTest, HoveringShowsThePaneOnTopOfTheTreeAndLeavingHidesIt)
{
    HoverButton();
    EXPECT_EQ(mPane->GetServed(), mButton);
    // The pane joins the topmost group, not the button's own screen; as the last child there it is
    // drawn over the other screens too.
    EXPECT_EQ(mPane->GetOwner(), static_cast<WGraphicGroup*>(mRoot));
    EXPECT_EQ(mRoot->GetChild(mRoot->GetChildCount() - 1), mPane) << "drawn last, above everything";
    EXPECT_TRUE(mPane->IsVisible());
    float frame[4];
    mFrame->GetRect(frame);
    // The frame was never given a size, so 80 x 20 shows that the pane stretches it to its own
    // size when shown.
    EXPECT_FLOAT_EQ(frame[2], 80);
    EXPECT_FLOAT_EQ(frame[3], 20);

    TickHoverClock();
    // The time has to be above zero here, or the reset checked after leaving would prove nothing.
    EXPECT_FLOAT_EQ(gHelpHoverTime, 0.25f);

    LeaveButton();
    EXPECT_EQ(mPane->GetServed(), nullptr);
    EXPECT_EQ(mPane->GetOwner(), nullptr);
    EXPECT_EQ(mRoot->IndexOf(mPane), -1);
    EXPECT_FLOAT_EQ(gHelpHoverTime, 0);
}

TEST_F(WHelpPaneTest, HiddenGraphicsAndGraphicsWithoutHelpShowNothing)
{
    mScreen->SetVisible(false);
    // The first argument asks for showing, the second for force. Without force, a button inside a
    // hidden screen is refused even though the button itself is visible.
    mButton->ShowHelp(true, false);
    EXPECT_EQ(mPane->GetServed(), nullptr);

    mScreen->SetVisible(true);
    mButton->SetHelpText(static_cast<const char*>(nullptr), false);
    HoverButton();
    EXPECT_EQ(mPane->GetServed(), nullptr);
    mButton->ShowHelp(true, true);
    EXPECT_EQ(mPane->GetServed(), mButton) << "force shows it anyway";
}

TEST_F(WHelpPaneTest, DeletingTheScreenThatHoldsThePaneKeepsThePane)
{
    auto* dialog = new WGraphic2DGroup; // a tree of its own, not under the root
    auto* field = new WGraphic2D(dialog);
    field->SetRect(0, 0, 10, 10);
    field->SetHelpText("field", false);
    // With no root above it, the dialog is the field's topmost ancestor and becomes the pane's
    // owner.
    field->ShowHelp(true, false);
    ASSERT_EQ(mPane->GetOwner(), static_cast<WGraphicGroup*>(dialog));

    delete dialog;
    EXPECT_EQ(WGraphic2D::cHelpPane, mPane);
    EXPECT_EQ(mPane->GetOwner(), nullptr);
    EXPECT_EQ(mPane->GetServed(), nullptr);
    // The text and frame children stay with the pane, which was detached from the dialog rather
    // than destroyed along with it.
    EXPECT_EQ(mPane->GetChildCount(), 2);

    HoverButton();
    EXPECT_EQ(mPane->GetServed(), mButton) << "the pane still works";
}

// The pane used to keep naming a graphic after it was deleted.
TEST_F(WHelpPaneTest, DeletingTheServedGraphicTakesThePaneDown)
{
    HoverButton();
    delete mButton;
    EXPECT_EQ(mPane->GetServed(), nullptr);
    EXPECT_EQ(mRoot->IndexOf(mPane), -1);
    // Each tick would add 0.25 s if the pane still served something, so an unchanged value shows
    // that the clock stands still.
    const float before = gHelpHoverTime;
    TickHoverClock();
    EXPECT_FLOAT_EQ(gHelpHoverTime, before) << "no hover time for a pane that serves nothing";
}

TEST_F(WHelpPaneTest, RefreshKeepsThePlaceAndTheHoverTime)
{
    HoverButton();
    // A place the pointer could not have produced: had the refresh placed the pane again, these
    // numbers would be gone.
    mPane->SetPosition(33, 44);
    TickHoverClock();
    mButton->SetHelpText("new help", false);
    mButton->RefreshHelp();
    EXPECT_FLOAT_EQ(mPane->GetXf(), 33);
    EXPECT_FLOAT_EQ(mPane->GetYf(), 44);
    EXPECT_FLOAT_EQ(gHelpHoverTime, 0.25f);
    EXPECT_EQ(mPane->GetServed(), mButton);
}

TEST_F(WHelpPaneTest, ANewInputTargetHidesTheHelpAtOnce)
{
    HoverButton();
    WCommander target;
    WCommander::SwitchTarget(&target);
    EXPECT_EQ(mPane->GetServed(), nullptr);
    EXPECT_EQ(mRoot->IndexOf(mPane), -1);
    // The target is a local object, so the global must let go of it before it is destroyed.
    WCommander::SwitchTarget(nullptr);
}

TEST_F(WHelpPaneTest, APaneWithoutTextChildIsReported)
{
    auto* bare = new WHelpPane;
    WGraphic2D::SetHelpPane(bare);
    // The member has to follow the replacement, since the pane made in SetUp is no longer the
    // shared one.
    mPane = bare;
    HoverButton();
    EXPECT_NE(ReadLog().find("ASRT: 'text'"), std::string::npos);
    // The missing child is logged but does not stop the pane from being shown.
    EXPECT_EQ(bare->GetServed(), mButton);
}

namespace
{
// The pane as a layout builds it: a text box 'TEXT' at (4, 3) with the fixture font and a frame
// '_TTH' (a tinted sprite), shown for a graphic with help text in a screen under the root.
class WHelpPaneFadeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
        mPane = new WHelpPane;
        // The frame is made before the text, and later children are drawn over earlier ones, so
        // the text ends up on top of it.
        mFrame = new WSprite(mPane);
        mFrame->SetID(WHelpPane::kFrameID);
        mFrame->SetColor(0x202020FF);
        mText = new WTextBox(mPane);
        mText->SetID(WHelpPane::kTextID);
        mText->SetRect(4, 3, 200, 12);
        // The text box refers to the fixture's font, which as a member still exists while TearDown
        // takes things apart.
        mText->SetFont(&mFont);
        WGraphic2D::SetHelpPane(mPane);

        mRoot = new WGraphic2DGroup;
        mRoot->SetRect(0, 0, 640, 480);
        WGraphic::SetRoot(mRoot);
        auto* const screen = new WGraphic2DGroup(mRoot);
        screen->SetRect(100, 100, 200, 200);
        mButton = new WGraphic2D(screen);
        mButton->SetRect(10, 10, 50, 20);
        mButton->SetHelpText("help", false);
        gHelpHoverTime = 0;
    }

    void TearDown() override
    {
        // Runs after both tests, though only one of them creates a manager.
        DestroyCursorManager();
        WGraphic::SetRoot(nullptr);
        delete mRoot;
        WGraphic2D::SetHelpPane(nullptr);
    }

    static uint8_t Alpha(uint32_t colour) { return static_cast<uint8_t>(colour & 0xFF); }
    uint8_t FrameAlpha() const
    {
        uint32_t colour = 0;
        mFrame->GetColor(&colour);
        return Alpha(colour);
    }
    uint8_t TextAlpha() const
    {
        uint32_t colour = 0;
        mText->GetColor(&colour);
        return Alpha(colour);
    }
    static void Frames(int count, float seconds)
    {
        // Both clocks get the same step, and the updaters are run directly, so the fade advances
        // by exact times without any frame being drawn.
        gDeltaTime = seconds;
        gFrameDeltaSeconds = seconds;
        for (int i = 0; i < count; ++i)
            RunCycleUpdaters();
    }

    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{64, 48};
    RecordingFont mFont;
    WHelpPane* mPane = nullptr;
    WSprite* mFrame = nullptr;
    WTextBox* mText = nullptr;
    WGraphic2DGroup* mRoot = nullptr;
    WGraphic2D* mButton = nullptr;
    ScopedGlobal<float> mDeltaTime{gDeltaTime};
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    ScopedGlobal<float> mHoverTime{gHelpHoverTime};
};
} // namespace

TEST_F(WHelpPaneFadeTest, ThePaneTakesTheTextAndFadesInAfterItsDelay)
{
    TrackRootMouse(120, 120);
    ASSERT_TRUE(mPane->Serves(mButton));
    char text[16] = {};
    mText->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "help");
    // 2 x 4 + "help" (4 glyphs 5 wide and their gaps), by 2 x 3 + one line of 12.
    EXPECT_EQ(mPane->GetWidth(), 8 + mText->GetTextWidth());
    EXPECT_EQ(mPane->GetHeight(), 6 + kFixtureLineAdvance);
    EXPECT_EQ(mFrame->GetWidth(), mPane->GetWidth());
    EXPECT_EQ(FrameAlpha(), 0);
    EXPECT_EQ(TextAlpha(), 0);

    Frames(1, 0.02f);  // before the fade's start
    EXPECT_EQ(FrameAlpha(), 0);
    Frames(1, 0.33f);  // half way: (0.35 - 0.025) / 0.65
    EXPECT_EQ(FrameAlpha(), 127);
    EXPECT_EQ(TextAlpha(), 127);
    // The total is now 0.02 + 0.33 + 0.4 = 0.75 s, beyond the fade's end at 0.025 + 0.65 = 0.675
    // s, so alpha has to stop at 255.
    Frames(2, 0.2f);
    EXPECT_EQ(FrameAlpha(), 255);
    uint32_t colour = 0;
    mFrame->GetColor(&colour);
    EXPECT_EQ(colour, 0x202020FFu) << "only the alpha fades";

    // Leaving takes the pane down with its animators.
    TrackRootMouse(400, 400);
    EXPECT_FALSE(WHelpPane::IsServing());
    EXPECT_EQ(mFrame->GetAnimator(), nullptr);
}

TEST_F(WHelpPaneFadeTest, ThePaneSitsTheCursorHeightBelowThePointer)
{
    // Without an input handler the pointer is at (0, 0).
    mButton->ShowHelp(true, true);
    // One unit above the tip would be -1, which is moved to 0.
    EXPECT_EQ(mPane->GetY(), 0) << "without a cursor manager: above the tip, kept on the screen";
    mButton->ShowHelp(false, true);

    const win32::HCURSOR none[1] = {nullptr};
    CreateCursorManager(none);
    EXPECT_EQ(WHelpPane::CursorHeight(), 28.0f);
    mButton->ShowHelp(true, true);
    // The pane is 18 high, 6 plus a line of 12, which is less than 28, so it is not sent to the
    // top of the screen.
    EXPECT_EQ(mPane->GetY(), 28);
}

TEST(WHelpPaneLayout, TheSharedPaneIsBuiltFromItsLayout)
{
    LayoutWriter writer;
    writer.SetRect(0, 0, 0, 200, 40);
    writer.AddPane(LayoutWriter::SolidRect(WHelpPane::kFrameID, 0, 0, 200, 40, 0x000000C0));
    writer.AddPane(LayoutWriter::TextBox(WHelpPane::kTextID, 4, 3, 192, 34, ""));
    std::filesystem::create_directories("gui/front_end");
    ASSERT_TRUE(writer.Save("gui/front_end/scr_tooltip.slb"));

    ASSERT_TRUE(WGraphic2D::CreateHelpPane("gui/front_end/scr_tooltip.slb"));
    ASSERT_NE(WGraphic2D::cHelpPane, nullptr);
    EXPECT_NE(dynamic_cast<WTextBox*>(WGraphic2D::cHelpPane->FindByID(WHelpPane::kTextID)), nullptr);
    EXPECT_NE(WGraphic2D::cHelpPane->FindByID(WHelpPane::kFrameID), nullptr);

    // A layout that builds nothing leaves no pane.
    EXPECT_FALSE(WGraphic2D::CreateHelpPane("gui/front_end/absent.slb"));
    EXPECT_EQ(WGraphic2D::cHelpPane, nullptr);
    // Builds the pane once more so that the null path below has something to remove.
    WGraphic2D::CreateHelpPane("gui/front_end/scr_tooltip.slb");
    WGraphic2D::CreateHelpPane(nullptr);
    EXPECT_EQ(WGraphic2D::cHelpPane, nullptr);
}
