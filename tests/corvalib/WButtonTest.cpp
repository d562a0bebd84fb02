/*
 * Checks when a button turns input into a command and which events it raises on the way. A
 * recorder stands in as the button's super commander and keeps the commands and parameters it
 * receives. The first tests call the mouse, navigation and click methods directly. The later ones
 * load event maps that set a named variable, so the presence of the variable shows that the right
 * event ran with the right number.
 */
#include "corvalib/Interface/WButton.h"

#include "corvalib/Io/WInputEvent.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScopedEventMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kCommand = 4242;
} // namespace

TEST(WButton, MouseSequences)
{
    enum Step { Down, Up, Leave };
    struct Case
    {
        const char* name;
        int mouseButton;
        bool active;
        std::vector<Step> steps;
        int clicks;
    };
    // A click needs a press and a release with no leave between them, and comes from button 0
    // alone.
    const Case cases[] = {
        {"left press and release clicks", 0, true, {Down, Up}, 1},
        {"release without press does not click", 0, true, {Up}, 0},
        {"press that leaves is cancelled", 0, true, {Down, Leave, Up}, 0},
        {"middle button is not taken", 1, true, {Down, Up}, 0},
        {"right button is not taken", 2, true, {Down, Up}, 0},
        {"inactive button does nothing", 0, false, {Down, Up}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommandRecorder screen(true);
        WButton button;
        button.SetSuperCommander(&screen);
        button.SetCommand(kCommand);
        button.SetCommandParam(9);
        button.SetActive(c.active);
        // Expected answer of both the press and the release. It doesn't depend on the order of
        // steps: a release without a press is still taken, though it sends no command.
        const bool taken = c.active && c.mouseButton == 0;
        for (Step step : c.steps)
        {
            if (step == Down)
            {
                EXPECT_EQ(button.OnMouseDown(c.mouseButton, 1, 1), taken);
                EXPECT_EQ(button.IsPressed(), taken);
            }
            else if (step == Up)
            {
                EXPECT_EQ(button.OnMouseUp(c.mouseButton, 1, 1), taken);
            }
            else
            {
                button.OnMouseLeave();
            }
        }
        // However the sequence went, the button must not stay pressed.
        EXPECT_FALSE(button.IsPressed());
        // Stops the test on a wrong count, so the first entry is read only if it exists.
        ASSERT_EQ(static_cast<int>(screen.mCommands.size()), c.clicks);
        if (c.clicks > 0)
        {
            EXPECT_EQ(screen.mCommands[0], kCommand);
            EXPECT_EQ(screen.mParams[0], 9);
        }
    }
}

TEST(WButton, AcceptClicksOnlyWhenAllowedAndActive)
{
    struct Case
    {
        const char* name;
        bool acceptClicks;
        bool active;
        int clicks;
    };
    // Both conditions have to hold: the accept input does nothing if either the permission or the
    // active state is missing.
    const Case cases[] = {
        {"accepting and active", true, true, 1},
        {"not accepting", false, true, 0},
        {"inactive", true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommandRecorder screen(true);
        WButton button;
        button.SetSuperCommander(&screen);
        button.SetCommand(kCommand);
        button.SetAcceptClicks(c.acceptClicks);
        button.SetActive(c.active);
        WInputEventData accept;
        accept.mCode = kNavAccept;
        button.HandleInputEvent(kInputNavigation, accept);
        EXPECT_EQ(static_cast<int>(screen.mCommands.size()), c.clicks);
    }
}

TEST(WButton, CommandZeroIsNeverSentAndFlashLights)
{
    CommandRecorder screen(true);
    WButton button;
    button.SetSuperCommander(&screen);
    // No command has been set yet, so the click has nothing to send.
    button.Click();
    EXPECT_TRUE(screen.mCommands.empty());

    button.SetCommand(kCommand);
    // Flashing starts the timer and also clicks, so exactly one command arrives.
    button.FlashClick();
    EXPECT_FLOAT_EQ(button.GetFlashTimer(), WButton::kFlashSeconds);
    EXPECT_EQ(screen.mCommands.size(), 1u);
}

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Utils/WMapping.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/EventMapSetWriter.h"

namespace
{
// A loaded mapset whose maps each set a marker variable when their event runs with the expected
// first variant, so a wrong event number or a wrong variant leaves the marker unset.
struct ButtonEventFixture : ::testing::Test
{
    // The ID, the value message and the command are three different numbers, so an event that
    // passes the wrong one matches no map and leaves its marker unset.
    static constexpr int32_t kId = 0x42544E31;
    static constexpr int32_t kValueMessage = 777;

    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // No preloadable items: a loaded set answers 0.
        ASSERT_GE(LoadEventMaps("ui.slb", {Marker(WControl::kEventClicked, kCommand, "clicked"),
                                           Marker(WControl::kEventFocusGained, kId, "gained"),
                                           Marker(WControl::kEventFocusLost, kValueMessage, "lost")}),
                  0);
        // Each event reports a different property: clicked the command, focus gained the ID and
        // focus lost the value message. These must equal the variants the maps were built with
        // above.
        button.SetID(kId);
        button.SetCommand(kCommand);
        button.SetValueMessage(kValueMessage);
        button.SetSuperCommander(&screen);
    }
    // Hovering can make the button the current target. TearDown runs before the members are
    // destroyed, so the target is released while the button still exists.
    void TearDown() override { WCommander::SwitchTarget(nullptr); }
    // Builds a map that answers one event with one expected variant by setting the named variable
    // to 1.
    static EventMapDesc Marker(int16_t event, int32_t variant, const char* name)
    {
        EventMapDesc map;
        map.mEvent = event;
        map.mVariantLists = {{variant}};
        map.Add(WEventActionKind::SetVariable,
                EventMapSetWriter::Variable(WEventActionKind::SetVariable, name, 1));
        return map;
    }
    static bool Ran(const char* name) { return gEventVariables.Contains(name); }

    // Members are destroyed in reverse order, so the button goes before the recorder it points to,
    // and the event map goes last.
    ScopedEventMap eventMap;
    CommandRecorder screen{true};
    WButton button;
};
} // namespace

TEST_F(ButtonEventFixture, ClickRaisesClickedEventWithItsCommand)
{
    // Makes sure the marker is not there already, or the check after the click would prove
    // nothing.
    EXPECT_FALSE(Ran("clicked"));
    EXPECT_TRUE(button.OnMouseDown(0, 1, 1));
    EXPECT_TRUE(button.OnMouseUp(0, 1, 1));
    EXPECT_TRUE(Ran("clicked"));
    EXPECT_EQ(screen.mCommands, (std::vector<int>{kCommand}));
}

TEST_F(ButtonEventFixture, HoverRaisesFocusGainedAndLeavingTargetRaisesFocusLost)
{
    button.SetActive(true);
    EXPECT_TRUE(button.OnMouseEnter());
    EXPECT_TRUE(Ran("gained"));
    EXPECT_FALSE(Ran("lost"));
    // The hover made the button the target, so handing the target to the recorder takes the focus
    // away from it. Gaining and losing focus must not count as a click.
    WCommander::SwitchTarget(&screen);
    EXPECT_TRUE(Ran("lost"));
    EXPECT_FALSE(Ran("clicked"));
}
