/*
 * Collects animation records in memory and lays them out as a file when Build is called. Field
 * positions come from the game's own structures through offsetof and sizeof, so a change there
 * carries over. Build leaves the collected records alone and can be repeated.
 */
#include "tools/writers/AnimListWriter.h"

#include "corvalib/Anim/WAnimList.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/WriterFiles.h"

#include <cstddef>

void AnimListWriter::AddRecord(int32_t id, const std::optional<std::string>& fileName, int16_t value6, float value8,
                               uint16_t flags)
{
    mRecords.push_back({id, fileName, value6, value8, flags});
}

std::vector<uint8_t> AnimListWriter::Build() const
{
    SlbWriter slb;
    const uint32_t root = slb.AddRecord(sizeof(WAnimListRoot));
    slb.WriteValue(root, static_cast<int32_t>(mRecords.size()));
    // An empty list still reserves room for one record, but the root then keeps a count of 0 and
    // its pointer is not set.
    const uint32_t records = slb.AddRecord(sizeof(WAnimListRecord) * (mRecords.empty() ? 1 : mRecords.size()));
    if (!mRecords.empty())
        slb.SetPointer(root + offsetof(WAnimListRoot, records), records);
    for (std::size_t i = 0; i < mRecords.size(); ++i)
    {
        const Record& record = mRecords[i];
        const uint32_t at = records + static_cast<uint32_t>(i * sizeof(WAnimListRecord));
        slb.WriteValue(at + offsetof(WAnimListRecord, id), record.id);
        slb.WriteValue(at + offsetof(WAnimListRecord, flags), record.flags);
        slb.WriteValue(at + offsetof(WAnimListRecord, value6), record.value6);
        slb.WriteValue(at + offsetof(WAnimListRecord, value8), record.value8);
        // An empty name still gets a pointer to an empty text; a missing one gets none.
        if (record.fileName)
            slb.SetPointer(at + offsetof(WAnimListRecord, fileName), slb.AddString(*record.fileName));
    }
    return slb.Finish();
}

bool AnimListWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
