#pragma once
// The client's world of one battle: a mirror of what the battle server decides. It holds the
// armies (which own their units), the battle buildings and treasure chests, the players'
// records, the own player's index and the request sequence number. Every frame it advances the
// map's unit occupancy stamp, updates the armies and runs the pending pass that keeps idle units
// apart. The player's orders become battle requests here
// (CGameClientObject_Requests.cpp): each is built in gPacketBuffer and sent through the battle
// client link.
//
// One instance per battle, created by the battle client's game-info handler and cleared by the
// battle mode's tear-down. The world reaches the other sides only through its BattleLinks; all of
// them may be null. Main thread only.
//
// Units: positions are world units (1000 a map cell), facings degrees. Army indexes taken from
// server messages are checked here: GetArmy refuses (and logs) an index outside the list.
#include "source/ai/BattleBuilding.h"
#include "source/ai/BattleLinks.h"
#include "source/ai/BattlePlayerRecord.h"
#include "source/ai/CPathFind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBattleArmy;
class CBuildingAI;
struct BattleArmyRecord;
class CMap;
class CUnitAI;
struct CARDDEF;
struct SpellEffect;
struct lua_State;

// Mini-map colours (red-green-blue-alpha) of armies 0 to 3; the own army shows green.
constexpr uint32_t kArmyIconColours[4] = {0xFF0000FF, 0x0000FFFF, 0xFF00FFFF, 0x0080FFFF};
constexpr uint32_t kOwnArmyIconColour = 0x00FF00FF;
// The icon colour of an army for a player whose army is `ownIndex`; white beyond the table.
uint32_t GetArmyIconColour(int32_t armyIndex, int32_t ownIndex);

// Request and command ids the battle world builds or applies.
enum BattleRequestId : uint32_t
{
    ID_REQ_ACTIVATE_RESERVE = 2019,
    ID_REQ_UNITSTACK = 2020,
    ID_REQ_FLOCK = 2022,
    ID_REQ_DEACTIVATE_RESERVE = 2028,
    ID_REQ_ITEMROLL = 2030,
    ID_REQ_GAMESTART = 2033,
    ID_REQ_SURRENDER = 2036,
    ID_CMD_SURRENDERED = 2037,
    ID_REQ_WARPUNIT = 2044,
    ID_REQ_ROTATEUNIT = 2047,
    ID_REQ_CASTSPELL = 2049,
    ID_REQ_UNITMOVETODEST = 2055,
    ID_REQ_STARTCHARGEUNIT = 2056,
    ID_REQ_UNITATTACK = 2064,
    ID_CMD_UNITATTACK = 2065,
    ID_REQ_GARRISONBUILDING = 2067,
    ID_REQ_BUILDINGATTACK = 2070,
    ID_CMD_BUILDINGATTACK = 2071,
    ID_REQ_CHESTPICKUP = 2077,
    ID_CMD_CHESTPICKUP = 2078,
    ID_REQ_FORMATION = 2086,
    ID_CMD_FORMATION = 2087,
    ID_REQ_STANCE = 2088,
    ID_CMD_STANCE = 2089,
    ID_REQ_HALT = 2090,
    ID_CMD_HALT = 2091,
    ID_REQ_RETREAT = 2093,
    ID_REQ_SPECIAL = 2095,
    ID_CMD_SCRIPTINFO = 2097,
    ID_REQ_GUARDUNIT = 2107,
    ID_REQ_SUMMON_PEASANTS = 2124,
};

// Message sizes: a request without a path, and a path request with n points (n <= 256).
constexpr int32_t kBattleRequestSize = 36;
constexpr int32_t kMaxRequestPathPoints = 256;
constexpr int32_t kPathRequestHeaderSize = 28;
constexpr int32_t kMaxPathRequestSize = kPathRequestHeaderSize + 8 * kMaxRequestPathPoints; // 2,076

