#pragma once
// The file list "patch.ptc" that the file server publishes, and the folder list parsed from it.
//
// The file, little-endian, without padding: a 4-byte leading word (unused), the folder count
// minus 1 (int32), then per folder: its file count minus 1 (int32), a name length (uint8) and
// the name ("ROOT" for the installation folder, else a path below it starting with '\'), then
// per file: size, CRC-32, last-write time low and high halves, flags (uint32 each), a name
// length (uint8) and the name.
//
// Index order: the first folder of the file is at the last index of gFolders, and the first file
// of a folder at the last index of its list; verification walks folders from the last index
// down and files from index 0 up.

#include "platform/win32/Win32FileTime.h"
#include "updater/PatchNames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr uint32_t kPatchFileAlwaysCrc = 1U << 0; // verify by CRC-32 even when size and time match
constexpr uint32_t kPatchFileDone = 1U << 1;      // run-time mark: fetched (or skipped) in this run

constexpr size_t kListBufferSize = 2097152; // the largest list read (2 MB)
// Download entries address a file by a 16-bit folder and a 16-bit file index.
constexpr size_t kMaxListedFolders = 65536;
constexpr size_t kMaxListedFiles = 65536;

struct PatchFile
{
    uint32_t mSize;
    uint32_t mCrc;
    win32::FileTime mWriteTime;
    uint32_t mFlags;
    std::string mName; // one path component
};

struct PatchFolder
{
    std::string mName; // "ROOT" or "\\a\\b"
    std::vector<std::unique_ptr<PatchFile>> mFiles;

    bool IsRoot() const { return mName == kRootFolderName; }
};

// The folders of the last list parsed; they own their files.
extern std::vector<std::unique_ptr<PatchFolder>> gFolders;
// The list file is read whole into this buffer (kListBufferSize bytes while the dialog lives).
extern std::vector<uint8_t> gListBuffer;

// Parses a whole list into gFolders (replacing what was there). The list is outside input: a
// record past the end, a count that cannot fit, too many folders or files to address or any
// name that IsSafeFolderName or IsSafeFileName refuses refuses the whole list; gFolders is then
// empty, outError says why and the result is false.
bool ParsePatchList(std::span<const uint8_t> list, std::string& outError);

// Frees every folder and file.
void FreePatchList();

// The components of a listed folder name ("ROOT" has none).
std::vector<std::string> FolderComponents(std::string_view folderName);
