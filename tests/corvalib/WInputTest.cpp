/*
 * Drives the input handler by the same routes as the running program: window messages passed
 * straight to WndProc, and Poll, which reads cursor, key and device state. Both put events into
 * one queue of fixed size, and the tests drain it to compare type, code, position and player.
 * WndProc finds the handler through gInputHandler, so the fixture points that at its own object
 * and clears it afterwards. Key state, blocking switches and Control counts are global and are put
 * back by the tests or the fixture. The last two tests use the real handler, created directly or
 * by a screen harness.
 */
#include "corvalib/Io/WInput.h"

#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace win32;

namespace
{
// A handler that also records the players the window procedure hands it.
class RecordingInput final : public WInput
{
public:
    // Records the request and then passes it on, so the handler behaves as it would without the
    // recorder.
    void SetKeyboardPlayer(int player) override
    {
        mPlayers.push_back(player);
        WInput::SetKeyboardPlayer(player);
    }
    std::vector<int> mPlayers;
};

// The handler without a window; the window procedure is called directly, as dispatch would.
class WInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set first, because the window procedure reaches the handler through this global.
        gInputHandler = &mInput;
        mInput.InitDirectInput();
        // The Control counts outlive a handler, so they are reset on both sides of a test; a press
        // left over from one test would shift the player numbers in the next.
        ResetKeyboardPlayerCounts();
    }
    void TearDown() override
    {
        ResetKeyboardPlayerCounts();
        // Devices are shut down while the handler can still be reached through the global.
        mInput.ShutdownDevices();
        gInputHandler = nullptr;
    }

    // Empties the queue from the oldest event on. Tests also call it to discard events that they
    // do not look at.
    std::vector<WInputEvent> TakeAll()
    {
        std::vector<WInputEvent> events;
        WInputEvent event;
        while (mInput.PopEvent(&event))
            events.push_back(event);
        return events;
    }

    // Fills in type and code alone; time and player are copied into the event data when the event
    // is posted.
    static WInputEvent Event(int type, int32_t code)
    {
        WInputEvent event;
        event.mType = type;
        event.mData.mCode = code;
        return event;
    }

    RecordingInput mInput;
};
} // namespace

TEST_F(WInputTest, QueueHolds32EventsAndDropsTheNextWithOneLogLine)
{
    // One event more than the queue holds. Code, time and player all derive from i, so a lost or
    // swapped event shows up in each of them.
    for (int i = 0; i < 33; ++i)
    {
        WInputEvent event = Event(kInputKeyDown, i);
        event.mTime = 0.5 * i;
        event.mPlayer = i % 4;
        mInput.PostEvent(event);
    }
    EXPECT_EQ(mInput.GetEventCount(), WInput::kQueueSize);
    EXPECT_EQ(CountOf(ReadLog(), "Event Queue full\n"), 1u);

    const std::vector<WInputEvent> events = TakeAll();
    ASSERT_EQ(events.size(), 32u);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(events[i].mData.mCode, i) << "order kept; the 33rd was the one dropped";
        EXPECT_EQ(events[i].mData.mTime, 0.5 * i) << "time copied into the event data";
        EXPECT_EQ(events[i].mData.mPlayer, i % 4) << "player copied into the event data";
    }
    // The handler remembers the player of the event popped last, number 31, and 31 % 4 is 3.
    EXPECT_EQ(mInput.GetEventPlayer(), 31 % 4);
}

TEST_F(WInputTest, PeekAndRemoveKeepTheOrder)
{
    WInputEvent* oldest = nullptr;
    // On an empty queue the pointer is left as it was, here null.
    EXPECT_FALSE(mInput.PeekEvent(&oldest));
    EXPECT_EQ(oldest, nullptr);
    for (int code : {10, 11, 12})
        mInput.PostEvent(Event(kInputChar, code));
    ASSERT_TRUE(mInput.PeekEvent(&oldest));
    EXPECT_EQ(oldest->mData.mCode, 10);
    // Index 1 counts from the oldest event, so 11 goes. 7 and -1 are outside the queue and change
    // nothing.
    mInput.RemoveEventAt(1);
    mInput.RemoveEventAt(7);
    mInput.RemoveEventAt(-1);
    const std::vector<WInputEvent> events = TakeAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mData.mCode, 10);
    EXPECT_EQ(events[1].mData.mCode, 12);
}

