/*
 * Stores realm records in arrival order and finds them by id or position.
 */
#include "source/sharedNetwork/RealmList.h"

#include <cstddef>

RealmList gRealmList;

namespace
{
template <size_t N>
void TerminateText(char (&text)[N])
{
    text[N - 1] = '\0';
}
} // namespace

int32_t RealmList::Add(const RealmRecord& record)
{
    // Works on a copy because the caller's record is const. A name filling all 32 bytes keeps its
    // first 31.
    RealmRecord copy = record;
    TerminateText(copy.mName);
    TerminateText(copy.mDescription);
    for (auto& host : copy.mHosts)
        TerminateText(host);
    mRecords.push_back(copy);
    return GetCount() - 1;
}

// The first match wins. Adding or clearing records can invalidate the pointer.
const RealmRecord* RealmList::FindById(int32_t id) const
{
    for (const RealmRecord& record : mRecords)
        if (record.GetRealmId() == id)
            return &record;
    return nullptr;
}

const RealmRecord* RealmList::At(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &mRecords[static_cast<size_t>(index)];
}
