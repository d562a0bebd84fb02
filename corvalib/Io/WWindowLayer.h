#pragma once
// The one window with its OpenGL context, the window procedure and the frame loop that drives
// the application on the main thread. Main thread only.
//
// Start-up: the application calls SetupWindow, then RunMainLoop runs frames until gAppDone.
// Ending: WM_CLOSE (or the application's quit) calls QuitApplication, which sets gAppDone and
// destroys the window at once; a WM_QUIT taken from the queue does the same. gAppDone never
// returns to false.

#include "platform/win32/Win32Types.h"

class WApplication;

// Filled during window creation.
struct WWindowInfo
{
    win32::HINSTANCE mInstance = nullptr;       // the module; the application loads its cursors from it
    char16_t mAdapterDescription[128] = {};     // the display adapter in use, terminated
};

extern WWindowInfo gWindowInfo;
// The application the frame loop calls; set by SetupWindow.
extern WApplication* gWindowApp;
// Once true the frame loop ends. Set only by QuitApplication and by the arrival of WM_QUIT.
extern bool gAppDone;

// Creates the window and context for `app` (a window already there is killed first) or ends the
// process: exit code -9 when the window cannot be made (after a "SETUP ERROR" box), -11 for the
// "GDI Generic" software renderer, -10 when the OpenGL version check fails.
void SetupWindow(int width, int height, int refreshRate, WApplication* app, const char16_t* title, bool fullScreen,
                 int samples, int adapterIndex);
// False after an "ERROR" box naming the step that failed. With `samples` above 0 and a multisample
// format found, the window is made a second time with that format.
bool CreateGLWindow(const char16_t* title, int width, int height, int colourBits, int refreshRate, bool fullScreen,
                    int samples, int adapterIndex);
// Releases context, device context, window and class; restores the desktop mode after full
// screen. A failed step shows its "SHUTDOWN ERROR" box and the others still run.
void KillGLWindow();

// Repeats RunFrame while gAppDone is false.
void RunMainLoop();
// One frame: notes a change of the foreground, draws (when the viewport is not empty), then
// dispatches every queued message; once the queue is empty, the application's ProcessEvents
// and Update run. A frame that ends the application draws no more and updates nothing. Then
// sleeps 1 ms. May be called from inside a frame (a modal dialog's loop).
void RunFrame();
// Asserts "gAppDone == false", sets gAppDone, then KillGLWindow.
void QuitApplication();

// The procedure of the window class.
win32::LRESULT WndProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
// Both Control press counts back to 0 (keyboard player 0), as at start-up.
void ResetKeyboardPlayerCounts();
// Drops every queued keyboard message (WM_KEYDOWN to 0x108), then every mouse message.
void FlushInputMessages();
// Presents the frame (the draw device's end of frame).
void SwapGLBuffers();

win32::HWND GetMainWindow();
// True only when the full-screen mode switch succeeded.
bool IsFullscreen();
// Whether the window was the foreground window at the start of the last frame.
bool IsWindowActive();
// 0 <= x < client width and 0 <= y < client height; false without a window.
bool IsPointInWindow(int x, int y);

// Whole-word search of `name` in the window system's extension string of the current context
// (the OpenGL extension string when there is none); false, after "both extension strings were
// null!\n", when neither exists.
bool IsWGLExtensionSupported(const char* name);
// Whether `name` appears in the blank-separated `list` as a whole word: at the start or after a
// blank, and followed by a blank or the end. An empty name is never found.
bool ExtensionListHasName(const char* list, const char* name);

// The rectangle of the monitor showing adapter `adapterIndex` (adapter 0 when there is no such
// adapter or it is not on the desktop); (0, 0, 0, 0) when no monitor matches. Copies the
// adapter's description into gWindowInfo.
void GetAdapterMonitorRect(int adapterIndex, int* outTop, int* outLeft, int* outWidth, int* outHeight);

// Steps of window creation.
void LogGLInfo();
// Logs each blank-separated name as "  %s\n", cut to 255 characters.
void LogExtensionList(const char* list);
// Tells the render state the window size (a height of 0 counts as 1) when a context exists.
void ReSizeGLScene(int width, int height);
void InitGLState();
// Asks for a multisample pixel format with `samples` samples; remembers it for every later window.
bool ChooseMultisampleFormat(int samples);
// Forgets the multisample format found, which every later window takes otherwise. The program
// never calls it; a test process making windows with and without samples does.
void ForgetMultisampleFormat();
// Switches the adapter to the mode for full screen (60 Hz at most unless `refreshRate` says
// otherwise); false when the adapter has no such mode.
bool ChangeDisplayMode(int width, int height, int bits, int refreshRate, int adapterIndex);
