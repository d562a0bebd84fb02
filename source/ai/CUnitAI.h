#pragma once
// One unit on the battlefield as the client simulates it: a card fielded by one army as up to 25
// troops (CTroop), with its action stack, movement, formation, teleport and shot checks.
//
// The battle server decides outcomes; the client runs the same unit logic so that units move
// between server messages, and corrects itself from the server's stacks and positions.
//
// Units: positions in world units (1000 a map cell, cell (x, y) centred on (1000x, 1000y));
// heights in world units; card ranges in hundreds of world units; facings in degrees 0 to 360,
// 0 along −y. Time comes only from the dt handed to Tick; random draws only from the program's
// one generator, so a seeded run repeats exactly.
//
// Ownership: the unit owns its troops and action stack; the card, world, path finder, map and
// target pointers are borrowed. The army owns the unit and frees it only when the world is
// cleared. Main thread only.

#include "source/ai/CTroop.h"
#include "source/ai/FormationTable.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CBattleArmy;
class CGameClientObject;
class CMap;
class CPathFind;
struct BUILDING;
struct CARDDEF;
struct DebugLineStrip;
struct ScriptRecord;
struct WVector2D;

// Action codes of the unit stack; codes the table leaves unnamed are written as numbers.
enum UnitActionCode : int32_t
{
    UAI_INIT = 0,
    UAI_IDLE = 1,
    UAI_FACEDIRECTION = 2,
    UAI_MOVETODEST = 3,
    UAI_FLOCK = 5,
    UAI_MOVETOSIEGEBUILDING = 8,
    UAI_SIEGEBUILDING = 9,
    UAI_MOVEWITHINATKDIST = 10,
    UAI_MOVEWITHINSPECIALDIST = 11,
    UAI_MOVEGUARDFOLLOWUNIT = 12,
    UAI_BUILDPATH_TOENEMY = 13,
    UAI_STOP = 14,
    UAI_HOLDGROUND = 15,
    UAI_GUARD = 16,
    UAI_ATTACK = 17,
    UAI_ATTACK_RANGED = 18,
    UAI_ATTACK_MELEE = 19,
    UAI_ATTACKMOVE = 20,
    UAI_ATTACKGROUND = 21,
    UAI_FORMATION = 22,
    UAI_RETREAT = 23,
    UAI_SPECIAL_VS_LOCATION = 24,
    UAI_SPECIAL_VS_UNIT = 25,
    UAI_SPECIAL_VS_BUILDING = 26,
    UAI_SPECIAL_VS_WALL = 27,
    UAI_ATTACKBUILDING = 29,
    UAI_ATTACKWALL = 30,
    UAI_GARRISON = 31,
    UAI_UNGARRISON = 32,
    UAI_PATHBLOCKED = 33,
    UAI_BUILD_PATH_AROUNDBLOCKER = 34,
    UAI_PATH_AROUNDBLOCKER = 35,
    UAI_DUMB_ATTACK_POSITION = 44,
    UAI_DUMB_ATTACK_UNIT = 45,
    UAI_DUMB_MOVETO_POS = 46,
    UAI_DUMB_IDLE = 47,
    UAI_STACKOVERFLOW = 49,
};
// Unnamed codes.
constexpr int32_t kUaiServerMove = 4;           // server stacks only; moves
constexpr int32_t kUaiChargeWaypoint = 6;       // charge-move orders
constexpr int32_t kUaiToFriendlyBuilding = 7;   // waypoint to a friendly building
constexpr int32_t kUaiEnterBuilding = 28;       // enter a friendly building
constexpr int32_t kUaiReachPoint = 37;          // pops itself
constexpr int32_t kUaiWait = 48;                // counts its timer down

// One record of the action stack: the 32-byte wire record of the server's unit-stack message.
// Its p3 slot is never written as a pointer (a pointer does not fit 32 bits and would not
// travel); the resolved target lives in the unit's side array beside the record.
struct UnitAction
{
    int32_t code = 0;     // UAI_ code
    int32_t p1 = 0;       // target army (low 16 bits), or a first integer
    int32_t p2 = 0;       // target unit, building id, or a second integer
    uint32_t p3 = 0;      // wire slot of the resolved target; kept 0
    float timer = 0.0f;   // countdown of code 48
    float x = 0.0f;       // point, world units
    float y = 0.0f;
    uint8_t charge = 0;   // the unit charges while walking this record
    uint8_t reserved[3] = {};
};
static_assert(sizeof(UnitAction) == 32, "a unit action is the 32-byte wire record");

// The resolved target of a stack record (codes 16 to 19 and 33: a unit; 28 to 30: a building).
struct UnitActionTarget
{
    CUnitAI* unit = nullptr;
    BUILDING* building = nullptr;
};

// A unit's live statistics; script names in the comments.
struct UnitStats
{
    int32_t cpCost = 0;
    int32_t maxHitPoints = 0;          // MaxHP, per troop
    int32_t moraleBase = 0;
    int32_t cardValues[4] = {};        // kept from the card
    uint32_t unitFlags = 0;            // card flagsTroops
    float fatigueMax = 0.0f;
    float fatigue = 0.0f;
    float attackRating = 0.0f;         // AttackRating
    float attackRange = 0.0f;          // AttackRange, hundreds of world units
    float defenseRating = 0.0f;        // DefenseRating
    float meleeDefenseBonus = 0.0f;    // DefenseRating_Melee
    float rangedDefenseBonus = 0.0f;   // DefenseRating_Ranged
    float damageMin = 0.0f;            // DamageMin
    float damageMax = 0.0f;            // DamageMax
    float bonusDamageMin = 0.0f;
    float bonusDamageMax = 0.0f;
    float movementSpeed = 0.0f;        // MovementSpeed
    float morale = 0.0f;               // Morale
    float heightAboveGround = 0.0f;    // HeightAboveGround, ×100 when used
    float speedFactor = 1.0f;
    float specialBonus = 0.0f;
    float specialBonus2 = 0.0f;
    float cooldown = 0.0f;             // Cooldown
    float cooldownRate = 1.0f;         // CDMod, seconds of cooldown removed per second
    bool unableToAttack = false;       // unableToAttack
    bool charging = false;
};

