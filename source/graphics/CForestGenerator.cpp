/*
 * Grows trees and grass cell by cell, drawing from one seeded random generator. Generate checks
 * its input, seeds from the map name, then walks the cells column by column, finds each cell's
 * dominant texture layer and passes it to GrowTrees and GrowGrass. Trees go out as instances
 * pointing by index into a shared type list, while blades collect in grass records chosen by
 * faction and dominant layer. Because both share one sequence of draws, an added, removed or
 * reordered draw changes what grows after it, and switching trees off also changes the grass.
 */
#include "source/graphics/CForestGenerator.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/graphics/ForestGeneratorTable.h"
#include "source/sharedNetwork/CMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kTwoPi = 6.2831853f;
constexpr float kCell = 1000.0f;
// Section s's cell origin in sections: 0 (0, 1), 1 (1, 1), 2 (1, 0), 3 (0, 0).
constexpr int kSectionOrigin[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

float Unit()
{
    return static_cast<float>(RandomReal());
}

// Sign-extends the byte, so 0x41 stays 0x41 but 0xE9 becomes 0xFFFFFFE9. ORed into the seed, such
// a byte also sets the bits above it and so replaces the characters shifted in before it.
uint32_t SignedByte(char c)
{
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
}

float MapHeight(const CMap& map, float x, float y)
{
    float point[3] = {x, y, 0.0f};
    return map.GetHeightAt(point);
}

// How much grass a cell grows by its distance to the map's edge: thinner inside the margin band,
// none on the edge or past it (a section can reach beyond a small map, whose margin may be 0).
float EdgeGrassShare(int toEdge, int margin)
{
    // Testing the margin first also protects the division: a positive distance that gets past it
    // implies a margin larger than that distance. With a margin of 10, distance 5 gives 0.15 * 5 /
    // 10 = 0.075, and distance 10 gives the full 1.
    if (toEdge >= margin)
        return 1.0f;
    return toEdge > 0 ? 0.15f * static_cast<float>(toEdge) / static_cast<float>(margin) : 0.0f;
}
} // namespace

uint32_t CForestGenerator::SeedFromName(const char* mapFileName)
{
    const std::string name = mapFileName ? mapFileName : "";
    size_t start = name.rfind('\\');
    if (start == std::string::npos)
        start = name.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    std::string base = name.substr(start);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    uint32_t seed = 0;
    // "maps/abcd.map" gives 0x61626364 and "ab.map" gives 0x61620000. Names that share their first
    // four characters share a seed.
    for (size_t i = 0; i < 4; ++i)
        seed = (seed << 8) | (i < base.size() ? SignedByte(base[i]) : 0u);
    return seed;
}

// Returns the index that instances store in mType, so entries already in the list must keep their
// positions. The seed is part of the match: one name used with two seeds makes two types.
int CForestGenerator::FindOrAddType(const char* name, uint32_t seed, std::vector<STreeTypeRecord>& types)
{
    for (size_t t = 0; t < types.size(); ++t)
        if (types[t].mSeed == seed && types[t].mFileName.find(name) != std::string::npos)
            return static_cast<int>(t);
    STreeTypeRecord type;
    type.mFileName = std::string("./trees/") + name + ".tree";
    type.mSeed = seed;
    type.mSize = 700.0f;
    type.mSizeVariance = 0.0f;
    types.push_back(type);
    LogMessage("- Tree Type: %s\n", type.mFileName.c_str());
    return static_cast<int>(types.size() - 1);
}