// Working copy `which` (0 or 1) of a card type (the card record list); null, logged, when none.
CARDDEF* GetCardWorkingCopy(int32_t cardType, int which);
// Troops of a summoned unit: 1 for caster card 79, else 25 / CPCost kept within 1 to 25; a
// CPCost of 0 or below gives one troop.
int32_t SummonTroopCount(const CARDDEF& caster, const CARDDEF& summoned);
// The display event every troop of a spell's target starts (value: the spell's card type).
constexpr int16_t kTroopEffectEvent = 3072;

class CGameClientObject
{
public:
    // Start points of slots 0 to 3, in cells.
    static constexpr int32_t kStartSlotCells[4][2] = {{20, 60}, {60, 60}, {60, 20}, {20, 20}};
    // Most armies a battle holds; server army indexes are refused beyond the list anyway.
    static constexpr int32_t kMaxArmies = 8;

    // Clears `map` (CMap::Clear (1, 1, 1)) and keeps it as the battle map for the world's life;
    // creates gPathFind. Sequence 999, no armies, GUIBlocked 0, both pending timers 0.
    explicit CGameClientObject(CMap& map);
    CGameClientObject(const CGameClientObject&) = delete;
    CGameClientObject& operator=(const CGameClientObject&) = delete;
    // Clear, when the battle mode has not called it.
    ~CGameClientObject();

    // Deletes the armies (and with them every unit), every army's building records (also lists
    // beyond the players) and the chests, deletes gPathFind and frees every list. The world is empty afterwards; a second
    // call does nothing more.
    void Clear();

    // Links (borrowed; null: that side does not exist).
    void SetLinks(const BattleLinks& links) { mLinks = links; }
    const BattleLinks& GetLinks() const { return mLinks; }
    // Seconds since the battle client last applied server positions; very large without a client.
    float GetServerPositionsAge() const;

    CMap& GetMap() { return mMap; }
    const CMap& GetMap() const { return mMap; }

    // Armies.
    // Points the record's all-units list at mAllUnits, creates the army (which creates its units
    // and their mini-map icons) and appends it. Returns it.
    CBattleArmy* CreateArmy(BattleArmyRecord& record);
    // An army record with the name, indexes, flags and the start point of slot 0 to 3 (a slot
    // outside gives slot 0), then CreateArmy.
    CBattleArmy* AddArmyFromRecord(const char16_t* name, int32_t armyIndex, int32_t playerIndex, int32_t startSlot,
                                   uint32_t flags);
    // The computer army of a scripted battle: "ComputerArmy", index = army count, player index
    // 999, slot 0, named "ENEMY", with the faction flags of player record mPlayerCount when that
    // is below 4. Leaves no loading section open.
    CBattleArmy* AddComputerArmy();
    // The army at that index; null (logged) for an index outside the list.
    CBattleArmy* GetArmy(int32_t index) const;
    int32_t GetArmyCount() const { return static_cast<int32_t>(mArmies.size()); }
    // The first army whose player index is mOwnPlayerIndex; 0 when none.
    int32_t GetOwnArmyIndex() const;
    // That army; null (assertion logged) when none matches.
    CBattleArmy* GetOwnArmy() const;
    // The first army whose player index is the unit's army index; null (assertion logged) when none.
    CBattleArmy* GetArmyOfUnit(const CUnitAI& unit) const;
    // The unit `unit` of army `army`; null when either is missing (logged by the look-ups).
    CUnitAI* FindUnit(int32_t army, int32_t unit) const;
    // The own army's spawn point with z = 0; (0, 0, 0) without an own army.
    void GetOwnStartPosition(float* outPoint) const;
    // For every ordered pair of armies of different teams, the second becomes an enemy of the first.
    void LinkEnemyArmies();
    void SetMapOnArmies();
    // Every unit's mCommandable and mPlayerControlled become the flag (the battle starts).
    void SetArmiesFlag(uint8_t flag);
    // Halts every unit (no voice).
    void ResetAllUnitStates();
    // Halts every unit, of any army, that targets `unit` and is not out of action.
    void ReleaseTargetsOf(const CUnitAI* unit);
    // Every unit of every army, in creation order; not owned. Armies append to it.
    std::vector<CUnitAI*>& GetAllUnits() { return mAllUnits; }
    const std::vector<CUnitAI*>& GetAllUnits() const { return mAllUnits; }

