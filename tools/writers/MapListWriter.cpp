/*
 * Serialises a list of maps into a relocatable data file: a root with the count, then one array of
 * fixed-size entries in the order added. AddMap stores copies, Build lays them out without
 * altering the writer, and Save hands Build's bytes to TableWriterSave. Entries have to be added
 * before Build or Save for them to appear.
 */
#include "tools/writers/MapListWriter.h"

#include "source/sharedNetwork/MapRecords.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void MapListWriter::AddMap(const MapListWriterEntry& entry)
{
    mMaps.push_back(entry);
}

std::vector<uint8_t> MapListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(MapListFile));
    writer.WriteValue(root + offsetof(MapListFile, mNumMaps), static_cast<int32_t>(mMaps.size()));
    if (!mMaps.empty())
    {
        const uint32_t entries = writer.AddRecord(sizeof(MapListEntry) * mMaps.size());
        writer.SetPointer(root + offsetof(MapListFile, mMaps), entries);
        for (size_t i = 0; i < mMaps.size(); ++i)
        {
            MapListEntry entry{};
            // One byte is held back so the zeroed entry keeps a terminator: a 300-character name
            // is cut to 255.
            const size_t length = std::min(mMaps[i].mFileName.size(), sizeof(entry.mFileName) - 1);
            std::memcpy(entry.mFileName, mMaps[i].mFileName.data(), length);
            entry.mId = mMaps[i].mId;
            entry.mTextureSetBit = mMaps[i].mTextureSetBit;
            std::memcpy(entry.mMapData, mMaps[i].mMapData.data(), sizeof(entry.mMapData));
            // The scenario id and the world cell lie inside the map data, so both must be copied
            // after it or the map data would overwrite them.
            std::memcpy(reinterpret_cast<uint8_t*>(&entry) + kMapListScenarioIdOffset, &mMaps[i].mScenarioId,
                        sizeof(mMaps[i].mScenarioId));
            // A map on no world cell says so with -1, whatever its map data held there.
            const std::array<int16_t, 2> cell = mMaps[i].mWorldCell.value_or(std::array<int16_t, 2>{-1, -1});
            std::memcpy(reinterpret_cast<uint8_t*>(&entry) + kMapListWorldCellOffset, cell.data(), sizeof(cell));
            writer.Write(entries + static_cast<uint32_t>(i * sizeof(MapListEntry)), &entry, sizeof(entry));
        }
    }
    return writer.Finish();
}

bool MapListWriter::Save(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return TableWriterSave(path, bytes);
}
