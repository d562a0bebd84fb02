#pragma once
// A building of a nation or a battle: its BuildingInfo record and the display objects that show
// it (model, the owner's flag, a troop marker) with a particle handle for its damage effects.
//
// Held by value in the nation's territory lists, which never move a building while it is in them
// except when a removal moves the last one into the removed one's place. A moved-from building
// refers to no display object and has no particle handle. Main thread only.

#include "source/sharedNetwork/BuildingInfo.h"

#include "corvalib/Particles/WParticleSystem.h"

#include <cstdint>
#include <utility>

class WGameObject;
struct BuildingStats;

class CBuilding
{
public:
    // The particle handle of a building without damage effects.
    static constexpr int32_t kNoParticles = 999;

    CBuilding() = default;
    CBuilding(const CBuilding&) = delete;
    CBuilding& operator=(const CBuilding&) = delete;
    CBuilding(CBuilding&& other) noexcept { TakeFrom(other); }
    CBuilding& operator=(CBuilding&& other) noexcept
    {
        if (this != &other)
        {
            StopParticles();
            TakeFrom(other);
        }
        return *this;
    }
    // Stops the damage effects; the display objects belong to the building display (see
    // ReleaseGameObject).
    virtual ~CBuilding() { StopParticles(); }

    const BuildingInfo& GetInfo() const { return mInfo; }
    BuildingInfo& GetInfo() { return mInfo; }
    void SetInfo(const BuildingInfo& info) { mInfo = info; }
    WGameObject* GetGameObject() const { return mGameObject; }
    WGameObject* GetFlag() const { return mFlag; }
    WGameObject* GetTroopMarker() const { return mTroopMarker; }
    int32_t GetParticleHandle() const { return mParticleHandle; }
    void SetParticleHandle(int32_t handle) { mParticleHandle = handle; }

    // Makes the model through the building display: fails (the old model stays) for a record of
    // kNoBuilding or without a display. With allowConstruction a building below its full hit
    // points shows GetVariantType over its own footprint. Replaces any model it had; the flag and
    // troop marker start again as none.
    bool CreateGameObject(uint32_t variantMask, bool allowConstruction, bool placed);
    // Hands the model to the building display (deleting it here when the display holds no entry
    // for this building), clears it and stops the damage effects.
    void ReleaseGameObject();
    void StopParticles()
    {
        if (mParticleHandle != kNoParticles)
            WParticleSystem::KillEmittersEverywhere(mParticleHandle);
        mParticleHandle = kNoParticles;
    }

    // The type shown while a building of `type` is under construction (33 for types without a
    // stage of their own).
    static int32_t GetVariantType(int32_t type);
    bool IsTypeFlagA() const; // a grouped type
    bool IsTypeFlagB() const; // one of types 28-31
    // Stores the rotation bits and turns the model to r × 90 degrees of yaw.
    void SetRotation(int r);
    // r = rotation − step, brought into 1..5 (the wrap limit is 5: rotation 4, step −1 gives 5).
    void Rotate(int step);
    // Stores the anchor cell and moves the model to (1000·x, 1000·y, 0).
    void SetCell(int x, int y);

    // The owner's flag on top of the building (nothing while HideFlags is on): shown for `army`,
    // made anew when the army changes; hidden without show.
    void UpdateUnitModel(int32_t army, bool show, uint32_t factionFlags);
    // The troop marker above the building: none for a count ≤ 0 or for the army whose flag is
    // shown; made anew when the army changes (not while HideFlags is on).
    void UpdateTroopDisplay(int32_t count, int32_t army, uint32_t factionFlags);

private:
    void TakeFrom(CBuilding& other)
    {
        mInfo = other.mInfo;
        mGameObject = std::exchange(other.mGameObject, nullptr);
        mFlag = std::exchange(other.mFlag, nullptr);
        mTroopMarker = std::exchange(other.mTroopMarker, nullptr);
        mFlagArmy = std::exchange(other.mFlagArmy, -1);
        mParticleHandle = std::exchange(other.mParticleHandle, kNoParticles);
        mFlagShown = std::exchange(other.mFlagShown, false);
        mMarkerArmy = std::exchange(other.mMarkerArmy, -1);
        mShownCount = std::exchange(other.mShownCount, -1);
        mReserved[0] = other.mReserved[0];
        mReserved[1] = other.mReserved[1];
    }
    void TurnModel(int r);
    // The model's position raised by 100 × the type's height value; false without a model.
    bool GetTopPosition(float* outPoint) const;
    void DropTroopMarker();

    BuildingInfo mInfo{};
    WGameObject* mGameObject = nullptr;   // the model; the building display's entry refers to it
    WGameObject* mFlag = nullptr;         // the owner's flag on top, or none
    WGameObject* mTroopMarker = nullptr;  // troop marker with its count, or none
    int32_t mFlagArmy = -1;               // army whose flag is shown; -1 none
    int32_t mParticleHandle = kNoParticles; // damage effects
    bool mFlagShown = false;
    int32_t mMarkerArmy = -1;             // army of the troop marker; -1 none
    int32_t mShownCount = -1;             // troop count shown; -1 none
    int32_t mReserved[2] = {};          // carried, not read
};

// The stat record of a building type from gBuildingManager; null without one or for a type it
// does not know.
const BuildingStats* GetBuildingTypeStats(int32_t type);
// The type's full hit points; 0 when its stats are unknown.
float GetBuildingFullHitPoints(int32_t type);
// The type's footprint side in cells; 1 when its stats are unknown.
int GetBuildingFootprint(int32_t type);
