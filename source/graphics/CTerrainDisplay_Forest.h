#pragma once
// What the terrain display keeps of its forests and grass (CTerrainDisplay_Forest.cpp): the four
// forests, the generation results waiting to be populated, the grass effect and the grass
// records of the terrain texture slots.

#include "source/graphics/CForestGenerator.h"
#include "source/graphics/CIdvEffect.h"
#include "source/speedtree/CSpeedTreForest.h"
#include "source/speedtree/SpeedGrassWrapper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WImageSPA;

// The grass of one terrain texture slot: generation's record, its layer and its blade image.
struct TerrainGrassType
{
    ForestGrassRecord mRecord;
    std::unique_ptr<SpeedGrassWrapper> mLayer = std::make_unique<SpeedGrassWrapper>();
    WImageSPA* mImage = nullptr; // shared image (WImageSPA::Acquire), released with the type

    ~TerrainGrassType();
    // A fresh, empty layer; blades and name cleared; the image kept.
    void Reset();
};

struct TerrainForestState
{
    static constexpr int kForestLayers = 4;
    static constexpr int kGrassTypes = 85;
    static constexpr int kGrassColumns = 8;
    static constexpr int kGrassRows = 8;

    enum GrassConstant
    {
        kModelViewProj,
        kDiffuseMap,
        kTime,
        kGrassPeriod,
        kUnitizedBillboard,
        kWindDirection,
        kShrinkTransition,
        kFarLod,
        kFogParams,
        kFogColor,
        kTerrainTexMap,
        kLightDir,
        kGrassConstantCount
    };

    std::unique_ptr<CSpeedTreForest> mForests[kForestLayers];
    std::vector<STreeTypeRecord> mTypes[kForestLayers];
    std::vector<STreeInstanceRecord> mInstances[kForestLayers];
    CIdvEffect mGrassEffect;
    CIdvTechnique mGrassTechnique;
    CIdvConstant mGrassConstants[kGrassConstantCount];
    bool mGrassLoaded = false;
    float mGrassFar = 0.0f;        // world units
    float mGrassTransition = 0.0f;
    float mWorldTime = 0.0f;       // seconds; drives wind and grass
    TerrainGrassType mGrass[CForestGenerator::kGrassRecords];
};

// The generator table of a map: its name with the extension replaced by ".slb" when that file
// exists, else "maps/default_<faction name>.slb".
std::string GetMapDataFileName(const char* mapName, uint32_t factionBit);
