#pragma once
// The engine's positioned, oriented world object: a motion block for simple movement, an
// optional model, a tree of owned sub-objects that move and draw with it, particle systems
// attached to it or to bones of its model, a collision record, an optional animator that drives
// its placement, and shortcuts that raise event-map events as their source.
//
// Points are three floats in world units; quaternions w, x, y, z; angles in radians unless a
// name says degrees. "Recursive" operations go on to every sub-object. Main thread only.
//
// Broadcasts kMsgGameObjectChanged (401) from StopEffectsAndNotify and kMsgGameObjectAnimChanged
// (402) from SetAnimChannel with a positive channel, each with the object as the parameter.
//
// Stream layout (WriteToStream / ReadFromStream, 101 bytes): id (4), the motion block (76),
// anim channel (4), spin axis (12), spin rate (4), frozen (1).

#include "corvalib/Events/WBroadcaster.h"
#include "corvalib/Events/WEventObject.h"
#include "corvalib/Utils/WCollis.h"
#include "corvalib/Utils/WMotionBlock.h"
#include "corvalib/Utils/WQuat.h"
#include "corvalib/Utils/WStreamable.h"

#include <cstdint>
#include <vector>

class WAnim;
class WAnimSet;
class WDataStream;
class WGraphic3D;
class WParticleSystem;
class WStdList;

constexpr int kMsgGameObjectChanged = 401;
constexpr int kMsgGameObjectAnimChanged = 402;

// One particle system attached to an object (a tracked allocation). The system is found
// through its handle (its owner id in cSystemList), never kept.
struct WGameObjectParticles
{
    int32_t handle;        // the system's NewID for this attachment
    int32_t key;           // what StopParticleSystemsByKey matches
    int16_t bone;          // -1: the object itself
    float position[3];     // the bone's placement, refreshed by Update; emitters read it
    WQuat orientation;
};

class WGameObject : public WBroadcaster, public WStreamable, public WEventObject
{
public:
    static constexpr int32_t kFirstID = -1;
    // Below this the id counter starts again at -1 (after an assertion).
    static constexpr int32_t kLowestID = -2147483640;
    static constexpr float kDefaultSpeedLimit = 150.0f;

    // Tries to register its collision record (it stays unregistered while gCollisList does not
    // exist) and starts not frozen.
    WGameObject();
    // Game code passes false: a private, unregistered record; the object starts frozen.
    explicit WGameObject(bool registerCollision);
    WGameObject(const WGameObject&) = delete;
    WGameObject& operator=(const WGameObject&) = delete;
    // First leaves its parent, the event map's world list and gEventSourceObject; then stops its
    // particle systems, releases the collision slot, deletes the sub-objects (each after
    // StopEffectsAndNotify), an owned model and the animator.
    ~WGameObject() override;

    // The id counter: each object takes the next value; it counts down from -1.
    static int32_t GetNextID();
    static void SetNextID(int32_t id);

    int32_t GetID() const override { return mID; }
    virtual void SetID(int32_t id);

    // Sub-objects are owned. A positive anim channel is handed to the new sub-object. An object
    // already in a tree is refused (logged).
    virtual void AddSubObject(WGameObject* object);
    virtual void AddSubObjectLast(WGameObject* object);
    // Without a sub list or without `existing` in it, appends (logged).
    virtual void InsertSubObjectBefore(WGameObject* object, WGameObject* existing);
    // Null before the first sub-object.
    virtual WStdList* GetSubObjects() const { return mSubObjects; }
    int GetSubObjectCount() const;
    // Null for an index out of range.
    WGameObject* GetSubObject(int index) const;
    // From this object's list only; the object is not deleted.
    virtual bool RemoveSubObject(WGameObject* object);
    // From this list, else from the sub-objects' lists; false without a sub list.
    virtual bool RemoveSubObjectDeep(WGameObject* object);
    // Last first: the sub-object's own sub-objects, StopEffectsAndNotify, removed, deleted.
    virtual void DeleteSubObjects();
    virtual bool HasSubObject(const WGameObject* object) const;
    // 1 + the counts of all sub-objects.
    virtual int CountObjects() const;
    WGameObject* GetParent() const { return mParent; }

    // StopAllParticleSystems, then broadcast 401.
    virtual void StopEffectsAndNotify();
    virtual void StopAllParticleSystems();
    void StopParticleSystemsByKey(int32_t key) override;
    // Handles first..last (last -1: first only).
    virtual void StopParticleSystemsInRange(int32_t first, int32_t last);
    virtual int GetParticleSystemCount() const;
    // Null for an index out of range.
    const WGameObjectParticles* GetParticleRecord(int index) const;

