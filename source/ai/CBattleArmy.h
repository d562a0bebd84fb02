#pragma once
// One player's army in a battle: its units (owned), index, team, command points, victory
// points, god favour and surrender state, with the free-spot search for new units and the
// group-destination layout of multi-unit orders.
//
// The battle world creates the armies from the game info in army-index order and owns them;
// the command handlers and the battle mode reach units only through GetUnit. Units are freed
// only by the army's destructor (when the world is cleared): a replaced unit is retired, since
// troops, targets and scripts may still point at it. Positions are world units (1000 a map
// cell). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class CGameClientObject;
class CMap;
class CUnitAI;
struct CARDDEF;
struct BUILDING;

// One unit of an army record (game info): fields the game info does not fill are 0.
struct BattleUnitRecord
{
    int32_t cardId = 0;
    int32_t troopCount = 0;       // no unit is created for 0
    int32_t level = 0;
    uint32_t flags = 0;           // unit flags word
    uint8_t inReserve = 1;        // always 1 from the game info
    std::string name;             // UTF-8; empty: the card's name
};

// The army record handed to CGameClientObject::CreateArmy.
struct BattleArmyRecord
{
    int32_t armyIndex = 0;        // the army's (player) index in the world
    int32_t team = 0;
    int32_t slotIndex = 0;        // game-info slot 0 to 3
    int32_t armyLevel = 0;        // level of server spawns without one
    int32_t factionFlags = 0;
    uint32_t godFavour = 0;
    float spawnPoint[2] = {};     // world units
    std::u16string name;
    std::vector<BattleUnitRecord> units;
    std::vector<CUnitAI*>* allUnits = nullptr; // the world's list of every unit (set by the world)
};

class CBattleArmy
{
public:
    static constexpr int kMaxUnits = 100;
    // A unit farther than this from a spot leaves it free.
    static constexpr float kUnitClearance = 800.0f;
    static constexpr int kSpiralLegs = 40;
    // Where units in the reserve and spells wait.
    static constexpr float kOffFieldPosition = 1000000.0f;

    // Copies the record's army values, takes the command-point limit from the world (0 without
    // one), then creates one unit for each unit record with troops. `world` may be null.
    CBattleArmy(const BattleArmyRecord& record, CGameClientObject* world);
    ~CBattleArmy();
    CBattleArmy(const CBattleArmy&) = delete;
    CBattleArmy& operator=(const CBattleArmy&) = delete;

    void Update(float dt);

    // The unit at index, or null (logged) for a negative index or one not below the count.
    CUnitAI* GetUnit(int index) const;
    int GetUnitCount() const { return static_cast<int>(mUnits.size()); }
    int GetUsedCP() const { return mUsedCommandPoints; }
    void SetUsedCP(int value) { mUsedCommandPoints = value; }
    void SetVictoryPoints(float value) { mVictoryPoints = value; }
    float GetVictoryPoints() const { return mVictoryPoints; }
    void SetMap(CMap* map);
    CMap* GetMap() const { return mMap; }
    void SetUnitsVisible(bool shown);
    void SetUnitsActive(uint8_t active);
    int CountLivingUnits() const;
    void SetSurrendering(uint8_t on);
    void RecountUnits();
    void PlaceUnit(CUnitAI& unit, const float* point);
    void ReduceArmyTally(int value);
    // The list entry equal to `replaced` becomes `unit`, or `unit` is appended.
    void RegisterUnit(CUnitAI* unit, CUnitAI* replaced);
    void AddEnemyArmy(CBattleArmy* army);

    // Null at 100 units.
    CUnitAI* CreateUnit(const std::string& name, int32_t creationValue, int32_t cardId,
                        int32_t troopCount, const float* point, int32_t level, int32_t armyIndex,
                        uint8_t inReserve, uint32_t flags);
    // Replaces the unit in `slot` (which must be below the unit count); the old unit is retired,
    // not freed. Null when refused.
    CUnitAI* CreateSummon(const std::string& name, int32_t creationValue, int32_t cardId,
                          int32_t troopCount, const float* point, int32_t level, int32_t armyIndex,
                          uint8_t inReserve, int32_t slot);
    CUnitAI* CreateUnitFromCard(uint32_t scriptCode, int32_t cardId, int32_t troopCount,
                                const float* point, int32_t level, bool boss);
    CUnitAI* CreateUnitFromCardWithScripts(int32_t cardId, int32_t troopCount, const float* point,
                                           int32_t level, int32_t armyIndex, bool boss);

    // Changes `point` to a free spot near it; false (point unchanged) when none within 40 legs.
    bool FindFreePlacement(float* point, bool flying, const float* taken, int takenCount,
                           bool checkUnits, const CUnitAI* ignore) const;
    // Nearest unit of the world's list (stopping at `ignore`); distance 999999.875 when none or
    // with the check off.
    CUnitAI* FindNearestUnit(const float* point, bool check, const CUnitAI* ignore, float& outDistance) const;
    static bool IsPointTaken(float x, float y, const float* taken, int takenCount);

