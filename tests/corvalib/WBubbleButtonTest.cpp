/*
 * Covers a button drawn with a bubble image: which kind of bubble it builds, which image frame it
 * picks for its state, how scaling changes the drawn area, and the whole path from a layout file
 * to a command. The images and the layout are written to disk by the tests and then loaded by
 * name. The last test uses the global pane factories and the current command target, so it sets up
 * the first before loading and resets both at the end.
 */
#include "corvalib/Interface/WBubbleButton.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WBubbleBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScreenHarness.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
const uint32_t kGreen = PackColour(0, 255, 0, 255);

// A one-colour image of `frames` frames of width x height.
void WriteImage(const char* path, int16_t width, int16_t height, int frames = 1)
{
    // Every byte is 255, so the image is opaque white and a colour set on the bubble appears
    // unchanged on screen.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    SpaWriter writer;
    for (int i = 0; i < frames; ++i)
        writer.AddSingleImageFrame(2, width, height, pixels);
    ASSERT_TRUE(writer.Save(path));
}

} // namespace

// The shape of the image decides: 64 x 64 makes a box and 64 x 32 a bar. IsBox and IsBar answer
// with 1.0 or 0.0 as floats. Without an image there is no bubble, yet the object still reports
// itself as a bubble button.
TEST(WBubbleButton, BubbleKindFollowsTheFirstFrame)
{
    GlTestWindow window(16, 16);
    ASSERT_TRUE(window.IsReady());
    WriteImage("square.spa", 64, 64);
    WriteImage("wide.spa", 64, 32);
    WBubbleButton box;
    box.SetBubbleImage("square");
    EXPECT_EQ(box.IsBox(), 1.0f);
    EXPECT_EQ(box.IsBar(), 0.0f);
    WBubbleButton bar;
    bar.SetBubbleImage("wide");
    EXPECT_EQ(bar.IsBar(), 1.0f);
    EXPECT_EQ(bar.GetBubble()->GetCornerSize(), 16.0f);
    WBubbleButton none;
    none.SetBubbleImage(nullptr);  // logged: stays a text button
    EXPECT_EQ(none.GetBubble(), nullptr);
    EXPECT_TRUE(none.IsBubbleButton());
}

TEST(WBubbleButton, FrameChoice)
{
    struct Case
    {
        const char* name;
        int frames;
        bool active, selected, highlighted, glow, alternate;
        int frame, glowFrame;
    };
    // The states start at frames 0 (normal), 2 (selected) and 4 (inactive). Highlighting adds one,
    // to the glow frame if glow is on and otherwise to the main frame. An inactive button ignores
    // it unless the alternate highlight is set. With two frames, both results are held at 1.
    const Case cases[] = {
        {"normal", 6, true, false, false, true, false, 0, 0},
        {"hover glows with the next frame", 6, true, false, true, true, false, 0, 1},
        {"hover without glow moves the frame", 6, true, false, true, false, false, 1, 0},
        {"selected", 6, true, true, false, true, false, 2, 2},
        {"inactive", 6, false, false, true, true, false, 4, 4},
        {"inactive with alternate highlight", 6, false, false, true, true, true, 4, 5},
        {"limited to the last frame", 2, true, true, true, true, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WBubbleButton button;
        button.SetActive(c.active);
        button.SetSelected(c.selected);
        button.SetHighlight(c.highlighted);
        button.SetGlow(c.glow);
        button.SetAlternateHighlight(c.alternate);
        // No frame has the number -1, so a result that was left unset would show.
        int frame = -1;
        int glow = -1;
        button.ChooseFrames(c.frames, &frame, &glow);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(glow, c.glowFrame);
    }
}

// Scale 1.2 on (100, 100, 50, 20) draws over (95, 98, 60, 24); the button keeps its rectangle.
TEST(WBubbleButton, EnlargedAboutItsCentre)
{
    GlTestWindow window(200, 160);
    ASSERT_TRUE(window.IsReady());
    WriteImage("square.spa", 64, 64);
    WBubbleButton button;
    button.SetBubbleImage("square");
    button.GetBubble()->SetColor(kGreen);
    button.SetRect(100.0f, 100.0f, 50.0f, 20.0f);
    button.SetScale(1.2f);
    EXPECT_FLOAT_EQ(button.GetScaleX(), 1.2f);
    window.Begin2D(0x000000FF);
    button.Render();
    // The drawn area spans x 95 to 155 and y 98 to 122. The first two points lie just inside
    // opposite corners, the other two just beyond the left and right edges.
    const auto near = [&](int x, int y, uint32_t c) { return ColoursNearRgb(window.ReadPixel(x, y), c, 3); };
    EXPECT_TRUE(near(96, 99, kGreen));
    EXPECT_TRUE(near(154, 121, kGreen));
    EXPECT_TRUE(near(94, 99, 0x000000FF));
    EXPECT_TRUE(near(156, 110, 0x000000FF));
    float rect[4];
    button.GetRect(rect);
    EXPECT_EQ(rect[0], 100.0f);
    EXPECT_EQ(rect[2], 50.0f);
}

// A 'WBBt' pane from a layout, clicked through the window's queue, sends its command.
TEST(WBubbleButton, ClickedFromALayout)
{
    ScreenHarness harness(640, 480);
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    // LoadPanes needs a factory for the pane's type, so the standard ones are registered before it
    // runs; clearing first drops whatever an earlier test left.
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    WriteImage("bubble.spa", 64, 64, 6);
    LayoutPane pane;
    pane.mType = static_cast<uint32_t>(WFourCC("WBBt"));
    pane.mId = WFourCC("BUBL");
    pane.mX = 200;
    pane.mY = 100;
    pane.mWidth = 120;
    pane.mHeight = 40;
    pane.mImage2 = "bubble";
    pane.mCommand = 4711;
    // The fifth colour is the one the bubble takes, as the check on its colour below shows.
    pane.mColours = {0xFFFFFFFF, 0x00FFFFFF, 0, 0, kGreen};
    LayoutWriter writer;
    writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/bubbles.slb"));
    CommandRecorder recorder;
    // The path is given without the .slb ending that the file was saved with.
    WMenuScreen::LoadPanes("gui/bubbles", harness.GetRoot(), &recorder);
    auto* button = dynamic_cast<WBubbleButton*>(harness.GetRoot()->FindChildByID(WFourCC("BUBL")));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetBubble(), nullptr);
    uint32_t colour = 0;
    button->GetBubble()->GetColor(&colour);
    EXPECT_EQ(colour, kGreen);
    EXPECT_EQ(button->GetBubble()->GetWidthf(), 120.0f);

    // The centre of the pane, which spans 200 to 320 across and 100 to 140 down. The click is
    // carried out when the script and the frames after it run.
    harness.ClickAt(260.0f, 120.0f);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    ASSERT_FALSE(recorder.mCommands.empty());
    EXPECT_EQ(recorder.mCommands.back(), 4711);
    // The command target and the factories are global, so neither is left behind for the next
    // test.
    WCommander::SwitchTarget(nullptr);
    ClearPaneFactories();
}
