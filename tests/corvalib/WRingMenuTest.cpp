#include "corvalib/Interface/WRingMenu.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Keys.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
void Nav(WRingMenu& ring, int command)
{
    WInputEventData data;
    data.mCode = command;
    ring.HandleInputEvent(kInputNavigation, data);
}

// A clock that moves on at every reading, so that frames nested inside a call (which the
// harness clock does not advance) still take time.
int64_t gSteppingMilliseconds = 0;
int64_t SteppingClock()
{
    gSteppingMilliseconds += 17;
    return gSteppingMilliseconds;
}

// A 20 x 20 image archive.
void WriteItemImage()
{
    WFile::Init();
    WFile::ClearSearchDirs();
    SpaWriter writer;
    writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 20, 20, std::vector<uint8_t>(20 * 20 * 4, 255));
    ASSERT_TRUE(writer.Save("item.spa"));
}
} // namespace

TEST(WRingMenu, LayoutAndWrapping)
{
    WRingMenu ring(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ring.AddItem(nullptr, "", 10 + i, 0), i);
    ring.SetRadius(100.0f);
    // Buttons without an image are 0 x 0: their position is their place on the circle.
    const float expected[4][2] = {{150, 50}, {250, 150}, {150, 250}, {50, 150}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ring.GetItemButton(i)->GetXf(), expected[i][0]);
        EXPECT_FLOAT_EQ(ring.GetItemButton(i)->GetYf(), expected[i][1]);
    }
    ring.SetClampedValue(5);
    EXPECT_EQ(ring.GetValue(), 1);
    ring.SetClampedValue(-1);
    EXPECT_EQ(ring.GetValue(), 3);
    ring.SetClampedValue(0);
    Nav(ring, kNavLeft);
    EXPECT_EQ(ring.GetValue(), 3);
    Nav(ring, kNavRight);
    EXPECT_EQ(ring.GetValue(), 0);

    EXPECT_EQ(ring.GetItemButton(7), nullptr); // checked, not read out of range
    ring.ClearItems();
    ring.SetClampedValue(3); // an empty ring has no range to wrap by
    EXPECT_EQ(ring.GetValue(), 0);
}

TEST(WRingMenu, AcceptWithoutAnimationSendsAtOnce)
{
    CommandRecorder sink;
    WRingMenu ring(false);
    ring.SetSuperCommander(&sink);
    ring.AddItem(nullptr, "", 42, 0);
    ring.AddItem(nullptr, "", 0, 0);
    Nav(ring, kNavAccept);
    ring.SetItemSelectable(1, false);
    ring.SetClampedValue(1);
    Nav(ring, kNavAccept); // not selectable: nothing
    Nav(ring, kNavCancel);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{42, WRingMenu::kCmdCancel}));

    ring.SetOnlyPlayer(3); // the event's player (0) is not in the mask
    Nav(ring, kNavAccept);
    EXPECT_EQ(sink.mCommands.size(), 2u);
}

