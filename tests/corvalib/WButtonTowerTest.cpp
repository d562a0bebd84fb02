/*
 * Checks how a WButtonTower lays out its buttons, moves the highlight among them and passes focus
 * and commands on. The fixture puts one tower under a 640 by 480 root; AddThree fills it and
 * Navigate hands it navigation events directly, so most tests compare positions, indexes and the
 * focus without a window. The overlay test reads pixels back from a window, and the screen test
 * drives pointer and keys through a ScreenHarness; both skip without a display. The focused
 * commander is global state, so the fixture clears it after each test, and the screen test, which
 * has no fixture, clears it itself.
 */
#include "corvalib/Interface/WButtonTower.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct WButtonTowerTest : ::testing::Test
{
    void SetUp() override
    {
        root.SetRect(0, 0, 640, 480);
        tower = new WButtonTower(&root);
        // The position is deliberately not zero. Button and marker positions are expected relative
        // to the tower, while the help panel's include these 50 and 60, so a mix-up of the two
        // would show.
        tower->SetPosition(50.0f, 60.0f);
    }
    // Runs before the fixture's members are destroyed, so the global focus is dropped while root
    // and its children still exist.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    // Three 40-unit-high buttons of widths 70, 90, 80 with commands 1, 2, 3.
    void AddThree()
    {
        // The widest button is the middle one, so a tower width of 90 can only come from comparing
        // all three, not from taking the first or the last.
        const float widths[3] = {70.0f, 90.0f, 80.0f};
        for (int i = 0; i < 3; ++i)
        {
            auto* button = new WButton(tower);
            button->SetSize(widths[i], 40.0f);
            // Commands are the index plus one, so command 3 belongs to button 2 and a lookup that
            // confuses the two fails.
            button->SetCommand(i + 1);
            tower->AddButton(button, "help");
        }
    }
    // Goes straight to the tower, whichever commander has the focus. Tests of the climb from a
    // button to the tower call the button's HandleInputEvent instead.
    void Navigate(int command)
    {
        WInputEventData data;
        data.mCode = command;
        tower->HandleInputEvent(kInputNavigation, data);
    }

    WGraphic2DGroup root;
    WButtonTower* tower = nullptr;
};
} // namespace

TEST_F(WButtonTowerTest, VerticalLayoutWithSpacing)
{
    tower->SetSpacing(4);
    AddThree();
    // The spacing follows each button, the last one too: 3 * (40 + 4) = 132, not 128. Button 2
    // therefore starts at 2 * 44 = 88.
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 132.0f);
    EXPECT_FLOAT_EQ(tower->GetWidthf(), 90.0f);
    EXPECT_FLOAT_EQ(tower->GetButton(2)->GetYf(), 88.0f);
    // This link is what lets an event that a button does not use reach the tower. The cast gives
    // both sides of the comparison the same pointer type.
    EXPECT_EQ(tower->GetButton(1)->GetSuperCommander(), static_cast<WCommander*>(tower));
    EXPECT_EQ(tower->FindButtonByCommand(3), tower->GetButton(2));
    // An unknown command and an index one past the end both give null, so callers have to check
    // the result.
    EXPECT_EQ(tower->FindButtonByCommand(9), nullptr);
    EXPECT_EQ(tower->GetButton(3), nullptr);

    // A spacing change lays the buttons out again.
    tower->SetSpacing(10);
    EXPECT_FLOAT_EQ(tower->GetButton(2)->GetYf(), 100.0f);
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 150.0f);
}

TEST_F(WButtonTowerTest, HorizontalLayout)
{
    tower->SetHorizontal(true);
    tower->SetSpacing(5);
    AddThree();
    // Along the row the widths count: 70 + 5 + 90 + 5 = 170 for button 2, and 240 + 3 * 5 = 255
    // for the whole tower. The height is now that of the tallest button.
    EXPECT_FLOAT_EQ(tower->GetButton(2)->GetXf(), 170.0f);
    EXPECT_FLOAT_EQ(tower->GetWidthf(), 255.0f);
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 40.0f);
}

