/*
 * Copies the loaded rule values into a plain Rules value and computes the building figures from
 * it. Only LoadedRules touches the global managers; the other functions work from their arguments
 * alone, so they can be called with hand-made rules. Happiness tables are searched in their stored
 * order, which makes that order part of the rules. Fractions are cut at each step rather than once
 * at the end, so regrouping a sum can change a figure.
 */
#include "source/gameiface/BuildingFigures.h"

#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainServerConstants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace buildingfigures
{
namespace
{
// 2.9 gives 2 and -2.9 gives -2. The value must fit an int32_t, as the cast is undefined beyond
// it.
int32_t Trunc(float value)
{
    return static_cast<int32_t>(std::trunc(value));
}

std::vector<HappinessLevel> Levels(std::span<const DomainLabourStep> steps)
{
    std::vector<HappinessLevel> levels;
    for (const DomainLabourStep& step : steps)
        levels.push_back({step.threshold, step.value});
    return levels;
}
} // namespace

Rules LoadedRules()
{
    Rules rules;
    rules.happiness = Levels(GetLabourSteps());
    // Type ids are passed on as int8_t, so the walk stops at 127 even if more types are loaded.
    if (gBuildingManager != nullptr)
        for (int32_t type = 0; type < gBuildingManager->GetNumBuildingTypes() && type <= INT8_MAX; ++type)
        {
            const BuildingTypeInfo* const info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(type));
            const BuildingStats* const stats = info != nullptr ? gBuildingManager->GetTypeStats(info) : nullptr;
            // A type without info or stats still gets an entry of 0, which keeps the index equal
            // to the type id. Negative worker counts also become 0.
            rules.workersPerType.push_back(stats != nullptr ? std::max<int16_t>(stats->workers, 0) : 0);
        }
    const DomainEconomyValues* const economy = GetDomainEconomyValues();
    // Without the economy block the happiness levels and worker counts filled above are still
    // returned.
    if (economy == nullptr)
        return rules;
    rules.baseYield = economy->baseYield;
    rules.trainedBonus = economy->trainedBonus;
    rules.foodPerPerson = economy->foodPerPerson;
    rules.baseHousing = economy->baseHousing;
    rules.housingMaximum = economy->housingMaximum;
    rules.storehouseBonus = economy->storehouseBonus;
    rules.manaRate = economy->manaRate;
    rules.taxRates.assign(std::begin(economy->taxRates), std::end(economy->taxRates));
    rules.taxHappiness.assign(std::begin(economy->taxHappiness), std::end(economy->taxHappiness));
    rules.baseHappiness = economy->baseHappiness;
    rules.baseFoodPerWorker = economy->baseFoodPerWorker;
    rules.happinessStep = economy->happinessStep;
    rules.housedNobodyHappiness = economy->housedNobodyHappiness;
    rules.housedEverybodyHappiness = economy->housedEverybodyHappiness;
    rules.fedRate = economy->fedRate;
    rules.hungerFactor = economy->hungerFactor;
    rules.hungerDivisor = economy->hungerDivisor;
    rules.foodHappinessMinimum = economy->foodHappinessMinimum;
    rules.foodHappinessMaximum = economy->foodHappinessMaximum;
    rules.growth = Levels({economy->growth, static_cast<size_t>(economy->growthCount)});
    rules.foodBonus = Levels({economy->foodBonus, static_cast<size_t>(economy->foodBonusCount)});
    return rules;
}

int32_t WorkersPerBuilding(const Rules& rules, int32_t type)
{
    if (type < 0 || static_cast<size_t>(type) >= rules.workersPerType.size())
        return 0;
    return rules.workersPerType[static_cast<size_t>(type)];
}

// The first match wins, so thresholds have to run from high to low. With 80 then 50, happiness 60
// takes the second level; stored the other way round, happiness 90 would stop at 50.
float FirstReachedValue(std::span<const HappinessLevel> levels, float happiness, float none)
{
    for (const HappinessLevel& level : levels)
        if (happiness >= level.threshold)
            return level.yield;
    return none;
}

