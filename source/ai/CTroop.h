#pragma once
// One soldier of a battle unit (CUnitAI). The troop walks to the slot its unit's formation gives
// it, faces and strikes its targets on a four-phase attack rhythm, prepares and fires visible
// shots, and plays its animations and sounds through its unit's display seam. Hit points and
// deaths are decided by the battle server; the troop only shows them.
//
// Positions are in world units (1000 a map cell), heights too; facings in degrees. Every random
// draw goes through the program's one generator. The unit creates, owns and deletes its troops;
// everything a troop points at (unit, targets, building) is borrowed. Main thread only.

#include <cstdint>
#include <vector>

class CUnitAI;
struct CARDDEF;
struct BUILDING;
struct UnitStats;

// Attack modes of a troop.
enum TroopAttackMode : int32_t
{
    kTroopAttackNone = 0,
    kTroopAttackGround = 1,      // a ground point
    kTroopAttackRangedTroops = 2,
    kTroopAttackMeleeTroops = 3,
    kTroopAttackRangedBuilding = 4,
    kTroopAttackMeleeBuilding = 5,
    kTroopAttackBuilding6 = 6,   // handled like 4
    kTroopAttackBuilding7 = 7,   // handled like 4
    kTroopAttackStopped = 8,
    kTroopAttackPoint = 9,       // ranged or melee by the card
};

// Animation numbers of the unit display.
enum TroopAnimation : int32_t
{
    kTroopAnimDeath = 30,
    kTroopAnimIdle = 31,
    kTroopAnimWalk = 32,
    kTroopAnimIdlePose = 33,
    kTroopAnimRun = 34,
    kTroopAnimUse = 41,
    kTroopAnimStrike = 50,
    kTroopAnimDeathBlowback = 131,
    kTroopAnimRevive = 135,
};

class CTroop
{
public:
    // A dead troop is parked here once its fade has ended.
    static constexpr float kRemovedPosition = -100000.0f;
    // Below this distance to its slot a troop walks at 1.4 × its speed, else at 2 ×.
    static constexpr float kNearSlotDistance = 304.8f;

    // Hit points = the unit's per-troop maximum; scale = the card's model scale; attack timer a
    // random 0..19; held; no display; troop id = the unit's troop count so far; then stops
    // attacking.
    explicit CTroop(CUnitAI* unit);
    CTroop(const CTroop&) = delete;
    CTroop& operator=(const CTroop&) = delete;

    const CARDDEF& GetCard() const;
    const UnitStats& GetUnitStats() const;
    CUnitAI* GetUnit() const { return mUnit; }

    // Position (x, y); height = the map's ground there + the card's height value × 100 + offset.
    void SetPosition(float x, float y, float heightOffset);
    // The formation's wish: where to walk, the two kept slot values and the walk speed.
    void SetSlotTarget(const float* destination, int32_t slotA, int32_t slotB, float speed);
    // Marks the slot reached (the slot smoothing snapped onto it).
    void SetSettled(bool settled) { mSettled = settled; }
    bool IsSettled() const { return mSettled; }

    // The server's word that this troop died; a troop already dead (hit points below 1) stays.
    void Die(CTroop* killer);
    // Back to full hit points on its slot, animation 135.
    void Revive();
    // Grows or shrinks the model to scale × factor over `seconds`.
    void StartResize(float factor, float seconds);

    void AttackPoint(const float* point);
    void Stop();
    // The troop's damage operation (amount negative for damage). Hit points belong to the
    // server's commands, so it changes nothing and reports no death; the amount is kept.
    void TakeDamage(int32_t amount) { mLastDamage = amount; }
    int32_t GetLastDamage() const { return mLastDamage; }
    void AttackBuilding(BUILDING* building);
    // The troops to attack: the list up to its first null entry, in place of the last list.
    void AttackTroops(const std::vector<CTroop*>& troops);
    void StopAttacking(bool playIdle);
    bool HasNoTargets() const { return mTargetTroops.empty(); }
    // The death fade has ended and the troop is off the map.
    bool IsFinished() const { return mRemoved != 0; }
    void SetIdlePose(uint8_t on);
    void SetHold(bool hold) { mHold = hold ? 1 : 0; }

    // Display effects of the troop's graphic (value = the card type).
    void ShowUseEffect(int32_t value);        // event 3002 with animation 41
    void ShowLaunchEffect();                  // event 3070
    void ShowEffect3072(int32_t value);       // event 3072
    void ShowEntryEffectOnce();               // event 3402, once per troop
    void ShowEffectEnd(int32_t effectId, int32_t count); // pass-through of two values

    // One frame of the troop: death fade, resize, attack cycle, walk.
    void Tick(float dt);

