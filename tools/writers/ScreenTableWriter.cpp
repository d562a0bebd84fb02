/*
 * Writes a table that pairs screen codes with layout names. AddScreen gathers the pairs, Build
 * lays them out in that order, and Save writes the bytes with the C file functions. Repeated codes
 * are kept as separate entries.
 */
#include "tools/writers/ScreenTableWriter.h"

#include "corvalib/Interface/WScreenLayout.h"
#include "tools/writers/SlbWriter.h"

#include <cstddef>
#include <cstdio>

std::vector<uint8_t> ScreenTableWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(ScreenTableData));
    writer.WriteValue(root + offsetof(ScreenTableData, mEntryCount), static_cast<int32_t>(mEntries.size()));
    if (!mEntries.empty())
    {
        const uint32_t entries = writer.AddRecord(sizeof(ScreenTableEntry) * mEntries.size());
        writer.SetPointer(root + offsetof(ScreenTableData, mEntries), entries);
        for (size_t i = 0; i < mEntries.size(); ++i)
        {
            const auto at = static_cast<uint32_t>(entries + i * sizeof(ScreenTableEntry));
            writer.WriteValue(at + offsetof(ScreenTableEntry, mScreenCode), mEntries[i].first);
            writer.SetPointer(at + offsetof(ScreenTableEntry, mLayoutName), writer.AddString(mEntries[i].second));
        }
    }
    return writer.Finish();
}

bool ScreenTableWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    // Tested before opening, because "wb" would already have emptied an existing file.
    if (bytes.empty())
        return false;
    // fopen makes no folders, so the path's folder must exist.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail to reach the disk until then.
    return std::fclose(file) == 0 && written;
}
