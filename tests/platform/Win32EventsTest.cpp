/*
 * Checks how SDL events turn into Win32 messages and how the message queue treats them. The
 * fixture owns one window; its helpers build SDL events addressed to that window, the tests push
 * them, and Collect drains the queue as a frame loop would, without dispatching. Results are
 * compared as message and wParam pairs, with lParam flags, key state and pointer position checked
 * separately. Key, button, focus and pointer state outlives a single event, so the fixture and
 * several tests put it back. Other tests post messages directly to check order, filtering,
 * dispatch and window destruction.
 */
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestWindowClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace win32;

namespace
{
// A window procedure is a plain function with no access to the fixture, so it records here. The
// vector outlives each test, and a test that reads it has to clear it first.
std::vector<UINT> gDispatched;

// Answers 0 to everything and never calls DefWindowProc, so a WM_CLOSE dispatched to it would not
// destroy the window.
LRESULT RecordingProc(HWND, UINT message, WPARAM, LPARAM)
{
    gDispatched.push_back(message);
    return 0;
}

// The part of a message that the tables compare. The window and lParam are left out and checked on
// their own where they matter.
struct Expected
{
    UINT mMessage;
    WPARAM mWParam;
};

bool operator==(const Expected& a, const Expected& b)
{
    return a.mMessage == b.mMessage && a.mWParam == b.mWParam;
}

// Lets gtest print readable values when a comparison fails. The stream goes back to decimal at the
// end, otherwise later numbers on it would come out in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Expected& e)
{
    return out << "{0x" << std::hex << e.mMessage << ", 0x" << e.mWParam << std::dec << "}";
}

// A hidden window of a class with double clicks, and helpers that push SDL events at it.
class Win32EventsTest : public testing::Test
{
protected:
    // A fatal failure here skips the test body, but gtest still calls TearDown, which therefore
    // has to cope with a null mWindow.
    void SetUp() override
    {
        ASSERT_TRUE(mClass.IsRegistered());
        mWindow = mClass.CreateWindow(u"events", 64, 48);
        ASSERT_NE(mWindow, nullptr);
        mSdlId = SDL_GetWindowID(backend::GetSdlWindow(mWindow));
        Collect();  // whatever the window system said about the new window
    }

    // The event translation keeps which buttons are held: a test's pressed buttons go up here.
    void TearDown() override
    {
        // Covers a test that destroyed the window itself as well as a SetUp that never made one.
        if (!IsWindow(mWindow))
            return;
        // Releases are sent for the three buttons whether or not the test pressed them, which
        // saves tracking what is held. Collect has to follow, because a pushed event changes
        // nothing until it is translated.
        for (const Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT})
        {
            SDL_Event up = Button(SDL_MOUSEBUTTONUP, button, 1);
            SDL_PushEvent(&up);
        }
        Collect();
    }

    SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) const
    {
        return Key(SDL_KEYDOWN, scancode, sym, mod, repeat);
    }

    SDL_Event Up(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) const
    {
        return Key(SDL_KEYUP, scancode, sym, mod, 0);
    }

    // The pressed or released state is derived from the type, so the two cannot disagree. The
    // modifiers are whatever the caller passes: pressing Control in one event does not add it to
    // the next one's mod.
    SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) const
    {
        SDL_Event event{};
        event.key.type = type;
        event.key.windowID = mSdlId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        return event;
    }

    SDL_Event Text(const char* utf8) const
    {
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.windowID = mSdlId;
        // strncpy fills the rest of the range with zeros, so a text shorter than the buffer is
        // terminated. A longer one would be cut, possibly in the middle of a UTF-8 character.
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        return event;
    }

    // The clicks value is SDL's running count of quick presses: 1 for a first press, 2 for the
    // second, 3 for the third. The translation has to turn that count into plain and double-click
    // messages. The position is relative to the window.
    SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x = 5, int y = 6) const
    {
        SDL_Event event{};
        event.button.type = type;
        event.button.windowID = mSdlId;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    // SDL reports whole notches and a precise distance side by side. Wheel(1) leaves the precise
    // part at zero and is still expected to give 120, while Wheel(0, 0.5f) has no whole notch and
    // is expected to give 60, so both fields matter.
    SDL_Event Wheel(int notches, float precise = 0.0f, bool flipped = false) const
    {
        SDL_Event event{};
        event.wheel.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = mSdlId;
        event.wheel.y = notches;
        event.wheel.preciseY = precise;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return event;
    }

    SDL_Event Window(Uint8 what) const
    {
        SDL_Event event{};
        event.window.type = SDL_WINDOWEVENT;
        event.window.windowID = mSdlId;
        event.window.event = what;
        return event;
    }

    // Every message now queued, taken and translated as the frame loop does.
    std::vector<MSG> Collect()
    {
        std::vector<MSG> messages;
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        {
            // A key-down that makes a character queues a WM_CHAR, which a later pass of this same
            // loop picks up. That is why characters appear in the result although no test pushed
            // them. Nothing is dispatched here, so the window procedure does not run for these
            // messages.
            TranslateMessage(&message);
            messages.push_back(message);
        }
        return messages;
    }

    static std::vector<Expected> Summary(const std::vector<MSG>& messages)
    {
        std::vector<Expected> out;
        for (const MSG& message : messages)
            out.push_back({message.message, message.wParam});
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the pointer and keyboard guards
    // are in place before the window class exists and outlast it.
    ScopedPointerFollowsSystem mPointer{true}; // events move the pointer, as on a desktop
    ScopedKeyboardState mKeys;                 // tests end with keys held
    // CS_DBLCLKS is what makes a window eligible for double-click messages; without it the second
    // press would be expected as another plain button-down.
    TestWindowClass mClass{u"EventsTest", RecordingProc, CS_DBLCLKS | CS_OWNDC};
    HWND mWindow = nullptr;
    Uint32 mSdlId = 0;
};

} // namespace

