// Every reply the login client handles, on arbitrary bodies: the first input byte picks the
// message id, the rest is the body after the id. Each body is an exact-size heap copy, so the
// sanitizer sees any read past its end; a reply may be refused but never crash.

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr std::array<uint32_t, 20> kIds = {
    PACKET_ID_PING, PACKET_ID_PONG, PACKET_ID_LOGIN_REQUEST, PACKET_ID_TINY_MESSAGE,
    PACKET_ID_REALM_REDIRECT, PACKET_ID_VERSION, PACKET_ID_LOGIN_SUCCESS,
    PACKET_ID_LOGIN_QUIZ_SUCCESS, PACKET_ID_LOGIN_STOP, PACKET_ID_RECIEVE_NATION_LIST,
    PACKET_ID_CREATE_NATION, PACKET_ID_DELETE_NATION_INFO, PACKET_ID_DELETE_NATION_TOO_NEW,
    PACKET_ID_RECIEVE_REALM_LIST, PACKET_ID_RECIEVE_CARD_LIST, PACKET_ID_LOGIN_QUEUE_POSITION,
    PACKET_ID_RECIEVE_NATION_LIST, PACKET_ID_LOGIN_SUCCESS, PACKET_ID_RECIEVE_REALM_LIST, 4999};

struct Harness
{
    Harness()
    {
        WNetStartUp();
        gUserInfo = &mUser;
        client = std::make_unique<CLoginNetIOClient>("127.0.0.1", "English");
        client->Disconnect(); // no server: requests a handler sends are dropped
        for (size_t i = 0; i < results.size(); ++i)
            client->SetResultByte(static_cast<LoginResult>(i), &results[i]);
        client->SetRealmRedirect(&realm);
    }
    UserInfo mUser{};
    std::unique_ptr<CLoginNetIOClient> client;
    std::array<uint8_t, static_cast<size_t>(LoginResult::Count)> results{};
    int32_t realm = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size == 0 || size > 40000)
        return 0;
    // Half the inputs build a nation record first, so the create reply has one to write to.
    gpCurrNationRef = (data[0] & 0x80) != 0 ? &GetNationTable().mNations[0] : nullptr;
    const uint32_t id = kIds[(data[0] & 0x7F) % kIds.size()];
    std::vector<uint8_t> body(4 + size - 1);
    std::memcpy(body.data(), &id, 4);
    std::memcpy(body.data() + 4, data + 1, size - 1);
    // Short bodies too: every handler must refuse them before reading.
    const size_t cut = size > 1 ? data[1] % 8 : 0;
    const size_t length = cut == 0 ? body.size() : std::min(body.size(), cut);
    std::vector<uint8_t> exact(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    harness.client->HandlePacket(exact.data(), static_cast<int32_t>(exact.size()));
    delete gNationTooNew;
    gNationTooNew = nullptr;
    return 0;
}
