#include "source/graphics/CBuildingDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Structure/WGameObject.h"
#include "source/game/CBuilding.h"
#include "source/game/WorldPositions.h"

#include <algorithm>

void CBuildingDisplay::Setup()
{
    mBuildings.clear();
}

void CBuildingDisplay::Shutdown()
{
    mBuildings.clear();
}

WGameObject* CBuildingDisplay::CreateBuilding(const BuildingDisplaySetUp& setUp, bool placed)
{
    float position[3] = {};
    GetBuildingWorldPosition(setUp.cellX, setUp.cellY, GetBuildingFootprint(setUp.footprintType), position);
    auto* object = new WGameObject();
    object->SetPosition(position);
    object->SetOrientationEuler(0.0f, 0.0f, static_cast<float>(setUp.rotation) * 90.0f);
    if (placed)
        mInWorld.insert(object);
    BuildingDisplayInfo& record = mBuildings.emplace_back();
    record.mGraphic = object;
    record.mType = static_cast<uint8_t>(setUp.type);
    return object;
}

bool CBuildingDisplay::RemoveBuilding(WGameObject* model)
{
    const auto found = std::find_if(mBuildings.rbegin(), mBuildings.rend(),
                                    [model](const BuildingDisplayInfo& record) { return record.mGraphic == model; });
    if (!model || found == mBuildings.rend())
        return false;
    mBuildings.erase(std::next(found).base());
    DeleteObject(model);
    return true;
}

WGameObject* CBuildingDisplay::CreateFactionFlag(int32_t, uint32_t)
{
    if (!mFlagsLogged)
        LogMessage("Building flags and troop markers not built yet\n");
    mFlagsLogged = true;
    return nullptr;
}

void CBuildingDisplay::MakeTroopMarker(WGameObject*, int32_t)
{
    CreateFactionFlag(-1, 0);
}

bool CBuildingDisplay::IsInWorld(const WGameObject* object) const
{
    return mInWorld.contains(object);
}

void CBuildingDisplay::SetInWorld(WGameObject* object, bool inWorld)
{
    if (!object)
        return;
    if (inWorld)
        mInWorld.insert(object);
    else
        mInWorld.erase(object);
}

void CBuildingDisplay::DeleteObject(WGameObject* object)
{
    mInWorld.erase(object);
    delete object;
}

void CBuildingDisplay::SetEntryFlag(WGameObject* model, WGameObject* flag)
{
    if (BuildingDisplayInfo* record = FindBuilding(model))
        record->mFlag = flag;
}

void CBuildingDisplay::SetEntryMarker(WGameObject* model, WGameObject* marker, int32_t count)
{
    if (BuildingDisplayInfo* record = FindBuilding(model))
    {
        record->mMarker = marker;
        record->mMarkerCount = count;
    }
}

BuildingDisplayInfo* CBuildingDisplay::FindBuilding(const WGameObject* graphic)
{
    const auto found = std::find_if(mBuildings.begin(), mBuildings.end(),
                                    [graphic](const BuildingDisplayInfo& record) { return record.mGraphic == graphic; });
    return found == mBuildings.end() ? nullptr : &*found;
}
