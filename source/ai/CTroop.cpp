/*
 * Runs one troop of a CUnitAI: its walk to its place in the unit, its attack rhythm, its resizing
 * and its death. Orders such as AttackTroops, AttackPoint or Stop only set an attack mode and a
 * target; Tick then does the work, letting AttackCycle decide when to strike, counting down the
 * prepared shot until FireShot launches it, and finishing with WalkStep. A dead troop only fades.
 * The troop reads stats, card values and map through mUnit, and sends animations, sounds and
 * projectiles back through it.
 */
#include "source/ai/CTroop.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WVectorMath.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kDeathFade = 3.0f;        // seconds a dead troop stays visible
constexpr float kFlyerDeathFade = 0.75f;
constexpr int kEventUse = 3002;
constexpr int kEventFlyerDeath = 3003;
constexpr int kEventDeath = 3021;
constexpr int kEventLaunch = 3070;
constexpr int kEventEffect3072 = 3072;
constexpr int kEventEntry = 3402;
constexpr uint32_t kCardFlagBlowback = 0x80000000u;
// The height flying troops keep at least: the water surface.
constexpr float kFlyingFloor = CMap::kWaterHeight * kMapHeightStep;
} // namespace

CTroop::CTroop(CUnitAI* unit)
    : mUnit(unit)
{
    mMaxHitPoints = unit->GetStats().maxHitPoints;
    mHitPoints = mMaxHitPoints;
    mScale = unit->GetCard().modelScale;
    ResetAttackTimer();
    // The id is whatever troop count the unit reports at this moment, so it depends on when the
    // troop is constructed.
    mTroopId = unit->GetTroopCount();
    StopAttacking(false);
}

const CARDDEF& CTroop::GetCard() const
{
    return mUnit->GetCard();
}

const UnitStats& CTroop::GetUnitStats() const
{
    return mUnit->GetStats();
}

float CTroop::GroundHeight(float x, float y) const
{
    const CMap* map = mUnit->GetMap();
    if (map == nullptr)
        return 0.0f;
    float point[3] = {x, y, 0.0f};
    return map->GetHeightAt(point);
}

// The height set here lasts until the next WalkStep that gets past its reserve test, which
// rewrites mPosition[2] from the ground and heightAboveGround.
void CTroop::SetPosition(float x, float y, float heightOffset)
{
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = GroundHeight(x, y) + mUnit->GetCardValues().heightValue * 100.0f + heightOffset;
}

void CTroop::SetSlotTarget(const float* destination, int32_t slotA, int32_t slotB, float speed)
{
    mSlotDest[0] = destination[0];
    mSlotDest[1] = destination[1];
    mSlotData[0] = slotA;
    mSlotData[1] = slotB;
    mWalkSpeed = speed;
}

// In this code the handle only tells whether there is a display, with -1 meaning none; the display
// calls themselves are addressed by the troop index.
void CTroop::SetDisplay(int32_t handle, int16_t troopIndex)
{
    mDisplay = handle;
    mDisplayTroop = troopIndex;
}

void CTroop::PlayAnimation(int32_t animation)
{
    if (mDisplay != -1)
        mUnit->DisplayTroopAnimation(mDisplayTroop, animation);
}

// A random start below 20 on a cycle that ends at 100 keeps troops given the same order from
// striking in step.
void CTroop::ResetAttackTimer()
{
    mAttackTimer = static_cast<float>(RandomInt() % 20);
}

// The hit point test makes a second call do nothing, so a killer is credited once per death. The
// blowback animation depends on the killer's card, not on the card of the troop that dies.
void CTroop::Die(CTroop* killer)
{
    if (mHitPoints < 1)
        return;
    mHitPoints = 0;
    mDead = 1;
    mKiller = killer;
    if (killer != nullptr)
        killer->AddKill();
    mFacing = static_cast<float>(RandomReal() * 360.0);
    mAttackTimer = 0.0f;
    mDeathTimer = kDeathFade;
    mPosition[2] = GroundHeight(mPosition[0], mPosition[1]);
    LogMessage("Troop[%d] die!\n", mTroopId);
    const bool blowback = killer != nullptr && (killer->GetCard().flagsTroops & kCardFlagBlowback) != 0;
    if (blowback)
    {
        LogMessage("Troop[%d] death animation ANIM_DEATH_BLOWBACK\n", mTroopId);
        PlayAnimation(kTroopAnimDeathBlowback);
    }
    else
    {
        LogMessage("Troop[%d] death animation ANIM_DEATH\n", mTroopId);
        PlayAnimation(kTroopAnimDeath);
    }
    const int cardType = mUnit->IsFromBossList() ? 0 : GetCard().Type;
    // A flyer makes two sounds, its own death event and then the common one, and its shorter fade
    // replaces the time set above.
    if (mUnit->IsFlying())
    {
        mDeathTimer = kFlyerDeathFade;
        mUnit->SoundEvent(kEventFlyerDeath, mPosition, GetCard().Type);
    }
    mUnit->SoundEvent(kEventDeath, mPosition, cardType);
}

