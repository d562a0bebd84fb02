// The unit's attack steps (codes 18, 19, 21, 29 and 30) and its special-ability steps (24 to 27).
#include "source/ai/CUnitAI.h"

#include "source/ai/BattleBuilding.h"
#include "source/ai/CGameClientObject.h"
#include "source/sharedNetwork/CardDef.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WVectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// A troop's target list entry: dead troops sort last.
constexpr float kDeadTroopDistance = 9999999.0f;

// The quarter turn is added to the angle of the line between the two points, so a target straight
// along +x (angle 0) gives a facing of about 90 degrees.
float FacingTowards(const float* from, const float* to)
{
    const float degrees = ApproxAtan2Degrees(to[1] - from[1], to[0] - from[0]) + 90.0f;
    return degrees > 360.0f ? degrees - 360.0f : degrees;
}

// Works in world units and ignores height. Callers bring ranges to the same scale with a factor of
// 100.
float Distance2D(const float* a, const float* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}
} // namespace

// The last entry of mActions is the current action. The low 16 bits of p1 hold the army index and
// p2 the unit index, so the unit is looked up afresh and no stored pointer is relied on.
CUnitAI* CUnitAI::GetActionTargetUnit() const
{
    if (mActions.empty())
        return nullptr;
    const UnitAction& top = mActions.back();
    return WorldFindUnit(top.p1 & 0xFFFF, top.p2);
}

// Gate shared by MeleeStep and RangedStep. A null result means the caller has nothing left to do
// this tick: either there was no action or target, or the target is finished and Halt has already
// been called. The flag adds IsOutOfAction to the reasons for halting; RangedStep sets it, while
// MeleeStep keeps fighting such a unit.
CUnitAI* CUnitAI::CheckedAttackTarget(bool haltWhenOutOfAction)
{
    if (mTarget == nullptr || mActions.empty())
        return nullptr;
    // Only mActions was checked for being empty, so mActionTargets must hold an entry whenever
    // mActions does.
    CUnitAI* recorded = mActionTargets.back().unit;
    CUnitAI* named = GetActionTargetUnit();
    if (named != nullptr && named != recorded)
    {
        const UnitAction& top = mActions.back();
        LogMessage("Invalid action stack ptr for attack target\nTarget unit idx: %d , army idx: %d , valid ptr: %X , "
                   "invalid ptr: %X",
                   top.p2, top.p1 & 0xFFFF, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(named)),
                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(recorded)));
        // The unit named by the indices wins over the recorded pointer. Storing it here also keeps
        // the mismatch from being logged again on the next tick.
        mActionTargets.back().unit = named;
    }
    CUnitAI* target = named != nullptr ? named : recorded;
    if (target == nullptr || target->GetTroopsAlive() <= 0 || target->IsRouted() || target->IsGone() ||
        target->IsRemoved() || (haltWhenOutOfAction && target->IsOutOfAction()))
    {
        Halt(false);
        return nullptr;
    }
    return target;
}

// Takes one step per call: 0 starts, 1 waits until the target is in reach, 2 hands out targets,
// and 3 waits before going back to 1. The target is checked again on every call, whatever the
// step.
void CUnitAI::MeleeStep(float dt)
{
    CUnitAI* target = CheckedAttackTarget(false);
    if (target == nullptr)
        return;
    mLobbing = false;
    switch (mStep.step)
    {
    case 0:
        mStep.step = 1;
        break;
    case 1:
        // With an attack range of 2 the limit is 2 * 2 + 5 = 9, which is 900 world units. A unit
        // further away stays in step 1 and tests again next tick.
        if (Distance2D(mPosition, target->GetPosition()) / 100.0f <= 2.0f * GetAttackRange() + 5.0f)
            mStep.step = 2;
        break;
    case 2:
        SetFacing(FacingTowards(mPosition, target->GetPosition()), false);
        // Troops that still have targets keep them, so a repeat does not disturb fights in
        // progress. Each idle troop gets its own list, ordered by distance from where it stands.
        for (int i = 0; i < mTroopCount; ++i)
            if (mTroops[i]->HasNoTargets())
                mTroops[i]->AttackTroops(SortedTargetTroops(*mTroops[i], *target));
        mStep.step = 3;
        break;
    default:
        RepeatAfterSecond(dt);
        break;
    }
}

// Goes back to step 1 and not to 0, so one-off work in step 0, such as the troop orders in
// BuildingAttackStep, is not repeated. With 0.02 left and a dt of 0.05 the timer falls to -0.03,
// is set to 1 and the cycle restarts.
void CUnitAI::RepeatAfterSecond(float dt)
{
    mStep.timer -= dt;
    if (mStep.timer < 0.0f)
    {
        mStep.timer = 1.0f;
        mStep.step = 1;
    }
}

