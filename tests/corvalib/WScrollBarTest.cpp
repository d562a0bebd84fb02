#include "corvalib/Interface/WScrollBar.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "tests/kit/ScreenHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Records the values that reach it as 855.
class ValueSink : public WCommander
{
public:
    int HandleCommand(int command, void* ioParam) override
    {
        if (command == WScrollBar::kCmdValueChanged)
            mValues.push_back(*static_cast<int32_t*>(ioParam));
        return 1;
    }
    std::vector<int32_t> mValues;
};

constexpr int32_t kArrow1 = 0x61727231;
constexpr int32_t kArrow2 = 0x61727232;
constexpr int32_t kThumb = 0x7468756D;

// A vertical bar 20 x 200 at its group's origin, a 20-high thumb and two arrow buttons beside it.
struct BarParts
{
    explicit BarParts(WGraphicGroup* group)
    {
        bar = new WScrollBar(group);
        bar->SetRect(0, 0, 20, 200);
        thumb = new WGraphic2D(group);
        thumb->SetRect(0, 0, 20, 20);
        thumb->SetID(kThumb);
        arrow1 = new WButton(group);
        arrow1->SetRect(30, 0, 20, 20);
        arrow1->SetID(kArrow1);
        arrow2 = new WButton(group);
        arrow2->SetRect(30, 180, 20, 20);
        arrow2->SetID(kArrow2);
        bar->SetPartIds(kArrow1, kArrow2, kThumb, 0);
        bar->AttachParts();
    }
    WScrollBar* bar = nullptr;
    WGraphic2D* thumb = nullptr;
    WButton* arrow1 = nullptr;
    WButton* arrow2 = nullptr;
};

struct WScrollBarTest : ::testing::Test
{
    void SetUp() override { bar->SetSuperCommander(&sink); }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    void Arrow(int32_t which) { bar->HandleCommand(WScrollBar::kCmdArrow, &which); }
    void Navigate(int command)
    {
        WInputEventData data;
        data.mCode = command;
        bar->HandleInputEvent(kInputNavigation, data);
    }

    ValueSink sink;  // outlives the bar that reports to it
    WGraphic2DGroup group;
    BarParts parts{&group};
    WScrollBar* bar = parts.bar;
};
} // namespace

TEST_F(WScrollBarTest, ThumbAndValueFollowEachOther)
{
    EXPECT_EQ(bar->GetTrackLength(), 180);
    bar->SetMaxValue(90);
    bar->SetScrollValue(45, false);
    EXPECT_EQ(parts.thumb->GetY(), 90);
    EXPECT_EQ(sink.mValues, (std::vector<int32_t>{45}));

    const struct
    {
        float pressY;
        int thumbTop;
        int16_t value;
    } presses[] = {{5, 0, 0}, {195, 180, 90}, {100, 90, 45}};
    for (const auto& p : presses)
    {
        EXPECT_TRUE(bar->OnMouseDown(0, 10, p.pressY));
        EXPECT_EQ(parts.thumb->GetY(), p.thumbTop) << "press at " << p.pressY;
        EXPECT_EQ(bar->GetScrollValue(), p.value) << "press at " << p.pressY;
    }
    EXPECT_TRUE(bar->HasStateFlags(WScrollBar::kStateDragging));
    // Other buttons are taken and do nothing.
    EXPECT_TRUE(bar->OnMouseDown(1, 10, 5));
    EXPECT_EQ(bar->GetScrollValue(), 45);
}

TEST_F(WScrollBarTest, ArrowsStepWithinTheRangeAndMarkTheEnds)
{
    bar->SetMaxValue(3);
    Arrow(1);
    EXPECT_EQ(bar->GetScrollValue(), 0);
    EXPECT_TRUE(sink.mValues.empty()) << "a clamped step reports nothing";
    Arrow(2);
    Arrow(2);
    EXPECT_EQ(bar->GetScrollValue(), 2);
    EXPECT_EQ(parts.arrow2->IsFlashing(), true);
    Arrow(7);  // other parameters do nothing
    EXPECT_EQ(bar->GetScrollValue(), 2);
    EXPECT_EQ(sink.mValues, (std::vector<int32_t>{1, 2}));

    // The arrow buttons send 2000 with 1 / 2 to the bar.
    parts.arrow1->SendCommand();
    EXPECT_EQ(bar->GetScrollValue(), 1);

    bar->SetScrollValue(0, false);
    bar->Update();
    EXPECT_FALSE(parts.arrow1->IsActive());
    EXPECT_TRUE(parts.arrow2->IsActive());

    // Hiding arrows replaces making them inactive.
    bar->AddLookFlags(WScrollBar::kLookHideArrows);
    EXPECT_FALSE(bar->HasLookFlags(WScrollBar::kLookInactiveArrows));
    bar->Update();
    EXPECT_FALSE(parts.arrow1->IsVisible());
    EXPECT_TRUE(parts.arrow2->IsVisible());
}

TEST_F(WScrollBarTest, ReportsOnlyRealChangesUnlessForcedOrSilent)
{
    bar->SetMaxValue(10);
    bar->SetScrollValue(4, false);
    bar->SetScrollValue(4, false);
    bar->SetScrollValue(4, true);
    bar->SetScrollValue(30, false);  // clamped
    EXPECT_EQ(sink.mValues, (std::vector<int32_t>{4, 4, 10}));
    EXPECT_EQ(bar->GetPreviousValue(), 4);

    bar->AddStateFlags(WScrollBar::kStateSilent);
    bar->SetScrollValue(2, false);
    EXPECT_EQ(bar->GetScrollValue(), 2);
    EXPECT_EQ(parts.thumb->GetY(), 36);  // 180 x 0.2
    EXPECT_EQ(sink.mValues.size(), 3u);
}