void CTroop::Revive()
{
    mHitPoints = mMaxHitPoints;
    mDead = 0;
    mKiller = nullptr;
    mRemoved = 0;
    PlayAnimation(kTroopAnimRevive);
    // DeathFade may have moved the troop to kRemovedPosition, so it has to be put back at its
    // slot.
    SetPosition(mSlotDest[0], mSlotDest[1], 0.0f);
}

// The factor multiplies the target scale, not the displayed one, so resizes compound even when the
// first is still running: 1.0 doubled and then halved aims at 1.0 again.
void CTroop::StartResize(float factor, float seconds)
{
    // A scale of zero or below counts as unknown, so the displayed scale becomes the base;
    // multiplying zero would leave the target at zero.
    if (mScale <= 0.0f && mDisplay != -1)
        mScale = mUnit->DisplayGetTroopScale(mDisplayTroop);
    mScale *= factor;
    mResizeTime = seconds;
    mResizing = 1;
}

void CTroop::AttackPoint(const float* point)
{
    // This must come before the mode is set, because it resets the mode to kTroopAttackNone.
    StopAttacking(true);
    mAttackMode = kTroopAttackGround;
    mAttackPoint[0] = point[0];
    mAttackPoint[1] = point[1];
    ResetAttackTimer();
}

void CTroop::Stop()
{
    StopAttacking(true);
    mAttackPoint[0] = 0.0f;
    mAttackPoint[1] = 0.0f;
    mAttackMode = kTroopAttackStopped;
    ResetAttackTimer();
}

// With a null building the previous aim point stays, and a ranged strike then finds no footprint
// and halts the unit.
void CTroop::AttackBuilding(BUILDING* building)
{
    StopAttacking(true);
    mTargetBuilding = building;
    if (building != nullptr)
    {
        float cell[2];
        mUnit->BuildingCell(*building, cell);
        mAttackPoint[0] = cell[0] * 1000.0f;
        mAttackPoint[1] = cell[1] * 1000.0f;
    }
    mAttackMode = mUnit->IsRanged() ? kTroopAttackRangedBuilding : kTroopAttackMeleeBuilding;
}

// Unlike the other attack orders this doesn't call StopAttacking, so a pending shot, the attack
// timer and the current animation carry on when the list is refreshed.
void CTroop::AttackTroops(const std::vector<CTroop*>& troops)
{
    // The list replaces the last one: the ranged step hands over the living troops every second,
    // and kept lists would grow without end with their fallen troops first.
    mTargetTroops.clear();
    for (CTroop* troop : troops)
    {
        // A null entry ends the list: from A, null, B only A is taken.
        if (troop == nullptr)
            break;
        mTargetTroops.push_back(troop);
    }
    mAttackMode = mUnit->IsRanged() ? kTroopAttackRangedTroops : kTroopAttackMeleeTroops;
}

// A dead troop is left untouched, so a late order can't replace its death animation with the idle
// one.
void CTroop::StopAttacking(bool playIdle)
{
    if (!IsAlive())
        return;
    mAttackMode = kTroopAttackNone;
    mTargetTroops.clear();
    mTargetBuilding = nullptr;
    mShotPending = 0;
    if (playIdle)
        PlayAnimation(kTroopAnimIdle);
}

void CTroop::SetIdlePose(uint8_t on)
{
    if (on == mIdlePose)
        return;
    mIdlePose = on;
    // Zero makes the next held Tick play the pose animation once; Tick counts up from there, so it
    // isn't restarted each tick.
    mIdlePoseCount = on ? 0 : 1;
}

void CTroop::ShowUseEffect(int32_t value)
{
    if (mDisplay == -1)
        return;
    mUnit->DisplayTroopEvent(mDisplayTroop, kEventUse, GetCard().Type, value);
    PlayAnimation(kTroopAnimUse);
}

void CTroop::ShowLaunchEffect()
{
    if (mDisplay != -1)
        mUnit->DisplayTroopEvent(mDisplayTroop, kEventLaunch, GetCard().Type, 0);
}

void CTroop::ShowEffect3072(int32_t value)
{
    if (mDisplay != -1)
        mUnit->DisplayTroopEvent(mDisplayTroop, kEventEffect3072, GetCard().Type, value);
}