// The cases run one after another on the same window, so a key that a case leaves down is still
// held in the next. Cases that press Control, Shift or Alt release them again, because a modifier
// left down could change how later keys are reported.
TEST_F(Win32EventsTest, SdlEventsBecomeTheMessagesWin32Sends)
{
    struct Case
    {
        const char* mName;
        std::vector<SDL_Event> mEvents;
        // Compared in order and in full: a missing, additional or reordered message fails the
        // case.
        std::vector<Expected> mExpected;
    };
    // The wheel distance is a signed 16-bit value stored in the high word of wParam. As an
    // unsigned word, -120 is 0xFF88 and -240 is 0xFF10.
    const WORD minus120 = static_cast<WORD>(-120);
    const WORD minus240 = static_cast<WORD>(-240);
    // In the text case, ten UTF-8 bytes become five messages. The first three characters take one
    // UTF-16 unit each; the last, U+1D11E, lies above 0xFFFF and needs two. Subtracting 0x10000
    // leaves 0xD11E, whose upper bits 0x34 give 0xD834 and whose lower ten bits 0x11E give 0xDD1E.
    // In the Control case, V is the 22nd letter, hence character 22. In the wheel case, a flipped
    // device reverses the sign, so one notch up becomes -120.
    const Case cases[] = {
        {"letter down and up", {Down(SDL_SCANCODE_A, SDLK_a), Up(SDL_SCANCODE_A, SDLK_a)},
         {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}}},
        {"a letter follows the layout", {Down(SDL_SCANCODE_Q, SDLK_a)}, {{WM_KEYDOWN, 'A'}}},
        {"auto-repeat is another key-down",
         {Down(SDL_SCANCODE_X, SDLK_x), Down(SDL_SCANCODE_X, SDLK_x, KMOD_NONE, 1),
          Down(SDL_SCANCODE_X, SDLK_x, KMOD_NONE, 1)},
         {{WM_KEYDOWN, 'X'}, {WM_KEYDOWN, 'X'}, {WM_KEYDOWN, 'X'}}},
        {"left Control and right Shift are the generic keys",
         {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Up(SDL_SCANCODE_LCTRL, SDLK_LCTRL),
          Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT), Up(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT)},
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYUP, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYUP, VK_SHIFT}}},
        {"Alt and keys held with it are system keys, F10 too",
         {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Down(SDL_SCANCODE_X, SDLK_x, KMOD_LALT),
          Up(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), Up(SDL_SCANCODE_LALT, SDLK_LALT), Down(SDL_SCANCODE_F10, SDLK_F10)},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSKEYUP, 'X'}, {WM_SYSKEYUP, VK_MENU},
          {WM_SYSKEYDOWN, VK_F10}}},
        {"control characters follow their key-downs",
         {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Down(SDL_SCANCODE_TAB, SDLK_TAB),
          Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
         {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}, {WM_KEYDOWN, VK_TAB}, {WM_CHAR, 9}, {WM_KEYDOWN, VK_RETURN},
          {WM_CHAR, 13}, {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}},
        {"Control+V is character 22; V alone is no character",
         {Down(SDL_SCANCODE_V, SDLK_v), Up(SDL_SCANCODE_V, SDLK_v), Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
          Down(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL), Up(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL),
          Up(SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
         {{WM_KEYDOWN, 'V'}, {WM_KEYUP, 'V'}, {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'V'}, {WM_CHAR, 22},
          {WM_KEYUP, 'V'}, {WM_KEYUP, VK_CONTROL}}},
        {"text input is one WM_CHAR per UTF-16 unit",
         {Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E")},
         {{WM_CHAR, 'a'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0x20AC}, {WM_CHAR, 0xD834}, {WM_CHAR, 0xDD1E}}},
        {"keypad without Num Lock navigates, its 5 is Clear",
         {Down(SDL_SCANCODE_KP_5, SDLK_KP_5), Down(SDL_SCANCODE_KP_8, SDLK_KP_8), Down(SDL_SCANCODE_KP_3, SDLK_KP_3)},
         {{WM_KEYDOWN, VK_CLEAR}, {WM_KEYDOWN, VK_UP}, {WM_KEYDOWN, VK_NEXT}}},
        {"keypad with Num Lock gives the digits",
         {Down(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM)},
         {{WM_KEYDOWN, VK_NUMPAD5}, {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {"double click: down, up, double click, up; a third press is a plain down",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3)},
         {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, MK_LBUTTON}, {WM_LBUTTONUP, 0},
          {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}},
        {"middle and right buttons",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2)},
         {{WM_MBUTTONDOWN, MK_MBUTTON}, {WM_MBUTTONUP, 0}, {WM_RBUTTONDBLCLK, MK_RBUTTON}, {WM_RBUTTONUP, 0}}},
        {"wheel in units of 120: notches, fractions, flipped devices",
         {Wheel(1), Wheel(-2), Wheel(0, 0.5f), Wheel(1, 1.0f, true)},
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120)}, {WM_MOUSEWHEEL, MAKEWPARAM(0, minus240)},
          {WM_MOUSEWHEEL, MAKEWPARAM(0, 60)}, {WM_MOUSEWHEEL, MAKEWPARAM(0, minus120)}}},
        {"focus and closing",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_CLOSE)},
         {{WM_ACTIVATE, WA_ACTIVE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_CLOSE, 0}}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The loop takes a copy because SDL_PushEvent wants a pointer to a non-const event. It
        // returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
        // error.
        for (SDL_Event event : c.mEvents)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        const std::vector<MSG> messages = Collect();
        EXPECT_EQ(Summary(messages), c.mExpected);
        // This includes the WM_CHAR messages made by TranslateMessage, which must go to the same
        // window as their key-down.
        for (const MSG& message : messages)
            EXPECT_EQ(message.hwnd, mWindow);
    }
}

