/*
 * Answers Win32's display queries from SDL's display list and remembers the modes asked for.
 * Device names, monitor handles and SDL display indices are three forms of one number, converted
 * by DeviceNameOf, DisplayIndexOf and GetMonitorInfo. ChangeDisplaySettingsEx only notes a mode in
 * sPendingModes; GetPendingFullscreenMode hands it out when a full-screen window needs it. The
 * queries start SDL's video on demand through DisplayCount, while the two backend functions do
 * not.
 */
#include "platform/win32/Win32Display.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Window.h"

#include <map>
#include <string>

namespace win32
{
namespace
{
// Keyed by SDL display index; a display without an entry has no mode change pending.
std::map<int, SDL_DisplayMode> sPendingModes;

// 0 when video cannot start, so the callers' index checks fail and no display is looked up.
int DisplayCount()
{
    return backend::EnsureVideo() ? SDL_GetNumVideoDisplays() : 0;
}

// Cuts the text to N - 1 units to leave room for the terminator: a 32-unit DeviceName holds at
// most 31.
template <size_t N>
void CopyText(char16_t (&out)[N], std::u16string_view text)
{
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(out, length);
    out[length] = u'\0';
}

std::u16string DeviceNameOf(int displayIndex)
{
    return u"\\\\.\\DISPLAY" + Utf8ToUtf16(std::to_string(displayIndex + 1));
}

// -1 for an unknown name; the first display for a null name.
int DisplayIndexOf(const char16_t* deviceName)
{
    const int count = DisplayCount();
    if (!deviceName)
        return count > 0 ? 0 : -1;
    for (int i = 0; i < count; ++i)
    {
        if (DeviceNameOf(i) == deviceName)
            return i;
    }
    return -1;
}

// Pixels of 24 colour bits are stored in 32, as the desktop reports them.
DWORD BitsPerPixel(Uint32 format)
{
    // A format with 24 colour bits in 4 bytes gives 32; a 565 format in 2 bytes gives 16.
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : SDL_BITSPERPIXEL(format);
}

void FillMode(const SDL_DisplayMode& mode, DEVMODE* out)
{
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    out->dmBitsPerPel = BitsPerPixel(mode.format);
    out->dmPelsWidth = static_cast<DWORD>(mode.w);
    out->dmPelsHeight = static_cast<DWORD>(mode.h);
    out->dmDisplayFrequency = static_cast<DWORD>(mode.refresh_rate);
}

// Compares only the fields flagged in dmFields, so a request with no flags matches the first mode
// listed.
bool ModeMatches(const SDL_DisplayMode& candidate, const DEVMODE& wanted)
{
    if ((wanted.dmFields & DM_PELSWIDTH) && static_cast<DWORD>(candidate.w) != wanted.dmPelsWidth)
        return false;
    if ((wanted.dmFields & DM_PELSHEIGHT) && static_cast<DWORD>(candidate.h) != wanted.dmPelsHeight)
        return false;
    if ((wanted.dmFields & DM_BITSPERPEL) && BitsPerPixel(candidate.format) != wanted.dmBitsPerPel)
        return false;
    if ((wanted.dmFields & DM_DISPLAYFREQUENCY) && static_cast<DWORD>(candidate.refresh_rate) != wanted.dmDisplayFrequency)
        return false;
    return true;
}

} // namespace

bool EnumDisplayDevices(const char16_t* device, DWORD index, DISPLAY_DEVICE* outDevice, DWORD)
{
    if (device || !outDevice || static_cast<int>(index) >= DisplayCount())
        return false;
    const int display = static_cast<int>(index);
    *outDevice = DISPLAY_DEVICE{};
    CopyText(outDevice->DeviceName, DeviceNameOf(display));
    const char* name = SDL_GetDisplayName(display);
    CopyText(outDevice->DeviceString, Utf8ToUtf16(name ? name : "SDL display"));
    outDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (display == 0 ? DWORD{DISPLAY_DEVICE_PRIMARY_DEVICE} : DWORD{0});
    return true;
}

bool EnumDisplayMonitors(HDC, const RECT*, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return false;
    const int count = DisplayCount();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(i, &bounds);
        RECT rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        // The handle is the index plus 1, so the first display does not become a null handle. A
        // callback answering false ends the loop, but the result is still true.
        if (!callback(reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1)), nullptr, &rect, data))
            break;
    }
    return true;
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEX* outInfo)
{
    // Undoes the + 1 of EnumDisplayMonitors; a null handle gives -1 and is refused below.
    const int display = static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1;
    if (!outInfo || display < 0 || display >= DisplayCount())
        return false;
    SDL_Rect bounds{};
    SDL_Rect usable{};
    SDL_GetDisplayBounds(display, &bounds);
    // When SDL cannot tell the usable area, the work area is the whole monitor.
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        usable = bounds;
    *outInfo = MONITORINFOEX{};
    // Right and bottom lie one past the last pixel: a 1920 wide monitor at x = 1920 spans 1920 to
    // 3840.
    outInfo->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    outInfo->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    outInfo->dwFlags = display == 0 ? 1 : 0;
    CopyText(outInfo->szDevice, DeviceNameOf(display));
    return true;
}

