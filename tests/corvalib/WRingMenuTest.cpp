#include "corvalib/Interface/WRingMenu.h"

#include "tests/kit/ScreenHarness.h"
#include "tools/writers/SpaWriter.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/CommandRecorder.h"

#include <gtest/gtest.h>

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
