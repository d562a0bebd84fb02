#pragma once
// The thread's message queue, filled from SDL's events the way Win32 fills it from the devices:
//
// - keys: WM_KEYDOWN/WM_KEYUP (WM_SYSKEY... while Alt is held without Control, and for F10), the
//   generic VK_SHIFT/VK_CONTROL/VK_MENU in wParam while the keyboard state keeps the left and
//   right keys too; an auto-repeated press is another WM_KEYDOWN with kKeyPreviousBit set. The
//   keypad without Num Lock gives the navigation keys, its 5 VK_CLEAR.
// - characters: a WM_CHAR per UTF-16 unit of SDL's text input; TranslateMessage adds the control
//   characters SDL does not send as text: 8, 9, 13 and 27 for Backspace, Tab, Return and Escape,
//   and 22 for Control+V (paste).
// - mouse buttons: down, up, and for the second press of a double click WM_xBUTTONDBLCLK (when
//   the class has CS_DBLCLKS): down, up, DBLCLK, up. The pointer position is kept for
//   GetCursorPos; no WM_MOUSEMOVE is queued.
// - the wheel: WM_MOUSEWHEEL with the distance in units of WHEEL_DELTA (120 a notch) in the
//   signed high word of wParam.
// - the window: WM_CLOSE when it is asked to close, WM_ACTIVATE when it gains or loses the focus
//   (which also sets the foreground window); a quit request (a signal) is WM_QUIT.
//
// Tests feed SDL events with SDL_PushEvent or post messages with PostMessage.

#include "platform/win32/Win32Types.h"

namespace win32
{
struct MSG
{
    HWND hwnd = nullptr;  // null for a thread message
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;       // milliseconds since SDL started
    POINT pt;             // the pointer position when the message was queued, screen pixels
};

enum : UINT
{
    PM_NOREMOVE = 0x0000,
    PM_REMOVE = 0x0001,
};

// Takes the first queued message for `window` (null: any window and thread messages) whose number
// lies in [first, last] (0 and 0: any). SDL's pending events are turned into messages first.
// WM_QUIT comes only when no other message waits. Never blocks.
bool PeekMessage(MSG* outMessage, HWND window, UINT first, UINT last, UINT removeFlags);
// Queues a message at the end; a null window makes a thread message. False for a handle that is
// not a window.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks for WM_QUIT with the exit code; it arrives once the queue holds nothing else.
void PostQuitMessage(int exitCode);
// For a WM_KEYDOWN of a key with a control character, queues its WM_CHAR to come next.
// True for key messages.
bool TranslateMessage(const MSG* message);
// Calls the window procedure of the message's window; 0 for thread messages and dead windows.
LRESULT DispatchMessage(const MSG* message);
} // namespace win32