// The card values the unit and its troops read that the card record does not name; every unit
// reads them through one place (UnitCardValuesOf) with the defaults stated there.
struct UnitCardValues
{
    float troopSpacing = 1.0f;         // formation spacing factor
    float arcHeight = 1.0f;            // arc height factor of shots
    bool flatShot = false;             // shots fly flat
    int32_t arcKind = 0;               // handed to the display
    float shotHeight = 0.0f;           // hundreds of world units
    float heightAboveGround = 0.0f;    // hundreds of world units
    float heightValue = 0.0f;          // troop height, hundreds of world units
    float specialCooldown = 0.0f;      // seconds
    int32_t voiceSet = 0;              // 0: the card type
    float spread = 0.0f;               // attack spread size
    int32_t strikeEvent = 0;
    uint16_t hitEvent = 0;
    float shotDelay = 0.0f;            // seconds
    float attackSpeed = 0.0f;
    float rangedAttackSpeed = 0.0f;    // extra for ranged modes
    float phaseThresholds[4] = {50.0f, 0.0f, 50.0f, 0.0f};
    int32_t projectileType = 0;
    float projectileSpeed = 1000.0f;
    bool specialProjectile = false;
};
UnitCardValues UnitCardValuesOf(const CARDDEF& card);

// An equipped item: the item (three component ids), its parameter (the enchantment), the
// catalogue's name for it and its nine multipliers (attack, defence, morale, fatigue, hit
// points, speed, range, bonus, damage). `applied` keeps what the item added to the statistics,
// so that the next item of the slot takes exactly that back.
struct UnitItemBlock
{
    Item item;                       // material kItemNoId: nothing equipped
    uint16_t param = 0;
    std::u16string text;
    float multipliers[9] = {};
    UnitStats applied;               // the statistics' share of this item (zero when none)
    bool accepted = false;           // the catalogue knew the item
};

// A spell running on the unit; state 0 is a free slot. Kept as data here.
struct SpellEffect
{
    int32_t state = 0;
    float period = 0.0f;
    float delay = 0.0f;
    int32_t power = 0;
    int32_t repeats = 0;
    int32_t effectId = 0;
    int32_t effectCount = 0;
    int32_t oneShot = 0;
    const CARDDEF* spell = nullptr;
    CUnitAI* caster = nullptr;
    int32_t rank = -1;
    uint16_t extraStacks = 0;
};

// The arc of the unit's own shots: a parabola through two points whose bulge is set by the
// unit's curvature.
struct UnitShotArc
{
    float startHeight = 0.0f;
    float endHeight = 0.0f;
    float distance = 0.0f;     // horizontal, world units
    float curvature = 0.0f;    // −4h / L² of SetArcCurvature; 0 flies flat
    float heightFactor = 1.0f;
    // Height at horizontal distance d from the start.
    float HeightAt(float d) const;
};

// (Y << 16) | X with X, Y = whole part of coordinate / 1000 + 0.5.
uint32_t PackTileCoords(float x, float y);

class CUnitAI
{
public:
    static constexpr int kMaxTroops = 25;
    static constexpr uint32_t kGuardHead = 0xAABBCCDDu;
    static constexpr uint32_t kGuardTail = 0xDDCCBBAAu;
    // Where a unit that left the field is put.
    static constexpr float kGoneX = 999900.0f;
    static constexpr float kGoneY = 9999900.0f;
    // Where a unit out of the battle is parked.
    static constexpr float kParkedPosition = -1000000.0f;
    // World units per second of one point of MovementSpeed (0.2 × 304.8).
    static constexpr float kSpeedScale = 60.96f;

    // Construction arguments, in the order the army hands them over.
    struct CreateParams
    {
        std::string name;              // UTF-8; empty keeps "plyr"'s default name
        int32_t creationValue = 0;     // 0 game-info units, −1 server spawns and summons
        int32_t cardId = 0;
        int32_t troopCount = 0;
        int32_t level = 0;
        int32_t armyIndex = 0;
        int32_t unitIndex = 0;         // the army's unit count at creation
        int32_t slotIndex = 0;         // kept, not used
        bool inReserve = false;
        int32_t team = 0;
        int32_t factionFlags = 0;      // handed to the display
        int32_t displayValue = 0;      // handed to the display
        bool fromBossList = false;
        uint32_t flags = 0;            // unit flags word
    };

    // Builds the unit from `card` (the card of params.cardId from the boss or card list; null is
    // refused with a log line and leaves a unit of no troops). `world` may be null.
    CUnitAI(const CreateParams& params, const CARDDEF* card, CGameClientObject* world);
    virtual ~CUnitAI();
    CUnitAI(const CUnitAI&) = delete;
    CUnitAI& operator=(const CUnitAI&) = delete;

    // The card of a card id: the boss list when `boss`, else the card list; null (logged) when
    // the list is missing or the id unknown.
    static const CARDDEF* FindCard(int32_t cardId, bool boss);

    // ---- Per frame ----
    virtual void Tick(float dt);
    void ProcessAction(float dt);

