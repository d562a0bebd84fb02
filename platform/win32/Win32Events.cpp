/*
 * Turns SDL events into Win32-style messages and hands them out through PeekMessage,
 * TranslateMessage and DispatchMessage. Each PeekMessage first drains SDL into sQueue, then
 * answers the frontmost message that fits the filter. A queued message carries a KeyChange that
 * reaches the keyboard state only when the message is removed, so GetKeyState agrees with the
 * message being handled rather than with the newest event. Held mouse buttons, the pointer
 * position and the foreground window change earlier, while events are drained. Quit is a flag
 * beside the queue, answered once no queued message fits.
 */
#include "platform/win32/Win32Events.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Keyboard.h"
#include "platform/win32/Win32Keys.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Window.h"

#include <cmath>
#include <cstring>
#include <deque>

namespace win32
{
namespace
{
// What taking a message from the queue does to the keyboard state (0: nothing).
struct KeyChange
{
    uint8_t mKey = 0;  // the specific key: VK_LCONTROL rather than VK_CONTROL
    bool mDown = false;
    // Set for key events only; mouse button messages leave the Num Lock and Caps Lock toggles
    // alone.
    bool mHasLocks = false;
    bool mNumLock = false;
    bool mCapsLock = false;
};

struct QueuedMessage
{
    MSG mMessage;
    KeyChange mChange;
};

std::deque<QueuedMessage> sQueue;
// Kept out of sQueue so that messages already waiting are taken before WM_QUIT.
bool sQuitPosted = false;
int sQuitCode = 0;

// An mKey of 0 means the key has no mapping; QueueKey then drops the event.
struct KeyMapping
{
    uint8_t mKey = 0;       // wParam
    uint8_t mSpecific = 0;  // for the keyboard state
    bool mExtended = false;
};

KeyMapping Plain(uint8_t key)
{
    return KeyMapping{key, key, false};
}

KeyMapping Extended(uint8_t key)
{
    return KeyMapping{key, key, true};
}

// Picks the digit or the navigation key by Num Lock: keypad 7 is VK_NUMPAD7 with it and VK_HOME
// without. Both are non-extended, which tells them from the separate Home key that MapKey marks as
// extended. Other scancodes give an empty mapping, so MapKey goes on to its switch.
KeyMapping KeypadKey(SDL_Scancode scancode, bool numLock)
{
    struct Pair
    {
        SDL_Scancode mScancode;
        uint8_t mWithNumLock;
        uint8_t mWithout;
    };
    static constexpr Pair kKeypad[] = {
        {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END},
        {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN},   {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT},
        {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT},   {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR},
        {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME},
        {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    for (const Pair& pair : kKeypad)
    {
        if (pair.mScancode == scancode)
            return Plain(numLock ? pair.mWithNumLock : pair.mWithout);
    }
    return KeyMapping{};
}

KeyMapping MapKey(const SDL_Keysym& keysym)
{
    const SDL_Scancode scancode = keysym.scancode;
    // Letters follow the layout, as Win32's virtual keys do; the other keys their position.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return Plain(static_cast<uint8_t>('A' + (keysym.sym - SDLK_a)));
    // Reached when the layout yields no Latin letter. On a Cyrillic layout the key in the A
    // position still gives 'A', so letter shortcuts keep working.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return Plain(static_cast<uint8_t>('A' + (scancode - SDL_SCANCODE_A)));
    // SDL's scancodes run from 1 to 9 and then 0, so 0 does not fit this arithmetic and is in the
    // switch below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return Plain(static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1)));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return Plain(static_cast<uint8_t>(VK_F1 + (scancode - SDL_SCANCODE_F1)));
    // SDL keeps F13 to F24 in a separate scancode range, while Win32 continues straight after F12:
    // F13 is VK_F1 + 12.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return Plain(static_cast<uint8_t>(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13)));

    const KeyMapping keypad = KeypadKey(scancode, (keysym.mod & KMOD_NUM) != 0);
    if (keypad.mKey)
        return keypad;

    switch (scancode)
    {
    case SDL_SCANCODE_0: return Plain('0');
    case SDL_SCANCODE_RETURN: return Plain(VK_RETURN);
    case SDL_SCANCODE_KP_ENTER: return Extended(VK_RETURN);
    case SDL_SCANCODE_ESCAPE: return Plain(VK_ESCAPE);
    case SDL_SCANCODE_BACKSPACE: return Plain(VK_BACK);
    case SDL_SCANCODE_TAB: return Plain(VK_TAB);
    case SDL_SCANCODE_SPACE: return Plain(VK_SPACE);
    case SDL_SCANCODE_MINUS: return Plain(VK_OEM_MINUS);
    case SDL_SCANCODE_EQUALS: return Plain(VK_OEM_PLUS);
    case SDL_SCANCODE_LEFTBRACKET: return Plain(VK_OEM_4);
    case SDL_SCANCODE_RIGHTBRACKET: return Plain(VK_OEM_6);
    case SDL_SCANCODE_BACKSLASH: return Plain(VK_OEM_5);
    case SDL_SCANCODE_NONUSHASH: return Plain(VK_OEM_5);
    case SDL_SCANCODE_SEMICOLON: return Plain(VK_OEM_1);
    case SDL_SCANCODE_APOSTROPHE: return Plain(VK_OEM_7);
    case SDL_SCANCODE_GRAVE: return Plain(VK_OEM_3);
    case SDL_SCANCODE_COMMA: return Plain(VK_OEM_COMMA);
    case SDL_SCANCODE_PERIOD: return Plain(VK_OEM_PERIOD);
    case SDL_SCANCODE_SLASH: return Plain(VK_OEM_2);
    case SDL_SCANCODE_CAPSLOCK: return Plain(VK_CAPITAL);
    case SDL_SCANCODE_NUMLOCKCLEAR: return Extended(VK_NUMLOCK);
    case SDL_SCANCODE_SCROLLLOCK: return Plain(VK_SCROLL);
    case SDL_SCANCODE_PRINTSCREEN: return Extended(VK_SNAPSHOT);
    case SDL_SCANCODE_PAUSE: return Plain(VK_PAUSE);
    case SDL_SCANCODE_INSERT: return Extended(VK_INSERT);
    case SDL_SCANCODE_HOME: return Extended(VK_HOME);
    case SDL_SCANCODE_PAGEUP: return Extended(VK_PRIOR);
    case SDL_SCANCODE_DELETE: return Extended(VK_DELETE);
    case SDL_SCANCODE_END: return Extended(VK_END);
    case SDL_SCANCODE_PAGEDOWN: return Extended(VK_NEXT);
    case SDL_SCANCODE_RIGHT: return Extended(VK_RIGHT);
    case SDL_SCANCODE_LEFT: return Extended(VK_LEFT);
    case SDL_SCANCODE_DOWN: return Extended(VK_DOWN);
    case SDL_SCANCODE_UP: return Extended(VK_UP);
    case SDL_SCANCODE_KP_DIVIDE: return Extended(VK_DIVIDE);
    case SDL_SCANCODE_KP_MULTIPLY: return Plain(VK_MULTIPLY);
    case SDL_SCANCODE_KP_MINUS: return Plain(VK_SUBTRACT);
    case SDL_SCANCODE_KP_PLUS: return Plain(VK_ADD);
    // Ctrl, Shift and Alt put the general key in wParam and the left or right one in the keyboard
    // state. Right Shift is not extended, as on Win32.
    case SDL_SCANCODE_LCTRL: return KeyMapping{VK_CONTROL, VK_LCONTROL, false};
    case SDL_SCANCODE_RCTRL: return KeyMapping{VK_CONTROL, VK_RCONTROL, true};
    case SDL_SCANCODE_LSHIFT: return KeyMapping{VK_SHIFT, VK_LSHIFT, false};
    case SDL_SCANCODE_RSHIFT: return KeyMapping{VK_SHIFT, VK_RSHIFT, false};
    case SDL_SCANCODE_LALT: return KeyMapping{VK_MENU, VK_LMENU, false};
    case SDL_SCANCODE_RALT: return KeyMapping{VK_MENU, VK_RMENU, true};
    case SDL_SCANCODE_LGUI: return Extended(VK_LWIN);
    case SDL_SCANCODE_RGUI: return Extended(VK_RWIN);
    case SDL_SCANCODE_APPLICATION: return Extended(VK_APPS);
    default: return KeyMapping{};
    }
}

// Keyboard events go to their window, or else to the window with the focus.
HWND KeyboardTarget(uint32_t sdlWindowId)
{
    // Null when neither window exists; the key, text and wheel handlers then drop the event.
    const HWND window = backend::FindWindowBySdlId(sdlWindowId);
    return window ? window : backend::GetFocusState();
}

void Queue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const KeyChange& change = {})
{
    // Time and pointer position are stamped now, not when the message is taken, so a handler
    // running late still sees where the pointer was when the event was queued.
    QueuedMessage queued;
    queued.mMessage.hwnd = window;
    queued.mMessage.message = message;
    queued.mMessage.wParam = wParam;
    queued.mMessage.lParam = lParam;
    queued.mMessage.time = backend::IsVideoStarted() ? SDL_GetTicks() : 0;
    GetCursorPos(&queued.mMessage.pt);
    queued.mChange = change;
    sQueue.push_back(queued);
}

void QueueKey(const SDL_KeyboardEvent& event)
{
    const HWND window = KeyboardTarget(event.windowID);
    const KeyMapping key = MapKey(event.keysym);
    if (!window || !key.mKey)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    const bool control = (event.keysym.mod & KMOD_CTRL) != 0;
    // Alt with a key makes a system key, and so do F10 and Alt itself, whose release may no longer
    // carry the Alt modifier. Ctrl cancels this, so AltGr, which Windows reports as Ctrl+Alt,
    // gives ordinary key messages.
    const bool system = key.mKey == VK_F10 || ((alt || key.mKey == VK_MENU) && !control);

    // The low word is a repeat count of 1, and bits 16 to 23 hold SDL's scancode: A, which is 4
    // there, gives 0x00040001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(event.keysym.scancode & 0xFF) << 16);
    if (key.mExtended)
        lParam |= kKeyExtendedBit;
    if (alt)
        lParam |= kKeyContextBit;
    // Says the key was already down before this event, which holds for repeats and for every
    // release.
    if (!down || event.repeat)
        lParam |= kKeyPreviousBit;
    if (!down)
        lParam |= kKeyTransitionBit;

    KeyChange change;
    change.mKey = key.mSpecific;
    change.mDown = down;
    change.mHasLocks = true;
    change.mNumLock = (event.keysym.mod & KMOD_NUM) != 0;
    change.mCapsLock = (event.keysym.mod & KMOD_CAPS) != 0;

    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Queue(window, message, key.mKey, lParam, change);
}

void QueueText(const SDL_TextInputEvent& event)
{
    const HWND window = KeyboardTarget(event.windowID);
    if (!window)
        return;
    // One WM_CHAR goes out per UTF-16 unit, so a character beyond U+FFFF arrives as two: U+1F600
    // gives 0xD83D, then 0xDE00. The length is bounded by the array in case no terminator is
    // found.
    const std::u16string units = Utf8ToUtf16(std::string_view(event.text, strnlen(event.text, sizeof(event.text))));
    for (const char16_t unit : units)
        Queue(window, WM_CHAR, unit, 1);
}

// The buttons held as the events arrive (the keyboard state follows the taken messages).
WORD sButtonsHeld = 0;

// The MK_ flags of a mouse message: what is held once the event has happened.
WORD MouseKeyFlags()
{
    WORD flags = sButtonsHeld;
    const SDL_Keymod modifiers = SDL_GetModState();
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// SDL's x and y are relative to the window, so its origin is added; without a window they are
// taken as screen coordinates.
void TrackPointer(SDL_Window* sdlWindow, int x, int y)
{
    int left = 0;
    int top = 0;
    if (sdlWindow)
        SDL_GetWindowPosition(sdlWindow, &left, &top);
    backend::SetCursorScreenPosition(left + x, top + y);
}

void QueueMouseButton(const SDL_MouseButtonEvent& event)
{
    const HWND window = backend::FindWindowBySdlId(event.windowID);
    // Done before queuing, because Queue stamps the message with the tracked position.
    TrackPointer(backend::GetSdlWindow(window), event.x, event.y);
    if (!window)
        return;

    struct Button
    {
        uint8_t mSdlButton;
        uint8_t mKey;
        UINT mDown;
        WORD mFlag;
    };
    static constexpr Button kButtons[] = {
        {SDL_BUTTON_LEFT, VK_LBUTTON, WM_LBUTTONDOWN, MK_LBUTTON},
        {SDL_BUTTON_MIDDLE, VK_MBUTTON, WM_MBUTTONDOWN, MK_MBUTTON},
        {SDL_BUTTON_RIGHT, VK_RBUTTON, WM_RBUTTONDOWN, MK_RBUTTON},
    };
    for (const Button& button : kButtons)
    {
        if (button.mSdlButton != event.button)
            continue;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // SDL counts presses in a row; Win32 makes every second one a double click.
        const bool doubleClick = down && event.clicks >= 2 && event.clicks % 2 == 0 &&
                                 (backend::GetClassStyle(window) & CS_DBLCLKS) != 0;
        // Relies on Win32's numbering, where up is down + 1 and double click is down + 2. In a
        // class with CS_DBLCLKS, four quick presses give down, double, down, double.
        const UINT message = !down ? button.mDown + 1 : doubleClick ? button.mDown + 2 : button.mDown;
        KeyChange change;
        change.mKey = button.mKey;
        change.mDown = down;
        // Updated before MouseKeyFlags reads it: a press includes its own button in the flags, a
        // release does not.
        sButtonsHeld = static_cast<WORD>(down ? (sButtonsHeld | button.mFlag) : (sButtonsHeld & ~button.mFlag));
        Queue(window, message, MouseKeyFlags(),
              MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(event.x)), static_cast<WORD>(static_cast<int16_t>(event.y))),
              change);
        return;
    }
}

void QueueWheel(const SDL_MouseWheelEvent& event)
{
    const HWND window = KeyboardTarget(event.windowID);
    if (!window)
        return;
    // preciseY can hold fractions of a notch; the whole count is used when it is 0. With Win32's
    // WHEEL_DELTA of 120, a quarter notch gives 30. A flipped direction means SDL's sign is
    // reversed, so it is turned back.
    float notches = event.preciseY != 0.0f ? event.preciseY : static_cast<float>(event.y);
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    // Clamped because the delta travels as a signed 16-bit value in the high word of wParam.
    long delta = std::lround(static_cast<double>(notches) * WHEEL_DELTA);
    if (delta > INT16_MAX)
        delta = INT16_MAX;
    if (delta < INT16_MIN)
        delta = INT16_MIN;
    if (delta == 0)
        return;
    // Wheel messages carry screen coordinates, unlike button messages, whose coordinates are
    // relative to the client area.
    POINT cursor;
    GetCursorPos(&cursor);
    Queue(window, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<int16_t>(delta))),
          MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
}

void QueueWindowEvent(const SDL_WindowEvent& event)
{
    const HWND window = backend::FindWindowBySdlId(event.windowID);
    if (!window)
        return;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        Queue(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        backend::SetForegroundState(window);
        Queue(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Clears the foreground only if this window still has it; when another window's focus gain
        // came first, that window keeps it.
        if (GetForegroundWindow() == window)
            backend::SetForegroundState(nullptr);
        Queue(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    default:
        break;
    }
}

void QueueSdlEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        QueueKey(event.key);
        break;
    case SDL_TEXTINPUT:
        QueueText(event.text);
        break;
    case SDL_MOUSEMOTION:
        // Motion only moves the tracked pointer; no message is queued for it.
        TrackPointer(backend::GetSdlWindow(backend::FindWindowBySdlId(event.motion.windowID)), event.motion.x,
                     event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        QueueMouseButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        QueueWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        QueueWindowEvent(event.window);
        break;
    case SDL_QUIT:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
}

void PumpSdlEvents()
{
    if (!backend::IsVideoStarted())
        return;
    SDL_Event event;
    // Takes everything SDL has, whatever filter PeekMessage was given; messages that do not fit
    // wait in sQueue.
    while (SDL_PollEvent(&event))
        QueueSdlEvent(event);
}

bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window && message.hwnd != window)
        return false;
    // 0 and 0 mean no filter, as on Win32; otherwise both ends of the range are included.
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

void Apply(const KeyChange& change)
{
    if (change.mHasLocks)
        backend::SetLockToggles(change.mNumLock, change.mCapsLock);
    if (change.mKey)
        backend::ApplyKeyChange(change.mKey, change.mDown);
}

// Makes the characters SDL's text input does not deliver. Ctrl+V gives 22, but not with Alt held
// as well. GetKeyState is negative while a key is down, and it already reflects the key message
// that was just taken.
uint8_t ControlCharacterFor(const MSG& message)
{
    switch (message.wParam)
    {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case 'V':
        return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 ? 22 : 0;
    default: return 0;
    }
}
} // namespace

bool PeekMessage(MSG* outMessage, HWND window, UINT first, UINT last, UINT removeFlags)
{
    if (!outMessage)
        return false;
    PumpSdlEvents();
    for (auto it = sQueue.begin(); it != sQueue.end(); ++it)
    {
        if (!Matches(it->mMessage, window, first, last))
            continue;
        *outMessage = it->mMessage;
        if (removeFlags & PM_REMOVE)
        {
            // Copied first, since erase destroys the element. A peek without PM_REMOVE skips this,
            // so looking at a key message twice does not change the keyboard state.
            const KeyChange change = it->mChange;
            sQueue.erase(it);
            Apply(change);
        }
        return true;
    }
    // Quit belongs to no window, so a window filter hides it, and so does a message range without
    // WM_QUIT. It stays posted until taken with PM_REMOVE.
    const bool quitInRange = (first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last);
    if (sQuitPosted && !window && quitInRange)
    {
        *outMessage = MSG{};
        outMessage->message = WM_QUIT;
        outMessage->wParam = static_cast<WPARAM>(sQuitCode);
        if (removeFlags & PM_REMOVE)
            sQuitPosted = false;
        return true;
    }
    return false;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed: the message is queued, but DispatchMessage passes it to no
    // procedure.
    if (window && !IsWindow(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Queue(window, message, wParam, lParam);
    return true;
}

void PostQuitMessage(int exitCode)
{
    sQuitPosted = true;
    sQuitCode = exitCode;
}

bool TranslateMessage(const MSG* message)
{
    if (!message)
        return false;
    if (message->message == WM_KEYDOWN)
    {
        const uint8_t character = ControlCharacterFor(*message);
        if (character)
        {
            QueuedMessage queued;
            queued.mMessage = *message;
            queued.mMessage.message = WM_CHAR;
            queued.mMessage.wParam = character;
            // Put at the front so the character comes right after its key press, ahead of later
            // input already queued. Its KeyChange is empty, as the press has already been applied.
            sQueue.push_front(queued);
        }
    }
    // True for messages in the keyboard range, whether or not a character was made.
    return message->message >= WM_KEYDOWN && message->message <= WM_SYSDEADCHAR;
}

LRESULT DispatchMessage(const MSG* message)
{
    if (!message || !message->hwnd)
        return 0;
    // Looked up at dispatch time, so a message taken before its window was destroyed is dropped
    // here with 0.
    const WNDPROC procedure = backend::GetWindowProcedure(message->hwnd);
    if (!procedure)
        return 0;
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

namespace backend
{
void ForgetMessagesFor(HWND window)
{
    // The KeyChange of a dropped message goes with it and is not applied.
    std::erase_if(sQueue, [window](const QueuedMessage& queued) { return queued.mMessage.hwnd == window; });
}
} // namespace backend
} // namespace win32
