/*
 * Sorts the messages a slot sends into pings, logins and requests, and holds requests back until
 * the slot has logged in. OnMessage is the entry: a ping is answered at once, a login goes to
 * Login, and other requests reach the derived server's OnRequest with the slot's account. Accepted
 * logins stay in mAccounts after the connection closes, so ForgetClosedSlots has to run before a
 * slot number is used again, or the next client inherits the login.
 */
#include "tests/kit/FakeServiceServer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetNode.h"
#include "tests/kit/NetBody.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr uint32_t kPing = 5;
constexpr uint32_t kPong = 6;
constexpr uint32_t kLogin = 7;
// The id takes bytes 0 to 3, the cookie 4 to 19, and the nation id the last four, 28 to 31.
constexpr size_t kLoginSize = 32;
} // namespace

FakeServiceServer::FakeServiceServer(uint16_t port, std::string name, uint32_t acceptCode, uint32_t refuseCode)
    : FakeServer(port), mName(std::move(name)), mAcceptCode(acceptCode), mRefuseCode(refuseCode)
{
}

// The pointer leads into mAccounts and dies when the slot's entry is erased. An open connection is
// not checked here.
const ServiceAccount* FakeServiceServer::FindAccount(int32_t slot) const
{
    const auto found = mAccounts.find(slot);
    return found == mAccounts.end() ? nullptr : &found->second;
}

std::vector<int32_t> FakeServiceServer::GetLoggedInSlots()
{
    std::vector<int32_t> slots;
    for (const auto& [slot, account] : mAccounts)
        if (GetNode().GetOpenConnection(slot) != nullptr)
            slots.push_back(slot);
    return slots;
}

void FakeServiceServer::ForgetClosedSlots()
{
    // erase returns the next entry, so the loop advances by itself only when the entry stays.
    for (auto entry = mAccounts.begin(); entry != mAccounts.end();)
    {
        if (GetNode().GetConnectionState(entry->first) != WNetNode::kSlotOpen)
            entry = mAccounts.erase(entry);
        else
            ++entry;
    }
}

void FakeServiceServer::Log(const std::string& line) const
{
    if (mLog)
        mLog(mName + ": " + line);
    else
        LogMessage("%s: %s\n", mName.c_str(), line.c_str());
}

void FakeServiceServer::Send(int32_t slot, const std::vector<uint8_t>& body)
{
    if (!SendBody(slot, body))
        Log("slot " + std::to_string(slot) + ": the client left before the answer");
}

// Little-endian: bytes 34 12 give 0x1234. A field past the end reads as 0, the same as a real
// zero, so callers check the size where that matters.
uint16_t FakeServiceServer::ReadU16(std::span<const uint8_t> body, size_t at)
{
    return at + 2 <= body.size() ? static_cast<uint16_t>(body[at] | (body[at + 1] << 8)) : 0;
}

uint32_t FakeServiceServer::ReadU32(std::span<const uint8_t> body, size_t at)
{
    uint32_t value = 0;
    if (at + 4 <= body.size())
        std::memcpy(&value, body.data() + at, 4);
    return value;
}

void FakeServiceServer::OnMessage(const FakeServerMessage& message)
{
    FakeServer::OnMessage(message);
    const int64_t id = message.GetId();
    const std::span<const uint8_t> body = message.GetBody();
    if (id == kPing)
    {
        Send(message.mSlot, NetBody(kPong));
        return;
    }
    // GetId gives -1 for a body too short to hold an id.
    if (id == kPong || id < 0)
        return;
    if (id == kLogin)
    {
        Login(message.mSlot, body);
        return;
    }
    const ServiceAccount* const account = FindAccount(message.mSlot);
    if (account == nullptr)
    {
        Log("slot " + std::to_string(message.mSlot) + ": request " + std::to_string(id) + " before login, not answered");
        return;
    }
    // A copy: a handler may end the slot's login.
    const ServiceAccount copy = *account;
    OnRequest(message.mSlot, copy, static_cast<uint32_t>(id), body);
}

void FakeServiceServer::Login(int32_t slot, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": login ";
    if (body.size() < kLoginSize)
    {
        Log(from + "refused: " + std::to_string(body.size()) + " bytes");
        Send(slot, NetBody(kLogin).U32(mRefuseCode));
        return;
    }
    uint32_t cookie[4];
    for (size_t i = 0; i < 4; ++i)
        cookie[i] = ReadU32(body, 4 + 4 * i);
    const uint32_t nationId = ReadU32(body, 28);
    std::optional<ServiceAccount> account;
    // Without a check, nation 7 becomes "Nation7" with level 1 and faction 1.
    if (mCheck)
        account = mCheck(cookie, nationId);
    else
        account = ServiceAccount{nationId, "Nation" + std::to_string(nationId), 1, 1};
    std::memset(cookie, 0, sizeof(cookie));
    if (!account)
    {
        // The cookie itself is a secret: only the refusal is logged.
        Log(from + "refused: cookie or nation " + std::to_string(nationId) + " not issued");
        // A refusal also ends an earlier login on this slot.
        mAccounts.erase(slot);
        Send(slot, NetBody(kLogin).U32(mRefuseCode));
        return;
    }
    Log(from + "accepted, nation \"" + account->mNationName + "\"");
    mAccounts[slot] = *account;
    Send(slot, NetBody(kLogin).U32(mAcceptCode));
}
