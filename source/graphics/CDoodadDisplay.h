#pragma once
// The map's decoration objects: each doodad's model in the variant for the faction, standing
// where its type places it, in the world (gWorld) when there is one. The display holds the
// objects it made.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CDoodadDisplayLink.h"

#include <vector>

constexpr int16_t kDoodadCreatedEvent = 12000;

class CDoodadDisplay : public WCycleUpdater, public CDoodadDisplayLink
{
public:
    CDoodadDisplay() = default;
    // The objects stay with whoever holds them (the doodads); only the list goes.
    ~CDoodadDisplay() override = default;

    void Update() override {}
    // A new, empty list.
    virtual void Setup();
    // Empties the list; with deleteObjects every object in it is deleted first.
    virtual void Shutdown(bool deleteObjects);

    WGameObject* CreateDoodad(const MapDoodad& record, uint32_t factionMask) override;
    void ReleaseDoodad(WGameObject* object) override { RemoveDoodad(object); }
    // The last entry holding the object: the object is deleted and the entry removed. An object
    // the list does not hold is left alone.
    void RemoveDoodad(WGameObject* object);

    const std::vector<WGameObject*>& GetObjects() const { return mObjects; }

private:
    std::vector<WGameObject*> mObjects;
};
