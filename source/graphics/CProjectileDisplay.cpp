/*
 * Flies projectiles from fixed pools of reusable slots, one pool for each row of the table below.
 * LaunchProjectile claims a free slot and computes its arc, Update advances the active slots each
 * frame, and Land raises the impact event and frees the slot. World objects are made on a slot's
 * first launch and then kept, parked out of the way between flights. The slots of a pool share one
 * model, which the pool owns, so objects have to go before it does.
 */
#include "source/graphics/CProjectileDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WQuat.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/BattleLinks.h"
#include "source/game/CVeskGame.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"

#include <cmath>
#include <numbers>

namespace
{
struct PoolSpec
{
    int32_t mFirstType;
    int32_t mLastType;
    int mSlots;
    const char* mModel;
    int32_t mTrail;
    int32_t mImpactKind;
    bool mHiddenModel;   // the rock copies that carry only a trail
};

// The constructor pairs row i with mPools[i], so rows and pools must agree in number and order.
// The last row serves two types, 3062 and 3063.
constexpr PoolSpec kPools[] = {
    {3052, 3052, 256, "characters/weapons/arrow.glb", 0, 3052, false},
    {3053, 3053, 256, "characters/weapons/spear_b_02.glb", 0, 3053, false},
    {3054, 3054, 256, "characters/weapons/giantspear.glb", 0, 3053, false},
    {3055, 3055, 128, "characters/weapons/bottle_02.glb", 0, 3055, false},
    {3056, 3056, 64, "characters/weapons/rock_01.glb", 0, 3056, false},
    {3057, 3057, 64, "characters/weapons/rock_fire_01.glb", 3057, 3056, false},
    {3058, 3058, 64, "characters/weapons/arrow_big.glb", 0, 3058, false},
    {3059, 3059, 256, "characters/weapons/rocket.glb", 0, 3059, false},
    {3060, 3060, 256, "characters/weapons/rock_01.glb", 3060, 3052, true},
    {3061, 3061, 256, "characters/weapons/rock_01.glb", 3060, 3052, true},
    {3062, 3063, 256, "characters/weapons/rock_01.glb", 3060, 3052, true},
};
static_assert(std::size(kPools) == 11);

constexpr uint32_t kWhiteColour = 0xFFFFFFFFu;
constexpr float kCellSize = 1000.0f;   // world units a map cell
} // namespace

// Sizes every pool up front and creates no world objects yet. If a model fails to load, its slots
// are still made and hold a null model.
CProjectileDisplay::CProjectileDisplay()
{
    for (size_t i = 0; i < mPools.size(); ++i)
    {
        const PoolSpec& spec = kPools[i];
        Pool& pool = mPools[i];
        pool.mModel = WGraphic3D::Create(spec.mModel, 1.0f);
        WASSERT_TEXT(pool.mModel != nullptr, "*graphic != NULL");
        if (pool.mModel)
        {
            pool.mModel->SetAllMaterialsDiffuse(kWhiteColour);
            pool.mModel->SetVisible(!spec.mHiddenModel);
        }
        pool.mSlots.resize(static_cast<size_t>(spec.mSlots));
        for (ProjectileSlot& slot : pool.mSlots)
        {
            slot.mModel = pool.mModel;
            slot.mTrail = spec.mTrail;
            slot.mImpactKind = spec.mImpactKind;
        }
    }
}

CProjectileDisplay::~CProjectileDisplay()
{
    for (Pool& pool : mPools)
    {
        // The objects borrow the pool's model: they leave the world before it goes. A world that
        // went first took them with it.
        for (ProjectileSlot& slot : pool.mSlots)
            if (slot.mObject && gWorld && gWorld->HasSubObject(slot.mObject))
            {
                gWorld->RemoveSubObject(slot.mObject);
                delete slot.mObject;
            }
        delete pool.mModel;
    }
}

// Ranges include both ends: type 3063 gives pool 10, type 3064 gives -1.
int CProjectileDisplay::FindPool(int32_t type)
{
    for (size_t i = 0; i < std::size(kPools); ++i)
        if (type >= kPools[i].mFirstType && type <= kPools[i].mLastType)
            return static_cast<int>(i);
    return -1;
}

