#pragma once
// The updater's log: the list box of the main dialog, the standard error (the debugger output)
// and patcherlog.txt. The file is written in binary with CRLF line ends, so that appending to
// the last line can step back over exactly its 2-byte line end.
//
// Any thread may call these (the workers do); control updates reach the dialog in order through
// its queue, and file writes are serialised.

#include <cstdint>
#include <string>
#include <string_view>

// Creates (truncates) the log file; false when it cannot (logging then goes on without it).
bool OpenPatcherLog(const std::string& path);
void ClosePatcherLog();
// A line for the file alone.
void WritePatcherLogFileLine(std::string_view text);

// A new last line.
void AddLogLine(std::string_view text);
// Text added to the last line (list box and file; not to the standard error).
void AppendLogLine(std::string_view text);
// The smoothed download speed into the speed text: the average with the last value shown
// (starting at 0), as "%.02f KB/s", or "%.02f MB/s" from 1000 KB/s on.
void ShowSpeed(float kilobytesPerSecond);
// "done/total" into the counter and done/total in percent into the bar (100 when total is 0).
void ShowProgress(int64_t done, int64_t total);
// Draws the user's attention when the dialog is not in front. The dialog's thread.
void FlashIfInactive();

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
