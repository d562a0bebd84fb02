/*
 * Turns a path in any letter case into the spelling found on disk, using folder listings kept in
 * mFolders. Resolve splits the path and ResolveParts walks it recursively, asking FindInFolder for
 * each name and trying OtherSpellings when the rest of the path is missing below the first match.
 * Listings are read on first need by GetListing and read again when a name is missing and IsStale
 * reports a possible change. NoteAdded and NoteRemoved edit the same listings, so their paths must
 * be written as Resolve writes them, because the folder part is the key.
 */
#include "corvalib/Io/WFolderCache.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
// File time stamps come from a coarse kernel clock: a folder read within this time of its last
// change may change again without its time stamp moving.
constexpr time_t kStampGraceSeconds = 2;

// Both fields count: two changes within the same second differ only in the nanoseconds.
bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Splits a path that Resolve produced into its folder and its last name.
void SplitDiskPath(const std::string& diskPath, std::string& outFolder, std::string& outName)
{
    // The folder part has to equal a key of mFolders: "gui/a.tga" gives "gui", "a.tga" gives "."
    // and "/a.tga" gives "/".
    const size_t slash = diskPath.rfind('/');
    if (slash == std::string::npos)
    {
        outFolder.assign(1, '.');
        outName = diskPath;
    }
    else
    {
        outFolder = slash == 0 ? std::string(1, '/') : diskPath.substr(0, slash);
        outName = diskPath.substr(slash + 1);
    }
}
} // namespace

// Changes ASCII letters only, independent of the locale; bytes of UTF-8 sequences stay as they
// are.
std::string WFolderCache::Fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool WFolderCache::ReadListing(const std::string& folder, Listing& outListing) const
{
    // The time stamp is taken before the names are read. A change during the reading then gives
    // the folder a newer stamp than the stored one, and IsStale notices it; the other order would
    // hide it.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;

    outListing.mNames.clear();
    outListing.mModified = info.st_mtim;
    outListing.mInode = info.st_ino;
    outListing.mDevice = info.st_dev;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A folder changed at second 100 and read at 102 is uncertain (2 <= 2), at 103 it is not. A
    // stamp in the future gives a negative difference and is uncertain too.
    outListing.mUncertain = now.tv_sec - info.st_mtim.tv_sec <= kStampGraceSeconds;

    while (const dirent* entry = readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        outListing.mNames[Fold(name)].emplace_back(name);
    }
    closedir(dir);
    // Sorted so that the choice between spellings does not depend on the order readdir happens to
    // give.
    for (auto& [folded, names] : outListing.mNames)
        std::sort(names.begin(), names.end());
    return true;
}

// An uncertain listing counts as stale without asking the disk. Otherwise inode and device are
// compared besides the time, which catches another folder put in place under the same path.
bool WFolderCache::IsStale(const std::string& folder, const Listing& listing) const
{
    if (listing.mUncertain)
        return true;
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        return true;
    return !SameTime(info.st_mtim, listing.mModified) || info.st_ino != listing.mInode ||
           info.st_dev != listing.mDevice;
}

// A listing already held is returned without looking at the disk; checking its age is up to the
// caller. A folder that cannot be read is not remembered, so the next call tries again. The
// pointer is good until that folder is erased from mFolders.
WFolderCache::Listing* WFolderCache::GetListing(const std::string& folder)
{
    auto found = mFolders.find(folder);
    if (found != mFolders.end())
        return &found->second;
    Listing listing;
    if (!ReadListing(folder, listing))
        return nullptr;
    return &mFolders.emplace(folder, std::move(listing)).first->second;
}

bool WFolderCache::FindInFolder(const std::string& folder, const std::string& name, std::string* outActual)
{
    // The exact spelling costs one call and spares listing large folders such as the ones above
    // an absolute path.
    struct stat info;
    std::string exact = folder;
    if (exact.back() != '/')
        exact += '/';
    exact += name;
    // lstat does not follow links, so a link counts as present even when its target is gone, just
    // as it would in a listing.
    if (lstat(exact.c_str(), &info) == 0)
    {
        *outActual = name;
        return true;
    }

    const std::string folded = Fold(name);
    // The first round may use an old listing. If that misses and is stale, it is erased and the
    // second round reads the folder anew; a miss there is final, so an uncertain listing cannot
    // cause an endless loop.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Listing* listing = GetListing(folder);
        if (!listing)
            return false;
        const auto hit = listing->mNames.find(folded);
        if (hit != listing->mNames.end() && !hit->second.empty())
        {
            const auto& names = hit->second;
            const auto exact = std::find(names.begin(), names.end(), name);
            *outActual = exact != names.end() ? *exact : names.front();
            return true;
        }
        // A miss: look at the folder again when it may have changed since it was read.
        if (attempt > 0 || !IsStale(folder, *listing))
            return false;
        mFolders.erase(folder);
    }
    return false;
}

namespace
{
// An empty folder stands for the working folder, so names directly in it get no "./" in front, and
// the root "/" gets no second '/'.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}
} // namespace

