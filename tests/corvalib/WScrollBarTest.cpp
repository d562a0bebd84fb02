/*
 * Checks a scroll bar by driving it with commands, presses and navigation events, then reading
 * back its value, its thumb's position and the values it reports. BarParts puts a bar, its thumb
 * and two arrows in one group and binds them by ID, while ValueSink sits above the bar in the
 * command chain and keeps what is reported. Some tests call the bar directly; others move a
 * pointer through a ScreenHarness and are skipped when it is not ready. In the usual geometry a
 * 200 long bar less a 20 long thumb leaves 180 of travel, so with a maximum of 90 one value step
 * moves the thumb by 2.
 */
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
        // The parameter is read as an int32_t for this command alone, since what it points to
        // depends on the command.
        if (command == WScrollBar::kCmdValueChanged)
            mValues.push_back(*static_cast<int32_t*>(ioParam));
        // The answer is 1 for unrecorded commands too, which lets the test without a thumb see
        // that an arrow command got this far.
        return 1;
    }
    // Kept in order of arrival, so a test can check for repeated or absent reports and not just
    // the last value.
    std::vector<int32_t> mValues;
};

// The bar finds its parts by these IDs, so they have to differ from one another.
constexpr int32_t kArrow1 = 0x61727231;
constexpr int32_t kArrow2 = 0x61727232;
constexpr int32_t kThumb = 0x7468756D;

// A vertical bar 20 x 200 at its group's origin, a 20-high thumb and two arrow buttons beside it;
// laid on its side (200 x 20, arrows below) when horizontal. The thumb may be a button.
struct BarParts
{
    // The panes are created into the group and this struct deletes nothing, so its pointers are
    // good only as long as the group is.
    explicit BarParts(WGraphicGroup* group, bool horizontal = false, bool buttonThumb = false)
    {
        bar = new WScrollBar(group);
        if (horizontal)
            bar->AddLookFlags(WScrollBar::kLookHorizontal);
        // The long side has to lie along the axis chosen by the look flag, because the track
        // length is taken from it.
        bar->SetRect(0, 0, horizontal ? 200 : 20, horizontal ? 20 : 200);
        thumb = buttonThumb ? new WButton(group) : new WGraphic2D(group);
        thumb->SetRect(0, 0, 20, 20);
        thumb->SetID(kThumb);
        arrow1 = new WButton(group);
        arrow1->SetRect(horizontal ? 0 : 30, horizontal ? 30 : 0, 20, 20);
        arrow1->SetID(kArrow1);
        arrow2 = new WButton(group);
        arrow2->SetRect(horizontal ? 180 : 30, horizontal ? 30 : 180, 20, 20);
        arrow2->SetID(kArrow2);
        // The IDs must be set on both the parts and the bar before AttachParts, which looks the
        // parts up by them. The final 0 leaves the bar without a border.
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
    // The command target is static and outlasts a test, so it is cleared here while the bar still
    // exists; otherwise it could be left pointing at a destroyed bar.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    // The bar gets the address of this parameter, which exists until the call returns, so it has
    // to be read during the call.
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
    // Initialised from parts and therefore declared after it, since members are built in
    // declaration order.
    WScrollBar* bar = parts.bar;
};
} // namespace

TEST_F(WScrollBarTest, ThumbAndValueFollowEachOther)
{
    EXPECT_EQ(bar->GetTrackLength(), 180);
    bar->SetMaxValue(90);
    // 45 of 90 is half the range, so the thumb goes to half of the 180 track.
    bar->SetScrollValue(45, false);
    EXPECT_EQ(parts.thumb->GetY(), 90);
    EXPECT_EQ(sink.mValues, (std::vector<int32_t>{45}));

    const struct
    {
        float pressY;
        int thumbTop;
        int16_t value;
    } presses[] = {{5, 0, 0}, {195, 180, 90}, {100, 90, 45}};
    // A press centres the thumb on the pointer and keeps it on the track. At 100 the top is 100 -
    // 10 = 90, and 90 / 180 of the maximum 90 is 45. At 5 the top would be -5 and becomes 0; at
    // 195 it would be 185 and becomes 180.
    for (const auto& p : presses)
    {
        EXPECT_TRUE(bar->OnMouseDown(0, 10, p.pressY));
        EXPECT_EQ(parts.thumb->GetY(), p.thumbTop) << "press at " << p.pressY;
        EXPECT_EQ(bar->GetScrollValue(), p.value) << "press at " << p.pressY;
    }
    // No release was sent, so the drag started by the last press is still on.
    EXPECT_TRUE(bar->HasStateFlags(WScrollBar::kStateDragging));
    // Other buttons are taken and do nothing.
    EXPECT_TRUE(bar->OnMouseDown(1, 10, 5));
    // Had button 1 acted like button 0, the press at 5 would have set the value to 0.
    EXPECT_EQ(bar->GetScrollValue(), 45);
}