    // Nothing when unchanged; an owned old model is deleted; a parent that files its children's
    // models (WGameObjectGroup) refiles the object around the change.
    virtual void SetModel(WGraphic3D* model, bool owned);
    virtual WGraphic3D* GetModel() const { return mModel; }
    virtual void GetModelTo(WGraphic3D** outModel) const;
    // The model's skeleton's bone; -1 without model, skeleton or name.
    int GetBoneIndex(const char* name) const override;
    // The box of all bone positions relative to the object's position; false without model,
    // skeleton or bones.
    virtual bool GetBounds(float* outMin, float* outMax) const;
    // A bone outside the skeleton logs "Warning: bad bone %d." and answers false.
    virtual bool GetBonePosition(int bone, float* outPosition, WQuat* outOrientation) const;
    virtual bool GetBonePositionOnly(int bone, float* outPosition) const;

    virtual int GetAnimChannel() const { return mAnimChannel; }
    // 1 to 15 sets bit (1 << channel) of the collision group mask and broadcasts 402; 0 or less
    // clears the mask. Higher channels set no bit.
    virtual void SetAnimChannel(int channel);
    virtual void SetType(int16_t type) { mType = type; }
    virtual int16_t GetType() const { return mType; }

    virtual void SetSpinAxisXYZ(float x, float y, float z);
    // Null: no spin axis.
    virtual void SetSpinAxis(const float* axis);
    // Degrees per second; 0 stops the spin.
    virtual void SetSpinRate(float degreesPerSecond) { mSpinRate = degreesPerSecond; }
    const float* GetSpinAxis() const { return mSpinAxis; }
    float GetSpinRate() const { return mSpinRate; }

    virtual void GetPosition(float* outPosition) const;
    virtual void SetPosition(const float* position);
    virtual void SetPositionXYZ(float x, float y, float z);
    virtual const float* GetPosition() const { return mMotion.position; }
    virtual void GetOrientation(WQuat& outOrientation) const { outOrientation = mMotion.orientation; }
    virtual void SetOrientation(const WQuat& orientation) { mMotion.orientation = orientation; }
    const WQuat* GetOrientationAddress() const { return &mMotion.orientation; }
    virtual void LocalToWorldDirection(const float* direction, float* outDirection) const;
    virtual void GetForward(float* outForward) const;
    virtual void SetOrientationEuler(float xDegrees, float yDegrees, float zDegrees);
    // Composes the rotation of the three angles with the orientation.
    virtual void Rotate(float x, float y, float z);
    // Rotate by rate x axis x gFrameDeltaSeconds degrees.
    virtual void Spin(float degreesPerSecond, float x, float y, float z);
    // In place, by the orientation.
    virtual void RotateVector(float* vector) const;

    // Both assert a registered record.
    virtual float GetCollisionRadius() const;
    virtual int GetCollisionSlot() const;
    virtual void SetCollisionRadius(float radius) { mCollis.radius = radius; }
    virtual const WCollisRecord& GetCollisionRecord() const { return mCollis; }
    virtual void GetCollisionRecordTo(WCollisRecord* outRecord) const;
    virtual void ClearCollisionHit(bool recursive);
    // This object when registered with the slot, else recursive; null when none.
    virtual WGameObject* FindByCollisionSlot(int slot);

    virtual void SetSpeedValues(float speed, float speedLimitSquared);
    virtual const WMotionBlock& GetMotionBlock() const { return mMotion; }
    virtual void CopyMotionBlock(WMotionBlock* outBlock) const;
    virtual void GetVelocity(float* outVelocity) const;
    virtual float* GetVelocityAddress() { return mMotion.velocity; }
    virtual void SetVelocity(const float* velocity);
    virtual float GetSpeed() const { return mMotion.speed; }
    virtual void GetSpeedTo(float* outSpeed) const { *outSpeed = mMotion.speed; }
    virtual void SetSpeed(float speed) { mMotion.speed = speed; }
    virtual void AddForce(const float* force);
    // Pushes away from the centre by strength x f, f = (distance - |position - centre|) /
    // distance, when f >= 0.1 (then OnPushed (f x spin factor, false)); recursive. A distance of
    // 0 or less is refused (logged).
    virtual void ApplyRadialPush(const float* centre, float strength, float spinFactor, float distance);
    // Unless frozen or the speed is 0: adds the force and the direction x speed, then one motion
    // step. Sub-objects move either way.
    virtual void Move(const float* direction, const float* force);
    // Also clears (frozen) or sets the collision record's movable bit.
    virtual void SetFrozen(bool frozen);
    virtual bool IsFrozen() const { return mFrozen; }

    // This object or, recursively, a sub-object with the id; null when none.
    WGameObject* FindByID(int32_t id) override;

