#pragma once
// The battle's building and treasure-chest records, kept by the battle world
// (CGameClientObject::mArmyBuildings, mChests). BUILDING is also the type unit scripts see under
// that name; its upper-case fields keep their script names. Records are in-memory only (no file
// or message carries them whole), so pointers live in them directly. Main thread only.
#include <cstdint>

class CBuilding;
struct BuildingStats;
class CBuildingAI;
class WGameObject;

// One battle building. Zero unless set. A record lives from its creation until the world's
// Clear; removing a building moves it off the map and marks it destroyed instead of freeing it.
struct BUILDING
{
    uint32_t PLAYERIDX = 0;              // owner army's index at creation
    uint32_t TEAMID = 0;                 // the building's team
    uint32_t UID = 0;                    // building id: the key of every look-up
    uint32_t OWNERUID = 0;               // the owner
    uint32_t mReserved16[2] = {};
    uint32_t TYPE = 0;                   // low 8 bits select the type info
    uint32_t POSX = 0;                   // anchor cell; the footprint spans POSX .. POSX + s - 1
    uint32_t POSY = 0;                   //   by POSY - s + 1 .. POSY (s = the type's footprint)
    uint32_t mPlacement = 0;             // bits 0-2: placement value of blocked cells; bit 0 a wall's direction
    uint32_t HITPOINTS = 0;              // maximum hit points
    uint32_t mReserved44 = 0;
    uint32_t DAMAGE = 0;                 // destroyed once DAMAGE >= HITPOINTS
    uint32_t mReserved52 = 0;
    int32_t mAttackRange = 0;            // the type's AttackRange, copied when the building gets an AI
    uint32_t mReserved60[4] = {};
    int16_t possessedBy = 0;             // army holding the building (changes with captures)
    int16_t previousPossessor = 0;       // the holder before
    int16_t mSpawnValue1 = 0;            // -1, 0, -1 when spawned; kept, not read
    int32_t mSpawnValue2 = 0;
    int32_t mSpawnValue3 = 0;
    uint32_t mReserved88 = 0;
    CBuildingAI* buildingAI = nullptr;   // null when the type cannot attack; owned by the world's AI list
    uint32_t mReserved96 = 0;
    CBuilding* mDisplay = nullptr;       // display object; owned by the building display
    uint8_t serverDamagedFlag = 0;       // read and written by unit scripts
    uint32_t mEffectOwner = 0;           // owner value of the building's particle effects
    uint32_t mDestructionShown = 0;      // 999 once the destruction has been shown
    uint32_t mReserved116 = 0;
    uint32_t mGate = 0;                  // bit 0: the gatehouse is open
    uint8_t mGarrison = 0;               // 255 never; 0 only types 5, 6 and 12; else can be garrisoned
    uint8_t mSpawnBytes[2] = {};         // 0 when spawned
    char ScriptName[5] = {};             // name for scripts
    char mName[65] = {};                 // the server's name for it (PACKET_ID_BUILDINGNAME)

    bool IsStanding() const { return DAMAGE < HITPOINTS; }
};

// The stat record of the building's type (gBuildingManager); null without one.
const BuildingStats* BattleBuildingStats(const BUILDING& building);
// True when the type is known, HITPOINTS reach the type's full hit points and the type has
// building points (offered to unit scripts).
bool IsCapturable(const BUILDING& building);

// The world object that shows a chest; owned by the chest display side.
struct ChestDisplay
{
    int32_t mId = 0;
    WGameObject* mObject = nullptr;
};

// One treasure chest. Owned by the world's mChests; stays there (inactive) after removal until
// the world is cleared.
struct ChestRecord
{
    int32_t mId = 0;
    int32_t mX = 0;                      // position as the open-spot search found it
    int32_t mY = 0;
    int32_t mReserved12 = 0;
    int32_t mGold = 0;                   // contents
    int32_t mWood = 0;
    int32_t mStone = 0;
    int32_t mFood = 0;
    int32_t mManaShards = 0;
    int16_t mItem = 0;                   // item id, 0 for none
    int16_t mValue2 = 0;                 // the spawn's two further values
    int16_t mValue3 = 0;
    uint8_t mActive = 0;                 // 1 until removed
    ChestDisplay* mDisplay = nullptr;    // null once removed
};
