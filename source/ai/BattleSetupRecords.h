#pragma once
// The set-up records of a battle: what the game-info handler (or a test) builds and hands to the
// battle world and its armies. In-memory only; fields the game info does not fill stay zero.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CUnitAI;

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

// One unit of an army record.
struct BattleUnitRecord
{
    int32_t mCreationValue = 0;                 // 0 from the game info
    int32_t mCardId = 0;
    int32_t mTroopCount = 0;                    // no unit is created for 0
    int32_t mLevel = 0;
    uint32_t mFlags = 0;                        // unit flags word, stored in the unit
    uint8_t mInReserve = 0;                     // 1 from the game info
    std::string mName;                          // UTF-8; empty: the card's name
};

// One army, given to CGameClientObject::CreateArmy.
struct BattleArmyRecord
{
    int32_t mArmyIndex = 0;
    uint32_t mTeam = 0;
    int32_t mPlayerIndex = 0;                   // the army's index in the world; 999 for a computer army
    int32_t mArmyLevel = 0;                     // level of server-spawned units without one
    int32_t mFactionFlags = 0;
    uint32_t mGodFavour = 0;
    int32_t mSlotIndex = 0;                     // start slot 0 to 3
    uint32_t mFlags = 0;
    float mSpawnPoint[2] = {0.0f, 0.0f};        // world units
    std::u16string mName;
    std::vector<BattleUnitRecord> mUnits;
    std::vector<CUnitAI*>* mAllUnits = nullptr; // the world's list of every unit; set by CreateArmy
};
