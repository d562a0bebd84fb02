#pragma once
// A troop unit's effective values in a troop pane: the card's base value, a bonus for the unit's
// level (5 % a level, on hit points, stamina, morale, attack and defense) and a bonus for its
// items (the ten item effect factors), each value coloured by where its bonus comes from, with a
// help text that breaks it down. Main thread only.

#include "source/gameiface/ItemDisplay.h"

#include <cstdint>
#include <string>

class WGraphicGroup;
struct CARDDEF;

namespace unitstats
{
constexpr int kEffectCount = 10; // attack, defense, morale, stamina, hit points, speed, range,
                                 // attacks per second, damage, area
// Card flags of the item classes a unit may carry.
constexpr uint32_t kWeaponClasses = 0x2503BF00u;
constexpr uint32_t kArmourClasses = 0x100040F0u;

// A value's colour by where its bonus comes from.
constexpr uint32_t kItemColour = ColourWord(160, 180, 255);
constexpr uint32_t kPenaltyColour = ColourWord(255, 90, 90);
constexpr uint32_t kLevelColour = ColourWord(128, 255, 128);

// One value: its base and its two bonuses.
struct Stat
{
    float base = 0;
    float level = 0;
    float item = 0;
    float Total() const { return base + level + item; }
    // The text colour: item bonus first, then (where the value has one) the level bonus; 0 none.
    uint32_t Colour(bool withLevel) const;
};

// "name\n\nBase: b" with a green level line and a blue (or red) item line where not 0; whole
// numbers when `integers`.
std::u16string Tooltip(const std::u16string& name, const Stat& stat, bool integers);

// The stat names of the help texts (text keys).
struct StatNames
{
    const char* hitPoints;
    const char* stamina;
    const char* morale;
    const char* attack;
    const char* defense;
    const char* range;
    const char* speed;
    const char* rate;
};

// Writes 'hpdp', 'fatd', 'mord', 'atdp', 'dedp', 'dmdp', 'rand', 'movd', 'aprd' and 'ared' of
// `pane` (found in `screen` when the pane lacks them) for a unit of that level (0 the first)
// whose items add `effects`. A missing box logs and is skipped.
void FillTroopStats(WGraphicGroup* screen, WGraphicGroup* pane, const CARDDEF& card, int32_t level,
                    const float (&effects)[kEffectCount], const StatNames& names);
} // namespace unitstats
