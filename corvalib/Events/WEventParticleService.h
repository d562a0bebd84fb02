#pragma once
// What the event map's particle actions (kinds 6 to 9 of a mapset) need of the particle
// systems: the registered systems that effects may go into, the shared emitters of the
// single-particle actions, one-off emitters, and the graphics they draw preloaded. The engine's
// event particles implement it and are handed to WEventMap::SetParticleService; until then those
// actions are loaded and checked, and logged as not playable.
//
// System indexes are 0 .. GetSystemCount() - 1 (the event map checks before it calls). The
// records are the mapset's own, in place; the service copies what it keeps. Positions are three
// floats. Main thread only.

#include "corvalib/Utils/WQuat.h"

#include <cstdint>

class WParticleSystem;
struct WEventBurstEntry;
struct WEventEmitterRecord;

// The stream emitter of a kind 8 action, its two velocities already turned by the triggering
// orientation.
struct WEventStreamSetup
{
    uint16_t mStreamFlags = 0;
    float mVelocityMin[3] = {};
    float mVelocityMax[3] = {};
    float mBoxMin[3] = {};
    float mBoxMax[3] = {};
    float mRate = 0.0f;
    float mRateVariance = 0.0f;
    float mLife = 0.0f;
};

// What a preloaded graphic is.
enum class WEventPreloadKind : int32_t
{
    Image = 0,  // ".spa" or ".tga": a shared image, made resident
    Model = 1,  // ".glb" or ".wme": a 3D graphic
};

class WEventParticleService
{
public:
    virtual ~WEventParticleService() = default;

    virtual int GetSystemCount() const = 0;
    virtual WParticleSystem* GetSystem(int index) const = 0;
    // The system's index, or -1 when it is not registered.
    virtual int FindSystem(const WParticleSystem* system) const = 0;

    // Preloading: the shared emitter of the record's graphic in the system (found or made).
    virtual void PrepareSharedEmitter(const WEventEmitterRecord& record, int systemIndex) = 0;
    // Preloading: a graphic that one-off emitters will draw; kept until ReleasePreloads.
    virtual void PreloadGraphic(const char* name, WEventPreloadKind kind) = 0;

    // One particle from the shared emitter of the record's graphic.
    virtual void EmitParticle(const float* position, const WQuat& orientation, const WEventEmitterRecord& record,
                              int systemIndex) = 0;
    // A one-off burst of the entry's particles in its box around the position.
    virtual void StartBurst(const float* position, const WQuat& orientation, const WEventBurstEntry& entry,
                            int systemIndex) = 0;
    virtual void StartStream(const float* position, const WQuat& orientation, const WEventStreamSetup& stream,
                             const WEventEmitterRecord& record, int systemIndex) = 0;

    // Removes and deletes every shared emitter.
    virtual void ReleaseSharedEmitters() = 0;
    virtual void ReleasePreloads() = 0;
};