TEST(WRingMenuScreen, OpenChooseClose)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    WriteItemImage();
    SetFrameClock(&SteppingClock, 1000);
    InitFrameTime();
    CommandRecorder sink;
    auto* ring = new WRingMenu(true, harness.GetRoot());
    ring->SetSuperCommander(&sink);
    ring->SetAnimationTime(0.25f);
    ring->SetCloseOnAccept(true);
    for (int i = 0; i < 4; ++i)
        ring->AddItem("item.spa", "", 0, 0);
    ring->SetItemSelectable(3, true);
    // The ring built animated opens in its first updates.
    harness.RunFrames(30);
    ASSERT_EQ(ring->GetDirection(), 0);
    EXPECT_FLOAT_EQ(ring->GetAnimatedRadius(), 120.0f);

    // Open from a closed ring runs nested frames inside the call.
    ring->Close(0, nullptr);
    harness.RunFrames(30);
    EXPECT_FLOAT_EQ(ring->GetAnimatedRadius(), 0.0f);
    const int before = harness.GetFrameCount();
    harness.Do([&] { ring->Open(); });
    harness.RunFrames(1);
    EXPECT_GT(harness.GetFrameCount() - before, 10);
    EXPECT_FLOAT_EQ(ring->GetAnimatedRadius(), 120.0f);
    EXPECT_EQ(ring->GetDirection(), 0);
    harness.RunFrames(2);
    EXPECT_FALSE(ring->IsAnimating());

    // Hovering selects the button under the pointer; a click accepts it, which closes the ring
    // and sends 900 (no command) when the closing ends.
    WSpriteButton* right = ring->GetItemButton(1);
    float centre[2] = {right->GetXf() + 10.0f, right->GetYf() + 10.0f};
    ring->LocalToScreen(centre);
    WInputEventData move;
    move.mCode = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(centre[0])) << 16);
    move.mPosition = static_cast<int16_t>(centre[1]);
    ASSERT_FLOAT_EQ(right->GetWidthf(), 20.0f);
    ring->HandleInputEvent(kInputMouseMove, move);
    EXPECT_EQ(ring->GetValue(), 1);
    harness.ClickAt(centre[0], centre[1]);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_TRUE(ring->HasPendingCommand());
    EXPECT_TRUE(sink.mCommands.empty()); // not before the closing has ended
    harness.RunFrames(30);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WRingMenu::kCmdAccept}));
    EXPECT_FLOAT_EQ(ring->GetAnimatedRadius(), 0.0f);
}

namespace
{
struct Rgb
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// Frame 0 of item k's image; every item image shows kHover when highlighted (frame 1) and
// kDisabled when not selectable (frame 2, the last).
constexpr Rgb kItemColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
constexpr Rgb kHover = {255, 255, 255};
constexpr Rgb kDisabled = {96, 96, 96};
constexpr Rgb kBig = {255, 128, 0};
constexpr Rgb kBlack = {0, 0, 0};

uint32_t Packed(Rgb c)
{
    return PackColour(c.r, c.g, c.b, 255);
}

std::vector<uint8_t> Filled(int size, Rgb c)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {c.r, c.g, c.b, 255});
    return pixels;
}

std::string ItemImage(int k)
{
    return "ring" + std::to_string(k) + ".spa";
}

// ring<k>.spa: 20 x 20, three frames as above; big.spa: 40 x 40, one frame.
void WriteRingImages()
{
    WFile::Init();
    WFile::ClearSearchDirs();
    for (int k = 0; k < 6; ++k)
    {
        SpaWriter writer;
        for (const Rgb colour : {kItemColours[k], kHover, kDisabled})
            writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 20, 20, Filled(20, colour));
        ASSERT_TRUE(writer.Save(ItemImage(k)));
    }
    SpaWriter big;
    big.AddSingleImageFrame(WPixmap::kPixelRGBA, 40, 40, Filled(40, kBig));
    ASSERT_TRUE(big.Save("big.spa"));
}

// One frame of the display tree on black, read back before its swap.
class DrawnFrame
{
public:
    explicit DrawnFrame(const GlTestWindow& window) : mWindow(window)
    {
        gRenderState->SetClearColor(Packed(kBlack));
        gRenderer->BeginFrame();
        WGraphic::RenderRoot();
    }
    ~DrawnFrame() { gRenderer->EndFrame(); }
    DrawnFrame(const DrawnFrame&) = delete;
    DrawnFrame& operator=(const DrawnFrame&) = delete;

    uint32_t At(int x, int y) const { return mWindow.ReadPixel(x, y); }
    void Expect(int x, int y, Rgb colour) const
    {
        const uint32_t actual = At(x, y);
        EXPECT_TRUE(ColoursNearRgb(actual, Packed(colour), 12))
            << "at " << x << "," << y << ": " << DescribeColour(actual) << ", expected "
            << DescribeColour(Packed(colour));
    }
    // A highlighted item's white frame glows over its own at half to full strength.
    void ExpectHighlighted(int x, int y, Rgb base) const
    {
        const uint32_t actual = At(x, y);
        const int channels[3][2] = {{base.r, 8}, {base.g, 16}, {base.b, 24}};
        for (const auto& [own, shift] : channels)
            EXPECT_GE(static_cast<int>((actual >> shift) & 0xFF), own + (255 - own) * 45 / 100)
                << "at " << x << "," << y << ": " << DescribeColour(actual);
    }
    bool IsDrawn(int x, int y) const { return !ColoursNearRgb(At(x, y), Packed(kBlack), 12); }

private:
    const GlTestWindow& mWindow;
};

