#pragma once
// Finds loose files without regard to the case of ASCII letters, the rule of ComparePaths
// ('A'..'Z' equal to 'a'..'z', '\' equal to '/'), on a file system that tells case apart.
//
// It keeps the listing of every folder it has looked into. A name missing from a listing makes
// it look at the folder again when the folder changed since (or changed too recently for its
// time stamp to tell), so files written by other programs are seen; the file module reports its
// own creations and removals so that its listings stay current without that.
// Main thread only.

#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

class WFolderCache
{
public:
    // The path on disk for `path` (relative to the working folder, or absolute), '\' taken as
    // '/'. Each part takes the name that exists on disk, the exact spelling first; "." parts are
    // dropped and ".." parts kept. Folders that differ only in case are searched in turn for
    // what follows them. *outFound is false when some part does not exist: the parts from there
    // on are kept as given (so the result names where a new file would go).
    // The result has no trailing '/'; the working folder itself is ".".
    std::string Resolve(std::string_view path, bool* outFound);

    // Something was created or removed at `diskPath` (a path that Resolve produced).
    void NoteAdded(const std::string& diskPath);
    void NoteRemoved(const std::string& diskPath);

    void Clear();

private:
    struct Listing
    {
        // folded name -> names on disk that fold to it, sorted
        std::unordered_map<std::string, std::vector<std::string>> mNames;
        timespec mModified{};   // the folder's modification time when it was read
        ino_t mInode = 0;
        dev_t mDevice = 0;
        bool mUncertain = true; // read so soon after a change that a later one may not show
    };

    static std::string Fold(std::string_view name);
    // Null when the folder cannot be read.
    Listing* GetListing(const std::string& folder);
    bool ReadListing(const std::string& folder, Listing& outListing) const;
    bool IsStale(const std::string& folder, const Listing& listing) const;
    bool FindInFolder(const std::string& folder, const std::string& name, std::string* outActual);
    // The names in `folder` other than `taken` that differ from `name` only in case.
    std::vector<std::string> OtherSpellings(const std::string& folder, const std::string& name,
                                            const std::string& taken);
    // Resolves parts[index..] below `resolved`; on a miss outPath names the first spelling's path.
    bool ResolveParts(const std::string& resolved, const std::vector<std::string>& parts, size_t index,
                      std::string& outPath);
    void Forget(const std::string& diskPath);

    std::unordered_map<std::string, Listing> mFolders; // by folder path as Resolve writes it
};
