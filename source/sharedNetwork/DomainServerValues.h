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
