#include "tests/kit/WindowInput.h"

#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Messages.h"

void PostWindowMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    win32::PostMessage(GetMainWindow(), message, wParam, lParam);
}

void PressWindowKey(int virtualKey)
{
    PostWindowMessage(win32::WM_KEYDOWN, static_cast<win32::WPARAM>(virtualKey), 1);
    PostWindowMessage(win32::WM_KEYUP, static_cast<win32::WPARAM>(virtualKey), 1);
}

void PlacePointer(int pixelX, int pixelY)
{
    win32::POINT point{pixelX, pixelY};
    win32::ClientToScreen(GetMainWindow(), &point);
    win32::SetCursorPos(point.x, point.y);
}

void WindowFocusKeeper::Update()
{
    if (!IsWindowActive())
        win32::SetFocus(GetMainWindow());
}
