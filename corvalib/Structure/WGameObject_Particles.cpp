// WGameObject: the particle systems attached to the object.

#include "corvalib/Structure/WGameObject.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStdList.h"

namespace
{
// More records than this in a stream is damage, not a saved object.
constexpr uint32_t kMaxStreamRecords = 1024;
// Written for a record whose emitters had all ended.
constexpr int32_t kEndedSystemIndex = -1;

// The list's elements are the record pointers themselves, so GetAt fills a pointer variable.
// Callers pass an index below the list's count.
WGameObjectParticles* RecordAt(const WStdList& list, int index)
{
    WGameObjectParticles* record = nullptr;
    list.GetAt(index, &record);
    return record;
}
} // namespace

void WGameObject::StopEffectsAndNotify()
{
    // Stopped before the broadcast, so a listener to the message finds the object without particle
    // records.
    StopAllParticleSystems();
    BroadcastMessage(kMsgGameObjectChanged, this);
}

void WGameObject::StopRecordAt(int index)
{
    // The pointer is fetched before RemoveAt, because afterwards the index belongs to the next
    // record or to none.
    WGameObjectParticles* record = RecordAt(*mParticleRecords, index);
    mParticleRecords->RemoveAt(index);
    // Stopping takes the emitters' sources away before the record they may point into goes.
    WParticleSystem::StopEmittersEverywhere(record->handle);
    TrackedFree(record);
}

void WGameObject::StopAllParticleSystems()
{
    if (!mParticleRecords)
        return;
    // Runs from the end because removal shifts the later records down. With three records the
    // indexes go 2, 1, 0 and none is skipped.
    for (int i = mParticleRecords->GetCount() - 1; i >= 0; --i)
        StopRecordAt(i);
}

// Several records may share a key and all of them go: with keys 5, 7, 5 a call for 5 removes index
// 2, then index 0, and leaves the 7.
void WGameObject::StopParticleSystemsByKey(int32_t key)
{
    for (int i = mParticleRecords->GetCount() - 1; i >= 0; --i)
        if (RecordAt(*mParticleRecords, i)->key == key)
            StopRecordAt(i);
}

void WGameObject::StopParticleSystemsInRange(int32_t first, int32_t last)
{
    // Both ends are inclusive, so (40, -1) becomes 40 to 40 and stops just that handle, while (40,
    // 42) stops 40, 41 and 42.
    if (last == -1)
        last = first;
    for (int i = mParticleRecords->GetCount() - 1; i >= 0; --i)
    {
        const int32_t handle = RecordAt(*mParticleRecords, i)->handle;
        if (handle >= first && handle <= last)
            StopRecordAt(i);
    }
}

int WGameObject::GetParticleSystemCount() const
{
    // Counts records, not running effects: a record stays after its emitters have ended, until
    // something stops it.
    return mParticleRecords ? mParticleRecords->GetCount() : 0;
}

const WGameObjectParticles* WGameObject::GetParticleRecord(int index) const
{
    if (!mParticleRecords || index < 0 || index >= mParticleRecords->GetCount())
        return nullptr;
    return RecordAt(*mParticleRecords, index);
}

void WGameObject::AttachParticleSystem(WParticleSystem* system, int16_t event, int32_t key, int count,
                                       const int32_t* variants, int bone)
{
    if (!system)
    {
        LogAssertFailure("theSystem != NULL", __FILE__, __LINE__);
        return;
    }
    float position[3];
    WQuat orientation;
    if (bone >= 0)
    {
        // Resolved before an instance is created, so a refused bone leaves nothing to undo.
        if (!GetBonePosition(bone, position, &orientation))
            return;
    }
    else
    {
        GetPosition(position);
        orientation = mMotion.orientation;
    }
    // The handle has to exist before the event is raised, since the emitters the event creates are
    // counted, started and later found under it.
    const int32_t handle = system->CreateInstance();
    TriggerEvent(event, position, &orientation, count, variants);
    system->StartInstance(handle);
    // An event that produced no emitters leaves no record behind, so the handle is simply dropped.
    if (system->CountEmitters(handle) == 0)
        return;
    auto* record = static_cast<WGameObjectParticles*>(TrackedMalloc(sizeof(WGameObjectParticles)));
    if (!record)
    {
        // Without a record nothing on this object could place or stop these emitters later, so
        // they end here.
        system->KillEmitters(handle);
        return;
    }
    *record = WGameObjectParticles{handle, key, static_cast<int16_t>(bone < 0 ? -1 : bone),
                                   {position[0], position[1], position[2]}, orientation};
    // The emitters are given addresses inside the record, so it must be a heap block that stays
    // put. The local position and orientation end with this call.
    PlaceParticleSystem(system, record, record->bone);
    // The emitters were created by the event, so the object's current visibility and model scale
    // are passed on to them here.
    system->SetEmittersShown(handle, IsVisible());
    if (mModel)
        system->SetEmittersScale(handle, mModel->GetScaleX());
    mParticleRecords->Add(&record);
}

void WGameObject::AttachParticleSystemSimple(WParticleSystem* system, int16_t event, const int32_t* variants)
{
    // Key 1, one variant, no bone: variants must point to at least one value, and
    // StopParticleSystemsByKey(1) also stops effects started this way.
    AttachParticleSystem(system, event, 1, 1, variants, -1);
}

