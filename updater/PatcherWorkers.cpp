#include "updater/PatcherWorkers.h"

#include "platform/swapdock/SwapdockHandover.h"
#include "platform/urlmon/UrlDownload.h"
#include "updater/CDownloadCallback.h"
#include "updater/Crc32.h"
#include "updater/CrelaydockDlg.h"
#include "updater/PatchList.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherPaths.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

namespace
{
std::thread gWorkerThread;

std::filesystem::path BasePath()
{
    return std::filesystem::path(gBasePath);
}

// The listed record of the updater's own program, if the list has one.
const PatchFile* FindOwnProgram()
{
    for (size_t i = gFolders.size(); i-- > 0;)
    {
        const PatchFolder* folder = gFolders[i].get();
        if (folder == nullptr || !folder->IsRoot())
        {
            continue;
        }
        for (const auto& file : folder->mFiles)
        {
            if (NamesEqualNoCase(file->mName, gExeName))
            {
                return file.get();
            }
        }
    }
    return nullptr;
}

bool MatchesListed(const std::filesystem::path& path, const PatchFile& expected)
{
    uint32_t crc = 0;
    uint64_t size = 0;
    return ComputeFileCrc32(path.string(), crc, size, &gAbort) && size == expected.mSize && crc == expected.mCrc;
}

// A renamed file's new name is on disk only once its folder is.
void SyncFolder(const std::filesystem::path& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
    {
        fsync(descriptor);
        close(descriptor);
    }
}

void AddToDownloadList(size_t folderIndex, size_t fileIndex, const PatchFile& file)
{
    gBytesToFetch += file.mSize;
    gDownloadList.push_back(static_cast<uint32_t>(folderIndex) | (static_cast<uint32_t>(fileIndex) << 16));
}

// Compares one present file with its record; true when it must be fetched.
bool NeedsFetch(const std::filesystem::path& path, PatchFile& file)
{
    win32::FileTime writeTime{};
    uint64_t size = 0;
    if (!win32::FileTimeGetWriteTime(path.string(), writeTime, size))
    {
        return true;
    }
    const bool byCrc = (file.mFlags & kPatchFileAlwaysCrc) != 0 || gFullVerifyNoList.load() ||
                       gFullVerifyRequested.load();
    if (!byCrc && size == file.mSize && writeTime == file.mWriteTime)
    {
        return false;
    }
    uint32_t crc = 0;
    uint64_t readSize = 0;
    if (!ComputeFileCrc32(path.string(), crc, readSize, &gAbort))
    {
        if (!gAbort.load())
        {
            AddLogLine(FormatText("Cannot read %s, fetching it again", path.c_str()));
        }
        return true;
    }
    if (crc != file.mCrc)
    {
        return true;
    }
    if (gFullVerifyNoList.load())
    {
        // The next normal verification can then trust size and time.
        win32::FileTimeSetTimes(path.string(), file.mWriteTime, file.mWriteTime, file.mWriteTime);
    }
    return false;
}
} // namespace

void StartWorker(uint32_t (*procedure)())
{
    JoinWorker();
    gWorkerBusy = true;
    gWorkerThread = std::thread([procedure] { procedure(); });
}

void JoinWorker()
{
    if (gWorkerThread.joinable())
    {
        gWorkerThread.join();
    }
}

bool DownloadFile(const std::string& url, const std::filesystem::path& target, bool showProgress,
                  const win32::FileTime* fileTime, const PatchFile* expected, bool program, bool* outMissing)
{
    std::unique_ptr<CDownloadCallback> callback = showProgress ? std::make_unique<CDownloadCallback>() : nullptr;
    UrlDeleteCacheEntry(url);
    const std::filesystem::path temporary = BasePath() / kTempDownloadName;
    std::error_code error;
    // Whatever is left at the temporary name (a link too) goes; the download never opens it.
    std::filesystem::remove(temporary, error);

    const WUrlResult result = UrlDownloadToFile(url, temporary.string(), callback.get(), &gAbort);
    if (outMissing != nullptr)
    {
        *outMissing = result == WUrlResult::NotFound;
    }
    if (result != WUrlResult::Ok)
    {
        AppendLogLine("...Download Failed!");
        std::filesystem::remove(temporary, error);
        return false;
    }
    if (expected != nullptr && !MatchesListed(temporary, *expected))
    {
        AppendLogLine("...Download Failed! (size or CRC-32 differs from the list)");
        std::filesystem::remove(temporary, error);
        return false;
    }
    chmod(temporary.c_str(), program ? 0755 : 0644);
    std::filesystem::rename(temporary, target, error);
    if (error)
    {
        AppendLogLine("...Download Failed! (" + error.message() + ")");
        std::filesystem::remove(temporary, error);
        return false;
    }
    SyncFolder(target.parent_path());
    if (fileTime != nullptr)
    {
        win32::FileTimeSetTimes(target.string(), *fileTime, *fileTime, *fileTime);
    }
    return true;
}