void CForestGenerator::GrowTrees(const ForestGenerationInput& input, int x, int y, int recordIndex, bool inBand,
                                 std::vector<STreeTypeRecord>& types, std::vector<STreeInstanceRecord>& instances)
{
    const ForestGeneratorRecord& record = input.mTable->GetRecord(recordIndex);
    // Leaves before any draw, and keeps the entry count used as a divisor below from being 0.
    if (record.mTreeEntryCount <= 0 || record.mTreeMax <= 0)
        return;
    float density = input.mTreeDensity;
    if (inBand)
        density *= 0.333f;
    int count = 0;
    // A maximum of one is treated as a chance, since a count of 1 multiplied by a density below 1
    // would truncate to 0. At density 0.5, k is 5 and one draw in five plants a tree.
    if (record.mTreeMax == 1)
    {
        if (density >= 0.9f)
        {
            count = static_cast<int>(RandomInt() & 1u);
        }
        else
        {
            const int k = std::max(1, static_cast<int>((1.0f - density) * 10.0f));
            count = RandomInt() % static_cast<uint32_t>(k) == 0 ? 1 : 0;
        }
    }
    else
    {
        // The span includes both ends, so the table must keep the minimum no higher than the
        // maximum. With 2 to 5 trees and density 0.5 the draw is 2, 3, 4 or 5 and the truncated
        // count 1 or 2.
        const uint32_t span = static_cast<uint32_t>(record.mTreeMax - record.mTreeMin + 1);
        count = static_cast<int>(static_cast<float>(RandomInt() % span + static_cast<uint32_t>(record.mTreeMin)) * density);
    }
    for (int n = 0; n < count; ++n)
    {
        const ForestTreeEntry& entry =
            record.mTreeEntries.Get()[RandomInt() % static_cast<uint32_t>(record.mTreeEntryCount)];
        const char* name = ForestGeneratorTable::Text(entry.mName);
        if (name[0] == '\0')
            continue;
        // The type is registered before the obstacle test, so a type can be listed without having
        // an instance.
        const int type = FindOrAddType(name, entry.mSeed, types);
        const float scale = entry.mScaleMin + (entry.mScaleMax - entry.mScaleMin) * Unit();
        // Only -1 costs a draw here; changing an entry between -1 and a fixed angle therefore
        // shifts the trees that follow.
        const float rotation = entry.mRotation == -1 ? Unit() * 360.0f : static_cast<float>(entry.mRotation);
        // The sum and difference turn the square of draws by 45 degrees into a diamond around the
        // cell's point. Draws of 0.9 and 0.2 give a = 400 and b = -300, an offset of (700, 100).
        const float a = Unit() * 1000.0f - 500.0f;
        const float b = Unit() * 1000.0f - 500.0f;
        STreeInstanceRecord tree;
        tree.mType = type;
        tree.mX = kCell * static_cast<float>(x) + (a - b);
        tree.mY = kCell * static_cast<float>(y) + (a + b);
        tree.mZ = MapHeight(*input.mMap, tree.mX, tree.mY);
        tree.mScale = scale;
        tree.mRotation = rotation;
        // A tree on or inside an obstacle's sphere is dropped, not moved. Its draws are already
        // spent by then, so adding or removing an obstacle leaves the other trees where they were.
        const bool blocked = std::any_of(input.mObstacles.begin(), input.mObstacles.end(), [&tree](const ForestObstacle& o) {
            const float dx = tree.mX - o.mPosition[0];
            const float dy = tree.mY - o.mPosition[1];
            const float dz = tree.mZ - o.mPosition[2];
            return std::sqrt(dx * dx + dy * dy + dz * dz) <= o.mRadius;
        });
        if (!blocked)
            instances.push_back(tree);
    }
}

