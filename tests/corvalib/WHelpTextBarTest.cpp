/*
 * Checks the bar that lists the button hints of whatever has the input focus. Hints are collected
 * along the commander chain, from the focused control up to its screen, filtered by the bar's mask
 * and joined into one string, to which the bar then fits its width. The tests change the target
 * with SwitchTarget and then call Update or Refresh before looking at the bar. The target and the
 * count of bars are global, so the fixture clears the target after each test.
 */
#include "corvalib/Interface/WHelpTextBar.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WBubbleBar.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
std::string Shown(const WHelpTextBar& bar)
{
    // Larger than the longest joined string, which stays below 255 characters.
    char text[300] = {};
    bar.GetTextBox()->GetText(text, sizeof(text));
    return text;
}

// A focused control's chain: the control's hints, then its screen's.
struct WHelpTextBarTest : ::testing::Test
{
    void SetUp() override
    {
        control.SetSuperCommander(&screen);
        control.GetCommandStrings().Add(0x1, "A Select");
        // Bit 0x4 is not in the mask 0x3 that MakeBar sets, so this hint has to stay out of the
        // shown text.
        control.GetCommandStrings().Add(0x4, "X Hidden");
        screen.GetCommandStrings().Add(0x2, "B Back");
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }
    // A set-up bar at (500, 400), 100 x 20, margins 4 x 2, with a fixture font when given.
    WHelpTextBar* MakeBar(WFont2d* font = nullptr)
    {
        auto* bar = new WHelpTextBar(&root);
        bar->SetRect(500.0f, 400.0f, 100.0f, 20.0f);
        bar->SetMargins(4, 2);
        bar->SetStringMask(0x3);
        bar->Setup(nullptr, 0, 0, 3);
        if (font != nullptr)
            bar->GetTextBox()->SetFont(font);
        return bar;
    }

    WGraphic2DGroup root;
    // Declared before the control that points to it, and so destroyed after it.
    WCommander screen;
    WCommander control;
};
} // namespace

TEST_F(WHelpTextBarTest, ShowsTheFocusedChainsHintsAndFitsRightAnchored)
{
    GlTestWindow window(64, 64);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
    RecordingFont font;
    ASSERT_TRUE(font.LoadFile("fixture.FON"));
    WHelpTextBar* bar = MakeBar(&font);
    WCommander::SwitchTarget(&control);
    bar->Update();
    // The control's hint comes before its screen's, and each is followed by a space, the last one
    // too.
    EXPECT_EQ(Shown(*bar), "A Select B Back ");
    // The text is 15 glyphs of 5, 3 spaces of 3 and the gaps; the bar grows to the left.
    const int textWidth = bar->GetTextBox()->GetTextWidth();
    // The text has to be wider than the minimum of 64, or the width check below would pass or fail
    // because of the minimum instead of the text.
    ASSERT_GT(textWidth, 64);
    EXPECT_EQ(bar->GetWidth(), textWidth + 8);
    // The right edge stays where SetRect put it, at 500 + 100 = 600.
    EXPECT_EQ(bar->GetXf() + bar->GetWidthf(), 600.0f);
    EXPECT_EQ(bar->GetBackground()->GetWidth(), bar->GetWidth());
    EXPECT_EQ(bar->GetTextBox()->GetXf(), 4.0f);
    EXPECT_EQ(bar->GetTextBox()->GetWidth(), textWidth);

    // Nothing to show: the minimum width, still right-anchored; a left-anchored bar keeps x.
    WCommander::SwitchTarget(nullptr);
    bar->Update();
    EXPECT_EQ(Shown(*bar), "");
    EXPECT_EQ(bar->GetWidth(), 64);
    // With the right edge at 600 and a width of 64, x is 600 - 64 = 536. The left-anchored part
    // below then grows to the right from that same x.
    EXPECT_EQ(bar->GetXf(), 536.0f);
    bar->SetRightAnchored(false);
    WCommander::SwitchTarget(&control);
    bar->Update();
    EXPECT_EQ(bar->GetXf(), 536.0f);
    EXPECT_GT(bar->GetWidth(), 64);
}

TEST_F(WHelpTextBarTest, EmptyHintsHideOrShowTheDefault)
{
    WHelpTextBar* bar = MakeBar();
    bar->SetDefaultKey("Help.Default");
    bar->SetShowDefault(true);
    bar->Refresh(); // no target
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_NE(Shown(*bar), ""); // the key (or its text) stands in
    // Hiding wins over the default text, which is still switched on from above.
    bar->SetHideWhenEmpty(true);
    bar->Refresh();
    EXPECT_FALSE(bar->IsVisible());
    // The background is not a child of the bar but has the same owner, so hiding the bar alone
    // would leave it on the screen.
    EXPECT_FALSE(bar->GetBackground()->IsVisible());
    WCommander::SwitchTarget(&control);
    bar->Refresh();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->GetTextBox()->IsVisible());
}

