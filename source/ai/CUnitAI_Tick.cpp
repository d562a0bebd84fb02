// The unit's clock and its order book: Tick, ProcessAction, the orders that build action
// stacks, and the repairs from the server's stacks and positions.
#include "source/ai/CUnitAI.h"

#include "corvalib/Debug/WLog.h"
#include "source/ai/CBattleArmy.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float kTwoPi = 6.28318530717958f;
constexpr float kLeaveSeconds = 3.0f;
constexpr float kDriftRequestDistance = 3000.0f;
constexpr float kDriftDistance = 200.0f;
constexpr float kMaxPositionsAge = 1.0f;
constexpr int kEventVoice = 3025;
constexpr int kRaceMachine = 9;
constexpr float kWaterSurface = CMap::kWaterHeight * kMapHeightStep;

// The whole part of a point coordinate from a command, kept within the 32-bit range.
int32_t WholeOf(float value)
{
    // NaN is the one value unequal to itself. It and the two limits are caught first because
    // converting a float outside the int32_t range is undefined; 2147483520 is the largest float
    // below 2^31.
    if (value != value)
        return 0;
    if (value <= -2147483520.0f)
        return INT32_MIN;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

UnitAction MakeAction(int code, float x, float y, bool charge = false, int p1 = 0, int p2 = 0)
{
    UnitAction a;
    a.code = code;
    a.p1 = p1;
    a.p2 = p2;
    a.x = x;
    a.y = y;
    a.charge = charge ? 1 : 0;
    return a;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Tick

void CUnitAI::Tick(float dt)
{
    // The count also paces CheckServerDrift, which acts on every fourth tick.
    ++mTickCount;
    WASSERT_TEXT(mGuardHead == kGuardHead && mGuardTail == kGuardTail,
                 "false && \"Memory has been overwritten since unit's last tick\"");

    if (mArmyIndex == 0)
    {
        mAutoIdle = IsBattleStarted() && !mInReserve && !mOutOfAction && !mGone && !mLeaving && !IsMoving() && !IsSpell();
        mSeparation[0] = 0.0f;
        mSeparation[1] = 0.0f;
    }
    if (mSpawnGuard > 0.0f)
        mSpawnGuard -= dt;
    if (mGarrisonTimer > 0.0f)
        mGarrisonTimer -= dt;

    // A spell unit has no orders, formation or troop work here; it needs just its effects and the
    // countdown that takes it off the field.
    if (IsSpell())
    {
        TickScripts(dt);
        TickLeaving(dt);
        WASSERT_TEXT(mGuardHead == kGuardHead && mGuardTail == kGuardTail,
                     "false && \"Memory has been overwritten during a tick\"");
        return;
    }
    // Effects run before the orders further down, so a lock set by a spell already stops
    // ProcessAction in this same tick.
    if (HasTroops())
        TickScripts(dt);
    if (!mInReserve)
    {
        // The slots below are resolved and smoothed from the formation, so it has to exist first.
        if (!mFormationReady)
            InitFormation();
        ResolveFormationSlots();
        SmoothSlots(dt);
    }
    CheckServerDrift();

    if (mPulseTimer > 0.0f)
    {
        mPulseTimer -= dt;
        mPulsePhase += dt;
        // The sine is mapped from -1..1 to 0..1, one cycle per second: phase 0.25 shows 1.0 and
        // phase 0.75 shows 0.0. Without a running pulse the value is a steady 1.0.
        DisplaySetPulse((std::sin(kTwoPi * mPulsePhase) + 1.0f) * 0.5f);
    }
    else
    {
        DisplaySetPulse(1.0f);
    }

    // Taken before RecountTroops refreshes mTroopsAlive, since the comparison below needs the old
    // count.
    const int aliveBefore = mTroopsAlive;
    RecountTroops();
    // Fewer or more troops stand in a differently centred grid.
    if (mFormationReady && !mInReserve && mTroopsAlive != aliveBefore)
        LayOutTroops();
    if (!mRemoved && mSpecialCooldown > 0.0f)
        mSpecialCooldown -= mAiStats.cooldownRate * dt;

    if (!mInReserve && !mOutOfAction && HasTroops())
    {
        if (mSummoned && mReviveTimer > 0.0f)
            mReviveTimer -= dt;
        if (mLockTimer <= 0.0f)
        {
            ProcessAction(dt);
            // A positive timer holds the regrouping off. Once it has run out it is put back to 0,
            // so the next tick drops below zero again and the troops are sent to their slots on
            // every unlocked tick.
            mReslotTimer -= dt;
            if (mReslotTimer < 0.0f)
            {
                mReslotTimer = 0.0f;
                MoveTroopsToSlots(false);
            }
        }
    }
    // Counted down after the orders were skipped, so a lock that ends in this tick frees the unit
    // from the next one on.
    if (mLockTimer > 0.0f)
        mLockTimer -= dt;

    TickTargetWatch();
    TickLeaving(dt);
    TickTroops(dt);
    if (mTeleporting)
        TeleportStep(dt);
    TickDisplay();

    WASSERT_TEXT(mGuardHead == kGuardHead && mGuardTail == kGuardTail,
                 "false && \"Memory has been overwritten during a tick\"");
}

// The target is dropped in the same step that pays the surrender bonus, so one surrender is
// rewarded once. A target that is merely out of action brings no morale.
void CUnitAI::TickTargetWatch()
{
    if (mTarget == nullptr)
        return;
    if (mTarget->GetSurrendering() != 0)
    {
        AddMorale(DomainSurrenderMorale());
        mTarget = nullptr;
        Halt(false);
    }
    else if (mTarget->IsOutOfAction())
    {
        mTarget = nullptr;
        Halt(false);
    }
}

// The countdown stands still under a lock. It must fall below zero to finish, so a spell unit that
// starts at 0 goes on its first unlocked tick with a positive dt.
void CUnitAI::TickLeaving(float dt)
{
    if (!mLeaving || mLockTimer > 0.0f)
        return;
    mLeaveTimer -= dt;
    if (mLeaveTimer >= 0.0f)
        return;
    SetPosition(kGoneX, kGoneY);
    mLeaving = false;
    mGone = true;
    DisplayRemoveUnit();
    if (WorldIsLocalArmy())
        WorldDropFromSelection();
}

void CUnitAI::TickTroops(float dt)
{
    int kills = 0;
    for (int i = 0; i < mTroopCount; ++i)
    {
        CTroop* troop = mTroops[i];
        // The kill count is read on both sides of the troop's own tick, so only kills made within
        // it raise morale: going from 4 to 6 counts as 2.
        const int before = troop->GetKillCount();
        troop->Tick(dt);
        kills += troop->GetKillCount() - before;
        // A copy, because the lift to the water surface and the hop height are meant for the
        // display and must not move the troop itself.
        float place[3] = {troop->GetPosition()[0], troop->GetPosition()[1], troop->GetPosition()[2]};
        if (IsFlying())
            place[2] = std::max(place[2], kWaterSurface);
        place[2] += mHopHeight * 100.0f;
        DisplayPlaceTroop(i, place, troop->GetFacing());
        if (!mInReserve)
            troop->ShowEntryEffectOnce();
    }
    if (kills > 0)
        AddMorale(DomainKillMorale() * static_cast<float>(kills));
}

void CUnitAI::TickDisplay()
{
    if (mDisplayHandle == -1)
        return;
    float point[3] = {mPosition[0], mPosition[1], 0.0f};
    const CMap* map = GetMap();
    float ground = map != nullptr ? map->GetHeightAt(point) : 0.0f;
    if (IsFlying())
        ground = std::max(ground, kWaterSurface);
    point[2] = ground + (mHopHeight + mAiStats.heightAboveGround) * 100.0f;
    float hp = 0.0f;
    float troops = 0.0f;
    GetHealthFractions(hp, troops);
    // The fatigue bar is a percentage, 30 of 120 giving 25; a maximum of 0 gives 0 instead of a
    // division by zero. The cap of 100 on morale applies to the displayed value only.
    const float fatigue = mAiStats.fatigueMax > 0.0f ? mAiStats.fatigue / mAiStats.fatigueMax * 100.0f : 0.0f;
    mGroundHeight = DisplayPlaceUnit(point, hp, troops, fatigue, std::min(mMorale, 100.0f));
}

// ---------------------------------------------------------------------------------------------
// Action processing

void CUnitAI::ProcessAction(float dt)
{
    if (mGone)
        return;
    if (IsSpell() && GetCurrentActionCode() != UAI_IDLE)
    {
        Halt(false);
        return;
    }
    bool hold = true;
    const int code = GetCurrentActionCode();
    switch (code)
    {
    case 0: case 1: case 13: case 14: case 15: case 28: case 34: case 43: case 44: case 47:
        break;
    case UAI_FACEDIRECTION:
        // Turning takes no tick of its own: the record goes, and if a movement lies beneath it the
        // first step follows at once.
        PopAction();
        if (IsMoving())
            MoveStep(dt);
        break;
    case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 35: case 46:
        MoveStep(dt);
        hold = false;
        break;
    case UAI_SIEGEBUILDING:
    {
        // mActionTargets runs parallel to mActions, so its last entry belongs to the current
        // record. The siege ends when the building is missing, is the army's own or is no longer
        // intact.
        const BUILDING* building = mActionTargets.back().building;
        if (building == nullptr || WorldBuildingOwnedByArmy(*building) || !WorldBuildingIntact(*building))
            PopAction();
        break;
    }
    case UAI_GUARD:
        GuardStep(dt);
        break;
    case UAI_ATTACK_RANGED:
        RangedStep(dt);
        hold = false;
        break;
    case UAI_ATTACK_MELEE:
        MeleeStep(dt);
        hold = false;
        break;
    case UAI_ATTACKGROUND:
    {
        // Copied out so that the point stays valid even if the step changes the stack.
        const float point[2] = {mActions.back().x, mActions.back().y};
        AttackGroundStep(point);
        hold = false;
        break;
    }
    case UAI_ATTACKBUILDING: case UAI_ATTACKWALL:
        BuildingAttackStep(dt);
        hold = false;
        break;
    case 24: case 25: case 26: case 27:
        SpecialStep(code);
        break;
    case UAI_GARRISON:
        GarrisonStep();
        break;
    case UAI_PATHBLOCKED:
        PathBlockedStep();
        break;
    case kUaiReachPoint:
        PopAction();
        break;
    case kUaiWait:
        mActions.back().timer -= dt;
        if (mActions.back().timer < 0.0f)
            PopAction();
        break;
    case UAI_STACKOVERFLOW:
        DumpActions();
        WASSERT_TEXT(false, "0");
        break;
    default:
        LogMessage("Processing unknown Action %d\n", code);
        WASSERT_TEXT(false, "0");
        break;
    }
    // Reached by every case of the switch, so the troops get a fresh hold value on each processed
    // tick.
    for (int i = 0; i < mTroopCount; ++i)
        mTroops[i]->SetHold(hold);
}

// ---------------------------------------------------------------------------------------------
// Orders

void CUnitAI::BuildWaypoints(int code, const float* path, int n, bool charge)
{
    for (int i = n - 1; i >= 0; --i)
        PushAction(MakeAction(code, path[2 * i], path[2 * i + 1], charge));
}

// Drops the first waypoint when the second can be reached in a straight line. It compares the two
// top records, so it must run right after BuildWaypoints; a facing record pushed in between would
// differ in code and prevent the skip.
void CUnitAI::FirstWaypointSkip(const float* path, int n)
{
    if (n < 2 || mActions.size() < 2)
        return;
    const UnitAction& top = mActions[mActions.size() - 1];
    const UnitAction& below = mActions[mActions.size() - 2];
    if (top.code != below.code)
        return;
    if (mPosition[0] == path[0] && mPosition[1] == path[1])
        return;
    const float second[2] = {path[2], path[3]};
    if (StraightWalkClear(mPosition, second))
        PopAction();
}

// The finished stack, from the top, is the facing record, the first waypoint and so on to the
// last, so the unit turns towards the destination before it walks.
void CUnitAI::OrderMove(const float* dest, bool charge, const float* path, int n)
{
    ClearActions(true);
    BuildWaypoints(UAI_MOVETODEST, path, n, charge);
    FirstWaypointSkip(path, n);
    PushAction(MakeAction(UAI_FACEDIRECTION, dest[0], dest[1]));
}

// Differs from OrderMove only in the waypoint code, which ProcessAction needs to know as well.
void CUnitAI::OrderChargeMove(const float* dest, bool charge, const float* path, int n)
{
    ClearActions(true);
    BuildWaypoints(kUaiChargeWaypoint, path, n, charge);
    FirstWaypointSkip(path, n);
    PushAction(MakeAction(UAI_FACEDIRECTION, dest[0], dest[1]));
}

void CUnitAI::OrderAttackUnit(CUnitAI* target, bool charge, const float* path, int n, bool castPending)
{
    for (CTroop* troop : mTroops)
        troop->StopAttacking(true);
    const int pending = mArmyIndex == 0 && castPending ? FindSpecialAction() : -1;
    if (pending >= 0)
    {
        // The pending special fires before the attack replaces the stack.
        const UnitAction special = mActions[static_cast<size_t>(pending)];
        const float point[2] = {special.x, special.y};
        if (special.code == UAI_SPECIAL_VS_LOCATION)
            UseSpecialAtLocation(point);
        else if (special.code == UAI_SPECIAL_VS_UNIT)
            UseSpecialAtUnit(point);
    }
    // A guard order stays underneath, so the unit falls back to guarding when the attack is done.
    // Without one the whole stack is cleared.
    if (HasAction(UAI_GUARD))
        PopActionsUntil(UAI_GUARD);
    else
        ClearActions(false);
    mTarget = target;
    UnitActionTarget resolved;
    resolved.unit = target;
    const int army = target != nullptr ? target->GetArmyIndex() : 0;
    const int unit = target != nullptr ? target->GetUnitIndex() : 0;
    // The target is stored twice: as a pointer in the parallel list, and as army and unit numbers,
    // from which ReplaceStack can find a unit again. A null target gets 0 and 0 and the unit's own
    // position for facing.
    PushAction(MakeAction(IsRanged() ? UAI_ATTACK_RANGED : UAI_ATTACK_MELEE, 0.0f, 0.0f, false, army, unit), resolved);
    BuildWaypoints(UAI_MOVEWITHINATKDIST, path, n, charge);
    FirstWaypointSkip(path, n);
    const float* at = target != nullptr ? target->GetPosition() : mPosition;
    PushAction(MakeAction(UAI_FACEDIRECTION, at[0], at[1]));
}

void CUnitAI::OrderAttackGround(const float* dest, const float* path, int n)
{
    ClearActions(true);
    // Without path points the ground attacked is the destination itself.
    const float* last = n > 0 ? &path[2 * (n - 1)] : dest;
    PushAction(MakeAction(UAI_ATTACKGROUND, last[0], last[1]));
    BuildWaypoints(UAI_MOVEWITHINATKDIST, path, n, false);
    FirstWaypointSkip(path, n);
    PushAction(MakeAction(UAI_FACEDIRECTION, dest[0], dest[1]));
}

// The walk and the leave timer run side by side; TickLeaving removes the unit when the time is up.
// A unit out of action ignores the order.
void CUnitAI::OrderRetreat(const float* dest, const float* path, int n)
{
    if (mOutOfAction)
        return;
    ClearActions(true);
    BuildWaypoints(UAI_MOVETODEST, path, n, false);
    FirstWaypointSkip(path, n);
    PushAction(MakeAction(UAI_FACEDIRECTION, dest[0], dest[1]));
    mCommandable = false;
    mLeaving = true;
    mLeaveTimer = IsSpell() ? 0.0f : kLeaveSeconds;
}

void CUnitAI::OrderSpecialAtLocation(const float* points, int n)
{
    if (n <= 0)
        return;
    // A single point means the special can be used from here, so it goes on top of the current
    // orders and they resume afterwards. A longer path replaces them.
    if (n > 1)
        ClearActions(true);
    const float* last = &points[2 * (n - 1)];
    // The whole parts of the point go into p1 and p2 too, 12.7 becoming 12, and ApplyUnitStack
    // compares those fields exactly.
    PushAction(MakeAction(UAI_SPECIAL_VS_LOCATION, last[0], last[1], false, WholeOf(last[0]), WholeOf(last[1])));
    if (n >= 2)
    {
        BuildWaypoints(UAI_MOVEWITHINSPECIALDIST, points, n, false);
        FirstWaypointSkip(points, n);
    }
}

// A second order is ignored while one is still stacked. Otherwise the special and its approach are
// laid over the present orders, which stay below. The army number is cut to its low four bits, so
// 17 becomes 1.
void CUnitAI::OrderSpecialAtUnit(int army, int unit, const float* dest, const float* path, int n)
{
    if (HasAction(UAI_SPECIAL_VS_UNIT))
        return;
    PushAction(MakeAction(UAI_SPECIAL_VS_UNIT, dest[0], dest[1], false, army & 15, unit));
    BuildWaypoints(UAI_MOVEWITHINSPECIALDIST, path, n, false);
    FirstWaypointSkip(path, n);
}

void CUnitAI::OrderSpecialAtBuilding(int army, int buildingId, const float* dest, const float* path, int n)
{
    PushAction(MakeAction(UAI_SPECIAL_VS_BUILDING, dest[0], dest[1], false, army & 15, buildingId));
    BuildWaypoints(UAI_MOVEWITHINSPECIALDIST, path, n, false);
    FirstWaypointSkip(path, n);
}

void CUnitAI::OrderSpecialAtWall(int army, int buildingId, const float* dest, const float* path, int n)
{
    PushAction(MakeAction(UAI_SPECIAL_VS_WALL, dest[0], dest[1], false, army & 15, buildingId));
    BuildWaypoints(UAI_MOVEWITHINSPECIALDIST, path, n, false);
    FirstWaypointSkip(path, n);
}

// Shared by entering and attacking; only the two codes differ. Cell coordinates become world units
// by a factor of 1000, so cell 12.5 lies at 12500.
void CUnitAI::OrderAtBuilding(int code, int waypointCode, const float* path, int n, BUILDING* building,
                              const float* cell, int p1, int p2, bool charge)
{
    if (HasAction(UAI_GUARD))
        PopActionsUntil(UAI_GUARD);
    else
        ClearActions(true);
    UnitActionTarget resolved;
    resolved.building = building;
    const float x = cell[0] * 1000.0f;
    const float y = cell[1] * 1000.0f;
    PushAction(MakeAction(code, x, y, false, p1, p2), resolved);
    mTargetBuilding = building;
    // Pushed before the waypoints, unlike in OrderMove, so the unit turns to the building after
    // the walk and just before the action itself.
    PushAction(MakeAction(UAI_FACEDIRECTION, x, y));
    BuildWaypoints(waypointCode, path, n, charge);
    FirstWaypointSkip(path, n);
}

void CUnitAI::OrderEnterBuilding(const float* path, int n, BUILDING* building, const float* cell, int p1, int p2,
                                 bool charge)
{
    OrderAtBuilding(kUaiEnterBuilding, kUaiToFriendlyBuilding, path, n, building, cell, p1, p2, charge);
}

void CUnitAI::OrderAttackBuilding(const float* path, int n, BUILDING* building, const float* cell, int p1, int p2,
                                  bool charge, int code)
{
    OrderAtBuilding(code, UAI_MOVEWITHINATKDIST, path, n, building, cell, p1, p2, charge);
}

// Clears a guard order as well, so nothing is left to return to when the siege ends.
void CUnitAI::OrderSiegeBuilding(BUILDING* building, const float* cell, const float* path, int n, bool charge)
{
    ClearActions(true);
    UnitActionTarget resolved;
    resolved.building = building;
    const float x = cell[0] * 1000.0f;
    const float y = cell[1] * 1000.0f;
    PushAction(MakeAction(UAI_SIEGEBUILDING, x, y), resolved);
    BuildWaypoints(UAI_MOVETOSIEGEBUILDING, path, n, charge);
    FirstWaypointSkip(path, n);
    PushAction(MakeAction(UAI_FACEDIRECTION, x, y));
}

// Laid over the current orders without clearing them, and it takes over the charge flag of the
// record it covers.
void CUnitAI::OrderFlock(float x, float y)
{
    PushAction(MakeAction(UAI_FLOCK, x, y, GetCurrentAction().charge != 0));
}

// The flags at the end are set even when OrderRetreat refuses because the unit is out of action.
// mRouted then keeps RoutCheck from acting on the unit again.
void CUnitAI::OrderRout(const float* path, int n)
{
    const float* last = n > 0 ? &path[2 * (n - 1)] : mPosition;
    const float dest[2] = {last[0], last[1]};
    OrderRetreat(dest, path, n);
    mCommandable = false;
    mSurrendering = 0;
    mRouted = true;
}

void CUnitAI::OrderLeaveField()
{
    ClearActions(true);
    mCommandable = false;
    mLeaving = true;
    mLeaveTimer = IsSpell() ? 0.0f : kLeaveSeconds;
}

void CUnitAI::Halt(bool withVoice)
{
    // Checked before the stack is cleared, as an idle unit gives no voice. A card without a voice
    // set of its own falls back to its type number.
    if (withVoice && GetCurrentActionCode() != UAI_IDLE && mTroopCount > 0 && mTroops[0]->GetDisplay() != -1)
    {
        const int voice = mCardValues.voiceSet > 0 ? mCardValues.voiceSet : mCard->Type;
        SoundEvent(kEventVoice, mTroops[0]->GetPosition(), voice);
    }
    for (CTroop* troop : mTroops)
        troop->StopAttacking(true);
    ClearActions(true);
    MoveTroopsToSlots(false);
}

// ---------------------------------------------------------------------------------------------
// Repairs from the server

void CUnitAI::ApplyUnitStack(const UnitAction* records, int count)
{
    if (mLeaving)
        return;
    if (count < 0 || (count > 0 && records == nullptr))
    {
        LogMessage("ApplyUnitStack: unit %d refuses a stack of %d records\n", mUnitIndex, count);
        return;
    }
    // Only the indexes both stacks hold are compared.
    const int last = std::min(mCurActionIdx, count - 1);
    // Runs from the top shared index down to 1; record 0 is not compared. Positions may differ by
    // 1.0 in all, the sum of both axes.
    for (int k = last; k >= 1; --k)
    {
        const UnitAction& mine = mActions[k];
        const UnitAction& theirs = records[k];
        const bool same = mine.code == theirs.code && mine.p1 == theirs.p1 && mine.p2 == theirs.p2
            && std::fabs(mine.x - theirs.x) + std::fabs(mine.y - theirs.y) <= 1.0f;
        if (!same)
        {
            ReplaceStack(records, count);
            mDriftActive = false;
            return;
        }
    }
    const int theirTop = count - 1;
    if (mCurActionIdx != theirTop)
    {
        if (theirTop >= mCurActionIdx)
        {
            ReplaceStack(records, count);
            return;
        }
        // With six records here and four on the server, indexes 1 to 3 have matched, so two pops
        // bring both to the same top.
        while (mCurActionIdx > theirTop)
            PopAction();
    }
    SetPosition(mServerPos[0], mServerPos[1]);
}

// Fills both lists in step so that every record keeps its target entry. With several attack
// records, mTarget ends up as the unit of the topmost one.
void CUnitAI::ReplaceStack(const UnitAction* records, int count)
{
    mActions.clear();
    mActionTargets.clear();
    for (int i = 0; i < count; ++i)
    {
        UnitAction record = records[i];
        UnitActionTarget target;
        if (record.code >= UAI_ATTACK && record.code <= UAI_ATTACK_MELEE)
        {
            LogMessage("Action Stack Index: %d\nPointer to unit on server: %X\n", i, record.p3);
            target.unit = WorldFindUnit(record.p1 & 0xFFFF, record.p2);
            mTarget = target.unit;
        }
        else if (record.code == UAI_ATTACKBUILDING || record.code == UAI_ATTACKWALL)
        {
            target.building = WorldFindBuilding(record.p2);
        }
        // p3 carries a pointer from the server process, which means nothing here, so it is cleared
        // before the record is stored.
        record.p3 = 0;
        mActions.push_back(record);
        mActionTargets.push_back(target);
    }
    mCurActionIdx = static_cast<int32_t>(mActions.size()) - 1;
    SetPosition(mServerPos[0], mServerPos[1]);
}

// Up to 200 units of distance are tolerated, up to 3000 are corrected gradually, and beyond that
// the server's stack is requested. Positions older than a second are ignored, as the unit has
// moved on since.
void CUnitAI::CheckServerDrift()
{
    if ((mTickCount & 3) != 0 || mInReserve || IsSpell() || mGone || mOutOfAction)
        return;
    if (ServerPositionAge() > kMaxPositionsAge)
        return;
    const float dx = mServerPos[0] - mPosition[0];
    const float dy = mServerPos[1] - mPosition[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > kDriftRequestDistance)
    {
        WorldRequestUnitStack();
        mDriftActive = true;
    }
    else if (d > kDriftDistance)
    {
        mDriftActive = true;
        // The square keeps small corrections gentle: 1500 units give 0.25, 3000 give 1.
        mDriftStrength = (d / kDriftRequestDistance) * (d / kDriftRequestDistance);
        mDriftDir[0] = dx;
        mDriftDir[1] = dy;
    }
    else
    {
        mDriftActive = false;
    }
}

void CUnitAI::StartCharge(bool on)
{
    bool changed = false;
    const uint8_t value = on ? 1 : 0;
    // Starts at 1 and leaves the bottom record alone, whereas ClearChargeFlags covers index 0 too.
    // The text appears only if a flag really changed, so repeated calls do not show it again.
    for (int i = 1; i <= mCurActionIdx; ++i)
    {
        if (mActions[i].charge != value)
            changed = true;
        mActions[i].charge = value;
    }
    if (changed && on)
    {
        const float at[3] = {mPosition[0], mPosition[1], mAiStats.heightAboveGround * 100.0f};
        WorldShowFloatingText("$Gui.Battle.Charge!", at);
    }
}

void CUnitAI::ClearChargeFlags()
{
    for (int i = 0; i <= mCurActionIdx; ++i)
        mActions[i].charge = 0;
}

// Pushes the points in the order given, the reverse of BuildWaypoints, so the last point lands on
// top and is walked first. Blocked-path records go beforehand, or they would stay buried under the
// new path.
void CUnitAI::PushServerPath(int code, const float* points, int n, bool charge)
{
    while (mCurActionIdx >= 0 && (mActions.back().code == UAI_PATHBLOCKED || mActions.back().code == UAI_BUILD_PATH_AROUNDBLOCKER))
        PopAction();
    for (int i = 0; i < n; ++i)
        PushAction(MakeAction(code, points[2 * i], points[2 * i + 1], charge));
}

void CUnitAI::PushPathBlocked(CUnitAI* blocker)
{
    UnitActionTarget target;
    target.unit = blocker;
    const int army = blocker != nullptr ? blocker->GetArmyIndex() : 0;
    const int unit = blocker != nullptr ? blocker->GetUnitIndex() : 0;
    PushAction(MakeAction(UAI_PATHBLOCKED, 0.0f, 0.0f, false, army, unit), target);
}

// Waits until every troop has finished, and returns early for a unit already off the field, so it
// can be called repeatedly.
void CUnitAI::ParkOffField()
{
    if (mPosition[0] < 0.0f && mPosition[1] < 0.0f)
        return;
    if (mPosition[0] == kParkedPosition || mPosition[1] == kParkedPosition)
        return;
    for (int i = 0; i < mTroopCount; ++i)
        if (!mTroops[i]->IsFinished())
            return;
    PlaceAllAt(kParkedPosition, kParkedPosition);
}

// Takes the unit out at once, without the countdown that OrderLeaveField starts.
void CUnitAI::Retire()
{
    ClearActions(true);
    mTarget = nullptr;
    mLeaving = false;
    mGone = true;
    mOutOfAction = true;
    mCommandable = false;
    DisplayRemoveUnit();
}

// ---------------------------------------------------------------------------------------------
// Garrison

void CUnitAI::GarrisonStep()
{
    // Copied because the record is popped before its cell is read.
    const UnitAction record = GetCurrentAction();
    mGarrisonState = 1;
    mAiStats.unableToAttack = true;
    PopAction();
    // A cost of 30 takes 5 seconds, and 10 for race 9. The attack ban lasts until CompleteGarrison
    // lifts it.
    mGarrisonTimer = static_cast<float>(mCpUsage) / 6.0f;
    if (mCard->race == kRaceMachine)
        mGarrisonTimer *= 2.0f;
    mGarrisonCell[0] = record.x;
    mGarrisonCell[1] = record.y;
}

void CUnitAI::CompleteGarrison()
{
    PopAction();
    mGarrisonTimer = 0.0f;
    // The place on the field must be saved before the unit is moved into the building;
    // CompleteUngarrison puts it back there.
    mSavedPos[0] = mPosition[0];
    mSavedPos[1] = mPosition[1];
    mGarrisonState = 2;
    SetPosition(mGarrisonCell[0] * 1000.0f, mGarrisonCell[1] * 1000.0f);
    mAiStats.unableToAttack = false;
    DisplayShowUnit(false);
}

void CUnitAI::CompleteUngarrison()
{
    // Only a unit in state 3 may come out; in any other state the saved position is not used.
    if (mGarrisonState != 3)
        return;
    mGarrisonTimer = 0.0f;
    mGarrisonState = 0;
    mAiStats.unableToAttack = false;
    PopAction();
    SetPosition(mSavedPos[0], mSavedPos[1]);
    DisplayShowUnit(true);
}

void CUnitAI::EnterGarrison()
{
    WorldDropFromSelection();
    mInReserve = true;
    CBattleArmy* army = GetArmy();
    if (!mFromBossList)
    {
        // The unit's points go back to the army, except for one from the boss list, whose cost is
        // left untouched. The recount comes after mInReserve has been set.
        if (army != nullptr)
        {
            army->SetUsedCP(army->GetUsedCP() - mCpUsage);
            army->ReduceArmyTally(mCpUsage);
        }
    }
    if (army != nullptr)
        army->RecountUnits();
    PopAction();
    mRemoved = true;
    mGarrisonTimer = 300.0f;
}