TEST_F(WScrollBarTest, NavigationStepsAndPages)
{
    bar->SetMaxValue(50);
    Navigate(kNavPageDown);
    EXPECT_EQ(bar->GetScrollValue(), 50);
    Navigate(kNavPageUp);
    EXPECT_EQ(bar->GetScrollValue(), 0);
    Navigate(kNavDown);  // arrow keys need behaviour 0x8
    EXPECT_EQ(bar->GetScrollValue(), 0);
    bar->AddBehaviorFlags(WScrollBar::kBehaviourArrowKeys);
    Navigate(kNavDown);
    Navigate(kNavDown);
    Navigate(kNavUp);
    EXPECT_EQ(bar->GetScrollValue(), 1);
    WInputEventData data;
    data.mCode = kNavRight;
    EXPECT_FALSE(bar->HandlesNavigation(kInputNavigation, data)) << "a vertical bar leaves left and right";
    data.mCode = kNavPageDown;
    EXPECT_TRUE(bar->HandlesNavigation(kInputNavigation, data));

    bar->AddBehaviorFlags(WScrollBar::kBehaviourDisabled);
    Navigate(kNavPageDown);
    Arrow(2);
    EXPECT_FALSE(bar->OnMouseDown(0, 10, 195));
    EXPECT_EQ(bar->GetScrollValue(), 1);
}

TEST_F(WScrollBarTest, TrackColourAndEmptyRanges)
{
    bar->SetMinColor(0x000000FF);
    bar->SetMaxColor(0xFF0000FF);
    bar->SetMaxValue(10);
    bar->SetScrollValue(5, false);
    bar->Update();
    uint32_t colour = 0;
    bar->GetTrack()->GetSolidColor(&colour);
    EXPECT_EQ(colour, 0x7F0000FFu);

    // An empty range gives 0 percent (the colour at minimum), never a division by zero.
    bar->SetMaxValue(0);
    EXPECT_EQ(bar->GetPercent(), 0.0f);
    bar->ColorForValue(&colour, 0);
    EXPECT_EQ(colour, 0x000000FFu);
    EXPECT_TRUE(bar->IsVisible());
    bar->AddLookFlags(WScrollBar::kLookAutoHide);
    bar->SetMaxValue(0);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(parts.thumb->IsVisible());
    bar->SetMaxValue(5);
    EXPECT_TRUE(bar->IsVisible());
}

TEST(WScrollBarPlain, WithoutAThumbCommandsGoUpTheChain)
{
    ValueSink sink;
    WGraphic2DGroup group;
    auto* bar = new WScrollBar(&group);
    bar->SetRect(0, 0, 20, 100);
    bar->SetSuperCommander(&sink);
    bar->AttachParts();  // reports the missing thumb
    bar->SetMaxValue(10);
    int32_t two = 2;
    EXPECT_EQ(bar->HandleCommand(WScrollBar::kCmdArrow, &two), 1);  // the sink's answer
    EXPECT_EQ(bar->GetScrollValue(), 0);
    EXPECT_EQ(bar->GetTrackLength(), 100);
}

// Through the program's input path: a drag on the bar and a held arrow.
struct WScrollBarInputTest : ::testing::Test
{
    void SetUp() override
    {
        if (!harness.IsReady())
            GTEST_SKIP() << "no display";
        group = new WGraphic2DGroup(harness.GetRoot());
        group->SetRect(100, 100, 100, 200);
        parts = std::make_unique<BarParts>(group);
        parts->bar->SetMaxValue(90);
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    ScreenHarness harness;
    WGraphic2DGroup* group = nullptr;
    std::unique_ptr<BarParts> parts;
};

TEST_F(WScrollBarInputTest, DraggingMovesTheThumbWithThePointer)
{
    harness.MoveTo(110, 150);
    harness.Wait(1);
    harness.HoldButton();
    harness.MoveTo(110, 200);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_TRUE(parts->bar->HasStateFlags(WScrollBar::kStateDragging));
    EXPECT_EQ(parts->thumb->GetY(), 90);
    EXPECT_EQ(parts->bar->GetScrollValue(), 45);

    harness.ReleaseButton();
    harness.MoveTo(110, 120);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_FALSE(parts->bar->HasStateFlags(WScrollBar::kStateDragging));
    EXPECT_EQ(parts->bar->GetScrollValue(), 45);
}

TEST_F(WScrollBarInputTest, AHeldArrowRepeatsAfterItsFirstDelay)
{
    harness.MoveTo(140, 290);  // arrow2
    harness.Wait(1);
    harness.HoldButton();
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(12);  // 0.2 s: still within the first delay
    EXPECT_EQ(parts->bar->GetScrollValue(), 0);
    harness.RunFrames(18);  // 0.5 s: one step a frame since 0.3 s
    const int held = parts->bar->GetScrollValue();
    EXPECT_GE(held, 10);
    EXPECT_LE(held, 16);
    harness.ReleaseButton();  // the button's own click steps once more
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(3);
    const int released = parts->bar->GetScrollValue();
    EXPECT_GE(released, held + 1);
    harness.RunFrames(20);
    EXPECT_EQ(parts->bar->GetScrollValue(), released) << "no repeat once the button is up";
}
