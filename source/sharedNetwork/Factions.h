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
