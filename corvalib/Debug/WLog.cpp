/*
 * Writes each log message twice, to a file opened on the first message and to standard error. The
 * variadic LogMessage only packs its arguments for LogMessageV, which opens the file when none is
 * open and goes on with standard error alone when that fails.
 */
#include "corvalib/Debug/WLog.h"

#include <cstdio>
#include <ctime>

int gLogLevel = 0;

namespace
{
constexpr const char* kLogFileName = "log.txt";
constexpr int kDebugBufferSize = 2048;

FILE* sLogFile = nullptr;
bool sLogOpenedThisRun = false;

void OpenLogFile()
{
    // The first opening in a run empties the file; later ones append to it.
    sLogFile = std::fopen(kLogFileName, sLogOpenedThisRun ? "a+" : "w");
    sLogOpenedThisRun = true;
    if (!sLogFile)
        return;

    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1))
        return;
    char stamp[64];
    struct tm local;
    if (localtime_r(&now, &local) && asctime_r(&local, stamp))
        std::fprintf(sLogFile, "--------------------------------------%s", stamp);
}
} // namespace

void OutputDebugText(const char* text)
{
    std::fputs(text, stderr);
}

void LogMessageV(const char* format, va_list args)
{
    if (!sLogFile)
        OpenLogFile();

    va_list copy;
    // vfprintf uses up args, so the second formatting needs its own copy.
    va_copy(copy, args);
    if (sLogFile)
    {
        std::vfprintf(sLogFile, format, args);
        std::fflush(sLogFile);
    }

    char buffer[kDebugBufferSize];
    int length = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        length = 0;
    // vsnprintf returns the full length even when it cuts: 3000 becomes 2047 here. Unless the cut
    // text happens to end in a newline, one then goes to index 2046 and the terminator to 2047.
    if (length > kDebugBufferSize - 1)
        length = kDebugBufferSize - 1;
    if (length == 0 || buffer[length - 1] != '\n')
    {
        // Keep room for the newline: a cut message loses its last character instead.
        if (length == kDebugBufferSize - 1)
            --length;
        buffer[length++] = '\n';
        buffer[length] = '\0';
    }
    OutputDebugText(buffer);
}

void LogMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogMessageV(format, args);
    va_end(args);
}

void CloseLog()
{
    if (sLogFile)
    {
        std::fclose(sLogFile);
        sLogFile = nullptr;
    }
}

void DebugPrint(const char* format, ...)
{
    char buffer[kDebugBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    OutputDebugText(buffer);
}

void LogAssertFailure(const char* conditionText, const char* file, int line)
{
    LogMessage("ASRT: '%s', %s line %d\n", conditionText, file, line);
}
