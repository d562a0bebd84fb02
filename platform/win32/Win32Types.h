#pragma once
// The value types and handles of the window stand-in, shaped like the Win32 ones the engine's
// window code was written against. Handles are opaque tokens: never dereferenced, always looked
// up, so a stale handle is refused instead of touching freed memory.

#include <cstdint>

namespace win32
{
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;

struct HWND__;
struct HDC__;
struct HINSTANCE__;
struct HMONITOR__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HMENU__;
using HWND = HWND__*;
using HDC = HDC__*;
using HINSTANCE = HINSTANCE__*;
using HMONITOR = HMONITOR__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HBRUSH = HBRUSH__*;
using HMENU = HMENU__*;

struct POINT
{
    int32_t x = 0;
    int32_t y = 0;
};

struct RECT
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

constexpr WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr uintptr_t MAKELONG(WORD low, WORD high)
{
    return static_cast<uintptr_t>(low) | (static_cast<uintptr_t>(high) << 16);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(MAKELONG(low, high)); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }

// Resource names given by number.
inline const char16_t* MAKEINTRESOURCE(uint16_t id)
{
    return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const char16_t* name)
{
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// Error codes that GetLastError reports for the stand-in's failures.
enum : DWORD
{
    ERROR_SUCCESS = 0,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_CALL_NOT_IMPLEMENTED = 120,
    ERROR_INVALID_WINDOW_HANDLE = 1400,
    ERROR_CLASS_ALREADY_EXISTS = 1410,
    ERROR_CLASS_DOES_NOT_EXIST = 1411,
    ERROR_CLASS_HAS_WINDOWS = 1412,
    ERROR_DC_NOT_FOUND = 1425,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
    ERROR_INVALID_PIXEL_FORMAT = 2000,
};
} // namespace win32
