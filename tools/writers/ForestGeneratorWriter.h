#pragma once
// Writes forest generator tables (source/graphics/ForestGeneratorTable.h): 11 generator records,
// their tree entries and names, and the fixed trees. Shared by the tests and the sample-data
// builder.

#include <cstdint>
#include <string>
#include <vector>

struct ForestWriterTreeEntry
{
    std::string mName;
    uint32_t mSeed = 0;
    float mScaleMin = 1.0f;
    float mScaleMax = 1.0f;
    int32_t mRotation = -1;
};

struct ForestWriterRecord
{
    std::vector<ForestWriterTreeEntry> mTrees;
    int16_t mTreeMin = 0;
    int16_t mTreeMax = 0;
    std::string mGrassName;
    float mBladeSizeMin = 1.0f;
    float mBladeSizeMax = 1.0f;
    uint8_t mColour1[4] = {255, 128, 128, 128}; // alpha, red, green, blue
    uint8_t mColour2[4] = {0, 0, 0, 0};
    int16_t mGrassMin = 0;
    int16_t mGrassMax = 0;
};

struct ForestWriterFixedTree
{
    std::string mName;
    uint32_t mSeed = 0;
    float mScale = 1.0f;
    int32_t mRotation = -1;
    float mCellX = 0.0f;
    float mCellY = 0.0f;
};

class ForestGeneratorWriter
{
public:
    ForestWriterRecord mRecords[11];
    std::vector<ForestWriterFixedTree> mFixedTrees;

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;
};
