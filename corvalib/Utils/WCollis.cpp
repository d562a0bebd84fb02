/*
 * Keeps a fixed table of borrowed record pointers in which null marks a free slot. Registering
 * stores the record's own address, so the record must stay in place until it is released. The
 * caller keeps the returned slot number, as the record does not hold it.
 */
#include "corvalib/Utils/WCollis.h"

#include "corvalib/Utils/WMemInit.h"

WCollisList* gCollisList = nullptr;

int WCollisList::Acquire(WCollisRecord* record)
{
    for (int slot = 0; slot < WLIB_WCOLLIS_MAX_OBJECTS; ++slot)
    {
        if (!mSlots[slot])
        {
            mSlots[slot] = record;
            return slot;
        }
    }
    return -1;
}

void WCollisList::ReleaseSlot(int slot)
{
    if (slot >= 0 && slot < WLIB_WCOLLIS_MAX_OBJECTS)
        mSlots[slot] = nullptr;
}

WCollisRecord* WCollisList::GetRecord(int slot) const
{
    if (slot < 0 || slot >= WLIB_WCOLLIS_MAX_OBJECTS)
        return nullptr;
    return mSlots[slot];
}

int WCollisList::GetUsedCount() const
{
    int used = 0;
    for (const WCollisRecord* record : mSlots)
        used += record ? 1 : 0;
    return used;
}

int WCollis::Register(WCollisRecord& record, WMotionBlock* physics)
{
    // Overwrites everything, so a record still in use must be released first, or its slot stays
    // taken and its attached pointer is lost.
    record = WCollisRecord{};
    record.radius = 0.0f;
    record.physics = physics;
    record.groupMask = -1;
    if (!gCollisList)
        return -1;
    const int slot = gCollisList->Acquire(&record);
    if (slot >= 0)
        record.flags |= WCollisRecord::kRegistered;
    return slot;
}

void WCollis::Release(WCollisRecord& record, int slot)
{
    TrackedFree(record.attached);
    record.attached = nullptr;
    if (!(record.flags & WCollisRecord::kRegistered))
        return;
    // Checking the occupant keeps a stale or wrong slot number from evicting another record.
    if (gCollisList && gCollisList->GetRecord(slot) == &record)
        gCollisList->ReleaseSlot(slot);
    record.flags &= ~WCollisRecord::kRegistered;
}

bool WCollis::IsValid(const WCollisRecord* record)
{
    return record && (record->flags & WCollisRecord::kRegistered);
}