// Walks the texture layers from the top down to -1, the base texture, and turns each visible
// layer's weight into a number of blades. The cell must exist; Generate has already skipped null
// ones.
void CForestGenerator::GrowGrass(const ForestGenerationInput& input, int x, int y, int dominant, float edge,
                                 ForestGrassRecord* grass)
{
    const MapCell* cell = input.mMap->GetCell(x, y);
    // Starts at 255 because the base texture counts as a layer of full weight.
    int total = 255;
    for (uint8_t w : cell->mTextureWeights)
        total += w;
    int remaining = 255;
    const int faction = input.mFaction;
    for (int layer = kMapTextureCount - 1; layer >= -1; --layer)
    {
        const int w = layer < 0 ? 255 : cell->mTextureWeights[layer];
        if (w < 32)
            continue;
        remaining -= w;
        const ForestGeneratorRecord& record = input.mTable->GetRecord(layer + 1);
        const uint32_t span = static_cast<uint32_t>(record.mGrassMax - record.mGrassMin + 1);
        // A layer loses blades in proportion to the weight it lacks. With one layer of 85 over the
        // base the total is 340; for a draw of 6 and a maximum of 8, the base keeps 6 - 0.25 * 8 =
        // 4 and the layer 6 - 0.75 * 8 = 0. Negative results fail the blades test below.
        float count = static_cast<float>(static_cast<int>(
            static_cast<float>(RandomInt() % span + static_cast<uint32_t>(record.mGrassMin)) -
            (1.0f - static_cast<float>(w) / static_cast<float>(total)) * static_cast<float>(record.mGrassMax)));
        const int blades = static_cast<int>(input.mGrassDensity * edge * count);
        const char* grassName = ForestGeneratorTable::Text(record.mGrassName);
        if (blades > 0 && grassName[0] != '\0')
        {
            // The record of the dominant layer's slot; its blades lie over this layer's slot.
            ForestGrassRecord& target = grass[12 * faction + dominant + 2];
            target.mTerrainIndex = 12 * faction + layer + 2;
            // The first layer to reach an unnamed record fixes its name, sizes and colours; later
            // layers and cells add blades in that same style.
            if (target.mName.empty())
            {
                target.mName = std::string("./trees/") + grassName + ".spa";
                target.mBladeSizeMin = 150.0f * record.mBladeSizeMin;
                target.mBladeSizeMax = 150.0f * record.mBladeSizeMax;
                for (int c = 0; c < 4; ++c)
                {
                    // Bytes alpha, red, green, blue into red, green, blue, alpha.
                    target.mColour1[c] = record.mColour1[(c + 1) % 4] / 255.0f;
                    target.mColour2[c] = record.mColour2[(c + 1) % 4] / 255.0f;
                }
                // Called once the name, sizes and colours are set, but before this layer's blades
                // are added.
                if (input.mOnNewGrass)
                    input.mOnNewGrass(target);
            }
            for (int k = 0; k < blades; ++k)
            {
                SGrassBlade blade;
                const float theta = Unit() * kTwoPi;
                // The power of 1.5 gathers blades near the centre: a draw of 0.25 gives 800 *
                // 0.125 = 100 units, where an even spread would give 200.
                const float r = 800.0f * std::pow(Unit(), 1.5f);
                blade.mPosition[0] = kCell * static_cast<float>(x) + r * std::cos(theta);
                blade.mPosition[1] = kCell * static_cast<float>(y) + r * std::sin(theta);
                blade.mPosition[2] = MapHeight(*input.mMap, blade.mPosition[0], blade.mPosition[1]);
                // Without a terrain the normal stays as SGrassBlade initialises it.
                if (gTerrain)
                    std::memcpy(blade.mNormal, gTerrain->GetNormal(blade.mPosition[0], blade.mPosition[1]),
                                sizeof blade.mNormal);
                float* channels[6] = {&blade.mBottomColour[0], &blade.mBottomColour[1], &blade.mBottomColour[2],
                                      &blade.mTopColour[0],    &blade.mTopColour[1],    &blade.mTopColour[2]};
                // Each channel gets its own draw within the spread on either side of the centre
                // colour. A centre of 0.9 and a spread of 0.3 can reach 1.2, hence the clamp
                // afterwards.
                for (int c = 0; c < 6; ++c)
                    *channels[c] = target.mColour1[c % 3] + (2.0f * Unit() - 1.0f) * target.mColour2[c % 3];
                for (float* channel : channels)
                    *channel = std::clamp(*channel, 0.0f, 1.0f);
                blade.mSize = target.mBladeSizeMin + Unit() * (target.mBladeSizeMax - target.mBladeSizeMin);
                blade.mSway = Unit() * 12.0f + 8.0f;
                target.mBlades.push_back(blade);
            }
        }
        // Tested after planting, so a nearly opaque layer still grows its own grass but hides
        // those below it. Weights of 100 and then 160 leave 255 - 260 = -5, and the base is not
        // reached.
        if (remaining <= 0 || w >= 196)
            break;
    }
}

