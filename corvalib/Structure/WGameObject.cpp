/*
 * Keeps a tree of objects, each with a motion state, a collision record and an optional model and
 * animator. A parent owns its sub-objects and passes drawing, updating, movement and pushes down
 * to them. Position and orientation live in the motion block, which the collision record points to
 * and which is copied to the model before it is drawn. Calls on the children can run hooks that
 * change the tree, so the walks go over a copy of the child list.
 */
#include "corvalib/Structure/WGameObject.h"

#include "corvalib/Anim/WAnim.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStdList.h"
#include "corvalib/Utils/WVectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The id for the next object. It is shared by all objects and counts down.
int32_t sNextID = WGameObject::kFirstID;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kMaxAnimatorSlots = 4;
constexpr int kMaskBits = 16;

// The list stores the pointers themselves as elements, so it is handed the address of a pointer to
// fill.
WGameObject* SubObjectAt(const WStdList& list, int index)
{
    WGameObject* object = nullptr;
    list.GetAt(index, &object);
    return object;
}
} // namespace

WGameObject::WGameObject()
{
    Init(true);
}

WGameObject::WGameObject(bool registerCollision)
{
    Init(registerCollision);
}

int32_t WGameObject::GetNextID()
{
    return sNextID;
}

void WGameObject::SetNextID(int32_t id)
{
    sNextID = id;
}

void WGameObject::Init(bool registerCollision)
{
    // Once the countdown passes kLowestID, numbering starts again at kFirstID.
    if (sNextID < kLowestID)
    {
        LogAssertFailure("0", __FILE__, __LINE__);
        sNextID = kFirstID;
    }
    InitMotionState(mMotion);
    mMotion.speed = 0.0f;
    mMotion.speedLimit = kDefaultSpeedLimit;
    mMotion.speedLimitSquared = kDefaultSpeedLimit * kDefaultSpeedLimit;
    if (registerCollision)
    {
        mCollisSlot = WCollis::Register(mCollis, &mMotion);
    }
    else
    {
        // Without registration the record is filled in here and has no slot, but it still points
        // at this object's own motion block.
        mCollis = WCollisRecord{};
        mCollis.physics = &mMotion;
        mCollisSlot = -1;
    }
    mCollis.radius = 1.0f;
    // An unregistered object starts frozen: Move does not integrate it until SetFrozen(false),
    // though its children still move.
    SetFrozen(!registerCollision);
    // The object takes the current value and the counter then drops: with the counter at 100, this
    // object gets 100 and the next one 99.
    mID = sNextID--;
    mType = -1;
    mParticleRecords = new WStdList(sizeof(WGameObjectParticles*));
}

WGameObject::~WGameObject()
{
    // Leave everything that could still reach this object before taking it apart.
    if (mParent)
        mParent->RemoveSubObject(this);
    // The event map and the global event source hold plain pointers to objects, so they have to
    // drop this one before its memory goes.
    WEventMap::RemoveWorld(this);
    if (WEventMap::GetWorld() == this)
        WEventMap::SetWorld(nullptr);
    if (gEventSourceObject == this)
        gEventSourceObject = nullptr;

    // Has to come before the record list is deleted on the next line.
    StopAllParticleSystems();
    delete mParticleRecords;
    mParticleRecords = nullptr;
    WCollis::Release(mCollis, mCollisSlot);
    mCollisSlot = -1;
    DeleteSubObjects();
    // A model that is not owned is left to its owner, while the animator is always this object's
    // to delete.
    if (mOwnsModel)
        delete mModel;
    mModel = nullptr;
    delete mAnimator;
    mAnimator = nullptr;
}

void WGameObject::SetID(int32_t id)
{
    mID = id;
}

// ---- sub-objects

bool WGameObject::TakeSubObject(WGameObject* object)
{
    // An object that held itself would make every recursive walk endless.
    if (!object || object == this)
    {
        LogAssertFailure("object != NULL && object != this", __FILE__, __LINE__);
        return false;
    }
    // An object sits in one parent's list at most. To move it, take it out with RemoveSubObject
    // first.
    if (object->mParent)
    {
        LogMessage("Game object %d is a sub-object of %d already\n", object->GetID(), object->mParent->GetID());
        return false;
    }
    // The list is made for the first child, so other methods must allow for a null mSubObjects.
    if (!mSubObjects)
        mSubObjects = new WStdList(sizeof(WGameObject*));
    return true;
}

