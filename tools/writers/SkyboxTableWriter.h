#pragma once
// Writes sky tables (source/graphics/SkyboxTable.h): the entry count, the entries and, per entry,
// its model name and lights. Shared by the tests and the sample-data builder.

#include <cstdint>
#include <string>
#include <vector>

struct SkyboxWriterLight
{
    float mDirection[3] = {0.0f, 0.0f, -1.0f};
    uint8_t mColour[4] = {255, 255, 255, 255}; // alpha, red, green, blue
};

struct SkyboxWriterEntry
{
    std::string mModelName; // empty: no model
    float mModelScale = 1.0f;
    uint8_t mAmbient[4] = {255, 64, 64, 64};     // alpha, red, green, blue
    uint8_t mFogColour[4] = {255, 128, 128, 128}; // alpha, red, green, blue
    float mFogStartFactor = 0.5f;
    float mFogEndFactor = 1.0f;
    std::vector<SkyboxWriterLight> mLights;
};

class SkyboxTableWriter
{
public:
    std::vector<SkyboxWriterEntry> mEntries;

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;
};
