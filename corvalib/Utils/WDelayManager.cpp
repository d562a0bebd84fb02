#include "corvalib/Utils/WDelayManager.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMemInit.h"

#include <type_traits>
#include <vector>

static_assert(std::is_trivially_copyable_v<WDelayEntry>, "entries are stored as bytes");

namespace
{
WDelayManager sDelayManager;
} // namespace

WDelayManager* gDelayManager = &sDelayManager;

WDelayManager::~WDelayManager()
{
    RemoveAll();
}

int WDelayManager::FindSerial(uint32_t serial) const
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
    {
        const auto* entry = static_cast<const WDelayEntry*>(mEntries.GetItemAddress(i));
        if (entry->mSerial == serial)
            return i;
    }
    return -1;
}

void WDelayManager::Update()
{
    if (mPaused)
        return;
    // Serials rather than indexes: callbacks may add and remove entries, or run a nested
    // Update, while this walk is in progress.
    std::vector<uint32_t> serials;
    serials.reserve(static_cast<size_t>(mEntries.GetCount()));
    for (int i = mEntries.GetCount() - 1; i >= 0; --i)
        serials.push_back(static_cast<const WDelayEntry*>(mEntries.GetItemAddress(i))->mSerial);
    for (const uint32_t serial : serials)
        FireEntry(serial);
}

void WDelayManager::FireEntry(uint32_t serial)
{
    int index = FindSerial(serial);
    if (index < 0)
        return;
    WDelayEntry entry;
    mEntries.GetAt(index, &entry);
    if (entry.mFiring)
        return;
    entry.mRemaining -= entry.mRealTime ? gRealDeltaSeconds : gFrameDeltaSeconds;
    mEntries.SetAt(index, &entry);

    int rounds = 0;
    while (entry.mRemaining < 0.0f)
    {
        const bool repeats = entry.mRepeatCount == -1 || entry.mRepeatCount > 0;
        if (repeats)
        {
            if (entry.mRepeatCount > 0)
                --entry.mRepeatCount;
            entry.mRemaining += entry.mInterval;
            // Without a positive interval, or with one too small to catch up within a frame
            // (data can ask for 1e-30 s), the rounds would never end: the backlog is dropped.
            if (!(entry.mInterval > 0.0f) || ++rounds >= kMaxRoundsPerUpdate)
                entry.mRemaining = 0.0f;
            entry.mFiring = true;
            mEntries.SetAt(index, &entry);
        }
        else
        {
            mEntries.RemoveAt(index);
        }

        WASSERT_TEXT(entry.mCallback != nullptr, "info.callback");
        const bool keep = entry.mCallback && entry.mCallback(entry, entry.mExtraData);

        // Owned data outlives the callback: it is freed only once the callback has returned.
        index = FindSerial(serial);
        if (index < 0)
        {
            if (entry.mOwnsExtra)
                TrackedFree(entry.mExtraData);
            return;
        }
        mEntries.GetAt(index, &entry);
        entry.mFiring = false;
        if (!keep)
        {
            mEntries.RemoveAt(index);
            if (entry.mOwnsExtra)
                TrackedFree(entry.mExtraData);
            return;
        }
        mEntries.SetAt(index, &entry);
    }
}

void WDelayManager::AddEntry(const WDelayEntry& entry)
{
    WDelayEntry added = entry;
    added.mSerial = mNextSerial++;
    if (mNextSerial == 0)
        mNextSerial = 1;
    added.mFiring = false;
    mEntries.Add(&added);
}

void WDelayManager::AddDelay(float delaySeconds, int32_t repeatCount, bool realTime,
                             WDelayCallback callback, void* extraData, bool ownsExtra)
{
    WDelayEntry entry;
    entry.mInterval = delaySeconds;
    entry.mRemaining = delaySeconds;
    entry.mRepeatCount = repeatCount;
    entry.mCallback = callback;
    entry.mExtraData = extraData;
    entry.mOwnsExtra = ownsExtra;
    entry.mRealTime = realTime;
    AddEntry(entry);
}

void WDelayManager::RemoveAll()
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
    {
        const auto* entry = static_cast<const WDelayEntry*>(mEntries.GetItemAddress(i));
        // A firing entry's callback may still use its data; the Update running it frees it.
        if (entry->mOwnsExtra && !entry->mFiring)
            TrackedFree(entry->mExtraData);
    }
    mEntries.RemoveAll();
}

void WDelayManager::Pause()
{
    mPaused = true;
}

void WDelayManager::Resume()
{
    mPaused = false;
}

int WDelayManager::GetCount() const
{
    return mEntries.GetCount();
}

bool WDelayManager::GetEntry(int index, WDelayEntry& outEntry) const
{
    if (index < 0 || index >= mEntries.GetCount())
        return false;
    mEntries.GetAt(index, &outEntry);
    return true;
}