// Both checks come after Collect, since the foreground window follows the translated event and not
// the push. Losing the focus leaves no foreground window at all, not the one before.
TEST_F(Win32EventsTest, FocusSetsTheForegroundWindow)
{
    SDL_Event gained = Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_PushEvent(&gained);
    Collect();
    EXPECT_EQ(GetForegroundWindow(), mWindow);
    SDL_Event lost = Window(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_PushEvent(&lost);
    Collect();
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(Win32EventsTest, KeyFlagsTellRepeatAndRelease)
{
    // The same key is pressed, repeated and released. Only the repeat field tells the second event
    // from the first.
    for (SDL_Event event : {Key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b), Key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b, 0, 1),
                            Key(SDL_KEYUP, SDL_SCANCODE_B, SDLK_b)})
        SDL_PushEvent(&event);
    const std::vector<MSG> messages = Collect();
    ASSERT_EQ(messages.size(), 3u);
    // A first press sets neither flag, a repeat sets only the previous-state flag, and a release
    // sets both, because the key was down before and is now changing to up.
    EXPECT_EQ(messages[0].lParam & (kKeyPreviousBit | kKeyTransitionBit), 0);
    EXPECT_EQ(messages[1].lParam & (kKeyPreviousBit | kKeyTransitionBit), kKeyPreviousBit);
    EXPECT_EQ(messages[2].lParam & (kKeyPreviousBit | kKeyTransitionBit), kKeyPreviousBit | kKeyTransitionBit);
}

