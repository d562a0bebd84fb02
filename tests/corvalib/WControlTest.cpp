/*
 * Checks how a control's value, range, focus and highlight change together and which messages
 * reach its listeners. A local listener records each message with the int its parameter points at,
 * and the tests compare that record with the control's own state. WCommander::SwitchTarget works
 * on one shared target, so tests that switch it pass nullptr before their local controls go out of
 * scope. Listeners are removed before that point too.
 */
#include "corvalib/Interface/WControl.h"

#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Interface/WButton.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Records every (message, int pointed at) it hears.
class Recorder : public WListener
{
public:
    // The int is copied during the call, so the record does not depend on how long the sender's
    // storage lives. A null parameter is recorded as 0.
    void ListenToMessage(int message, void* ioParam) override
    {
        mHeard.emplace_back(message, ioParam != nullptr ? *static_cast<int32_t*>(ioParam) : 0);
    }
    std::vector<std::pair<int, int32_t>> mHeard;
};

constexpr int kValueMessage = 777;
} // namespace

TEST(WControl, ClampedValuesBroadcastOnlyOnChange)
{
    struct Case
    {
        const char* name;
        int32_t minimum, maximum, start, set;
        int32_t expected;
        int broadcasts;
    };
    // In the crossed range 10..0, raising 7 to the minimum gives 10 and lowering that to the
    // maximum gives 0; clamping in the other order would end at 10.
    const Case cases[] = {
        {"inside", 0, 10, 5, 7, 7, 1},
        {"equal sends nothing", 0, 10, 5, 5, 5, 0},
        {"above is lowered", 0, 10, 5, 15, 10, 1},
        {"below is raised", 0, 10, 5, -3, 0, 1},
        {"crossed range: maximum wins", 10, 0, 5, 7, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WControl control;
        Recorder recorder;
        control.SetValue(c.start);
        control.SetValueMessage(kValueMessage);
        // SetRange clamps too: count only what SetClampedValue adds.
        control.SetRange(c.minimum, c.maximum);
        // The crossed range has already turned 5 into 0 here. Without putting 5 back, setting 7
        // would clamp to the 0 already held and send nothing.
        control.SetValue(c.start);
        control.AddListener(&recorder);
        control.SetClampedValue(c.set);
        EXPECT_EQ(control.GetValue(), c.expected);
        EXPECT_EQ(static_cast<int>(recorder.mHeard.size()), c.broadcasts);
        control.RemoveListener(&recorder);
    }
}

TEST(WControl, SetRangeClampsTheValueWithOneBroadcast)
{
    WControl control;
    Recorder recorder;
    control.SetValueMessage(kValueMessage);
    control.AddListener(&recorder);
    control.SetValue(15);  // never broadcasts
    EXPECT_TRUE(recorder.mHeard.empty());
    control.SetRange(0, 10);
    EXPECT_EQ(control.GetValue(), 10);
    ASSERT_EQ(recorder.mHeard.size(), 1u);
    EXPECT_EQ(recorder.mHeard[0], std::make_pair(kValueMessage, 10));
    control.RemoveListener(&recorder);
}

TEST(WControl, MessageZeroNeverBroadcasts)
{
    WControl control;
    Recorder recorder;
    // SetValueMessage is not called, so the default message stays in force: the value still
    // changes, but neither the change nor the explicit broadcast is heard.
    control.AddListener(&recorder);
    control.SetRange(0, 100);
    control.SetClampedValue(50);
    control.BroadcastValue();
    EXPECT_EQ(control.GetValue(), 50);
    EXPECT_TRUE(recorder.mHeard.empty());
    control.RemoveListener(&recorder);
}

TEST(WControl, FocusHighlightsAndBroadcastsTheId)
{
    WControl first;
    WControl second;
    first.SetID(0x41414141);
    Recorder recorder;
    first.AddListener(&recorder);
    WCommander::SwitchTarget(&first);
    EXPECT_TRUE(first.GetHighlight());
    // The recorder listens to the first control only, so the second one gaining the focus adds no
    // entry.
    WCommander::SwitchTarget(&second);
    EXPECT_FALSE(first.GetHighlight());
    EXPECT_TRUE(second.GetHighlight());
    ASSERT_EQ(recorder.mHeard.size(), 2u);
    EXPECT_EQ(recorder.mHeard[0], std::make_pair(WControl::kMsgBecameTarget, 0x41414141));
    EXPECT_EQ(recorder.mHeard[1], std::make_pair(WControl::kMsgLostTarget, 0x41414141));
    WCommander::SwitchTarget(nullptr);
    first.RemoveListener(&recorder);
}

TEST(WControl, HoverTakesFocusUnlessTheTargetKeepsIt)
{
    WGraphic2DGroup root;
    root.SetRect(0, 0, 640, 480);
    auto* a = new WButton(&root);
    auto* b = new WButton(&root);
    a->SetRect(0, 0, 50, 20);
    b->SetRect(0, 40, 50, 20);

    EXPECT_TRUE(a->OnMouseEnter());
    EXPECT_TRUE(a->IsTarget());
    a->OnMouseLeave();
    EXPECT_FALSE(a->IsTarget());
    EXPECT_FALSE(a->GetHighlight());

    // An inactive control takes nothing and is not highlighted.
    b->SetActive(false);
    b->OnMouseEnter();
    EXPECT_FALSE(b->IsTarget());
    EXPECT_FALSE(b->GetHighlight());
    b->SetActive(true);

    // A target flagged to keep the focus keeps it against hovering.
    WCommander keeper;
    // The keeper is a plain WCommander, so the flag alone makes it hold the focus. OnMouseEnter
    // still answers true although b does not become the target.
    keeper.AddFlags(WControl::kFlagKeepsFocus);
    WCommander::SwitchTarget(&keeper);
    EXPECT_TRUE(b->OnMouseEnter());
    EXPECT_TRUE(keeper.IsTarget());
    WCommander::SwitchTarget(nullptr);
}

TEST(WControl, HiddenControlIgnoresHover)
{
    WControl control;
    control.SetVisible(false);
    EXPECT_FALSE(control.OnMouseEnter());
    EXPECT_FALSE(control.IsTarget());
}