TEST_F(WHelpTextBarTest, JoinedStringNeverPassesItsBuffer)
{
    WHelpTextBar* bar = MakeBar();
    bar->SetStringMask(0xFFFFFFFF);
    const std::string forty(40, 'h');
    // The ids run from 1 to 8 and the mask has every bit set, so no hint is filtered out. Each
    // takes 40 characters and a space: six make 246, a seventh would make 287.
    for (int i = 0; i < 8; ++i)
        bar->GetStrings().Add(i + 1, forty.c_str());
    void* joined = nullptr;
    // Starts as true so that the function has to write false itself.
    bool wide = true;
    bar->BuildHelpString(&joined, &wide);
    ASSERT_NE(joined, nullptr);
    EXPECT_FALSE(wide);
    // Six hints of 41 fit in 254; the rest is reported and left out.
    EXPECT_EQ(std::string(static_cast<char*>(joined)).size(), 6u * 41u);
    EXPECT_NE(ReadLog().find("Help String To Big.  Excedded 255 characters."), std::string::npos);
    // The joined string is handed over to the caller, who frees it with TrackedFree.
    TrackedFree(joined);

    // The narrow hints are removed first, so the result holds the wide one alone.
    bar->GetStrings().Clear();
    bar->GetStrings().Add(1, u"wide");
    bar->BuildHelpString(&joined, &wide);
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(wide);
    EXPECT_EQ(std::u16string(static_cast<char16_t*>(joined)), u"wide ");
    TrackedFree(joined);
}

TEST_F(WHelpTextBarTest, OnlyTheNewestBarShows)
{
    WHelpTextBar* first = MakeBar();
    WHelpTextBar* second = MakeBar();
    WHelpTextBar* third = MakeBar();
    EXPECT_EQ(WHelpTextBar::GetBarCount(), 3);
    EXPECT_EQ(third->GetNumber(), 3);
    WCommander::SwitchTarget(&control);
    for (WHelpTextBar* bar : {first, second, third})
        bar->Update();
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    EXPECT_TRUE(third->IsVisible());
    // With the first gone the third is still the newest (the count alone would name the second).
    delete first;
    // Focusing the screen itself starts the chain there, so the control's hint drops out of the
    // text.
    WCommander::SwitchTarget(&screen);
    second->Update();
    third->Update();
    EXPECT_FALSE(second->IsVisible());
    EXPECT_TRUE(third->IsVisible());
    EXPECT_EQ(Shown(*third), "B Back ");
    delete third;
    // With the third bar deleted, the second has the highest number left and takes over.
    second->Refresh();
    EXPECT_TRUE(second->IsVisible());
}

TEST(WHelpTextBarLayout, BuiltFromALayout)
{
    GlTestWindow window(64, 64);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    // Starting from an empty registry leaves just the standard factories, through which the loader
    // finds the bar's type.
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    LayoutPane pane = LayoutWriter::Group(WFourCC("HELP"), 300, 440, 200, 24);
    pane.mType = static_cast<uint32_t>(WFourCC("WHtB"));
    pane.mTextOffsetX = 6;
    pane.mTextOffsetY = 3;
    pane.mScalePercent = 80;  // minimum width
    // One field carries both the option flags and the string mask; the bar splits them again, so
    // the mask reads back as 0x5 without the flag bits.
    pane.mPaneFlags = WHelpTextBar::kPaneNotRightAnchored | WHelpTextBar::kPaneHideWhenEmpty | 0x5;
    pane.mImage2 = "Help.Default";
    LayoutWriter writer;
    writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/help.slb"));
    WCommander::SwitchTarget(nullptr);
    // The name is given without its extension, while the file was saved as gui/help.slb.
    std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen("gui/help", nullptr, nullptr, false));
    auto* bar = dynamic_cast<WHelpTextBar*>(screen->FindChildByID(WFourCC("HELP")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMarginX(), 6);
    EXPECT_EQ(bar->GetMinWidth(), 80);
    EXPECT_FALSE(bar->IsRightAnchored());
    EXPECT_TRUE(bar->GetHideWhenEmpty());
    // The layout names a default key but does not set the flag for showing it, and the key alone
    // does not switch it on.
    EXPECT_FALSE(bar->GetShowDefault());
    EXPECT_EQ(bar->GetStringMask(), 0x5u);
    EXPECT_STREQ(bar->GetDefaultKey(), "Help.Default");
    // Set up by the builder: nothing focused yet, so the bar hides; the minimum width holds.
    ASSERT_NE(bar->GetTextBox(), nullptr);
    EXPECT_EQ(bar->GetBackground()->GetOwner(), bar->GetOwner());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetWidth(), 80);
    // The layout's width of 200 shrinks to the minimum of 80, and because this bar is not
    // right-anchored its left edge stays at 300.
    EXPECT_EQ(bar->GetXf(), 300.0f);
    EXPECT_EQ(bar->GetTextBox()->GetXf(), 6.0f);
    WCommander::SwitchTarget(nullptr);
}
