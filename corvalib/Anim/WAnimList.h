#pragma once
// A list of animations loaded from an animation-list data file (a relocatable .slb, see
// WSlkLoad.h). Records naming the same .wam (ComparePaths: case-insensitive, '\' equal to '/')
// share one animation, loaded and deleted once. Main thread only.
//
// File: root { s32 count; RelPtr records } at offset 0; `count` 20-byte WAnimListRecord.
// A file whose record array or names do not lie inside it is refused with a log line.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>

class WAnim;

// Set on an entry whose animation belongs to an earlier entry (at load, never in the file).
constexpr uint16_t WANIMLIST_SHARED = 0x4000;

// One record as stored.
struct WAnimListRecord
{
    int32_t id;                    // 0
    uint16_t flags;                // 4
    int16_t value6;                // 6: kept for the callers
    float value8;                  // 8: kept for the callers
    RelPtr<const char> fileName;   // 12: the .wam file
    uint32_t anim;                 // 16: 0 in the file; the animation lives in the entry
};
static_assert(sizeof(WAnimListRecord) == 20, "animation list record is 20 bytes");

struct WAnimListRoot
{
    int32_t count;
    RelPtr<WAnimListRecord> records;
};
static_assert(sizeof(WAnimListRoot) == 8);

// A loaded entry.
struct WAnimListEntry
{
    int32_t id = 0;
    uint16_t flags = 0;          // WANIMLIST_SHARED
    int16_t value6 = -1;
    float value8 = 1.0f;
    WAnim* anim = nullptr;       // owned unless WANIMLIST_SHARED
};

class WAnimList
{
public:
    WAnimList();
    WAnimList(const WAnimList&) = delete;
    WAnimList& operator=(const WAnimList&) = delete;
    // Deletes every animation the list owns.
    virtual ~WAnimList();

    int GetCount() const;
    // Appends {id, 0, -1, 1.0, the file's animation}; the index, or -1 when the file is missing
    // or refused (nothing appended).
    int AddFile(const char* animFile, int32_t id);
    // Appends the record's values; with a negative sharedIndex loads the record's file (-1 when
    // that fails), else shares the animation of entry sharedIndex (WANIMLIST_SHARED).
    int AddEntry(const WAnimListRecord& record, int sharedIndex);
    // Every record with a non-empty name, in order. False when the file is missing or refused.
    bool Load(const char* fileName);
    // Only the first record with a non-empty name and the id, as its own animation.
    bool LoadOne(const char* fileName, int32_t id);
    // The animation of the entry (null out of range); copies the entry when outEntry is given.
    WAnim* GetEntry(int index, WAnimListEntry* outEntry) const;
    // The first entry with the id (copied when asked) and its animation; null when none.
    WAnim* FindEntry(int32_t id, WAnimListEntry* outEntry) const;

private:
    int Append(const WAnimListEntry& entry);

    WStdList mAnimList; // WAnimListEntry items
};
