#pragma once
// The domain rule values and what the client derives from them: the experience needed for each
// player and unit level, experience scaling by level difference, command points and unit capacity
// by level, the names and images of factions, alignments, territories and guild ranks, and
// numbers with digit grouping. The record is loaded once per run and lives until
// UnloadDomainServerValues. Main thread only.

#include "source/sharedNetwork/DomainServerValues.h"

#include <cstdint>
#include <span>
#include <string>

// Entries of each experience table; level limits above it are logged and looked up as this.
constexpr int32_t MAX_PLAYER_LEVELS = 100;

// The loaded record; null before LoadDomainServerValues and after UnloadDomainServerValues.
extern const DomainServerValues* gDomainServerValues;

// Loads the record and builds both experience tables; later calls return at once while it is
// loaded. A missing file, or one shorter than the record, is logged and leaves nothing loaded
// (the next call tries again). Level limits above MAX_PLAYER_LEVELS are logged
// ("MAX_PLAYER_LEVELS >= values->PlayerMaxLevel", "... UnitMaxLevel") and tolerated. True when
// the record is loaded.
bool LoadDomainServerValues();
void UnloadDomainServerValues();

// The labour rate's step table in use (empty without the record) and its multiplier (0 without
// the record). A count outside 0..kMaxLabourSteps is refused at load, logged, and leaves it empty.
std::span<const DomainLabourStep> GetLabourSteps();
float GetLabourMultiplier();

// The economy block after the record; null without the record or when the file ends before the
// block (logged at load). Table counts outside 0..kMaxEconomySteps are refused at load (logged)
// and leave that table empty.
const DomainEconomyValues* GetDomainEconomyValues();

// Cumulative experience of a player or unit level index (0 to 99; 0 outside, logged). Index 0
// needs none.
int32_t GetPlayerXPForLevel(int32_t levelIndex);
int32_t GetUnitXPForLevel(int32_t levelIndex);

// The highest level index below the level limit (at most MAX_PLAYER_LEVELS) whose cumulative
// experience the value reaches (unsigned comparison); 0 when none. A limit of 0 or below logs
// "values->PlayerMaxLevel > 0" ("values->UnitMaxLevel > 0") and gives 0; so does a call
// without the record (logs "values").
int32_t GetPlayerLevelForXP(uint32_t experience);
int32_t GetUnitLevelForXP(uint32_t experience);

// Command points a nation may field: min(x * cpPerLevel + cpBase, cpMax); callers pass the
// nation level - 1. 0 without the record. Kept within the 32-bit range.
int32_t GetCappedLinearValue(int32_t x);
// A territory's unit capacity: x * unitCapacityPerLevel + unitCapacityBase, no cap; callers pass
// the nation level - 1. 0 without the record. Kept within the 32-bit range.
int32_t GetLinearValue(int32_t x);

// The factor on experience that a unit of level a gains for defeating one of level b (d = b - a):
// 1.0 for |d| <= 1, 0.8 and 0.6 for d = -2 and -3, 0.5 for d <= -4, 1 + (d - 1) * 0.2 for d >= 2
// (no upper limit).
float GetXPScaleForLevelDifference(int32_t a, int32_t b);

// "Light", "Nature", "Magic", "War", "Machines", "Undead", "Neutral" for the seven bits; "" else.
const char* GetFactionName(uint32_t factionBit);
// The localised "$.General.Common.<faction name>".
void GetCommonText(uint32_t factionBit, std::u16string& out);
// 1 (Brotherhood) for Magic, War and Undead; 0 (Order) for any other value.
int32_t GetFactionAlignment(uint32_t factionBit);
// "$.General.Common.Order" for 0, "$.General.Common.Brotherhood" for 1, "" else.
const char* GetAlignmentName(int32_t alignment);
// Name key and image of territory 0 (home) to 8; null else.
const char* GetTerritoryName(int32_t territory);
const char* GetTerritoryImage(int32_t territory);
// The large flag image of a faction bit from Light to Undead; null else (Neutral has none).
const char* GetFactionFlagImage(uint32_t factionBit);
// "$.Gui.Guilds.Ranks.Officer" for 1, "$.Gui.Guilds.Ranks.Guild Master" for 2, else
// "$.Gui.Guilds.Ranks.Member".
const char* GetGuildRankName(int32_t rank);

// The decimal form with a comma between groups of three digits from the right (1,234,567 and
// -1,234; below 1000 in magnitude no comma), whatever the process locale.
void FormatGroupedNumber(int32_t value, std::string& out);
void FormatGroupedNumberW(int32_t value, std::u16string& out);
