#pragma once
// The engine's log ("log.txt" in the working folder) and the assertion convention.
// Main thread only. Every message is on disk (flushed) when LogMessage returns, and a copy
// goes to the debugger output (standard error here), always ending with a newline.

#include <cstdarg>

// Verbose lines are written only at a level above 0 or 1; nothing sets it, so they never appear.
extern int gLogLevel;

// printf-style; the text is written unchanged (no newline added) to log.txt.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogMessageV(const char* format, va_list args);

// Closes log.txt; the next message reopens it for appending after a new dashes-and-date line.
void CloseLog();

// Formats into a 2048-byte buffer and sends it to the debugger output only (no newline added).
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Message-box helpers (defined with the window layer, which owns message boxes).
void ShowDebugMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowAssertMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a text to the debugger output as it stands.
void OutputDebugText(const char* text);

// Logs "ASRT: '%s', %s line %d\n"; assertions never stop the program.
void LogAssertFailure(const char* conditionText, const char* file, int line);

// A failed condition is logged with its source text and execution goes on.
#define WASSERT(cond) \
    do { if (!(cond)) LogAssertFailure(#cond, __FILE__, __LINE__); } while (0)

// The same, logging a fixed condition text (the text the log has always shown for this check).
#define WASSERT_TEXT(cond, text) \
    do { if (!(cond)) LogAssertFailure(text, __FILE__, __LINE__); } while (0)
