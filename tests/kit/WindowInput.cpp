#include "tests/kit/WindowInput.h"

#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32Events.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32Messages.h"

#include <SDL.h>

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
    if (!win32::GetPointerFollowsSystem() || !win32::backend::IsVideoStarted())
        return;
    // The X server reports the warp later, behind the motions of earlier moves, and the program
    // reads the pointer from those reports: wait (a second at most) until the report of this one
    // is in the event queue, so the next frame ends with the pointer here whatever the load.
    const uint32_t start = SDL_GetTicks();
    int x = -1;
    int y = -1;
    do
    {
        SDL_PumpEvents();
        SDL_GetMouseState(&x, &y);
        if (x == pixelX && y == pixelY)
            return;
        SDL_Delay(1);
    } while (SDL_GetTicks() - start < 1000);
}

void WindowFocusKeeper::Update()
{
    if (!IsWindowActive())
        win32::SetFocus(GetMainWindow());
}
