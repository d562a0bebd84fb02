/*
 * Turns the collected doodad types into one relocatable file: a root with the count, then one
 * array of type records in the order they were added, with the model names linked in as strings.
 * AddType only gathers; Build walks the list afresh on each call, and Save writes what Build
 * returns.
 */
#include "tools/writers/DoodadListWriter.h"

#include "source/game/DoodadType.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

void DoodadListWriter::AddType(const DoodadWriterType& type)
{
    mTypes.push_back(type);
}

std::vector<uint8_t> DoodadListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(DoodadListRoot));
    writer.WriteValue(root + offsetof(DoodadListRoot, count), static_cast<int32_t>(mTypes.size()));
    // An empty list ends after the root, with count 0 and no types pointer set.
    if (mTypes.empty())
        return writer.Finish();
    const uint32_t records = writer.AddRecord(sizeof(DoodadType) * mTypes.size());
    writer.SetPointer(root + offsetof(DoodadListRoot, types), records);
    for (size_t i = 0; i < mTypes.size(); ++i)
    {
        const DoodadWriterType& type = mTypes[i];
        // Records are addressed by stride from the array's start; at 128 bytes each, type 2 begins
        // at records + 256.
        const uint32_t at = records + static_cast<uint32_t>(i * sizeof(DoodadType));
        writer.WriteValue(at + offsetof(DoodadType, flags), static_cast<uint8_t>(type.mWholeCell ? kDoodadWholeCell : 0));
        writer.WriteValue(at + offsetof(DoodadType, id), type.mId);
        writer.WriteValue(at + offsetof(DoodadType, footprint), type.mFootprint);
        writer.WriteValue(at + offsetof(DoodadType, editorValue), type.mEditorValue);
        // All seven rows are written, unused ones included, so a variant keeps its index in the
        // file.
        for (size_t v = 0; v < type.mVariants.size(); ++v)
        {
            const DoodadWriterVariant& variant = type.mVariants[v];
            const uint32_t row = at + static_cast<uint32_t>(offsetof(DoodadType, variants) + v * sizeof(DoodadVariant));
            writer.WriteValue(row + offsetof(DoodadVariant, factionMask), variant.mFactionMask);
            writer.WriteValue(row + offsetof(DoodadVariant, value), variant.mValue);
            if (!variant.mModelFile.empty())
                writer.SetPointer(row + offsetof(DoodadVariant, modelFile), writer.AddString(variant.mModelFile));
            if (!variant.mSecondName.empty())
                writer.SetPointer(row + offsetof(DoodadVariant, secondName), writer.AddString(variant.mSecondName));
        }
    }
    return writer.Finish();
}

bool DoodadListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
