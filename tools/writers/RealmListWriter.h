#pragma once
// Writes the realm list ("general/realm_list.slb"): by realm index, the host names of the realm's
// login servers. Realms without a server are written with none (the login screen refuses them).

#include <cstdint>
#include <string>
#include <vector>

class RealmListWriter
{
public:
    // Adds the next realm (index = number of realms added before).
    void AddRealm(std::vector<std::string> loginServers);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<std::vector<std::string>> mRealms;
};