struct Point
{
    int x;
    int y;
};

// A ring of 300 x 300 at (170, 90) of a 640 x 480 screen: its centre is at (320, 240). With the
// radius 100 its four items sit at these points, clockwise from the top.
constexpr Point kCentre = {320, 240};
constexpr Point kFour[4] = {{320, 140}, {420, 240}, {320, 340}, {220, 240}};

class WRingMenuScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!harness.IsReady())
            GTEST_SKIP() << "no display";
        WriteRingImages();
        harness.MoveTo(5.0f, 5.0f); // off the ring, wherever an earlier test left the pointer
        ASSERT_TRUE(harness.RunScript());
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    // Items ring<k>.spa with commands 11 + k and parameters 100 + k. An animated ring is open and
    // at rest when this returns.
    WRingMenu* MakeRing(bool animated, int items, float radius = 100.0f)
    {
        auto* ring = new WRingMenu(animated, harness.GetRoot());
        ring->SetPosition(170.0f, 90.0f);
        ring->SetSuperCommander(&sink);
        ring->SetRadius(radius);
        ring->SetAnimationTime(0.1f);
        for (int k = 0; k < items; ++k)
            ring->AddItem(ItemImage(k).c_str(), "", 11 + k, 100 + k);
        harness.RunFrames(20);
        EXPECT_FALSE(ring->IsAnimating());
        return ring;
    }
    void Focus(WRingMenu* ring)
    {
        harness.Do([ring] { WCommander::SwitchTarget(ring); });
        ASSERT_TRUE(harness.RunScript());
    }
    // The key through the window, and the frames that take it in.
    void Press(int virtualKey)
    {
        harness.PressKey(virtualKey);
        ASSERT_TRUE(harness.RunScript());
        harness.RunFrames(2);
    }

    CommandRecorder sink{true}; // outlives the rings that report to it
    ScreenHarness harness;
};
} // namespace

