/*
 * Thin wrappers over the C++ library and the environment, sharing nothing but a per-thread error
 * code.
 */
#include "platform/win32/Win32System.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace win32
{
namespace
{
// Successful calls here do not reset it, so it means something only after a call has reported
// failure.
thread_local DWORD tLastError = ERROR_SUCCESS;

// Any non-null value serves: the handle is compared, never followed.
HINSTANCE const kModuleHandle = reinterpret_cast<HINSTANCE>(uintptr_t{0x400000});
} // namespace

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD error)
{
    tLastError = error;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void OutputDebugString(const char* text)
{
    if (text)
        std::fputs(text, stderr);
}

HINSTANCE GetModuleHandle(const char16_t* moduleName)
{
    if (moduleName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return kModuleHandle;
}

bool IsHeadless()
{
    const char* value = std::getenv("VESK_HEADLESS");
    // The match is exact: unset, empty, "true" or "01" all count as not headless.
    return value && std::strcmp(value, "1") == 0;
}
} // namespace win32