    // ---- Action stack ----
    // Zeroes the step scratch, appends, returns the new top index.
    int PushAction(const UnitAction& action, const UnitActionTarget& target = {});
    void PopAction();
    void PopActionsUntil(int code);
    void ClearActions(bool resetTroopsFlag);
    bool HasAction(int code) const;
    // Index of the topmost record with code 24 to 27, or −1.
    int FindSpecialAction() const;
    // An empty stack reads as UAI_IDLE.
    int GetCurrentActionCode() const;
    // The top record; a record {UAI_IDLE} when the stack is empty.
    const UnitAction& GetCurrentAction() const;
    void GetActionPoint(float* out) const;
    bool IsCharging() const;
    // The record at index (0 the bottom), or null outside the stack.
    const UnitAction* GetActionAt(int index) const;
    UnitActionTarget GetActionTargetAt(int index) const;
    void PopMovementActions();
    bool IsMoving() const;
    bool IsAttacking() const;
    static const char* GetActionName(int code);
    void DumpActions() const;
    int GetCurActionIdx() const { return mCurActionIdx; }
    int GetActionCount() const { return static_cast<int>(mActions.size()); }

    static bool IsMovingCode(int code);
    static bool IsAttackingCode(int code);
    static bool IsPathWalkCode(int code);
    static bool IsStopRemovedCode(int code);

    // ---- Orders ----
    void OrderMove(const float* dest, bool charge, const float* path, int n);
    void OrderChargeMove(const float* dest, bool charge, const float* path, int n);
    void OrderAttackUnit(CUnitAI* target, bool charge, const float* path, int n, bool castPending);
    void OrderAttackGround(const float* dest, const float* path, int n);
    void OrderFormation(int formation) { SetFormation(formation); }
    void OrderRetreat(const float* dest, const float* path, int n);
    void OrderSpecialAtLocation(const float* points, int n);
    void OrderSpecialAtUnit(int army, int unit, const float* dest, const float* path, int n);
    void OrderSpecialAtBuilding(int army, int buildingId, const float* dest, const float* path, int n);
    void OrderSpecialAtWall(int army, int buildingId, const float* dest, const float* path, int n);
    // `cell` = the building's cell; p1, p2 from the command.
    void OrderEnterBuilding(const float* path, int n, BUILDING* building, const float* cell,
                            int p1, int p2, bool charge);
    void OrderAttackBuilding(const float* path, int n, BUILDING* building, const float* cell,
                             int p1, int p2, bool charge, int code);
    void OrderSiegeBuilding(BUILDING* building, const float* cell, const float* path, int n, bool charge);
    void OrderFlock(float x, float y);
    void OrderRout(const float* path, int n);
    void OrderLeaveField();

    void Halt(bool withVoice);
    // The server's stack: `count` records.
    void ApplyUnitStack(const UnitAction* records, int count);
    void CheckServerDrift();
    void StartCharge(bool on);
    void ClearChargeFlags();
    // Pops 33 and 34 off the top, then one record of `code` per point.
    void PushServerPath(int code, const float* points, int n, bool charge);
    void PushPathBlocked(CUnitAI* blocker);
    void ParkOffField();
    // Taken out of its army for good (a summon took its slot): gone and out of action, its
    // display removed. The unit object stays for whoever still points at it.
    void Retire();
    void EnterGarrison();
    void CompleteGarrison();
    void CompleteUngarrison();
    void GarrisonStep();

    // ---- Movement, formation, teleport ----
    void MoveStep(float dt);
    // Whether a walk turning the facing from one angle to another re-lays the troops: a turn of
    // more than 30 degrees, the short way round.
    static bool NeedsRelayout(float oldFacing, float newFacing);
    // Walks `distance` along the path records from the top down; gives the new position, the
    // heading (normalised) and the count of records reached.
    int AdvanceAlongPath(float distance, float* outPos, float* outHeading) const;
    void GuardStep(float dt);
    void PathBlockedStep();
    void SeparateFrom(CUnitAI& other);
    void ApplySeparation(bool reportFlag);
    void SetFormation(int formation);
    void ApplyFormationEffects(int formation, float sign);
    void RecomputeDefenceBonuses();
    void SelectFormationTable();
    void InitFormation();
    void LayOutTroops();
    void ResolveFormationSlots();
    void SmoothSlots(float dt);
    void MoveTroopsToSlots(bool snap);
    void StartTeleport(const float* dest, float duration);
    void TeleportStep(float dt);
    void ScriptTeleport(float x, float y);
    void ScriptTeleport(float x, float y, float seconds);
    void ScriptTeleport(const char* objectName);
    // The flee direction for a retreat: rear point − position, or against the facing when that
    // is zero; never a zero vector.
    void GetRetreatAim(float* out) const;
    void BuildingNearestCorner(const BUILDING& building, const float* from, float* out) const;

