#pragma once
// Shared by the WEventMap*.cpp files only: the event map's program-wide state.

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Io/WSlkImage.h"
#include "corvalib/Utils/WStdList.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class WPointList;
struct WSoundBuffer;

namespace weventmap_local
{
// A loaded mapset: its patched file and the name it was loaded under (the header's name field
// is not written; what the loader keeps lives here).
struct MapSet
{
    WSlkImage mImage;
    std::string mName;
    // Particle or graphic entries there was no service for, counted once at load.
    int mUnplayableEntries = 0;

    WEventMapSetHeader& Header() const { return *static_cast<WEventMapSetHeader*>(mImage.GetData()); }
};

struct State
{
    WStdList mMapSets{sizeof(MapSet*)};   // newest first
    std::vector<MapSet*> mPending;        // loaded with a deferred preload
    std::vector<std::pair<std::string, WSoundBuffer*>> mSounds; // what the event map loaded
    WEventCamera* mCamera = nullptr;
    std::vector<WEventObject*> mWorlds;
    WEventObject* mWorld = nullptr;
    WWorldEffectCallback mWorldEffect = nullptr;
    int mParticleBase = 0;
    WEventParticleService* mParticles = nullptr;
    WEventGraphicService* mGraphics = nullptr;
    uint32_t mGeneration = 0;             // changes whenever the mapset list does
    uint32_t mFreeCount = 0;              // changes whenever mapsets are freed
    int mTriggerDepth = 0;                // nested triggers now running
    // Point lists emitters were placed on, by file name (null: the file did not load).
    std::map<std::string, std::unique_ptr<WPointList>> mPointLists;
};

State& GetState();
MapSet* GetMapSet(int index);

// The entries of a map's action list of one kind (1 .. 17), typed by the caller.
template <typename T>
const T* Entries(const WEventMapRecord& map, WEventActionKind kind)
{
    return reinterpret_cast<const T*>(map.mActions[static_cast<int>(kind) - 1].mEntries.Get());
}

// Preloads one mapset; calls the callback after each item. False when the mapsets were freed
// meanwhile (by something the callback did): the mapset is gone and nothing more may be read.
bool Preload(MapSet& mapSet, WEventPreloadCallback callback);
// The buffer the event map loaded under the name (ComparePaths), or null.
WSoundBuffer* FindLoadedSound(const char* name);

// Runs one map's entries of one kind at the event.
struct TriggerContext
{
    const WEventMapRecord* mMap = nullptr;
    float mPosition[3] = {};
    WQuat mOrientation;
    int mCount = 1;
    const int32_t* mVariants = nullptr;
};
void RunAction(const TriggerContext& context, WEventActionKind kind, int index);
} // namespace weventmap_local
