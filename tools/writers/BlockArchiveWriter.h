#pragma once
// Writes block archives (.blk), the format WPackedBlockFile reads: a 16-byte header, the entry
// table right after it, then each entry's data at the next multiple of 16 bytes. A sorted archive
// lists its entries in ComparePaths order, the order its binary search expects.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class BlockArchiveWriter
{
public:
    explicit BlockArchiveWriter(bool sorted = true) : mSorted(sorted) {}

    // False (with a log line) for an empty name, a name of 68 bytes or more or holding a NUL, a
    // name equal under ComparePaths to one added already, and past 32,767 entries.
    bool AddEntry(std::string_view name, std::span<const uint8_t> data);
    bool AddEntry(std::string_view name, std::string_view text);

    int GetEntryCount() const { return static_cast<int>(mEntries.size()); }

    // The archive's bytes.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    struct Entry
    {
        std::string mName;
        std::vector<uint8_t> mData;
    };

    std::vector<Entry> mEntries; // in the order added
    bool mSorted;
};
