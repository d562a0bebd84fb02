// The updater's file list ("patch.ptc"): any bytes handed to ParsePatchList. A list that is
// taken holds only names that are safe below the installation folder and no more folders or
// files than a download entry can address; a refused one leaves no folders and says why.

#include "updater/PatchList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kListBufferSize)
        return 0;
    std::string error;
    if (!ParsePatchList(std::span<const uint8_t>(data, size), error))
    {
        if (!gFolders.empty() || error.empty())
            __builtin_trap();
        return 0;
    }
    if (gFolders.size() > kMaxListedFolders)
        __builtin_trap();
    for (const auto& folder : gFolders)
    {
        if (!folder || !IsSafeFolderName(folder->mName) || folder->mFiles.size() > kMaxListedFiles)
            __builtin_trap();
        for (const std::string& component : FolderComponents(folder->mName))
            if (component.empty() || component == "." || component == "..")
                __builtin_trap();
        for (const auto& file : folder->mFiles)
            if (!file || !IsSafeFileName(file->mName))
                __builtin_trap();
    }
    FreePatchList();
    if (!gFolders.empty())
        __builtin_trap();
    return 0;
}