TEST_F(Win32EventsTest, KeyboardStateChangesWhenTheMessageIsTakenAndKeepsBothSides)
{
    // Left Control goes down, right Control goes down, then the left one goes up. The checks below
    // take these three messages one at a time.
    for (SDL_Event event : {Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
                            Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_CTRL),
                            Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_RCTRL)})
        SDL_PushEvent(&event);

    MSG message;
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
    // GetKeyState returns a negative value while a key is down, so zero or more means it is up.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "a message only looked at changes nothing";

    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    // Taking the first message updates the generic key and the left one. The right key still reads
    // as up although its press has already been pushed, so the state follows the messages taken
    // and not the events waiting.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_RCONTROL), 0);

    // These two calls take the press of the right key and the release of the left one.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    // One byte for each virtual key; bit 0x80 is set while the key is down.
    uint8_t state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_LCONTROL] & 0x80, 0);
    EXPECT_NE(state[VK_RCONTROL] & 0x80, 0);
    EXPECT_NE(state[VK_CONTROL] & 0x80, 0) << "the right key still holds the generic one";
}

TEST_F(Win32EventsTest, MouseButtonsMovePointerAndHoldTheirState)
{
    // No motion event comes before the press, so the button event alone has to move the pointer.
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 17, 23);
    SDL_PushEvent(&down);
    const std::vector<MSG> messages = Collect();
    ASSERT_EQ(messages.size(), 1u);
    // lParam packs the client position, with x in the low word and y in the high word.
    EXPECT_EQ(LOWORD(messages[0].lParam), 17);
    EXPECT_EQ(HIWORD(messages[0].lParam), 23);
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);

    POINT point;
    // GetCursorPos answers in screen coordinates. They have to be converted back to the client
    // area before they can be compared with the 17 and 23 of the event.
    ASSERT_TRUE(GetCursorPos(&point));
    ASSERT_TRUE(ScreenToClient(mWindow, &point));
    EXPECT_EQ(point.x, 17);
    EXPECT_EQ(point.y, 23);
}

// Parallel test programs share one display: a scripted pointer must not follow the real one.
TEST_F(Win32EventsTest, AScriptedPointerMovesOnlyThroughSetCursorPos)
{
    // Overrides the fixture's setting until the end of the test body; TearDown runs after this
    // object is gone.
    const ScopedPointerFollowsSystem scripted(false);
    ASSERT_TRUE(SetCursorPos(5, 6));
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 17, 23);
    SDL_PushEvent(&down);
    Collect();
    POINT point;
    ASSERT_TRUE(GetCursorPos(&point));
    // The position set by SetCursorPos remains; the 17, 23 of the button press is not taken over.
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 6);
}

TEST_F(Win32EventsTest, QuitComesAfterEveryOtherMessage)
{
    // Posted first but expected last: quitting is held back until the other messages have been
    // taken, so work queued before the exit still arrives. The exit code 3 comes out as the wParam
    // of WM_QUIT.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessage(mWindow, WM_USER, 1, 0));
    // A null window makes this a thread message. It keeps its place in the queue and arrives with
    // a null hwnd.
    ASSERT_TRUE(PostMessage(nullptr, WM_USER + 1, 2, 0));
    const std::vector<MSG> messages = Collect();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_USER);
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(messages[1].hwnd, nullptr);
    EXPECT_EQ(messages[2].message, WM_QUIT);
    EXPECT_EQ(messages[2].wParam, 3u);
}

