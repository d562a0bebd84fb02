#pragma once
// Window message numbers and their parameter codes, with the Win32 values so that message
// ranges (keyboard, mouse) compare as the window code expects.

#include "platform/win32/Win32Types.h"

namespace win32
{
enum : UINT
{
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSDEADCHAR = 0x0107,
    WM_UNICHAR = 0x0109,
    WM_KEYLAST = 0x0109,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSELAST = 0x020A,
    WM_PASTE = 0x0302,
    WM_USER = 0x0400,
};

// WM_ACTIVATE: low word of wParam.
enum : WORD
{
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
};

// WM_SYSCOMMAND: wParam with its low four bits masked off.
enum : UINT
{
    SC_CLOSE = 0xF060,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// Mouse messages: the keys and buttons held, in the low word of wParam.
enum : WORD
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// One notch of a mouse wheel.
constexpr int WHEEL_DELTA = 120;

// The signed wheel distance of a WM_MOUSEWHEEL.
constexpr int16_t GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<int16_t>(HIWORD(wParam)); }

// Key messages: lParam bits.
constexpr LPARAM kKeyExtendedBit = LPARAM(1) << 24;   // right-hand Control/Alt, arrows of the block
constexpr LPARAM kKeyContextBit = LPARAM(1) << 29;    // Alt was held
constexpr LPARAM kKeyPreviousBit = LPARAM(1) << 30;   // the key was already down (auto-repeat, up)
constexpr LPARAM kKeyTransitionBit = LPARAM(1) << 31;  // the key is being released
} // namespace win32