void WGameObject::PlaceParticleSystem(WParticleSystem* system, WGameObjectParticles* record, int bone)
{
    if (!record)
        return;
    // Callers that know only the record pass null, and the system is looked up by handle. If none
    // has emitters left for it, there is nothing to place.
    if (!system)
        system = WParticleSystem::FindSystemWithEmitters(record->handle);
    if (!system)
        return;
    // The emitters read their sources every update, so the effect follows the object or the
    // bone placement that Update refreshes.
    if (bone < 0)
        system->SetEmitterSources(record->handle, mMotion.position, &mMotion.orientation);
    else
        system->SetEmitterSources(record->handle, record->position, &record->orientation);
}

int32_t WGameObject::GetFirstParticleHandle() const
{
    const WGameObjectParticles* first = GetParticleRecord(0);
    return first ? first->handle : 0;
}

void WGameObject::SetVisible(bool visible)
{
    // Stored first, so effects attached later pick up the same state through IsVisible.
    // Sub-objects keep their own visibility.
    mVisible = visible;
    for (int i = 0; i < GetParticleSystemCount(); ++i)
    {
        const int32_t handle = RecordAt(*mParticleRecords, i)->handle;
        // A record whose emitters have all ended finds no system and is passed over.
        if (WParticleSystem* system = WParticleSystem::FindSystemWithEmitters(handle))
            system->SetEmittersShown(handle, visible);
    }
}

void WGameObject::UpdateParticleBones()
{
    for (int i = 0; i < GetParticleSystemCount(); ++i)
    {
        WGameObjectParticles* record = RecordAt(*mParticleRecords, i);
        // Writing into the record is enough, because its emitters already point at these fields.
        // Without a model or a current animation the last placement stays.
        if (record->bone >= 0 && mModel && mModel->GetAnimation())
            GetBonePosition(record->bone, record->position, &record->orientation);
    }
}

// Fields are written one by one, which keeps the struct's padding out of the stream.
// ReadParticleSystems must read them in the same order. An ended record takes 46 bytes: 42 for the
// fields and system index, then a zero emitter count.
void WGameObject::WriteParticleSystems(WDataStream& stream) const
{
    const int count = GetParticleSystemCount();
    stream.WriteU32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const WGameObjectParticles* record = RecordAt(*mParticleRecords, i);
        stream.WriteBytes(&record->handle, sizeof(record->handle));
        stream.WriteBytes(&record->key, sizeof(record->key));
        stream.WriteBytes(&record->bone, sizeof(record->bone));
        stream.WriteBytes(record->position, sizeof(record->position));
        stream.WriteBytes(&record->orientation, sizeof(record->orientation));
        const WParticleSystem* system = WParticleSystem::FindSystemWithEmitters(record->handle);
        const int32_t systemIndex = system ? system->GetIndex() : kEndedSystemIndex;
        stream.WriteBytes(&systemIndex, sizeof(systemIndex));
        if (system)
            system->WriteEmitters(stream, record->handle);
        else
            stream.WriteU32(0);
    }
}

// Adds to the records the object already holds. On a failure it stops at once, and records
// completed before that stay attached.
bool WGameObject::ReadParticleSystems(WDataStream& stream)
{
    uint32_t count = 0;
    if (!stream.ReadU32(count))
        return false;
    if (count > kMaxStreamRecords)
    {
        LogMessage("Game object particle stream refused: %u systems\n", count);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        WGameObjectParticles read{};
        int32_t systemIndex = -1;
        if (!stream.ReadBytes(&read.handle, sizeof(read.handle)) || !stream.ReadBytes(&read.key, sizeof(read.key)) ||
            !stream.ReadBytes(&read.bone, sizeof(read.bone)) ||
            !stream.ReadBytes(read.position, sizeof(read.position)) ||
            !stream.ReadBytes(&read.orientation, sizeof(read.orientation)) ||
            !stream.ReadBytes(&systemIndex, sizeof(systemIndex)))
            return false;
        if (systemIndex == kEndedSystemIndex)
        {
            // Its effect had ended when written: nothing to rebuild, the later records still are.
            uint32_t emitterCount = 0;
            // The zero count still has to be consumed, or the next record would be read four bytes
            // early.
            if (!stream.ReadU32(emitterCount) || emitterCount != 0)
            {
                LogMessage("Game object particle stream refused: an ended system with %u emitters\n", emitterCount);
                return false;
            }
            continue;
        }
        if (systemIndex < 0 || systemIndex >= WParticleSystem::GetSystemCount())
        {
            LogMessage("Game object particle stream refused: no particle system %d\n", systemIndex);
            return false;
        }
        WParticleSystem* system = WParticleSystem::GetSystem(systemIndex);
        // A handle from an earlier run could meet one NewID gives out later: take a new one.
        read.handle = system->NewID();
        if (!system->ReadEmitters(stream, read.handle))
        {
            // ReadEmitters may have created some emitters before it failed, and no record would
            // ever own them.
            system->KillEmitters(read.handle);
            return false;
        }
        // The present model may lack the saved bone, in which case the effect follows the object
        // itself.
        if (read.bone >= 0 && !IsValidBone(read.bone))
            read.bone = -1;
        auto* record = static_cast<WGameObjectParticles*>(TrackedMalloc(sizeof(WGameObjectParticles)));
        if (!record)
        {
            system->KillEmitters(read.handle);
            return false;
        }
        *record = read;
        mParticleRecords->Add(&record);
        // Source addresses are not part of the record's stream data, so the rebuilt emitters are
        // pointed at this object or the new record.
        PlaceParticleSystem(system, record, record->bone);
        system->SetEmittersShown(record->handle, IsVisible());
    }
    return true;
}