TEST_F(WInputTest, KeyTableGivesEngineCodes)
{
    struct Case
    {
        int mKey;
        int mCode;
    };
    // Letters map to their lower case characters, and 0 marks a key without a code. VK_CONTROL has
    // none although its left and right variants have 176 and 177; the plain Control key picks the
    // player instead.
    const Case cases[] = {
        {VK_BACK, 8},      {VK_RETURN, 13},    {VK_CLEAR, 27},     {VK_ESCAPE, 27},   {VK_PRIOR, 11},
        {VK_HOME, 1},      {VK_LEFT, 28},      {VK_DOWN, 31},      {VK_DELETE, 127},  {'0', 48},
        {'A', 97},         {'Z', 122},         {VK_NUMPAD0, 144},  {VK_NUMPAD9, 153}, {VK_MULTIPLY, 158},
        {VK_DIVIDE, 159},  {VK_F1, 129},       {VK_F15, 143},      {VK_SHIFT, 178},   {VK_RSHIFT, 179},
        {VK_LCONTROL, 176}, {VK_RCONTROL, 177}, {VK_CONTROL, 0},   {VK_MENU, 0},      {VK_OEM_3, 96},
        {VK_OEM_7, 39},    {VK_OEM_5, 92},     {VK_F15 + 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gKeyCodeTable[c.mKey], c.mCode) << "virtual key 0x" << std::hex << c.mKey;
}

TEST_F(WInputTest, FourControlPressesHandPlayersOneTwoThreeZero)
{
    WndProc(nullptr, WM_KEYDOWN, 'A', 0);  // a pending key
    for (int i = 0; i < 4; ++i)
        WndProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    WndProc(nullptr, WM_KEYDOWN, 'B', 0);
    // A asks for player 0, the four Control presses for 1, 2, 3 and 0, and B for 0.
    EXPECT_EQ(mInput.mPlayers, (std::vector<int>{0, 1, 2, 3, 0, 0}));

    // The system-key Control presses keep a count of their own.
    mInput.mPlayers.clear();
    WndProc(nullptr, WM_SYSKEYDOWN, VK_CONTROL, 0);
    WndProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    // The key-down count has wrapped after four presses and the system-key count starts fresh, so
    // each gives 1. A shared count would have given 1 and 2.
    EXPECT_EQ(mInput.mPlayers, (std::vector<int>{1, 1}));
}

TEST_F(WInputTest, KeyboardPlayerTagsTheOldestKeyDownOrRemovesItForADisabledPlayer)
{
    mInput.PostEvent(Event(kInputChar, 1));
    mInput.PostKeyEvent(kInputKeyDown, 'A', nullptr);
    mInput.PostKeyEvent(kInputKeyDown, 'B', nullptr);
    // The qualified call skips the recorder. It passes over the character event and tags A, the
    // oldest key-down, while B behind it stays as it was.
    mInput.WInput::SetKeyboardPlayer(2);
    WInputEvent event;
    ASSERT_TRUE(mInput.PopEvent(&event));
    EXPECT_EQ(event.mType, kInputChar);
    ASSERT_TRUE(mInput.PopEvent(&event));
    EXPECT_EQ(event.mData.mCode, gKeyCodeTable['A']);
    EXPECT_EQ(event.mPlayer, 2);
    EXPECT_EQ(mInput.GetEventPlayer(), 2);

    // B is still queued from above, so C becomes the second key-down.
    mInput.PostKeyEvent(kInputKeyDown, 'C', nullptr);
    mInput.SetOnlyPlayer(1);
    mInput.WInput::SetKeyboardPlayer(2);  // player 2 is off: the oldest key-down ('B') goes
    const std::vector<WInputEvent> events = TakeAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mData.mCode, gKeyCodeTable['C']);
    // Removing B ends the request; C is not tagged in its place.
    EXPECT_EQ(events[0].mPlayer, 0);
}

