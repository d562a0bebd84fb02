/*
 * Sends messages to the places that can show them: the dialog's controls while gDlg is set, and
 * the log file while it is open; a missing one is skipped without an error. WriteFileLine does the
 * file writing for new and extended lines alike, under the mutex that opening and closing take
 * too. FormatText builds the counter text and serves other callers.
 */
#include "updater/PatcherLog.h"

#include "updater/CrelaydockDlg.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace
{
std::mutex gLogFileMutex;
FILE* gLogFile = nullptr;

void WriteFileLine(std::string_view text, bool appendToLast)
{
    const std::lock_guard lock(gLogFileMutex);
    if (gLogFile == nullptr)
    {
        return;
    }
    // After "abc" the file holds 5 bytes; appending "de" steps back to 3 and leaves "abcde" with
    // its line end. With fewer than 2 bytes there is no line to extend, and the text starts one.
    if (appendToLast && std::ftell(gLogFile) >= 2)
    {
        std::fseek(gLogFile, -2, SEEK_CUR);
    }
    std::fwrite(text.data(), 1, text.size(), gLogFile);
    std::fputs("\r\n", gLogFile);
    std::fflush(gLogFile);
}
} // namespace

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and the second pass reads
    // args.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
    {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

bool OpenPatcherLog(const std::string& path)
{
    const std::lock_guard lock(gLogFileMutex);
    if (gLogFile != nullptr)
    {
        std::fclose(gLogFile);
    }
    // On failure gLogFile becomes null, which also drops the pointer just closed above.
    gLogFile = std::fopen(path.c_str(), "wb");
    return gLogFile != nullptr;
}

void ClosePatcherLog()
{
    const std::lock_guard lock(gLogFileMutex);
    if (gLogFile != nullptr)
    {
        std::fclose(gLogFile);
        gLogFile = nullptr;
    }
}

void WritePatcherLogFileLine(std::string_view text)
{
    WriteFileLine(text, false);
}

void AddLogLine(std::string_view text)
{
    if (gDlg != nullptr)
    {
        gDlg->ListAddLine(kIdLogList, text);
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    WriteFileLine(text, false);
}

void AppendLogLine(std::string_view text)
{
    if (gDlg != nullptr)
    {
        gDlg->ListAppendToLast(kIdLogList, text);
    }
    WriteFileLine(text, true);
}

void ShowSpeed(float kilobytesPerSecond)
{
    if (gDlg != nullptr)
    {
        gDlg->ShowSpeedSample(kilobytesPerSecond);
    }
}

void ShowProgress(int64_t done, int64_t total)
{
    if (gDlg == nullptr)
    {
        return;
    }
    gDlg->SetItemText(kIdCounter, FormatText("%lld/%lld", static_cast<long long>(done), static_cast<long long>(total)));
    // The cast drops the fraction: 3 of 8 is 37.5 and shows as 37.
    const int32_t percent = total > 0 ? static_cast<int32_t>(static_cast<double>(done) / static_cast<double>(total) * 100.0)
                                      : 100;
    gDlg->ProgressSetPos(kIdProgress, percent);
}

void FlashIfInactive()
{
    if (gDlg != nullptr && !gDlg->IsForeground())
    {
        gDlg->Flash();
    }
}
