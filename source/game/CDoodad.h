#pragma once
// A decoration on the map: its map doodad record and the model the doodad display made for it.
// Main thread only.

#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>

class WGameObject;

class CDoodad
{
public:
    CDoodad() = default;
    CDoodad(const CDoodad&) = delete;
    CDoodad& operator=(const CDoodad&) = delete;
    virtual ~CDoodad() = default;

    const MapDoodad& GetInfo() const { return mInfo; }
    void SetInfo(const MapDoodad& record) { mInfo = record; }
    WGameObject* GetGameObject() const { return mGameObject; }

    // Asks the doodad display for the model in the variant for `factionMask`. Fails for a type
    // past the doodad list (logged), a type without a variant for the mask, and when the display
    // makes none. A whole-cell type then
    // ground-blocks its cell (x / 2, y / 2) in gMap, when there is one.
    bool CreateGameObject(uint32_t factionMask);
    // Hands the model back to the doodad display and clears it.
    void ReleaseGameObject();
    // r = rotation − step, brought into 1..4; turns the model to r × 90 degrees.
    void Rotate(int step);

private:
    MapDoodad mInfo{};
    WGameObject* mGameObject = nullptr; // made by the doodad display, handed back to it
};
