#pragma once
// Delayed and repeating calls, counted down once a frame (the manager is a cycle updater).
// One manager, gDelayManager, exists for the whole run; the event map's delayed events use it.
// Main thread only.

#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>

struct WDelayEntry;

// Called when an entry's time runs out; false cancels a repeating entry.
using WDelayCallback = bool (*)(const WDelayEntry& entry, void* extraData);

struct WDelayEntry
{
    float mInterval = 0.0f;       // seconds between calls
    float mRemaining = 0.0f;      // seconds until the next call
    int32_t mRepeatCount = 0;     // calls still to come after the next one; -1 = for ever
    WDelayCallback mCallback = nullptr;
    void* mExtraData = nullptr;
    bool mOwnsExtra = false;      // the manager frees mExtraData (TrackedFree) when the entry ends
    bool mRealTime = false;       // counts gRealDeltaSeconds instead of gFrameDeltaSeconds
    uint32_t mSerial = 0;         // set by the manager: tells entries apart while callbacks run
    bool mFiring = false;         // set by the manager while the entry's callback runs
};

class WDelayManager : public WCycleUpdater
{
public:
    static constexpr int kMaxRoundsPerUpdate = 1000;

    WDelayManager() = default;
    ~WDelayManager() override;

    // Unless paused, walks the entries from the last added to the first and counts each down;
    // an entry whose time runs out is called, once per interval that fits in the frame:
    // - repeat count -1 or above 0 (then lowered by one): the interval is added back;
    // - repeat count 0: the entry is removed; its owned data is freed after the callback;
    // - a callback answering false removes the entry (freeing owned data).
    // So an entry with repeat count n fires n + 1 times. At most kMaxRoundsPerUpdate rounds
    // of one entry run in one Update; a longer backlog is dropped.
    // Re-entry (a callback running a nested frame): an Update works on the entries present when
    // it started, skips an entry whose callback is running further up the stack, and never
    // calls an entry that was removed meanwhile. Entries added by a callback are first counted
    // down by the next Update.
    void Update() override;

    virtual void AddEntry(const WDelayEntry& entry);
    virtual void AddDelay(float delaySeconds, int32_t repeatCount, bool realTime,
                          WDelayCallback callback, void* extraData, bool ownsExtra);
    // Frees every owned extra data and empties the list. The data of an entry whose callback is
    // running is freed when that callback returns.
    virtual void RemoveAll();
    virtual void Pause();
    virtual void Resume();
    virtual int GetCount() const;
    // False (and outEntry untouched) for an index out of range.
    virtual bool GetEntry(int index, WDelayEntry& outEntry) const;

    bool IsPaused() const { return mPaused; }

private:
    int FindSerial(uint32_t serial) const;
    void FireEntry(uint32_t serial);

    WStdList mEntries{sizeof(WDelayEntry)};
    bool mPaused = false;
    uint32_t mNextSerial = 1;
};

// Built before main; never null.
extern WDelayManager* gDelayManager;
