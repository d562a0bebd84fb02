/*
 * Formats printf-style messages for the log and splits paths at their last separator. The three
 * reports and FormatString each open and close their own argument list and share FormatV for the
 * text; the reports differ only in the prefix they log.
 */
#include "source/graphics/IdvReport.h"

#include "corvalib/Debug/WLog.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr size_t kReportBufferSize = 4096;

std::string FormatV(const char* format, va_list args)
{
    char buffer[kReportBufferSize];
    // vsnprintf cuts a longer text at 4095 characters and ends it.
    const int written = std::vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    // A negative result means the formatting failed, and the buffer is then not used.
    return written < 0 ? std::string() : std::string(buffer);
}
} // namespace

void ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    // The finished text is passed as an argument, so a percent sign in it is not read as a format
    // again.
    LogMessage("\nERROR: %s\n", text.c_str());
}

void ReportWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LogMessage("WARNING: %s\n", text.c_str());
}

void ReportInternalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LogMessage("INTERNAL ERROR: %s\n", text.c_str());
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

std::string StripDirectory(std::string_view path, std::string_view separators)
{
    const size_t last = path.find_last_of(separators);
    // A path that ends in a separator gives an empty string.
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ExtractDirectory(std::string_view path, std::string_view separators)
{
    const size_t last = path.find_last_of(separators);
    // Keeping the separator lets the two halves rejoin exactly: "maps/a.txt" splits into "maps/"
    // and "a.txt".
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}