TEST_F(WScrollBarTest, ArrowsStepWithinTheRangeAndMarkTheEnds)
{
    bar->SetMaxValue(3);
    // Arrow 1 steps down and arrow 2 steps up; at 0 the step down is clamped away.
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
    // The value was 2, so the button's command took one step down through the same path as
    // Arrow(1).
    EXPECT_EQ(bar->GetScrollValue(), 1);

    bar->SetScrollValue(0, false);
    // The arrows' state is checked after Update, once the value is at its minimum: the arrow that
    // could go no further is inactive and the other stays active.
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
    // The reports so far are 4 for the change, none for the repeat and 4 again for the forced
    // repeat. 30 is cut to the maximum, so 10 is what gets reported.
    bar->SetScrollValue(30, false);  // clamped
    EXPECT_EQ(sink.mValues, (std::vector<int32_t>{4, 4, 10}));
    EXPECT_EQ(bar->GetPreviousValue(), 4);

    // Silence stops the report alone: the value is still stored and the thumb still moves.
    bar->AddStateFlags(WScrollBar::kStateSilent);
    bar->SetScrollValue(2, false);
    EXPECT_EQ(bar->GetScrollValue(), 2);
    EXPECT_EQ(parts.thumb->GetY(), 36);  // 180 x 0.2
    EXPECT_EQ(sink.mValues.size(), 3u);
}

TEST_F(WScrollBarTest, NavigationStepsAndPages)
{
    bar->SetMaxValue(50);
    // One page covers this whole range of 50, so a single step reaches either end.
    Navigate(kNavPageDown);
    EXPECT_EQ(bar->GetScrollValue(), 50);
    Navigate(kNavPageUp);
    EXPECT_EQ(bar->GetScrollValue(), 0);
    Navigate(kNavDown);  // arrow keys need behaviour 0x8
    EXPECT_EQ(bar->GetScrollValue(), 0);
    bar->AddBehaviorFlags(WScrollBar::kBehaviourArrowKeys);
    // Two steps down and one up from 0 leave 1, one unit for each key.
    Navigate(kNavDown);
    Navigate(kNavDown);
    Navigate(kNavUp);
    EXPECT_EQ(bar->GetScrollValue(), 1);
    WInputEventData data;
    data.mCode = kNavRight;
    EXPECT_FALSE(bar->HandlesNavigation(kInputNavigation, data)) << "a vertical bar leaves left and right";
    data.mCode = kNavPageDown;
    EXPECT_TRUE(bar->HandlesNavigation(kInputNavigation, data));

    // Paging, arrows and presses are tried in turn on the disabled bar. The press at 195 would
    // otherwise go to the maximum, so a value still at 1 shows that none of them acted.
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
    // Halfway between the two colours the red byte is 255 x 0.5 = 127.5, cut to 127 or 0x7F; the
    // last byte is 0xFF at both ends and stays so.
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
    // Setting the same maximum again with the flag on hides the bar and its thumb; without the
    // flag the empty range above left the bar visible.
    bar->SetMaxValue(0);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(parts.thumb->IsVisible());
    bar->SetMaxValue(5);
    EXPECT_TRUE(bar->IsVisible());
}

// With no thumb bound the bar does not step on an arrow command but passes it to its super
// commander. Nothing is subtracted from the track, which is the full 100.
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
        // A skip ends SetUp early and the test body does not run, but TearDown still does;
        // clearing the target there needs none of the members set below.
        if (!harness.IsReady())
            GTEST_SKIP() << "no display";
        group = new WGraphic2DGroup(harness.GetRoot());
        // With the group at (100, 100), a screen point less 100 on both axes is a point in the
        // bar's coordinates.
        group->SetRect(100, 100, 100, 200);
        parts = std::make_unique<BarParts>(group);
        parts->bar->SetMaxValue(90);
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    ScreenHarness harness;
    WGraphic2DGroup* group = nullptr;
    // Built in SetUp, because its group needs the harness root and that is used only once the
    // harness is ready.
    std::unique_ptr<BarParts> parts;
};

TEST_F(WScrollBarInputTest, DraggingMovesTheThumbWithThePointer)
{
    // Screen y 150 is 50 on the bar. The drag ends at 200, which is 100 on the bar, so the thumb's
    // top is 100 - 10 = 90 and the value 45.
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
    // With the drag still on, this move would put the thumb's top at 20 - 10 = 10 and the value at
    // 5; a value still at 45 shows that the release ended it.
    harness.MoveTo(110, 120);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_FALSE(parts->bar->HasStateFlags(WScrollBar::kStateDragging));
    EXPECT_EQ(parts->bar->GetScrollValue(), 45);
}

