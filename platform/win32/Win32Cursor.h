#pragma once
// The pointer: its position in screen pixels (as the last SDL mouse event or SetCursorPos left
// it; SDL reports the pointer only over our windows), conversions to and from a window's client
// area, and the display counter of the system cursor.

#include "platform/win32/Win32Types.h"

namespace win32
{
bool GetCursorPos(POINT* outPoint);
// Moves the pointer (when SDL's video runs and the pointer follows the system) and the position
// reported.
bool SetCursorPos(int x, int y);

// On (the default), the reported position follows the system pointer. Tests that script the
// pointer turn it off: the position then changes only through SetCursorPos, which leaves the
// system pointer alone, so test programs sharing one display cannot move each other's pointer.
void SetPointerFollowsSystem(bool follows);
bool GetPointerFollowsSystem();
// False, leaving the point as it was, for a handle that is not a window.
bool ScreenToClient(HWND window, POINT* point);
bool ClientToScreen(HWND window, POINT* point);

// Adds 1 (show) or -1 (hide) to the display counter, which starts at 0, and answers the new
// value; the cursor is visible while the counter is 0 or more.
int ShowCursor(bool show);
} // namespace win32
