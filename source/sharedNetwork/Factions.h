#pragma once
// Faction bits as cards, buildings, nations and messages carry them. A faction index is the
// position of its bit (Light 0 ... Neutral 6).

#include <cstdint>

constexpr uint32_t kFactionLight = 1;
constexpr uint32_t kFactionNature = 2;
constexpr uint32_t kFactionMagic = 4;
constexpr uint32_t kFactionWar = 8;
constexpr uint32_t kFactionMachines = 16;
constexpr uint32_t kFactionUndead = 32;
constexpr uint32_t kFactionNeutral = 64;

// The seven faction bits; a card with all of them shows the neutral frame.
constexpr uint32_t kFactionMask = 0x7F;
constexpr int kNumFactions = 7;

// The small picture and the name of each of the six factions a nation belongs to, by its bit.
struct FactionIcon
{
    uint32_t mBit;
    const char* mImage;
    const char* mNameKey;
};
inline constexpr FactionIcon kFactionIcons[] = {
    {kFactionLight, "gui/general/light.spa", "$.General.Common.Light"},
    {kFactionNature, "gui/general/nature.spa", "$.General.Common.Nature"},
    {kFactionMagic, "gui/general/magic.spa", "$.General.Common.Magic"},
    {kFactionWar, "gui/general/war.spa", "$.General.Common.War"},
    {kFactionMachines, "gui/general/machine.spa", "$.General.Common.Machines"},
    {kFactionUndead, "gui/general/undead.spa", "$.General.Common.Undead"},
};