void CTroop::ShowEntryEffectOnce()
{
    // The flag is set only once a display exists, so a call made before SetDisplay doesn't use up
    // the single showing.
    if (mEffectShown || mDisplay == -1)
        return;
    mEffectShown = 1;
    mUnit->DisplayTroopEvent(mDisplayTroop, kEventEntry, mUnit->IsFromBossList() ? 0 : GetCard().Type, 0);
}

void CTroop::ShowEffectEnd(int32_t effectId, int32_t count)
{
    if (mDisplay != -1)
        mUnit->DisplayTroopEffectEnd(mDisplayTroop, effectId, count);
}

void CTroop::RandomOffset(float* point, float area, float heightRange)
{
    const float angle = static_cast<float>(RandomReal()) * 2.0f * kPi;
    // The square root spreads the points evenly over the disc instead of crowding them at the
    // centre. The radius is at most the root of area, so an area of 1000 gives up to about 31.6
    // world units.
    const float radius = std::sqrt(static_cast<float>(RandomReal()) * area);
    point[0] += radius * std::cos(angle);
    point[1] += radius * std::sin(angle);
    point[2] += static_cast<float>(RandomReal()) * heightRange;
}

void CTroop::Tick(float dt)
{
    if (mDead)
    {
        DeathFade(dt);
        return;
    }
    if (mResizing)
        ResizeStep(dt);
    if (mUnit->IsFlying())
    {
        const float floor = mUnit->GetStats().heightAboveGround * 100.0f + kFlyingFloor;
        // Raised before the attack step, because FireShot takes the projectile's start height from
        // mPosition[2].
        mPosition[2] = std::max(mPosition[2], floor);
    }
    if (!mHold)
    {
        if (mAttackMode != kTroopAttackNone && mAttackMode != kTroopAttackStopped)
        {
            // The countdown runs before AttackCycle, so a shot prepared in this tick starts losing
            // delay only in the next one.
            if (mShotPending)
            {
                mShotDelay -= dt;
                if (mShotDelay < 0.0f)
                    FireShot();
            }
            AttackCycle(dt);
        }
    }
    else if (mIdlePose)
    {
        if (mIdlePoseCount == 0)
            PlayAnimation(kTroopAnimIdlePose);
        ++mIdlePoseCount;
        // A held troop in the idle pose doesn't walk either; one held without the pose skips its
        // attack but still reaches WalkStep.
        return;
    }
    WalkStep(dt);
}

void CTroop::DeathFade(float dt)
{
    if (mRemoved)
        return;
    mDeathTimer -= dt;
    if (mDeathTimer >= 0.0f)
        return;
    mPosition[0] = kRemovedPosition;
    mPosition[1] = kRemovedPosition;
    mRemoved = 1;
    if (mDisplay != -1)
        mUnit->DisplayHideTroop(mDisplayTroop);
}

void CTroop::ResizeStep(float dt)
{
    if (mDisplay == -1)
    {
        mResizing = 0;
        return;
    }
    const float current = mUnit->DisplayGetTroopScale(mDisplayTroop);
    // A difference of up to 0.1 counts as done, and the displayed scale then stays where it is.
    if (std::fabs(mScale - current) <= 0.1f)
    {
        mResizing = 0;
        return;
    }
    mResizeTime -= dt;
    // The last step (or a step with no time left) lands on the target instead of dividing by a
    // time that has run out.
    if (mResizeTime <= 0.0f || dt <= 0.0f || mResizeTime < dt)
    {
        mUnit->DisplaySetTroopScale(mDisplayTroop, mScale);
        mResizing = 0;
        return;
    }
    // Each step covers an equal share of what remains. From 1.0 to 2.0 in 1 second with dt 0.25,
    // the divisors are 3, 2 and 1, giving about 1.33, 1.67 and 2.0.
    mUnit->DisplaySetTroopScale(mDisplayTroop, current + (mScale - current) / (mResizeTime / dt));
}

