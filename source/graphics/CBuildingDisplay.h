#pragma once
// The map's building objects: each building's model (built from its type's variant for the
// faction), the gate animation of gatehouses, the flags over captured buildings (the unit
// display's faction flags) and their per-frame placing, and the troop markers (an army's flag
// turned into the count of its troops in the building). A placed building's ground-following
// model groups are bent onto the map. A type without a model for the faction still gets its
// object, standing where the model would stand, so the modes can place and pick it. The display
// records which objects it put into the world; with a world (gWorld) they are its sub-objects
// too.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CBuildingDisplayLink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class WAnimList;
class WGraphic3D;
struct BuildingTypeInfo;

struct BuildingDisplayInfo
{
    WGameObject* mGraphic = nullptr;
    WGameObject* mFlag = nullptr;
    WGameObject* mSecondFlag = nullptr;
    float mSwapProgress = 0.0f;              // 0 idle; else grows to 100
    uint8_t mType = 0;
    WGameObject* mMarker = nullptr;
    int32_t mMarkerCount = 0;
};

// Gate animation lists, by faction bit index.
constexpr int kGateAnimListCount = 8;
constexpr int16_t kBuildingCreatedEvent = 7065;
// A model group with this flag follows the ground under a placed building.
constexpr uint16_t kConformGroupFlag = 0x1000;
constexpr int16_t kBuildingParticlesEvent = 12001;
// The flags' swap: progress per second, and how far each flag sinks or rises over it.
constexpr float kFlagSwapRate = 3.0f;
constexpr float kFlagSwapDrop = 500.0f;

class CBuildingDisplay : public WCycleUpdater, public CBuildingDisplayLink
{
public:
    CBuildingDisplay();
    ~CBuildingDisplay() override;

    // Turns and lifts the flags, and runs their swaps; nothing while flags are hidden.
    void Update() override;
    // An empty list and the gate animation lists.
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
    // The gate list of a faction bit index; null outside 0..7 or before Setup.
    const WAnimList* GetGateAnimList(int bitIndex) const;
    // Milliseconds of real time, kept below 1000 once past it.
    uint32_t GetClock() const { return mClock; }

private:
    WGraphic3D* BuildModel(const BuildingDisplaySetUp& setUp, const BuildingTypeInfo* info);
    void AddGateAnimation(WGraphic3D& model, const BuildingTypeInfo& info, uint32_t factionBits);

    std::vector<BuildingDisplayInfo> mBuildings;
    std::set<const WGameObject*> mInWorld;
    std::array<std::unique_ptr<WAnimList>, kGateAnimListCount> mGateAnims;
    uint32_t mClock = 0;
    bool mClockStarted = false;
    bool mNoModelLogged = false;
};
