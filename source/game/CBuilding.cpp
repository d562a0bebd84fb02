/*
 * Keeps a building's record and its display objects in step, with gBuildingDisplayLink making and
 * removing the objects. The model comes first: the flag and troop marker take their position from
 * it, so without a model neither is made. UpdateUnitModel records the flag's army, and
 * UpdateTroopDisplay reads it to leave out a marker for that same army, so the flag should be
 * updated before the troops. Type stats come from gBuildingManager and fall back to defaults when
 * unknown.
 */
#include "source/game/CBuilding.h"

#include "source/game/CBuildingDisplayLink.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CBuildingManager.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObject.h"

CBuildingDisplayLink* gBuildingDisplayLink = nullptr;

const BuildingStats* GetBuildingTypeStats(int32_t type)
{
    // The range is tested before the cast because a type such as 300 would otherwise wrap to 44
    // and fetch another type's stats.
    if (!gBuildingManager || type < 0 || type > INT8_MAX)
        return nullptr;
    return gBuildingManager->GetTypeStats(gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)));
}

float GetBuildingFullHitPoints(int32_t type)
{
    const BuildingStats* stats = GetBuildingTypeStats(type);
    return stats ? static_cast<float>(stats->fullHitPoints) : 0.0f;
}

int GetBuildingFootprint(int32_t type)
{
    const BuildingStats* stats = GetBuildingTypeStats(type);
    return stats ? stats->footprint : 1;
}

bool CBuilding::CreateGameObject(uint32_t variantMask, bool allowConstruction, bool placed)
{
    if (mInfo.type == kNoBuilding)
        return false;
    if (!gBuildingDisplayLink)
    {
        static bool logged = false;
        if (!logged)
            LogMessage("Building display not built yet\n");
        logged = true;
        return false;
    }
    BuildingDisplaySetUp setUp;
    setUp.cellX = mInfo.cellX;
    setUp.cellY = mInfo.cellY;
    setUp.type = mInfo.type;
    setUp.footprintType = mInfo.type;
    setUp.rotation = mInfo.Rotation();
    setUp.variantMask = variantMask;
    // Only the shown type changes; footprintType keeps the real one. With unknown stats the full
    // value is 0, so the building shows its own type unless its hit points are negative.
    if (allowConstruction && mInfo.hitPoints < GetBuildingFullHitPoints(mInfo.type))
        setUp.type = GetVariantType(mInfo.type);
    // The checks that can refuse come before this, so a refusal keeps the old model. From here on
    // it is gone, and a null from CreateBuilding leaves the building without one.
    if (mGameObject)
        ReleaseGameObject();
    mGameObject = gBuildingDisplayLink->CreateBuilding(setUp, placed);
    if (!mGameObject)
        return false;
    // Back to the "none" values, so the next updates build a flag and marker for the new model
    // instead of taking them as already shown.
    mFlag = nullptr;
    mTroopMarker = nullptr;
    mFlagArmy = -1;
    mFlagShown = false;
    mMarkerArmy = -1;
    mShownCount = -1;
    return true;
}

void CBuilding::ReleaseGameObject()
{
    if (mGameObject)
    {
        // True means the display had an entry and has dealt with the model; deleting it here as
        // well would free it twice.
        const bool displayHeld = gBuildingDisplayLink && gBuildingDisplayLink->RemoveBuilding(mGameObject);
        if (!displayHeld)
            delete mGameObject;
    }
    mGameObject = nullptr;
    mFlag = nullptr;
    mTroopMarker = nullptr;
    StopParticles();
}

// Goes back a single step: 23 gives 20, not 20's own stage 17.
int32_t CBuilding::GetVariantType(int32_t type)
{
    switch (type)
    {
    case 2: return 1;
    case 3: return 2;
    case 20: return 17;
    case 21: return 18;
    case 22: return 19;
    case 23: return 20;
    case 24: return 21;
    case 25: return 22;
    case 26:
    case 27: return 23;
    case 29: return 28;
    case 30: return 29;
    case 35:
    case 37: return 24;
    case 36:
    case 38: return 25;
    default: return 33;
    }
}

bool CBuilding::IsTypeFlagA() const
{
    return CBuildingManager::IsGroupedType(mInfo.type);
}

bool CBuilding::IsTypeFlagB() const
{
    return CBuildingManager::IsType28To31(mInfo.type);
}

void CBuilding::TurnModel(int r)
{
    if (mGameObject)
        mGameObject->SetOrientationEuler(0.0f, 0.0f, static_cast<float>(r) * 90.0f);
}

void CBuilding::SetRotation(int r)
{
    // Only the low three bits hold the rotation; the other flag bits are kept. A rotation of 5 is
    // stored as 5 but turns the model 450 degrees, which looks the same as 1.
    mInfo.flags = static_cast<uint8_t>((mInfo.flags & ~7) | (r & 7));
    TurnModel(r);
}

