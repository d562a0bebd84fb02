// The two message-box helpers of the log (declared in WLog.h).

#include "corvalib/Debug/WLog.h"

#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32MessageBox.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr int kMessageBufferSize = 2048;
} // namespace

void ShowDebugMessage(const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The game hides the system cursor and draws its own; the box needs the system one.
    win32::ShowCursor(true);
    win32::MessageBox(nullptr, text, "Debug Message", win32::MB_OK | win32::MB_ICONINFORMATION);
    win32::ShowCursor(false);
}

void ShowAssertMessage(const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    win32::MessageBox(nullptr, text, "Assertion Failed", win32::MB_OK | win32::MB_ICONERROR);
}