bool EnumDisplaySettings(const char16_t* deviceName, DWORD modeIndex, DEVMODE* outMode)
{
    const int display = DisplayIndexOf(deviceName);
    if (display < 0 || !outMode)
        return false;
    SDL_DisplayMode mode{};
    if (modeIndex == ENUM_CURRENT_SETTINGS)
    {
        if (SDL_GetCurrentDisplayMode(display, &mode) != 0)
            return false;
    }
    else if (static_cast<int>(modeIndex) >= SDL_GetNumDisplayModes(display) ||
             SDL_GetDisplayMode(display, static_cast<int>(modeIndex), &mode) != 0)
    {
        return false;
    }
    FillMode(mode, outMode);
    return true;
}

int32_t ChangeDisplaySettingsEx(const char16_t* deviceName, const DEVMODE* mode, HWND, DWORD, void*)
{
    if (!mode)
    {
        // Here a null name means every display (-1), unlike in DisplayIndexOf, where it means the
        // first.
        const int display = deviceName ? DisplayIndexOf(deviceName) : -1;
        if (display < 0)
            sPendingModes.clear();
        else
            sPendingModes.erase(display);
        // Before video runs there is no full-screen window to bring back.
        if (backend::IsVideoStarted())
            backend::LeaveFullscreen(display);
        return DISP_CHANGE_SUCCESSFUL;
    }
    const int display = DisplayIndexOf(deviceName);
    if (display < 0)
        return DISP_CHANGE_BADPARAM;
    const int count = SDL_GetNumDisplayModes(display);
    // SDL lists modes of one size with more colours first and then higher refresh rates, so a
    // request naming only a size takes the first of these. The complete SDL mode is kept, not the
    // request.
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode candidate{};
        if (SDL_GetDisplayMode(display, i, &candidate) == 0 && ModeMatches(candidate, *mode))
        {
            sPendingModes[display] = candidate;
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_BADMODE;
}

int32_t ChangeDisplaySettings(const DEVMODE* mode, DWORD flags)
{
    return ChangeDisplaySettingsEx(nullptr, mode, nullptr, flags, nullptr);
}

int GetDeviceCaps(HDC deviceContext, int index)
{
    if (index != BITSPIXEL || DisplayCount() <= 0)
        return 0;
    // A context with no live window, or a window SDL cannot place, counts as being on the first
    // display.
    SDL_Window* sdlWindow = backend::GetSdlWindow(WindowFromDC(deviceContext));
    int display = sdlWindow ? SDL_GetWindowDisplayIndex(sdlWindow) : 0;
    if (display < 0)
        display = 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return static_cast<int>(BitsPerPixel(mode.format));
}

namespace backend
{
bool GetPendingFullscreenMode(int displayIndex, SDL_DisplayMode* outMode)
{
    const auto found = sPendingModes.find(displayIndex);
    if (found == sPendingModes.end() || !outMode)
        return false;
    *outMode = found->second;
    return true;
}

// The right and bottom edges do not belong to a display: with two 1920 wide ones side by side, x =
// 1920 is on the second.
int DisplayIndexAt(int x, int y)
{
    if (!IsVideoStarted())
        return 0;
    const SDL_Point point{x, y};
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds))
            return i;
    }
    return 0;
}
} // namespace backend
} // namespace win32