TEST_F(WButtonTowerTest, NavigationStaysInsideAndCancelGivesFocusAway)
{
    WCommander screen;
    tower->SetSuperCommander(&screen);
    AddThree();
    tower->OnNavigatedTo();
    EXPECT_TRUE(tower->GetButton(0)->IsTarget());
    EXPECT_TRUE(tower->GetHighlight());

    struct Step
    {
        int command;
        int highlighted;
    };
    // Starting from button 0, up stays at 0 and the third down stays at 2, because the ends do not
    // wrap. Left has no effect in a vertical tower.
    const Step steps[] = {{kNavUp, 0}, {kNavDown, 1}, {kNavDown, 2}, {kNavDown, 2}, {kNavLeft, 2}, {kNavUp, 1}};
    for (const Step& step : steps)
    {
        Navigate(step.command);
        EXPECT_EQ(tower->GetHighlightedIndex(), step.highlighted);
        // The highlighted index and the focus are two records of the same thing and have to move
        // together, so both are checked after each step.
        EXPECT_TRUE(tower->GetButton(step.highlighted)->IsTarget());
    }
    // Navigation reaching a button climbs to the tower.
    WInputEventData cancel;
    cancel.mCode = kNavCancel;
    tower->GetButton(1)->HandleInputEvent(kInputNavigation, cancel);
    // After a cancel no button counts as highlighted, and -1 is the value for that.
    EXPECT_EQ(tower->GetHighlightedIndex(), -1);
    EXPECT_FALSE(tower->GetHighlight());
}

TEST_F(WButtonTowerTest, IndexesOutsideTheListMarkNothing)
{
    AddThree();
    tower->SetSelectedIndex(1);
    EXPECT_EQ(tower->GetSelectedIndex(), 1);
    // With three buttons the valid indexes are 0 to 2. An index outside them clears the earlier
    // selection of 1 instead of leaving it in place.
    tower->SetSelectedIndex(7);
    EXPECT_EQ(tower->GetSelectedIndex(), -1);
    tower->SetHighlightedIndex(-1);  // none highlighted: touches nothing
    tower->SetHighlightedIndex(-5);
    EXPECT_EQ(tower->GetHighlightedIndex(), -1);
}

TEST_F(WButtonTowerTest, LongHelpTextIsCut)
{
    auto* button = new WButton(tower);
    button->SetSize(10.0f, 10.0f);
    // The text has to be longer than kMaxHelpText - 1 for a cut to happen; raise the 300 if that
    // limit ever grows past it.
    const std::string longText(300, 'k');
    tower->AddButton(button, longText.c_str());
    // One place of the buffer is kept for the terminating zero, hence the limit less one.
    EXPECT_EQ(std::strlen(tower->GetItem(0)->mHelpText), static_cast<size_t>(WButtonTower::kMaxHelpText - 1));
}

TEST_F(WButtonTowerTest, MarkerFollowsSelectionAndHelpFollowsHighlight)
{
    auto* marker = new WGraphic2D(tower);
    marker->SetSize(8.0f, 8.0f);
    tower->SetPointerMarker(marker);
    tower->SetMarkerOffset(-10, 3);
    auto* panel = new WGraphic2D(tower);
    panel->SetSize(100.0f, 20.0f);
    tower->SetHelpPanel(panel);
    tower->SetSpacing(4);
    AddThree();

    // Without a selection there is nothing to point at, so the marker stays hidden although it has
    // been set.
    EXPECT_FALSE(marker->IsVisible());
    tower->SetSelectedIndex(2);
    EXPECT_TRUE(marker->IsVisible());
    EXPECT_FLOAT_EQ(marker->GetXf(), -10.0f);
    // Button 2 starts at 2 * 44 = 88, and the marker offset adds 3. The tower's own y of 60 is not
    // part of it.
    EXPECT_FLOAT_EQ(marker->GetYf(), 91.0f);

    tower->SetHighlightedIndex(1);
    EXPECT_TRUE(panel->IsVisible());
    // Right of the button (width 90) plus the tower's x 50; centred on it plus the tower's y 60.
    EXPECT_FLOAT_EQ(panel->GetXf(), 90.0f + 5.0f + 50.0f);
    // Button 1 starts at 44 and its middle is at 64; half the panel's height of 20 goes off, which
    // gives 54, and the tower's y makes it 114.
    EXPECT_FLOAT_EQ(panel->GetYf(), 44.0f + 20.0f - 10.0f + 60.0f);
    tower->SetHighlightedIndex(-1);
    EXPECT_FALSE(panel->IsVisible());
}

#include "corvalib/Graphics/WSprite.h"
#include "platform/win32/Win32Keys.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <vector>