    // Tallies.
    void InitArmyTallies();                                   // one 0 per army
    void AddArmyTally(int32_t army, int32_t value);           // ignored for an army outside
    void SubArmyTally(int32_t army, int32_t value);           // both narrowed to 16 bits first
    int32_t GetArmyTallyCount(int32_t army) const;            // the counter itself; 0 outside
    // Held minus start building points of the army: positive when it won buildings. 0 outside.
    int32_t GetArmyTally(int32_t army) const;

    // Map and portal.
    // Loads the whole map (quadrant -1, margin 30) or one 40 x 40 quadrant (0 to 3) into the battle
    // map and hands its cells' heights and texture weights to the terrain. False without a name
    // or when the map refuses the file.
    bool LoadMapSection(const char* mapName, int32_t quadrant, int32_t textureResolution);
    // Passability from the terrain, then the blocking doodads' footprints.
    void BuildBlockingMap();
    // The portal at the centre of area "END", else 'STRT', else 'RGN0': position, mini-map icons,
    // event 8101 and the HUD's victory panel. Does nothing when the map has none of them.
    void OpenPortal();
    const float* GetPortalPos() const { return mPortalPos; }

    // Paths. Resets the record and searches from start to goal on the battle map with at most
    // CPathFind::kMaxSearchSteps steps: kPathFound with the record's points, or kPathNone. A
    // search whose step number 251 finds the goal still gives kPathNone.
    int32_t RequestPath(PathSearch& search, const float* start, const float* goal, bool flying) const;
    // RequestPath from the unit to the cell's centre, flying when it flies; true when found.
    bool RequestPathToCell(PathSearch& search, const CUnitAI& unit, int32_t cellX, int32_t cellY) const;
    // A path from the unit to the open cell beside the building nearest to it; true when found.
    bool PathToBuilding(PathSearch& search, const CUnitAI& unit, const BUILDING& building) const;

    // Messages.
    bool SendRaw(const uint8_t* bytes, int32_t length);       // through the client link; true

    // Script region queries (CGameClientObject_Scripts.cpp). Units: of the armies the team filter
    // takes (-1 all, 0 other teams than the caster's, else the caster's team), in the field, not
    // spells, within radius x 100 world units of (x, y) and sharing a bit with the mask (0: any),
    // nearest first, into the state's global "unitList". Buildings: of the armies the army filter
    // takes (-1 all, 0 computer armies, else the others), of the type (0: any), whose anchor cell
    // x 1000 lies within radius x 100, into "buildingList". A missing army ends the query (logged)
    // without setting the list.
    void ScriptRegionUnits(CUnitAI* caster, float x, float y, int32_t radius, uint32_t mask, int32_t teamFilter,
                           lua_State* state) const;
    void ScriptRegionBuildings(float x, float y, int32_t radius, uint32_t type, int32_t armyFilter,
                               lua_State* state) const;
    bool AckSequence(uint32_t sequence) const;                // true, nothing else

    // Frame.
    // Advances the occupancy stamp, marks the large ground units, updates every army and runs the
    // pending pass. dt in seconds.
    void Update(float dt);
    // The separation pass over the idle units, at most ten times a second.
    void ProcessPending(float dt);

