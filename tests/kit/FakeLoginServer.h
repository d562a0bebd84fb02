#pragma once
// A fake login server on loopback: records every request (FakeServer) and answers with scripted
// replies. The builders below make the reply bodies the login client reads.
#include "tests/kit/FakeServer.h"

#include <cstdint>
#include <string>
#include <vector>

class FakeLoginServer : public FakeServer
{
public:
    explicit FakeLoginServer(uint16_t port = 0) : FakeServer(port) {}

    // A packed field blob of the given fields (each at most 255 bytes).
    static std::vector<uint8_t> Blob(const std::vector<std::vector<uint8_t>>& fields);
    // id followed by one u32 code (login reply 7, tiny message 12, delete reply 5017...).
    static std::vector<uint8_t> CodeReply(uint32_t id, uint32_t code);
    // Version reply 5001 with the server's version.
    static std::vector<uint8_t> VersionReply(uint32_t code, const uint16_t (&version)[4]);
    // Login success 5004: cookie, queued flag, account value, then the blob.
    static std::vector<uint8_t> LoginSuccess(const uint32_t (&cookie)[4], uint8_t queued,
                                             uint32_t accountValue, const std::vector<uint8_t>& blob);
    // A 244-byte realm record with the realm id and a name.
    static std::vector<uint8_t> RealmRecordBytes(int32_t realmId, const std::string& name);
    // The same with all four server hosts (chat, domain, battle finder, trade) set to `host`.
    static std::vector<uint8_t> RealmRecordBytes(int32_t realmId, const std::string& name, const std::string& host);
    // A 100-byte nation entry with UIDcode and level.
    static std::vector<uint8_t> NationEntry(int32_t uid, int32_t level);
    // Nation list 5014 of (entry, name, second, narrow) per nation.
    static std::vector<uint8_t> NationList(int32_t listValue, int8_t count, const std::vector<uint8_t>& blob);
    static std::vector<uint8_t> RealmList(int8_t count, const std::vector<uint8_t>& blob);
    // Card list 5022 of (card type, count) pairs.
    static std::vector<uint8_t> CardList(const std::vector<std::pair<uint32_t, uint16_t>>& cards);

    // The standard answers: version accepted, login success without quiz for realm 1, account
    // update stored, an empty nation list, card list, realm list, create and delete nation.
    void ScriptDefaults();
};
