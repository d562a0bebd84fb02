/*
 * Holds one pointer position in screen pixels and one display counter, and answers from them
 * instead of asking SDL. SDL mouse events come in through SetCursorScreenPosition, which
 * sFollowsSystem can shut off, while SetCursorPos writes the position in either case. The two
 * conversions share OffsetByWindowOrigin and differ only in sign.
 */
#include "platform/win32/Win32Cursor.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"

namespace win32
{
namespace
{
POINT sPosition;
int sDisplayCount = 0;
bool sFollowsSystem = true;

// Moves `point` by the window's top-left corner on the screen: +1 from client to screen
// coordinates, -1 back.
bool OffsetByWindowOrigin(HWND window, POINT* point, int direction)
{
    SDL_Window* sdlWindow = backend::GetSdlWindow(window);
    if (!sdlWindow || !point)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdlWindow, &left, &top);
    // With a window at (100, 50), client point (10, 20) becomes (110, 70) on the screen, and
    // direction -1 takes it back.
    point->x += direction * left;
    point->y += direction * top;
    return true;
}
} // namespace

bool GetCursorPos(POINT* outPoint)
{
    if (!outPoint)
        return false;
    *outPoint = sPosition;
    return true;
}

bool SetCursorPos(int x, int y)
{
    if (sFollowsSystem && backend::IsVideoStarted())
        SDL_WarpMouseGlobal(x, y);
    // Stored at once, without waiting for an SDL motion event, so GetCursorPos answers the new
    // point straight away.
    sPosition = POINT{x, y};
    return true;
}

void SetPointerFollowsSystem(bool follows)
{
    sFollowsSystem = follows;
}

bool GetPointerFollowsSystem()
{
    return sFollowsSystem;
}

bool ScreenToClient(HWND window, POINT* point)
{
    return OffsetByWindowOrigin(window, point, -1);
}

bool ClientToScreen(HWND window, POINT* point)
{
    return OffsetByWindowOrigin(window, point, 1);
}

int ShowCursor(bool show)
{
    sDisplayCount += show ? 1 : -1;
    backend::ApplyCursorVisibility();
    return sDisplayCount;
}

namespace backend
{
void SetCursorScreenPosition(int x, int y)
{
    if (sFollowsSystem)
        sPosition = POINT{x, y};
}

void ApplyCursorVisibility()
{
    if (IsVideoStarted())
        SDL_ShowCursor(sDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}
} // namespace backend
} // namespace win32
