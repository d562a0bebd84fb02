#pragma once
// The shader renderers' report lines in the log and their path helpers. Each report formats
// printf-style into a 4096-byte buffer (a longer text is cut to 4095 characters), then logs:
//     ReportError          "\nERROR: %s\n"
//     ReportWarning        "WARNING: %s\n"
//     ReportInternalError  "INTERNAL ERROR: %s\n"
// Main thread only.

#include <string>
#include <string_view>

void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportInternalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The part after the last of the separator characters (callers pass "/\\"), or the whole path.
std::string StripDirectory(std::string_view path, std::string_view separators = "/\\");
// The part up to and including the last separator, or empty.
std::string ExtractDirectory(std::string_view path, std::string_view separators = "/\\");
