/*
 * Implements window classes, windows and device contexts in the Win32 shape on top of SDL windows.
 * A class must be registered before a window can name it; creation stores an SDL window in a table
 * under a fresh handle, and later calls look that handle up before touching SDL. The public calls
 * mostly report a bad handle through the thread's last error, while the backend queries answer
 * null, zero or false quietly. One variable serves as both foreground and focus window, and the
 * tables have no lock.
 */
#include "platform/win32/Win32Window.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Text.h"

#include <map>
#include <string>

namespace win32
{
namespace
{
struct ClassRecord
{
    ATOM mAtom = 0;
    UINT mStyle = 0;
    WNDPROC mProcedure = nullptr;
};

// Holds the class by name, not by pointer, so style and procedure are looked up in sClasses when
// asked for. The SDL window lives until DestroyWindow ends it.
struct WindowRecord
{
    SDL_Window* mSdlWindow = nullptr;
    std::u16string mClassName;
    HWND mParent = nullptr;
    backend::SurfaceFormat mSurface;
};

std::map<std::u16string, ClassRecord> sClasses;
// Keyed by handle value; handle values count up and are never reused.
std::map<uintptr_t, WindowRecord> sWindows;
// Starts above zero, so a null handle never matches an entry and needs no test of its own.
uintptr_t sNextWindowId = 0x10;
ATOM sNextAtom = 0xC000;
// Set by the calls below and by SetForegroundState; either null or a window that was in the table
// when it was set, and cleared when that window is destroyed.
HWND sForeground = nullptr;

uintptr_t Key(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

// A window's device context shares its handle value; the types keep them apart.
HDC DcOf(HWND window)
{
    return reinterpret_cast<HDC>(Key(window));
}

// The pointer stays good while other windows come and go, since std::map does not move its
// entries, but not past the erasure of this one.
WindowRecord* Find(HWND window)
{
    const auto found = sWindows.find(Key(window));
    return found == sWindows.end() ? nullptr : &found->second;
}

WindowRecord* FindOrFail(HWND window)
{
    WindowRecord* record = Find(window);
    if (!record)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return record;
}

void Debug(const std::string& line)
{
    OutputDebugString((line + "\n").c_str());
}
} // namespace

ATOM RegisterClassEx(const WNDCLASSEX* windowClass)
{
    // A class name given as a number is refused here, before the string is built, because building
    // it would read memory at that small address.
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
        !windowClass->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string name(windowClass->lpszClassName);
    if (sClasses.count(name))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassRecord record;
    record.mAtom = sNextAtom++;
    record.mStyle = windowClass->style;
    record.mProcedure = windowClass->lpfnWndProc;
    // The name is the only key: the atom is returned but CreateWindowEx does not accept it in
    // place of the name.
    sClasses[name] = record;
    return record.mAtom;
}

bool UnregisterClass(const char16_t* className, HINSTANCE)
{
    if (!className || IS_INTRESOURCE(className) || !sClasses.count(className))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    // A class in use must stay, since its windows find their procedure through it by name.
    for (const auto& [key, window] : sWindows)
    {
        if (window.mClassName == className)
        {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return false;
        }
    }
    sClasses.erase(className);
    return true;
}

// Checks the arguments before starting video, and makes the record only once SDL has a window, so
// a failed call leaves no handle behind. No message is sent to the window procedure from here.
HWND CreateWindowEx(DWORD, const char16_t* className, const char16_t* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU, HINSTANCE, void*)
{
    if (!className || IS_INTRESOURCE(className) || !sClasses.count(className))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if (width <= 0 || height <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!backend::EnsureVideo())
    {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }

    const backend::SurfaceFormat surface = backend::GetNextWindowSurface();
    // SDL reads the OpenGL attributes when it creates the window, so they have to be set before
    // SDL_CreateWindow.
    backend::ApplySurfaceAttributes(surface);

    // Every window starts hidden, whatever its style says; ShowWindow reveals it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    SDL_DisplayMode fullscreenMode{};
    const bool popup = (style & WS_POPUP) != 0;
    // Only a popup can go full screen, and only if a mode is pending for the display at its
    // position. The pending mode is not even asked for with other styles.
    const bool fullscreen = popup && backend::GetPendingFullscreenMode(backend::DisplayIndexAt(x, y), &fullscreenMode);
    if (popup)
        flags |= SDL_WINDOW_BORDERLESS;

    const std::string utf8Title = title ? Utf16ToUtf8(title) : std::string();
    SDL_Window* sdlWindow = SDL_CreateWindow(utf8Title.c_str(), x, y, width, height, flags);
    if (!sdlWindow)
    {
        Debug(std::string("SDL could not make the window: ") + SDL_GetError());
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (fullscreen)
    {
        // The mode is set first because SDL uses it on entering full screen. If the switch fails,
        // that is only logged and the window is still returned.
        SDL_SetWindowDisplayMode(sdlWindow, &fullscreenMode);
        if (SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0)
            Debug(std::string("SDL could not make the window full screen: ") + SDL_GetError());
    }

    const HWND window = reinterpret_cast<HWND>(sNextWindowId++);
    WindowRecord& record = sWindows[Key(window)];
    record.mSdlWindow = sdlWindow;
    record.mClassName = className;
    // An unknown parent is dropped without failing the call, so the child simply becomes a window
    // without a parent.
    record.mParent = Find(parent) ? parent : nullptr;
    // Keeps the format requested at creation, which GetWindowSurface returns even after the next
    // window's format has changed.
    record.mSurface = surface;
    return window;
}

bool DestroyWindow(HWND window)
{
    WindowRecord* record = FindOrFail(window);
    if (!record)
        return false;
    SDL_DestroyWindow(record->mSdlWindow);
    // Ends the life of record, so it must not be used below this point. The handle number stays
    // retired.
    sWindows.erase(Key(window));
    backend::ForgetMessagesFor(window);
    if (sForeground == window)
        sForeground = nullptr;
    // Children are not destroyed with their parent; they lose the link, so GetParent does not
    // return a dead handle.
    for (auto& [key, other] : sWindows)
    {
        if (other.mParent == window)
            other.mParent = nullptr;
    }
    return true;
}

bool IsWindow(HWND window)
{
    return Find(window) != nullptr;
}

HWND GetParent(HWND window)
{
    const WindowRecord* record = FindOrFail(window);
    return record ? record->mParent : nullptr;
}

bool ShowWindow(HWND window, int command)
{
    WindowRecord* record = FindOrFail(window);
    if (!record)
        return false;
    // Read before the change, because the result is the earlier visibility. False therefore also
    // means the window was hidden, not just that the handle was bad.
    const bool wasVisible = (SDL_GetWindowFlags(record->mSdlWindow) & SDL_WINDOW_SHOWN) != 0;
    // Every command other than SW_HIDE just shows the window; minimising and maximising are not
    // told apart.
    if (command == SW_HIDE)
        SDL_HideWindow(record->mSdlWindow);
    else
        SDL_ShowWindow(record->mSdlWindow);
    return wasVisible;
}

bool SetForegroundWindow(HWND window)
{
    WindowRecord* record = FindOrFail(window);
    if (!record)
        return false;
    SDL_RaiseWindow(record->mSdlWindow);
    // Recorded at once, without waiting for the window system to confirm; SetForegroundState can
    // correct it later.
    sForeground = window;
    return true;
}

HWND GetForegroundWindow()
{
    return sForeground;
}

HWND SetFocus(HWND window)
{
    // Null is returned both for a bad handle and when no window had the focus before; only the
    // first sets the last error.
    const HWND previous = sForeground;
    WindowRecord* record = FindOrFail(window);
    if (!record)
        return nullptr;
    // Refused by SDL while the window is not mapped yet; the focus event follows when it is.
    SDL_SetWindowInputFocus(record->mSdlWindow);
    sForeground = window;
    return previous;
}

bool GetClientRect(HWND window, RECT* outRect)
{
    WindowRecord* record = FindOrFail(window);
    if (!record || !outRect)
        return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(record->mSdlWindow, &width, &height);
    *outRect = RECT{0, 0, width, height};
    return true;
}

// Leaves the rectangle as it is: CreateWindowEx passes its size to SDL as the client size, so no
// frame needs adding.
bool AdjustWindowRectEx(RECT* rect, DWORD, bool, DWORD)
{
    if (!rect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

HDC GetDC(HWND window)
{
    return FindOrFail(window) ? DcOf(window) : nullptr;
}

// Nothing is counted or freed, as a context is only the window's handle in another type. The call
// just checks that the two belong together and the window still exists.
int ReleaseDC(HWND window, HDC deviceContext)
{
    if (!Find(window) || DcOf(window) != deviceContext)
    {
        SetLastError(ERROR_DC_NOT_FOUND);
        return 0;
    }
    return 1;
}

// Gives null for a context whose window has been destroyed, without setting the last error.
HWND WindowFromDC(HDC deviceContext)
{
    const HWND window = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(deviceContext));
    return Find(window) ? window : nullptr;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    // Closing destroys the window by default, so a procedure that wants to keep it open must not
    // pass WM_CLOSE on. Other messages have no effect and answer 0.
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

// There are no icon resources here, so every request fails and callers have to cope with null.
HICON LoadIcon(HINSTANCE, const char16_t*)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace backend
{
bool GetWindowSurface(HWND window, SurfaceFormat* outFormat)
{
    const WindowRecord* record = Find(window);
    if (!record || !outFormat)
        return false;
    *outFormat = record->mSurface;
    return true;
}

SDL_Window* GetSdlWindow(HWND window)
{
    const WindowRecord* record = Find(window);
    return record ? record->mSdlWindow : nullptr;
}

// Translates SDL's own window number, as carried by its events, to a handle by scanning the table;
// null when no listed window has it.
HWND FindWindowBySdlId(uint32_t sdlWindowId)
{
    for (const auto& [key, record] : sWindows)
    {
        if (SDL_GetWindowID(record.mSdlWindow) == sdlWindowId)
            return reinterpret_cast<HWND>(key);
    }
    return nullptr;
}

UINT GetClassStyle(HWND window)
{
    const WindowRecord* record = Find(window);
    if (!record)
        return 0;
    // Goes from window to class name to class record, the same path GetWindowProcedure takes.
    const auto found = sClasses.find(record->mClassName);
    return found == sClasses.end() ? 0 : found->second.mStyle;
}

WNDPROC GetWindowProcedure(HWND window)
{
    const WindowRecord* record = Find(window);
    if (!record)
        return nullptr;
    const auto found = sClasses.find(record->mClassName);
    return found == sClasses.end() ? nullptr : found->second.mProcedure;
}

void SetForegroundState(HWND window)
{
    // An unknown or null handle clears the state, so this also serves to record that no window is
    // in front.
    sForeground = Find(window) ? window : nullptr;
}

HWND GetFocusState()
{
    return sForeground;
}

// A negative index means all displays. Windows return to windowed mode but keep their records and
// handles.
void LeaveFullscreen(int displayIndex)
{
    for (auto& [key, record] : sWindows)
    {
        // SDL's desktop full-screen flag includes this bit, so both kinds of full screen match.
        if ((SDL_GetWindowFlags(record.mSdlWindow) & SDL_WINDOW_FULLSCREEN) &&
            (displayIndex < 0 || SDL_GetWindowDisplayIndex(record.mSdlWindow) == displayIndex))
            SDL_SetWindowFullscreen(record.mSdlWindow, 0);
    }
}
} // namespace backend
} // namespace win32