TEST_F(WInputTest, PlayerMaskQueries)
{
    struct Case
    {
        uint32_t mMask;
        int mFirst;
        int mSecond;
        int mCount;
    };
    // Bit n of the mask stands for player n. With 0b0110 the first enabled player is 1 and the
    // second is 2. GetEnabledPlayer counts from 0, so the argument 1 asks for the second, and -1
    // means that there is none.
    const Case cases[] = {
        {0xFFFFFFFF, 0, 1, 4},
        {0b0110, 1, 2, 2},
        {0b1000, 3, -1, 1},
        {0b10000, -1, -1, 0},  // players above 3 are not local players
        {0, -1, -1, 0},
    };
    for (const Case& c : cases)
    {
        mInput.SetPlayerMask(c.mMask);
        EXPECT_EQ(mInput.GetFirstEnabledPlayer(), c.mFirst) << std::hex << c.mMask;
        EXPECT_EQ(mInput.GetEnabledPlayer(1), c.mSecond) << std::hex << c.mMask;
        EXPECT_EQ(mInput.CountEnabledPlayers(), c.mCount) << std::hex << c.mMask;
    }
    // A player number beyond the 32 bits of the mask enables nobody.
    mInput.SetOnlyPlayer(40);
    EXPECT_EQ(mInput.GetPlayerMask(), 0u);
    EXPECT_FALSE(mInput.IsPlayerEnabled(-1));
    EXPECT_FALSE(mInput.IsPlayerEnabled(32));
}

TEST_F(WInputTest, WheelDeltasBecomeWholeClicks)
{
    struct Case
    {
        int mDelta;
        bool mPosted;
        int mClicks;
    };
    // A delta has to exceed 60 in size to post an event at all. The clicks are the delta divided
    // by 120 and cut toward zero: 119 gives 0, 240 gives 2, and -300 gives -2.
    const Case cases[] = {
        {60, false, 0}, {-60, false, 0}, {61, true, 0}, {119, true, 0},  {120, true, 1},
        {240, true, 2}, {-120, true, -1}, {-119, true, 0}, {-300, true, -2},
    };
    for (const Case& c : cases)
    {
        // The delta travels in the high word as 16 bits. Going through int16_t and WORD keeps the
        // sign: -120 is packed as 0xFF88.
        WndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(c.mDelta))), 0);
        const std::vector<WInputEvent> events = TakeAll();
        ASSERT_EQ(events.size(), c.mPosted ? 1u : 0u) << "delta " << c.mDelta;
        if (c.mPosted)
        {
            EXPECT_EQ(events[0].mType, kInputWheel);
            EXPECT_EQ(events[0].mData.mCode, c.mClicks) << "delta " << c.mDelta;
        }
    }
}

TEST_F(WInputTest, CharactersAreLookedUpInTheKeyTable)
{
    struct Case
    {
        WPARAM mCharacter;
        int mType;
        int32_t mCode;
        // The character again if the table contains it as a code, otherwise 0.
        int32_t mPosition;
        bool mErrorLine;
    };
    // Upper case A is missing because the table holds letters in lower case. Characters not in the
    // table are still posted, but those below 32 or above 169 also leave an error line; 169 is the
    // last one without it.
    const Case cases[] = {
        {'a', kInputChar, 'a', 'a', false},      // in the table (the A key)
        {8, kInputChar, 8, 8, false},            // Backspace
        {'A', kInputChar, 'A', 0, false},        // not in the table, printable
        {22, kInputPaste, 0, 0, false},          // Control+V
        {5, kInputChar, 5, 0, true},             // not in the table, below 32
        {0x263A, kInputChar, 0x263A, 0, true},   // not in the table, above 169
        {169, kInputChar, 169, 0, false},
    };
    for (const Case& c : cases)
    {
        // The log grows over all cases, so the lines are counted before and after each message and
        // the difference is compared.
        const size_t errorsBefore = CountOf(ReadLog(), "*ERROR >WWindowLayer::WndProc->VKey value Not Found in WM_CHAR.\n");
        WndProc(nullptr, WM_CHAR, c.mCharacter, 1);
        const std::vector<WInputEvent> events = TakeAll();
        ASSERT_EQ(events.size(), 1u) << "character " << c.mCharacter;
        EXPECT_EQ(events[0].mType, c.mType) << "character " << c.mCharacter;
        EXPECT_EQ(events[0].mData.mCode, c.mCode) << "character " << c.mCharacter;
        EXPECT_EQ(events[0].mData.mPosition, c.mPosition) << "character " << c.mCharacter;
        const size_t errorsAfter = CountOf(ReadLog(), "*ERROR >WWindowLayer::WndProc->VKey value Not Found in WM_CHAR.\n");
        EXPECT_EQ(errorsAfter - errorsBefore, c.mErrorLine ? 1u : 0u) << "character " << c.mCharacter;
    }
}