namespace
{
// An image archive of one solid width x height frame per packed colour.
void WriteFrames(const std::string& path, int16_t width, int16_t height, const std::vector<uint32_t>& colours)
{
    SpaWriter writer;
    for (uint32_t colour : colours)
        writer.AddSolidFrame(width, height, colour);
    // A fatal assertion leaves only this helper, so after a failed save the calling test carries
    // on and fails later, when it looks for the image.
    ASSERT_TRUE(writer.Save(path));
}

// Gives a sprite a size without loading an image, which is enough where only the layout is
// examined.
WSprite* SizedSprite(WGraphicGroup* owner, float width, float height)
{
    auto* sprite = new WSprite(owner);
    sprite->SetSize(width, height);
    return sprite;
}
} // namespace

TEST_F(WButtonTowerTest, HeaderAndFooterFrameTheButtonsAlongEitherAxis)
{
    struct Case
    {
        const char* mName;
        bool mHorizontal;
        int mSpacing;
        // The first button follows the header with no spacing between them, and each later one
        // adds the button's length plus the spacing: vertically 10, 10 + 44 = 54 and 54 + 44 = 98.
        float mButtonAt[3]; // along the axis
        // Vertically the footer starts after the last button and its spacing, 98 + 40 + 4 = 142.
        // The total length then counts one more spacing and the footer: 142 + 4 + 6 = 152.
        float mFooterAt[2];
        float mSize[2];
        int mRespacing;
        // With spacing 1 the horizontal footer moves from 315 to 60 + 240 + 3 = 303; with spacing
        // 0 the vertical one moves from 142 to 10 + 120 = 130.
        float mFooterAfter; // along the axis, after the spacing change
        float mLengthAfter;
    };
    // Header 60 x 10, buttons 70, 90, 80 wide and 40 high, footer 50 x 6.
    const Case cases[] = {
        {"vertical", false, 4, {10, 54, 98}, {0, 142}, {90, 10 + 132 + 4 + 6}, 0, 130, 136},
        {"horizontal", true, 5, {60, 135, 230}, {315, 0}, {60 + 255 + 5 + 50, 40}, 1, 303, 303 + 1 + 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Deletes the tower from SetUp or from the previous case, so the member pointer must be
        // replaced before it is used again.
        root.DeleteChildren();
        tower = new WButtonTower(&root);
        tower->SetHorizontal(c.mHorizontal);
        tower->SetSpacing(c.mSpacing);
        WSprite* header = SizedSprite(tower, 60.0f, 10.0f);
        WSprite* footer = SizedSprite(tower, 50.0f, 6.0f);
        tower->SetHeader(header);
        // The footer is attached while the tower is still empty, so each added button has to push
        // it further along.
        tower->SetFooter(footer);
        EXPECT_EQ(tower->GetHeader(), header);
        EXPECT_EQ(tower->GetFooter(), footer);
        AddThree();
        for (int i = 0; i < 3; ++i)
        {
            const WButton* button = tower->GetButton(i);
            EXPECT_FLOAT_EQ(c.mHorizontal ? button->GetXf() : button->GetYf(), c.mButtonAt[i]) << i;
            EXPECT_FLOAT_EQ(c.mHorizontal ? button->GetYf() : button->GetXf(), 0.0f) << i;
            const WButtonTower::Item* item = tower->GetItem(i);
            // An item keeps its own copy of the button's position, and the two must agree after a
            // layout.
            EXPECT_FLOAT_EQ(item->mX, button->GetXf());
            EXPECT_FLOAT_EQ(item->mY, button->GetYf());
        }
        EXPECT_FLOAT_EQ(footer->GetXf(), c.mFooterAt[0]);
        EXPECT_FLOAT_EQ(footer->GetYf(), c.mFooterAt[1]);
        EXPECT_FLOAT_EQ(tower->GetWidthf(), c.mSize[0]);
        EXPECT_FLOAT_EQ(tower->GetHeightf(), c.mSize[1]);
        // A spacing change lays out buttons and footer again, keeping the help texts.
        tower->SetSpacing(c.mRespacing);
        EXPECT_FLOAT_EQ(c.mHorizontal ? footer->GetXf() : footer->GetYf(), c.mFooterAfter);
        EXPECT_FLOAT_EQ(c.mHorizontal ? tower->GetWidthf() : tower->GetHeightf(), c.mLengthAfter);
        EXPECT_STREQ(tower->GetItem(2)->mHelpText, "help");
    }
}

TEST_F(WButtonTowerTest, AcceptClicksTheFocusedButtonOnlyWhileTheTowerAllowsIt)
{
    CommandRecorder screen;
    tower->SetSuperCommander(&screen);
    AddThree();
    // Button 1 carries command 2, which is the value expected from the recorder below.
    WCommander::SwitchTarget(tower->GetButton(1));
    WInputEventData accept;
    accept.mCode = kNavAccept;
    tower->SetButtonsAcceptClicks(false);
    tower->GetButton(1)->HandleInputEvent(kInputNavigation, accept);
    EXPECT_TRUE(screen.mCommands.empty());
    tower->SetButtonsAcceptClicks(true);
    tower->GetButton(1)->HandleInputEvent(kInputNavigation, accept);
    // Exactly one command arrives: the accept refused earlier is dropped, not held back until
    // clicks are allowed again.
    EXPECT_EQ(screen.mCommands, std::vector<int>{2});
}

TEST_F(WButtonTowerTest, NavigatingToTheTowerFocusesTheFirstButtonUnlessItHasTheFocus)
{
    WCommander screen;
    tower->SetSuperCommander(&screen);
    tower->SetHorizontal(true);
    AddThree();
    WCommander::SwitchTarget(tower->GetButton(2));
    tower->OnNavigatedTo(); // already highlighted: nothing changes
    EXPECT_TRUE(tower->GetButton(2)->IsTarget());
    // Moving the focus out of the tower ends its highlight, so the next OnNavigatedTo starts over
    // at button 0 and does not return to button 2.
    WCommander::SwitchTarget(&screen);
    tower->OnNavigatedTo();
    EXPECT_TRUE(tower->GetButton(0)->IsTarget());
    EXPECT_EQ(tower->GetHighlightedIndex(), 0);

    // A row moves with left and right only.
    struct Step
    {
        int command;
        int highlighted;
    };
    // Right goes 0, 1, 2 and then stops at the end; down and up leave the index alone, and left
    // goes back to 1.
    const Step steps[] = {{kNavRight, 1}, {kNavDown, 1}, {kNavRight, 2}, {kNavRight, 2}, {kNavUp, 2}, {kNavLeft, 1}};
    for (const Step& step : steps)
    {
        Navigate(step.command);
        EXPECT_EQ(tower->GetHighlightedIndex(), step.highlighted) << step.command;
        EXPECT_TRUE(tower->GetButton(step.highlighted)->IsTarget()) << step.command;
    }
    // A tower that cannot be the target leaves navigation to the chain.
    tower->SetCanBeTarget(false);
    Navigate(kNavLeft);
    // A left that was obeyed would have given 0, so the unchanged 1 shows that the tower ignored
    // it.
    EXPECT_EQ(tower->GetHighlightedIndex(), 1);
}

TEST_F(WButtonTowerTest, AnEmptyTowerTakesNavigationWithoutAButton)
{
    WCommander screen;
    tower->SetSuperCommander(&screen);
    WCommander::SwitchTarget(&screen);
    tower->OnNavigatedTo();
    // There is no button to receive the focus, so it stays with the screen and does not go to the
    // tower.
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(&screen));
    Navigate(kNavDown);
    EXPECT_EQ(tower->GetHighlightedIndex(), -1);
    tower->Update();
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 0.0f);
}