    int GetPlayerIndex() const { return mPlayerIndex; }
    int GetTeam() const { return mTeam; }
    int GetSlotIndex() const { return mSlotIndex; }
    int GetArmyLevel() const { return mArmyLevel; }
    void SetArmyLevel(int32_t level) { mArmyLevel = level; }
    int GetFactionFlags() const { return mFactionFlags; }
    void SetFactionFlags(int flags) { mFactionFlags = flags; }
    int GetFieldedUnits() const { return mFieldedUnits; }
    int GetReserveUnits() const { return mReserveUnits; }
    float GetSurrenderCountdown() const { return mSurrenderCountdown; }
    bool IsSurrendering() const { return mSurrendering != 0; }
    bool IsSurrenderRequested() const { return mSurrenderRequested != 0; }
    void SetSurrenderRequested(bool on) { mSurrenderRequested = on ? 1 : 0; }
    float GetGodFavour() const { return mGodFavour; }
    void SetGodFavour(float value) { mGodFavour = value; }
    const float* GetSpawnPoint() const { return mSpawnPoint; }
    bool IsComputerArmy() const { return mComputerArmy != 0; }
    void SetComputerArmy(bool on) { mComputerArmy = on ? 1 : 0; }
    uint16_t GetCpInUse() const { return mCpInUse; }
    uint16_t GetCpFree() const { return mCpFree; }
    uint16_t GetCpThird() const { return mCpThird; }
    void SetCommandPoints(uint16_t inUse, uint16_t freePoints, uint16_t third);
    int32_t GetCommandPointsInUse() const { return mCpInUse; }
    int32_t GetCommandPointsFree() const { return mCpFree; }
    int32_t GetCommandPointsReserve() const { return mCpThird; }
    CGameClientObject* GetWorld() const { return mWorld; }
    const std::u16string& GetName() const { return mName; }
    void SetName(const std::u16string& name) { mName = name; }
    const std::vector<CUnitAI*>& GetUnits() const { return mUnits; }
    const std::vector<CBattleArmy*>& GetEnemies() const { return mEnemies; }
    std::vector<CUnitAI*>* GetAllUnits() const { return mAllUnits; }
    // Units replaced by summons, kept until the army goes.
    const std::vector<CUnitAI*>& GetRetiredUnits() const { return mRetired; }

private:
    CUnitAI* NewUnit(const std::string& name, int32_t creationValue, const CARDDEF* card,
                     int32_t cardId, int32_t troopCount, int32_t level, int32_t armyIndex,
                     bool inReserve, int32_t unitIndex, bool boss, uint32_t flags);
    bool IsSpotFree(const float* point, bool flying, const float* taken, int takenCount,
                    bool checkUnits, const CUnitAI* ignore) const;
    void AddMiniMapIcons(CUnitAI& unit, int armyIndex);

    CMap* mMap = nullptr;
    int32_t mArmyLevel = 0;
    int32_t mSlotIndex = 0;
    int32_t mFactionFlags = 0;
    int32_t mPlayerIndex = 0;
    int32_t mTeam = 0;
    int32_t mUsedCommandPoints = 0;
    int32_t mFieldedUnits = 0;
    int32_t mReserveUnits = 0;
    float mSurrenderCountdown = 0.0f;  // seconds
    float mGodFavour = 0.0f;
    float mVictoryPoints = 0.0f;
    float mSpawnPoint[2] = {};         // world units
    float mSpawnPointCopy[2] = {};
    uint8_t mComputerArmy = 0;
    uint8_t mSurrenderRequested = 0;
    uint8_t mSurrendering = 0;
    uint16_t mCpInUse = 0;
    uint16_t mCpFree = 0;
    uint16_t mCpThird = 0;
    CGameClientObject* mWorld = nullptr;
    std::u16string mName;
    std::vector<CUnitAI*>* mAllUnits = nullptr;   // the world's list of every unit; not owned
    std::vector<CUnitAI*> mUnits;                 // owned
    std::vector<CBattleArmy*> mEnemies;           // not owned
    std::vector<CUnitAI*> mRetired;               // owned; replaced by summons
};

// One destination per unit for an order to several units: a g × g grid around (a, b) keeping the
// units' relative places, spacing c, jitter d. Nothing for n ≤ 0.
void LayOutGroupDestinations(const float* points, float* outPoints, int n, float a, float b,
                             float rx, float ry, float c, float d);

// Building centre: anchor × 1000 moved by (footprint − 1) × 500 towards +x and −y.
void BuildingCentre(const BUILDING& building, float* out);
