// WGameObject: the particle systems attached to the object.

#include "corvalib/Structure/WGameObject.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStdList.h"

namespace
{
WGameObjectParticles* RecordAt(const WStdList& list, int index)
{
    WGameObjectParticles* record = nullptr;
    list.GetAt(index, &record);
    return record;
}
} // namespace

void WGameObject::StopEffectsAndNotify()
{
    StopAllParticleSystems();
    BroadcastMessage(kMsgGameObjectChanged, this);
}

void WGameObject::StopRecordAt(int index)
{
    WGameObjectParticles* record = RecordAt(*mParticleRecords, index);
    mParticleRecords->RemoveAt(index);
    TrackedFree(record);
}

void WGameObject::StopAllParticleSystems()
{
    if (!mParticleRecords)
        return;
    for (int i = mParticleRecords->GetCount() - 1; i >= 0; --i)
        StopRecordAt(i);
}

void WGameObject::StopParticleSystemsByKey(int32_t key)
{
    for (int i = mParticleRecords->GetCount() - 1; i >= 0; --i)
        if (RecordAt(*mParticleRecords, i)->key == key)
            StopRecordAt(i);
}

void WGameObject::StopParticleSystemsInRange(int32_t first, int32_t last)
{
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
    return mParticleRecords ? mParticleRecords->GetCount() : 0;
}

const WGameObjectParticles* WGameObject::GetParticleRecord(int index) const
{
    if (!mParticleRecords || index < 0 || index >= mParticleRecords->GetCount())
        return nullptr;
    return RecordAt(*mParticleRecords, index);
}

void WGameObject::AttachParticleSystem(WParticleSystem* system, int16_t, int32_t, int, const int32_t*, int)
{
    if (!system)
    {
        LogAssertFailure("theSystem != NULL", __FILE__, __LINE__);
        return;
    }
}

void WGameObject::AttachParticleSystemSimple(WParticleSystem* system, int16_t event, const int32_t* variants)
{
    AttachParticleSystem(system, event, 1, 1, variants, -1);
}

void WGameObject::PlaceParticleSystem(WParticleSystem*, WGameObjectParticles*, int)
{
}

int32_t WGameObject::GetFirstParticleHandle() const
{
    const WGameObjectParticles* first = GetParticleRecord(0);
    return first ? first->handle : 0;
}

void WGameObject::SetVisible(bool visible)
{
    mVisible = visible;
}

void WGameObject::UpdateParticleBones()
{
    for (int i = 0; i < GetParticleSystemCount(); ++i)
    {
        WGameObjectParticles* record = RecordAt(*mParticleRecords, i);
        if (record->bone >= 0)
            GetBonePosition(record->bone, record->position, &record->orientation);
    }
}

void WGameObject::WriteParticleSystems(WDataStream& stream) const
{
    stream.WriteU32(0);
}

bool WGameObject::ReadParticleSystems(WDataStream& stream)
{
    uint32_t count = 0;
    return stream.ReadU32(count);
}