    // ---- Shots and specials ----
    void SetArcCurvature();
    // 0 blocked, 1 arc clear, 2 straight line clear. Points are (x, y, own height).
    int ShotCheck(const float* from, const float* to, UnitShotArc& arc) const;
    int ShotCheckTo(const float* point);
    // Ready when its cooldown ran out (the special script's, when it has one) and it stays.
    bool IsSpecialReady();
    // ---- Combat (codes 18, 19, 21, 29/30) and specials (24 to 27) ----
    // The display animation every troop plays when the unit uses its special.
    static constexpr int kSpecialAnimation = 41;
    // The unit named by the top record's army (p1, low 16 bits) and unit (p2); null when none.
    CUnitAI* GetActionTargetUnit() const;
    void MeleeStep(float dt);
    void RangedStep(float dt);
    void AttackGroundStep(const float* point);
    void BuildingAttackStep(float dt);
    // Every troop of `target`, nearest to `own` first (dead troops last).
    static std::vector<CTroop*> SortedTargetTroops(const CTroop& own, const CUnitAI& target);
    void SpecialStep(int code);
    // One use of the special at a point (world units); nothing while the cooldown or lock runs.
    void UseSpecialAtLocation(const float* point);
    void UseSpecialAtUnit(const float* point);
    void UseSpecialAtBuilding(const float* point);  // also walls; pops while not ready
    // ---- Spell effects, morale, equipment ----
    // Whether a spell with target filter `filter` may affect this unit.
    bool AcceptsSpellTarget(uint32_t filter) const;
    // A record for a new cast of `spell` (reset, rank -1), or null when a running record of the
    // same spell absorbed it as a stack. The pointer holds until the next AddSpellEffect.
    SpellEffect* AddSpellEffect(const CARDDEF& spell);
    // The script tick: the scripts' Tick (through the script link), the Cooldown statistic and
    // the spell-effect records. Nothing for a unit in reserve.
    void TickScripts(float dt);
    void TickSpellEffects(float dt);
    void ApplySpellEffect(int index);
    void RemoveSpellEffect(int index);
    void Revive();
    // Seconds; 0 or less clears the lock, a longer lock replaces a shorter one.
    void SetLock(float seconds);
    void RoutCheck();
    // The item of the game information or ID_CMD_EQUIPITEM, with its parameter: its catalogue
    // multipliers change the statistics and every troop's graphic wears it. A later item of the
    // same slot first takes the earlier one's share back. An item the catalogue does not know
    // (or no catalogue), or one with an effect that is not a number, changes nothing and is
    // logged; sums beyond the 32-bit range stop at its ends.
    void EquipWeapon(const Item& item, uint16_t param);
    void EquipArmor(const Item& item, uint16_t param);

    // ---- Display ----
    // Hover-box lines (UTF-16, each "$" key resolved and ended by "\n"): spell effects and scripts.
    void GetHoverText(std::u16string& text);
    // The card's effect line, when its effect flag bit 0 is set.
    void GetEffectText(std::u16string& text) const;
    // "Weapon: <item name>" / "Armor: <item name>" (labels from the text database) when the slot
    // holds an item the catalogue accepts.
    void GetWeaponText(std::u16string& text) const;
    void GetArmorText(std::u16string& text) const;
    // The shot arc to a target (a unit, else a building) as a line strip, coloured by the shot
    // check: only while the line-of-sight setting is on, for a ranged unit, at an enemy in reach.
    // The strip is left untouched otherwise.
    void PlotAttackTrajectory(const CUnitAI* targetUnit, const BUILDING* targetBuilding, DebugLineStrip& strip);
    // Height of the unit's shots above its ground (world units): the card's shot height, full
    // for a trebuchet and half otherwise, plus the flying height of a flyer.
    float ShotHeight() const;
    // ID_CMD_SETINVIS: hidden from this client for another army's unit, translucent for its own;
    // icons follow, and units that target it let go when it turns invisible.
    void SetInvisible(bool on);
    bool IsHiddenFromClient() const { return mHiddenFromClient; }
    void SetDisplayVisible(bool shown);
    void GetGroundPosition(float* out) const;

    // ---- Troops ----
    void KillTroop(int index);
    void KillUnit();
    void SetTroopCount(float percent);
    void RecountTroops();
    // The troop at index, or null (logged) outside the troops created.
    CTroop* GetTroop(int index) const;
    int GetTroopCount() const { return mTroopCount; }
    int GetTroopsAlive() const { return mTroopsAlive; }

    // ---- Accessors ----
    int GetArmyIndex() const { return mArmyIndex; }
    int GetUnitIndex() const { return mUnitIndex; }
    int GetTeam() const { return mTeam; }
    const CARDDEF* GetCardDef() const { return mCard; }
    const CARDDEF& GetCard() const;
    const UnitCardValues& GetCardValues() const { return mCardValues; }
    bool IsSpell() const;
    bool IsFlying() const;
    bool IsRanged() const;
    float GetAttackRange() const;
    bool IsDisabled() const { return mInReserve; }
    bool GetBlockFlagB() const { return mOutOfAction; }
    bool IsGone() const { return mGone; }
    bool IsOrderable() const { return mPlayerControlled && !mNpcControlled; }
    void SetCommandable(bool on) { mCommandable = on; }
    bool IsCommandable() const { return mCommandable; }
    void SetPlayerControlled(bool on) { mPlayerControlled = on; }
    void SetNpcControlled(bool on) { mNpcControlled = on; }
    bool HasPositiveTimer() const { return mLockTimer > 0.0f; }
    bool IsSpawnGuardOver() const { return mSpawnGuard <= 0.0f; }
    void SetPosition(float x, float y);
    void SetFacing(float angle, bool relayout);
    void SetMorale(float value);
    void AddMorale(float amount);
    float GetMaxMorale() const;
    float GetEffectiveMorale() const;
    int GetStartHitPoints() const { return mStartHitPoints; }
    void SetStartHitPoints(int32_t hitPoints) { mStartHitPoints = hitPoints; }
    int GetLivingHitPoints() const;
    void GetHealthFractions(float& outHp, float& outTroops) const;
    const std::u16string& GetWideName() const { return mWideName; }
    void SetWideName(const std::u16string& name) { mWideName = name; }
    const std::string& GetName() const { return mName; }
    // Both names: the narrow one as given, the wide one cut to 64 characters.
    void SetName(const std::string& name);
    int ScriptGetLevel() const { return mLevel; }
    void SetLevel(int32_t level) { mLevel = level; }
    uint32_t GetTroopFlags() const;
    bool ScriptCheckFlag(uint32_t bits) const { return (mAiStats.unitFlags & bits) > 0; }
    bool ScriptCheckRace(int race) const;
    int GetEffectiveRank();
    void ApplyRankStats();
    // The army whose player index is the unit's army index; null without a world.
    CBattleArmy* GetArmy() const;
    void SetScriptTagFromCode(uint32_t code);
    const char* GetScriptName() const { return ScriptName; }