// Call only after TakeSubObject has returned true, since that is what makes sure the list exists
// and the object has no parent.
void WGameObject::InsertSubObjectAt(WGameObject* object, int index)
{
    mSubObjects->InsertAt(index, &object);
    object->mParent = this;
    // A child joins its parent's channel when the parent has one above zero. Otherwise it keeps
    // its own.
    if (mAnimChannel > 0)
        object->SetAnimChannel(mAnimChannel);
    // Comes last, so an override sees the child already linked and on its channel.
    OnSubObjectAdded(object);
}

// Adds at the front: adding A and then B gives the order B, A. Draw then visits B first, while
// Update, which runs backwards, visits A first.
void WGameObject::AddSubObject(WGameObject* object)
{
    if (TakeSubObject(object))
        InsertSubObjectAt(object, 0);
}

void WGameObject::AddSubObjectLast(WGameObject* object)
{
    if (TakeSubObject(object))
        InsertSubObjectAt(object, mSubObjects->GetCount());
}

void WGameObject::InsertSubObjectBefore(WGameObject* object, WGameObject* existing)
{
    if (!TakeSubObject(object))
        return;
    int index = -1;
    // The search writes the neighbour's position to index, and the new child is inserted there,
    // which pushes the neighbour one place back.
    if (mSubObjects->GetCount() < 1 || !existing || !mSubObjects->Find(&existing, &index))
    {
        LogAssertFailure("mSubObjects && mSubObjects->GetCount() >= 1", __FILE__, __LINE__);
        // Without a known neighbour the child goes to the end: with three children the index is 3.
        index = mSubObjects->GetCount();
    }
    InsertSubObjectAt(object, index);
}

int WGameObject::GetSubObjectCount() const
{
    return mSubObjects ? mSubObjects->GetCount() : 0;
}

WGameObject* WGameObject::GetSubObject(int index) const
{
    if (!mSubObjects || index < 0 || index >= mSubObjects->GetCount())
        return nullptr;
    return SubObjectAt(*mSubObjects, index);
}

bool WGameObject::HasSubObject(const WGameObject* object) const
{
    return mSubObjects && object && mSubObjects->Find(&object);
}

// Only unlinks the object. It is not deleted, so from here on the caller has to see to its
// lifetime.
bool WGameObject::RemoveSubObject(WGameObject* object)
{
    if (!mSubObjects || !object || !mSubObjects->Remove(&object))
        return false;
    object->mParent = nullptr;
    OnSubObjectRemoved(object);
    return true;
}

// Tries the direct children first and then each child's own tree, and stops at the first success.
bool WGameObject::RemoveSubObjectDeep(WGameObject* object)
{
    if (!mSubObjects)
        return false;
    if (RemoveSubObject(object))
        return true;
    for (WGameObject* child : SnapshotSubObjects())
        if (child->RemoveSubObjectDeep(object))
            return true;
    return false;
}

void WGameObject::DeleteSubObjects()
{
    if (!mSubObjects)
        return;
    // The list and its count are read afresh on each pass, because the notification below may
    // change them.
    while (mSubObjects && mSubObjects->GetCount() > 0)
    {
        WGameObject* child = SubObjectAt(*mSubObjects, mSubObjects->GetCount() - 1);
        // Works from the bottom up: a child's own children are gone before the child is notified
        // and deleted.
        child->DeleteSubObjects();
        child->StopEffectsAndNotify();
        // A listener may have taken it out already.
        RemoveSubObject(child);
        // The child has no parent by now, so its destructor does not try to unlink it again.
        delete child;
    }
    delete mSubObjects;
    mSubObjects = nullptr;
}

// Counts the object itself too: one with two childless sub-objects gives 3.
int WGameObject::CountObjects() const
{
    int count = 1;
    for (int i = 0; i < GetSubObjectCount(); ++i)
        count += GetSubObject(i)->CountObjects();
    return count;
}