TEST_F(WScrollBarInputTest, AHeldArrowRepeatsAfterItsFirstDelay)
{
    // This is (40, 190) in the group, the middle of the arrow that spans 30 to 50 and 180 to 200.
    harness.MoveTo(140, 290);  // arrow2
    harness.Wait(1);
    harness.HoldButton();
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(12);  // 0.2 s: still within the first delay
    EXPECT_EQ(parts->bar->GetScrollValue(), 0);
    // 12 + 18 frames make 30. Repeats start at about frame 18, which leaves about 12 steps, and
    // the bounds of 10 and 16 allow for a few frames either way.
    harness.RunFrames(18);  // 0.5 s: one step a frame since 0.3 s
    const int held = parts->bar->GetScrollValue();
    EXPECT_GE(held, 10);
    EXPECT_LE(held, 16);
    harness.ReleaseButton();  // the button's own click steps once more
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(3);
    // Read after the release has been handled, so that the later comparison covers repeats and not
    // the click's own step.
    const int released = parts->bar->GetScrollValue();
    EXPECT_GE(released, held + 1);
    harness.RunFrames(20);
    EXPECT_EQ(parts->bar->GetScrollValue(), released) << "no repeat once the button is up";
}

// A horizontal bar reads the pointer's x and takes left and right as its arrow keys.
TEST(WScrollBarHorizontal, PressesAndKeysFollowTheXAxis)
{
    ValueSink sink;
    WGraphic2DGroup group;
    BarParts parts(&group, true);
    WScrollBar* bar = parts.bar;
    bar->SetSuperCommander(&sink);
    bar->SetMaxValue(90);
    EXPECT_EQ(bar->GetTrackLength(), 180);

    const struct
    {
        float x;
        float y;
        int thumbLeft;
        int16_t value;
    } presses[] = {{5, 10, 0, 0}, {195, 10, 180, 90}, {100, 2, 90, 45}, {55, 19, 44, 22}};
    // The y values differ on purpose and have no effect. For x = 55 the thumb's left would be 45,
    // which is 45 / 180 x 90 = 22.5 and is cut to 22; the thumb is then placed from the value, at
    // 22 x 2 = 44 and not at 45.
    for (const auto& p : presses)
    {
        EXPECT_TRUE(bar->OnMouseDown(0, p.x, p.y));
        EXPECT_EQ(parts.thumb->GetX(), p.thumbLeft) << "press at " << p.x;
        EXPECT_EQ(parts.thumb->GetY(), 0) << "the thumb stays on its row";
        EXPECT_EQ(bar->GetScrollValue(), p.value) << "press at " << p.x;
    }

    bar->AddBehaviorFlags(WScrollBar::kBehaviourArrowKeys);
    struct Key
    {
        int command;
        bool handled;
        int16_t value;
    };
    // The steps carry on from 22, the value of the last press, so the order of the rows matters.
    const Key keys[] = {{kNavRight, true, 23}, {kNavRight, true, 24}, {kNavLeft, true, 23},
                        {kNavDown, false, 23}, {kNavUp, false, 23},   {kNavPageDown, true, 90}};
    for (const Key& k : keys)
    {
        WInputEventData data;
        data.mCode = k.command;
        EXPECT_EQ(bar->HandlesNavigation(kInputNavigation, data), k.handled) << "command " << k.command;
        // The event is sent even when HandlesNavigation refused it, to show that the bar itself
        // ignores the keys of the other axis.
        bar->HandleInputEvent(kInputNavigation, data);
        EXPECT_EQ(bar->GetScrollValue(), k.value) << "command " << k.command;
    }
    EXPECT_EQ(parts.thumb->GetX(), 180);
}

