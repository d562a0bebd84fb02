/*
 * Runs a building's attacks on one target unit. Each tick lets the scripts act, tests the line of
 * fire and moves a timer through a repeating cycle of four phases, each with at most one shot. A
 * shot picks a living troop, rolls hit and damage, lets the scripts decide the final outcome, then
 * applies the damage and shows a projectile. InitStats copies the ratings, damage bounds and range
 * that the attack and the debug plot read, so it has to run once the game building is set and
 * again if those stats change.
 */
#include "source/ai/CBuildingAI.h"

#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/LineOfSight.h"
#include "source/ai/ScriptBuildingScripts.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/CMap.h"
#include "source/graphics/CProjectileArc.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"

#include <bit>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831853f;
// A draw in [0, 1): RandomInt / 2^32.
float UnitDraw()
{
    return static_cast<float>(RandomInt() / 4294967296.0);
}
} // namespace

const float CBuildingAI::kArcCoefficient = std::bit_cast<float>(0xB8C68C04u);

// A random start of 0 to 19 keeps buildings created together from firing in step.
CBuildingAI::CBuildingAI() : mAttackTimer(static_cast<float>(RandomInt() % 20))
{
}

CBuildingAI::~CBuildingAI()
{
    ScriptBuildingClear(*this);
}

const BuildingStats* CBuildingAI::Stats() const
{
    return mGameBuilding != nullptr ? BattleBuildingStats(*mGameBuilding) : nullptr;
}

// Gives 0 without stats or for a phase outside 0 to 3; Tick treats a 0 as a phase without a shot
// when it enters one.
int32_t CBuildingAI::PhaseAttackTime(int32_t phase) const
{
    const BuildingStats* stats = Stats();
    return stats != nullptr && phase >= 0 && phase < 4 ? stats->attackTimes[phase] : 0;
}

void CBuildingAI::InitStats()
{
    // Resetting first means a building without stats ends with default values, not those of an
    // earlier call.
    mAiStats = BuildingAiStats{};
    const BuildingStats* stats = Stats();
    if (stats == nullptr)
        return;
    mAiStats.AttackRating = stats->attackRating;
    mAiStats.DefenseRating = stats->defenseRating;
    mAiStats.MaxDamage = stats->maxDamage;
    mAiStats.MinDamage = stats->minDamage;
    mAiStats.AttackRange = static_cast<uint32_t>(stats->attackRange);
}

void CBuildingAI::SetTarget(CUnitAI* unit, int32_t value)
{
    WASSERT_TEXT(unit != nullptr, "unit");
    mTarget = unit;
    mTargetWord = static_cast<float>(value);
}

void CBuildingAI::ClearTarget(int32_t value)
{
    mTarget = nullptr;
    mTargetWord = static_cast<float>(value);
}

void CBuildingAI::Tick(float dt, CGameClientObject* world)
{
    WASSERT_TEXT(world != nullptr, "gameObject != NULL");
    WASSERT_TEXT(mGameBuilding != nullptr, "mGameBuilding != NULL");
    WASSERT_TEXT(gBuildingManager != nullptr, "gBuildingManager != NULL");
    if (mGameBuilding == nullptr)
        return;
    const BuildingStats* stats = Stats();
    WASSERT_TEXT(stats != nullptr && stats->attackRating > 0, "bStats->attackRating > 0");
    if (!mGameBuilding->IsStanding())
        return;

    if (world != nullptr && world->GetLinks().mScripts != nullptr)
        world->GetLinks().mScripts->TickBuildingScripts(*this, dt);
    // Tested after the scripts, which receive this building and may change its target. Without a
    // target the timer and phase stand still and resume where they stopped.
    if (mTarget == nullptr)
        return;

    float centre[3];
    BuildingCentre(*mGameBuilding, centre);
    // The check runs from the target towards the building; every result but 2 counts as blocked,
    // which costs accuracy in Attack but does not stop the shot.
    mBlocked = mTarget->ShotCheckTo(centre) != 2 ? 1 : 0;

    // The timer gains 100 a second, so a phase lasts about one second. With an attack time of 40
    // and a start at 7, the shot comes after roughly 0.33 seconds.
    mAttackTimer += dt * 25.0f * 4.0f;
    // Tested before the phase change below, so a long step that passes both limits still fires.
    if (mFired == 0 && mAttackTimer > static_cast<float>(PhaseAttackTime(mPhase)))
    {
        Attack(world);
        mFired = 1;
    }
    if (mAttackTimer >= 100.0f)
    {
        mPhase = static_cast<int16_t>(mPhase == 3 ? 0 : mPhase + 1);
        mAttackTimer = static_cast<float>(RandomInt() % 10);
        // Marking the new phase as fired already skips the shot when its attack time is 0.
        mFired = PhaseAttackTime(mPhase) == 0 ? 1 : 0;
    }
}