// Copies the pointers only, so a child deleted during a walk leaves a dead pointer in the copy.
// Draw, Update, Move and ApplyRadialPush therefore ask HasSubObject, which compares pointers,
// before they call a child.
std::vector<WGameObject*> WGameObject::SnapshotSubObjects() const
{
    std::vector<WGameObject*> objects;
    for (int i = 0; i < GetSubObjectCount(); ++i)
        objects.push_back(GetSubObject(i));
    return objects;
}

void WGameObject::OnSubObjectAdded(WGameObject*)
{
}

void WGameObject::OnSubObjectRemoved(WGameObject*)
{
}

// ---- model and bones

void WGameObject::SetModel(WGraphic3D* model, bool owned)
{
    // Without this check, setting an owned model again would delete the very model that is about
    // to be stored.
    if (model == mModel)
        return;
    // The parent's hooks see this object leave with the old model and come back with the new one,
    // so whatever an override keeps by model can follow. The object stays in the list throughout.
    WGameObject* filer = mParent;
    if (filer)
        filer->OnSubObjectRemoved(this);
    if (mOwnsModel)
        delete mModel;
    mModel = model;
    mOwnsModel = owned;
    if (filer)
        filer->OnSubObjectAdded(this);
}

void WGameObject::GetModelTo(WGraphic3D** outModel) const
{
    *outModel = mModel;
}

int WGameObject::GetBoneIndex(const char* name) const
{
    if (!mModel || !name || !mModel->GetAnimation() || !mModel->GetAnimation()->GetSkeleton())
        return -1;
    return mModel->GetAnimation()->GetSkeleton()->FindBone(name);
}

bool WGameObject::IsValidBone(int bone) const
{
    const WAnimSet* animation = mModel ? mModel->GetAnimation() : nullptr;
    const WSkeleton* skeleton = animation ? animation->GetSkeleton() : nullptr;
    if (!skeleton)
        return false;
    // A bone needs both a skeleton entry and a matrix: with 30 bones and 25 matrices, only 0 to 24
    // are valid.
    const int count = std::min(skeleton->GetBoneCount(), animation->GetMatCount());
    if (bone < 0 || bone >= count)
    {
        LogMessage("Warning: bad bone %d.\n", bone);
        return false;
    }
    return true;
}

bool WGameObject::GetBonePosition(int bone, float* outPosition, WQuat* outOrientation) const
{
    if (!IsValidBone(bone))
        return false;
    // Each bone has 16 floats, so bone 2 starts at float 32. The offset is read from elements 3, 7
    // and 11.
    const float* matrix = mModel->GetAnimation()->GetMatrices() + 16 * bone;
    float offset[3] = {matrix[3], matrix[7], matrix[11]};
    QuatRotateVector(offset, mMotion.orientation);
    const float scale = mModel->GetScaleX();
    // The offset is rotated, then scaled, then moved. With no rotation, offset (0, 1, 0), scale 2
    // and position (5, 0, 0) give (5, 2, 0). The X scale serves all three axes.
    for (int axis = 0; axis < 3; ++axis)
        outPosition[axis] = (scale != 1.0f ? offset[axis] * scale : offset[axis]) + mMotion.position[axis];
    if (outOrientation)
    {
        // The matrix holds the inverse of the bone's rotation.
        WQuat boneRotation;
        WQuat::FromMatrix(matrix, boneRotation);
        // Flipping the sign of w alone turns a unit quaternion into its inverse rotation, up to
        // sign.
        boneRotation.w = -boneRotation.w;
        QuatMultiply(mMotion.orientation, boneRotation, *outOrientation);
    }
    return true;
}

bool WGameObject::GetBonePositionOnly(int bone, float* outPosition) const
{
    return GetBonePosition(bone, outPosition, nullptr);
}

