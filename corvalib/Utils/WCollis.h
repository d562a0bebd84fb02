#pragma once
// Collision records and the program-wide collision list. A game object keeps one record; when
// the list exists, registering puts the record into a free slot of it. Nothing in the program
// creates the list, so records stay unregistered there; tests make one to drive the slot path.
// Main thread only.

#include <cstdint>

struct WMotionBlock;

constexpr int WLIB_WCOLLIS_MAX_OBJECTS = 2048;

struct WCollisRecord
{
    enum : uint32_t
    {
        kRegistered = 0x1,  // holds a slot of gCollisList
        kHit = 0x2,         // set by a collision test; cleared by the owner each frame
        kMovable = 0x4,     // the owner is not frozen
    };

    float radius = 1.0f;                // world units
    uint32_t flags = 0;
    int16_t groupMask = 0;              // one bit per animation channel of the owner
    WMotionBlock* physics = nullptr;    // the owner's motion block; not owned
    void* attached = nullptr;           // tracked allocation freed on release
};

class WCollisList
{
public:
    WCollisList() = default;
    WCollisList(const WCollisList&) = delete;
    WCollisList& operator=(const WCollisList&) = delete;

    // The first free slot, or -1 when all are taken.
    int Acquire(WCollisRecord* record);
    void ReleaseSlot(int slot);
    // Null for a free slot or one out of range.
    WCollisRecord* GetRecord(int slot) const;
    int GetUsedCount() const;

private:
    WCollisRecord* mSlots[WLIB_WCOLLIS_MAX_OBJECTS] = {};
};

// Null until someone creates it (the program never does).
extern WCollisList* gCollisList;

namespace WCollis
{
// Zeroes the record, keeps the physics pointer, group -1; with gCollisList, takes a slot and
// marks the record registered. The slot, or -1.
int Register(WCollisRecord& record, WMotionBlock* physics);
// Frees the attached data and gives the slot back; an unregistered record is only cleared of
// its attached data.
void Release(WCollisRecord& record, int slot);
bool IsValid(const WCollisRecord* record);
} // namespace WCollis
