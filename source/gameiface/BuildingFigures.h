#pragma once
// The figures the building options list writes for a selected building: what a resource
// building produces with the workers assigned, a farm's food left over, the housing cap, a
// storehouse's bonus and the worker places damage takes away. Plain arithmetic over the rule
// values and the nation's numbers; every truncation goes towards zero.

#include <cstdint>
#include <span>
#include <vector>

namespace buildingfigures
{
// The nation's bonus multipliers (1.0: no bonus) the figures read: the general one and one per
// resource.
constexpr int kGeneralMultiplier = 1;
constexpr int kFoodMultiplier = 3;
constexpr int kGoldMultiplier = 4;
constexpr int kStoneMultiplier = 5;
constexpr int kWoodMultiplier = 6;

struct HappinessLevel
{
    float threshold;
    float yield;  // per worker
};

// The domain rule values the figures read.
struct Rules
{
    float baseYield = 0.0f;       // per worker
    int32_t trainedBonus = 0;     // per worker, added to the base yield
    float foodPerPerson = 0.0f;
    int32_t baseHousing = 0;
    int32_t housingMaximum = 0;
    float storehouseBonus = 0.0f; // per storehouse
    std::vector<HappinessLevel> happiness; // walked in order
    std::vector<int16_t> workersPerType;   // by building type; a type past the end has none
    float manaRate = 0.0f;        // shards per whole mana building
    std::vector<int32_t> taxRates;         // income per peasant, by tax level
    // The peasants' happiness estimate.
    int32_t baseHappiness = 0;
    float baseFoodPerWorker = 0.0f;
    float happinessStep = 0.0f;            // per period; the step of one estimate is 96 of them
    int32_t housedNobodyHappiness = 0;
    int32_t housedEverybodyHappiness = 0;
    float fedRate = 0.0f;
    float hungerFactor = 0.0f;
    float hungerDivisor = 1.0f;
    int32_t foodHappinessMinimum = 0;
    int32_t foodHappinessMaximum = 0;
    std::vector<HappinessLevel> growth;    // first reached threshold; none: 0
    std::vector<HappinessLevel> foodBonus; // first reached threshold; none: 0
    std::vector<float> taxHappiness;       // by tax level
};

// The rules of what is loaded: the happiness levels are the domain rule values' labour steps, the
// workers per type come from the building types' stats, the rest from the economy block after
// the rule record. What is not loaded stays at its default.
Rules LoadedRules();

int32_t WorkersPerBuilding(const Rules& rules, int32_t type);

// The yield per worker of the first level whose threshold the happiness reaches. Below every
// threshold the last level's yield holds (there is no level past the table); 0 without levels.
float HappinessYield(std::span<const HappinessLevel> levels, float happiness);
// The value of the first level whose threshold the happiness reaches; `none` when no level does.
float FirstReachedValue(std::span<const HappinessLevel> levels, float happiness, float none);

struct ProductionInput
{
    int32_t workers = 0;            // assigned to the resource
    int32_t capacity = 0;           // workers per building × buildings
    int32_t lostPlaces = 0;         // worker places damage takes away
    float generalMultiplier = 1.0f;
    float resourceMultiplier = 1.0f;
    int32_t storehouses = 0;
    float happiness = 0.0f;
};
struct Production
{
    int32_t produced = 0;
    bool overCapacity = false;      // workers beyond the places: the workers figure turns red
};
Production ComputeProduction(const Rules& rules, const ProductionInput& input);

// Food eaten by the population, and what a farm's production leaves of it.
int32_t FoodConsumed(const Rules& rules, int32_t population);
int32_t FoodLeftover(const Rules& rules, int32_t produced, int32_t population);

// min(places + base housing, maximum), never below the base housing.
int32_t HousingCap(const Rules& rules, int32_t workersPerBuilding, int32_t houses);

// The storehouses' bonus in whole percent, rounded half up.
int32_t StorehouseBonusPercent(const Rules& rules, int32_t count);

// One building as the damaged-places count reads it.
struct DamagedBuilding
{
    int32_t type;
    float hitPoints;
    float damage;
    float fullHitPoints;   // of its own type
    uint32_t resourceCode; // of its own type
};
// The worker places lost to damage among the buildings producing `resourceCode`: each finished
// building (hit points at its own type's full hit points, above 0) with damage d loses
// d / hit points of its own type's workers, rounded half up.
int32_t CountDamagedPlaces(const Rules& rules, uint32_t resourceCode, std::span<const DamagedBuilding> buildings);
} // namespace buildingfigures