// The box spans the bone points, not the model's surface. It is relative to the object's position
// but includes its rotation and scale. On false the outputs are not written.
bool WGameObject::GetBounds(float* outMin, float* outMax) const
{
    WASSERT_TEXT(outMin && outMax, "min && max");
    if (!outMin || !outMax || !mModel || !mModel->GetAnimation() || !mModel->GetAnimation()->GetSkeleton())
        return false;
    const int count = std::min(mModel->GetAnimation()->GetSkeleton()->GetBoneCount(), mModel->GetAnimation()->GetMatCount());
    if (count <= 0)
        return false;
    for (int bone = 0; bone < count; ++bone)
    {
        float point[3];
        GetBonePositionOnly(bone, point);
        for (int axis = 0; axis < 3; ++axis)
        {
            const float relative = point[axis] - mMotion.position[axis];
            // The first bone sets both limits, so the caller need not initialise them: points at 3
            // and then -1 on an axis give -1 and 3.
            outMin[axis] = bone == 0 ? relative : std::min(outMin[axis], relative);
            outMax[axis] = bone == 0 ? relative : std::max(outMax[axis], relative);
        }
    }
    return true;
}

void WGameObject::SetAnimChannel(int channel)
{
    mAnimChannel = channel;
    if (channel <= 0)
    {
        // A channel of zero or less clears the whole mask and sends no message.
        mCollis.groupMask = 0;
        return;
    }
    // Each channel adds its bit and the earlier ones stay: channel 3 sets 8, and channel 4 after
    // it makes 24. Channels from 16 up have no bit in the 16-bit mask.
    if (channel < kMaskBits)
        mCollis.groupMask = static_cast<int16_t>(static_cast<uint16_t>(mCollis.groupMask) | (1u << channel));
    BroadcastMessage(kMsgGameObjectAnimChanged, this);
}

// ---- placement

void WGameObject::SetSpinAxisXYZ(float x, float y, float z)
{
    const float axis[3] = {x, y, z};
    SetSpinAxis(axis);
}

void WGameObject::SetSpinAxis(const float* axis)
{
    // A null axis becomes all zeros, which makes Spin turn by nothing.
    for (int i = 0; i < 3; ++i)
        mSpinAxis[i] = axis ? axis[i] : 0.0f;
}

void WGameObject::GetPosition(float* outPosition) const
{
    std::memcpy(outPosition, mMotion.position, sizeof(mMotion.position));
}

void WGameObject::SetPosition(const float* position)
{
    std::memcpy(mMotion.position, position, sizeof(mMotion.position));
}

void WGameObject::SetPositionXYZ(float x, float y, float z)
{
    const float position[3] = {x, y, z};
    SetPosition(position);
}

void WGameObject::LocalToWorldDirection(const float* direction, float* outDirection) const
{
    // memmove lets the caller pass the same array as input and output.
    std::memmove(outDirection, direction, 3 * sizeof(float));
    QuatRotateVector(outDirection, mMotion.orientation);
}

// Forward is the object's own Y axis, turned into world space.
void WGameObject::GetForward(float* outForward) const
{
    WQuat::GetYAxis(mMotion.orientation, outForward);
}

void WGameObject::SetOrientationEuler(float xDegrees, float yDegrees, float zDegrees)
{
    WQuat orientation;
    WQuat::FromEuler(xDegrees * kDegreesToRadians, yDegrees * kDegreesToRadians, zDegrees * kDegreesToRadians,
                     orientation);
    SetOrientation(orientation);
}

// Takes radians, unlike SetOrientationEuler, which takes degrees.
void WGameObject::Rotate(float x, float y, float z)
{
    WQuat step;
    WQuat::FromEuler(x, y, z, step);
    QuatMultiply(mMotion.orientation, step, mMotion.orientation);
}

void WGameObject::Spin(float degreesPerSecond, float x, float y, float z)
{
    // At 90 degrees per second and a frame of 0.5 seconds the turn is 45 degrees, about 0.785
    // radians. The axis is not normalised, so an axis of length 2 doubles the turn.
    const float turn = degreesPerSecond * gFrameDeltaSeconds * kDegreesToRadians;
    Rotate(x * turn, y * turn, z * turn);
}

void WGameObject::RotateVector(float* vector) const
{
    QuatRotateVector(vector, mMotion.orientation);
}

// ---- collision and motion

float WGameObject::GetCollisionRadius() const
{
    WASSERT_TEXT(WCollis::IsValid(&mCollis), "WCollis::IsValid(&mCollis)");
    return mCollis.radius;
}

int WGameObject::GetCollisionSlot() const
{
    WASSERT_TEXT(WCollis::IsValid(&mCollis), "WCollis::IsValid(&mCollis)");
    return mCollisSlot;
}