TEST_F(Win32EventsTest, RangeAndWindowFiltersLeaveOtherMessagesQueued)
{
    PostMessage(mWindow, WM_LBUTTONDOWN, 0, 0);
    PostMessage(mWindow, WM_KEYDOWN, 'A', 0);
    PostMessage(nullptr, WM_USER, 0, 0);
    PostMessage(mWindow, WM_MOUSEWHEEL, 0, 0);

    MSG message;
    // The key message is taken although a mouse message is ahead of it. The second call with the
    // same range finds nothing, because the three messages still queued lie outside it.
    ASSERT_TRUE(PeekMessage(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_FALSE(PeekMessage(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_TRUE(PeekMessage(&message, mWindow, WM_USER, WM_USER, PM_NOREMOVE) == false)
        << "a thread message is not a window's";

    std::vector<UINT> rest;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        rest.push_back(message.message);
    // Taking a message out of the middle leaves the others in the order they were posted.
    EXPECT_EQ(rest, (std::vector<UINT>{WM_LBUTTONDOWN, WM_USER, WM_MOUSEWHEEL}));
}

TEST_F(Win32EventsTest, DestroyedWindowLosesItsMessagesAndRefusesNewOnes)
{
    // Cleared before the window is destroyed, so the emptiness check further down also covers
    // DestroyWindow: it must not call the procedure either.
    gDispatched.clear();
    PostMessage(mWindow, WM_USER, 0, 0);
    MSG kept;
    // PM_NOREMOVE copies the message and leaves it queued. When the window is destroyed there are
    // thus two messages in the queue and one copy held by the caller, and none of the three may
    // reach the procedure.
    ASSERT_TRUE(PeekMessage(&kept, nullptr, 0, 0, PM_NOREMOVE));
    PostMessage(mWindow, WM_USER + 1, 0, 0);
    ASSERT_TRUE(DestroyWindow(mWindow));

    MSG message;
    // Both queued messages are gone, the one already looked at as well as the one posted after it.
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(mWindow, WM_USER, 0, 0));
    EXPECT_EQ(DispatchMessage(&kept), 0);
    EXPECT_TRUE(gDispatched.empty()) << "a message for a destroyed window reaches no procedure";
    EXPECT_FALSE(DestroyWindow(mWindow));
}

TEST_F(Win32EventsTest, DispatchCallsTheClassProcedureOfTheWindow)
{
    gDispatched.clear();
    PostMessage(mWindow, WM_USER + 7, 0, 0);
    // A thread message has no window and so no procedure. DispatchMessage drops it, and WM_USER +
    // 7 is the one message recorded.
    PostMessage(nullptr, WM_USER + 8, 0, 0);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&message);
    EXPECT_EQ(gDispatched, (std::vector<UINT>{WM_USER + 7}));
}

// Uses no fixture, since it registers and removes its own class. The steps depend on one another:
// a class can be removed only after its last window is destroyed, and the name can be refused as
// unknown only after the class is removed.
TEST(Win32Classes, RegistrationRules)
{
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = u"Rules";
    // Registration returns a nonzero value on success and 0 on failure, so the repeat with the
    // same name below must give 0.
    ASSERT_NE(RegisterClassEx(&windowClass), 0);
    EXPECT_EQ(RegisterClassEx(&windowClass), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    const HWND window = CreateWindowEx(0, u"Rules", u"r", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The refusal must leave the class registered, because the same call is expected to succeed
    // once the window is gone.
    EXPECT_FALSE(UnregisterClass(u"Rules", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClass(u"Rules", nullptr));
    EXPECT_FALSE(UnregisterClass(u"Rules", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    // With the class removed, its name no longer creates a window.
    EXPECT_EQ(CreateWindowEx(0, u"Rules", u"r", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Keys away from the letters: the virtual key the game's bindings name, and the extended flag
// that tells the navigation block from the keypad's.
TEST_F(Win32EventsTest, EveryOtherKeyHasItsVirtualKeyAndExtendedFlag)
{
    struct Case
    {
        SDL_Scancode mScancode;
        Uint16 mMod;
        UINT mMessage;
        WPARAM mKey;
        // Whether the message carries the extended flag. It is the one difference between keys
        // that share a virtual key, such as the two Enter keys, or the left arrow and the keypad's
        // 4 without Num Lock.
        bool mExtended;
    };
    // Function keys have consecutive codes, so F12 is VK_F1 + 11 and F13 is VK_F1 + 12. The
    // keypad's period appears twice: without Num Lock it is Delete, with Num Lock the decimal key.
    // Right Alt alone gives a system key, while Control together with Alt gives an ordinary one.
    const Case cases[] = {
        {SDL_SCANCODE_1, KMOD_NONE, WM_KEYDOWN, '1', false},
        {SDL_SCANCODE_9, KMOD_NONE, WM_KEYDOWN, '9', false},
        {SDL_SCANCODE_0, KMOD_NONE, WM_KEYDOWN, '0', false},
        {SDL_SCANCODE_F1, KMOD_NONE, WM_KEYDOWN, VK_F1, false},
        {SDL_SCANCODE_F12, KMOD_NONE, WM_KEYDOWN, VK_F1 + 11, false},
        {SDL_SCANCODE_F13, KMOD_NONE, WM_KEYDOWN, VK_F1 + 12, false},
        {SDL_SCANCODE_F24, KMOD_NONE, WM_KEYDOWN, VK_F24, false},
        {SDL_SCANCODE_SPACE, KMOD_NONE, WM_KEYDOWN, VK_SPACE, false},
        {SDL_SCANCODE_MINUS, KMOD_NONE, WM_KEYDOWN, VK_OEM_MINUS, false},
        {SDL_SCANCODE_EQUALS, KMOD_NONE, WM_KEYDOWN, VK_OEM_PLUS, false},
        {SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, WM_KEYDOWN, VK_OEM_4, false},
        {SDL_SCANCODE_RIGHTBRACKET, KMOD_NONE, WM_KEYDOWN, VK_OEM_6, false},
        {SDL_SCANCODE_BACKSLASH, KMOD_NONE, WM_KEYDOWN, VK_OEM_5, false},
        {SDL_SCANCODE_NONUSHASH, KMOD_NONE, WM_KEYDOWN, VK_OEM_5, false},
        {SDL_SCANCODE_SEMICOLON, KMOD_NONE, WM_KEYDOWN, VK_OEM_1, false},
        {SDL_SCANCODE_APOSTROPHE, KMOD_NONE, WM_KEYDOWN, VK_OEM_7, false},
        {SDL_SCANCODE_GRAVE, KMOD_NONE, WM_KEYDOWN, VK_OEM_3, false},
        {SDL_SCANCODE_COMMA, KMOD_NONE, WM_KEYDOWN, VK_OEM_COMMA, false},
        {SDL_SCANCODE_PERIOD, KMOD_NONE, WM_KEYDOWN, VK_OEM_PERIOD, false},
        {SDL_SCANCODE_SLASH, KMOD_NONE, WM_KEYDOWN, VK_OEM_2, false},
        {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, WM_KEYDOWN, VK_CAPITAL, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, WM_KEYDOWN, VK_NUMLOCK, true},
        {SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, WM_KEYDOWN, VK_SCROLL, false},
        {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, WM_KEYDOWN, VK_SNAPSHOT, true},
        {SDL_SCANCODE_PAUSE, KMOD_NONE, WM_KEYDOWN, VK_PAUSE, false},
        {SDL_SCANCODE_INSERT, KMOD_NONE, WM_KEYDOWN, VK_INSERT, true},
        {SDL_SCANCODE_HOME, KMOD_NONE, WM_KEYDOWN, VK_HOME, true},
        {SDL_SCANCODE_PAGEUP, KMOD_NONE, WM_KEYDOWN, VK_PRIOR, true},
        {SDL_SCANCODE_DELETE, KMOD_NONE, WM_KEYDOWN, VK_DELETE, true},
        {SDL_SCANCODE_END, KMOD_NONE, WM_KEYDOWN, VK_END, true},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, WM_KEYDOWN, VK_NEXT, true},
        {SDL_SCANCODE_LEFT, KMOD_NONE, WM_KEYDOWN, VK_LEFT, true},
        {SDL_SCANCODE_RIGHT, KMOD_NONE, WM_KEYDOWN, VK_RIGHT, true},
        {SDL_SCANCODE_UP, KMOD_NONE, WM_KEYDOWN, VK_UP, true},
        {SDL_SCANCODE_DOWN, KMOD_NONE, WM_KEYDOWN, VK_DOWN, true},
        // the keypad's own arrows are not the navigation block's
        {SDL_SCANCODE_KP_4, KMOD_NONE, WM_KEYDOWN, VK_LEFT, false},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, WM_KEYDOWN, VK_DELETE, false},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, WM_KEYDOWN, VK_DECIMAL, false},
        {SDL_SCANCODE_KP_0, KMOD_NUM, WM_KEYDOWN, VK_NUMPAD0, false},
        {SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, WM_KEYDOWN, VK_DIVIDE, true},
        {SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, WM_KEYDOWN, VK_MULTIPLY, false},
        {SDL_SCANCODE_KP_MINUS, KMOD_NONE, WM_KEYDOWN, VK_SUBTRACT, false},
        {SDL_SCANCODE_KP_PLUS, KMOD_NONE, WM_KEYDOWN, VK_ADD, false},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, WM_KEYDOWN, VK_RETURN, true},
        {SDL_SCANCODE_RETURN, KMOD_NONE, WM_KEYDOWN, VK_RETURN, false},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, WM_KEYDOWN, VK_SHIFT, false},
        {SDL_SCANCODE_RCTRL, KMOD_RCTRL, WM_KEYDOWN, VK_CONTROL, true},
        {SDL_SCANCODE_RALT, KMOD_RALT, WM_SYSKEYDOWN, VK_MENU, true},
        {SDL_SCANCODE_LGUI, KMOD_NONE, WM_KEYDOWN, VK_LWIN, true},
        {SDL_SCANCODE_RGUI, KMOD_NONE, WM_KEYDOWN, VK_RWIN, true},
        {SDL_SCANCODE_APPLICATION, KMOD_NONE, WM_KEYDOWN, VK_APPS, true},
        // Control with Alt (AltGr on many layouts) types, it is no menu key
        {SDL_SCANCODE_E, KMOD_LCTRL | KMOD_RALT, WM_KEYDOWN, 'E', false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.mScancode));
        // This macro marks the scancode with a high bit instead of giving a character: for E the
        // result is 0x40000008, not 'e'. The expected virtual key must therefore be found from the
        // scancode and not from a layout character.
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(c.mScancode);
        // The release carries the same modifiers as the press, so right Alt, a system key when
        // pressed, is expected to be a system key when released too.
        for (SDL_Event event : {Down(c.mScancode, sym, c.mMod), Up(c.mScancode, sym, c.mMod)})
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<MSG> messages = Collect();
        // only the keys TranslateMessage gives a character add one
        std::erase_if(messages, [](const MSG& message) { return message.message == WM_CHAR; });
        // One press and one release must remain once the characters are removed.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].message, c.mMessage);
        EXPECT_EQ(messages[0].wParam, c.mKey);
        EXPECT_EQ((messages[0].lParam & kKeyExtendedBit) != 0, c.mExtended);
        // Each release message is numbered one above its press: WM_KEYDOWN is 0x100 and WM_KEYUP
        // 0x101, WM_SYSKEYDOWN is 0x104 and WM_SYSKEYUP 0x105.
        EXPECT_EQ(messages[1].message, c.mMessage + 1) << "the release of the same kind";
        EXPECT_EQ(messages[1].wParam, c.mKey);
        EXPECT_EQ((messages[1].lParam & kKeyExtendedBit) != 0, c.mExtended);
        EXPECT_GE(GetKeyState(static_cast<int>(c.mKey)), 0) << "released";
    }
}

TEST_F(Win32EventsTest, KeysWithoutAVirtualKeyAndEventsOfUnknownWindowsQueueNothing)
{
    SDL_Event mute = Down(SDL_SCANCODE_MUTE, SDLK_MUTE);
    SDL_Event stray = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1);
    // The identifier is moved far from the fixture's own so that it matches no window of the test.
    stray.button.windowID = mSdlId + 1000;
    SDL_Event x1 = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1);
    SDL_Event strayClose = Window(SDL_WINDOWEVENT_CLOSE);
    strayClose.window.windowID = mSdlId + 1000;
    // SDL accepts the four events, so pushing still returns 1. They are dropped later, when the
    // queue is read.
    for (SDL_Event* event : {&mute, &stray, &x1, &strayClose})
        ASSERT_EQ(SDL_PushEvent(event), 1);
    EXPECT_TRUE(Collect().empty());
    // An ignored press must not count as held either, otherwise the left button would seem stuck
    // down in later mouse messages.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

// The game tells Shift+click and Control+click (take a stack, add to the selection) by the
// MK_ flags; the buttons still held are in them too.
TEST_F(Win32EventsTest, MouseMessagesCarryTheModifiersAndTheOtherButtonsHeld)
{
    // SDL's modifier state is global to the process. The destructor restores it even when an
    // ASSERT leaves the test early.
    struct ModState
    {
        ModState() : mSaved(SDL_GetModState()) {}
        ~ModState() { SDL_SetModState(mSaved); }
        SDL_Keymod mSaved;
    } restoreModifiers;

    // SDL's mouse button and wheel events have no modifier field, so the flags have to come from
    // this state. The first press is collected before the state changes to Control, which keeps
    // the two steps apart.
    SDL_SetModState(KMOD_LSHIFT);
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1);
    SDL_PushEvent(&down);
    std::vector<MSG> messages = Collect();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));

    SDL_SetModState(KMOD_RCTRL);
    SDL_Event right = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1);
    SDL_Event wheel = Wheel(1);
    SDL_Event up = Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1);
    // The left button is still held from the first press. The right press and the wheel thus
    // report both buttons, and the left release reports just the right one.
    for (SDL_Event* event : {&right, &wheel, &up})
        SDL_PushEvent(event);
    messages = Collect();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON | MK_CONTROL));
    EXPECT_EQ(messages[1].message, WM_MOUSEWHEEL);
    // A wheel message shares its wParam: the flags are in the low word and the signed distance in
    // the high word.
    EXPECT_EQ(LOWORD(messages[1].wParam), MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(messages[1].wParam)), 120);
    EXPECT_EQ(messages[2].wParam, static_cast<WPARAM>(MK_RBUTTON | MK_CONTROL)) << "the left one is up";
}

