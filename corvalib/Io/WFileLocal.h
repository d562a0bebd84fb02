#pragma once
// Shared by the WFile_*.cpp files only: module state and disk helpers of the file system.

#include "corvalib/Io/WFolderCache.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace wfile_local
{
// The listing cache behind every loose-file lookup, save, creation and removal.
WFolderCache& FolderCache();

// '\' taken as '/'.
std::string NormaliseSlashes(std::string_view name);

// Opens a loose file for reading ("rb"), the exact spelling first, then without regard to case.
// Only regular files open. Null when there is none.
FILE* OpenDiskFile(std::string_view name);

// UTF-8 form of a wide name; false when it is not valid UTF-16.
bool WideToUtf8Name(const char16_t* name, std::string& outName);
} // namespace wfile_local