// Follows the slot destination set by SetSlotTarget. The height comes from the position before
// this step, so it trails the horizontal move by one tick.
void CTroop::WalkStep(float dt)
{
    if (mUnit->IsInReserve())
        return;
    const float dx = mSlotDest[0] - mPosition[0];
    const float dy = mSlotDest[1] - mPosition[1];
    const float distance = std::sqrt(dx * dx + dy * dy);
    float ground = GroundHeight(mPosition[0], mPosition[1]);
    if (mUnit->IsFlying())
        ground = std::max(ground, kFlyingFloor);
    mPosition[2] = ground + mUnit->GetStats().heightAboveGround * 100.0f;

    if (distance != 0.0f && mWalkSpeed != 0.0f)
    {
        // This overrides the facing AttackCycle chose earlier in the same tick, so a walking troop
        // looks where it goes.
        mFacing = ApproxAtan2Degrees(dy, dx);
        if (!mWasMoving)
            PlayAnimation(mUnit->GetStats().charging ? kTroopAnimRun : kTroopAnimWalk);
        // Troops move faster than mWalkSpeed so they can catch up with their slot, and less so
        // when near it: at speed 1000 and dt 0.1 the step is 140 near and 200 far.
        const float step = dt * mWalkSpeed * (distance < kNearSlotDistance ? 1.4f : 2.0f);
        if (distance > step)
        {
            mPosition[0] += dx / distance * step;
            mPosition[1] += dy / distance * step;
            mWasMoving = 1;
            return;
        }
        // The slot is within one step, so the troop lands on it exactly; a full step would
        // overshoot and make it swing back and forth.
        mPosition[0] = mSlotDest[0];
        mPosition[1] = mSlotDest[1];
        if (!mUnit->IsMoving() && !mUnit->IsAttacking() && mWasMoving)
        {
            PlayAnimation(kTroopAnimIdle);
            mWasMoving = 0;
        }
        return;
    }
    // Covers a troop that reached its slot while the unit was still moving: mWasMoving stayed set,
    // so the idle animation comes once the unit has stopped.
    if (!mUnit->IsAttacking() && mUnit->GetCurrentActionCode() != UAI_MOVEWITHINATKDIST && mWasMoving)
    {
        PlayAnimation(kTroopAnimIdle);
        mWasMoving = 0;
    }
}

// One cycle runs the timer to 100 and strikes at most once, when the timer reaches the current
// phase's threshold; four phases take turns. At a speed of 1.0 a cycle started at 0 lasts one
// second, and a threshold of 50 strikes after half a second.
void CTroop::AttackCycle(float dt)
{
    if (mUnit->GetLockTimer() > 0.0f || mAttackMode == kTroopAttackNone || mAttackMode == kTroopAttackStopped)
        return;
    float aim[2] = {mAttackPoint[0], mAttackPoint[1]};
    if (mAttackMode == kTroopAttackRangedTroops || mAttackMode == kTroopAttackMeleeTroops)
    {
        if (mTargetTroops.empty())
        {
            StopAttacking(true);
            return;
        }
        aim[0] = mTargetTroops.front()->mPosition[0];
        aim[1] = mTargetTroops.front()->mPosition[1];
    }
    const UnitCardValues& values = mUnit->GetCardValues();
    // With a spread this wide the troop takes its facing from the unit instead of turning to its
    // own target.
    if (values.spread >= 4.0f)
        mFacing = mUnit->GetFacing() - 90.0f;
    else
        mFacing = ApproxAtan2Degrees(aim[1] - mPosition[1], aim[0] - mPosition[0]);

    const bool meleeMode = mAttackMode == kTroopAttackMeleeTroops || mAttackMode == kTroopAttackMeleeBuilding;
    float speed = values.attackSpeed + 1.0f;
    if (!meleeMode)
        speed += values.rangedAttackSpeed;
    // The lower limit of 0.25 keeps heavy speed penalties from stopping or reversing the timer; a
    // cycle then takes at most about four seconds.
    mAttackTimer += dt * 100.0f * std::max(speed, 0.25f);

    const float threshold = values.phaseThresholds[mAttackPhase & 3];
    if (!mFired && threshold > 0.0f && mAttackTimer >= threshold)
    {
        const bool ranged = mAttackMode == kTroopAttackPoint ? mUnit->IsRanged() : !meleeMode;
        if (ranged)
            RangedStrike();
        else
            MeleeStrike();
        mFired = 1;
    }
    if (mAttackTimer >= 100.0f)
    {
        mAttackPhase = (mAttackPhase + 1) & 3;
        mAttackTimer = static_cast<float>(RandomInt() % 10);
        // A threshold of zero marks a phase without a strike, so it starts as already fired.
        mFired = values.phaseThresholds[mAttackPhase] == 0.0f ? 1 : 0;
    }
}

// There is room for one pending shot: another call before FireShot replaces the target and
// restarts the delay.
void CTroop::PrepareShot(const float* target)
{
    mShotTarget[0] = target[0];
    mShotTarget[1] = target[1];
    mShotTarget[2] = target[2];
    mShotDelay = mUnit->GetCardValues().shotDelay;
    mShotPending = 1;
}