void CBuildingAI::Attack(CGameClientObject* world)
{
    if (mTarget == nullptr)
        return;
    CUnitAI& target = *mTarget;
    if (target.IsOutOfAction() || target.IsInReserve())
    {
        mTarget = nullptr;
        return;
    }
    const int count = target.GetTroopCount();
    int alive = 0;
    for (int i = 0; i < count; ++i)
        alive += target.GetTroop(i)->GetHitPoints() > 0 ? 1 : 0;
    // Also covers a unit with no troops, so the modulo below never divides by zero and the search
    // always finds a victim.
    if (alive == 0)
        return;

    // The search starts at a random troop and wraps round: with 5 troops and start 3 the order is
    // 3, 4, 0, 1, 2.
    const int start = static_cast<int>(RandomInt() % static_cast<uint32_t>(count));
    CTroop* victim = nullptr;
    for (int k = 0; k < count && victim == nullptr; ++k)
    {
        CTroop* troop = target.GetTroop((start + k) % count);
        if (troop->GetHitPoints() > 0)
            victim = troop;
    }

    // This draw is used twice: as q for the automatic results and as the attacker's roll.
    const uint32_t r1 = RandomInt() % 50;
    const float q = static_cast<float>(r1) / 50.0f;
    const uint32_t r2 = RandomInt() % 50;

    const UnitStats& stats = target.GetStats();
    float defence = stats.defenseRating + stats.rangedDefenseBonus;
    const CARDDEF& card = target.GetCard();
    // The bonus is a percentage of the base defence rating alone: 20 on a rating of 50 adds 10.
    if ((card.effectFlags & 1u) != 0 && (card.targetFlags & (0x10u | 0x2000u)) != 0)
        defence += static_cast<float>(card.buildingDefenseBonus) * stats.defenseRating * 0.01f;
    const float rating = static_cast<float>(mAiStats.AttackRating);
    const float modifier = mBlocked != 0 ? -0.25f * rating : 0.0f;

    bool hit;
    // Draws 0 to 4 always miss and 45 to 49 always hit. Between them, rating 40 when blocked (-10)
    // with a draw of 20 gives 50, so against defence 30 the second draw must be below 20.
    if (q < 0.1f)
        hit = false;
    else if (q >= 0.9f)
        hit = true;
    else
        hit = static_cast<float>(r2) + defence < rating + modifier + static_cast<float>(r1);

    // Bounds in either order; equal bounds give that value.
    float damage = static_cast<float>(mAiStats.MinDamage) +
                   static_cast<float>(mAiStats.MaxDamage - static_cast<int64_t>(mAiStats.MinDamage)) * UnitDraw();
    // Called for misses too, so the scripts can overturn the roll either way.
    hit = DoDamage(damage, hit, target, world);
    if (!hit)
        return;
    // The fraction is dropped and the sign turned: 12.9 is passed as -12. Damage applies at once,
    // not when the projectile arrives.
    victim->TakeDamage(-static_cast<int32_t>(std::trunc(damage)));
    Launch(target, world);
}

bool CBuildingAI::DoDamage(float& damage, bool hit, CUnitAI& target, CGameClientObject* world)
{
    if (world != nullptr && world->GetLinks().mScripts != nullptr)
        return world->GetLinks().mScripts->BuildingDamage(*this, damage, hit, target);
    return hit;
}