TEST_F(WRingMenuScreenTest, ItemsAreDrawnOnTheCircleClockwiseFromTheTop)
{
    struct Case
    {
        const char* name;
        float radius;
        std::vector<Point> offsets; // from the ring's centre, item by item
    };
    const Case cases[] = {
        {"three", 100.0f, {{0, -100}, {86, 50}, {-86, 50}}},
        {"four", 60.0f, {{0, -60}, {60, 0}, {0, 60}, {-60, 0}}},
        {"six", 120.0f, {{0, -120}, {103, -60}, {103, 60}, {0, 120}, {-103, 60}, {-103, -60}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const int count = static_cast<int>(test.offsets.size());
        WRingMenu* ring = MakeRing(false, count, test.radius);
        {
            const DrawnFrame frame(harness.GetWindow());
            for (int k = 0; k < count; ++k)
            {
                SCOPED_TRACE(k);
                const Point at = {kCentre.x + test.offsets[k].x, kCentre.y + test.offsets[k].y};
                frame.Expect(at.x, at.y, kItemColours[k]);
                // Halfway to the next item, on the circle's chord: nothing.
                const Point next = test.offsets[(k + 1) % count];
                const Point between = {kCentre.x + (test.offsets[k].x + next.x) / 2,
                                       kCentre.y + (test.offsets[k].y + next.y) / 2};
                EXPECT_FALSE(frame.IsDrawn(between.x, between.y)) << between.x << "," << between.y;
            }
            EXPECT_FALSE(frame.IsDrawn(kCentre.x, kCentre.y));
        }
        delete ring;
    }
}

TEST_F(WRingMenuScreenTest, TheSelectedItemIsDrawnLargerAndFollowsEachTurn)
{
    // At rest an animated ring lays itself out only when told: the scales must re-arrange it.
    WRingMenu* ring = MakeRing(true, 4);
    ring->SetSelectedScale(2.0f);
    {
        const DrawnFrame frame(harness.GetWindow());
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_TRUE(frame.IsDrawn(kFour[k].x + 7, kFour[k].y + 7));
            EXPECT_EQ(frame.IsDrawn(kFour[k].x + 15, kFour[k].y + 15), k == 0);
        }
    }
    ring->SetOtherScale(0.5f);
    const auto expectSelected = [&](int selected) {
        EXPECT_EQ(ring->GetValue(), selected);
        const DrawnFrame frame(harness.GetWindow());
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(k);
            const Point at = kFour[k];
            EXPECT_TRUE(frame.IsDrawn(at.x - 3, at.y - 3));
            // Half size for the others reaches short of these, double size well past them.
            EXPECT_EQ(frame.IsDrawn(at.x + 7, at.y + 7), k == selected);
            EXPECT_EQ(frame.IsDrawn(at.x + 15, at.y + 15), k == selected);
        }
    };
    expectSelected(0);

    Focus(ring);
    const struct
    {
        int key;
        int selected;
    } turns[] = {{win32::VK_RIGHT, 1}, {win32::VK_RIGHT, 2}, {win32::VK_LEFT, 1}, {win32::VK_LEFT, 0},
                 {win32::VK_LEFT, 3},  {win32::VK_RIGHT, 0}, {win32::VK_NEXT, 3}, {win32::VK_PRIOR, 0},
                 {win32::VK_UP, 0}}; // up and down do not turn it
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.key);
        Press(turn.key);
        expectSelected(turn.selected);
    }
    EXPECT_TRUE(sink.mCommands.empty()); // turning sends nothing
}

TEST_F(WRingMenuScreenTest, ThePointerSelectsTheItemUnderItAndAClickSendsItsCommand)
{
    WRingMenu* ring = MakeRing(false, 4);
    ring->SetItemSelectable(3, false);
    harness.MoveTo(kFour[2].x + 4.0f, kFour[2].y - 4.0f);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_EQ(ring->GetValue(), 2);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(ring)); // hovering gave it the focus
    {
        // The selected item of the focused ring shows its highlighted frame.
        const DrawnFrame frame(harness.GetWindow());
        frame.Expect(kFour[0].x, kFour[0].y, kItemColours[0]);
        frame.ExpectHighlighted(kFour[2].x, kFour[2].y, kItemColours[2]);
        frame.Expect(kFour[3].x, kFour[3].y, kDisabled);
    }

    harness.ClickAt(kFour[2].x + 4.0f, kFour[2].y + 4.0f);
    harness.ClickAt(kFour[3].x, kFour[3].y);   // selected, but not selectable: nothing sent
    harness.ClickAt(kCentre.x, kCentre.y);     // between the items: nothing
    harness.ClickAt(kFour[0].x - 8.0f, kFour[0].y + 8.0f);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    EXPECT_EQ(ring->GetValue(), 0);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{13, 11}));
    EXPECT_EQ(sink.mParams, (std::vector<int32_t>{102, 100}));
}

TEST_F(WRingMenuScreenTest, AnItemGivenANewImageStaysCentredOnItsPlaceAndAnswersClicksAllOverIt)
{
    // At rest an animated ring lays itself out only when told.
    WRingMenu* ring = MakeRing(true, 4);
    ring->SetItemImage(1, "big.spa");
    harness.RunFrames(1);
    {
        const DrawnFrame frame(harness.GetWindow());
        for (const Point corner : {Point{-17, -17}, Point{17, -17}, Point{-17, 17}, Point{17, 17}})
            frame.Expect(kFour[1].x + corner.x, kFour[1].y + corner.y, kBig);
        frame.Expect(kFour[0].x, kFour[0].y, kItemColours[0]);
    }
    // Inside the new image, outside where the old one was.
    harness.ClickAt(kFour[1].x + 15.0f, kFour[1].y + 15.0f);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    EXPECT_EQ(ring->GetValue(), 1);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{12}));
}