void WGameObject::GetCollisionRecordTo(WCollisRecord* outRecord) const
{
    *outRecord = mCollis;
}

void WGameObject::ClearCollisionHit(bool recursive)
{
    mCollis.flags &= ~WCollisRecord::kHit;
    if (recursive)
        for (WGameObject* child : SnapshotSubObjects())
            child->ClearCollisionHit(true);
}

// Depth first: the object itself, then each child's whole tree in list order. Objects whose record
// is not valid are passed over, but their children are still searched.
WGameObject* WGameObject::FindByCollisionSlot(int slot)
{
    if (WCollis::IsValid(&mCollis) && mCollisSlot == slot)
        return this;
    for (int i = 0; i < GetSubObjectCount(); ++i)
        if (WGameObject* found = GetSubObject(i)->FindByCollisionSlot(slot))
            return found;
    return nullptr;
}

void WGameObject::SetSpeedValues(float speed, float speedLimitSquared)
{
    mMotion.speed = speed;
    mMotion.speedLimitSquared = speedLimitSquared;
}

void WGameObject::CopyMotionBlock(WMotionBlock* outBlock) const
{
    *outBlock = mMotion;
}

void WGameObject::GetVelocity(float* outVelocity) const
{
    std::memcpy(outVelocity, mMotion.velocity, sizeof(mMotion.velocity));
}

void WGameObject::SetVelocity(const float* velocity)
{
    std::memcpy(mMotion.velocity, velocity, sizeof(mMotion.velocity));
}

// Adds to the stored force, so pushes from several callers combine until Move integrates them.
void WGameObject::AddForce(const float* force)
{
    for (int axis = 0; axis < 3; ++axis)
        mMotion.force[axis] += force[axis];
}

void WGameObject::ApplyRadialPush(const float* centre, float strength, float spinFactor, float distance)
{
    // Written as a negated test so that NaN is refused along with zero and negative reach, since
    // distance is a divisor below.
    if (!(distance > 0.0f))
    {
        LogAssertFailure("distance > 0", __FILE__, __LINE__);
        return;
    }
    float away[3] = {mMotion.position[0] - centre[0], mMotion.position[1] - centre[1], mMotion.position[2] - centre[2]};
    float length = 0.0f;
    Vec3NormalizeLength(away, length);
    // The strength falls off in a straight line, from 1 at the centre to 0 at the full reach: with
    // distance 10 and length 4, f is 0.6, and a strength of 5 gives a force of 3.
    const float f = (distance - length) / distance;
    // Drops the weak outer tenth of the reach, and everything beyond it, where f is negative and
    // would pull inward.
    if (f >= 0.1f)
    {
        const float push[3] = {away[0] * f * strength, away[1] * f * strength, away[2] * f * strength};
        AddForce(push);
        OnPushed(f * spinFactor, false);
    }
    // Each child is measured from its own position, so it can be pushed even when this object is
    // out of reach.
    for (WGameObject* child : SnapshotSubObjects())
        if (HasSubObject(child))
            child->ApplyRadialPush(centre, strength, spinFactor, distance);
}

void WGameObject::Move(const float* direction, const float* force)
{
    // With zero speed even the given force is not added. The children are still moved, each by its
    // own speed and frozen state.
    if (!mFrozen && mMotion.speed != 0.0f)
    {
        if (force)
            AddForce(force);
        // The direction counts as a force scaled by speed: (0, 1, 0) at speed 3 adds 3 on Y.
        if (direction)
            for (int axis = 0; axis < 3; ++axis)
                mMotion.force[axis] += direction[axis] * mMotion.speed;
        IntegrateMotion(mMotion);
    }
    for (WGameObject* child : SnapshotSubObjects())
        if (HasSubObject(child))
            child->Move(direction, force);
}

// The flag in the collision record has to follow mFrozen, so change the state here and not through
// the member alone.
void WGameObject::SetFrozen(bool frozen)
{
    mFrozen = frozen;
    if (frozen)
        mCollis.flags &= ~WCollisRecord::kMovable;
    else
        mCollis.flags |= WCollisRecord::kMovable;
}

WGameObject* WGameObject::FindByID(int32_t id)
{
    if (mID == id)
        return this;
    for (int i = 0; i < GetSubObjectCount(); ++i)
        if (WGameObject* found = GetSubObject(i)->FindByID(id))
            return found;
    return nullptr;
}

