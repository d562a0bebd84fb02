// Loose files: case-insensitive opening, saving, folder creation, listing and removal.

#include "corvalib/Io/WFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFileLocal.h"
#include "corvalib/Utils/WStringList.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Deeper folder trees are left in place rather than holding one descriptor per level.
constexpr int kMaxRemoveDepth = 64;

// A save first goes to a temporary beside its target, named so that no listing shows it, and is
// renamed over the target only once every byte is on disk: a failed or killed write never leaves a
// cut-off file behind.
constexpr std::string_view kSaveTemporaryPrefix = ".~wsave.";

// substr clamps to the length of the name, so a name shorter than the prefix just compares
// unequal.
bool IsSaveTemporary(std::string_view name)
{
    return name.substr(0, kSaveTemporaryPrefix.size()) == kSaveTemporaryPrefix;
}

struct DirectoryEntry
{
    std::string mName;
    bool mIsFolder = false;
};

// Compares the tail of the name by ComparePaths, so "LOGO.TGA" has the suffix ".tga". The length
// test comes first because the subtraction below would wrap for a shorter name.
bool HasSuffix(const std::string& name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    return ComparePaths(std::string_view(name).substr(name.size() - suffix.size()), suffix) == 0;
}

// Lists the entries that match "*" + suffix, in ComparePaths order. -1 as ListDirectory.
int ListMatching(const char* folder, const char* suffix, bool includeFolders, std::vector<std::string>& outNames)
{
    const std::string_view folderText = folder ? folder : "";
    WASSERT_TEXT(!folderText.empty(), "len != 0");
    if (folderText.empty())
        return -1;

    // The folder itself is found without regard to case. Whether it exists is left to opendir,
    // which fails for a path that names nothing.
    const std::string diskFolder = wfile_local::FolderCache().Resolve(folderText, nullptr);
    DIR* dir = opendir(diskFolder.c_str());
    if (!dir)
        return -1;

    std::vector<DirectoryEntry> entries;
    while (const dirent* entry = readdir(dir))
    {
        DirectoryEntry item;
        item.mName = entry->d_name;
        item.mIsFolder = entry->d_type == DT_DIR;
        // Some file systems do not fill in d_type, and for a link it tells nothing about the
        // target. fstatat without flags follows the link, so a link to a folder counts as a folder
        // and a broken link as a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat info;
            item.mIsFolder = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    // readdir gives no useful order, so sorting is what makes the listing the same from run to
    // run.
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return ComparePaths(a.mName, b.mName) < 0;
    });

    // The pattern "*" alone matches "." in any folder that can be read.
    bool matched = suffix == nullptr;
    for (const DirectoryEntry& entry : entries)
    {
        if (entry.mName == "." || entry.mName == ".." || IsSaveTemporary(entry.mName))
            continue;
        if (suffix && !HasSuffix(entry.mName, suffix))
            continue;
        // Set before folders are filtered out: a folder whose only match is a subfolder gives 0
        // and an empty list when includeFolders is false, while no match at all gives -1.
        matched = true;
        if (entry.mIsFolder && (!includeFolders || entry.mName.compare(0, 2, "..") == 0))
            continue;
        outNames.push_back(entry.mName);
    }
    return matched ? 0 : -1;
}