TEST_F(WRingMenuScreenTest, ADimmedItemLetsTheBackgroundThroughUntilUndimmed)
{
    WRingMenu* ring = MakeRing(false, 4);
    ring->DimItem(1);
    ring->DimItem(9); // no such item: nothing
    uint32_t colour = 0;
    ring->GetItemSprite(1)->GetColor(&colour);
    EXPECT_EQ(colour, 0xFFFFFF60u);
    {
        const DrawnFrame frame(harness.GetWindow());
        frame.Expect(kFour[1].x, kFour[1].y, {0, 96, 0}); // green at alpha 96 over black
        frame.Expect(kFour[0].x, kFour[0].y, kItemColours[0]);
    }
    ring->UndimItem(1);
    const DrawnFrame frame(harness.GetWindow());
    frame.Expect(kFour[1].x, kFour[1].y, kItemColours[1]);
}

TEST_F(WRingMenuScreenTest, TheCentreGraphicIsDrawnOverTheItems)
{
    WRingMenu* ring = MakeRing(false, 4);
    auto centre = std::make_unique<WSolidRect>(); // the ring does not own it
    centre->SetRect(145.0f, 145.0f, 10.0f, 10.0f);
    centre->SetColor(Packed(kHover));
    ring->SetCentreGraphic(centre.get());
    ring->SetRadius(0.0f); // every item at the centre; the last drawn on top
    EXPECT_FLOAT_EQ(ring->GetRadius(), 0.0f);
    {
        const DrawnFrame frame(harness.GetWindow());
        frame.Expect(kCentre.x, kCentre.y, kHover);
        frame.Expect(kCentre.x - 8, kCentre.y - 8, kItemColours[3]);
        EXPECT_FALSE(frame.IsDrawn(kFour[0].x, kFour[0].y));
    }
    ring->SetCentreGraphic(nullptr);
    const DrawnFrame frame(harness.GetWindow());
    frame.Expect(kCentre.x, kCentre.y, kItemColours[3]);
}

TEST_F(WRingMenuScreenTest, SelectedRectAndCentreFollowTheSelection)
{
    WRingMenu* ring = MakeRing(false, 4);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        ring->SetClampedValue(k);
        int16_t x = 0;
        int16_t y = 0;
        int16_t w = 0;
        int16_t h = 0;
        ring->GetSelectedRect(&x, &y, &w, &h);
        // In the ring's own space (it sits at 170, 90).
        EXPECT_EQ(x, kFour[k].x - 170 - 10);
        EXPECT_EQ(y, kFour[k].y - 90 - 10);
        EXPECT_EQ(w, 20);
        EXPECT_EQ(h, 20);
        float cx = 0.0f;
        float cy = 0.0f;
        ring->GetSelectedCentre(&cx, &cy);
        EXPECT_FLOAT_EQ(cx, static_cast<float>(kFour[k].x));
        EXPECT_FLOAT_EQ(cy, static_cast<float>(kFour[k].y));
    }
}