void CBuildingAI::Launch(const CUnitAI& target, CGameClientObject* world) const
{
    const BuildingStats* stats = Stats();
    const float heightValue = stats != nullptr ? static_cast<float>(stats->launchHeight) : 0.0f;
    const float footprint = stats != nullptr && stats->footprint > 0 ? stats->footprint : 1.0f;
    // The scatter disc of the launch point: the model's size is the display's; the footprint
    // area stands in for it so the simulation needs no model.
    const float size = footprint * footprint * 1000.0f * 1000.0f;

    float from[3];
    BuildingCentre(*mGameBuilding, from);
    const float angle = kTwoPi * UnitDraw();
    // The square root spreads points evenly over the disc instead of crowding its middle. For
    // footprint 2 the radius reaches 200 world units.
    const float radius = std::sqrt(size * UnitDraw() * 0.01f);
    from[0] += std::cos(angle) * radius;
    from[1] += std::sin(angle) * radius;
    CMap* map = world != nullptr ? &world->GetMap() : nullptr;
    from[2] = 0.0f;
    if (map != nullptr)
        map->GetHeightAt(from);
    from[2] += heightValue * kLaunchHeightScale;

    float to[3] = {target.GetPosition()[0], target.GetPosition()[1], 0.0f};
    if (map != nullptr)
        map->GetHeightAt(to);
    if (target.IsFlying())
        to[2] += target.GetStats().heightAboveGround * 100.0f;
    to[2] += target.GetCard().gfCost * kLaunchHeightScale;

    IBattleDisplayLink* display = world != nullptr ? world->GetLinks().mDisplay : nullptr;
    if (display == nullptr)
        return;
    const CARDDEF* launchCard = CUnitAI::FindCard(4, false);
    // A missing card skips only this event; the projectile is still launched.
    if (launchCard != nullptr)
        display->TriggerEvent(static_cast<int16_t>(launchCard->projectileEvent), from, nullptr, launchCard->Type, 0);
    display->LaunchProjectile(from, to, mProjectileKind, mLaunchAngle, 0.0f, mArcCoefficient, nullptr, 0);
}

void CBuildingAI::PlotTrajectory(const CUnitAI& unit, DebugLineStrip& strip, CGameClientObject* world) const
{
    if (!LineOfSightShown() || mGameBuilding == nullptr)
        return;
    if (unit.GetTeam() == static_cast<int32_t>(mGameBuilding->TEAMID))
        return;
    float from[3];
    BuildingCentre(*mGameBuilding, from);
    float to[3] = {unit.GetPosition()[0], unit.GetPosition()[1], 0.0f};
    const float reach = std::hypot(to[0] - from[0], to[1] - from[1]);
    // Range counts in steps of 100 world units, measured flat: 30 reaches 3000 units, or three map
    // cells.
    if (reach > static_cast<float>(mAiStats.AttackRange) * 100.0f)
        return;

    const BuildingStats* stats = Stats();
    const float heightValue = stats != nullptr ? static_cast<float>(stats->launchHeight) : 0.0f;
    CMap* map = world != nullptr ? &world->GetMap() : nullptr;
    if (map != nullptr)
    {
        map->GetHeightAt(from);
        map->GetHeightAt(to);
    }
    from[2] += heightValue * kLaunchHeightScale;
    to[2] += unit.ShotHeight();

    CProjectileArc arc;
    arc.mCurvature = mArcCoefficient;
    arc.Setup(from, to, mLaunchAngle);
    // The unit's check back along the line: the colour says whether the unit can answer.
    UnitShotArc checked;
    const int shot = unit.ShotCheck(from, to, checked);
    ResetLineOfSightStrip(strip, shot);
    // One point per 100 units of flat distance; the arc gives offsets from the launch point, hence
    // the addition.
    for (float t = 0.0f; t <= reach; t += 100.0f)
    {
        float offset[3];
        arc.GetPoint(t, offset);
        for (int i = 0; i < 3; ++i)
            strip.mPoints.push_back(from[i] + offset[i]);
    }
}