bool CForestGenerator::Generate(const ForestGenerationInput& input, std::vector<STreeTypeRecord>& types,
                                std::vector<STreeInstanceRecord>& instances, ForestGrassRecord* grass)
{
    if (!input.mMap)
    {
        LogMessage("ASRT: 'map', forest generation without a map\n");
        return false;
    }
    if (input.mSection != ForestGenerationInput::kWholeMap && (input.mSection < 0 || input.mSection > 3))
    {
        LogMessage("Forest generation: section %d refused\n", input.mSection);
        return false;
    }
    if (input.mFaction < 0 || input.mFaction > 6)
    {
        LogMessage("Forest generation: faction %d refused\n", input.mFaction);
        return false;
    }
    // The checks up to here return before seeding, so those calls leave the program's generator
    // untouched.
    if (!input.mTable || !input.mTable->IsLoaded())
        return true;
    RandomSeed(SeedFromName(input.mMapFileName));
    const CMap& map = *input.mMap;
    const int width = map.GetSizeX();
    const int height = map.GetSizeY();
    const int margin = map.GetMargin();
    int x0 = 1, x1 = width - 1, y0 = 1, y1 = height - 1;
    if (input.mSection != ForestGenerationInput::kWholeMap)
    {
        // Section 0 has its origin at (0, 1), which gives x from 1 to 38 and y from 41 to 78, both
        // ends included.
        x0 = kSectionSide * kSectionOrigin[input.mSection][0] + 1;
        y0 = kSectionSide * kSectionOrigin[input.mSection][1] + 1;
        x1 = x0 + kSectionSide - 3;
        y1 = y0 + kSectionSide - 3;
    }
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            const MapCell* cell = map.GetCell(x, y);
            if (!cell || ((cell->mFlags & 0x80) && cell->mBuilding != 255))
                continue;
            // The topmost layer of weight 128 or more wins, even over a heavier one beneath it; -1
            // means the base texture. Adding 1 turns this into the table's record index, with the
            // base at 0.
            int dominant = -1;
            for (int layer = kMapTextureCount - 1; layer >= 0; --layer)
                if (cell->mTextureWeights[layer] >= 128)
                {
                    dominant = layer;
                    break;
                }
            // The distance to the nearer edge, negative for a cell beyond the map.
            const int toEdgeX = std::min(x, width - x);
            const int toEdgeY = std::min(y, height - y);
            const bool inBand = toEdgeX < margin || toEdgeY < margin;
            if (input.mTrees)
                GrowTrees(input, x, y, dominant + 1, inBand, types, instances);
            if (input.mGrass && grass)
            {
                GrowGrass(input, x, y, dominant, std::min(EdgeGrassShare(toEdgeX, margin), EdgeGrassShare(toEdgeY, margin)),
                          grass);
            }
        }
    // Fixed trees come after the cells, so their random rotations do not disturb the cells' draws.
    // They ignore density and obstacles.
    for (int i = 0; input.mTrees && i < input.mTable->GetFixedTreeCount(); ++i)
    {
        const ForestFixedTree& fixed = input.mTable->GetFixedTree(i);
        const char* name = ForestGeneratorTable::Text(fixed.mName);
        if (name[0] == '\0')
            continue;
        STreeInstanceRecord tree;
        tree.mType = FindOrAddType(name, fixed.mSeed, types);
        tree.mX = kCell * fixed.mCellX;
        tree.mY = kCell * fixed.mCellY;
        tree.mZ = MapHeight(map, tree.mX, tree.mY);
        tree.mScale = fixed.mScale;
        tree.mRotation = fixed.mRotation == -1 ? Unit() * 360.0f : static_cast<float>(fixed.mRotation);
        instances.push_back(tree);
    }
    // Stops later users of the shared generator from continuing the map's repeatable sequence.
    RandomSeed(static_cast<uint32_t>(GetElapsedSeconds()));
    return true;
}
