#pragma once
// The projectile display: flies the visible missiles of a battle along ballistic arcs, turns them
// along their motion and triggers the impact event when they arrive. Fixed pools of slots per
// launch type: nothing is allocated after a slot's first use, and launches beyond a pool's size
// are dropped. The battle mode makes one after its common set-up and deletes it at tear-down;
// its objects live in gWorld. Main thread only.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/graphics/CProjectileArc.h"

#include <array>
#include <cstdint>
#include <vector>

class WGameObject;
class WGraphic3D;
struct BUILDING;

struct ProjectileSlot
{
    WGameObject* mObject = nullptr;          // made on first use
    WGraphic3D* mModel = nullptr;            // shared with the pool
    float mTarget[3] = {0.0f, 0.0f, 0.0f};
    uint8_t mActive = 0;
    int32_t mTrail = 0;
    int32_t mImpactKind = 0;
    int32_t mEffectValue = -1;               // -1: none
    float mDelay = 0.0f;                     // seconds before it shows and moves
    float mTimeLeft = 0.0f;                  // seconds of flight left
    const BUILDING* mTargetBuilding = nullptr;
    CProjectileArc mArc;
};

// Impact events: at the target building, or anywhere else.
constexpr int16_t kProjectileBuildingImpactEvent = 3050;
constexpr int16_t kProjectileGroundImpactEvent = 3051;
// The trail effect attached to a flying projectile; the burning rock's own trail value.
constexpr int16_t kProjectileTrailEvent = 3070;
constexpr int32_t kBurningRockType = 3057;
constexpr int32_t kBurningTrailValue = 107;
constexpr float kProjectileSpeedScale = 100.0f;       // launch speeds are in hundreds a second
constexpr float kProjectileBelowGround = 100.0f;      // this far under the map it has landed
constexpr float kProjectileParkedHeight = -100000.0f; // where spent projectiles wait

class CProjectileDisplay final : public WCycleUpdater
{
public:
    CProjectileDisplay();
    ~CProjectileDisplay() override;

    // Moves every active projectile by the frame time (gFrameDeltaSeconds); nothing without a
    // world or while loading.
    void Update() override;
    // Flies a projectile of the type (3052 to 3063) from `start` to `target`; speed in hundreds
    // of world units a second, delay in seconds. False, with nothing launched, for an unknown
    // type (logged), a full pool or no world.
    bool LaunchProjectile(const float* start, const float* target, int32_t type, float speed, float delay,
                          float curvature, const BUILDING* targetBuilding, int32_t effectValue);

    // The pool a type launches from, or -1.
    static int FindPool(int32_t type);
    int GetActiveCount(int pool) const;
    const ProjectileSlot* GetSlot(int pool, int index) const;

private:
    struct Pool
    {
        std::vector<ProjectileSlot> mSlots;
        WGraphic3D* mModel = nullptr;        // owned
    };

    void Advance(ProjectileSlot& slot, float frameTime);
    bool HasArrived(const ProjectileSlot& slot, const float* position) const;
    void Land(ProjectileSlot& slot, int16_t event);

    std::array<Pool, 11> mPools;
};
