#pragma once
// Writes terrain tables (source/graphics/TerrainTable.h): the records in order, each name a text
// of the file. Fewer or more than 89 records are written as given, so tests can build tables the
// reader must refuse. Shared by the tests and the sample-data builder.

#include <cstdint>
#include <string>
#include <vector>

struct TerrainWriterRecord
{
    std::string mName; // empty: a null name
    float mUScale = 1.0f;
    float mVScale = 1.0f;
    uint8_t mMiniMapColour[4] = {0, 0, 0, 0}; // unread, red, green, blue
};

class TerrainTableWriter
{
public:
    std::vector<TerrainWriterRecord> mRecords;

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;
};