// ---- events

bool WGameObject::TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int count,
                               const int32_t* variants)
{
    // Nested triggers (an effect raising another object's event) give the outer source back.
    WEventObject* previous = gEventSourceObject;
    // Tells whatever the event sets off which object raised it.
    gEventSourceObject = this;
    const bool result = WEventMap::TriggerEventVariants(event, position, orientation, count, variants);
    // Only pointers are compared here, with no member read, because the event may have deleted
    // this object. In that case its destructor has already cleared the global.
    if (gEventSourceObject == this)
        gEventSourceObject = previous;
    return result;
}

bool WGameObject::TriggerEventHere(int16_t event, int count, const int32_t* variants)
{
    // Passes copies, so effects that move or delete the object during the event do not change the
    // place they were given.
    const float position[3] = {mMotion.position[0], mMotion.position[1], mMotion.position[2]};
    const WQuat orientation = mMotion.orientation;
    return TriggerEvent(event, position, &orientation, count, variants);
}

bool WGameObject::TriggerEvent2(int16_t event, const float* position, const WQuat* orientation, int32_t first,
                                int32_t second)
{
    const int32_t variants[2] = {first, second};
    return TriggerEvent(event, position, orientation, 2, variants);
}

bool WGameObject::TriggerEventHere2(int16_t event, int32_t first, int32_t second)
{
    const int32_t variants[2] = {first, second};
    return TriggerEventHere(event, 2, variants);
}

// ---- animator

void WGameObject::SetAnimator(WAnimSet* animator)
{
    // Takes over the animator and deletes the former one. The same pointer is let through
    // untouched, as it would otherwise be deleted and kept. Null just removes the animator.
    if (animator == mAnimator)
        return;
    delete mAnimator;
    mAnimator = animator;
}

bool WGameObject::PlayPathAnimation(WAnim* animation, const char* streamName, float startTime)
{
    if (!animation)
    {
        LogAssertFailure("anim != NULL", __FILE__, __LINE__);
        return false;
    }
    auto* player = new WAnimSet();
    // A negative result means the player did not take the animation, so the failure path below has
    // to delete it separately.
    const int source = player->AddAnimation(animation, 0.0f);
    const int stream = (source >= 0 && streamName) ? player->FindStream(streamName) : -1;
    if (stream < 0)
    {
        LogMessage("Path animation has no stream '%s'\n", streamName ? streamName : "");
        if (source < 0)
            delete animation;
        delete player;
        return false;
    }
    player->SetSourceTime(source, startTime);
    // The stream number belongs to the new player, so the two are set together.
    SetAnimator(player);
    SetAnimatorStream(stream);
    return true;
}

void WGameObject::UpdateAnimator()
{
    if (!mAnimator)
        return;
    // Time advances even when no stream is chosen.
    mAnimator->Update(gFrameDeltaSeconds);
    if (mAnimatorStream < 0)
        return;
    // Each slot reports what its value is: 1 for Euler angles in radians, 2 for a position, 3 for
    // a quaternion. Kinds 2, 3, 0 set the position, then the orientation, and then end the loop. A
    // later slot overwrites an earlier one of the same sort.
    for (int slot = 0; slot < kMaxAnimatorSlots; ++slot)
    {
        float value[4] = {};
        const int kind = mAnimator->GetStreamQuat(value, mAnimatorStream, slot);
        if (kind == 1)
            WQuat::FromEuler(value[0], value[1], value[2], mMotion.orientation);
        else if (kind == 2)
            SetPosition(value);
        else if (kind == 3)
            mMotion.orientation = WQuat{value[0], value[1], value[2], value[3]};
        else
            break;
    }
}

// ---- hooks

void WGameObject::OnPushed(float, bool)
{
}

bool WGameObject::HookQuery()
{
    return false;
}

void WGameObject::HookNotify()
{
}

// ---- per frame

void WGameObject::PlaceModel()
{
    if (!mModel)
        return;
    mModel->SetPosition(mMotion.position);
    mModel->SetOrientation(mMotion.orientation);
}