bool IsPatcherCurrent(bool* outRefused)
{
    if (outRefused != nullptr)
    {
        *outRefused = false;
    }
    const PatchFile* own = FindOwnProgram();
    if (own == nullptr)
    {
        return true; // nothing to compare with: the list does not ship the updater
    }
    const std::string components[] = {own->mName};
    std::filesystem::path path;
    std::string reason;
    if (!ResolveListedPath(BasePath(), components, path, reason))
    {
        // Nothing is read or replaced through a link; the run goes on with this updater.
        AppendLogLine(FormatText("...Refused: %s", reason.c_str()));
        if (outRefused != nullptr)
        {
            *outRefused = true;
        }
        return true;
    }
    uint32_t crc = 0;
    uint64_t size = 0;
    if (!ComputeFileCrc32(path.string(), crc, size))
    {
        return false;
    }
    return crc == own->mCrc;
}

bool CreateDirectoryChain(const std::vector<std::string>& components, std::filesystem::path& outPath,
                          std::string& outReason)
{
    std::filesystem::path path = BasePath();
    for (const std::string& component : components)
    {
        const std::string level[] = {component};
        if (!ResolveListedPath(path, level, path, outReason))
        {
            return false;
        }
        std::error_code ignored; // an existing level is fine
        std::filesystem::create_directory(path, ignored);
    }
    outPath = std::move(path);
    return true;
}

uint32_t PatchListThread()
{
    gProgressBase = 0;
    gBytesFetched = 0;
    const std::string url = gCurrentServer + "/" + kListFileName;
    gSingleFileProgress = true;
    // The list in use stays until the new one has parsed (state 6 puts it in place).
    bool missing = false;
    const bool ok = DownloadFile(url, BasePath() / kNewListFileName, true, nullptr, nullptr, false, &missing);
    gSingleFileProgress = false;
    gListMissing = missing;
    gWorkerFailed = !ok;
    gWorkerBusy = false;
    return 1;
}

uint32_t SelfUpdateThread()
{
    gProgressBase = 0;
    gBytesFetched = 0;
    const std::string url = gCurrentServer + "/" + UrlPathFromListed(gExeName);
    const std::filesystem::path target = BasePath() / SwapdockNewCopyName(gExeName);
    gSingleFileProgress = true;
    const bool ok = DownloadFile(url, target, true, nullptr, FindOwnProgram(), true);
    gWorkerFailed = !ok;
    gSingleFileProgress = false;
    gWorkerBusy = false;
    return 1;
}

uint32_t VerifyThread()
{
    gBytesToFetch = 0;
    gDownloadList.clear();
    int64_t total = 0;
    for (const auto& folder : gFolders)
    {
        total += static_cast<int64_t>(folder->mFiles.size());
    }
    int64_t done = 0;
    if (gDlg != nullptr)
    {
        gDlg->ProgressSetRange(kIdProgress, 0, 100);
    }

    for (size_t folderIndex = gFolders.size(); folderIndex-- > 0;)
    {
        PatchFolder& folder = *gFolders[folderIndex];
        const std::vector<std::string> components = FolderComponents(folder.mName);
        std::filesystem::path folderPath;
        std::string reason;
        std::error_code error;
        const bool resolved = ResolveListedPath(BasePath(), components, folderPath, reason);
        if (!resolved || !std::filesystem::is_directory(folderPath, error))
        {
            // A folder reached through a link is not read; its files go on the list, where the
            // download step refuses each of them and counts it as failed.
            if (!resolved || !CreateDirectoryChain(components, folderPath, reason))
            {
                AddLogLine(FormatText("Refused %s: %s", folder.mName.c_str(), reason.c_str()));
            }
            for (size_t fileIndex = 0; fileIndex < folder.mFiles.size(); ++fileIndex)
            {
                // A file fetched earlier in this run is gone with its folder: fetch it again.
                folder.mFiles[fileIndex]->mFlags &= ~kPatchFileDone;
                AddToDownloadList(folderIndex, fileIndex, *folder.mFiles[fileIndex]);
            }
            continue;
        }
        for (size_t fileIndex = 0; fileIndex < folder.mFiles.size(); ++fileIndex)
        {
            if (gAbort.load())
            {
                return 1;
            }
            ShowProgress(++done, total);
            PatchFile& file = *folder.mFiles[fileIndex];
            file.mFlags &= ~kPatchFileDone;
            if (NamesEqualNoCase(file.mName, gExeName))
            {
                continue; // the self-check alone looks after the updater's own program
            }
            const std::string name[] = {file.mName};
            std::filesystem::path filePath;
            const bool fileResolved = ResolveListedPath(folderPath, name, filePath, reason);
            // A linked file is not read: the download step refuses it.
            const bool fetch = !fileResolved || NeedsFetch(filePath, file);
            if (gAbort.load())
            {
                return 1; // closing: the rest of a large file's CRC was not waited for
            }
            if (fetch)
            {
                AddToDownloadList(folderIndex, fileIndex, file);
                if (NamesEqualNoCase(file.mName, kGameProgramName))
                {
                    gFetchGame = true;
                }
            }
        }
    }
    ShowProgress(done, total);
    gWorkerBusy = false;
    return 1;
}