std::vector<CTroop*> CUnitAI::SortedTargetTroops(const CTroop& own, const CUnitAI& target)
{
    std::vector<CTroop*> troops;
    std::vector<float> distances;
    for (int i = 0; i < target.GetTroopCount(); ++i)
    {
        CTroop* troop = target.GetTroop(i);
        troops.push_back(troop);
        distances.push_back(troop->GetHitPoints() < 1 ? kDeadTroopDistance
                                                      : Distance2D(own.GetPosition(), troop->GetPosition()));
    }
    // Exchange sort: each place against every later one, swapped when strictly larger.
    for (size_t i = 0; i < troops.size(); ++i)
        for (size_t j = i + 1; j < troops.size(); ++j)
            if (distances[i] > distances[j])
            {
                // Both lists must be swapped together, or a distance would no longer belong to its
                // troop. Distances 300, 100, 200 become 100, 300, 200 in the first pass and 100,
                // 200, 300 in the second.
                std::swap(distances[i], distances[j]);
                std::swap(troops[i], troops[j]);
            }
    return troops;
}

// The timer spaces out attack orders by a second. Until it runs out, the call only validates the
// target and counts down.
void CUnitAI::RangedStep(float dt)
{
    CUnitAI* target = CheckedAttackTarget(true);
    if (target == nullptr)
        return;
    mStep.timer -= dt;
    if (mStep.timer > 0.0f)
        return;
    SetFacing(FacingTowards(mPosition, target->GetPosition()), false);
    // Leaves the timer expired, so an out-of-range unit turns and measures again on every tick,
    // not once a second.
    if (Distance2D(mPosition, target->GetPosition()) / 100.0f > GetAttackRange())
        return;
    const float aim[3] = {target->GetPosition()[0], target->GetPosition()[1],
                          target->GetStats().heightAboveGround};
    const int shot = ShotCheckTo(aim);
    // Only result 2 clears the lobbing flag. Any result above 0 lets the troops fire.
    mLobbing = shot != 2;
    if (shot > 0)
    {
        std::vector<CTroop*> living;
        for (int i = 0; i < target->GetTroopCount(); ++i)
            if (target->GetTroop(i)->GetHitPoints() > 0)
                living.push_back(target->GetTroop(i));
        // The shuffle below takes a remainder by living.size(), so an empty list must not get that
        // far.
        if (living.empty())
        {
            Halt(false);
            return;
        }
        for (int i = 0; i < mTroopCount; ++i)
        {
            mTroops[i]->AttackTroops(living);
            // The order is shuffled after each troop's call, so the first troop gets the target's
            // own order and later ones get different orders, which spreads the fire.
            for (int k = 0; k < 10; ++k)
            {
                const size_t a = RandomInt() % living.size();
                const size_t b = RandomInt() % living.size();
                std::swap(living[a], living[b]);
            }
        }
    }
    // Also reached when the shot check gave 0, so a blocked unit waits a second before checking
    // again.
    mStep.timer = 1.0f;
}

// The step value works as a latch: the order goes out once and later ticks do nothing. The action
// is not popped here.
void CUnitAI::AttackGroundStep(const float* point)
{
    if (mStep.step != 0)
        return;
    mStep.step = 1;
    for (int i = 0; i < mTroopCount; ++i)
        mTroops[i]->AttackPoint(point);
}

