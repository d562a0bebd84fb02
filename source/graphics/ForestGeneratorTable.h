#pragma once
// A map's forest generator table ("maps/<map>.slb", or "maps/default_<faction>.slb"): how many
// trees and grass blades of which kinds grow on cells by their dominant terrain layer, and the
// map's fixed trees. A relocatable data file; every record and text it points at is checked
// against the file before use. Main thread only.
//
// Layout from the start of the file: 11 ForestGeneratorRecord (record 0 for cells without a
// dominant layer, record n + 1 for dominant layer n), then at 396 the fixed-tree count and at
// 400 the pointer to the ForestFixedTree array.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstddef>
#include <cstdint>

struct ForestTreeEntry
{
    RelPtr<const char> mName;  // tree file base name; empty or null: skipped
    uint32_t mSeed;
    float mScaleMin;
    float mScaleMax;
    int32_t mRotation;         // degrees; -1: random
};
static_assert(sizeof(ForestTreeEntry) == 20, "a tree entry is 20 bytes");

struct ForestGeneratorRecord
{
    int32_t mTreeEntryCount;
    RelPtr<const ForestTreeEntry> mTreeEntries;
    int16_t mTreeMin;
    int16_t mTreeMax;          // 0: no trees
    RelPtr<const char> mGrassName; // grass image base name; empty or null: no grass
    float mBladeSizeMin;       // x 150 = smallest blade
    float mBladeSizeMax;
    uint8_t mColour1[4];       // alpha, red, green, blue: the centre of the blade colours
    uint8_t mColour2[4];       // alpha, red, green, blue: the spread
    int16_t mGrassMin;
    int16_t mGrassMax;
};
static_assert(sizeof(ForestGeneratorRecord) == 36, "a generator record is 36 bytes");

struct ForestFixedTree
{
    RelPtr<const char> mName;
    uint32_t mSeed;
    float mScale;
    int32_t mRotation;         // degrees; -1: random
    float mCellX;
    float mCellY;
};
static_assert(sizeof(ForestFixedTree) == 24, "a fixed tree is 24 bytes");

struct ForestGeneratorFile
{
    static constexpr int kRecordCount = 11;
    ForestGeneratorRecord mRecords[kRecordCount];
    int32_t mFixedTreeCount;
    RelPtr<const ForestFixedTree> mFixedTrees;
};
static_assert(offsetof(ForestGeneratorFile, mFixedTreeCount) == 396, "fixed trees counted at 396");
static_assert(offsetof(ForestGeneratorFile, mFixedTrees) == 400, "fixed trees at 400");

class ForestGeneratorTable
{
public:
    // Loads and checks the file; false with a log line ("Forest generator table [%s]: ...")
    // when it is missing or a record does not hold: counts negative or past the file, a
    // minimum above its maximum, a text outside the file.
    bool Load(const char* fileName);
    void Free() { mImage.Free(); }
    bool IsLoaded() const { return mImage.IsLoaded(); }

    const ForestGeneratorRecord& GetRecord(int index) const { return Root()->mRecords[index]; }
    int GetFixedTreeCount() const { return Root()->mFixedTreeCount; }
    const ForestFixedTree& GetFixedTree(int index) const { return Root()->mFixedTrees.Get()[index]; }
    // A checked text: empty for null.
    static const char* Text(const RelPtr<const char>& text);

private:
    const ForestGeneratorFile* Root() const { return static_cast<const ForestGeneratorFile*>(mImage.GetData()); }
    bool Check(const char* name) const;

    WSlkImage mImage;
};
