#include "source/sharedNetwork/CNetMessageListener.h"

#include <algorithm>
#include <utility>

CNetListenerList gNetListeners;

namespace
{
uint64_t gNextListenerSerial = 1;
}

CNetMessageListener::CNetMessageListener() : mSerial(gNextListenerSerial++)
{
    gNetListeners.Add(this);
}

CNetMessageListener::~CNetMessageListener()
{
    gNetListeners.Remove(this);
}

void CNetListenerList::Add(CNetMessageListener* listener)
{
    if (listener != nullptr)
        mEntries.push_back(listener);
}

void CNetListenerList::Remove(const CNetMessageListener* listener)
{
    const auto found = std::find(mEntries.begin(), mEntries.end(), listener);
    if (found != mEntries.end())
        mEntries.erase(found);
}

CNetMessageListener* CNetListenerList::At(int32_t index) const
{
    if (index < 0 || index >= Size())
        return nullptr;
    return mEntries[static_cast<size_t>(index)];
}

bool CNetListenerList::Contains(const CNetMessageListener* listener, uint64_t serial) const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [&](const CNetMessageListener* entry) {
        return entry == listener && entry->GetSerial() == serial;
    });
}

void CNetListenerList::Notify(const uint8_t* packet, int32_t length, int32_t source) const
{
    // Walking the live list by index would skip the next listener when one removes itself, or
    // call one twice when an earlier one is removed: walk a snapshot and call only those still
    // listed (the serial rules out a new listener at a freed address).
    std::vector<std::pair<CNetMessageListener*, uint64_t>> snapshot;
    snapshot.reserve(mEntries.size());
    for (CNetMessageListener* entry : mEntries)
        snapshot.emplace_back(entry, entry->GetSerial());
    for (const auto& [listener, serial] : snapshot)
        if (Contains(listener, serial))
            listener->OnNetMessage(packet, length, source);
}
