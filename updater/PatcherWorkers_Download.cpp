// The download worker: fetches every entry of gDownloadList, each with up to 6 attempts.

#include "updater/CrelaydockDlg.h"
#include "updater/PatchList.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherPaths.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"
#include "updater/PatcherWorkers.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kLargeFileBytes = 1000000; // files this big move the bar while they arrive
constexpr int32_t kMaxRetries = 5;             // a file is tried at most 1 + 5 times
constexpr uint32_t kRetryPauseMs = 500;

// The result is capped at the int32_t maximum because the bar takes signed 32-bit positions. The
// division rounds down, so 1023 bytes give 0 and 2048 give 2.
int32_t Kilobytes(uint64_t bytes)
{
    return static_cast<int32_t>(std::min<uint64_t>(bytes / 1024, std::numeric_limits<int32_t>::max()));
}

enum class EntryResult
{
    Next,  // go on with the next entry
    Again, // try the same entry again
    Stop,  // the dialog is closing
};

// Makes one attempt at one entry. Between attempts the count lives in gRetryCount, so each path
// that leaves a file after trying it sets that back to 0; otherwise the next file would get fewer
// attempts.
EntryResult FetchEntry(size_t index, size_t count)
{
    const uint32_t entry = gDownloadList[index];
    // Undoes the packing of AddToDownloadList: 0x00030002 is file 3 of folder 2.
    const size_t folderIndex = entry & 0xFFFF;
    const size_t fileIndex = entry >> 16;
    if (folderIndex >= gFolders.size() || fileIndex >= gFolders[folderIndex]->mFiles.size())
    {
        AddLogLine(FormatText("Download entry %zu names no listed file", index));
        return EntryResult::Next;
    }
    const PatchFolder& folder = *gFolders[folderIndex];
    PatchFile& file = *folder.mFiles[fileIndex];
    // VerifyThread clears this mark, so a second pass over the same list fetches only what is
    // still missing.
    if ((file.mFlags & kPatchFileDone) != 0)
    {
        return EntryResult::Next;
    }

    if (gDlg != nullptr)
    {
        gDlg->SetItemText(kIdCounter, FormatText("%zu/%zu", index + 1, count));
    }
    const std::string folderText = folder.IsRoot() ? std::string() : folder.mName;
    const std::string status = folder.IsRoot()
                                   ? FormatText("Downloading: %s", file.mName.c_str())
                                   : FormatText("Downloading: %s\\%s", folderText.c_str() + 1, file.mName.c_str());
    if (gDlg != nullptr)
    {
        gDlg->SetItemText(kIdStatus, status);
    }
    // Opens the log line that the outcome is later appended to; each new attempt opens another.
    AddLogLine(status);

    if (NamesEqualNoCase(file.mName, gExeName))
    {
        file.mFlags |= kPatchFileDone; // the updater replaces itself only through the helper
        return EntryResult::Next;
    }

    const std::string url = gCurrentServer + UrlPathFromListed(folderText) + "/" + UrlPathFromListed(file.mName);
    std::vector<std::string> components = FolderComponents(folder.mName);
    components.push_back(file.mName);
    std::filesystem::path local;
    std::string reason;
    if (!ResolveListedPath(gBasePath, components, local, reason))
    {
        // Another attempt would meet the same link: the file counts as failed at once.
        AppendLogLine(FormatText("...Refused: %s", reason.c_str()));
        ++gFailedFiles;
        gRetryCount = 0;
        return EntryResult::Next;
    }
    const bool large = file.mSize >= kLargeFileBytes;
    const uint32_t startTick = PatcherTickCount();
    // Passing the record as the expected file makes a wrong size or CRC-32 count as a failed
    // attempt. The listed write time lets NeedsFetch later accept the file without reading it.
    if (!DownloadFile(url, local, large, &file.mWriteTime, &file, IsProgramName(file.mName)))
    {
        PatcherSleep(kRetryPauseMs);
        // Checked before counting, so a transfer cut short by closing is not taken for a failed
        // file.
        if (gAbort.load())
        {
            return EntryResult::Stop;
        }
        // Failures 1 to 5 return Again; the sixth makes the count 6, which is above 5, and the
        // file is given up.
        if (++gRetryCount > kMaxRetries)
        {
            ++gFailedFiles;
            gRetryCount = 0;
            return EntryResult::Next;
        }
        return EntryResult::Again;
    }

    // Whole seconds, at least 1, so a 400 ms transfer does not divide by zero.
    const uint32_t seconds = std::max<uint32_t>((PatcherTickCount() - startTick) / 1000, 1);
    if (gAbort.load())
    {
        return EntryResult::Stop;
    }
    const double kilobytes = file.mSize / 1024.0;
    ShowSpeed(static_cast<float>(kilobytes / seconds));
    gBytesFetched += file.mSize;
    // The next transfer's progress continues from here instead of starting at zero.
    gProgressBase = gBytesFetched.load();
    AppendLogLine(FormatText(" ... %.02f KB @ %.02f KB/s", kilobytes, kilobytes / seconds));
    file.mFlags |= kPatchFileDone;
    gRetryCount = 0;
    if (!large && gDlg != nullptr)
    {
        gDlg->ProgressSetPos(kIdProgress, Kilobytes(gBytesFetched.load()));
    }
    return EntryResult::Next;
}
} // namespace

// Walks the list in order; a file given up raises gFailedFiles but does not stop the run.
uint32_t DownloadThread()
{
    if (gDlg != nullptr)
    {
        gDlg->ProgressSetRange(kIdProgress, 0, Kilobytes(gBytesToFetch.load()));
    }
    gProgressBase = 0;
    gBytesFetched = 0;
    gRetryCount = 0;
    gFailedFiles = 0;
    const size_t count = gDownloadList.size();
    size_t index = 0;
    while (index < count)
    {
        if (gAbort.load())
        {
            return 0;
        }
        switch (FetchEntry(index, count))
        {
        case EntryResult::Next:
            ++index;
            break;
        // The index stays, so the same entry is tried again.
        case EntryResult::Again:
            break;
        case EntryResult::Stop:
            return 0;
        }
    }
    if (gDlg != nullptr)
    {
        // Files given up add nothing to gBytesFetched, so the bar is moved to its end explicitly.
        gDlg->ProgressSetPos(kIdProgress, Kilobytes(gBytesToFetch.load()));
    }
    gWorkerBusy = false;
    return 1;
}
