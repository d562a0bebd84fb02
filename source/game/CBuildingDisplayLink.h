#pragma once
// What a building asks of the building display: make its model, and drop the display's entry for
// it. The world display implements it; while none is set (gBuildingDisplayLink null) buildings
// get no model and creating one fails.

#include <cstdint>

class WGameObject;

// What the building display needs to make a building's model.
struct BuildingDisplaySetUp
{
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t type = 0;           // the type shown (a construction stage while not complete)
    int32_t footprintType = 0;  // the type whose footprint it covers
    int32_t rotation = 0;       // quarter turns
    uint32_t variantMask = 0;   // faction bits of the variant to show
};

class CBuildingDisplayLink
{
public:
    virtual ~CBuildingDisplayLink() = default;

    // A building's model, placed in the world when `placed`; null when it cannot be made. The
    // display keeps an entry for it, found by the model (buildings move inside their lists).
    virtual WGameObject* CreateBuilding(const BuildingDisplaySetUp& setUp, bool placed) = 0;
    // Drops the entry of a model and deletes the objects it refers to; false when the display
    // holds no entry for it (the building then deletes its model itself).
    virtual bool RemoveBuilding(WGameObject* model) = 0;

    // An army's faction flag (made as the unit display makes it), not yet in the world; null
    // when it cannot be made.
    virtual WGameObject* CreateFactionFlag(int32_t army, uint32_t factionFlags) = 0;
    // Turns a flag into a troop marker: mesh parts hidden, draw flag 256, showing `count`.
    virtual void MakeTroopMarker(WGameObject* flag, int32_t count) = 0;
    virtual bool IsInWorld(const WGameObject* object) const = 0;
    virtual void SetInWorld(WGameObject* object, bool inWorld) = 0;
    // Takes an object out of the world and deletes it.
    virtual void DeleteObject(WGameObject* object) = 0;
    // What the entry of a model records beside it: the owner's flag; the troop marker and count.
    virtual void SetEntryFlag(WGameObject* model, WGameObject* flag) = 0;
    virtual void SetEntryMarker(WGameObject* model, WGameObject* marker, int32_t count) = 0;
};

// The current building display; null outside a mode that shows buildings. Not owned.
extern CBuildingDisplayLink* gBuildingDisplayLink;