    // Adds a random point of a disc of area `area` (radius √(u · area)) and a random height
    // u · heightRange to point (x, y, z).
    static void RandomOffset(float* point, float area, float heightRange);

    const float* GetPosition() const { return mPosition; }
    float GetFacing() const { return mFacing; }
    int32_t GetHitPoints() const { return mHitPoints; }
    // The server's count; dying is Die's.
    void SetHitPoints(int32_t value) { mHitPoints = value; }
    int32_t GetMaxHitPoints() const { return mMaxHitPoints; }
    void SetMaxHitPoints(int32_t value) { mMaxHitPoints = value; }
    bool IsAlive() const { return mHitPoints > 0; }
    bool IsDead() const { return mDead != 0; }
    int32_t GetAttackMode() const { return mAttackMode; }
    int32_t GetAttackPhase() const { return mAttackPhase; }
    float GetAttackTimer() const { return mAttackTimer; }
    float GetDeathTimer() const { return mDeathTimer; }
    const float* GetSlotDestination() const { return mSlotDest; }
    float GetWalkSpeed() const { return mWalkSpeed; }
    const std::vector<CTroop*>& GetTargetTroops() const { return mTargetTroops; }
    BUILDING* GetTargetBuilding() const { return mTargetBuilding; }
    const float* GetAttackPoint() const { return mAttackPoint; }
    CTroop* GetKiller() const { return mKiller; }
    int32_t GetKillCount() const { return mKillCount; }
    void AddKill() { ++mKillCount; }
    int32_t GetTroopId() const { return mTroopId; }
    int16_t GetDisplayTroop() const { return mDisplayTroop; }
    int32_t GetDisplay() const { return mDisplay; }
    // The unit's display handle and this troop's index in it.
    void SetDisplay(int32_t handle, int16_t troopIndex);
    bool IsHeld() const { return mHold != 0; }
    uint8_t GetIdlePose() const { return mIdlePose; }
    bool IsShotPending() const { return mShotPending != 0; }
    const float* GetShotTarget() const { return mShotTarget; }
    float GetScale() const { return mScale; }
    bool IsResizing() const { return mResizing != 0; }
    bool WasMoving() const { return mWasMoving != 0; }

private:
    void DeathFade(float dt);
    void ResizeStep(float dt);
    void AttackCycle(float dt);
    void WalkStep(float dt);
    void RangedStrike();
    void MeleeStrike();
    void HitCheck();
    void PrepareShot(const float* target);
    void FireShot();
    void ResetAttackTimer();
    void PlayAnimation(int32_t animation);
    float GroundHeight(float x, float y) const;

    BUILDING* mTargetBuilding = nullptr;     // attack modes 4 to 7
    std::vector<CTroop*> mTargetTroops;      // attack modes 2 and 3
    int32_t mLastDamage = 0;                 // last amount handed to TakeDamage
    float mAttackPoint[2] = {};              // modes 1, 4 to 7, 9
    float mPosition[3] = {};                 // x, y, height
    float mFacing = 0.0f;                    // degrees
    uint8_t mWasMoving = 0;                  // controls the idle animation
    float mSlotDest[2] = {};                 // where the formation wants the troop
    int32_t mSlotData[2] = {};               // kept with the destination
    float mWalkSpeed = 0.0f;                 // world units per second; 0: does not walk
    float mAttackTimer = 0.0f;               // 0 to 100
    float mDeathTimer = 0.0f;                // seconds
    int32_t mHitPoints = 0;                  // 0 or less: dead
    int32_t mMaxHitPoints = 0;
    int32_t mDead = 0;
    CTroop* mKiller = nullptr;
    int32_t mAttackPhase = 0;                // 0 to 3
    uint8_t mFired = 0;                      // this phase's strike made
    int32_t mAttackMode = kTroopAttackNone;
    int32_t mDisplay = -1;                   // the unit's display handle
    int16_t mDisplayTroop = 0;               // index in the unit display
    int32_t mTroopId = 0;                    // the unit's troop count at creation
    uint8_t mHold = 1;                       // set: the troop does not attack
    uint8_t mEffectShown = 0;                // 3402 played
    uint8_t mRemoved = 0;                    // fade ended, off the map
    uint8_t mIdlePose = 0;
    int32_t mIdlePoseCount = 1;              // ticks since the pose was set; 1 when cleared
    CUnitAI* mUnit = nullptr;
    float mScale = 1.0f;                     // target model scale
    float mResizeTime = 0.0f;                // seconds left of a size change
    uint8_t mResizing = 0;
    float mShotDelay = -1.0f;                // seconds; −1 none
    float mShotTarget[3] = {};
    uint8_t mShotPending = 0;
    bool mSettled = false;                   // slot smoothing reached the target
    int32_t mKillCount = 0;                  // kills credited to this troop (server deaths)
};
