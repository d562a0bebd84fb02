#pragma once
// The map's decoration objects. Until models are built, each doodad is a model-less WGameObject
// standing where its model would stand; the display holds the objects it made.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/game/CDoodadDisplayLink.h"

#include <vector>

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