int CProjectileDisplay::GetActiveCount(int pool) const
{
    if (pool < 0 || pool >= static_cast<int>(mPools.size()))
        return 0;
    int count = 0;
    for (const ProjectileSlot& slot : mPools[static_cast<size_t>(pool)].mSlots)
        count += slot.mActive;
    return count;
}

const ProjectileSlot* CProjectileDisplay::GetSlot(int pool, int index) const
{
    if (pool < 0 || pool >= static_cast<int>(mPools.size()))
        return nullptr;
    const std::vector<ProjectileSlot>& slots = mPools[static_cast<size_t>(pool)].mSlots;
    if (index < 0 || index >= static_cast<int>(slots.size()))
        return nullptr;
    return &slots[static_cast<size_t>(index)];
}

// Returns false for an unknown type, without a world, or when the pool is full; pools do not grow,
// so a 65th rock of type 3056 is refused while 64 are in flight. The building pointer is kept and
// read during flight, so it has to stay valid until landing. The delay should be 0 or more, as
// Advance shows the object only when a delay runs out.
bool CProjectileDisplay::LaunchProjectile(const float* start, const float* target, int32_t type, float speed,
                                          float delay, float curvature, const BUILDING* targetBuilding,
                                          int32_t effectValue)
{
    const int pool = FindPool(type);
    if (pool < 0)
    {
        LogMessage("Unknown Projectile Type\n");
        WASSERT_TEXT(false, "0");
        return false;
    }
    if (!gWorld)
        return false;
    ProjectileSlot* slot = nullptr;
    for (ProjectileSlot& candidate : mPools[static_cast<size_t>(pool)].mSlots)
        if (!candidate.mActive)
        {
            slot = &candidate;
            break;
        }
    if (!slot)
        return false;

    for (int i = 0; i < 3; ++i)
        slot->mTarget[i] = target[i];
    // Has to come before Setup, which reads the curvature to find the launch slope and flight
    // time.
    slot->mArc.mCurvature = curvature;
    slot->mTargetBuilding = targetBuilding;
    slot->mArc.Setup(start, target, speed * kProjectileSpeedScale);
    slot->mTimeLeft = slot->mArc.mFlightTime;
    slot->mEffectValue = effectValue;
    slot->mDelay = delay;
    if (!slot->mObject)
    {
        slot->mObject = new WGameObject;
        slot->mObject->SetModel(slot->mModel, false);
        gWorld->AddSubObject(slot->mObject);
    }
    // A reused object may still be visible from its last flight. Hiding it tells Advance that it
    // has yet to appear.
    slot->mObject->SetVisible(false);
    slot->mObject->SetPosition(start);
    // Sets a starting pose from the climb angle: a level launch gives 90 degrees, a 45 degree one
    // 135. Advance replaces it as soon as the object moves.
    const float launchAngle = std::atan2(slot->mArc.mVerticalSpeed, slot->mArc.mHorizontalSpeed);
    WQuat orientation;
    QuatFromAxisAngle(orientation, 0.0f, 0.0f, 1.0f, launchAngle + std::numbers::pi_v<float> / 2.0f);
    slot->mObject->SetOrientation(orientation);
    if (type == kBurningRockType)
        slot->mObject->TriggerEventHere2(kProjectileTrailEvent, kBurningTrailValue, -1);
    slot->mActive = 1;
    return true;
}

// While the game is loading or there is no world, flights and delays stand still and resume where
// they were.
void CProjectileDisplay::Update()
{
    if (!gWorld || IsLoading())
        return;
    for (Pool& pool : mPools)
        for (ProjectileSlot& slot : pool.mSlots)
            if (slot.mActive)
                Advance(slot, gFrameDeltaSeconds);
}

