#pragma once
// Records of the building data file ("buildings/building_list.slb"), read in place from the
// loaded file (RelPtr.h). A building type, wherever the game passes one, is the position of its
// type info record in the file. Bytes no code here gives a meaning are carried unchanged under
// reserved names.

#include "corvalib/Graphics/WGraphicPiece.h"
#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>

// A detail level of a variant's display model (a piece level, built by the building display).
using BuildingDetailLevel = WPieceLevel;

// One faction's form of a building type.
struct BuildingVariant
{
    int32_t faction;                              // 0: faction bit of the nations that use it
    int32_t reserved4;                            // 4
    RelPtr<const char> pointFile;                 // 8: point-list file, empty or null for none
    int32_t reserved12[2];                        // 12
    uint32_t pointsSlot;                          // 20: not read; the loaded list is GetVariantPoints
    int32_t numDetailLevels;                      // 24
    RelPtr<const BuildingDetailLevel> detailLevels; // 28: numDetailLevels records of the model
};
static_assert(sizeof(BuildingVariant) == 32, "a faction variant entry is 32 bytes");
static_assert(offsetof(BuildingVariant, pointFile) == 8 && offsetof(BuildingVariant, numDetailLevels) == 24);

constexpr int kNumBuildingVariants = 7;

struct BuildingTypeInfo
{
    uint32_t reserved0;                           // 0
    uint32_t typeId;                              // 4: four-character code, also its stat record's id
    RelPtr<const char> name;                      // 8: name key
    uint32_t reserved12;                          // 12
    uint32_t statsSlot;                           // 16: not read; the matched record is GetTypeStats
    BuildingVariant variants[kNumBuildingVariants]; // 20: one per faction
    uint8_t reserved244[1024];                    // 244
};
static_assert(sizeof(BuildingTypeInfo) == 1268, "a building type info record is 1268 bytes");
static_assert(offsetof(BuildingTypeInfo, variants) == 20);

struct BuildingStats
{
    uint32_t id;                                  // 0: four-character code of its type
    int16_t fullHitPoints;                        // 4: hit points of the finished structure
    int16_t attackRating;                         // 6: of a building with an AI
    int16_t defenseRating;                        // 8: of a building with an AI
    int16_t workers;                              // 10: worker places of one building
    uint8_t reserved12[8];                        // 12
    uint32_t resourceCode;                        // 20: 'food', 'gold', 'ston', 'wood', 'favr', 'mana' or other
    uint8_t reserved24;                           // 24
    uint8_t footprint;                            // 25: square side, map cells
    int8_t buildingPoints;                        // 26: battle tally weight; above 0 can be captured
    uint8_t reserved27;                           // 27
    int16_t homeLimit;                            // 28: most of the type in the home territory
    int16_t outerLimit;                           // 30: most of the type in any other territory
    int32_t attackRange;                          // 32: hundreds of world units
    int32_t minDamage;                            // 36
    int32_t maxDamage;                            // 40
    int32_t attackTimes[4];                       // 44: the four attack phases, hundredths of a second
    int32_t launchHeight;                         // 60
    float statusAmount;                           // 64: shown by the buildings status dialog
    int32_t scriptID;                             // 68: id in the building script list, 0 for none
};
static_assert(sizeof(BuildingStats) == 72, "a building stat record is 72 bytes");
static_assert(offsetof(BuildingStats, resourceCode) == 20 && offsetof(BuildingStats, footprint) == 25);
static_assert(offsetof(BuildingStats, workers) == 10);
static_assert(offsetof(BuildingStats, homeLimit) == 28 && offsetof(BuildingStats, attackRange) == 32);
static_assert(offsetof(BuildingStats, launchHeight) == 60 && offsetof(BuildingStats, scriptID) == 68);

struct BuildingListRoot
{
    int32_t buildingTypeInfoCount;                // 1 to 9998
    RelPtr<const BuildingTypeInfo> buildingTypeInfo;
    int32_t buildingStatCount;                    // equals buildingTypeInfoCount
    RelPtr<const BuildingStats> buildingStats;
};
static_assert(sizeof(BuildingListRoot) == 16, "a building file root is 16 bytes");
