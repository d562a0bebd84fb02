/*
 * Lays out a root record holding the name count and a pointer to a table of 4-byte slots, each
 * slot pointing at one name string in input order.
 */
#include "tools/writers/DomainFileListWriter.h"

#include "source/game/DomainFileList.h"
#include "tools/writers/SlbWriter.h"

#include <cstddef>

std::vector<uint8_t> BuildDomainFileList(const std::vector<std::string>& names)
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(DomainFileListRoot));
    writer.WriteValue(root + offsetof(DomainFileListRoot, mCount), static_cast<int32_t>(names.size()));
    // With no names the count stays 0 and no slot table is added or linked.
    if (!names.empty())
    {
        const uint32_t slots = writer.AddRecord(4 * names.size());
        writer.SetPointer(root + offsetof(DomainFileListRoot, mNames), slots);
        for (size_t i = 0; i < names.size(); ++i)
            writer.SetPointer(slots + static_cast<uint32_t>(4 * i), writer.AddString(names[i]));
    }
    return writer.Finish();
}
