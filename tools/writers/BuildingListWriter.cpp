/*
 * Turns the collected building types and stats into a single relocatable file image. Each type is
 * held as a raw record plus separate texts and model lists; Build copies the raw record and then
 * fills in its pointers and level counts through an SlbWriter. AddType and AddStats store copies,
 * so a type must be complete before it is added.
 */
#include "tools/writers/BuildingListWriter.h"

#include "tools/writers/PieceLevelWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

// The record lives in a zeroed byte buffer, so fields the caller does not set are written as
// zeros.
BuildingWriterType::BuildingWriterType() : mBytes(sizeof(BuildingTypeInfo), 0)
{
}

// The reference points into this object's own buffer and must not be kept past its lifetime. A
// copied type has its own buffer.
BuildingTypeInfo& BuildingWriterType::Values()
{
    return *reinterpret_cast<BuildingTypeInfo*>(mBytes.data());
}

const BuildingTypeInfo& BuildingWriterType::Values() const
{
    return *reinterpret_cast<const BuildingTypeInfo*>(mBytes.data());
}

void BuildingListWriter::AddType(const BuildingWriterType& type)
{
    mTypes.push_back(type);
}

void BuildingListWriter::AddStats(const BuildingStats& stats)
{
    mStats.push_back(stats);
}

std::vector<uint8_t> BuildingListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(BuildingListRoot));
    writer.WriteValue(root + offsetof(BuildingListRoot, buildingTypeInfoCount), static_cast<int32_t>(mTypes.size()));
    writer.WriteValue(root + offsetof(BuildingListRoot, buildingStatCount), static_cast<int32_t>(mStats.size()));
    // An empty list gets a count of 0 and no pointer.
    if (!mTypes.empty())
    {
        // All type records are reserved as one run, since the reader gets just one pointer and a
        // count for them.
        const uint32_t records = writer.AddRecord(sizeof(BuildingTypeInfo) * mTypes.size());
        writer.SetPointer(root + offsetof(BuildingListRoot, buildingTypeInfo), records);
        for (size_t i = 0; i < mTypes.size(); ++i)
        {
            const BuildingWriterType& type = mTypes[i];
            const uint32_t at = records + static_cast<uint32_t>(i * sizeof(BuildingTypeInfo));
            // The whole record goes in first; copying it after the pointers were set would
            // overwrite them with the raw values.
            writer.Write(at, &type.Values(), sizeof(BuildingTypeInfo));
            if (!type.mName.empty())
                writer.SetPointer(at + offsetof(BuildingTypeInfo, name), writer.AddString(type.mName));
            for (size_t v = 0; v < type.mPointFiles.size(); ++v)
            {
                const uint32_t variant =
                    at + static_cast<uint32_t>(offsetof(BuildingTypeInfo, variants) + v * sizeof(BuildingVariant));
                if (!type.mPointFiles[v].empty())
                    writer.SetPointer(variant + offsetof(BuildingVariant, pointFile),
                                      writer.AddString(type.mPointFiles[v]));
                // The level count comes from the file list and replaces whatever the caller put in
                // Values().
                writer.WriteValue(variant + offsetof(BuildingVariant, numDetailLevels),
                                  static_cast<int32_t>(type.mModels[v].size()));
                // A zero result means no levels were written, and the pointer stays unset.
                if (const uint32_t levels = WritePieceLevels(writer, type.mModels[v], type.mModelScale))
                    writer.SetPointer(variant + offsetof(BuildingVariant, detailLevels), levels);
            }
        }
    }
    if (!mStats.empty())
    {
        const uint32_t stats = writer.AddRecord(sizeof(BuildingStats) * mStats.size());
        writer.SetPointer(root + offsetof(BuildingListRoot, buildingStats), stats);
        // The stat records need no pointers filled in, so they are copied as one block.
        writer.Write(stats, mStats.data(), sizeof(BuildingStats) * mStats.size());
    }
    return writer.Finish();
}

bool BuildingListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