// write may take fewer bytes than asked or be interrupted by a signal, so it is repeated from
// where it stopped. With 10 bytes and a first write of 4, the next call gets the remaining 6. A
// length of 0 succeeds without touching `data`.
bool WriteAll(int fd, const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0)
    {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Writes `data` into a new temporary in the target's folder and renames it over `diskPath`.
bool ReplaceFileContents(const std::string& diskPath, const void* data, int32_t length)
{
    // The temporary must sit in the target's own folder, because rename works only within one file
    // system. A path without '/' uses the working folder; for "/a.txt" the folder part is empty
    // and the '/' added below makes it the root again.
    const size_t slash = diskPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : diskPath.substr(0, slash);
    const std::string base = slash == std::string::npos ? diskPath : diskPath.substr(slash + 1);
    std::string temporary = folder + "/" + std::string(kSaveTemporaryPrefix) + base + ".XXXXXX";
    // mkostemp replaces the six X in the string itself, so `temporary` holds the real name for the
    // later rename or unlink. It also creates the file readable by its owner only, hence the
    // fchmod below.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    // The permissions a plain create would have given.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && WriteAll(fd, data, static_cast<size_t>(length));
    // The data has to reach the disk before the rename; otherwise a crash could leave the new name
    // on a file whose contents were not yet written.
    ok = ok && fsync(fd) == 0;
    // close stands first so that the descriptor is closed even when an earlier step failed. Its
    // own failure also stops the rename, since it can report a late write error.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), diskPath.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

// Common part of both save functions. Returns 0 when written, 100 when the file exists and is
// kept, -1 on bad arguments or a failed write. A length of 0 is allowed, with or without data, and
// makes an empty file.
int SaveFileImpl(const std::string& name, const void* data, int32_t length, bool overwrite)
{
    WASSERT_TEXT(name.size() < static_cast<size_t>(WFILE_MAX_FILE_NAME), "strlen(fileName) < WFILE_MAX_FILE_NAME");
    if (length < 0 || (length > 0 && !data))
        return -1;

    bool exists = false;
    // Resolving first makes a save to "Save.dat" replace an existing "SAVE.DAT" instead of putting
    // a second file beside it. For a new file the result keeps the given spelling below the
    // folders that were found.
    const std::string diskPath = wfile_local::FolderCache().Resolve(name, &exists);
    if (exists && !overwrite)
        return 100;

    // What cannot be opened for writing in place stays as it is; a file removed behind the
    // listing's back is simply written anew.
    struct stat info;
    if (exists && stat(diskPath.c_str(), &info) == 0)
    {
        // rename needs rights on the folder only, so without this test a read-only file would be
        // replaced. Folders and devices are kept out the same way; the result then depends on
        // whether the path can at least be read.
        const bool replaceable = S_ISREG(info.st_mode) && access(diskPath.c_str(), W_OK) == 0;
        if (!replaceable)
            return access(diskPath.c_str(), R_OK) == 0 ? 100 : -1;
    }
    if (!ReplaceFileContents(diskPath, data, length))
        return -1;
    // Enters the new name into a listing that is already held, so that a lookup in another case
    // finds it without reading the folder again.
    wfile_local::FolderCache().NoteAdded(diskPath);
    return 0;
}

// Makes one level only; the parent has to exist. A folder that already exists in another case is
// taken as it is, so asking for "Saves" beside "SAVES" creates nothing.
void MakeFolder(const std::string& path)
{
    bool exists = false;
    const std::string diskPath = wfile_local::FolderCache().Resolve(path, &exists);
    if (exists)
        return;
    if (mkdir(diskPath.c_str(), 0777) == 0)
        wfile_local::FolderCache().NoteAdded(diskPath);
}

// Removes the entries of the folder `name` inside `parentFd`, then the folder. Never follows a
// symbolic link: links are removed as entries.
void RemoveTree(int parentFd, const std::string& name, bool recursive, int depth)
{
    // Opening relative to parentFd with O_NOFOLLOW ties the removal to the folder already reached:
    // a link in place of `name` makes the open fail, and nothing behind it is touched.
    const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        // fdopendir takes over the descriptor only when it succeeds, so on failure it is still
        // closed here.
        close(fd);
        return;
    }
    // All names are gathered before the first removal, because deleting entries while readdir runs
    // may change what it returns.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
    {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.emplace_back(entryName);
    }
    for (const std::string& entryName : names)
    {
        struct stat info;
        if (fstatat(fd, entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
        {
            // A subfolder that is not entered stays, and with it this folder, since the final
            // unlinkat removes only an empty one. Without `recursive`, a folder holding "a.txt"
            // and "sub" loses "a.txt" and keeps "sub".
            if (recursive && entryName.compare(0, 2, "..") != 0 && depth < kMaxRemoveDepth)
                RemoveTree(fd, entryName, recursive, depth + 1);
        }
        else
        {
            unlinkat(fd, entryName.c_str(), 0);
        }
    }
    // closedir also closes fd, so it has to wait until the unlinkat calls and the recursion that
    // use fd are done.
    closedir(dir);
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}
} // namespace

WFolderCache& wfile_local::FolderCache()
{
    // Never destroyed, like the rest of the module's state.
    static WFolderCache& cache = *new WFolderCache;
    return cache;
}

// Drops every listing; each folder is read again when a lookup next needs it.
void WFile::ForgetFolderListings()
{
    wfile_local::FolderCache().Clear();
}

std::string wfile_local::NormaliseSlashes(std::string_view name)
{
    std::string normalised(name);
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    return normalised;
}

bool wfile_local::WideToUtf8Name(const char16_t* name, std::string& outName)
{
    if (!name)
        return false;
    const size_t units = std::char_traits<char16_t>::length(name);
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair takes four bytes for
    // its two units, so units * 3 + 1 also has room for the terminator. outName is written only on
    // success.
    std::string buffer(units * 3 + 1, '\0');
    const int length = WideToUtf8(buffer.data(), buffer.size(), name, -1);
    if (length < 0)
        return false;
    buffer.resize(static_cast<size_t>(length));
    outName = std::move(buffer);
    return true;
}

FILE* wfile_local::OpenDiskFile(std::string_view name)
{
    const std::string exact = NormaliseSlashes(name);
    if (exact.empty())
        return nullptr;
    FILE* file = std::fopen(exact.c_str(), "rb");
    // Only a missing name is looked up again without regard to case. Other errors, such as a file
    // that may not be read, are final, so no differently spelled file opens in its place.
    if (!file && errno == ENOENT)
    {
        bool found = false;
        const std::string diskPath = FolderCache().Resolve(exact, &found);
        if (found && diskPath != exact)
            file = std::fopen(diskPath.c_str(), "rb");
    }
    if (!file)
        return nullptr;
    // fopen can open a folder for reading on Linux, so the type is checked on the open file.
    // Asking the descriptor rather than the path makes the answer belong to the very file
    // returned.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

int WFile::SaveFile(const char* name, const void* data, int32_t length, bool overwrite)
{
    if (!name)
        return -1;
    return SaveFileImpl(name, data, length, overwrite);
}

int WFile::SaveFileW(const char16_t* name, const void* data, int32_t length, bool overwrite)
{
    std::string narrow;
    if (!wfile_local::WideToUtf8Name(name, narrow))
        return -1;
    return SaveFileImpl(narrow, data, length, overwrite);
}

// Makes each folder on the way from the top down, as mkdir needs the parent: "a/b/c" asks for "a",
// "a/b" and then "a/b/c". A '/' at the very start is skipped because the root needs no creating.
// With a trailing '/' the last call finds the folder already there.
int WFile::CreateDirectoryTree(const char16_t* path)
{
    std::string narrow;
    if (!wfile_local::WideToUtf8Name(path, narrow))
        return 0;
    narrow = wfile_local::NormaliseSlashes(narrow);
    for (size_t cut = narrow.find('/'); cut != std::string::npos; cut = narrow.find('/', cut + 1))
    {
        if (cut > 0)
            MakeFolder(narrow.substr(0, cut));
    }
    if (!narrow.empty())
        MakeFolder(narrow);
    return 0;
}

// Names are added to what the list already holds. A result of 0 can come with nothing added, see
// ListMatching.
int WFile::ListDirectory(const char* folder, const char* suffix, WStringList& list, bool includeFolders)
{
    std::vector<std::string> names;
    const int result = ListMatching(folder, suffix, includeFolders, names);
    for (const std::string& name : names)
        list.Add(name.c_str());
    return result;
}

int WFile::ListDirectoryW(const char16_t* folder, const char16_t* suffix, WStringList& list, bool includeFolders)
{
    std::string narrowFolder, narrowSuffix;
    if (!wfile_local::WideToUtf8Name(folder, narrowFolder))
        return -1;
    if (suffix && !wfile_local::WideToUtf8Name(suffix, narrowSuffix))
        return -1;
    std::vector<std::string> names;
    const int result = ListMatching(narrowFolder.c_str(), suffix ? narrowSuffix.c_str() : nullptr, includeFolders, names);
    // The list is switched to wide text only while it is empty; a list that already has items
    // keeps its mode.
    if (list.GetCount() == 0)
        list.SetUnicode(true);
    for (const std::string& name : names)
    {
        // UTF-8 text never has fewer bytes than its UTF-16 form has units, so size + 1 leaves room
        // for the terminator.
        std::u16string wide(name.size() + 1, u'\0');
        const int length = Utf8ToWide(wide.data(), wide.size(), name.c_str(), -1);
        if (length < 0)
        {
            LogMessage("ListDirectoryW: skipped a name that is not UTF-8 in '%s'\n", narrowFolder.c_str());
            continue;
        }
        list.Add(wide.c_str());
    }
    return result;
}

// outPath is filled in either case: when false is returned it names where the file would be
// created. A null name is resolved like an empty one, which gives the working folder ".".
bool WFile::FindDiskPath(const char* name, std::string& outPath)
{
    bool found = false;
    outPath = wfile_local::FolderCache().Resolve(name ? name : "", &found);
    return found;
}

bool WFile::RemoveFileW(const char16_t* name)
{
    std::string narrow;
    if (!wfile_local::WideToUtf8Name(name, narrow))
        return false;
    bool found = false;
    const std::string diskPath = wfile_local::FolderCache().Resolve(narrow, &found);
    // The listing is touched only after unlink succeeded, so a file that could not be removed
    // stays known.
    if (!found || unlink(diskPath.c_str()) != 0)
        return false;
    wfile_local::FolderCache().NoteRemoved(diskPath);
    return true;
}

// Checks the requested path first, then resolves its case, opens the parent step by step and lets
// RemoveTree do the work from there.
void WFile::RemoveDirectoryTreeW(const char16_t* folder, bool recursive)
{
    std::string narrow;
    if (!wfile_local::WideToUtf8Name(folder, narrow))
        return;
    narrow = wfile_local::NormaliseSlashes(narrow);

    // Only folders below the working folder: no absolute path, no "..", not the folder itself.
    std::vector<std::string> parts;
    // The path is checked part by part, after '\' has become '/'. "./Saves/" leaves the single
    // part "Saves" and passes; "Saves/../x" is refused at "..", and "./" is refused because no
    // part remains.
    bool refused = narrow.empty() || narrow.front() == '/';
    for (size_t start = 0; start <= narrow.size() && !refused;)
    {
        size_t end = narrow.find('/', start);
        if (end == std::string::npos)
            end = narrow.size();
        const std::string part = narrow.substr(start, end - start);
        start = end + 1;
        if (part == "..")
            refused = true;
        else if (!part.empty() && part != ".")
            parts.push_back(part);
    }
    if (refused || parts.empty())
    {
        LogMessage("RemoveDirectoryTreeW: refused to remove '%s'\n", narrow.c_str());
        return;
    }

    bool found = false;
    const std::string diskPath = wfile_local::FolderCache().Resolve(narrow, &found);
    if (!found)
        return;

    // Walk down to the parent without following links either.
    std::vector<std::string> diskParts;
    // Resolve returns no trailing '/', so the last part is the name of the folder to remove and
    // the ones before it lead to its parent.
    for (size_t start = 0; start <= diskPath.size();)
    {
        size_t end = diskPath.find('/', start);
        if (end == std::string::npos)
            end = diskPath.size();
        diskParts.push_back(diskPath.substr(start, end - start));
        start = end + 1;
    }
    int parentFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; i + 1 < diskParts.size() && parentFd >= 0; ++i)
    {
        // Each step opens the next folder from the current one and then closes the current one, so
        // a single descriptor is held. For "gui/hud" it goes from "." to "gui", and "hud" is
        // removed from there. A failed step leaves -1, which ends the loop.
        const int next = openat(parentFd, diskParts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(parentFd);
        parentFd = next;
    }
    if (parentFd < 0)
        return;
    RemoveTree(parentFd, diskParts.back(), recursive, 0);
    close(parentFd);
    wfile_local::FolderCache().NoteRemoved(diskPath);
}