// A range set from either end stays a range; the value is not moved until it is next set.
TEST_F(WScrollBarTest, RangeEndsSetPastEachOtherDragTheOtherEnd)
{
    struct Case
    {
        const char* what;
        int16_t first;   // set first: the minimum when minimumFirst, else the maximum
        int16_t second;  // then the other end
        bool minimumFirst;
        int16_t minimum;
        int16_t maximum;
    };
    // Whichever end is set last wins. With a maximum of 10, a minimum of 40 pulls the maximum up
    // to 40; with a minimum of 20, a maximum of 5 pulls the minimum down to 5.
    const Case cases[] = {
        {"minimum set above the maximum", 10, 40, false, 40, 40},
        {"maximum set below the minimum", 20, 5, true, 5, 5},
        {"negative range", -30, -10, true, -30, -10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new bar for each case keeps one range from affecting the next; the fixture's sink
        // outlives them.
        WGraphic2DGroup localGroup;
        BarParts local(&localGroup);
        WScrollBar* b = local.bar;
        b->SetSuperCommander(&sink);
        if (c.minimumFirst)
        {
            b->SetMinValue(c.first);
            b->SetMaxValue(c.second);
        }
        else
        {
            b->SetMaxValue(c.first);
            b->SetMinValue(c.second);
        }
        EXPECT_EQ(b->GetMinValue(), c.minimum);
        EXPECT_EQ(b->GetMaxValue(), c.maximum);
        EXPECT_LE(b->GetMinValue(), b->GetMaxValue());
        // Setting the value to itself with force on runs it through the clamp, which brings a
        // value left outside the new range back into it.
        b->SetScrollValue(b->GetScrollValue(), true);
        EXPECT_GE(b->GetScrollValue(), c.minimum);
        EXPECT_LE(b->GetScrollValue(), c.maximum);
        // A press anywhere lands on a value of the range.
        for (const float y : {0.0f, 100.0f, 200.0f})
        {
            b->OnMouseDown(0, 10, y);
            EXPECT_GE(b->GetScrollValue(), c.minimum) << "press at " << y;
            EXPECT_LE(b->GetScrollValue(), c.maximum) << "press at " << y;
        }
    }
}

// The border lights while the player is on the bar: its thumb or an arrow lit, or the bar the
// target of the keys.
TEST_F(WScrollBarTest, BorderLightsWithItsPartsAndTheFocus)
{
    constexpr int32_t kBorder = 0x62726472;
    auto* border = new WGraphic2D(&group);
    border->SetRect(0, 0, 20, 200);
    border->SetID(kBorder);
    // The fixture attached its parts before the border existed, so the IDs are given again with
    // the border's and the parts are bound a second time.
    bar->SetPartIds(kArrow1, kArrow2, kThumb, kBorder);
    bar->AttachParts();
    ASSERT_EQ(bar->GetBorderPart(), border);

    bar->Update();
    EXPECT_FALSE(border->GetHighlight());
    // The casts give the list one element type, which the loop needs to deduce it. Each part is
    // lit alone and put out again, so no part can pass because of another.
    for (WGraphic2D* part : {parts.thumb, static_cast<WGraphic2D*>(parts.arrow1), static_cast<WGraphic2D*>(parts.arrow2)})
    {
        part->SetHighlight(true);
        // The border is checked after Update, which brings it in line with its parts and the
        // target.
        bar->Update();
        EXPECT_TRUE(border->GetHighlight());
        part->SetHighlight(false);
        bar->Update();
        EXPECT_FALSE(border->GetHighlight());
    }
    WCommander::SwitchTarget(bar);
    bar->Update();
    EXPECT_TRUE(border->GetHighlight());
    WCommander::SwitchTarget(nullptr);
    bar->Update();
    EXPECT_FALSE(border->GetHighlight());

    // Hiding the bar hides the border with the other parts.
    bar->SetVisible(false);
    EXPECT_FALSE(border->IsVisible());
    EXPECT_FALSE(parts.thumb->IsVisible());
    EXPECT_FALSE(parts.arrow2->IsVisible());
}

// A thumb that is a button lets presses through to the bar: the player drags it like any thumb.
TEST(WScrollBarButtonThumb, DraggingAButtonThumbMovesTheValue)
{
    ValueSink sink; // outlives the bar that reports to it
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    auto* group = new WGraphic2DGroup(harness.GetRoot());
    group->SetRect(100, 100, 100, 200);
    BarParts parts(group, false, true);
    parts.bar->SetSuperCommander(&sink);
    parts.bar->SetMaxValue(90);
    // If the thumb were a plain pane, the drag below would pass without testing a button.
    ASSERT_NE(dynamic_cast<WButton*>(parts.thumb), nullptr);

    // At value 0 the thumb spans 0 to 20 on the bar, and this point is at 10.
    harness.MoveTo(110, 110); // on the thumb
    harness.Wait(1);
    harness.HoldButton();
    harness.MoveTo(110, 200);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    EXPECT_TRUE(parts.bar->HasStateFlags(WScrollBar::kStateDragging));
    EXPECT_EQ(parts.thumb->GetY(), 90);
    EXPECT_EQ(parts.bar->GetScrollValue(), 45);

    harness.ReleaseButton();
    harness.Wait(2);
    // The release must not add a click that changes the value, so 45 is checked again afterwards.
    ASSERT_TRUE(harness.RunScript());
    EXPECT_FALSE(parts.bar->HasStateFlags(WScrollBar::kStateDragging));
    EXPECT_EQ(parts.bar->GetScrollValue(), 45);
    EXPECT_FALSE(sink.mValues.empty());
    EXPECT_EQ(sink.mValues.back(), 45);
    // There is no fixture here to clear the static target, so the test does it before its group
    // goes away.
    WCommander::SwitchTarget(nullptr);
}