TEST_F(WRingMenuScreenTest, AnEmptyRingDrawsNothingAndTakesInputSafely)
{
    WRingMenu* ring = MakeRing(false, 4);
    ring->ClearItems();
    EXPECT_EQ(ring->GetItemCount(), 0);
    Focus(ring);
    for (int key : {win32::VK_LEFT, win32::VK_RIGHT, win32::VK_PRIOR, win32::VK_NEXT, win32::VK_RETURN,
                    win32::VK_ESCAPE})
        Press(key);
    harness.ClickAt(kFour[0].x, kFour[0].y);
    harness.ClickAt(kCentre.x, kCentre.y);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    EXPECT_EQ(ring->GetValue(), 0);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{WRingMenu::kCmdCancel})); // cancel still goes up

    // Item calls on indexes that do not exist change nothing.
    EXPECT_EQ(ring->GetItemSprite(0), nullptr);
    ring->SetItemImage(0, "big.spa");
    ring->SetItemLabel(0, "none");
    ring->SetItemSelectable(0, false);
    ring->DimItem(0);
    ring->UndimItem(0);
    int16_t rect[4] = {1, 1, 1, 1};
    ring->GetSelectedRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    EXPECT_EQ(std::vector<int16_t>(rect, rect + 4), (std::vector<int16_t>{0, 0, 0, 0}));
    {
        const DrawnFrame frame(harness.GetWindow());
        for (const Point at : kFour)
            EXPECT_FALSE(frame.IsDrawn(at.x, at.y)) << at.x << "," << at.y;
    }

    // Filled again, it works as new.
    EXPECT_EQ(ring->AddItem(ItemImage(2).c_str(), "", 7, 0), 0);
    harness.RunFrames(1);
    const DrawnFrame frame(harness.GetWindow());
    frame.ExpectHighlighted(kFour[0].x, kFour[0].y, kItemColours[2]); // the focused ring's selected item
}

TEST_F(WRingMenuScreenTest, AnAnimatedRingClosesBeforeSendingWhenToldTo)
{
    struct Case
    {
        const char* name;
        bool closeOnAccept;
        bool closeOnCancel;
        int key;
        int command;
        int32_t param;
        bool waitsForClosing;
    };
    const Case cases[] = {
        {"accept, closing", true, true, win32::VK_RETURN, 12, 101, true},
        {"accept, staying open", false, true, win32::VK_RETURN, 12, 101, false},
        {"cancel, closing", false, true, win32::VK_ESCAPE, WRingMenu::kCmdCancel, CommandRecorder::kNoParam, true},
        {"cancel, staying open", true, false, win32::VK_ESCAPE, WRingMenu::kCmdCancel, 0, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        sink.mCommands.clear();
        sink.mParams.clear();
        WRingMenu* ring = MakeRing(true, 4);
        ring->SetAnimationTime(0.5f); // long enough to press a key while it closes
        ring->SetCloseOnAccept(test.closeOnAccept);
        ring->SetCloseOnCancel(test.closeOnCancel);
        ring->SetClampedValue(1);
        Focus(ring);
        Press(test.key);
        if (test.waitsForClosing)
        {
            EXPECT_TRUE(ring->HasPendingCommand());
            EXPECT_TRUE(sink.mCommands.empty());
            Press(win32::VK_RIGHT); // a closing ring takes no input
            EXPECT_EQ(ring->GetValue(), 1);
            harness.RunFrames(40);
            EXPECT_FLOAT_EQ(ring->GetAnimatedRadius(), 0.0f);
        }
        EXPECT_FALSE(ring->HasPendingCommand());
        EXPECT_EQ(sink.mCommands, (std::vector<int>{test.command}));
        EXPECT_EQ(sink.mParams, (std::vector<int32_t>{test.param}));
        harness.RunFrames(5);
        EXPECT_EQ(sink.mCommands.size(), 1u); // once
        delete ring;
    }
}

TEST_F(WRingMenuScreenTest, OnlyTheRingsPlayersTurnItAndOnlyTheFocusedRingShowsItsHighlight)
{
    WRingMenu* ring = MakeRing(false, 4);
    Focus(ring);
    const struct
    {
        const char* name;
        std::function<void()> change;
        int selected; // after a turn to the right
    } steps[] = {
        {"player 0 removed", [&] { ring->RemovePlayer(0); }, 0},
        {"player 0 added", [&] { ring->AddPlayer(0); }, 1},
        {"only player 2", [&] { ring->SetOnlyPlayer(2); }, 1},
        {"player 0 added again", [&] { ring->AddPlayer(0); }, 2},
        {"players out of range", [&] { ring->AddPlayer(32); ring->RemovePlayer(-1); ring->SetOnlyPlayer(40); }, 3},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        Press(win32::VK_RIGHT);
        EXPECT_EQ(ring->GetValue(), step.selected);
    }
    EXPECT_TRUE(ring->HasPlayer(0));
    EXPECT_TRUE(ring->HasPlayer(2));
    EXPECT_FALSE(ring->HasPlayer(1));
    EXPECT_FALSE(ring->HasPlayer(32));
    EXPECT_FALSE(ring->HasPlayer(-1));
    {
        const DrawnFrame frame(harness.GetWindow());
        frame.ExpectHighlighted(kFour[3].x, kFour[3].y, kItemColours[3]);
    }
    harness.Do([] { WCommander::SwitchTarget(nullptr); });
    ASSERT_TRUE(harness.RunScript());
    {
        const DrawnFrame frame(harness.GetWindow());
        frame.Expect(kFour[3].x, kFour[3].y, kItemColours[3]);
    }
    // Focus given while a player outside the ring acts does not light it up.
    harness.Do([ring] {
        ring->RemovePlayer(0);
        WCommander::SwitchTarget(ring);
    });
    ASSERT_TRUE(harness.RunScript());
    const DrawnFrame frame(harness.GetWindow());
    frame.Expect(kFour[3].x, kFour[3].y, kItemColours[3]);
}

TEST(WRingMenu, LabelShowsTheSelectedItemsText)
{
    WRingMenu ring(false);
    ring.AddItem(nullptr, "Attack", 1, 0);
    ring.AddItem(nullptr, "", 2, 0);
    ring.AddItem(nullptr, "Flee", 3, 0);
    const auto shown = [&ring] {
        char text[32] = {};
        ring.GetLabel()->GetText(text, sizeof(text));
        return std::string(text);
    };
    EXPECT_EQ(shown(), "Attack");
    ring.SetClampedValue(1);
    EXPECT_EQ(shown(), "Attack"); // an item without a label leaves the last one up
    ring.SetClampedValue(2);
    EXPECT_EQ(shown(), "Flee");
    ring.SetItemLabel(1, "Wait"); // not selected: not shown yet
    EXPECT_EQ(shown(), "Flee");
    ring.SetClampedValue(1);
    EXPECT_EQ(shown(), "Wait");
    ring.SetItemLabel(7, "None"); // no such item
    EXPECT_EQ(ring.GetItemCount(), 3);

    // Above the ring by its radius, across its width.
    ring.SetRadius(80.0f);
    float rect[4] = {};
    ring.GetLabel()->GetRect(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0.0f, -80.0f, 300.0f, 32.0f}));
    ring.SetLabelColor(0x11223344);
    uint32_t colour = 0;
    ring.GetLabel()->GetColor(&colour);
    EXPECT_EQ(colour, 0x11223344u);
}