// Returns copies, because the caller goes on resolving while it walks them and that may erase the
// listing they came from.
std::vector<std::string> WFolderCache::OtherSpellings(const std::string& folder, const std::string& name,
                                                      const std::string& taken)
{
    std::vector<std::string> others;
    const Listing* listing = GetListing(folder);
    if (!listing)
        return others;
    const auto hit = listing->mNames.find(Fold(name));
    if (hit == listing->mNames.end())
        return others;
    for (const std::string& spelling : hit->second)
    {
        if (spelling != taken)
            others.push_back(spelling);
    }
    return others;
}

// Depth-first search with one level per part. On success outPath is the full path on disk.
bool WFolderCache::ResolveParts(const std::string& resolved, const std::vector<std::string>& parts, size_t index,
                                std::string& outPath)
{
    if (index == parts.size())
    {
        outPath = resolved;
        return true;
    }
    const std::string& part = parts[index];
    // ".." is joined without a lookup, since listings leave it out and its meaning belongs to the
    // file system.
    if (part == "..")
        return ResolveParts(JoinPath(resolved, part), parts, index + 1, outPath);

    const std::string folder = resolved.empty() ? std::string(".") : resolved;
    std::string first;
    if (!FindInFolder(folder, part, &first))
    {
        // From the first missing part on, the given spelling is kept: with "GUI" on disk,
        // "gui/New/a.tga" becomes "GUI/New/a.tga".
        outPath = resolved;
        for (size_t rest = index; rest < parts.size(); ++rest)
            outPath = JoinPath(outPath, parts[rest]);
        return false;
    }
    if (ResolveParts(JoinPath(resolved, first), parts, index + 1, outPath))
        return true;

    // Folders whose names differ only in case are one folder to the program ("gui/hud" beside
    // "gui/HUD"): what the first spelling lacks may be in another.
    if (index + 1 < parts.size())
    {
        for (const std::string& other : OtherSpellings(folder, part, first))
        {
            // The other spellings write to their own string, so when all of them fail outPath
            // still holds the path through the first one.
            std::string otherPath;
            if (ResolveParts(JoinPath(resolved, other), parts, index + 1, otherPath))
            {
                outPath = std::move(otherPath);
                return true;
            }
        }
    }
    return false;
}

std::string WFolderCache::Resolve(std::string_view path, bool* outFound)
{
    std::string root;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\'))
        root.assign(1, '/');

    std::vector<std::string> parts;
    size_t start = 0;
    // The loop also runs with start == size, which gives an empty last part for a trailing
    // separator; empty and "." parts are dropped. "Gui\.\hud//a.tga" becomes "Gui", "hud",
    // "a.tga".
    while (start <= path.size())
    {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string part(path.substr(start, end - start));
        start = end + 1;
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
    }

    std::string result;
    const bool found = ResolveParts(root, parts, 0, result);
    // An empty result means that no part was left, as for "" or "./", and stands for the working
    // folder.
    if (result.empty())
        result.assign(1, '.');
    if (outFound)
        *outFound = found;
    return result;
}

// A folder without a listing needs no note, as the name is seen when it is first read. The stored
// time stamp is left alone, and a name already listed is not entered twice.
void WFolderCache::NoteAdded(const std::string& diskPath)
{
    std::string folder, name;
    SplitDiskPath(diskPath, folder, name);
    const auto listing = mFolders.find(folder);
    if (listing == mFolders.end() || name.empty())
        return;
    auto& names = listing->second.mNames[Fold(name)];
    if (std::find(names.begin(), names.end(), name) == names.end())
    {
        names.push_back(name);
        std::sort(names.begin(), names.end());
    }
}

// Besides the name in its parent's listing, the listings of the removed folder and everything
// below it go. Other spellings of the name stay, and the map entry is erased only with the last
// one.
void WFolderCache::NoteRemoved(const std::string& diskPath)
{
    std::string folder, name;
    SplitDiskPath(diskPath, folder, name);
    Forget(diskPath);
    const auto listing = mFolders.find(folder);
    if (listing == mFolders.end())
        return;
    const auto names = listing->second.mNames.find(Fold(name));
    if (names == listing->second.mNames.end())
        return;
    auto& list = names->second;
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    if (list.empty())
        listing->second.mNames.erase(names);
}

void WFolderCache::Forget(const std::string& diskPath)
{
    // The folder itself and every folder below it.
    for (auto it = mFolders.begin(); it != mFolders.end();)
    {
        const std::string& key = it->first;
        // The '/' test keeps neighbours apart: removing "gui" drops "gui" and "gui/hud" but not
        // "gui2".
        const bool below = key.size() > diskPath.size() && key.compare(0, diskPath.size(), diskPath) == 0 &&
                           key[diskPath.size()] == '/';
        if (key == diskPath || below)
            it = mFolders.erase(it);
        else
            ++it;
    }
}

void WFolderCache::Clear()
{
    mFolders.clear();
}
