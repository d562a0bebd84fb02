#include "platform/win32/Win32Cursor.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"

namespace win32
{
namespace
{
POINT sPosition;
int sDisplayCount = 0;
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
    if (backend::IsVideoStarted())
        SDL_WarpMouseGlobal(x, y);
    sPosition = POINT{x, y};
    return true;
}

bool ScreenToClient(HWND window, POINT* point)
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
    point->x -= left;
    point->y -= top;
    return true;
}

bool ClientToScreen(HWND window, POINT* point)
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
    point->x += left;
    point->y += top;
    return true;
}

int ShowCursor(bool show)
{
    sDisplayCount += show ? 1 : -1;
    backend::ApplyCursorVisibility();
    return sDisplayCount;
}

HCURSOR LoadCursor(HINSTANCE, const char16_t*)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace backend
{
void SetCursorScreenPosition(int x, int y)
{
    sPosition = POINT{x, y};
}

void ApplyCursorVisibility()
{
    if (IsVideoStarted())
        SDL_ShowCursor(sDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}
} // namespace backend
} // namespace win32