    // Buildings.
    // Army `army`'s list (created up to that army when missing); null for a negative army or one
    // beyond kMaxArmies.
    std::vector<std::unique_ptr<BUILDING>>* GetArmyBuildingList(int32_t army);
    const std::vector<std::vector<std::unique_ptr<BUILDING>>>& GetArmyBuildings() const { return mArmyBuildings; }
    // The first record of that army's list with the id, or null.
    BUILDING* FindArmyBuilding(int32_t army, uint32_t id) const;
    // The first record with the id over all armies in index order, or null.
    BUILDING* FindBuilding(uint32_t id) const;
    // A building the server placed (ID_CMD_SPAWNBUILDING). Grows the lists up to `army` (at
    // most 255; beyond, logged and refused: null). faction 0 takes the owner player's flags
    // (none without a player record). Returns the new record.
    BUILDING* SpawnBuilding(uint32_t type, uint32_t x, uint32_t y, int32_t army, uint32_t id, uint32_t placement,
                            int32_t faction);
    // A building record of army `army` on the map: shown through the display link (faction 0
    // takes the owner player's flags; icon in the army's colour as seen by army `viewer`, -1
    // none) and its footprint blocked.
    void PlaceBuildingOnMap(const BUILDING& building, int32_t army, int32_t faction, int32_t viewer);
    // Off the map and destroyed; an unknown id changes nothing.
    void RemoveBuilding(uint32_t id);
    // Once every army's building information arrived: the AIs and the start points. Returns the
    // number of armies' lists.
    int32_t CreateBuildingAIs();
    // Held building points of the standing buildings, by holder; a negative holder counts nowhere.
    void RefreshBuildingTallies();
    // The server's new HITPOINTS and DAMAGE of the record: damage effects, or the destruction once.
    void ApplyBuildingUpdate(BUILDING& building, int32_t faction);
    // Toggles a gatehouse; returns 1 when its gate cell is now blocked, 0 when open or unknown.
    int32_t SetGatehouseState(int32_t army, uint32_t id);
    // The AIs of the attacking buildings, in creation order; owned.
    const std::vector<std::unique_ptr<CBuildingAI>>& GetBuildingAIs() const { return mBuildingAIs; }
    // The server's building-attack command: the building's AI fires at the unit (null: stops).
    void SetBuildingTarget(uint32_t buildingId, CUnitAI* target);
    int32_t GetStartBuildingPoints(int32_t army) const;
    int32_t GetHeldBuildingPoints(int32_t army) const;

    // Chests.
    std::vector<std::unique_ptr<ChestRecord>>& GetChests() { return mChests; }
    const std::vector<std::unique_ptr<ChestRecord>>& GetChests() const { return mChests; }
    // A chest's world position: its cell times 1000, z 0.
    static void GetChestPosition(const ChestRecord& chest, float* outPoint);
    // A chest the server placed at cell (x, y), moved to the nearest open cell of a square
    // spiral of 40 legs when its cell is blocked.
    ChestRecord* SpawnChest(int32_t id, int32_t x, int32_t y, int32_t gold, int32_t stone, int32_t wood, int32_t food,
                            int32_t manaShards, int16_t item, int16_t value2, int16_t value3);
    // Shows what the chest held (unless silent) and takes it off the map; once per chest.
    void RemoveChest(int32_t index, bool silent);
    // "<count>x<card name>" over the view and the card added to the HUD's awarded cards.
    void ShowTroopAward(int32_t cardType, int32_t count);
    // Chat lines of the loot rolls (roll 0: a pass). An unknown player adds no line.
    void OnItemRoll(int32_t player, int32_t item, int32_t roll);
    void OnItemRollWon(int32_t player, int32_t item);
    // The contents lines a removed chest shows after its item's text: a line break unless
    // silent, then "\n<resource> %+d" for each amount above 0 (gold, stone, wood, food, shards).
    static std::u16string ChestText(const ChestRecord& chest, bool silent);

    // Players and battle values (set by the game-info handler).
    std::vector<BattlePlayerRecord>& GetPlayers() { return mPlayers; }
    const std::vector<BattlePlayerRecord>& GetPlayers() const { return mPlayers; }
    int32_t GetOwnPlayerIndex() const { return mOwnPlayerIndex; }
    void SetOwnPlayerIndex(int32_t index) { mOwnPlayerIndex = index; }
    int32_t GetCommandPointLimit() const { return mCommandPointLimit; }
    void SetCommandPointLimit(int32_t limit) { mCommandPointLimit = limit; }
    uint32_t GetBattleType() const { return mBattleType; }
    void SetBattleType(uint32_t type) { mBattleType = type; }
    uint32_t GetPlayerCount() const { return mPlayerCount; }
    void SetPlayerCount(uint32_t count) { mPlayerCount = count; }
    int32_t GetPeasantsRemaining() const { return mPeasantsRemaining; }
    void SetPeasantsRemaining(int32_t count) { mPeasantsRemaining = count; }
    int32_t GetArmiesCreated() const { return mArmiesCreated; }
    uint32_t GetRequestSeq() const { return mRequestSeq; }
    // The sequence number for a request built outside the world; it then grows by 1.
    uint32_t NextRequestSeq() { return mRequestSeq++; }
    // Nothing sets it; the battle mode ignores input while it is non-zero.
    uint8_t GetGUIBlocked() const { return GUIBlocked; }
    void ClearGUIBlocked() { GUIBlocked = 0; }