    UnitStats& GetStats() { return mAiStats; }
    const UnitStats& GetStats() const { return mAiStats; }
    const float* GetPosition() const { return mPosition; }
    const float* GetResolvedPos() const { return mResolvedPos; }
    const float* GetServerPos() const { return mServerPos; }
    void SetServerPos(float x, float y) { mServerPos[0] = x; mServerPos[1] = y; }
    const float* GetFrontPoint() const { return mFrontPoint; }
    const float* GetRearPoint() const { return mRearPoint; }
    const float* GetHeading() const { return mHeading; }
    const float* GetSeparation() const { return mSeparation; }
    float GetFacing() const { return mFacing; }
    float GetMorale() const { return mMorale; }
    int GetFormation() const { return mFormation; }
    int GetStance() const { return mStance; }
    void SetStance(int stance) { mStance = stance; }
    int GetCpUsage() const { return mCpUsage; }
    int GetCardId() const { return mCardId; }
    int GetCreationValue() const { return mCreationValue; }
    uint32_t GetStatusFlags() const { return mStatusFlags; }
    void SetStatusFlags(uint32_t flags) { mStatusFlags = flags; }
    int GetDisplayHandle() const { return mDisplayHandle; }
    CUnitAI* GetTarget() const { return mTarget; }
    void SetTarget(CUnitAI* target) { mTarget = target; }
    BUILDING* GetTargetBuilding() const { return mTargetBuilding; }
    CGameClientObject* GetWorld() const { return mWorld; }
    void SetWorld(CGameClientObject* world) { mWorld = world; }
    // The map the unit stands on: the one its army gave it, else the world's, else gMap.
    CMap* GetMap() const;
    void SetMap(CMap* map) { mMap = map; }
    CPathFind* GetPathFinder() const { return mPathFinder; }
    void SetPathFinder(CPathFind* finder) { mPathFinder = finder; }
    bool IsInReserve() const { return mInReserve; }
    void SetInReserve(bool on) { mInReserve = on; }
    bool IsOutOfAction() const { return mOutOfAction; }
    void SetOutOfAction(bool on) { mOutOfAction = on; }
    bool IsSummoned() const { return mSummoned; }
    void SetSummoned(bool on);
    void SetGone(bool on) { mGone = on; }
    // A summon's start: revive timer `seconds`, summoned, commandable and player-controlled.
    void StartSummonedLife(float seconds)
    {
        mReviveTimer = seconds;
        mSummoned = true;
        mCommandable = true;
        mPlayerControlled = true;
    }
    bool IsRouted() const { return mRouted; }
    bool IsRouting() const { return mRouting; }
    int GetSurrendering() const { return mSurrendering; }
    void SetSurrendering(int value) { mSurrendering = value; }
    bool IsLeaving() const { return mLeaving; }
    void SetLeaving(bool on) { mLeaving = on; }
    // An attack ordered as a charge keeps the unit's acknowledgement voices silent.
    bool IsChargeOrdered() const { return mChargeOrdered; }
    void SetChargeOrdered(bool on) { mChargeOrdered = on; }
    float GetLeaveTimer() const { return mLeaveTimer; }
    bool IsRemoved() const { return mRemoved; }
    bool IsAiControlled() const { return mAiControlled; }
    void SetAiControlled(bool on);
    bool IsFromBossList() const { return mFromBossList; }
    bool HasNoCpAccounting() const { return mNoCpAccounting; }
    void SetNoCpAccounting(bool on) { mNoCpAccounting = on; }
    bool IsAutoIdle() const { return mAutoIdle; }
    bool IsFlockReported() const { return mFlockReported; }
    bool IsDriftActive() const { return mDriftActive; }
    float GetDriftStrength() const { return mDriftStrength; }
    float GetLockTimer() const { return mLockTimer; }
    void SetLockTimer(float seconds) { mLockTimer = seconds; }
    float GetSpawnGuard() const { return mSpawnGuard; }
    float GetSpecialCooldown() const { return mSpecialCooldown; }
    void SetSpecialCooldown(float seconds) { mSpecialCooldown = seconds; }
    float GetReviveTimer() const { return mReviveTimer; }
    int GetGarrisonState() const { return mGarrisonState; }
    void SetGarrisonState(int state) { mGarrisonState = state; }
    float GetGarrisonTimer() const { return mGarrisonTimer; }
    bool IsTeleporting() const { return mTeleporting; }
    float GetHopHeight() const { return mHopHeight; }
    float GetSpeed() const { return mSpeed; }
    const float* GetVelocity() const { return mVelocity; }
    float GetPulseTimer() const { return mPulseTimer; }
    float GetPulsePhase() const { return mPulsePhase; }
    void StartPulse() { mPulseTimer = 2.5f; }
    int GetTickCount() const { return mTickCount; }
    bool IsLobbing() const { return mLobbing; }
    float GetArcCurvature() const { return mArc.curvature; }
    float GetReslotTimer() const { return mReslotTimer; }
    void SetReslotTimer(float seconds) { mReslotTimer = seconds; }
    uint8_t GetFlankFlags() const { return mFlankFlags; }
    void SetFlankFlags(uint8_t flags) { mFlankFlags = flags; }
    uint8_t GetMeleeFlags() const { return mMeleeFlags; }
    void SetMeleeFlags(uint8_t flags) { mMeleeFlags = flags; }
    int GetHitPoints() const { return mHitPoints; }
    void SetHitPoints(uint16_t value) { mHitPoints = value; }
    std::vector<SpellEffect>& GetSpellEffects() { return mSpellEffects; }
    UnitItemBlock& GetWeapon() { return mWeapon; }
    UnitItemBlock& GetArmor() { return mArmor; }

