#pragma once
// The block archive file (.blk), read in place: nothing is decompressed or converted.
//
// Little-endian. A 16-byte header, then (at fileTableOffset) fileCount entries of 96 bytes; an
// entry's data is the `dataLength` bytes at `dataOffset` from the start of the file. When the
// sorted flag is set, the entries are in ComparePaths order and looked up by binary search.
// Main thread only.

#include "corvalib/Io/WBlockFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Archive names are kept shorter than this ("strlen(fName) < BLOCKFILE_ENTRY_NAME_LEN").
constexpr int BLOCKFILE_ENTRY_NAME_LEN = 128;
// An entry name with its terminator fits this field.
constexpr int BLOCKFILE_ENTRY_PATH_LEN = 68;

struct BlockFileHeader
{
    uint8_t mUnread0[2];     // not read
    uint16_t mSorted;        // non-zero: entries sorted by ComparePaths
    int16_t mFileCount;      // number of entries
    uint8_t mUnread1[6];     // not read
    int32_t mFileTableOffset; // offset of the entry table from the start of the file
};
static_assert(sizeof(BlockFileHeader) == 16);
static_assert(offsetof(BlockFileHeader, mFileTableOffset) == 12);

struct BlockFileEntry
{
    char mName[BLOCKFILE_ENTRY_PATH_LEN]; // relative path, '/' or '\' separated, NUL inside
    uint32_t mDataOffset;                 // from the start of the file
    uint32_t mDataLength;                 // bytes
    uint8_t mUnread[20];                  // not read
};
static_assert(sizeof(BlockFileEntry) == 96);
static_assert(offsetof(BlockFileEntry, mDataOffset) == 68);

class WPackedBlockFile final : public WBlockFile
{
public:
    WPackedBlockFile();
    ~WPackedBlockFile() override;

    // The archive's file name as it was loaded; a name of 128 characters or more is cut to 127
    // (assertion logged). Used by UnloadBlockFile and in log lines.
    void SetName(const char* name);
    const std::string& GetName() const { return mName; }

    // Refuses (log line, false) an image shorter than its header, a negative entry count or table
    // offset, an entry table or entry data outside the image, and an entry name without a NUL
    // inside its 68 bytes. All arithmetic is 64-bit.
    bool Attach(const void* image, int32_t length, bool loadedThroughWFile) override;
    void Release() override;
    int Find(const char* path, const void** outData, int32_t* outLength) override;

    int GetEntryCount() const { return mEntryCount; }
    bool IsSorted() const { return mSorted; }

    // Diagnostic switch: Release lists the entries that were never found. Off; nothing in the
    // program turns it on.
    static bool sReportUnusedEntries;

private:
    const char* EntryName(int index) const;

    std::string mName;                // archive file name, < BLOCKFILE_ENTRY_NAME_LEN
    const uint8_t* mImage = nullptr;  // the whole archive; also the header
    const uint8_t* mEntries = nullptr; // entry table: mImage + fileTableOffset
    int mEntryCount = 0;
    bool mSorted = false;
    std::vector<uint8_t> mUsed;       // one flag per entry, set by every successful Find
    bool mLoadedThroughWFile = true;  // the image goes back through WFile::FreeFile
};
