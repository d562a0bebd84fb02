#pragma once
// What a doodad asks of the doodad display: make its model, and take it back. The world display
// implements it; while none is set (gDoodadDisplayLink null) doodads get no model.

#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>

class WGameObject;

class CDoodadDisplayLink
{
public:
    virtual ~CDoodadDisplayLink() = default;

    // The model of a map doodad in the variant for `factionMask`; null when the type has none.
    virtual WGameObject* CreateDoodad(const MapDoodad& record, uint32_t factionMask) = 0;
    // Takes a model CreateDoodad made back (and deletes it).
    virtual void ReleaseDoodad(WGameObject* object) = 0;
};

// The current doodad display; null outside a mode that shows doodads. Not owned.
extern CDoodadDisplayLink* gDoodadDisplayLink;
