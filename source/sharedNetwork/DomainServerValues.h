#pragma once
// The domain rule values ("general/domainServerValues.slb"): one record of rules the server and
// the client share. The words named here are the ones the client's own rules read; the reserved
// words are read by the screens that show them and named there.

#include <cstddef>
#include <cstdint>

// One step of the labour rate's table: the rate that holds from the happiness threshold on.
struct DomainLabourStep
{
    float threshold;
    float value;
};
static_assert(sizeof(DomainLabourStep) == 8, "a labour step is 8 bytes");
constexpr int32_t kMaxLabourSteps = 8;

struct DomainServerValues
{
    int32_t playerXPMultiplier;       // 0: player experience curve, integer factor
    float playerXPFactor;             // 4: player experience curve, real factor
    int32_t loadingPictureCount;      // 8: loading pictures "gui/general/loading_art_<n>.spa", 1..n
    int32_t PlayerMaxLevel;           // 12: number of player levels, at most MAX_PLAYER_LEVELS
    int32_t cpBase;                   // 16: command points at level index 0
    int32_t unitCapacityBase;         // 20: a territory's unit capacity at level index 0
    int32_t cpPerLevel;               // 24
    int32_t unitCapacityPerLevel;     // 28
    int32_t cpMax;                    // 32: command-point ceiling
    int32_t UnitMaxLevel;             // 36: number of unit levels, at most MAX_PLAYER_LEVELS
    int32_t unitXPStep;               // 40: unit experience curve step
    int32_t reserved44;               // 44
    int32_t killXP;                   // 48: experience per point of a defeated card's value
    float itemLevelDivisor;           // 52: divisor of an item's level
    float baseRate;                   // 56
    float scaledRate;                 // 60: set at load to baseRate / 96
    int32_t reserved64[7];            // 64
    int32_t type32Limit;              // 92: limit of building type 32 outside the wilderness
    int32_t reserved96;               // 96
    int32_t labourStepCount;          // 100: entries of the labour step table in use
    DomainLabourStep labourSteps[kMaxLabourSteps]; // 104: thresholds descending (repair costs)
    float labourMultiplier;           // 168: factor on the labour step's value
    int32_t reserved172[55];          // 172
    float surrenderMorale;            // 392: morale a unit gains when its target surrenders
    float killMorale;                 // 396: morale a unit gains per kill of its troops in one tick
    int32_t reserved400[49];          // 400
    float favourPerXP;                // 596: god favour per 100 experience
    int32_t reserved600;              // 600
    int32_t tradeLifetimeHours;       // 604: how long a market trade stays posted
    int32_t reserved608[5];           // 608
    float raidCostPerPortalTime;      // 628: mana shards a raid costs per portal time
    float raidCostPerCPStep;          // 632: mana shards a raid costs per 25 CP above 50
    int32_t reserved636[10];          // 636
};
static_assert(sizeof(DomainServerValues) == 676, "the domain rule record is 676 bytes");
static_assert(offsetof(DomainServerValues, scaledRate) == 60 && offsetof(DomainServerValues, type32Limit) == 92);
static_assert(offsetof(DomainServerValues, labourSteps) == 104 && offsetof(DomainServerValues, labourMultiplier) == 168);
static_assert(offsetof(DomainServerValues, surrenderMorale) == 392 && offsetof(DomainServerValues, favourPerXP) == 596);
static_assert(offsetof(DomainServerValues, raidCostPerPortalTime) == 628 && offsetof(DomainServerValues, raidCostPerCPStep) == 632);

// What the status advisors and the peasant dialog estimate with and no word of the record holds:
// a block right after the 676-byte record (the file may be longer than the record). Its tables
// are inline, each at most kMaxEconomySteps pairs walked in order.
constexpr int32_t kEconomyTaxLevels = 7;
constexpr int32_t kMaxEconomySteps = 8;
struct DomainEconomyValues
{
    float baseYield;                      // 0: production of a worker without a building place
    int32_t trainedBonus;                 // 4: added to it for a worker in a place
    float storehouseBonus;                // 8: per storehouse building
    float manaRate;                       // 12: shards per intact mana building
    float foodPerPerson;                  // 16: food a peasant eats
    int32_t housingMaximum;               // 20: the most peasants a nation may have
    int32_t baseHousing;                  // 24: peasants housed without a house
    int32_t taxRates[kEconomyTaxLevels];  // 28: gold per peasant by tax level
    float taxHappiness[kEconomyTaxLevels]; // 56: happiness by tax level
    int32_t baseHappiness;                // 84
    float baseFoodPerWorker;              // 88
    float happinessStep;                  // 92: per period
    int32_t housedNobodyHappiness;        // 96
    int32_t housedEverybodyHappiness;     // 100
    float fedRate;                        // 104
    float hungerFactor;                   // 108
    float hungerDivisor;                  // 112
    int32_t foodHappinessMinimum;         // 116
    int32_t foodHappinessMaximum;         // 120
    int32_t growthCount;                  // 124: population growth by happiness
    DomainLabourStep growth[kMaxEconomySteps];    // 128
    int32_t foodBonusCount;               // 192: food per worker added by happiness
    DomainLabourStep foodBonus[kMaxEconomySteps]; // 196
};
static_assert(sizeof(DomainEconomyValues) == 260, "the economy block is 260 bytes");
static_assert(offsetof(DomainEconomyValues, baseHappiness) == 84 && offsetof(DomainEconomyValues, growth) == 128);
static_assert(offsetof(DomainEconomyValues, foodBonus) == 196);
