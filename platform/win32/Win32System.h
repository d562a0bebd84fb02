#pragma once
// Small process-wide services: the thread's last error, sleeping, the debugger output, the
// module handle, and whether the program runs headless (VESK_HEADLESS=1: tests and CI).

#include "platform/win32/Win32Types.h"

namespace win32
{
// The error code of the last failed call on this thread (ERROR_... values).
DWORD GetLastError();
void SetLastError(DWORD error);

// Suspends the calling thread for at least `milliseconds`.
void Sleep(DWORD milliseconds);

// The debugger output of this platform is standard error; the text is written as it stands.
void OutputDebugString(const char* text);

// The program's module handle: a fixed token, never null. Only a null name (this module) is
// known; any other name answers null with ERROR_INVALID_PARAMETER.
HINSTANCE GetModuleHandle(const char16_t* moduleName);

// True when the environment variable VESK_HEADLESS is "1": nothing may wait for a person.
bool IsHeadless();
} // namespace win32
