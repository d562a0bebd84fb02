// Forest generator tables: any bytes as "maps/forest.slb". A taken table grows a forest and grass
// on a small map with every record reachable, and every tree it plants names a type it made.

#include "source/graphics/CForestGenerator.h"
#include "source/graphics/ForestGeneratorTable.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
CMap* sMap = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("maps");
    sMap = new CMap();
    sMap->Reset(12, 12, 2);
    // Cells with each layer dominant, and a few mixes.
    for (int layer = 0; layer < kMapTextureCount; ++layer)
        sMap->GetCell(3 + layer, 5)->mTextureWeights[layer] = 200;
    sMap->GetCell(4, 8)->mTextureWeights[2] = 100;
    sMap->GetCell(4, 8)->mTextureWeights[6] = 60;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("maps/forest.slb", data, size))
        return 0;
    ForestGeneratorTable table;
    if (!table.Load("maps/forest.slb"))
        return 0;
    for (int r = 0; r < 11; ++r)
    {
        const ForestGeneratorRecord& record = table.GetRecord(r);
        FuzzTouchText(ForestGeneratorTable::Text(record.mGrassName));
        for (int e = 0; e < record.mTreeEntryCount && e < 64; ++e)
            FuzzTouchText(ForestGeneratorTable::Text(record.mTreeEntries.Get()[e].mName));
        // Counts this large would only take time.
        if (record.mTreeMax > 50 || record.mGrassMax > 200)
            return 0;
    }
    if (table.GetFixedTreeCount() > 1000)
        return 0;
    ForestGenerationInput input;
    input.mMapFileName = "maps/forest.m2b";
    input.mMap = sMap;
    input.mTable = &table;
    input.mTreeDensity = 0.7f;
    input.mGrassDensity = 0.5f;
    input.mFaction = static_cast<int>(size % 7);
    std::vector<STreeTypeRecord> types;
    std::vector<STreeInstanceRecord> instances;
    static ForestGrassRecord grass[CForestGenerator::kGrassRecords];
    for (ForestGrassRecord& record : grass)
        record = ForestGrassRecord{};
    if (!CForestGenerator::Generate(input, types, instances, grass))
        __builtin_trap();
    for (const STreeInstanceRecord& tree : instances)
        if (tree.mType < 0 || static_cast<size_t>(tree.mType) >= types.size())
            __builtin_trap();
    return 0;
}
