#pragma once
// Writes the updater's file list "patch.ptc" for a folder tree: the folders (the tree's top as
// "ROOT", the others as "\a\b"), and for each regular file its size, CRC-32, last-write time as
// stat reads it (so a copy made with those times verifies by size and time) and flags.

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/Win32FileTime.h"

struct PtcFileEntry
{
    std::string mName;
    uint32_t mSize = 0;
    uint32_t mCrc = 0;
    win32::FileTime mWriteTime{};
    uint32_t mFlags = 0;
};

struct PtcFolderEntry
{
    std::string mName; // "ROOT" or "\\a\\b"
    std::vector<PtcFileEntry> mFiles;
};

struct PtcScanOptions
{
    std::set<std::string> mAlwaysCrc; // file names (any folder) flagged to verify by CRC-32
    std::set<std::filesystem::path> mSkip; // files left out (the list itself)
};

// The tree below `root`: ROOT first, then every folder depth-first with names in byte order,
// files in byte order. Links to files list the file they name; links to folders are not
// followed. False with `outError` for an unreadable file, a file of 4 GB or more, a name the
// updater would refuse (IsSafeFileName, IsSafeFolderName: a ':', a '\', too long...), a link to
// a folder, or more folders or files than the list can address.
bool PtcScanTree(const std::filesystem::path& root, const PtcScanOptions& options,
                 std::vector<PtcFolderEntry>& outFolders, std::string& outError);

// The bytes of a list, folders and files in the order given.
std::vector<uint8_t> PtcWriteList(std::span<const PtcFolderEntry> folders);

bool PtcWriteFile(const std::filesystem::path& path, std::span<const PtcFolderEntry> folders, std::string& outError);
