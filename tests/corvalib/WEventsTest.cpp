/*
 * Checks how queued input events reach the current command target and which navigation commands
 * come out of them. Window messages go in through WndProc, pad events through PostEvent, and
 * DispatchInputEvents then empties the queue into the chain. RecordingTarget is the whole chain
 * here: it notes each event and passes it to WCommander, which sends navigation events back to the
 * same target. The input handler, the target and the quit flag are global, so each test sets them
 * up and undoes them. The last test takes the full way from an SDL key event through a running
 * frame.
 */
#include "corvalib/Io/WEvents.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WApplication.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "tests/kit/ScopedGlobals.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace win32;

namespace
{
// The defaulted comparison lets whole vectors of events be compared in one check, order and length
// included.
struct Received
{
    int mType;
    int32_t mCode;
    bool operator==(const Received&) const = default;
};

// Test failures print the events through this; codes are in hex because mouse codes pack two
// values into one word.
std::ostream& operator<<(std::ostream& out, const Received& r)
{
    return out << "{type " << r.mType << ", code 0x" << std::hex << r.mCode << std::dec << "}";
}

// The top of a one-commander chain and its target: it sees every event and the navigation
// events the chain makes of them.
class RecordingTarget final : public WCommander
{
public:
    int HandleInputEvent(int type, WInputEventData data) override
    {
        // Recorded before the base class runs. The base class may call back in here with a
        // navigation event, so the raw event stays ahead of the command made from it.
        mReceived.push_back({type, data.mCode});
        // Runs after the recording, so an event whose step quits or shuts the input down is still
        // counted as received.
        if (mStep)
            mStep(type);
        return WCommander::HandleInputEvent(type, data);
    }

    std::vector<int32_t> NavigationCommands() const
    {
        std::vector<int32_t> commands;
        for (const Received& r : mReceived)
        {
            if (r.mType == kInputNavigation)
                commands.push_back(r.mCode);
        }
        return commands;
    }

    std::vector<Received> mReceived;
    std::function<void(int)> mStep;
};

class WEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The handler has to exist before any message is sent in, as the events wait in its queue
        // until they are dispatched.
        CreateInputHandler();
        WCommander::SwitchTarget(&mTarget);
    }
    void TearDown() override
    {
        WCommander::SwitchTarget(nullptr);
        // One test destroys the handler from inside an event, so it may be gone already.
        if (gInputHandler)
            DestroyInputHandler();
        // A Control press picks the keyboard's player for every later key.
        ResetKeyboardPlayerCounts();
    }

    ScopedGlobal<bool> mAppDone{gAppDone}; // a handler may quit
    RecordingTarget mTarget;
};
} // namespace

TEST_F(WEventsTest, NavigationKeysBecomeCommandsAtTheTopOfTheChain)
{
    struct Case
    {
        int mKey;
        std::vector<int32_t> mCommands;
    };
    // Clear cancels but the digit key of keypad 5 does nothing, though both are the same physical
    // key. An empty list means that the key arrives without any command.
    const Case cases[] = {
        {VK_RETURN, {kNavAccept}}, {VK_ESCAPE, {kNavCancel}}, {VK_CLEAR, {kNavCancel}}, {VK_UP, {kNavUp}},
        {VK_DOWN, {kNavDown}},     {VK_LEFT, {kNavLeft}},     {VK_RIGHT, {kNavRight}}, {VK_PRIOR, {kNavPageUp}},
        {VK_NEXT, {kNavPageDown}}, {'A', {}},                 {VK_NUMPAD5, {}},       {VK_CONTROL, {}},
    };
    for (const Case& c : cases)
    {
        mTarget.mReceived.clear();
        WndProc(nullptr, WM_KEYDOWN, c.mKey, 0);
        DispatchInputEvents();
        EXPECT_EQ(mTarget.NavigationCommands(), c.mCommands) << "virtual key 0x" << std::hex << c.mKey;
        ASSERT_FALSE(mTarget.mReceived.empty());
        // The raw key event comes first and carries the code from gKeyCodeTable, not the virtual
        // key itself.
        EXPECT_EQ(mTarget.mReceived.front(), (Received{kInputKeyDown, gKeyCodeTable[c.mKey]}));
    }
}

TEST_F(WEventsTest, PadButtonWordsBecomeCommandsAtTheTopOfTheChain)
{
    struct Case
    {
        uint32_t mButtons;
        std::vector<int32_t> mCommands;
    };
    // A direction wins over a button, so up with accept gives only up. Two buttons or two
    // directions at once are ambiguous and give nothing.
    const Case cases[] = {
        {kPadDown, {kNavDown}},         {kPadLeft, {kNavLeft}},         {kPadRight, {kNavRight}},
        {kPadPageUp, {kNavPageUp}},     {kPadPageDown, {kNavPageDown}}, {kPadUp, {kNavUp}},
        {kPadUp | kPadAccept, {kNavUp}}, {kPadAccept, {kNavAccept}},    {kPadCancel, {kNavCancel}},
        {kPadButton, {kNavPadButton}},  {kPadAccept | kPadCancel, {}},  {kPadDown | kPadLeft, {}},
    };
    for (const Case& c : cases)
    {
        mTarget.mReceived.clear();
        WInputEvent event;
        event.mType = kInputPadButton;
        event.mData.mCode = static_cast<int32_t>(c.mButtons);
        gInputHandler->PostEvent(event);
        DispatchInputEvents();
        EXPECT_EQ(mTarget.NavigationCommands(), c.mCommands) << "buttons 0x" << std::hex << c.mButtons;
    }
}