void CTroop::RangedStrike()
{
    const UnitCardValues& values = mUnit->GetCardValues();
    if (mAttackMode == kTroopAttackRangedTroops || mAttackMode == kTroopAttackMeleeTroops)
    {
        // NumAttacks is capped by the list size, which keeps the index below within mTargetTroops.
        const int attacks = std::min<int>(GetCard().NumAttacks, static_cast<int>(mTargetTroops.size()));
        for (int i = 0; i < attacks; ++i)
        {
            const CTroop* target = mTargetTroops[i];
            if (!target->IsAlive())
                continue;
            float point[3] = {target->mPosition[0], target->mPosition[1], 0.0f};
            const float ground = GroundHeight(point[0], point[1]);
            point[2] = (target->mUnit->IsFlying() ? std::max(ground, target->mPosition[2]) : ground)
                + target->mUnit->GetStats().heightAboveGround * 100.0f;
            // The scatter grows with the root of spread: a spread of 2 gives an area of 100, so
            // the shot lands up to 10 world units off.
            RandomOffset(point, values.spread * 0.5f * 100.0f, values.heightValue * 0.666f * 100.0f);
            PrepareShot(point);
        }
    }
    else if (mAttackMode >= kTroopAttackRangedBuilding && mAttackMode <= kTroopAttackBuilding7)
    {
        const int footprint = mTargetBuilding != nullptr ? mUnit->BuildingFootprint(*mTargetBuilding) : 0;
        // A missing building also counts as footprint 0, so mTargetBuilding can be dereferenced
        // below. The return skips the strike animation and sound as well.
        if (footprint <= 0)
        {
            mUnit->Halt(false);
            return;
        }
        float point[3] = {mAttackPoint[0], mAttackPoint[1], GroundHeight(mAttackPoint[0], mAttackPoint[1])};
        RandomOffset(point, footprint * 1000.0f * 0.5f, mUnit->BuildingHeightStat(*mTargetBuilding) * 0.666f * 100.0f);
        PrepareShot(point);
    }
    else
    {
        float point[3] = {mAttackPoint[0], mAttackPoint[1], GroundHeight(mAttackPoint[0], mAttackPoint[1])};
        RandomOffset(point, 1000.0f, 0.0f);
        PrepareShot(point);
    }
    if (mAttackMode != kTroopAttackGround)
        HitCheck();
    PlayAnimation(kTroopAnimStrike);
    mUnit->SoundEvent(values.strikeEvent, mPosition, GetCard().Type);
}

void CTroop::MeleeStrike()
{
    HitCheck();
    PlayAnimation(kTroopAnimStrike);
    mUnit->SoundEvent(mUnit->GetCardValues().strikeEvent, mPosition, GetCard().Type);
}

// Decides only whether the hit sound plays; no hit points change here. The roll f is below 20, and
// 17 or more hits whatever the defence. Otherwise attack rating plus roll must exceed the defence:
// with 5 against 15, a roll of 10 misses and 11 hits.
void CTroop::HitCheck()
{
    if (mUnit->GetStats().unableToAttack || mUnit->GetLockTimer() > 0.0f)
        return;
    // Attacks on buildings normally end here, since AttackBuilding clears the troop list through
    // StopAttacking.
    if (mTargetTroops.empty() || !mTargetTroops.front()->IsAlive())
        return;
    const CTroop* target = mTargetTroops.front();
    const int f = static_cast<int>(RandomInt() % 20);
    const UnitStats& theirs = target->GetUnitStats();
    const float defence = (mAttackMode == kTroopAttackRangedTroops ? theirs.rangedDefenseBonus : theirs.meleeDefenseBonus)
        + theirs.defenseRating;
    if (defence < GetUnitStats().attackRating + f || f > 16)
        mUnit->SoundEvent(mUnit->GetCardValues().hitEvent, target->mPosition, target->GetCard().Type);
}

void CTroop::FireShot()
{
    mShotDelay = -1.0f;
    // The unit may have stopped attacking during the delay; the shot is then dropped rather than
    // launched late.
    if (!mUnit->IsAttacking() || !mShotPending)
    {
        mShotPending = 0;
        return;
    }
    mShotPending = 0;
    const UnitCardValues& values = mUnit->GetCardValues();
    // The projectile starts at half the troop's height value: a heightValue of 2 puts it 100 world
    // units above mPosition[2].
    float start[3] = {mPosition[0], mPosition[1], mPosition[2] + values.heightValue * 0.5f * 100.0f};
    if (values.specialProjectile)
        ShowLaunchEffect();
    mUnit->LaunchProjectile(start, mShotTarget, mTargetBuilding);
}