    // Requests. Each builds its message in gPacketBuffer (36 bytes, or 28 + 8 n for a path),
    // zero where it writes nothing, sends it through the client link and, for several, applies
    // the matching command locally through the same link. Refused orders send nothing.
    // `point` arguments are (x, y) world units unless told otherwise.
    void Req_ActivateReserve(int32_t army, int32_t unit);
    void Req_UnitStack(int32_t army, int32_t unit);
    void Req_Flock(int32_t army, int32_t unit, const float* point);
    void Req_DeactivateReserve(int32_t army, int32_t unit);
    void Req_ItemRoll(int32_t lootRow, int32_t choice);
    void Req_StartGame();
    void Req_Surrender();
    void Req_SurrenderAcknowledge();
    void Req_WarpUnit(int32_t army, int32_t unit, const float* cellPoint);     // cell units
    void Req_UnitRotation(int32_t ignoredArmy, int32_t unit, float x, float y);
    void Req_CastSpell(CUnitAI* unit, const float* point);
    void Req_UnitMoveToDest(int32_t army, int32_t unit, const float* point, bool charge);
    void Req_StartCharge(CUnitAI* unit, bool charge);
    void Req_AttackUnit(int32_t army, int32_t unit, int32_t targetArmy, int32_t targetUnit, bool charge);
    void Req_GarrisonBuilding(int32_t army, int32_t unit, const BUILDING* building, bool charge);
    void Req_AttackBuilding(int32_t army, int32_t unit, const BUILDING* building, bool charge);
    void Req_UnitPickupChest(const ChestRecord* chest, int32_t chestId, int32_t army, int32_t unit, bool charge);
    void Req_FormationChange(int32_t army, int32_t unit, int32_t formation);
    void Req_Stance(int32_t army, int32_t unit);
    void Req_Hault(int32_t army, int32_t unit);
    void Req_Retreat(int32_t army, int32_t unit);
    void Req_Special(int32_t army, int32_t unit, const float* point);
    void Req_SpecialEx(int32_t army, int32_t unit, const float* point, int32_t value1, int32_t value2);
    void Req_GuardUnit(int32_t army, int32_t unit, int32_t guardedArmy, int32_t guardedUnit);
    void Req_SummonPeasantMilitia(const BUILDING* building);
    // The path-request core of the move family (2055, 2093, 2095, 2107, ...); see the .cpp.
    void Req_UnitMove(uint32_t code, int32_t army, int32_t unit, const float* destination, bool charge,
                      int32_t value1, int32_t value2);

    // Unit commands, specials, spells and summons.
    // The one entry of every unit command (server commands and locally applied requests):
    // `points` are `count` (x, y) pairs, the destination their last; param1 and param2 the
    // command's two parameters. Returns 0 when the unit took no command, else 1.
    int32_t DoUnitCommand(CUnitAI* unit, int32_t command, bool charge, const float* points, int32_t count, bool forced,
                          int32_t param1 = 0, int32_t param2 = 0);
    // The area effect of the caster's special at `point` (world units).
    void ApplySpecialAbility(CUnitAI& caster, const float* point);
    // The effect of a spell cast the server accepted; a summoning spell calls its units.
    void CastSpellEffect(CUnitAI& spellUnit, int32_t summonedType);
    // A summoned unit of card type `type` for the caster's army, at `point` or the caster.
    void SpawnSummonedUnit(CUnitAI& caster, int32_t type, const float* point);
    // "$Gui.Battle.Summoned Unit Name" with the card's localised name as "name".
    static std::string SummonedUnitName(const CARDDEF& card);
    // The units an area effect of `caster`'s card takes, in selection order (see the .cpp).
    // `centre` null: the caster's position. `special`: a special ability's rules for radius 0.
    std::vector<CUnitAI*> SelectAreaTargets(CUnitAI& caster, const float* centre, bool special, bool* outOnCaster);

