#pragma once
// What the event map needs of a game object: the object that raised an event (its attached
// particle actions, kinds 9 and 10, and delayed events bound to it) and the worlds it looks
// objects up in. The engine's game object implements it. Main thread only.

#include <cstdint>

class WParticleSystem;

class WEventObject
{
public:
    virtual ~WEventObject() = default;

    virtual int32_t GetID() const = 0;
    // This object or, recursively, a sub-object with the id; null when none.
    virtual WEventObject* FindByID(int32_t id) = 0;
    // Raises the event at the object's own position and orientation, as its source.
    virtual bool TriggerEventHere(int16_t event, int count, const int32_t* variants) = 0;
    // The model's bone of that name; -1 without one.
    virtual int GetBoneIndex(const char* name) const = 0;
    // Attaches an instance of the system to the object (bone -1: the object itself), raising
    // `event` with the variants where it is placed.
    virtual void AttachParticleSystem(WParticleSystem* system, int16_t event, int32_t key, int count,
                                      const int32_t* variants, int bone) = 0;
    virtual void StopParticleSystemsByKey(int32_t key) = 0;
};

// The object whose event the event map is playing now, or null (set by the object around its
// own trigger).
extern WEventObject* gEventSourceObject;
WEventObject* GetEventSourceObject();