// Every button message becomes its event for its button; the system's own key and character
// messages post nothing, so Alt combinations never type into a field.
TEST_F(WInputTest, WindowMessagesAndTheEventsTheyPost)
{
    struct Case
    {
        UINT mMessage;
        WPARAM mParam;
        int mType;    // 0: nothing posted
        // 0 is the left button, 1 the middle and 2 the right.
        int32_t mButton;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, 0, kInputMouseDown, 0},        {WM_LBUTTONUP, 0, kInputMouseUp, 0},
        {WM_LBUTTONDBLCLK, 0, kInputMouseDoubleClick, 0}, {WM_MBUTTONDOWN, 0, kInputMouseDown, 1},
        {WM_MBUTTONUP, 0, kInputMouseUp, 1},            {WM_MBUTTONDBLCLK, 0, kInputMouseDoubleClick, 1},
        {WM_RBUTTONDOWN, 0, kInputMouseDown, 2},        {WM_RBUTTONUP, 0, kInputMouseUp, 2},
        {WM_SYSCHAR, 'a', 0, 0},                        {WM_SYSKEYUP, 'A', 0, 0},
        {WM_DEADCHAR, '^', 0, 0},                       {WM_SYSDEADCHAR, '^', 0, 0},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},           {WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0, 0},
        {WM_SIZE, 0, 0, 0},                             {WM_ACTIVATE, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.mMessage);
        // 0 tells Windows that the message was handled, so the screen saver and monitor power
        // requests go no further.
        EXPECT_EQ(WndProc(nullptr, c.mMessage, c.mParam, 0), 0);
        const std::vector<WInputEvent> events = TakeAll();
        if (c.mType == 0)
        {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].mType, c.mType);
        // The button is in the low half of the code; the high half holds the cursor's x, which
        // depends on where the pointer happens to be.
        EXPECT_EQ(events[0].mData.mCode & 0xFFFF, c.mButton);
    }
    // One case sends WM_SYSCHAR, so exactly one line is expected.
    EXPECT_EQ(CountOf(ReadLog(), "Recieved WM_SYSCHAR\n"), 1u);
    EXPECT_TRUE(mInput.mPlayers.empty()) << "only key-downs pick the keyboard's player";
}