    // Script-info messages (2097, 36 bytes); they carry and advance no sequence number.
    void SendScriptActivate(int32_t army, int32_t unit);
    void SendScriptLocationPicked(int32_t army, int32_t unit, const float* point);
    void SendScriptUnitPicked(int32_t army, int32_t unit, const CUnitAI* picked);
    void SendScriptBuildingPicked(int32_t army, int32_t unit, const BUILDING* building);
    void SendScriptCancel(int32_t army, int32_t unit);

private:
    // Marks a disc of the occupancy grid around (x, y), radius r world units.
    void MarkOccupancyDisc(float x, float y, float radius);
    void MarkLargeUnits();
    // Requests.
    bool IsControllable(const CUnitAI* unit) const;
    bool IsOwnControllable(int32_t army, const CUnitAI* unit) const;
    // Zeroes the first 36 bytes, writes id, sequence (advancing it), army and unit.
    void BeginRequest(uint32_t id, int32_t army, int32_t unit);
    // Zeroes 2,076 bytes and writes the path-request header; AppendPathPoint adds points.
    void BeginPathRequest(uint32_t id, int32_t army, int32_t unit, uint32_t param1, uint32_t param2, bool charge);
    void AppendPathPoint(float x, float y);
    int32_t GetPathRequestLength() const;
    void BeginScriptInfo(int32_t army, int32_t unit, int32_t kind);
    void SendBuffer(int32_t length);
    void ShowChatText(const char* key) const;
    void TriggerMapEvent(int16_t event, const float* position, int32_t first) const;
    void ShowEffectOnTarget(SpellEffect& effect, CUnitAI& target, const CARDDEF& card, int32_t rank);
    void ShowUnitText(const CUnitAI& unit, const char* key, uint32_t style) const;
    // A loot roll's chat line (number = roll unless 0); nothing for an unknown player.
    void AddRollLine(int32_t player, int32_t item, const char* ownKey, const char* otherKey, int32_t roll) const;
    // Buildings.
    void CreateBuildingAI(BUILDING& building, int32_t army);
    void SetBuildingBlocking(const BUILDING& building, int value, bool both);

    float mPortalPos[2] = {0.0f, 0.0f};        // world units; icons follow it
    uint32_t mRequestSeq = 999;                // written into each request, then advanced
    int32_t mArmiesCreated = 0;
    int32_t mOwnPlayerIndex = 0;               // also the own army's index
    int32_t mCommandPointLimit = 0;            // every army's, taken when it is created
    uint32_t mBattleType = 0;                  // four-character code; 'trny' a tournament
    uint32_t mPlayerCount = 0;
    int32_t mPeasantsRemaining = 0;
    std::vector<BattlePlayerRecord> mPlayers;  // one per player, in army order
    uint8_t GUIBlocked = 0;
    std::vector<std::vector<std::unique_ptr<BUILDING>>> mArmyBuildings; // per army; own the records
    std::vector<std::unique_ptr<ChestRecord>> mChests;
    std::vector<CUnitAI*> mAllUnits;           // every unit; owned by their armies
    std::vector<CUnitAI*> mPendingUnits;       // scratch of the pending pass
    std::vector<std::unique_ptr<CBattleArmy>> mArmies; // index = army index
    std::vector<int32_t> mArmyTallies;         // one counter per army
    std::vector<int32_t> mStartBuildingPoints; // per army, building points at the start
    std::vector<int32_t> mHeldBuildingPoints;  // per army, points of the standing buildings held
    std::vector<std::unique_ptr<CBuildingAI>> mBuildingAIs; // of the attacking buildings
    float mPendingTimer = 0.0f;                // seconds until the next pending pass
    float mSecondTimer = 0.0f;                 // seconds until the once-a-second flag

    CMap& mMap;                                // the battle map
    BattleLinks mLinks;
    bool mOwnsPathFind = false;                // gPathFind is this world's (deleted by Clear)
    bool mCleared = false;
};
