#pragma once
// Writes the map list "maps/map_file_list.slb" (MapRecords.h): a count and a pointer to that
// many 340-byte map entries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MapListWriterEntry
{
    std::string mFileName;               // at most 255 characters are kept
    uint32_t mId = 0;
    uint8_t mTextureSetBit = 1;
    uint32_t mScenarioId = 0;            // the quest played on the map; written over mMapData[7..10]
    std::array<uint8_t, 79> mMapData{};  // carried unchanged
    // The world map cell of the map's quest (x, y); written over mMapData[75..78], as -1, -1 when
    // not given.
    std::optional<std::array<int16_t, 2>> mWorldCell;
};

class MapListWriter
{
public:
    void AddMap(const MapListWriterEntry& entry);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    std::vector<MapListWriterEntry> mMaps;
};
