// Every message the chat client handles, on arbitrary bodies, with a chat box open: a message may
// be refused but never crash.
#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CChatClient.h"
#include "tests/fuzz/FuzzPacket.h"
#include "tests/sharedNetwork/RecordingSeams.h"

#include <array>
#include <memory>

namespace
{
constexpr std::array<uint32_t, 12> kIds = {0, 1, 5, 6, 7, 3000, 3000, 3001, 3002, 3003, 3004, 4999};

struct Harness
{
    Harness()
    {
        WNetStartUp();
        client = std::make_unique<CChatClient>(""); // no server: sends are dropped
    }
    RecordingChatBox box;
    std::unique_ptr<CChatClient> client;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size == 0 || size > 40000)
        return 0;
    harness.box.mMessages.clear();
    harness.box.mLines.clear();
    const std::vector<uint8_t> body = FuzzPacketBody(data, size, kIds);
    harness.client->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
    return 0;
}
