/*
 * Writes a two-level table: realms by index, each with a count and a pointer to an array of
 * pointers to server names. AddRealm fixes a realm's index by call order, and Build turns the
 * nested lists into linked records. Save writes what Build returns.
 */
#include "tools/writers/RealmListWriter.h"

#include "source/frontend/CLoginScreen.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

// Build uses the bare offsets 4 and 8, so a change to these structs must stop the compile here.
static_assert(offsetof(RealmListFile, realms) == 4 && offsetof(RealmListEntry, numServers) == 4 &&
              offsetof(RealmListEntry, servers) == 8, "Build writes this layout");

void RealmListWriter::AddRealm(std::vector<std::string> loginServers)
{
    mRealms.push_back(std::move(loginServers));
}

std::vector<uint8_t> RealmListWriter::Build() const
{
    SlbWriter slb;
    const uint32_t root = slb.AddRecord(sizeof(RealmListFile));
    slb.WriteValue(root, static_cast<uint32_t>(mRealms.size()));
    // An empty list still reserves one entry, but the root's count is 0 and its pointer stays
    // unset.
    const uint32_t entries = slb.AddRecord(sizeof(RealmListEntry) * (mRealms.empty() ? 1 : mRealms.size()));
    if (!mRealms.empty())
        slb.SetPointer(root + 4, entries);
    for (size_t i = 0; i < mRealms.size(); ++i)
    {
        const uint32_t entry = entries + static_cast<uint32_t>(i * sizeof(RealmListEntry));
        const std::vector<std::string>& servers = mRealms[i];
        slb.WriteValue(entry + 4, static_cast<uint32_t>(servers.size()));
        if (servers.empty())
            continue;
        // One 4-byte pointer per server, so three servers take 12 bytes.
        const uint32_t pointers = slb.AddRecord(4 * servers.size());
        slb.SetPointer(entry + 8, pointers);
        for (size_t s = 0; s < servers.size(); ++s)
            slb.SetPointer(pointers + static_cast<uint32_t>(4 * s), slb.AddString(servers[s]));
    }
    return slb.Finish();
}

bool RealmListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
