/*
 * Builds login reply bodies byte by byte and registers a standard set of them by request id. The
 * small Put helpers fix the byte order, record builders produce fixed-size blocks, Blob packs such
 * blocks as length-prefixed fields, and the list and login builders put a message id and header in
 * front of the blob. ScriptDefaults hands the finished bodies to AddReply, after which the base
 * server sends them as matching requests arrive. The builders keep no state, so a test can combine
 * them freely.
 */
#include "tests/kit/FakeLoginServer.h"

#include <algorithm>
#include <cstring>

namespace
{
// Appends the low byte first whatever the host's byte order: 5001 (0x1389) becomes 89 13 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Overwrites four bytes in place and does not grow the vector, so at + 4 must not exceed its size.
void PutU32At(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

std::vector<uint8_t> FakeLoginServer::Blob(const std::vector<std::vector<uint8_t>>& fields)
{
    // Four header bytes are reserved now and filled in at the end, once the total is known.
    std::vector<uint8_t> out(4, 0);
    uint16_t total = 0;
    for (const auto& field : fields)
    {
        out.push_back(static_cast<uint8_t>(field.size()));
        // Masking the size keeps the copied amount equal to the length byte. A 300-byte field
        // would be cut to 44 bytes, which is why fields stay within 255.
        out.insert(out.end(), field.begin(), field.begin() + (field.size() & 0xFF));
        total = static_cast<uint16_t>(total + 1 + (field.size() & 0xFF));
    }
    // The total includes the length bytes but not this header. One 244-byte realm record gives 245
    // and a count of 1, in a blob of 249 bytes. Both values are 16 bits wide.
    out[0] = static_cast<uint8_t>(total);
    out[1] = static_cast<uint8_t>(total >> 8);
    out[2] = static_cast<uint8_t>(fields.size());
    out[3] = static_cast<uint8_t>(fields.size() >> 8);
    return out;
}

std::vector<uint8_t> FakeLoginServer::CodeReply(uint32_t id, uint32_t code)
{
    std::vector<uint8_t> out;
    PutU32(out, id);
    PutU32(out, code);
    return out;
}

// The array reference makes the compiler insist on exactly four version parts. They follow the id
// and code as 16-bit values, 16 bytes in all.
std::vector<uint8_t> FakeLoginServer::VersionReply(uint32_t code, const uint16_t (&version)[4])
{
    std::vector<uint8_t> out = CodeReply(5001, code);
    for (uint16_t part : version)
        PutU16(out, part);
    return out;
}

// The blob starts at byte 26: id 4, cookie 16, queued flag 1, account value 4 and one zero byte.
std::vector<uint8_t> FakeLoginServer::LoginSuccess(const uint32_t (&cookie)[4], uint8_t queued,
                                                   uint32_t accountValue, const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> out;
    PutU32(out, 5004);
    for (uint32_t word : cookie)
        PutU32(out, word);
    out.push_back(queued);
    PutU32(out, accountValue);
    out.push_back(0);
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

std::vector<uint8_t> FakeLoginServer::RealmRecordBytes(int32_t realmId, const std::string& name)
{
    std::vector<uint8_t> out(244, 0);
    PutU32At(out, 0, 77);
    PutU32At(out, 4, static_cast<uint32_t>(realmId));
    // At most 31 bytes are copied into the zeroed record, so a longer name is cut and still ends
    // in a zero.
    std::memcpy(out.data() + 20, name.data(), std::min<size_t>(name.size(), 31));
    return out;
}

std::vector<uint8_t> FakeLoginServer::RealmRecordBytes(int32_t realmId, const std::string& name,
                                                       const std::string& host)
{
    std::vector<uint8_t> out = RealmRecordBytes(realmId, name);
    // The hosts start at 180, and four slots of 16 bytes end exactly at the record's 244. Each
    // takes up to 15 characters plus a zero, enough for a dotted IPv4 address.
    constexpr size_t kHostsAt = 20 + 32 + 128;
    constexpr size_t kHostSize = 16;
    for (size_t i = 0; i < 4; ++i)
        std::memcpy(out.data() + kHostsAt + i * kHostSize, host.data(), std::min(host.size(), kHostSize - 1));
    return out;
}

// Fields not set here stay zero.
std::vector<uint8_t> FakeLoginServer::NationEntry(int32_t uid, int32_t level)
{
    std::vector<uint8_t> out(100, 0);
    PutU32At(out, 4, static_cast<uint32_t>(uid));
    PutU32At(out, 36, 1500); // gold
    PutU32At(out, 92, static_cast<uint32_t>(level));
    return out;
}

// The count is sent as given and not checked against the blob, so the caller must keep the two in
// step. The blob starts at byte 10.
std::vector<uint8_t> FakeLoginServer::NationList(int32_t listValue, int8_t count, const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> out;
    PutU32(out, 5014);
    PutU32(out, static_cast<uint32_t>(listValue));
    out.push_back(static_cast<uint8_t>(count));
    out.push_back(0);
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

std::vector<uint8_t> FakeLoginServer::RealmList(int8_t count, const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> out;
    PutU32(out, 5020);
    out.push_back(static_cast<uint8_t>(count));
    out.push_back(0);
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

// Each card takes eight bytes: type, count and a zero 16-bit filler. The header's count is taken
// from the list.
std::vector<uint8_t> FakeLoginServer::CardList(const std::vector<std::pair<uint32_t, uint16_t>>& cards)
{
    std::vector<uint8_t> out;
    PutU32(out, 5022);
    PutU32(out, static_cast<uint32_t>(cards.size()));
    for (const auto& [type, count] : cards)
    {
        PutU32(out, type);
        PutU16(out, count);
        PutU16(out, 0);
    }
    return out;
}

// Keys are request ids, and the reply inside often carries another: 5002 is answered by 5004, 5013
// by 5014, 5019 by 5020, 5021 by 5022 and 5012 by 7.
void FakeLoginServer::ScriptDefaults()
{
    const uint16_t version[4] = {1, 51, 0, 0};
    AddReply(5001, VersionReply(2, version));
    const uint32_t cookie[4] = {11, 22, 2718281828u, 44}; // the third word is easy to spot in a log
    AddReply(5002, LoginSuccess(cookie, 0, 500, Blob({RealmRecordBytes(1, "Local")})));
    AddReply(5012, CodeReply(7, 0)); // account update stored
    // An empty blob is still four zero bytes, so this reply is 14 bytes long.
    AddReply(5013, NationList(0, 0, Blob({})));
    AddReply(5019, RealmList(1, Blob({RealmRecordBytes(1, "Local")})));
    AddReply(5021, CardList({{5, 3}}));
    AddReply(5015, CodeReply(5015, 1234));
    AddReply(5017, CodeReply(5017, 0));
}
