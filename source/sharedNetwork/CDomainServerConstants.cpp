/*
 * Loads the domain rule record from a file image and answers questions computed from it.
 * LoadDomainServerValues must succeed first: it checks the size, empties step tables with bad
 * counts, builds the two experience tables and sets gDomainServerValues, which the lookups test to
 * see whether values are there. The record and the economy block are used in place inside the
 * image, so unloading clears both pointers before freeing it. Without the record, lookups fall
 * back to 0, an empty span or null. The name, image, experience scale and number formatting
 * functions do not need it.
 */
#include "source/sharedNetwork/CDomainServerConstants.h"

#include "source/sharedNetwork/Factions.h"
#include "source/sharedNetwork/SaturatingInt.h"
#include "source/sharedNetwork/TextDatabase.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WSlkImage.h"

#include <algorithm>
#include <array>
#include <span>
#include <cmath>
#include <limits>

// Points into the image held by LoadedValues::mFile and owns nothing, so it must not be kept past
// an unload.
const DomainServerValues* gDomainServerValues = nullptr;

namespace
{
constexpr const char* kValuesFileName = "general/domainServerValues.slb";

// The loaded file and the tables built from it.
struct LoadedValues
{
    WSlkImage mFile;
    std::array<int32_t, MAX_PLAYER_LEVELS> mPlayerXP{}; // cumulative experience per level index
    std::array<int32_t, MAX_PLAYER_LEVELS> mUnitXP{};
    DomainEconomyValues* mEconomy = nullptr; // in mFile, after the record
};

LoadedValues& Loaded()
{
    // Never destroyed: the file system may be gone by the time static objects are.
    static auto* loaded = new LoadedValues();
    return *loaded;
}

// Fills both tables with running totals, so entry i is the experience needed in all for level
// index i, not the step from the level before.
void BuildExperienceTables(const DomainServerValues& values, LoadedValues& loaded)
{
    // The player curve sums in single precision, as the server does.
    loaded.mPlayerXP[0] = 0;
    float sum = 0.0f;
    for (int32_t i = 1; i < MAX_PLAYER_LEVELS; ++i)
    {
        // With a factor times multiplier of 10, the terms for i = 1, 2 and 3 are 20, 60 and 120,
        // which gives entries of 20, 80 and 200.
        const float term = static_cast<float>(i * (i + 1)) * values.playerXPFactor *
                           static_cast<float>(values.playerXPMultiplier);
        sum = sum + term;
        // Only the stored copy is truncated; the sum keeps its fraction. Terms of 0.5 and 1.5 give
        // entries 0 and 2, where truncating each term would give 0 and 1.
        loaded.mPlayerXP[static_cast<size_t>(i)] = TruncateToInt32(sum);
    }
    loaded.mUnitXP[0] = 0;
    for (int32_t i = 1; i < MAX_PLAYER_LEVELS; ++i)
    {
        // Each entry adds i steps to the one before: a step of 100 gives 100, 300, 600. The sum is
        // made in 64 bits and then clamped, so large steps stop at the 32-bit limit instead of
        // wrapping.
        loaded.mUnitXP[static_cast<size_t>(i)] =
            ClampToInt32(int64_t{loaded.mUnitXP[static_cast<size_t>(i - 1)]} + int64_t{i} * values.unitXPStep);
    }
}

// Searches from the highest allowed index down and returns the first whose total is reached. With
// entries 0, 100, 300, 600, a limit of 4 and 350 experience, index 3 fails and index 2 is
// returned.
int32_t LevelForXP(uint32_t experience, int32_t maxLevel, const std::array<int32_t, MAX_PLAYER_LEVELS>& table)
{
    // Loading tolerates a limit above the table size, so it is cut here to keep the index inside
    // the table.
    const int32_t levels = std::min(maxLevel, MAX_PLAYER_LEVELS);
    for (int32_t i = levels - 1; i >= 0; --i)
    {
        if (experience >= static_cast<uint32_t>(table[static_cast<size_t>(i)]))
            return i;
    }
    return 0;
}

int32_t TableEntry(const std::array<int32_t, MAX_PLAYER_LEVELS>& table, int32_t levelIndex)
{
    // The tables keep their contents after an unload, so the record pointer is tested too;
    // otherwise old totals would still be handed out.
    if (!gDomainServerValues || levelIndex < 0 || levelIndex >= MAX_PLAYER_LEVELS)
    {
        LogAssertFailure("values && levelIndex >= 0 && levelIndex < MAX_PLAYER_LEVELS", __FILE__, __LINE__);
        return 0;
    }
    return table[static_cast<size_t>(levelIndex)];
}

template <typename Text>
void FormatGrouped(int32_t value, Text& out)
{
    out.clear();
    // Through 64 bits, so the magnitude of the lowest value fits.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-int64_t{value}) : static_cast<uint64_t>(value);
    // A 32-bit magnitude has at most 10 digits, so 16 places are enough.
    std::array<char, 16> digits{};
    size_t count = 0;
    // Runs at least once, so that 0 gives the digit 0 and not an empty text.
    do
    {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        out.push_back('-');
    // The digits were stored lowest first and are written from the end. A comma follows a digit
    // that has a multiple of three digits after it: in 1234 the 1 is at i = 3, which gives 1,234.
    for (size_t i = count; i-- > 0;)
    {
        out.push_back(static_cast<typename Text::value_type>(digits[i]));
        if (i != 0 && i % 3 == 0)
            out.push_back(',');
    }
}
// The economy block after the record, when the file holds it whole; its table counts checked.
void CheckEconomyValues(LoadedValues& loaded)
{
    constexpr auto kEnd = static_cast<int32_t>(sizeof(DomainServerValues) + sizeof(DomainEconomyValues));
    // Cleared first, so a file without the block leaves null.
    loaded.mEconomy = nullptr;
    if (loaded.mFile.GetLength() < kEnd)
    {
        LogMessage("Domain rule values: no economy block after the record; the advisors estimate with zeros\n");
        return;
    }
    auto* const economy = reinterpret_cast<DomainEconomyValues*>(static_cast<uint8_t*>(loaded.mFile.GetData()) +
                                                                  sizeof(DomainServerValues));
    // Each count is checked on its own: a bad one is set to 0 in the loaded image, which empties
    // that table while the other stays usable.
    for (int32_t* const count : {&economy->growthCount, &economy->foodBonusCount})
        if (*count < 0 || *count > kMaxEconomySteps)
        {
            LogMessage("Domain rule values: an economy table of %d entries refused (at most %d)\n", *count,
                       kMaxEconomySteps);
            *count = 0;
        }
    loaded.mEconomy = economy;
}
} // namespace

bool LoadDomainServerValues()
{
    if (gDomainServerValues)
        return true;
    LoadedValues& loaded = Loaded();
    if (!loaded.mFile.Load(kValuesFileName, true))
    {
        LogMessage("Domain rule values %s could not be loaded\n", kValuesFileName);
        return false;
    }
    // Checked before the bytes are treated as a record. Freeing the image and leaving the pointer
    // null lets a later call try again.
    if (loaded.mFile.GetLength() < static_cast<int32_t>(sizeof(DomainServerValues)))
    {
        LogMessage("Domain rule values %s: %d bytes, shorter than the %zu-byte record\n", kValuesFileName,
                   loaded.mFile.GetLength(), sizeof(DomainServerValues));
        loaded.mFile.Free();
        return false;
    }
    auto* values = static_cast<DomainServerValues*>(loaded.mFile.GetData());
    // Derived from baseRate on each load, replacing whatever the file has in this field. A
    // baseRate of 96 gives about 1.
    values->scaledRate = values->baseRate * 0.010416667f;
    WASSERT_TEXT(MAX_PLAYER_LEVELS >= values->PlayerMaxLevel, "MAX_PLAYER_LEVELS >= values->PlayerMaxLevel");
    WASSERT_TEXT(MAX_PLAYER_LEVELS >= values->UnitMaxLevel, "MAX_PLAYER_LEVELS >= values->UnitMaxLevel");
    // The count is corrected in the record itself, so GetLabourSteps then returns an empty span.
    if (values->labourStepCount < 0 || values->labourStepCount > kMaxLabourSteps)
    {
        LogMessage("Domain rule values: %d labour steps refused (at most %d); repairs take no labour rate\n",
                   values->labourStepCount, kMaxLabourSteps);
        values->labourStepCount = 0;
    }
    BuildExperienceTables(*values, loaded);
    gDomainServerValues = values;
    CheckEconomyValues(loaded);
    return true;
}

void UnloadDomainServerValues()
{
    // Both pointers into the image are cleared before it is freed, so the getters report no values
    // instead of reading released memory.
    gDomainServerValues = nullptr;
    Loaded().mEconomy = nullptr;
    Loaded().mFile.Free();
}

const DomainEconomyValues* GetDomainEconomyValues()
{
    return gDomainServerValues != nullptr ? Loaded().mEconomy : nullptr;
}

// The span refers to the record itself and copies nothing, so it is valid only until the values
// are unloaded.
std::span<const DomainLabourStep> GetLabourSteps()
{
    const DomainServerValues* values = gDomainServerValues;
    if (!values || values->labourStepCount <= 0 || values->labourStepCount > kMaxLabourSteps)
        return {};
    return {values->labourSteps, static_cast<size_t>(values->labourStepCount)};
}

float GetLabourMultiplier()
{
    return gDomainServerValues ? gDomainServerValues->labourMultiplier : 0.0f;
}

int32_t GetPlayerXPForLevel(int32_t levelIndex)
{
    return TableEntry(Loaded().mPlayerXP, levelIndex);
}

int32_t GetUnitXPForLevel(int32_t levelIndex)
{
    return TableEntry(Loaded().mUnitXP, levelIndex);
}

namespace
{
// The level an experience total reaches on one table, after checking the rule values are there.
int32_t CheckedLevelForXP(uint32_t experience, int32_t DomainServerValues::*maxLevel, const char* maxLevelCheck,
                          const std::array<int32_t, MAX_PLAYER_LEVELS>& table)
{
    // Shared by the player and unit lookups: the member pointer selects which level limit to read,
    // and maxLevelCheck is the text logged when that limit is 0 or below.
    const DomainServerValues* values = gDomainServerValues;
    if (!values)
    {
        LogAssertFailure("values", __FILE__, __LINE__);
        return 0;
    }
    if (values->*maxLevel <= 0)
    {
        LogAssertFailure(maxLevelCheck, __FILE__, __LINE__);
        return 0;
    }
    return LevelForXP(experience, values->*maxLevel, table);
}
} // namespace

int32_t GetPlayerLevelForXP(uint32_t experience)
{
    return CheckedLevelForXP(experience, &DomainServerValues::PlayerMaxLevel, "values->PlayerMaxLevel > 0",
                             Loaded().mPlayerXP);
}

int32_t GetUnitLevelForXP(uint32_t experience)
{
    return CheckedLevelForXP(experience, &DomainServerValues::UnitMaxLevel, "values->UnitMaxLevel > 0",
                             Loaded().mUnitXP);
}

int32_t GetCappedLinearValue(int32_t x)
{
    const DomainServerValues* values = gDomainServerValues;
    if (!values)
    {
        LogAssertFailure("values", __FILE__, __LINE__);
        return 0;
    }
    // Computed in 64 bits so the product cannot overflow before the cap applies. With 5 per level,
    // base 20 and cap 100, x = 10 gives 70 and x = 20 gives 100 instead of 120.
    return ClampToInt32(std::min<int64_t>(int64_t{x} * values->cpPerLevel + values->cpBase, values->cpMax));
}

int32_t GetLinearValue(int32_t x)
{
    const DomainServerValues* values = gDomainServerValues;
    if (!values)
    {
        LogAssertFailure("values", __FILE__, __LINE__);
        return 0;
    }
    return ClampToInt32(int64_t{x} * values->unitCapacityPerLevel + values->unitCapacityBase);
}

float GetXPScaleForLevelDifference(int32_t a, int32_t b)
{
    // Subtracted in 64 bits, since the difference of two 32-bit levels may not fit in 32 bits.
    const int64_t d = int64_t{b} - a;
    if (d >= -1 && d <= 1)
        return 1.0f;
    // Sets the floor: the formula below would give 0.4 for d = -4 and go on falling, while for d =
    // -3 it gives 1 - 2 * 0.2 = 0.6.
    if (d <= -4)
        return 0.5f;
    if (d < 0)
        return static_cast<float>(1.0 - static_cast<double>(-d - 1) * 0.2);
    // One level of difference is free, so d = 3 gives 1 + 2 * 0.2 = 1.4.
    return static_cast<float>(1.0 + static_cast<double>(d - 1) * 0.2);
}

const char* GetFactionName(uint32_t factionBit)
{
    switch (factionBit)
    {
    case kFactionLight: return "Light";
    case kFactionNature: return "Nature";
    case kFactionMagic: return "Magic";
    case kFactionWar: return "War";
    case kFactionMachines: return "Machines";
    case kFactionUndead: return "Undead";
    case kFactionNeutral: return "Neutral";
    default: return "";
    }
}

void GetCommonText(uint32_t factionBit, std::u16string& out)
{
    // The faction name is the last part of the text key. For an unknown bit it is empty, and the
    // bare prefix is looked up.
    gTextDatabase.Localize(std::string("$.General.Common.") + GetFactionName(factionBit), out);
}

int32_t GetFactionAlignment(uint32_t factionBit)
{
    return factionBit == kFactionMagic || factionBit == kFactionWar || factionBit == kFactionUndead ? 1 : 0;
}

const char* GetAlignmentName(int32_t alignment)
{
    switch (alignment)
    {
    case 0: return "$.General.Common.Order";
    case 1: return "$.General.Common.Brotherhood";
    default: return "";
    }
}

const char* GetTerritoryName(int32_t territory)
{
    // The position is the territory number, so the order must stay the same as in
    // GetTerritoryImage.
    static constexpr const char* kNames[] = {
        "$.General.Territories.Home",      "$.General.Territories.Northwest", "$.General.Territories.North",
        "$.General.Territories.Northeast", "$.General.Territories.West",      "$.General.Territories.East",
        "$.General.Territories.Southwest", "$.General.Territories.South",     "$.General.Territories.Southeast"};
    // The bound must match the number of names above; other numbers give null, which callers have
    // to expect.
    return territory >= 0 && territory < 9 ? kNames[territory] : nullptr;
}

const char* GetTerritoryImage(int32_t territory)
{
    static constexpr const char* kImages[] = {
        "images/domain_territories_city", "images/domain_territories_nw", "images/domain_territories_n",
        "images/domain_territories_ne",   "images/domain_territories_w",  "images/domain_territories_e",
        "images/domain_territories_sw",   "images/domain_territories_s",  "images/domain_territories_se"};
    return territory >= 0 && territory < 9 ? kImages[territory] : nullptr;
}

// The paths are written out because they do not all follow GetFactionName: Machines uses
// machine_flag_lrg.
const char* GetFactionFlagImage(uint32_t factionBit)
{
    switch (factionBit)
    {
    case kFactionLight: return "flags/flag_creation/light_flag_lrg";
    case kFactionNature: return "flags/flag_creation/nature_flag_lrg";
    case kFactionMagic: return "flags/flag_creation/magic_flag_lrg";
    case kFactionWar: return "flags/flag_creation/war_flag_lrg";
    case kFactionMachines: return "flags/flag_creation/machine_flag_lrg";
    case kFactionUndead: return "flags/flag_creation/undead_flag_lrg";
    default: return nullptr;
    }
}

const char* GetGuildRankName(int32_t rank)
{
    switch (rank)
    {
    case 1: return "$.Gui.Guilds.Ranks.Officer";
    case 2: return "$.Gui.Guilds.Ranks.Guild Master";
    // Rank 0 and unknown ranks are shown as an ordinary member.
    default: return "$.Gui.Guilds.Ranks.Member";
    }
}

void FormatGroupedNumber(int32_t value, std::string& out)
{
    FormatGrouped(value, out);
}

// Shares the template with the narrow version, so both give the same text; only the character type
// differs.
void FormatGroupedNumberW(int32_t value, std::u16string& out)
{
    FormatGrouped(value, out);
}