TEST_F(WEventsTest, MouseEventsReachTheTargetWhenNoGraphicTakesThem)
{
    SetCursorPos(12, 34);
    // Dispatched on its own so that the move comes first in the record and the clicks below are
    // made at a settled position.
    DispatchInputEvents();  // the move to (12, 34)
    // The code of a mouse event holds x in its upper 16 bits, so x = 12 gives 0xC0000. The lower
    // half holds the button, 0 for the left one.
    const int32_t at = 12 << 16;
    WndProc(nullptr, WM_LBUTTONDOWN, 0, 0);
    WndProc(nullptr, WM_LBUTTONUP, 0, 0);
    WndProc(nullptr, WM_LBUTTONDBLCLK, 0, 0);
    DispatchInputEvents();
    EXPECT_TRUE(gMouseDoubleClicked[0]) << "set by the double click";
    EXPECT_FALSE(gMouseDoubleClicked[1]);
    WndProc(nullptr, WM_LBUTTONUP, 0, 0);
    DispatchInputEvents();
    EXPECT_FALSE(gMouseDoubleClicked[0]) << "cleared when the button is released";

    const std::vector<Received> expected = {
        {kInputMouseMove, at},        {kInputMouseDown, at | 0}, {kInputMouseUp, at | 0},
        {kInputMouseDoubleClick, at}, {kInputMouseUp, at},
    };
    EXPECT_EQ(mTarget.mReceived, expected);
}

TEST_F(WEventsTest, DispatchStopsWhenTheApplicationEnds)
{
    // Only the character event quits. The key press before it passes normally, so two events
    // arrive and the third waits.
    mTarget.mStep = [](int type) {
        if (type == kInputChar)
            QuitApplication();
    };
    WndProc(nullptr, WM_KEYDOWN, 'A', 0);
    WndProc(nullptr, WM_CHAR, 'a', 0);
    WndProc(nullptr, WM_KEYDOWN, 'B', 0);
    DispatchInputEvents();
    ASSERT_EQ(mTarget.mReceived.size(), 2u);
    EXPECT_EQ(mTarget.mReceived[1].mType, kInputChar);
    EXPECT_EQ(gInputHandler->GetEventCount(), 1) << "the rest stays queued";
}

TEST_F(WEventsTest, DispatchStopsWhenAHandlerShutsTheInputDown)
{
    // The handler is destroyed while its own queue is being dispatched. The loop has to notice
    // that before it asks for the next event.
    mTarget.mStep = [](int type) {
        if (type == kInputChar)
            DestroyInputHandler();
    };
    WndProc(nullptr, WM_CHAR, 'a', 0);
    WndProc(nullptr, WM_KEYDOWN, 'B', 0);
    DispatchInputEvents();
    EXPECT_EQ(gInputHandler, nullptr);
    EXPECT_EQ(mTarget.mReceived.size(), 1u);
}

// From the keyboard to the command: keypad 5 without Num Lock is Clear, key code 27, cancel.
TEST(WEventsWindow, KeypadFiveWithoutNumLockCancels)
{
    class App final : public WApplication
    {
    public:
        void SetUp() override
        {
            // The window is made before the base class sets up.
            SetupWindow(64, 48, 0, this, u"keys", false, 0, 0);
            WApplication::SetUp();
        }
    } app;
    const ScopedGlobal<bool> appDone(gAppDone);
    const ScopedKeyboardState keys; // keypad 5 is left down
    app.SetUp();
    RecordingTarget target;
    WCommander::SwitchTarget(&target);

    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    // The event is addressed to the window that SetUp has just made, as a real key press would be.
    key.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    key.key.keysym.scancode = SDL_SCANCODE_KP_5;
    key.key.keysym.sym = SDLK_KP_5;
    // No Num Lock in the modifiers is what turns this key into Clear; the symbol alone is that of
    // the digit key.
    key.key.keysym.mod = KMOD_NONE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    RunFrame();

    ASSERT_FALSE(target.mReceived.empty());
    EXPECT_EQ(target.mReceived.front(), (Received{kInputKeyDown, 27}));
    EXPECT_EQ(target.NavigationCommands(), std::vector<int32_t>{kNavCancel});

    // The target is a local object, so it has to be unhooked before the shutdown and before it
    // goes out of scope.
    WCommander::SwitchTarget(nullptr);
    QuitApplication();
    app.ShutDown();
}