namespace
{
// The same packed values colour the image frames and serve as the expected pixels, so each sampled
// colour tells which frame was drawn there.
const uint32_t kBackground = PackColour(0, 0, 0, 255);
const uint32_t kRed = PackColour(255, 0, 0, 255);
const uint32_t kGreen = PackColour(0, 255, 0, 255);
const uint32_t kBlue = PackColour(0, 0, 255, 255);
} // namespace

// The overlay frames the tower while it has the focus: frame 0 above, frame 1 beside each button,
// frame 2 beside the footer (left out without one); the header shows frame 1 while focused.
TEST_F(WButtonTowerTest, OverlayAndHeaderFrameShowTheFocus)
{
    GlTestWindow window(128, 128);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    WriteFrames("towerlay.spa", 4, 4, {kRed, kGreen, kBlue});
    WriteFrames("towerhead.spa", 40, 10, {kRed, kGreen});
    // Declared outside the loop because each case's tower keeps a pointer to it as its super
    // commander.
    WCommander screen;

    struct Case
    {
        const char* mName;
        bool mFooter;
        bool mFocused;
        uint32_t mTop, mBeside0, mBeside1, mBesideFooter, mHeader;
    };
    const Case cases[] = {
        {"focused with a footer", true, true, kRed, kGreen, kGreen, kBlue, kGreen},
        {"focused without a footer", false, true, kRed, kGreen, kGreen, kBackground, kGreen},
        {"not focused", true, false, kBackground, kBackground, kBackground, kBackground, kRed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Dropping the focus first keeps the deletion of the old tower from handing it on to the
        // screen.
        WCommander::SwitchTarget(nullptr);
        root.DeleteChildren();
        tower = new WButtonTower(&root);
        tower->SetPosition(30.0f, 20.0f);
        tower->SetSuperCommander(&screen);
        auto* header = new WSprite(tower);
        header->LoadImage("towerhead");
        header->SizeToFrame();
        tower->SetHeader(header);
        tower->SetHeaderHasHighlightFrame(true);
        if (c.mFooter)
            tower->SetFooter(SizedSprite(tower, 40.0f, 8.0f));
        for (int i = 0; i < 2; ++i)
        {
            auto* button = new WButton(tower);
            button->SetSize(40.0f, 20.0f);
            tower->AddButton(button, "");
        }
        auto* overlay = new WSprite();
        overlay->LoadImage("towerlay");
        overlay->SizeToFrame();
        tower->SetFullOverlay(overlay);
        // A button is focused here, not the tower itself: the overlay must also appear when the
        // focus is on something inside the tower. The cast gives both branches one type.
        WCommander::SwitchTarget(c.mFocused ? static_cast<WCommander*>(tower->GetButton(1)) : &screen);

        window.Begin2D(kBackground);
        root.Render();
        // Buttons at tower y 10 and 30, the footer at 50: left of the tower at x 25.
        const struct
        {
            // The tower's top is at 20, so 31, 51 and 71 lie one pixel inside button 0, button 1
            // and the footer, while 14 lies above the tower. The column 26 is left of the tower's
            // x of 30.
            int y;
            uint32_t colour;
        } samples[] = {{14, c.mTop}, {31, c.mBeside0}, {51, c.mBeside1}, {71, c.mBesideFooter}};
        for (const auto& s : samples)
            EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(26, s.y), s.colour, 3))
                << s.y << ": " << DescribeColour(window.ReadPixel(26, s.y));
        // The header covers x 30 to 70 and y 20 to 30, so this point lies well inside it and shows
        // its current frame.
        EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(45, 25), c.mHeader, 3)) << DescribeColour(window.ReadPixel(45, 25));
    }

    // An overlay without three frames is reported and drawn with the frames it has.
    WriteFrames("towerone.spa", 4, 4, {kRed});
    auto* single = new WSprite();
    single->LoadImage("towerone");
    single->SizeToFrame();
    tower->SetFullOverlay(single);
    // The tower left over from the last case was not focused, so it needs the focus now for its
    // overlay to be drawn.
    WCommander::SwitchTarget(tower);
    window.Begin2D(kBackground);
    root.Render();
    EXPECT_NE(ReadLog().find("mFullOverlay->GetFrameCount() == 3"), std::string::npos);
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(26, 31), kRed, 3));
    // A hidden tower draws no overlay.
    tower->SetVisible(false);
    window.Begin2D(kBackground);
    root.Render();
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(26, 14), kBackground, 3));
    WCommander::SwitchTarget(nullptr);
    root.DeleteChildren(); // the images go while their window is there
}