    // Formation state, read by the tests and the display.
    const std::vector<std::vector<int32_t>>& GetSlotGrid() const { return mSlotGrid; }
    const std::vector<std::pair<int32_t, int32_t>>& GetTroopCells() const { return mTroopCells; }
    const std::vector<std::pair<float, float>>& GetSlotTargets() const { return mSlotTargets; }
    const std::vector<std::pair<float, float>>& GetSlotCurrent() const { return mSlotCurrent; }
    const FormationTable* GetCurrentFormationTable() const { return mFormationTable; }
    float GetFormationCentreRow() const { return mFormationCentre[0]; }
    float GetFormationCentreColumn() const { return mFormationCentre[1]; }
    bool IsFormationReady() const { return mFormationReady; }
    // Whether grid cell (row, column) is open this tick (ResolveFormationSlots).
    bool IsSlotCellOpen(int row, int column) const;

    // ---- Seams the troops use ----
    void DisplayTroopAnimation(int troopIndex, int animation);
    void DisplayTroopEvent(int troopIndex, int eventId, int value1, int value2);
    void DisplayHideTroop(int troopIndex);
    void DisplayTroopEffectEnd(int troopIndex, int effectId, int count);
    void DisplayPlaceTroop(int troopIndex, const float* position, float facing);
    float DisplayGetTroopScale(int troopIndex) const;
    void DisplaySetTroopScale(int troopIndex, float scale);
    void SoundEvent(int eventId, const float* position, int value);
    // The shot's trail effect carries the card type; a boss-list unit's type is no card type,
    // so its shot carries none (kNoProjectileEffect).
    void LaunchProjectile(const float* from, const float* to, BUILDING* building);
    bool IsBattleStarted() const;
    // The battle building record as the unit reads it: anchor cell, footprint in cells (0 when
    // its type is unknown) and height stat (hundreds of world units).
    void BuildingCell(const BUILDING& building, float* outCell) const;
    int BuildingFootprint(const BUILDING& building) const;
    float BuildingHeightStat(const BUILDING& building) const;

    // ---- Scripts (CUnitAI_Scripts.cpp) ----
    // Loads a script file onto the unit; `Startup` gets the unit and then nothing, one or two
    // numbers, or another unit. False when the file, its name or its admission fails (logged,
    // except a refusal by another script or by the family rule).
    bool AddScript(const char* fileName);
    bool AddScript(const char* fileName, double a);
    bool AddScript(const char* fileName, double a, double b);
    bool AddScript(const char* fileName, CUnitAI* other);
    // Queues the name; the script goes at the next script tick.
    void RemoveScript(const char* name);
    // Every script's RequestToAddScript consents (an erroring one counts as consent).
    bool CheckScriptAllowed(const char* name);
    // Characters 1-2 are a script's family, character 3 its level ('_': no family). A lower or
    // equal level is refused; a higher one queues the old script's removal.
    bool ApplyScriptFamilyRule(const char* name);
    // Each ticked script's Tick in list order, then the queued removals (the script host's part
    // of TickScripts).
    void RunTickScripts(float dt);
    // Prefetch hints for the army's update: the addresses of the memory the next script tick
    // reads first (kept by the last tick), then that memory itself.
    void PrefetchScriptTickAddresses() const;
    void PrefetchScriptTick() const;
    void RemovePendingScripts();
    // Keeps the addresses the next script tick reads first (see PrefetchScriptTick).
    void NoteScriptTickLines();
    ScriptRecord* FindScript(const char* name) const;   // exact comparison; null when none
    // Closes and frees every script (the unit's destruction).
    void ClearScripts();
    const std::vector<ScriptRecord*>& GetScripts() const { return mScripts; }
    const std::vector<ScriptRecord*>& GetTickScripts() const { return mTickScripts; }
    const std::vector<ScriptRecord*>& GetSpecialScripts() const { return mSpecialScripts; }
    const std::vector<std::string>& GetPendingRemovals() const { return mPendingRemovals; }
    // Special scripts: each acts on mSpecialScripts[mCurSpecial]; callers check HasSpecialScript.
    bool HasSpecialScript() const;
    void NextSpecialScript();
    int GetCurSpecial() const { return mCurSpecial; }
    void GetCooldown(float& outRemaining, float& outTotal);
    // The texts are copied within `capacity` bytes, terminated.
    void GetDisplayText(char* outText, size_t capacity);
    void GetDisplayImage(char* outText, size_t capacity);
    void SpecialActivate(bool secondary);
    void CancelCast();
    void LocationPicked(float x, float y);
    void UnitPicked(CUnitAI* unit);
    bool BuildingPicked(BUILDING* building);
    // Calls the named script's ScriptToScript (fromScript) or ServerToClient with a, b, c.
    void CommandToScript(const char* name, double a, double b, double c, bool fromScript);
    // Sends the script message (script-info kind 6) to the battle server.
    void ScriptToScript(const char* name, double a, double b, double c);
    // Region queries into the named script's state (nothing when the unit has no such script).
    void RadiusUnits(double x, double y, double radius, const char* listScript);
    void RadiusUnits(double x, double y, double radius, double mask, const char* listScript);
    void RadiusUnits(double x, double y, double radius, bool teamFilter, const char* listScript);
    void RadiusUnits(double x, double y, double radius, double mask, bool teamFilter, const char* listScript);
    void RadiusBuildings(double x, double y, double radius, const char* listScript);
    void RadiusBuildings(double x, double y, double radius, double type, const char* listScript);
    void RadiusBuildings(double x, double y, double radius, bool armyFilter, const char* listScript);
    void RadiusBuildings(double x, double y, double radius, double type, bool armyFilter, const char* listScript);
    // The unit's live position as a script point: writing x or y moves the unit.
    WVector2D* ScriptGetPos();
    CARDDEF* GetCardInfo() const;
    double ScriptGetGF() const;
    // Target picks (origin -1, -1: the unit itself); world units.
    void RequestPickLocation(double originX, double originY, double range, double radius, bool openGround);
    void RequestPickLocation(double range, double radius, bool openGround);
    void RequestPickUnit(double originX, double originY, double range);
    void RequestPickUnit(double range);
    void RequestPickBuilding(double originX, double originY, double range);
    void RequestPickBuilding(double range);
    void FireProjectileAtUnit(CUnitAI* target, double type, double a, double b, double ignored, double d);
    void ScriptTroopEffects(double value);
    void ScriptClientEffect(double event, double x, double y, double first, double second, double angle);
    // HUD client texts; the id's first four characters are its code, the text is UTF-8.
    void ScriptClientText(const char* id, const char* text, double seconds);
    void ScriptUpdateClientText(const char* id, const char* text, double seconds);
    void ScriptRemoveClientText(const char* id);

private:
    struct StepScratch
    {
        int32_t step = 0;
        int32_t words[3] = {};
        float timer = 0.0f;
        int32_t more[8] = {};
    };
    static_assert(sizeof(StepScratch) == 52, "the step scratch is 52 bytes");

