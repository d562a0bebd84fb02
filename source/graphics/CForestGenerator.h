#pragma once
// Grows a map's trees and grass: for every cell of the region, from its terrain texture layers
// and the generator table, how many trees and blades of which kinds, with jitter, scale and
// rotation. Every draw comes from the program's one generator (WRandom.h), seeded from the map's
// name, so a map always grows the same forest. The caller (the terrain display) holds the
// results and hands them to the forest renderer and the grass layers.
//
// World units: 1000 a cell; z from the map's heights.

#include "source/speedtree/CSpeedTreForest.h"
#include "source/speedtree/SGrassBlade.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMap;
class ForestGeneratorTable;

// The grass of one terrain texture slot.
struct ForestGrassRecord
{
    std::string mName;            // "./trees/<grass>.spa"; empty until first used
    float mBladeSizeMin = 0.0f;   // world units
    float mBladeSizeMax = 0.0f;
    float mColour1[4] = {};       // red, green, blue, alpha: the centre
    float mColour2[4] = {};       // the spread
    int mTerrainIndex = 0;        // the terrain texture slot the blades are drawn over
    std::vector<SGrassBlade> mBlades;
};

// A building the trees keep clear of.
struct ForestObstacle
{
    float mPosition[3] = {};
    float mRadius = 0.0f;
};

struct ForestGenerationInput
{
    static constexpr int kWholeMap = 255;

    const char* mMapFileName = ""; // seeds the generator
    const CMap* mMap = nullptr;
    const ForestGeneratorTable* mTable = nullptr; // none: nothing grows
    int mSection = kWholeMap;  // 255 the whole map, 0..3 a 40 x 40 territory section
    int mFaction = 0;          // 0..6: the map's texture group
    bool mTrees = true;        // ShowTrees
    bool mGrass = true;        // ShowGrass
    float mTreeDensity = 0.3f;
    float mGrassDensity = 0.1f;
    std::vector<ForestObstacle> mObstacles;
    // Called when a grass record gets its name (to load its image).
    std::function<void(ForestGrassRecord&)> mOnNewGrass;
};

class CForestGenerator
{
public:
    static constexpr int kGrassRecords = 86;
    static constexpr int kSectionSide = 40;

    // The 32-bit seed of a map file name: the first four characters of its base name (after the
    // last backslash, else the last slash; without the extension from the last dot), each a
    // signed byte, a missing one 0: ((c0 << 8 | c1) << 8 | c2) << 8 | c3.
    static uint32_t SeedFromName(const char* mapFileName);

    // Seeds the program's generator from the map name, appends to the layer's types and
    // instances and to the grass records (86), then reseeds the generator with the whole seconds
    // since start. False (logged) for a section outside 0..3 and 255, a faction outside 0..6 or
    // a missing map; a missing table grows nothing. Fixed trees grow only with trees on.
    static bool Generate(const ForestGenerationInput& input, std::vector<STreeTypeRecord>& types,
                         std::vector<STreeInstanceRecord>& instances, ForestGrassRecord* grass);

private:
    static void GrowTrees(const ForestGenerationInput& input, int x, int y, int record, bool inBand,
                          std::vector<STreeTypeRecord>& types, std::vector<STreeInstanceRecord>& instances);
    static void GrowGrass(const ForestGenerationInput& input, int x, int y, int dominant, float edge,
                          ForestGrassRecord* grass);
    static int FindOrAddType(const char* name, uint32_t seed, std::vector<STreeTypeRecord>& types);
};