    // Starts an instance of the system (a new handle, current while the event fires) at the
    // object or the bone, raising the event there with the variants. Kept only when the event
    // gave the system emitters for the handle. A null system or a bone outside the skeleton is
    // refused (logged).
    void AttachParticleSystem(WParticleSystem* system, int16_t event, int32_t key, int count,
                              const int32_t* variants, int bone) override;
    virtual void AttachParticleSystemSimple(WParticleSystem* system, int16_t event, const int32_t* variants);
    // The record's emitters follow the object (bone -1) or the record's bone placement.
    virtual void PlaceParticleSystem(WParticleSystem* system, WGameObjectParticles* record, int bone);
    // The first record's handle, 0 when none.
    virtual int32_t GetFirstParticleHandle() const;

    // Raises the event through the event map with this object as gEventSourceObject (the one
    // before is restored after).
    virtual bool TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int count,
                              const int32_t* variants);
    bool TriggerEventHere(int16_t event, int count, const int32_t* variants) override;
    virtual bool TriggerEvent2(int16_t event, const float* position, const WQuat* orientation, int32_t first,
                               int32_t second);
    virtual bool TriggerEventHere2(int16_t event, int32_t first, int32_t second);

    // The animator is owned; the old one is deleted.
    virtual void SetAnimator(WAnimSet* animator);
    virtual WAnimSet* GetAnimator() const { return mAnimator; }
    virtual void SetAnimatorStream(int stream) { mAnimatorStream = stream; }
    int GetAnimatorStream() const { return mAnimatorStream; }
    // A player of the animation (it owns the animation from now on, looping) drives the object
    // through the named stream from the start time. Without that stream the player and the
    // animation are deleted and the call answers false (logged).
    virtual bool PlayPathAnimation(WAnim* animation, const char* streamName, float startTime);

    // Hooks for derived classes; nothing (false) here.
    virtual void OnPushed(float amount, bool flag);
    virtual bool HookQuery();
    virtual void HookNotify();

    // The collision list's shapes; nothing without the list.
    virtual void DrawCollision();
    // Nothing when invisible. The model (placed) around the sub-objects' draws, first to last.
    virtual void Draw();
    virtual void SetShowCollision(bool show) { mShowCollision = show; }
    virtual void SetShowCollisionDeep(bool show);
    // The model takes the object's position and orientation.
    virtual void PlaceModel();
    // Advances the animator; the driving stream's results (kind 1 Euler angles, 2 a position,
    // 3 a quaternion) place the object.
    virtual void UpdateAnimator();
    // Once a frame: PlaceModel, UpdateAnimator, spin, the model's update, the sub-objects (last
    // first; one removed meanwhile is skipped), then the bone placements of the particle records.
    virtual void Update();
    virtual void NotifyModel(int value, bool recursive);
    virtual bool IsVisible() const { return mVisible; }
    // Also shows or hides every emitter of the attached systems.
    virtual void SetVisible(bool visible);
    virtual void ResetModel(bool recursive);

    // Record count (4); per record handle (4), key (4), bone (2), position (12), orientation (16),
    // the system's index in cSystemList (4), its stream emitter count (4) and each stream
    // emitter's own data. Reading refuses a record whose system index is out of range.
    virtual void WriteParticleSystems(WDataStream& stream) const;
    virtual bool ReadParticleSystems(WDataStream& stream);

    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

protected:
    // Called by a parent that files its children (the group) around changes to this child.
    virtual void OnSubObjectAdded(WGameObject* object);
    virtual void OnSubObjectRemoved(WGameObject* object);
    // The sub-objects as they are now, first to last. Walks check HasSubObject before each
    // call, so one removed (or deleted) by an earlier call of the walk is skipped.
    std::vector<WGameObject*> SnapshotSubObjects() const;

private:
    void Init(bool registerCollision);
    bool TakeSubObject(WGameObject* object);
    void InsertSubObjectAt(WGameObject* object, int index);
    void FreeParticleRecords();
    // Stops the record's systems and drops it; the walk is by index from the end.
    void StopRecordAt(int index);
    bool IsValidBone(int bone) const;
    // Each record with a bone takes the bone's current placement.
    void UpdateParticleBones();

    int32_t mID = 0;
    int16_t mType = -1;
    WStdList* mParticleRecords = nullptr;   // WGameObjectParticles pointers, owned
    WStdList* mSubObjects = nullptr;        // WGameObject pointers, owned; null until the first
    WMotionBlock mMotion{};
    WCollisRecord mCollis;
    int mCollisSlot = -1;                   // slot in gCollisList; -1 when not registered
    WGraphic3D* mModel = nullptr;
    bool mOwnsModel = false;
    int mAnimChannel = -1;
    float mSpinAxis[3] = {};                // weights of the spin about x, y, z
    float mSpinRate = 0.0f;                 // degrees per second
    WAnimSet* mAnimator = nullptr;          // owned
    int mAnimatorStream = -1;
    bool mFrozen = false;
    bool mShowCollision = false;
    bool mVisible = true;
    WGameObject* mParent = nullptr;         // the object whose sub list holds this one
};