    void CreateTroops(int count);
    void BuildWaypoints(int code, const float* path, int n, bool charge);
    void FirstWaypointSkip(const float* path, int n);
    // The stack of a building order: {code, cell × 1000}, {2, same point}, waypoints, skip.
    void OrderAtBuilding(int code, int waypointCode, const float* path, int n, BUILDING* building,
                         const float* cell, int p1, int p2, bool charge);
    void ReplaceStack(const UnitAction* records, int count);
    void PlaceAllAt(float x, float y);
    void FacePoint(float x, float y);
    void UpdateFormationCentre();
    bool IsWedge() const;
    bool CellOpenForUnit(float x, float y) const;
    void TickTroops(float dt);
    void TickDisplay();
    void TickLeaving(float dt);
    void TickTargetWatch();
    void ArrivalTests(int code, int reached);
    float FatigueFactor() const;
    void ReportSettled();
    // Whether the unit could walk straight from one world point to another (its flying state).
    bool StraightWalkClear(const float* from, const float* to) const;
    // The attack steps' target: the unit the top record names (the log line when it is not the
    // resolved one); halts (null) when it cannot be fought.
    CUnitAI* CheckedAttackTarget(bool haltWhenOutOfAction);
    // The attack steps' last step: the step timer runs down, then the step returns to 1.
    void RepeatAfterSecond(float dt);
    // Adds (sign 1) or takes back (sign -1) one application's statistics of a spell.
    void ChangeSpellStats(const SpellEffect& effect, float sign);
    // Takes the slot's earlier item back and equips `item` into it.
    void Equip(UnitItemBlock& slot, const Item& item, uint16_t param, bool weapon);
    static void AppendItemLine(const UnitItemBlock& slot, const char* label, std::u16string& text);
    float SpecialRange() const;               // hundreds of world units
    float SpecialCooldownValue();             // the rank's, else the card's
    void CarryOutSpecial(const float* point);
    bool HasTroops() const { return mTroopsAlive > 0; }

    // World and display seams (CUnitAI_Links.cpp): what the unit asks of the battle world, its
    // links and the battle mode. Each answers sensibly without a world.
    CUnitAI* WorldFindUnit(int army, int unit) const;
    BUILDING* WorldFindBuilding(int id) const;
    bool WorldBuildingOwnedByTeam(const BUILDING& building) const;
    bool WorldBuildingOwnedByArmy(const BUILDING& building) const;
    bool WorldBuildingIntact(const BUILDING& building) const;
    void WorldRequestUnitStack();
    void WorldRequestFlock(float x, float y);
    bool WorldIsLocalArmy() const;
    void WorldDropFromSelection();
    void WorldShowFloatingText(const char* key, const float* position);
    bool WorldFindFreePlacement(float* point, bool flying);
    bool WorldFindMapObject(const char* name, float* outCentre) const;
    float ServerPositionAge() const;
    float DomainSurrenderMorale() const;
    float DomainKillMorale() const;
    int DisplayCreateUnit(int factionFlags, int displayValue);
    float DisplayPlaceUnit(const float* position, float hp, float troops, float fatigue, float morale);
    void DisplaySetPulse(float value);
    void DisplayRemoveUnit();
    void DisplayShowUnit(bool shown);

    // Script-side helpers (CUnitAI_Scripts.cpp).
    // The script the card names (its id in the card script list).
    void AddCardScript(int32_t scriptID);
    bool AddScriptWith(const char* fileName, int argumentKind, double a, double b, CUnitAI* other);
    ScriptRecord* CurrentSpecial() const;
    void ClientTextFromScript(const char* id, int kind, double seconds, const char* text);