// Touchpads send tiny and huge distances: a tiny one is no message, a huge one stays a scroll
// the same way instead of wrapping round to the other.
TEST_F(Win32EventsTest, WheelDistancesStayWithinTheSignedWord)
{
    // At 120 units a notch, 0.001 comes to 0.12, less than one unit, so no message is expected.
    // 100000 notches come to 12,000,000, far above the 32,767 a signed word can hold.
    SDL_Event tiny = Wheel(0, 0.001f);
    SDL_Event huge = Wheel(100000, 100000.0f);
    SDL_Event hugeDown = Wheel(-100000, -100000.0f);
    for (SDL_Event* event : {&tiny, &huge, &hugeDown})
        SDL_PushEvent(event);
    const std::vector<MSG> messages = Collect();
    // Three events give two messages. The upward scroll stops at the largest signed word and the
    // downward one at the smallest.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(messages[0].wParam)), INT16_MAX);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(messages[1].wParam)), INT16_MIN);
}

// SDL_QUIT names no window and no exit code, so the resulting WM_QUIT carries 0.
TEST_F(Win32EventsTest, AQuitRequestBecomesWmQuitAfterTheOtherMessages)
{
    SDL_Event key = Down(SDL_SCANCODE_A, SDLK_a);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&key);
    SDL_PushEvent(&quit);
    const std::vector<MSG> messages = Collect();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[1].message, WM_QUIT);
    EXPECT_EQ(messages[1].wParam, 0u);
}