float HappinessYield(std::span<const HappinessLevel> levels, float happiness)
{
    return FirstReachedValue(levels, happiness, levels.empty() ? 0.0f : levels.back().yield);
}

Production ComputeProduction(const Rules& rules, const ProductionInput& input)
{
    // Splits the workers: over1 are beyond the capacity, over2 are those within it whose places
    // damage took. With 12 workers, capacity 10 and 3 lost places, over1 is 2, working 10, over2 3
    // and trained 7.
    const int32_t over1 = std::max(input.workers - input.capacity, 0);
    const int32_t working = input.workers - over1;
    const int32_t over2 = std::max(working - input.capacity + input.lostPlaces, 0);
    const int32_t trained = working - over2;
    const float base = rules.baseYield;
    const float full = static_cast<float>(rules.trainedBonus) + base;
    const float perWorker = HappinessYield(rules.happiness, input.happiness);
    // The happiness yield counts for all workers, and over2 is deducted at the full rate besides
    // being left out of trained. Continuing with a base of 2, a bonus of 3 and a happiness yield
    // of 1: 12 + 4 + 35 - 15 = 36.
    int32_t produced = Trunc(perWorker * static_cast<float>(input.workers)) + Trunc(base * static_cast<float>(over1)) +
                       Trunc(full * static_cast<float>(trained)) - Trunc(full * static_cast<float>(over2));
    // Both multipliers are 1.0 without a bonus, hence the 2.0. Two of 1.25 add half: 36 becomes
    // 54.
    produced += Trunc((input.generalMultiplier + input.resourceMultiplier - 2.0f) * static_cast<float>(produced));
    // Applied to the sum already raised above: two storehouses at 0.25 turn 54 into 81.
    produced += Trunc(static_cast<float>(input.storehouses) * rules.storehouseBonus * static_cast<float>(produced));
    return {produced, over1 > 0 || over2 > 0};
}

int32_t FoodConsumed(const Rules& rules, int32_t population)
{
    return Trunc(rules.foodPerPerson * static_cast<float>(population));
}

int32_t FoodLeftover(const Rules& rules, int32_t produced, int32_t population)
{
    // Cuts the difference once, so it can differ from produced minus FoodConsumed: 10 produced for
    // 5 people at 0.5 leaves 7, not 10 - 2 = 8. A shortage comes out negative.
    return Trunc(static_cast<float>(produced) - rules.foodPerPerson * static_cast<float>(population));
}

int32_t HousingCap(const Rules& rules, int32_t workersPerBuilding, int32_t houses)
{
    const int32_t cap = std::min(workersPerBuilding * houses + rules.baseHousing, rules.housingMaximum);
    // Applied last, so the base housing wins even over a smaller maximum.
    return std::max(cap, rules.baseHousing);
}

int32_t StorehouseBonusPercent(const Rules& rules, int32_t count)
{
    return Trunc(rules.storehouseBonus * static_cast<float>(count) * 100.0f + 0.5f);
}

int32_t CountDamagedPlaces(const Rules& rules, uint32_t resourceCode, std::span<const DamagedBuilding> buildings)
{
    int32_t sum = 0;
    for (const DamagedBuilding& building : buildings)
    {
        // Each building is judged by its own type; one without hit points loses nothing (and
        // divides nothing).
        if (building.resourceCode != resourceCode || building.hitPoints <= 0.0f ||
            building.fullHitPoints > building.hitPoints)
            continue;
        const float ratio = building.damage / building.hitPoints;
        // With 5 workers, 40 damage on 100 hit points costs 2 places and 50 damage costs 3. A
        // ratio of 0 or below is skipped, so negative damage cannot give places back.
        if (ratio > 0.0f)
            sum += Trunc(ratio * static_cast<float>(WorkersPerBuilding(rules, building.type)) + 0.5f);
    }
    return sum;
}
} // namespace buildingfigures