    // Fields; the declaration order follows the unit record. The script-named fields are public:
    // the unit script bindings read and write them.
public:
    char ScriptName[5] = {'p', 'l', 'y', 'r', 0}; // script tag
    int32_t ScriptTeam = 0;
    bool ScriptIsComputer = false;
private:
    float mGroundHeight = 0.0f;
    std::vector<std::pair<float, float>> mSlotTargets;   // per troop: wanted slot offset
    std::vector<std::pair<float, float>> mSlotCurrent;   // per troop: smoothed slot offset
    std::vector<std::vector<int32_t>> mSlotGrid;         // troops per grid cell [row][column]
    std::vector<std::pair<int32_t, int32_t>> mTroopCells; // per troop: (row, column)
    const FormationTable* mFormationTable = nullptr;
    float mFormationCentre[2] = {};                      // row, column in grid units
    bool mFormationReady = false;
    uint8_t mFlankFlags = 0;
    uint8_t mMeleeFlags = 0;
public:
    UnitStats mAiStats;
private:
    int32_t mTickCount = 0;
    float mSpawnGuard = 2.0f;                            // seconds
    std::vector<CTroop*> mTroops;                        // owned
    int32_t mTroopCount = 0;
    int32_t mDisplayHandle = -1;
    int32_t mRankIndex = -1;
    float mPosition[2] = {};
    float mSeparation[2] = {};
    float mResolvedPos[2] = {};
    bool mAutoIdle = false;
    bool mFlockReported = false;
    float mFacing = 0.0f;
    int32_t mFormation = 0;
    float mServerPos[2] = {};
    int32_t mStance = 1;
    int32_t mCpUsage = 0;
    int32_t mCardId = 0;
    std::string mName;
    std::u16string mWideName;
    bool mAiControlled = false;
    int32_t mCreationValue = 0;
    float mVelocity[2] = {};
    float mSpeed = 0.0f;
    float mFrontPoint[2] = {};
    float mRearPoint[2] = {};
    float mHeading[2] = {};
    float mArcHeight = 1.0f;
    bool mFlatShot = false;
    int32_t mArcKind = 0;
    UnitShotArc mArc;
    bool mLobbing = false;
    bool mDriftActive = false;
    float mDriftStrength = 0.0f;
    float mDriftDir[2] = {};
    float mMorale = 0.0f;
    float mMoraleBonus = 0.0f;
    float mMoraleScale = 1.0f;
    int32_t mStartHitPoints = 0;
    bool mFromBossList = false;
    UnitItemBlock mWeapon;
    UnitItemBlock mArmor;
    std::vector<UnitAction> mActions;                    // bottom first
    std::vector<UnitActionTarget> mActionTargets;        // resolved p3, beside mActions
    int32_t mCurActionIdx = -1;
    int32_t mArmyIndex = 0;
    int32_t mUnitIndex = 0;
    int32_t mLevel = 0;
    uint32_t mStatusFlags = 0;
    int32_t mTeam = 0;
    bool mCommandable = false;
    bool mLeaving = false;
    bool mGone = false;
    bool mNpcControlled = false;
    bool mPlayerControlled = false;
    int32_t mTroopsAlive = 0;
    StepScratch mStep;
    bool mInReserve = false;
    bool mOutOfAction = false;
    bool mSummoned = false;
    float mReviveTimer = 0.0f;
    bool mNoCpAccounting = false;
    uint32_t mGuardHead = kGuardHead;
    CUnitAI* mTarget = nullptr;
    uint32_t mGuardTail = kGuardTail;
    BUILDING* mTargetBuilding = nullptr;
    const CARDDEF* mCard = nullptr;
    CGameClientObject* mWorld = nullptr;
    float mLeaveTimer = 0.0f;
    uint16_t mHitPoints = 0;
    bool mRouting = false;
    int32_t mSurrendering = 0;
    bool mRouted = false;
    bool mChargeOrdered = false;
    float mSpecialCooldown = 0.0f;
    int32_t mGarrisonState = 0;
    float mGarrisonTimer = 0.0f;
    bool mRemoved = false;
    float mSavedPos[2] = {};
    float mGarrisonCell[2] = {};
    float mPulseTimer = 0.0f;
    float mPulsePhase = 0.0f;
    float mLockTimer = 0.0f;
    std::vector<SpellEffect> mSpellEffects;
    float mReslotTimer = 0.0f;
    bool mTeleporting = false;
    float mTeleportDuration = 0.0f;
    float mTeleportElapsed = 0.0f;
    float mTeleportDest[2] = {};
    float mTeleportStart[2] = {};
    float mHopHeight = 0.0f;
    CPathFind* mPathFinder = nullptr;
    std::vector<ScriptRecord*> mScripts;
    std::vector<ScriptRecord*> mTickScripts;
    std::vector<std::string> mPendingRemovals;
    std::vector<ScriptRecord*> mSpecialScripts;
    int32_t mCurSpecial = 0;
    // What the next script tick reads first, as the last one left it (prefetch hints only).
    struct alignas(64) ScriptTickLines
    {
        static constexpr int32_t kCapacity = 23;   // with the count, three cache lines
        int32_t mCount = 0;
        const void* mLines[kCapacity] = {};
    } mScriptTickLines;

    UnitCardValues mCardValues;
    CMap* mMap = nullptr;                  // the battle map (set by the army); null: gMap
    int32_t mFactionFlags = 0;
    bool mSlotCellOpen[16][16] = {};       // open cells of the current grid, this tick
    bool mHiddenFromClient = false;        // invisible and not the local player's
};