TEST_F(WInputTest, BlockedInputDropsItsRequests)
{
    // The keyboard switch covers key, character and paste messages, but not the mouse, so the
    // button press is the one event that arrives.
    gKeyboardInputBlocked = true;
    WndProc(nullptr, WM_KEYDOWN, 'A', 0);
    WndProc(nullptr, WM_KEYUP, 'A', 0);
    WndProc(nullptr, WM_CHAR, 'a', 0);
    WndProc(nullptr, WM_CHAR, 0x263A, 0);
    WndProc(nullptr, WM_PASTE, 0, 0);
    WndProc(nullptr, WM_LBUTTONDOWN, 0, 0);
    // Switching it off before draining shows that blocked events were dropped and not held back
    // for later.
    gKeyboardInputBlocked = false;
    std::vector<WInputEvent> events = TakeAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mType, kInputMouseDown);

    mInput.PostKeyEvent(kInputKeyDown, 'A', nullptr);
    gKeyboardInputBlocked = true;
    // With player 2 disabled, the request below would normally remove the queued key-down. The
    // keyboard switch makes it do nothing, so the event is still there at the end.
    mInput.SetOnlyPlayer(3);
    mInput.WInput::SetKeyboardPlayer(2);  // would remove the key-down
    gKeyboardInputBlocked = false;
    gMouseInputBlocked = true;
    WndProc(nullptr, WM_RBUTTONUP, 0, 0);
    WndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    // Moving the cursor gives Poll something to report; neither it nor the reset may post a move
    // while the mouse is blocked.
    SetCursorPos(77, 88);
    mInput.Poll();
    mInput.ResetMouse();
    gMouseInputBlocked = false;
    events = TakeAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mType, kInputKeyDown);
}

TEST_F(WInputTest, KeyEventsOutsideTheKeyTableAreIgnored)
{
    // The table is indexed by virtual keys 0 to 255. -1 and 256 are the nearest values outside it,
    // and a larger one comes in through a message.
    WndProc(nullptr, WM_KEYDOWN, 0x1234, 0);
    mInput.PostKeyEvent(kInputKeyUp, -1, nullptr);
    mInput.PostKeyEvent(kInputKeyUp, 256, nullptr);
    EXPECT_EQ(mInput.GetEventCount(), 0);
}

