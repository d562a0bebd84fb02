#pragma once
// The event particles: the particle systems that event effects may go into (a mapset's system
// index plus the event map's base is an index into gEPSystems), the shared emitters that the
// mapsets' single-particle actions spawn from, and the one-off emitters events start. They are
// the event map's particle service: WEventMap::Init makes the emitter lists and installs it,
// WEventMap::Shutdown deletes them.
//
// Owners register their systems (AddSystem) and unregister them (RemoveSystem) before deleting
// them; the systems after a removed one move down by one index, each with its shared emitters.
// A shared emitter that its system deletes (a scene clear, KillEmitters, the system's
// destructor) leaves its list at once. Main thread only.

#include "corvalib/Utils/WQuat.h"

#include <cstdint>
#include <string>

class WEventParticleService;
class WParticleSystem;
class WPointEmitter;
class WPointParticleEmitter;
class WStdList;
class WStreamEmitter;
struct WBurstBox;
struct WEventEmitterRecord;
struct WParticleRes;
struct WStreamRes;

// The most systems gEPSystems holds; the emitter lists exist for indexes 0 .. 9 only.
constexpr int MAX_PARTICLE_SYSTEMS = 10;
// The only kind of shared emitter made.
constexpr int32_t kEventEmitterPoint = 1;

// The registered systems (WParticleSystem pointers), in registration order.
extern WStdList gEPSystems;
// MAX_PARTICLE_SYSTEMS lists of shared emitters (items: WEventEmitterItem pointers, owned), one
// per system index; null outside Init .. Shutdown.
extern WStdList* gEmitters;

// One shared emitter: one per (system index, graphic name).
struct WEventEmitterItem
{
    int32_t mKind = kEventEmitterPoint;
    WPointEmitter* mEmitter = nullptr; // owned by mSystem; null when its kind made none
    std::string mName;                 // graphic resource name, a copy (case matters)
    WParticleSystem* mSystem = nullptr;
};

namespace WEventParticles
{
// Makes the emitter lists (again empty when they exist).
void Init();
// Releases the shared emitters and deletes the lists.
void Shutdown();
bool IsInitialized();

// Appends the system; refused (logged "gEPSystems.GetCount() < MAX_PARTICLE_SYSTEMS") when ten
// are registered, and for null. True when appended.
bool AddSystem(WParticleSystem* system);
// Takes it out (the others keep their order); its shared emitters are deleted and the lists of
// later indexes move down with their systems. False when it was not registered.
bool RemoveSystem(WParticleSystem* system);
// Null for an index outside 0 .. GetSystemCount() - 1.
WParticleSystem* GetSystem(int index);
int GetSystemCount();
// The system's index, or -1.
int FindSystem(const WParticleSystem* system);

// The shared emitter of the graphic (compared exactly) for the system index, or null (also for
// an index out of range or before Init).
WPointEmitter* FindEmitter(const char* name, int systemIndex);
// Found, or made for kind 1: the emitter of the name and record, persistent and never culled,
// added to the system of the index. Null for an index out of range, an empty name, or another
// kind (that one is still listed, without an emitter).
WPointEmitter* GetEmitter(int32_t kind, const char* name, int systemIndex, const WParticleRes& res);
// One particle from the shared emitter of the name; nothing when there is none.
void EmitParticle(const float* position, const WQuat& orientation, const WParticleRes& res, const char* name,
                  int systemIndex);
// A one-off burst of `count` particles in the box around the position; the system deletes the
// emitter once its particles are gone. Null for an index out of range.
WPointParticleEmitter* StartEmitter(const float* position, const WQuat& orientation, const WBurstBox& box,
                                    const WParticleRes& res, int count, int systemIndex);
// A one-off stream emitter for the stream's emission life. Null for an index out of range.
WStreamEmitter* StartStreamEmitter(const float* position, const WQuat& orientation, const WStreamRes& stream,
                                   const WParticleRes& res, int systemIndex);
// Removes and deletes every shared emitter; the lists stay.
void ReleaseEmitters();
// Shared emitters listed for all indexes.
int CountSharedEmitters();

// The particle resource of a mapset's emitter record, field by field; the names point into the
// record. Font id 0.
WParticleRes MakeParticleRes(const WEventEmitterRecord& record);

// The event map's particle service over the functions above, with its graphic preloads.
WEventParticleService& GetService();
} // namespace WEventParticles
