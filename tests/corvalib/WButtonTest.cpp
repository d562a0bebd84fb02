#include "corvalib/Interface/WButton.h"

#include "corvalib/Io/WInputEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The screen above the button: records the commands that climb to it.
class CommandSink : public WCommander
{
public:
    int HandleCommand(int command, void* ioParam) override
    {
        mCommands.push_back(command);
        mParams.push_back(ioParam != nullptr ? *static_cast<int32_t*>(ioParam) : 0);
        return 1;
    }
    std::vector<int> mCommands;
    std::vector<int32_t> mParams;
};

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
        CommandSink screen;
        WButton button;
        button.SetSuperCommander(&screen);
        button.SetCommand(kCommand);
        button.SetCommandParam(9);
        button.SetActive(c.active);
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
        EXPECT_FALSE(button.IsPressed());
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
    const Case cases[] = {
        {"accepting and active", true, true, 1},
        {"not accepting", false, true, 0},
        {"inactive", true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommandSink screen;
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
    CommandSink screen;
    WButton button;
    button.SetSuperCommander(&screen);
    button.Click();
    EXPECT_TRUE(screen.mCommands.empty());

    button.SetCommand(kCommand);
    button.FlashClick();
    EXPECT_FLOAT_EQ(button.GetFlashTimer(), WButton::kFlashSeconds);
    EXPECT_EQ(screen.mCommands.size(), 1u);
}