void CUnitAI::BuildingAttackStep(float dt)
{
    if (mActions.empty())
        return;
    // Looked up by index on every tick, so a building that has gone shows up as null in steps 0
    // and 1.
    BUILDING* building = WorldFindBuilding(mActions.back().p2);
    mActionTargets.back().building = building;
    switch (mStep.step)
    {
    case 0:
    {
        if (building == nullptr)
        {
            PopAction();
            return;
        }
        for (int i = 0; i < mTroopCount; ++i)
            mTroops[i]->AttackBuilding(building);
        // POSX and POSY count cells of 1000 world units, so cell 12 lies at 12000.
        const float cell[2] = {static_cast<float>(building->POSX) * 1000.0f,
                               static_cast<float>(building->POSY) * 1000.0f};
        SetFacing(FacingTowards(mPosition, cell), false);
        MoveTroopsToSlots(true);
        // Aims at about two thirds of the building's height: a height stat of 9 gives 9 * 0.666 *
        // 100 = 599.4.
        const float aim[3] = {cell[0], cell[1], BuildingHeightStat(*building) * 0.666f * 100.0f};
        mLobbing = ShotCheckTo(aim) != 2;
        mStep.step = 1;
        break;
    }
    case 1:
        // Visited again about once a second, which is how the attack notices that the building has
        // fallen. An AI-controlled unit also stops once the ownership test succeeds.
        if (building == nullptr || !building->IsStanding() || (mAiControlled && WorldBuildingOwnedByArmy(*building)))
        {
            PopAction();
            return;
        }
        mStep.step = 2;
        break;
    default:
        RepeatAfterSecond(dt);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Specials

float CUnitAI::SpecialRange() const
{
    // SpecialStep reads 0 as "no range limit", except for UAI_SPECIAL_VS_WALL.
    return mCard != nullptr ? static_cast<float>(mCard->specialRange) : 0.0f;
}

// Takes the last action unchecked, so mActions must not be empty. The action is copied because the
// calls below may pop it.
void CUnitAI::SpecialStep(int code)
{
    const UnitAction top = mActions.back();
    const float point[2] = {top.x, top.y};
    const float range = SpecialRange();
    const bool far = Distance2D(mPosition, point) > range * 100.0f;
    // A range of 30 allows 3000 world units. Beyond that the action is dropped; the unit does not
    // walk closer.
    if ((range > 0.0f || code == UAI_SPECIAL_VS_WALL) && far)
    {
        PopAction();
        return;
    }
    switch (code)
    {
    case UAI_SPECIAL_VS_LOCATION:
        UseSpecialAtLocation(point);
        PopAction();
        break;
    case UAI_SPECIAL_VS_UNIT:
        UseSpecialAtUnit(point);
        PopAction();
        break;
    default:
    {
        // The record stays for the next tick, which pops it while the cooldown runs; a special
        // without a cooldown would be used again on every tick instead.
        const bool ready = mSpecialCooldown <= 0.0f && mLockTimer <= 0.0f;
        UseSpecialAtBuilding(point);
        // If the special was refused, UseSpecialAtBuilding has already popped the action, and a
        // second pop would remove the one beneath it. The ready flag, taken before the call, tells
        // the two cases apart.
        if (ready && mSpecialCooldown <= 0.0f)
            PopAction();
        break;
    }
    }
}

// With 3 spell ranks, ranks 0 to 2 use their own cooldown. Any other rank, or a card without a
// rank table, falls back to the unit's card values.
float CUnitAI::SpecialCooldownValue()
{
    const int rank = GetEffectiveRank();
    if (rank >= 0 && mCard != nullptr && rank < mCard->numSpellRanks && mCard->spellRanks.Get() != nullptr)
        return static_cast<float>(mCard->spellRanks.Get()[rank].cooldown);
    return mCardValues.specialCooldown;
}

// Common end of the three UseSpecial methods, which must check the cooldown and lock timer first.
// The cooldown is started before the world applies the ability, and it starts even without a
// world.
void CUnitAI::CarryOutSpecial(const float* point)
{
    for (int i = 0; i < mTroopCount; ++i)
    {
        if (mTroops[i]->GetHitPoints() <= 0)
            continue;
        mTroops[i]->Stop();
        DisplayTroopAnimation(i, kSpecialAnimation);
    }
    mSpecialCooldown = SpecialCooldownValue();
    if (mWorld != nullptr)
        mWorld->ApplySpecialAbility(*this, point);
}

void CUnitAI::UseSpecialAtLocation(const float* point)
{
    if (mSpecialCooldown > 0.0f || mLockTimer > 0.0f)
        return;
    const int type = mCard != nullptr ? mCard->Type : 0;
    // Card types that teleport start it before the common part; only the delay argument differs,
    // 3.5 for type 56 and 0 for the others.
    if (type == 56)
        StartTeleport(point, 3.5f);
    else if (type == 83 || type == 178 || type == 195)
        StartTeleport(point, 0.0f);
    CarryOutSpecial(point);
}

void CUnitAI::UseSpecialAtUnit(const float* point)
{
    if (mSpecialCooldown > 0.0f || mLockTimer > 0.0f)
        return;
    LogMessage("Unit using special ability %d\n", 0);
    CarryOutSpecial(point);
}

void CUnitAI::UseSpecialAtBuilding(const float* point)
{
    if (mSpecialCooldown > 0.0f || mLockTimer > 0.0f)
    {
        // Unlike the other two methods this one pops on refusal, because SpecialStep leaves the
        // action in place for the building codes.
        PopAction();
        return;
    }
    LogMessage("Unit using special ability %d\n", 0);
    CarryOutSpecial(point);
}
