#pragma once
// One player of a battle as the game info describes it; the battle world keeps one per army, in
// army order. In-memory only; fields the game info does not fill stay zero.
#include <array>
#include <cstdint>
#include <string>

// One player of the battle, kept by the world in army order (CGameClientObject::mPlayers).
struct BattlePlayerRecord
{
    uint32_t mMapId = 0;
    int32_t mMapSection = 0;
    uint32_t mTeam = 0;
    int32_t mFactionFlags = 0;                  // one bit set: 1 light ... 32 undead
    std::array<uint8_t, 18> mNationFlag = {};   // the banner record
    std::u16string mName;                       // display name
};