void CProjectileDisplay::Advance(ProjectileSlot& slot, float frameTime)
{
    // Taken before the subtraction, so it is true on the step in which the delay runs out,
    // including a delay of 0. If the delay lands exactly on 0 it is true again on the next step,
    // and the visibility check then keeps the effect from being triggered twice.
    const bool waiting = slot.mDelay >= 0.0f;
    slot.mDelay -= frameTime;
    if (slot.mDelay > 0.0f)
        return;
    if (waiting && !slot.mObject->IsVisible())
    {
        if (slot.mEffectValue != kNoProjectileEffect)
            slot.mObject->TriggerEventHere2(kProjectileTrailEvent, slot.mEffectValue, -1);
        slot.mObject->SetVisible(true);
    }

    slot.mTimeLeft -= frameTime;
    // Horizontal speed is constant, so distance is elapsed time times speed: 0.5 s at 10000 units
    // a second gives 5000. An arc that lands at once has flight time 0, goes straight to the
    // target and arrives on this same step.
    const float s = (slot.mArc.mFlightTime - slot.mTimeLeft) * slot.mArc.mHorizontalSpeed;
    float offset[3];
    slot.mArc.GetPoint(s, offset);
    const float* old = slot.mObject->GetPosition();
    float motion[3];
    float position[3];
    for (int i = 0; i < 3; ++i)
    {
        position[i] = slot.mArc.mStart[i] + offset[i];
        // Worked out before SetPosition, since old is a pointer to the position and not a copy.
        motion[i] = position[i] - old[i];
    }
    slot.mObject->SetPosition(position);
    const float length = std::sqrt(motion[0] * motion[0] + motion[1] * motion[1] + motion[2] * motion[2]);
    // Without movement there is no direction to turn to, so the old orientation stays and nothing
    // is divided by zero.
    if (length > 0.0f)
    {
        for (float& value : motion)
            value /= length;
        // The direction the model is taken to point when unrotated; the rotation carries it onto
        // the line of flight.
        const float down[3] = {0.0f, -1.0f, 0.0f};
        WQuat orientation;
        QuatRotationBetween(orientation, down, motion);
        slot.mObject->SetOrientation(orientation);
    }
    if (HasArrived(slot, position))
        Land(slot, slot.mTargetBuilding ? kProjectileBuildingImpactEvent : kProjectileGroundImpactEvent);
}

// Running out of time is tested first, so a flight ends even when the building has no stats or
// there is no map. A projectile aimed at a building ignores the ground.
bool CProjectileDisplay::HasArrived(const ProjectileSlot& slot, const float* position) const
{
    if (slot.mTimeLeft < 0.0f)
        return true;
    if (slot.mTargetBuilding)
    {
        const BuildingTypeInfo* info =
            gBuildingManager ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(slot.mTargetBuilding->TYPE & 0xFF))
                             : nullptr;
        const BuildingStats* stats = info ? gBuildingManager->GetTypeStats(info) : nullptr;
        if (!stats)
            return false;
        const float dx = static_cast<float>(slot.mTargetBuilding->POSX) * kCellSize - position[0];
        const float dy = static_cast<float>(slot.mTargetBuilding->POSY) * kCellSize - position[1];
        // Only horizontal distance counts, in cells: a footprint of 4 is hit within 2 cells, 2000
        // world units, of the building's position.
        return std::sqrt(dx * dx + dy * dy) / kCellSize <= static_cast<float>(stats->footprint / 2);
    }
    if (!gMap)
        return false;
    float ground[3] = {position[0], position[1], position[2]};
    return position[2] < gMap->GetHeightAt(ground) - kProjectileBelowGround;
}

void CProjectileDisplay::Land(ProjectileSlot& slot, int16_t event)
{
    WQuat orientation;
    slot.mObject->GetOrientation(orientation);
    // Raised before the object is parked, because the event takes its position and orientation
    // from the object.
    WEventMap::TriggerEvent(event, slot.mObject->GetPosition(), &orientation, slot.mImpactKind, -1);
    slot.mActive = 0;
    const float* at = slot.mObject->GetPosition();
    // Moves the object away but leaves it in the world, ready for the slot's next launch.
    slot.mObject->SetPositionXYZ(at[0], at[1], kProjectileParkedHeight);
    slot.mObject->StopAllParticleSystems();
}
