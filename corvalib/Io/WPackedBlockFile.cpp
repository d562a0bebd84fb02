/*
 * Serves entries of a block archive straight from one in-memory image. Attach checks the header
 * and the whole entry table before it takes the image over; Find then matches a path against the
 * table and hands out a pointer into the image, so its results last only until Release. Release
 * gives the image back by the route it came from, and also runs at the start of Attach and on
 * destruction. Log lines print the name held at that moment, so SetName has to come before Attach
 * for them to show it.
 */
#include "corvalib/Io/WPackedBlockFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"

#include <cstring>

bool WPackedBlockFile::sReportUnusedEntries = false;

WPackedBlockFile::WPackedBlockFile() = default;

WPackedBlockFile::~WPackedBlockFile()
{
    Release();
}

void WPackedBlockFile::SetName(const char* name)
{
    const std::string_view text = name ? name : "";
    WASSERT_TEXT(text.size() < BLOCKFILE_ENTRY_NAME_LEN, "strlen(fName) < BLOCKFILE_ENTRY_NAME_LEN");
    mName = text.substr(0, BLOCKFILE_ENTRY_NAME_LEN - 1);
}

// The name is the entry's first field, so this pointer also marks the start of the entry; Find
// casts it back to read the offset and length.
const char* WPackedBlockFile::EntryName(int index) const
{
    return reinterpret_cast<const char*>(mEntries + static_cast<size_t>(index) * sizeof(BlockFileEntry));
}

bool WPackedBlockFile::Attach(const void* image, int32_t length, bool loadedThroughWFile)
{
    Release();
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || length < static_cast<int32_t>(sizeof(BlockFileHeader)))
    {
        LogMessage("BlockFile '%s' refused: %d bytes cannot hold its header\n", mName.c_str(), length);
        return false;
    }

    BlockFileHeader header;
    std::memcpy(&header, bytes, sizeof(header));
    WASSERT_TEXT(header.mFileTableOffset < 250000000, "header->fileTableOffset < 250000000l");
    // The count is a signed 16-bit field, so the old limit of 320,000 entries cannot be passed.

    const int64_t count = header.mFileCount;
    const int64_t tableOffset = header.mFileTableOffset;
    // With 10 entries at offset 16 the table ends at 16 + 10 * 96 = 976, so an image of 976 bytes
    // just holds it. In 32 bits a large offset could overflow here and pass the test.
    const int64_t tableEnd = tableOffset + count * static_cast<int64_t>(sizeof(BlockFileEntry));
    if (count < 0 || tableOffset < 0 || tableEnd > length)
    {
        LogMessage("BlockFile '%s' refused: %lld entries at offset %lld do not fit its %d bytes\n", mName.c_str(),
                   static_cast<long long>(count), static_cast<long long>(tableOffset), length);
        return false;
    }

    // Every entry is checked once here, so Find may trust names and ranges.
    const uint8_t* table = bytes + tableOffset;
    for (int64_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = table + i * static_cast<int64_t>(sizeof(BlockFileEntry));
        if (!std::memchr(entry, 0, BLOCKFILE_ENTRY_PATH_LEN))
        {
            LogMessage("BlockFile '%s' refused: entry %lld has no terminated name\n", mName.c_str(),
                       static_cast<long long>(i));
            return false;
        }
        const int64_t dataOffset = BytesReadU32(entry + offsetof(BlockFileEntry, mDataOffset));
        const int64_t dataLength = BytesReadU32(entry + offsetof(BlockFileEntry, mDataLength));
        // Passing also keeps both values within the int32_t length, so the cast in Find cannot
        // turn negative.
        if (dataOffset + dataLength > length)
        {
            LogMessage("BlockFile '%s' refused: entry '%s' lies outside the file\n", mName.c_str(),
                       reinterpret_cast<const char*>(entry));
            return false;
        }
    }

    // Nothing is stored before this point: a refused image leaves the object empty and is not
    // freed here.
    mImage = bytes;
    mEntries = table;
    mEntryCount = static_cast<int>(count);
    mSorted = header.mSorted != 0;
    mUsed.assign(static_cast<size_t>(count), 0);
    mLoadedThroughWFile = loadedThroughWFile;
    return true;
}

void WPackedBlockFile::Release()
{
    if (!mImage)
        return;
    if (sReportUnusedEntries)
    {
        bool headerShown = false;
        for (int i = 0; i < mEntryCount; ++i)
        {
            if (mUsed[static_cast<size_t>(i)])
                continue;
            if (!headerShown)
                DebugPrint("--- Warnings for %s ---\n", mName.c_str());
            headerShown = true;
            DebugPrint("Warning: '%s' never used in block.\n", EntryName(i));
        }
    }
    if (mLoadedThroughWFile)
        WFile::FreeFile(mImage);
    else
        TrackedFree(const_cast<uint8_t*>(mImage));
    // Release and Find test for a null image: a second Release returns early, and Find answers -1.
    mImage = nullptr;
    mEntries = nullptr;
    mEntryCount = 0;
    mUsed.clear();
    mUsed.shrink_to_fit();
}

int WPackedBlockFile::Find(const char* path, const void** outData, int32_t* outLength)
{
    if (!mImage || !path)
        return -1;

    int hit = -1;
    if (mSorted)
    {
        int low = 0;
        // An empty table gives -1 and skips the loop. With 5 entries the first probe is 2; a path
        // ordered before it leaves 0 to 1, and the next probe is 0.
        int high = mEntryCount - 1;
        while (low <= high)
        {
            const int middle = low + (high - low) / 2;
            const int order = ComparePaths(path, EntryName(middle));
            if (order == 0)
            {
                hit = middle;
                break;
            }
            if (order < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
    }
    else
    {
        // The scan stops at the first of several equal names, while the binary search may hit a
        // different one.
        for (int i = 0; i < mEntryCount && hit < 0; ++i)
        {
            if (ComparePaths(path, EntryName(i)) == 0)
                hit = i;
        }
    }
    if (hit < 0)
        return -1;

    const uint8_t* entry = reinterpret_cast<const uint8_t*>(EntryName(hit));
    mUsed[static_cast<size_t>(hit)] = 1;
    WASSERT_TEXT(outData != nullptr, "outPtr != NULL");
    if (outData)
        *outData = mImage + BytesReadU32(entry + offsetof(BlockFileEntry, mDataOffset));
    if (outLength)
        *outLength = static_cast<int32_t>(BytesReadU32(entry + offsetof(BlockFileEntry, mDataLength)));
    return 0;
}
