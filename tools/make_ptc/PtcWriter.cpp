/*
 * Walks a folder tree into a flat list of folders and files, then turns that list into the patch
 * list's bytes and saves them. PtcScanTree starts the recursive ScanFolder, and PtcWriteFile has
 * PtcWriteList build the bytes before it opens the output. Scanning and writing share nothing but
 * the vector of PtcFolderEntry. Names and counts are checked during the scan, so PtcWriteList
 * relies on its caller for them.
 */
#include "tools/make_ptc/PtcWriter.h"

#include "updater/Crc32.h"
#include "updater/PatchNames.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace
{
constexpr size_t kMaxCount = 65536;

// Low byte first, whatever the machine's own order: 0x12345678 goes out as 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// One length byte and then the characters, with no terminator, so a name must be at most 255 bytes
// long.
void PutName(std::vector<uint8_t>& out, const std::string& name)
{
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

bool ScanFolder(const std::filesystem::path& root, const std::filesystem::path& folder, const std::string& listedName,
                const PtcScanOptions& options, std::vector<PtcFolderEntry>& outFolders, std::string& outError)
{
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    // A failed open or step sets `error`, which ends the loop and is reported after it instead of
    // being thrown.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code entryError;
        // A link to a folder would list files from outside the tree (or loop), and the updater
        // refuses to write through one: it is refused here too. A link to a file lists its content.
        if (it->is_symlink(entryError) && it->is_directory(entryError))
        {
            outError = "folder link " + it->path().string() + " is not followed; put the folder itself in the tree";
            return false;
        }
        // Entries that are neither folders nor regular files are passed over. Skipped files are
        // matched by canonical path, so mSkip must hold canonical paths too.
        if (it->is_directory(entryError))
        {
            folders.push_back(it->path());
        }
        else if (it->is_regular_file(entryError) &&
                 !options.mSkip.contains(std::filesystem::weakly_canonical(it->path())))
        {
            files.push_back(it->path());
        }
    }
    if (error)
    {
        outError = "cannot read " + folder.string() + ": " + error.message();
        return false;
    }
    // Directory iteration has no set order; sorting makes the same tree give the same list.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    PtcFolderEntry entry;
    entry.mName = listedName;
    for (const std::filesystem::path& path : files)
    {
        PtcFileEntry file;
        file.mName = path.filename().string();
        if (!IsSafeFileName(file.mName))
        {
            outError = "the updater would refuse the name of " + path.string();
            return false;
        }
        uint32_t crc = 0;
        uint64_t size = 0;
        uint64_t statSize = 0;
        if (!ComputeFileCrc32(path.string(), crc, size) ||
            !win32::FileTimeGetWriteTime(path.string(), file.mWriteTime, statSize) || size > UINT32_MAX)
        {
            outError = "cannot list " + path.string();
            return false;
        }
        // The check above refused sizes over 4294967295, so the cast loses nothing.
        file.mSize = static_cast<uint32_t>(size);
        file.mCrc = crc;
        file.mFlags = options.mAlwaysCrc.contains(file.mName) ? 1U : 0U;
        entry.mFiles.push_back(std::move(file));
    }
    if (entry.mFiles.size() > kMaxCount || outFolders.size() >= kMaxCount)
    {
        outError = "too many files or folders at " + folder.string();
        return false;
    }
    // The folder goes in before the recursion below, so a parent precedes its subfolders in the
    // list.
    outFolders.push_back(std::move(entry));

    for (const std::filesystem::path& path : folders)
    {
        // ROOT is left out of the names below it: folder a at the top becomes \a, and b inside it
        // \a\b.
        const std::string name =
            (listedName == kRootFolderName ? std::string() : listedName) + "\\" + path.filename().string();
        if (!IsSafeFolderName(name))
        {
            outError = "the updater would refuse the folder name of " + path.string();
            return false;
        }
        if (!ScanFolder(root, path, name, options, outFolders, outError))
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool PtcScanTree(const std::filesystem::path& root, const PtcScanOptions& options,
                 std::vector<PtcFolderEntry>& outFolders, std::string& outError)
{
    // After a failure the folders gathered so far stay in outFolders, so callers must test the
    // result.
    outFolders.clear();
    return ScanFolder(root, root, std::string(kRootFolderName), options, outFolders, outError);
}

std::vector<uint8_t> PtcWriteList(std::span<const PtcFolderEntry> folders)
{
    std::vector<uint8_t> out;
    PutU32(out, 0); // the leading word, which the updater does not read
    // Counts are stored less one: 3 folders give 2, and none gives -1, written as 0xFFFFFFFF. The
    // file counts below follow the same rule.
    PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(folders.size()) - 1));
    for (const PtcFolderEntry& folder : folders)
    {
        PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(folder.mFiles.size()) - 1));
        PutName(out, folder.mName);
        for (const PtcFileEntry& file : folder.mFiles)
        {
            PutU32(out, file.mSize);
            PutU32(out, file.mCrc);
            PutU32(out, file.mWriteTime.mLow);
            PutU32(out, file.mWriteTime.mHigh);
            PutU32(out, file.mFlags);
            PutName(out, file.mName);
        }
    }
    return out;
}

bool PtcWriteFile(const std::filesystem::path& path, std::span<const PtcFolderEntry> folders, std::string& outError)
{
    const std::vector<uint8_t> bytes = PtcWriteList(folders);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // covers them both.
    if (!out.flush())
    {
        outError = "cannot write " + path.string();
        return false;
    }
    return true;
}
