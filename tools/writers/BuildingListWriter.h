#pragma once
// Writes the building data file ("buildings/building_list.slb"): a root with the type info and
// stat counts and pointers, the 1268-byte type info records with their names and point-list file
// names, the variants' model levels (one piece each), and the 72-byte stat records
// (BuildingTypeInfo.h). The two counts may differ, as files in the field sometimes do.

#include "source/sharedNetwork/BuildingTypeInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One building type: its values, its name, each variant's point-list file name and model files.
class BuildingWriterType
{
public:
    BuildingWriterType();
    // The record's values; its pointer fields stay 0 and are set from the texts.
    BuildingTypeInfo& Values();
    const BuildingTypeInfo& Values() const;

    std::string mName;                                          // empty: a null name
    std::array<std::string, kNumBuildingVariants> mPointFiles;  // empty: a null field
    // Each variant's model, one file per level of detail (most detailed first); none: no levels.
    std::array<std::vector<std::string>, kNumBuildingVariants> mModels;
    float mModelScale = 1.0f;

private:
    std::vector<uint8_t> mBytes; // sizeof(BuildingTypeInfo) bytes, zero to start
};

class BuildingListWriter
{
public:
    void AddType(const BuildingWriterType& type);
    void AddStats(const BuildingStats& stats);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<BuildingWriterType> mTypes;
    std::vector<BuildingStats> mStats;
};