// SDL sends keys and text with no window when none has its keyboard focus; they belong to the
// window the game gave the focus, and with none to nobody.
TEST_F(Win32EventsTest, KeysOfNoWindowGoToTheFocusedWindow)
{
    // Kept so that the last line can put it back, since the foreground window is shared with other
    // tests.
    const HWND previous = GetForegroundWindow();
    SetFocus(mWindow);
    SDL_Event key = Down(SDL_SCANCODE_K, SDLK_k);
    // SDL window identifiers start at 1, so 0 stands for no window.
    key.key.windowID = 0;
    SDL_Event text = Text("\xC3\xBC");
    text.text.windowID = 0;
    SDL_PushEvent(&key);
    SDL_PushEvent(&text);
    std::vector<MSG> messages = Collect();
    // The two UTF-8 bytes of the text form the single character U+00FC, which gives one WM_CHAR.
    EXPECT_EQ(Summary(messages), (std::vector<Expected>{{WM_KEYDOWN, 'K'}, {WM_CHAR, 0xFC}}));
    for (const MSG& message : messages)
        EXPECT_EQ(message.hwnd, mWindow);

    // With no foreground window the same two events must disappear. They can be pushed again
    // unchanged because SDL queues a copy of each.
    backend::SetForegroundState(nullptr);
    SDL_PushEvent(&key);
    SDL_PushEvent(&text);
    EXPECT_TRUE(Collect().empty());
    backend::SetForegroundState(previous);
}

