#pragma once
// Window classes, windows and their device contexts, over SDL windows made for OpenGL.
//
// A window is made hidden with the framebuffer that the pixel-format stand-in chose for the next
// window, at the given position with the given size as its client area: the frame belongs to the
// window manager, so AdjustWindowRectEx leaves a rectangle as it is. Every window's class owns
// its device context (one per window, valid while the window lives).

#include "platform/win32/Win32Types.h"

namespace win32
{
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Class styles.
enum : UINT
{
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,  // double clicks arrive as WM_xBUTTONDBLCLK
    CS_OWNDC = 0x0020,
};

// Window styles.
enum : DWORD
{
    WS_POPUP = 0x80000000,  // no frame; full screen when a display mode was changed for it
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CAPTION = 0x00C00000,
    WS_SYSMENU = 0x00080000,
    WS_MINIMIZEBOX = 0x00020000,
};

enum : DWORD
{
    WS_EX_WINDOWEDGE = 0x00000100,
    WS_EX_APPWINDOW = 0x00040000,
};

// ShowWindow commands.
enum : int
{
    SW_HIDE = 0,
    SW_SHOW = 5,
};

struct WNDCLASSEX
{
    UINT cbSize = sizeof(WNDCLASSEX);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char16_t* lpszMenuName = nullptr;
    const char16_t* lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

// Registers a class by name (compared exactly). 0 when the name or procedure is missing
// (ERROR_INVALID_PARAMETER) or the name is taken (ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClassEx(const WNDCLASSEX* windowClass);
// False when no such class (ERROR_CLASS_DOES_NOT_EXIST) or a window of it still lives
// (ERROR_CLASS_HAS_WINDOWS).
bool UnregisterClass(const char16_t* className, HINSTANCE instance);

// Makes a hidden window of a registered class; null (with the reason on the debugger output)
// when the class is unknown or SDL cannot make the window.
HWND CreateWindowEx(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the window; its queued messages are dropped. False for a handle that is not a window.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
HWND GetParent(HWND window);

// SW_SHOW or SW_HIDE; answers whether the window was visible before.
bool ShowWindow(HWND window, int command);
// Raises the window and makes it the foreground window.
bool SetForegroundWindow(HWND window);
// The window that has the user's attention, or null (no window of ours, or focus elsewhere).
HWND GetForegroundWindow();
// Gives the window the keyboard focus; answers the window that had it.
HWND SetFocus(HWND window);

// The client area: (0, 0, width, height).
bool GetClientRect(HWND window, RECT* outRect);
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool hasMenu, DWORD exStyle);

// The window's own device context; null for a handle that is not a window.
HDC GetDC(HWND window);
// 1 when the context is the window's, else 0.
int ReleaseDC(HWND window, HDC deviceContext);
HWND WindowFromDC(HDC deviceContext);

// The default handling: WM_CLOSE destroys the window; every other message answers 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// This module carries no icon resources: null with ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadIcon(HINSTANCE instance, const char16_t* name);
} // namespace win32