void CBuilding::Rotate(int step)
{
    WASSERT_TEXT(mGameObject != nullptr, "mGameObject != NULL");
    // Rotation 1 with step 1 gives 0, which becomes 4. Each correction runs once, so from a
    // rotation of 1 to 5 the step must lie between -4 and 4 to end in that range.
    int r = mInfo.Rotation() - step;
    if (r <= 0)
        r += 4;
    if (r > 5)
        r -= 4;
    SetRotation(r);
}

// The record keeps one byte per coordinate while the model is placed from the full values, so both
// must be 0 to 255 to agree.
void CBuilding::SetCell(int x, int y)
{
    mInfo.cellX = static_cast<uint8_t>(x);
    mInfo.cellY = static_cast<uint8_t>(y);
    if (mGameObject)
        mGameObject->SetPositionXYZ(1000.0f * static_cast<float>(x), 1000.0f * static_cast<float>(y), 0.0f);
}

namespace
{
bool FlagsHidden()
{
    return gGameSettings && gGameSettings->mHideFlags;
}
} // namespace

bool CBuilding::GetTopPosition(float* outPoint) const
{
    if (!mGameObject)
        return false;
    mGameObject->GetPosition(outPoint);
    const BuildingStats* stats = GetBuildingTypeStats(mInfo.type);
    // A launchHeight of 3 raises the point by 300; unknown stats leave it at the model's own
    // position.
    outPoint[2] += 100.0f * static_cast<float>(stats ? stats->launchHeight : 0);
    return true;
}

void CBuilding::UpdateUnitModel(int32_t army, bool show, uint32_t factionFlags)
{
    if (FlagsHidden() || !gBuildingDisplayLink)
        return;
    CBuildingDisplayLink& display = *gBuildingDisplayLink;
    // Hiding keeps the flag object and its army, so showing the same army again needs no new flag.
    if (!show)
    {
        if (mFlag && mFlagShown)
            display.SetInWorld(mFlag, false);
        mFlagShown = false;
        return;
    }
    if (mFlag && army == mFlagArmy)
    {
        if (!display.IsInWorld(mFlag))
            display.SetInWorld(mFlag, true);
        mFlagShown = true;
        return;
    }
    // The exchange clears the member before the delete runs, so it never refers to a deleted
    // object.
    if (mFlag)
        display.DeleteObject(std::exchange(mFlag, nullptr));
    float top[3];
    mFlag = GetTopPosition(top) ? display.CreateFactionFlag(army, factionFlags) : nullptr;
    if (mFlag)
    {
        mFlag->SetPosition(top);
        display.SetInWorld(mFlag, true);
    }
    mFlagArmy = army;
    mFlagShown = mFlag != nullptr;
    // Passed on even when null, so the display's entry does not keep the flag deleted above.
    if (mGameObject)
        display.SetEntryFlag(mGameObject, mFlag);
}

// Uses the display without testing it, so the caller must have done so, as UpdateTroopDisplay
// does.
void CBuilding::DropTroopMarker()
{
    if (mTroopMarker)
        gBuildingDisplayLink->DeleteObject(std::exchange(mTroopMarker, nullptr));
    if (mGameObject)
        gBuildingDisplayLink->SetEntryMarker(mGameObject, nullptr, 0);
    mMarkerArmy = -1;
    mShownCount = -1;
}

void CBuilding::UpdateTroopDisplay(int32_t count, int32_t army, uint32_t factionFlags)
{
    // After a count of 5, a count of 0 passes this test and drops the marker, which sets
    // mShownCount to -1; a second 0 then returns here.
    if ((count <= 0 && mShownCount <= 0) || !gBuildingDisplayLink)
        return;
    CBuildingDisplayLink& display = *gBuildingDisplayLink;
    if (count <= 0 || army == mFlagArmy)
    {
        DropTroopMarker();
        return;
    }
    if (army != mMarkerArmy)
    {
        if (mTroopMarker)
            display.DeleteObject(std::exchange(mTroopMarker, nullptr));
        float top[3];
        if (!FlagsHidden() && GetTopPosition(top))
        {
            mTroopMarker = display.CreateFactionFlag(army, factionFlags);
            if (mTroopMarker)
            {
                display.MakeTroopMarker(mTroopMarker, count);
                mTroopMarker->SetPosition(top);
                display.SetInWorld(mTroopMarker, true);
            }
        }
        mMarkerArmy = army;
    }
    else if (mTroopMarker)
    {
        // The same army keeps its marker object and only the count on it changes.
        display.MakeTroopMarker(mTroopMarker, count);
    }
    if (mGameObject)
        display.SetEntryMarker(mGameObject, mTroopMarker, count);
    mShownCount = count;
}