namespace
{
// Passes everything on to the default handling, unlike RecordingProc, so that WM_CLOSE has its
// standard effect of destroying the window.
LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}
} // namespace

// The close button of a window whose procedure leaves WM_CLOSE to the default closes it, and
// what the window system still sends for it afterwards reaches nobody.
TEST_F(Win32EventsTest, ClosingAWindowOfTheDefaultProcedureDestroysIt)
{
    TestWindowClass plain{u"EventsPlain", DefaultProc};
    const HWND window = plain.CreateWindow(u"plain", 32, 32);
    ASSERT_NE(window, nullptr);
    // Read while the window is alive, because it cannot be looked up from the handle once the
    // window is destroyed.
    const Uint32 id = SDL_GetWindowID(backend::GetSdlWindow(window));
    Collect();

    // The helpers fill in the identifier of the fixture's window, so it is replaced in both
    // events.
    SDL_Event close = Window(SDL_WINDOWEVENT_CLOSE);
    close.window.windowID = id;
    SDL_Event late = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1);
    late.button.windowID = id;
    SDL_PushEvent(&close);
    MSG message;
    // The message is taken by hand because Collect does not dispatch, and the window is destroyed
    // only when its procedure handles WM_CLOSE.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CLOSE);
    DispatchMessage(&message);
    EXPECT_FALSE(IsWindow(window));
    // Pushed after the window is gone, with the identifier it used to have. The press must produce
    // no message and must not mark the left button as held.
    SDL_PushEvent(&late);
    EXPECT_TRUE(Collect().empty());
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}
