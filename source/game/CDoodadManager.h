#pragma once
// The doodad list ("doodads/doodad_list.slb"): the table of doodad types that every map's doodads
// index. The game-mode base loads it at set-up. Main thread only.

#include "source/game/DoodadType.h"

#include "corvalib/Io/WSlkImage.h"

#include <cstdint>

class CDoodadManager
{
public:
    // GetDoodadIndex's answer for an id not in the list.
    static constexpr int32_t kNoDoodad = 255;

    CDoodadManager() = default;
    CDoodadManager(const CDoodadManager&) = delete;
    CDoodadManager& operator=(const CDoodadManager&) = delete;
    virtual ~CDoodadManager() = default;

    // Once: later calls return at once while loaded. A missing file, or one whose root, records
    // or model names do not lie inside it, is refused with a log line and leaves the list empty
    // (the next call tries again).
    void Load();
    void Unload();
    bool IsLoaded() const { return mDoodadList != nullptr; }

    int32_t GetCount() const { return mDoodadList ? mDoodadList->count : 0; }
    // The type at a list position; null outside the list.
    const DoodadType* GetType(int32_t index) const;
    // The first type with that doodad id; null when none.
    const DoodadType* FindDoodad(uint32_t id) const;
    // The position of the first type with that id; kNoDoodad when none.
    int32_t GetDoodadIndex(uint32_t id) const;

private:
    WSlkImage mFile;                              // the loaded list
    const DoodadListRoot* mDoodadList = nullptr;  // its root; null when not loaded
};

// The first of the type's variant rows whose faction mask shares a bit with the low byte of
// `mask`; null when none (or without a type).
const DoodadVariant* FindDoodadCategory(const DoodadType* dInfo, uint32_t mask);

// The doodad list of the current game mode; null outside a mode.
extern CDoodadManager* gDoodadManager;