// The camera turns by a pointer drag: the middle button held, measured from where it went down.
TEST_F(WInputTest, TheMiddleButtonHeldIsAPointerDragFromWhereItWentDown)
{
    int16_t x = 0;
    int16_t y = 0;
    SetCursorPos(100, 50);
    // This poll settles the cursor at (100, 50) with no button held, so there is no drag yet.
    mInput.Poll();
    EXPECT_FALSE(mInput.GetDragStart(&x, &y));
    backend::ApplyKeyChange(VK_LBUTTON, true);
    mInput.Poll();
    EXPECT_FALSE(mInput.GetDragStart(&x, &y)) << "the left button selects; it does not drag";
    backend::ApplyKeyChange(VK_LBUTTON, false);

    backend::ApplyKeyChange(VK_MBUTTON, true);
    // The start point is taken in the poll that first sees the button down, so this one has to run
    // before the cursor moves on.
    mInput.Poll();
    SetCursorPos(130, 40);
    mInput.Poll();
    // The cursor is now at (130, 40), but the start is still the point of the press.
    ASSERT_TRUE(mInput.GetDragStart(&x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    backend::ApplyKeyChange(VK_MBUTTON, false);
    mInput.Poll();
    EXPECT_FALSE(mInput.GetDragStart(&x, &y));
    // Discards the mouse moves posted by the polls above.
    TakeAll();
}

TEST_F(WInputTest, MouseEventsCarryTheCursorPosition)
{
    SetCursorPos(300, 2);
    mInput.Poll();
    std::vector<WInputEvent> events = TakeAll();
    ASSERT_EQ(events.size(), 1u) << "the cursor moved";
    EXPECT_EQ(events[0].mType, kInputMouseMove);
    // x is in the high half of the code and y in the position. A move has no button, so the low
    // half is 0.
    EXPECT_EQ(events[0].mData.mCode, 300 << 16);
    EXPECT_EQ(events[0].mData.mPosition, 2);

    mInput.Poll();
    EXPECT_EQ(mInput.GetEventCount(), 0) << "no move, no event";

    SetCursorPos(-3, 40);
    mInput.Poll();
    // Takes out the move to (-3, 40), leaving the queue empty for the double click.
    TakeAll();
    WndProc(nullptr, WM_RBUTTONDBLCLK, 0, 0);
    events = TakeAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mType, kInputMouseDoubleClick);
    EXPECT_EQ(events[0].mData.mCode & 0xFFFF, 2);
    // The shift is done unsigned and the result narrowed to 16 bits, which restores a negative x:
    // 0xFFFD becomes -3.
    EXPECT_EQ(static_cast<int16_t>(static_cast<uint32_t>(events[0].mData.mCode) >> 16), -3);
    EXPECT_EQ(events[0].mData.mPosition, 40);

    mInput.ResetMouse();
    events = TakeAll();
    ASSERT_EQ(events.size(), 1u) << "a reset posts the position again";
    EXPECT_EQ(events[0].mType, kInputMouseMove);
}

TEST_F(WInputTest, PollFoldsVirtualKeysIntoEngineCodes)
{
    // Shift and left Shift share code 178: the higher virtual key (left Shift) decides.
    gKeyboardState[VK_SHIFT] = 0x80;
    // The high bit, 0x80, means that the key is down; the low bit is the toggle state that Windows
    // keeps beside it and must not disturb the test for a held key.
    gKeyboardState['Q'] = 0x81;
    mInput.Poll();
    // Left Shift is up and is folded in after VK_SHIFT, so it overwrites the held state of the
    // shared code.
    EXPECT_FALSE(mInput.IsKeyDown(178));
    EXPECT_TRUE(mInput.IsKeyDown(gKeyCodeTable['Q']));
    EXPECT_TRUE(mInput.WasKeyPressed(gKeyCodeTable['Q']));

    // Now the key that decides is down. Q is still held, so it counts as down but no longer as
    // newly pressed.
    gKeyboardState[VK_LSHIFT] = 0x80;
    mInput.Poll();
    EXPECT_TRUE(mInput.IsKeyDown(178));
    EXPECT_TRUE(mInput.IsKeyDown(gKeyCodeTable['Q']));
    EXPECT_FALSE(mInput.WasKeyPressed(gKeyCodeTable['Q'])) << "pressed only in the frame it went down";
    EXPECT_FALSE(mInput.IsKeyDown(-1));
    EXPECT_FALSE(mInput.IsKeyDown(256));
    EXPECT_FALSE(mInput.IsMouseButtonDown(3)) << "the fourth pointing device has no button";
    // The key state is global; keys left down here would appear held to later tests.
    gKeyboardState[VK_SHIFT] = gKeyboardState[VK_LSHIFT] = gKeyboardState['Q'] = 0;
}

TEST_F(WInputTest, HeldPadDirectionRepeatsAfterTheDelayThenAtTheInterval)
{
    // Only a pad would fill these; the repeat logic is the handler's own.
    WInputDevice* device = mInput.GetDevice(0);
    ASSERT_NE(device, nullptr);
    // The first index past the device table gives null.
    EXPECT_EQ(mInput.GetDevice(WInput::kMaxDevices), nullptr);
    // Keeps the current value and restores it at the end of the test, also when an assertion
    // leaves early.
    const ScopedGlobal<float> delta(gRealDeltaSeconds);
    gRealDeltaSeconds = 0.04f;
    device->mButtonsHeld = kPadDown;

    std::vector<int> framesWithEvents;
    // Between repeats, one step of 0.04 s is less than 0.07 s and two make 0.08 s, so the next
    // event after frame 8 comes in frame 10.
    for (int frame = 1; frame <= 10; ++frame)
    {
        mInput.Poll();
        for (const WInputEvent& event : TakeAll())
        {
            EXPECT_EQ(event.mType, kInputPadButton);
            EXPECT_EQ(event.mData.mCode, static_cast<int32_t>(kPadDown));
            framesWithEvents.push_back(frame);
        }
    }
    // Frame 1: the press. 0.3 s later (frame 8, 0.32 s) the first repeat, then every 0.07 s.
    EXPECT_EQ(framesWithEvents, (std::vector<int>{1, 8, 10}));

    device->mButtonsHeld = 0;
    mInput.SetOnlyPlayer(2);
    // A button that was not held before, which would post a press at once if the player were
    // enabled.
    device->mButtonsHeld = kPadAccept;
    mInput.Poll();
    EXPECT_EQ(mInput.GetEventCount(), 0) << "a disabled player's device posts nothing";
}

TEST_F(WInputTest, CursorShowAndHideKeepTheSystemCountBalanced)
{
    EXPECT_TRUE(mInput.IsCursorShown());
    // The cursor is already shown, so this call must not raise the system's count. If it did, the
    // single hide below would not be enough to hide the cursor.
    mInput.ShowMouseCursor();
    mInput.HideMouseCursor();
    EXPECT_FALSE(mInput.IsCursorShown());
    mInput.HideMouseCursor();
    mInput.ShowMouseCursor();
    EXPECT_TRUE(mInput.IsCursorShown());
    // ShowCursor adds one and returns the new count, so 1 means that it stood at 0 before this
    // call.
    EXPECT_EQ(ShowCursor(true), 1) << "the display count is back where it started";
}

TEST(WInputHandler, CreateAndDestroyTheOneHandler)
{
    CreateInputHandler();
    WInput* const first = gInputHandler;
    ASSERT_NE(first, nullptr);
    // A second call keeps the existing handler, so pointers to it stay valid.
    CreateInputHandler();
    EXPECT_EQ(gInputHandler, first);
    EXPECT_EQ(first->GetDeviceCount(), 1);
    EXPECT_STREQ(first->GetDevice(0)->mName, "keyboard/mouse");
    DestroyInputHandler();
    EXPECT_EQ(gInputHandler, nullptr);

    // Destroying without a handler logs an assertion and returns.
    DestroyInputHandler();
    EXPECT_EQ(CountOf(ReadLog(), "ASRT: 'gInputHandler != NULL'"), 1u);
    // Without a handler the window procedure consumes input messages without effect.
    EXPECT_EQ(WndProc(nullptr, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(WndProc(nullptr, WM_LBUTTONDOWN, 0, 0), 0);
}

#include "platform/win32/Win32Window.h"
#include "tests/kit/ScreenHarness.h"

// With the confine switch on and the window active, a poll brings the pointer back inside
// adapter 0's monitor; with it off (as the program leaves it) the pointer goes where it is put.
TEST(WInputConfine, APollKeepsThePointerOnTheMonitorWhileTheSwitchIsOn)
{
    ScreenHarness harness(640, 480);
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    ASSERT_NE(gInputHandler, nullptr);
    EXPECT_FALSE(gInputHandler->GetConfineCursor()) << "off at creation";
    // Windows reports activation through messages, so frames are run until it arrives, at most 120
    // of them.
    win32::SetFocus(GetMainWindow());
    for (int frame = 0; frame < 120 && !IsWindowActive(); ++frame)
        harness.RunFrames(1);
    ASSERT_TRUE(IsWindowActive());
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    GetAdapterMonitorRect(0, &top, &left, &width, &height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);

    // The expected points are in client coordinates, while SetCursorPos and GetCursorPos work in
    // screen coordinates; the two helpers convert between them.
    const auto putPointer = [](int clientX, int clientY) {
        POINT point{clientX, clientY};
        ClientToScreen(GetMainWindow(), &point);
        SetCursorPos(point.x, point.y);
    };
    const auto clientPointer = [] {
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(GetMainWindow(), &point);
        return std::pair<int, int>{point.x, point.y};
    };
    putPointer(width + 50, height + 70);
    gInputHandler->Poll();
    // With the switch off, a point beyond the monitor's width and height survives the poll.
    EXPECT_EQ(clientPointer(), (std::pair<int, int>{width + 50, height + 70}));

    gInputHandler->SetConfineCursor(true);
    putPointer(width + 50, height + 70);
    gInputHandler->Poll();
    // The last pixel inside is one less than the size, so both coordinates are pulled back to
    // width - 1 and height - 1.
    EXPECT_EQ(clientPointer(), (std::pair<int, int>{width - 1, height - 1}));
    EXPECT_EQ(gInputHandler->GetMouseX(), width - 1) << "the handler reads the clamped point";
    putPointer(left + 5, top + 7);
    gInputHandler->Poll();
    EXPECT_EQ(clientPointer(), (std::pair<int, int>{left + 5, top + 7})) << "inside: left alone";
    gInputHandler->SetConfineCursor(false);
}
