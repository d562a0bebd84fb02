/*
 * Lays out a table of skies as one relocatable file through SlbWriter. Build adds the root first,
 * then all entries as one block, then each entry's name and lights behind it, linking them by
 * offset. Save writes whatever Build returns.
 */
#include "tools/writers/SkyboxTableWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/WriterFiles.h"

namespace
{
// The reader's layout (SkyboxTable.h), kept here so that the writer stands on its own.
constexpr uint32_t kRootSize = 8;
constexpr uint32_t kEntrySize = 44;
constexpr uint32_t kLightSize = 16;
} // namespace

std::vector<uint8_t> SkyboxTableWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(kRootSize);
    writer.WriteValue(root, static_cast<int32_t>(mEntries.size()));
    // An empty table is just the 8-byte root with count 0 and a null pointer.
    if (mEntries.empty())
        return writer.Finish();
    const uint32_t entries = writer.AddRecord(kEntrySize * mEntries.size());
    writer.SetPointer(root + 4, entries);
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        const SkyboxWriterEntry& e = mEntries[i];
        // Offsets stay valid while later records grow the data. Entry 2 starts at entries + 88;
        // bytes not written below, such as 4 to 7, stay 0.
        const uint32_t at = entries + static_cast<uint32_t>(i) * kEntrySize;
        if (!e.mModelName.empty())
            writer.SetPointer(at, writer.AddString(e.mModelName));
        writer.WriteValue(at + 8, e.mModelScale);
        writer.Write(at + 20, e.mAmbient, 4);
        writer.Write(at + 24, e.mFogColour, 4);
        writer.WriteValue(at + 28, e.mFogStartFactor);
        writer.WriteValue(at + 32, e.mFogEndFactor);
        writer.WriteValue(at + 36, static_cast<int32_t>(e.mLights.size()));
        if (e.mLights.empty())
            continue;
        // The name before may end at an odd offset; AddRecord rounds the lights up to 4 bytes.
        const uint32_t lights = writer.AddRecord(kLightSize * e.mLights.size());
        writer.SetPointer(at + 40, lights);
        for (size_t l = 0; l < e.mLights.size(); ++l)
        {
            const uint32_t light = lights + static_cast<uint32_t>(l) * kLightSize;
            writer.Write(light, e.mLights[l].mDirection, 12);
            writer.Write(light + 12, e.mLights[l].mColour, 4);
        }
    }
    return writer.Finish();
}

bool SkyboxTableWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
