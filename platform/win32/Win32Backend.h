#pragma once
// Internal to the platform stand-ins (win32 and wgl): how the Win32-shaped services share their
// SDL state. Nothing outside platform/ includes this header, so SDL stays behind it.

#include "platform/win32/Win32Types.h"
#include "platform/win32/Win32Window.h"

#include <SDL2/SDL.h>

namespace win32::backend
{
// Starts SDL's video (once; it runs until the process ends). False, with the reason on the
// debugger output, when no video driver starts.
bool EnsureVideo();
// Whether EnsureVideo has succeeded; nothing pumps SDL before that.
bool IsVideoStarted();

// The framebuffer a window is created with. The visual of an X11 window is fixed when the window
// is made, so the pixel-format stand-in chooses it for the next window instead of the current one.
struct SurfaceFormat
{
    int mColourBits = 24;  // red + green + blue
    int mAlphaBits = 0;
    int mDepthBits = 24;
    int mStencilBits = 8;
    bool mDoubleBuffer = true;
    int mSamples = 0;      // 0: no multisample buffer
    bool operator==(const SurfaceFormat&) const = default;
};
void SetNextWindowSurface(const SurfaceFormat& format);
SurfaceFormat GetNextWindowSurface();
// Sets SDL's framebuffer attributes to `format` (for the next SDL window made).
void ApplySurfaceAttributes(const SurfaceFormat& format);
// The format a live window was created with; false for a handle that is not a window.
bool GetWindowSurface(HWND window, SurfaceFormat* outFormat);

// Windows.
SDL_Window* GetSdlWindow(HWND window);           // null when not a live window
HWND FindWindowBySdlId(uint32_t sdlWindowId);    // null when none
UINT GetClassStyle(HWND window);                 // 0 when not a live window
WNDPROC GetWindowProcedure(HWND window);         // null when not a live window
void SetForegroundState(HWND window);            // the foreground (and focus) window, or null
HWND GetFocusState();

// Message queue: drops the messages waiting for a window that is being destroyed.
void ForgetMessagesFor(HWND window);

// Keyboard state (message-synchronised: applied when the message is taken from the queue).
void ApplyKeyChange(uint8_t specificKey, bool down);
void SetLockToggles(bool numLock, bool capsLock);

// Cursor: the pointer position in screen pixels, as the last SDL mouse event left it.
void SetCursorScreenPosition(int x, int y);
void ApplyCursorVisibility();

// Display modes asked for through ChangeDisplaySettings, per SDL display: a full-screen window
// made on that display takes it.
bool GetPendingFullscreenMode(int displayIndex, SDL_DisplayMode* outMode);
int DisplayIndexAt(int x, int y);  // 0 when no display holds the point
// Takes our full-screen windows on a display (-1: on every display) back to the desktop mode.
void LeaveFullscreen(int displayIndex);
} // namespace win32::backend
