#pragma once
// Input as a player's hands give it: messages posted to the main window's queue and the system
// pointer placed over the window, so every event takes the program's own road (window
// procedure, input handler poll, input dispatch). A pointer placed is read at the next frame's
// poll.

#include "corvalib/Utils/WCycleUpdater.h"
#include "platform/win32/Win32Types.h"

void PostWindowMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
// WM_KEYDOWN then WM_KEYUP of a virtual key.
void PressWindowKey(int virtualKey);
// The system pointer at the window's client pixel (x, y).
void PlacePointer(int pixelX, int pixelY);

// Without a window manager the X server moves the focus with the pointer; code that counts only
// in an active window (drags, edge scrolling) needs the focus kept. Gives the main window the
// focus back every frame while it lives.
class WindowFocusKeeper final : public WCycleUpdater
{
public:
    void Update() override;
};
