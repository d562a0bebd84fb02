/*
 * Collects troop types and turns them into the bytes of one table. Build reserves the root, then a
 * single block of fixed-size records, and fills these in the order the types were added. Texts,
 * remap pairs and levels go into the same SlbWriter as they are met and are tied to their record
 * by pointers. Places are held as offsets into the writer, not as C++ pointers. Save builds afresh
 * on every call, so types can still be added between two saves.
 */
#include "tools/writers/TroopGfxWriter.h"

#include "source/graphics/TroopGfxInfo.h"
#include "tools/writers/PieceLevelWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

void TroopGfxWriter::AddType(const TroopGfxWriterType& type)
{
    mTypes.push_back(type);
}

namespace
{
void WriteText(SlbWriter& writer, uint32_t slot, const std::string& text)
{
    // An empty text sets no pointer, which is what makes the field null; a pointer to an empty
    // string would be a different thing to a reader.
    if (!text.empty())
        writer.SetPointer(slot, writer.AddString(text));
}

void WriteLevels(SlbWriter& writer, uint32_t at, const TroopGfxWriterType& type)
{
    writer.WriteValue(at + offsetof(TroopGfxInfo, lodCount), static_cast<int32_t>(type.mLodModels.size()));
    // A result of 0 means there is no block to point at, so the pointer stays unset; the count
    // above is written either way.
    if (const uint32_t levels = WritePieceLevels(writer, type.mLodModels, type.mScale))
        writer.SetPointer(at + offsetof(TroopGfxInfo, lods), levels);
}
} // namespace

std::vector<uint8_t> TroopGfxWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(TroopGfxTableRoot));
    writer.WriteValue(root + offsetof(TroopGfxTableRoot, count), static_cast<int32_t>(mTypes.size()));
    // Without types the table is the root alone, with count 0 and no pointer to records.
    if (mTypes.empty())
        return writer.Finish();
    // The records are reserved in one call so that they lie side by side: with 64 bytes each, type
    // 2 starts at records + 128. Reserving them one by one in the loop would put texts and pairs
    // between them.
    const uint32_t records = writer.AddRecord(sizeof(TroopGfxInfo) * mTypes.size());
    writer.SetPointer(root + offsetof(TroopGfxTableRoot, records), records);
    for (size_t i = 0; i < mTypes.size(); ++i)
    {
        const TroopGfxWriterType& type = mTypes[i];
        const uint32_t at = records + static_cast<uint32_t>(i * sizeof(TroopGfxInfo));
        writer.WriteValue(at + offsetof(TroopGfxInfo, typeIndex), type.mTypeIndex);
        WriteText(writer, at + offsetof(TroopGfxInfo, picture), type.mPicture);
        WriteText(writer, at + offsetof(TroopGfxInfo, skeleton), type.mSkeleton);
        WriteText(writer, at + offsetof(TroopGfxInfo, animList), type.mAnimList);
        writer.WriteValue(at + offsetof(TroopGfxInfo, remapCount), static_cast<int32_t>(type.mRemaps.size()));
        if (!type.mRemaps.empty())
        {
            // The pairs too are reserved as one block before they are filled, so pair p can be
            // found by its index alone.
            const uint32_t pairs = writer.AddRecord(sizeof(TroopGfxRemap) * type.mRemaps.size());
            writer.SetPointer(at + offsetof(TroopGfxInfo, remaps), pairs);
            for (size_t p = 0; p < type.mRemaps.size(); ++p)
                writer.WriteValue(pairs + static_cast<uint32_t>(p * sizeof(TroopGfxRemap)),
                                  TroopGfxRemap{type.mRemaps[p].first, type.mRemaps[p].second});
        }
        WriteLevels(writer, at, type);
    }
    return writer.Finish();
}

bool TroopGfxWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
