/*
 * Gathers named blobs in memory and lays them out as a single archive image. AddEntry checks and
 * copies each blob, so the caller's buffer need not outlive the call. Build first fixes every
 * offset in the table, then copies header, table and data into a buffer of the final size. It
 * leaves the stored entries alone, so it can be run again or between adds, and Save writes what it
 * returns.
 */
#include "tools/writers/BlockArchiveWriter.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WPackedBlockFile.h"
#include "corvalib/Utils/WStringUtils.h"
#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kDataAlignment = 16;
constexpr size_t kMaxEntries = 32767; // the count is a signed 16-bit field

// Rounds up to a multiple of the alignment, which must not be zero: with 16, 33 becomes 48 and 32
// stays 32.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

bool BlockArchiveWriter::AddEntry(std::string_view name, std::span<const uint8_t> data)
{
    // The test is >= because the fixed-size name field also needs room for a closing NUL. A NUL
    // inside the name would end it early for a reader of C strings.
    if (name.empty() || name.size() >= static_cast<size_t>(BLOCKFILE_ENTRY_PATH_LEN) ||
        name.find('\0') != std::string_view::npos)
    {
        LogMessage("BlockArchiveWriter: entry name '%.*s' is empty, too long or holds a NUL\n",
                   static_cast<int>(name.size()), name.data());
        return false;
    }
    if (mEntries.size() >= kMaxEntries)
    {
        LogMessage("BlockArchiveWriter: more than %zu entries\n", kMaxEntries);
        return false;
    }
    // A refused entry leaves the archive as it was. The scan compares against every entry so far,
    // so the cost of adding grows with the square of the count.
    for (const Entry& entry : mEntries)
    {
        if (ComparePaths(entry.mName, name) == 0)
        {
            LogMessage("BlockArchiveWriter: '%.*s' is already in the archive as '%s'\n", static_cast<int>(name.size()),
                       name.data(), entry.mName.c_str());
            return false;
        }
    }
    mEntries.push_back(Entry{std::string(name), std::vector<uint8_t>(data.begin(), data.end())});
    return true;
}

bool BlockArchiveWriter::AddEntry(std::string_view name, std::string_view text)
{
    return AddEntry(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> BlockArchiveWriter::Build() const
{
    // Sorting pointers keeps mEntries in the order added and avoids moving the data.
    std::vector<const Entry*> order;
    for (const Entry& entry : mEntries)
        order.push_back(&entry);
    if (mSorted)
    {
        std::stable_sort(order.begin(), order.end(),
                         [](const Entry* a, const Entry* b) { return ComparePaths(a->mName, b->mName) < 0; });
    }

    const size_t tableOffset = sizeof(BlockFileHeader);
    size_t dataOffset = AlignUp(tableOffset + order.size() * sizeof(BlockFileEntry), kDataAlignment);
    std::vector<BlockFileEntry> table(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        BlockFileEntry& record = table[i];
        // The zero fill supplies the NUL after the name, which the copy below does not include.
        std::memset(&record, 0, sizeof(record));
        std::memcpy(record.mName, order[i]->mName.data(), order[i]->mName.size());
        record.mDataOffset = static_cast<uint32_t>(dataOffset);
        record.mDataLength = static_cast<uint32_t>(order[i]->mData.size());
        // An entry of 20 bytes at offset 96 ends at 116, so the next starts at 128. An empty entry
        // does not advance the offset and shares it with its successor.
        dataOffset = AlignUp(dataOffset + order[i]->mData.size(), kDataAlignment);
    }

    BlockFileHeader header;
    std::memset(&header, 0, sizeof(header));
    header.mSorted = mSorted ? 1 : 0;
    // The cast cannot overflow, as AddEntry stops at kMaxEntries.
    header.mFileCount = static_cast<int16_t>(order.size());
    header.mFileTableOffset = static_cast<int32_t>(tableOffset);

    // dataOffset is now the rounded-up end of the last entry, so the file ends on a 16-byte
    // boundary and the gaps between entries are zeros.
    std::vector<uint8_t> bytes(dataOffset, 0);
    std::memcpy(bytes.data(), &header, sizeof(header));
    if (!table.empty())
        std::memcpy(bytes.data() + tableOffset, table.data(), table.size() * sizeof(BlockFileEntry));
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (!order[i]->mData.empty())
            std::memcpy(bytes.data() + table[i].mDataOffset, order[i]->mData.data(), order[i]->mData.size());
    }
    return bytes;
}

bool BlockArchiveWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
