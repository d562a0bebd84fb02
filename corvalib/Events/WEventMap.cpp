/*
 * Holds the event map's program-wide state and its life cycle: loaded mapsets, sounds, worlds,
 * services and the particle-system base. Init installs the event particles as the particle
 * service, Clear unloads the content but keeps the services, and Shutdown also takes the event
 * particles down. Clear uses gDelayManager unchecked, so the delay manager must exist by then. The
 * remaining functions set or look up single entries of the shared State.
 */
#include "corvalib/Events/WEventMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMapLocal.h"
#include "corvalib/Events/WEventObject.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WPointList.h"

#include <algorithm>

float gDetailScale = 1.0f;
WMapping gEventVariables;

namespace weventmap_local
{
State& GetState()
{
    // Never destroyed: its mapsets give their files back through the file system, whose own
    // state may be gone by the time static objects are.
    static auto* state = new State();
    return *state;
}

// The list is newest first, so index 0 is the mapset loaded last.
MapSet* GetMapSet(int index)
{
    MapSet* mapSet = nullptr;
    GetState().mMapSets.GetAt(index, &mapSet);
    return mapSet;
}
} // namespace weventmap_local

using weventmap_local::GetState;
using weventmap_local::MapSet;
using weventmap_local::State;

namespace
{
void ReleaseSounds(State& state)
{
    for (const auto& sound : state.mSounds)
        WAudio::Release(sound.second);
    // Emptied with the release, so a later lookup by name cannot find a released buffer.
    state.mSounds.clear();
}

void FreeMapSets(State& state)
{
    for (int i = 0; i < state.mMapSets.GetCount(); ++i)
        delete weventmap_local::GetMapSet(i);
    state.mMapSets.RemoveAll();
    // The pending entries are plain pointers to the mapsets just deleted, so they must go too.
    state.mPending.clear();
    state.mPointLists.clear();
    // Code that saved a counter before calling out can compare it afterwards and learn that its
    // mapset pointers are no longer valid.
    ++state.mGeneration;
    ++state.mFreeCount;
}
} // namespace

void WEventMap::Init()
{
    State& state = GetState();
    state.mTriggerDepth = 0;
    WEventParticles::Init();
    state.mParticles = &WEventParticles::GetService();
}

void WEventMap::Clear(bool)
{
    State& state = GetState();
    ReleaseSounds(state);
    if (state.mParticles)
        state.mParticles->ReleasePreloads();
    FreeMapSets(state);
    gDelayManager->RemoveAll();
    gDelayManager->Resume();
    if (state.mParticles)
        state.mParticles->ReleaseSharedEmitters();
    // Drops the pointers only, as the worlds are not owned here. The current world stays set, but
    // FindWorld misses it until it is added again.
    state.mWorlds.clear();
    gEventVariables.Clear();
}

void WEventMap::Shutdown()
{
    State& state = GetState();
    ReleaseSounds(state);
    if (state.mParticles)
        state.mParticles->ReleasePreloads();
    FreeMapSets(state);
    // Must come before WEventParticles::Shutdown, which deletes the emitter lists.
    if (state.mParticles)
        state.mParticles->ReleaseSharedEmitters();
    if (WEventParticles::IsInitialized())
        WEventParticles::Shutdown();
    // Only the built-in service is uninstalled; one set through SetParticleService stays.
    if (state.mParticles == &WEventParticles::GetService())
        state.mParticles = nullptr;
}

void WEventMap::SetEventCamera(WEventCamera* camera)
{
    GetState().mCamera = camera;
}

WEventCamera* WEventMap::GetEventCamera()
{
    return GetState().mCamera;
}

void WEventMap::SetWorld(WEventObject* world)
{
    GetState().mWorld = world;
    // Null just unsets the current world and leaves the list as it is.
    if (world && !FindWorld(world->GetID()))
        AddWorld(world);
}

WEventObject* WEventMap::GetWorld()
{
    return GetState().mWorld;
}

void WEventMap::AddWorld(WEventObject* world)
{
    if (world)
        GetState().mWorlds.push_back(world);
}

bool WEventMap::RemoveWorld(WEventObject* world)
{
    State& state = GetState();
    // Compares addresses without calling the world, so a world may remove itself while it is being
    // destroyed.
    const auto found = std::find(state.mWorlds.begin(), state.mWorlds.end(), world);
    if (found == state.mWorlds.end())
        return false;
    state.mWorlds.erase(found);
    // A world on its way out must not stay the target of later events.
    if (state.mWorld == world)
        state.mWorld = nullptr;
    return true;
}

WEventObject* WEventMap::FindWorld(int32_t id)
{
    // Calls GetID on the listed worlds, so a world has to be removed before it is gone. The first
    // one added wins when ids repeat.
    for (WEventObject* world : GetState().mWorlds)
        if (world->GetID() == id)
            return world;
    return nullptr;
}

void WEventMap::SetWorldEffectCallback(WWorldEffectCallback callback)
{
    GetState().mWorldEffect = callback;
}

void WEventMap::ClearDelayedEvents()
{
    // Empties the delay manager but, unlike Clear, does not resume it.
    gDelayManager->RemoveAll();
}

void WEventMap::SetParticleSystemBase(int base)
{
    GetState().mParticleBase = base;
}

int WEventMap::GetParticleSystemBase()
{
    return GetState().mParticleBase;
}

bool WEventMap::UseParticleSystem(const WParticleSystem* system)
{
    State& state = GetState();
    // Without a particle service the index is -1, and the base stays unchanged. With the system
    // found at index 3, an entry whose mSystemIndex is 2 refers to system 5.
    const int index = state.mParticles ? state.mParticles->FindSystem(system) : -1;
    if (index < 0)
        return false;
    state.mParticleBase = index;
    return true;
}

void WEventMap::SetParticleService(WEventParticleService* service)
{
    // Only the pointer is kept, so the service must outlive its use here or be replaced first.
    GetState().mParticles = service;
}

void WEventMap::SetGraphicService(WEventGraphicService* service)
{
    GetState().mGraphics = service;
}