void WGameObject::DrawCollision()
{
    if (!gCollisList || !gRenderer)
        return;
    // Draws every record in the global list, not just this object's, so one object with the flag
    // set shows them all.
    for (int slot = 0; slot < WLIB_WCOLLIS_MAX_OBJECTS; ++slot)
    {
        const WCollisRecord* record = gCollisList->GetRecord(slot);
        if (record && record->physics)
            gRenderer->Sphere(record->physics->position, record->radius, false);
    }
}

void WGameObject::Draw()
{
    // Hiding an object hides its whole tree, as the children are drawn from here.
    if (!mVisible)
        return;
    if (gLogLevel > 1)
        LogMessage("GO Draw\n");
    if (mModel)
    {
        // The attributes stay pushed until the children are drawn, so the children render inside
        // this model's state.
        mModel->PushAttributes();
        PlaceModel();
        mModel->Render();
    }
    for (WGameObject* child : SnapshotSubObjects())
        if (HasSubObject(child))
            child->Draw();
    if (mModel)
        mModel->PopAttributes();
    if (mShowCollision)
        DrawCollision();
}

void WGameObject::SetShowCollisionDeep(bool show)
{
    SetShowCollision(show);
    for (WGameObject* child : SnapshotSubObjects())
        child->SetShowCollisionDeep(show);
}

void WGameObject::Update()
{
    // The model is placed before the animator and the spin change the pose, so its update below
    // works with the pose from the start of the call. Draw places it again with the new one.
    PlaceModel();
    UpdateAnimator();
    if (mSpinRate != 0.0f)
        Spin(mSpinRate, mSpinAxis[0], mSpinAxis[1], mSpinAxis[2]);
    if (mModel)
        mModel->Update();
    const std::vector<WGameObject*> children = SnapshotSubObjects();
    // Runs from the last child to the first, the reverse of Draw.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (HasSubObject(*it))
            (*it)->Update();
    UpdateParticleBones();
}

void WGameObject::NotifyModel(int value, bool recursive)
{
    if (mModel)
        mModel->Notify(value);
    if (recursive)
        for (WGameObject* child : SnapshotSubObjects())
            child->NotifyModel(value, true);
}

void WGameObject::ResetModel(bool recursive)
{
    if (mModel)
        mModel->ResetState();
    if (recursive)
        for (WGameObject* child : SnapshotSubObjects())
            child->ResetModel(true);
}

// ---- streams

void WGameObject::WriteToStream(WDataStream& stream) const
{
    // The order and sizes here must match ReadFromStream. The motion block goes out as raw bytes,
    // so a change to its layout changes the format.
    stream.WriteBytes(&mID, sizeof(mID));
    stream.WriteBytes(&mMotion, sizeof(mMotion));
    const int32_t channel = mAnimChannel;
    stream.WriteBytes(&channel, sizeof(channel));
    stream.WriteBytes(mSpinAxis, sizeof(mSpinAxis));
    stream.WriteBytes(&mSpinRate, sizeof(mSpinRate));
    stream.WriteU8(mFrozen ? 1 : 0);
}

bool WGameObject::ReadFromStream(WDataStream& stream)
{
    int32_t id = 0;
    WMotionBlock motion{};
    int32_t channel = 0;
    float spinAxis[3] = {};
    float spinRate = 0.0f;
    uint8_t frozen = 0;
    // Everything is read into locals first, so a short stream leaves the object as it was.
    if (!stream.ReadBytes(&id, sizeof(id)) || !stream.ReadBytes(&motion, sizeof(motion)) ||
        !stream.ReadBytes(&channel, sizeof(channel)) || !stream.ReadBytes(spinAxis, sizeof(spinAxis)) ||
        !stream.ReadBytes(&spinRate, sizeof(spinRate)) || !stream.ReadU8(frozen))
    {
        LogMessage("Game object stream is short: not read\n");
        return false;
    }
    mID = id;
    // Copied in place, so the collision record's pointer to the motion block stays valid.
    mMotion = motion;
    mAnimChannel = channel;
    std::memcpy(mSpinAxis, spinAxis, sizeof(mSpinAxis));
    mSpinRate = spinRate;
    // Goes through SetFrozen so that the collision flag matches the value read.
    SetFrozen(frozen != 0);
    return true;
}
