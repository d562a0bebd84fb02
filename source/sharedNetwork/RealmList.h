#pragma once
// The realms the login server lists; filled by the login client, read by the front end.
#include <cstdint>
#include <vector>

// One realm as it travels in a login reply field (at most 244 bytes; a shorter field leaves the
// rest zero). Texts are narrow and terminated within their size.
struct RealmRecord
{
    int32_t mValues[5];     // [1] is the realm id
    char mName[32];
    char mDescription[128];
    char mHosts[4][16];     // chat, domain, battle finder and trade hosts
    int32_t GetRealmId() const { return mValues[1]; }
};
static_assert(sizeof(RealmRecord) == 244);

class RealmList
{
public:
    // Appends a copy, each text terminated within its size; the new record's position.
    int32_t Add(const RealmRecord& record);
    const RealmRecord* FindById(int32_t id) const;
    // None for a negative index or one not below the count.
    const RealmRecord* At(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(mRecords.size()); }
    void Clear() { mRecords.clear(); }

private:
    std::vector<RealmRecord> mRecords;
};

extern RealmList gRealmList;
