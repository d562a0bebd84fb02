// Block archives registered with the file system.

#include "corvalib/Io/WFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WPackedBlockFile.h"
#include "corvalib/Utils/WStringUtils.h"

#include <memory>
#include <vector>

namespace
{
// In load order. Never destroyed: archives still registered at exit stay reachable, and no
// destructor runs after the loaded-buffer list of WFile.cpp is gone.
std::vector<std::unique_ptr<WPackedBlockFile>>& sBlockFiles = *new std::vector<std::unique_ptr<WPackedBlockFile>>;
} // namespace

// Reads the archive through WFile and hands the loaded buffer to RegisterBlockFile. A failed load
// passes its own result on; an image that cannot be registered gives -1.
int LoadBlockFile(const char* name)
{
    const void* image = nullptr;
    int32_t length = 0;
    const int result = WFile::LoadFile(name, &image, &length);
    if (result != 0)
        return result;
    DebugPrint("Loaded BlockFile '%s'\n", name);
    if (RegisterBlockFile(image, length, name, true) != 0)
    {
        // No listed archive uses the buffer after a failed registration, so it is given back here.
        WFile::FreeFile(image);
        return -1;
    }
    return 0;
}

// The archive joins the list only after Attach has accepted the image, so lookups do not meet one
// that failed.
int RegisterBlockFile(const void* image, int32_t length, const char* name, bool loadedThroughWFile)
{
    auto archive = std::make_unique<WPackedBlockFile>();
    archive->SetName(name);
    if (!archive->Attach(image, length, loadedThroughWFile))
        return -1;
    sBlockFiles.push_back(std::move(archive));
    return 0;
}

// Removes the first archive whose name matches by ComparePaths; a name registered twice takes two
// calls.
int UnloadBlockFile(const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (auto it = sBlockFiles.begin(); it != sBlockFiles.end(); ++it)
    {
        if (ComparePaths((*it)->GetName(), wanted) != 0)
            continue;
        (*it)->Release();
        sBlockFiles.erase(it);
        return 0;
    }
    return -1;
}

int GetBlockFileCount()
{
    return static_cast<int>(sBlockFiles.size());
}

// Asks the archives in load order and stops at the first hit, so an entry in an earlier archive
// hides the same path in a later one.
int FindBlockEntry(const char* path, const void** outData, int32_t* outLength)
{
    for (const auto& archive : sBlockFiles)
    {
        if (archive->Find(path, outData, outLength) == 0)
            return 0;
    }
    return -1;
}