TEST(WRingMenu, OpenWithoutAFrameLoopSnapsOpenAndAPlainRingNeitherOpensNorCloses)
{
    ScopedGlobal<WApplication*> app(gWindowApp);
    gWindowApp = nullptr;
    WRingMenu ring(true);
    for (int k = 0; k < 4; ++k)
        ring.AddItem(nullptr, "", 0, 0);
    ring.SetRadius(100.0f);
    ring.Open();
    EXPECT_EQ(ring.GetDirection(), 0);
    EXPECT_FLOAT_EQ(ring.GetAnimatedRadius(), 100.0f);
    EXPECT_FLOAT_EQ(ring.GetRotation(), 0.0f);
    EXPECT_FLOAT_EQ(ring.GetItemButton(1)->GetXf(), 250.0f);
    EXPECT_FLOAT_EQ(ring.GetItemButton(1)->GetYf(), 150.0f);

    WRingMenu plain(false);
    plain.AddItem(nullptr, "", 5, 0);
    plain.Open();
    plain.Close(5, nullptr);
    EXPECT_FALSE(plain.HasPendingCommand());
    EXPECT_EQ(plain.GetDirection(), 0);
}

TEST(WRingMenuLayout, BuiltFromAScreenLayout)
{
    GlTestWindow window(64, 64);
    if (!window.IsReady())
        GTEST_SKIP() << "no display";
    ScopedGlobal<WApplication*> app(gWindowApp);
    gWindowApp = nullptr; // Open snaps without a frame loop
    WriteRingImages();
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    constexpr int32_t kSpinning = WFourCC("RNG1");
    constexpr int32_t kStill = WFourCC("RNG2");
    constexpr int32_t kTooMany = WFourCC("RNG3");
    LayoutWriter writer;
    for (const int32_t id : {kSpinning, kStill})
    {
        LayoutPane pane = LayoutWriter::Group(id, 20, 30, 200, 200);
        pane.mType = static_cast<uint32_t>(WFourCC("WRNG"));
        pane.mPaneFlags = id == kStill ? 0x1 : 0x0; // 0x1: not animated
        pane.mTextOffsetX = 90;                     // the radius
        pane.mTextOffsetY = -40;                    // the label's offset
        pane.mEntries = {{ItemImage(0), "", 0, 0, 0, 21, "North"},
                         {ItemImage(1), "", 0, 0, 0, 22, "East"},
                         {ItemImage(2), "", 0, 0, 0, 23}};
        writer.AddPane(pane);
    }
    LayoutPane tooMany = LayoutWriter::Group(kTooMany, 0, 0, 100, 100);
    tooMany.mType = static_cast<uint32_t>(WFourCC("WRNG"));
    tooMany.mEntries.assign(65, LayoutEntry{ItemImage(0)});
    writer.AddPane(tooMany);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/ring.slb"));

    CommandRecorder sink(true);
    std::unique_ptr<WMenuScreen> screen(WMenuScreen::LoadScreen("gui/ring", nullptr, nullptr, false));
    ASSERT_NE(screen, nullptr);
    auto* spinning = dynamic_cast<WRingMenu*>(screen->FindChildByID(kSpinning));
    auto* still = dynamic_cast<WRingMenu*>(screen->FindChildByID(kStill));
    auto* refused = dynamic_cast<WRingMenu*>(screen->FindChildByID(kTooMany));
    ASSERT_NE(spinning, nullptr);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetItemCount(), 0);
    EXPECT_NE(ReadLog().find("pane with 65 items refused"), std::string::npos);

    for (WRingMenu* ring : {spinning, still})
    {
        SCOPED_TRACE(ring == still ? "still" : "spinning");
        EXPECT_EQ(ring->GetSuperCommander(), static_cast<WCommander*>(screen.get()));
        EXPECT_FLOAT_EQ(ring->GetRadius(), 90.0f);
        ASSERT_EQ(ring->GetItemCount(), 3);
        EXPECT_EQ(ring->GetItemButton(2)->GetCommand(), 23);
        float rect[4] = {};
        ring->GetLabel()->GetRect(rect);
        EXPECT_FLOAT_EQ(rect[1], -40.0f);
        // The others are drawn at 0.8 of the selected one's size.
        EXPECT_FLOAT_EQ(ring->GetItemSprite(0)->GetScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(ring->GetItemSprite(1)->GetScaleX(), 0.8f);
    }
    EXPECT_TRUE(spinning->IsAnimating());
    EXPECT_FALSE(still->IsAnimating());
    spinning->Open();
    spinning->Update();
    for (WRingMenu* ring : {spinning, still})
    {
        // Item 1 a third of a turn round from item 0: trunc(sin 120 degrees x 90) to its right.
        EXPECT_FLOAT_EQ(ring->GetItemButton(1)->GetXf() - ring->GetItemButton(0)->GetXf(), 77.0f);
    }

    // Accepting: the plain ring sends at once, the animated one closes first.
    still->SetSuperCommander(&sink);
    spinning->SetSuperCommander(&sink);
    Nav(*still, kNavAccept);
    EXPECT_EQ(sink.mCommands, (std::vector<int>{21}));
    Nav(*spinning, kNavRight);
    Nav(*spinning, kNavAccept);
    EXPECT_TRUE(spinning->HasPendingCommand());
    EXPECT_EQ(sink.mCommands.size(), 1u);
    still->SetSuperCommander(nullptr);
    spinning->SetSuperCommander(nullptr);
    WCommander::SwitchTarget(nullptr);
}