// Through the program's input path: hovering a button focuses it and shows its help beside it,
// leaving the tower gives the focus back to the screen, a click sends the button's command and
// the arrow keys move along the tower.
TEST(WButtonTowerScreen, PointerAndKeysDriveTheTower)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    ScopedGlobal<int> mouseOver(gMouseOverControl);
    // A local that goes away before the harness does, while the harness's tower still refers to
    // it.
    CommandRecorder screen;
    auto* tower = new WButtonTower(harness.GetRoot());
    tower->SetPosition(100.0f, 100.0f);
    tower->SetSuperCommander(&screen);
    auto* panel = new WGraphic2D(tower);
    panel->SetSize(80.0f, 20.0f);
    tower->SetHelpPanel(panel);
    auto* text = new WTextBox(tower);
    tower->SetHelpText(text);
    auto* marker = new WGraphic2D(tower);
    marker->SetSize(6.0f, 6.0f);
    tower->SetPointerMarker(marker);
    tower->SetMarkerOffset(-8, 2);
    tower->SetSpacing(4);
    for (int i = 0; i < 3; ++i)
    {
        auto* button = new WButton(tower);
        button->SetSize(60.0f, 30.0f);
        button->SetCommand(600 + i);
        tower->AddButton(button, i == 1 ? "tower.help.second" : "tower.help.other");
    }
    // The marker is drawn last.
    std::vector<WGraphic*> children;
    tower->GetChildren(children);
    // The marker was created and set before the buttons, so the tower must move it behind each
    // child added later.
    EXPECT_EQ(children.back(), marker);

    // Button 1 starts at 30 + 4 = 34 below the tower's top, and 15 more is its middle, so the
    // pointer goes to (130, 149).
    harness.MoveTo(100.0f + 30.0f, 100.0f + 34.0f + 15.0f); // over button 1
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_TRUE(tower->GetButton(1)->IsTarget());
    EXPECT_EQ(tower->GetHighlightedIndex(), 1);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(text->IsVisible());
    // The panel stands 5 to the right of the button: 60 + 5 + 100 = 165. Vertically it is centred
    // on it: 34 + 15 - 10 + 100 = 139.
    EXPECT_FLOAT_EQ(panel->GetXf(), 60.0f + 5.0f + 100.0f);
    EXPECT_FLOAT_EQ(panel->GetYf(), 34.0f + 15.0f - 10.0f + 100.0f);

    harness.MoveTo(400.0f, 400.0f); // off the tower
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(&screen));
    EXPECT_FALSE(tower->GetHighlight());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(text->IsVisible());

    // Button 2 starts at 2 * 34 = 68, so the click lands on its middle at (130, 183).
    harness.ClickAt(100.0f + 30.0f, 100.0f + 68.0f + 15.0f); // button 2
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(screen.mCommands, std::vector<int>{602});

    // The selection marker follows the selected button every frame.
    EXPECT_FALSE(marker->IsVisible());
    // The button is selected directly and not through the tower's SetSelectedIndex, so the marker
    // can only follow if the tower looks at its buttons again during a frame.
    harness.Do([&] { tower->GetButton(0)->SetSelected(true); });
    harness.Wait(1);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_TRUE(marker->IsVisible());
    EXPECT_FLOAT_EQ(marker->GetXf(), -8.0f);
    EXPECT_FLOAT_EQ(marker->GetYf(), 2.0f);

    harness.MoveTo(400.0f, 400.0f); // a hovered button would take the focus back
    harness.Do([&] { WCommander::SwitchTarget(tower->GetButton(0)); });
    // From button 0 the three downs give 1, 2 and 2, and the up gives 1. With wrapping at the end
    // the result would be 2.
    harness.PressKey(win32::VK_DOWN);
    harness.PressKey(win32::VK_DOWN);
    harness.PressKey(win32::VK_DOWN);
    harness.PressKey(win32::VK_UP);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(tower->GetHighlightedIndex(), 1);
    EXPECT_TRUE(tower->GetButton(1)->IsTarget());
    harness.PressKey(win32::VK_ESCAPE);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(tower->GetHighlightedIndex(), -1);
    EXPECT_FALSE(tower->GetHighlight());
    // Plain TEST has no TearDown to do this, and the global focus must not go on pointing at this
    // test's objects.
    WCommander::SwitchTarget(nullptr);
}

TEST_F(WButtonTowerTest, DeletingTheTowerHandsTheFocusToItsScreen)
{
    struct Case
    {
        const char* mName;
        int mFocused; // button index, -1: the tower itself
    };
    for (const Case& c : {Case{"a button focused", 1}, Case{"the tower focused", -1}})
    {
        SCOPED_TRACE(c.mName);
        root.DeleteChildren();
        // A fresh screen for each case, declared before the tower is built so that it is still
        // there when the tower is deleted.
        WCommander screen;
        tower = new WButtonTower(&root);
        tower->SetSuperCommander(&screen);
        AddThree();
        // The cast is needed because a tower pointer and a button pointer have no common type for
        // the conditional.
        WCommander::SwitchTarget(c.mFocused < 0 ? static_cast<WCommander*>(tower) : tower->GetButton(c.mFocused));
        delete tower;
        tower = nullptr;
        // In both cases the focus ends at the deleted tower's super commander, not at null or at a
        // deleted button.
        EXPECT_EQ(gTargetCommander, &screen);
        EXPECT_EQ(root.GetChildCount(), 0);
        // The screen goes out of scope at the end of this round, so the focus may not stay on it.
        WCommander::SwitchTarget(nullptr);
    }
}
