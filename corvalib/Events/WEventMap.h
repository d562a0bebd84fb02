#pragma once
// The event map: turns events into presentation. Game and interface code raise an event (a
// 16-bit id with a position, an orientation and variant values) and the loaded mapsets
// (WEventMapRecords.h) say what it plays: sounds, delayed events, camera shakes and paths,
// particles, interface graphics, variable changes and log lines.
//
// Free functions over program-wide state; main thread only. Actions run synchronously inside
// the trigger; delayed ones from the delay manager's per-frame update. Camera, particle, game
// object and interface-graphic actions go through the small interfaces beside this header;
// without one installed they are skipped.

#include "corvalib/Utils/WQuat.h"

#include <cstdint>

class WEventCamera;
class WEventGraphicService;
class WEventObject;
class WEventParticleService;
class WMapping;
class WParticleSystem;
struct WEventMapRecord;

// The detail scale the detail pick reads (1.0 until the application writes it each frame).
extern float gDetailScale;
// The variables conditions read and variable actions write.
extern WMapping gEventVariables;

// What the world effect callback (kind 11) is told about the event.
struct WEventDescription
{
    int16_t mEvent = 0;
    int32_t mVariants[2] = {-1, -1};
    float mPosition[3] = {};
    WQuat mOrientation;
    uint32_t mZero[2] = {};
};

// The entries of the map's kind 11 list (20 bytes each), the index of the one to play, the event.
using WWorldEffectCallback = void (*)(const uint8_t* entries, int index, const WEventDescription& event);
// Called after each item a preload loads.
using WEventPreloadCallback = void (*)();

namespace WEventMap
{
// The usual entry: TriggerEventVariants with the two variants.
bool TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int32_t firstVariant,
                  int32_t secondVariant);
// Null position: the origin; null orientation: the identity; a count below 1 or null variants:
// one variant, -1. When any variant is not -1 the maps for those variants run first and, unless
// one of them stops the trigger, then the maps without variant lists; otherwise every map of
// the event runs. Mapsets loaded last are matched first. True when a map with a stop flag ran.
bool TriggerEventVariants(int16_t event, const float* position, const WQuat* orientation, int count,
                          const int32_t* variants);

// Loads a mapset (the name as given; no extension is added) and registers it; its sounds and
// emitter graphics are preloaded now or, with `deferPreload`, by ProcessPendingPreloads.
// Returns its number of preloadable items (sound and particle entries), for progress bars; 0
// when the file is missing or refused (a mapset whose records do not lie inside the file is
// refused whole, with a log line).
int LoadMapSet(const char* fileName, bool deferPreload);
void ProcessPendingPreloads(WEventPreloadCallback callback);

// Unloads everything: sound buffers, preloads, mapsets, delayed events (the delay manager is
// un-paused), shared emitters, the world list, the variables and pending preloads. The event
// camera, the current world, the callbacks, the services and the particle-system base stay.
// Every caller passes true.
void Clear(bool flag);
// Makes the event particles' emitter lists and installs them as the particle service.
void Init();
// Releases sound buffers, preloads, mapsets and shared emitters, then deletes the emitter lists;
// the event particles stop being the particle service.
void Shutdown();

void SetEventCamera(WEventCamera* camera);
WEventCamera* GetEventCamera();
// Sets the current world and adds it to the world list unless a world with its id is there.
void SetWorld(WEventObject* world);
WEventObject* GetWorld();
void AddWorld(WEventObject* world);
// False when it was not listed; a removed world stops being the current one.
bool RemoveWorld(WEventObject* world);
WEventObject* FindWorld(int32_t id);

void SetWorldEffectCallback(WWorldEffectCallback callback);
void ClearDelayedEvents();

void SetParticleSystemBase(int base);
int GetParticleSystemBase();
// Makes the system's index among the registered systems the base; false when it is not one.
bool UseParticleSystem(const WParticleSystem* system);

// The services the effects go through; null (the start) skips those actions.
void SetParticleService(WEventParticleService* service);
void SetGraphicService(WEventGraphicService* service);

// Whether the variants pass the map's variant lists (positions up to both counts).
bool VariantsMatch(const WEventMapRecord& map, int count, const int32_t* variants, bool debugging);
// The entry the detail pick runs among n: n - 1 at a scale of 0.1 or less, 0 at 2.0 or more,
// truncate(n - (scale - 0.1) / (1.9 / n)) between, always within 0 .. n - 1.
int DetailPickIndex(int count, float scale);
} // namespace WEventMap
