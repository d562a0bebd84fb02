#pragma once
// Display adapters, monitors and display modes, over SDL's displays: adapter i and monitor i are
// SDL display i, and a monitor's device name equals its adapter's ("\\.\DISPLAY1" for the first).
// Changing the mode does not touch the desktop at once: a full-screen (WS_POPUP) window made on
// that display afterwards takes the mode, and restoring the mode takes its windows out of full
// screen again.

#include "platform/win32/Win32Types.h"

namespace win32
{
enum : DWORD
{
    DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001,
    DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004,
};

struct DISPLAY_DEVICE
{
    DWORD cb = sizeof(DISPLAY_DEVICE);
    char16_t DeviceName[32] = {};
    char16_t DeviceString[128] = {};  // the adapter's description
    DWORD StateFlags = 0;
    char16_t DeviceID[128] = {};
    char16_t DeviceKey[128] = {};
};

struct MONITORINFOEX
{
    DWORD cbSize = sizeof(MONITORINFOEX);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
    char16_t szDevice[32] = {};
};

enum : DWORD
{
    DM_BITSPERPEL = 0x00040000,
    DM_PELSWIDTH = 0x00080000,
    DM_PELSHEIGHT = 0x00100000,
    DM_DISPLAYFREQUENCY = 0x00400000,
};

struct DEVMODE
{
    WORD dmSize = sizeof(DEVMODE);
    DWORD dmFields = 0;           // which of the fields below count (DM_...)
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;  // Hz; 0 when the display does not tell
};

constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

enum : DWORD
{
    CDS_FULLSCREEN = 0x00000004,
};

enum : int32_t
{
    DISP_CHANGE_SUCCESSFUL = 0,
    DISP_CHANGE_FAILED = -1,
    DISP_CHANGE_BADMODE = -2,
    DISP_CHANGE_BADPARAM = -5,
};

// GetDeviceCaps index.
enum : int
{
    BITSPIXEL = 12,
};

using MONITORENUMPROC = bool (*)(HMONITOR monitor, HDC deviceContext, RECT* monitorRect, LPARAM data);

// Adapter `index` (0 first); `device` must be null. False past the last adapter.
bool EnumDisplayDevices(const char16_t* device, DWORD index, DISPLAY_DEVICE* outDevice, DWORD flags);
// Calls `callback` for each monitor in order until it answers false.
bool EnumDisplayMonitors(HDC deviceContext, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEX* outInfo);
// Mode `modeIndex` of the named adapter (null: the first), or its current mode for
// ENUM_CURRENT_SETTINGS. False past the last mode or for an unknown adapter.
bool EnumDisplaySettings(const char16_t* deviceName, DWORD modeIndex, DEVMODE* outMode);
// With a mode: DISP_CHANGE_SUCCESSFUL when the adapter has a mode of that size (and of those
// bits and that frequency, when their DM_ bits are set), else DISP_CHANGE_BADMODE. With a null
// mode: back to the desktop's own mode.
int32_t ChangeDisplaySettingsEx(const char16_t* deviceName, const DEVMODE* mode, HWND window, DWORD flags,
                                void* param);
int32_t ChangeDisplaySettings(const DEVMODE* mode, DWORD flags);
// BITSPIXEL: the bits per pixel of the current mode of the display that shows the context's window
// (the first display for a null context). 0 for other indices.
int GetDeviceCaps(HDC deviceContext, int index);
} // namespace win32
