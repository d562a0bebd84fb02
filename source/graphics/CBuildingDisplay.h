#pragma once
// The map's building objects. Until models are built, each building is a model-less WGameObject
// standing where its model would stand; faction flags and troop markers log once and are not
// made. There is no world object list yet: the display records which objects are in the world.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CBuildingDisplayLink.h"

#include <cstdint>
#include <set>
#include <vector>

struct BuildingDisplayInfo
{
    WGameObject* mGraphic = nullptr;
    WGameObject* mFlag = nullptr;
    WGameObject* mSecondFlag = nullptr;
    float mSwapProgress = 0.0f;
    uint8_t mType = 0;
    WGameObject* mMarker = nullptr;
    int32_t mMarkerCount = 0;
};

class CBuildingDisplay : public WCycleUpdater, public CBuildingDisplayLink
{
public:
    void Update() override {}
    virtual void Setup();
    // The records go; the objects stay with the buildings that hold them.
    virtual void Shutdown();

    WGameObject* CreateBuilding(const BuildingDisplaySetUp& setUp, bool placed) override;
    bool RemoveBuilding(WGameObject* model) override;
    WGameObject* CreateFactionFlag(int32_t army, uint32_t factionFlags) override;
    void MakeTroopMarker(WGameObject* flag, int32_t count) override;
    bool IsInWorld(const WGameObject* object) const override;
    void SetInWorld(WGameObject* object, bool inWorld) override;
    void DeleteObject(WGameObject* object) override;
    void SetEntryFlag(WGameObject* model, WGameObject* flag) override;
    void SetEntryMarker(WGameObject* model, WGameObject* marker, int32_t count) override;

    // The first record of the graphic, or null.
    BuildingDisplayInfo* FindBuilding(const WGameObject* graphic);
    const std::vector<BuildingDisplayInfo>& GetBuildings() const { return mBuildings; }

private:
    std::vector<BuildingDisplayInfo> mBuildings;
    std::set<const WGameObject*> mInWorld;
    bool mFlagsLogged = false;
};
