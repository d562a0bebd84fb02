#pragma once
// A connection with no socket behind it, for driving a client's poll by frame time alone: it
// records what the client sends and queues what the test feeds it. Add it to a client's node
// (WNetNode::AddConnection), which owns it.
#include "corvalib/Net/WNetCon.h"

#include <cstdint>
#include <vector>

struct ScriptedSent
{
    bool mSecure;
    int32_t mChannel;
    std::vector<uint8_t> mBody; // after the kind byte
};

class ScriptedNetCon final : public WNetCon
{
public:
    explicit ScriptedNetCon(std::vector<ScriptedSent>& sent) : mSent(sent) {}
    void Send(WNetMessage& message, int32_t channel) override;
    void SendSecure(WNetMessage& message, const WNetKey& key, int32_t channel) override;
    void Disconnect() override {}
    void DisconnectNow() override {}

    // Queues a kind-3 message with this body, as if it had arrived.
    void Feed(const std::vector<uint8_t>& body);

private:
    void Record(WNetMessage& message, int32_t channel, bool secure);
    std::vector<ScriptedSent>& mSent;
};

// How many of the sent bodies are exactly `body`.
int32_t CountSent(const std::vector<ScriptedSent>& sent, const std::vector<uint8_t>& body);
// The leading 32-bit id of each sent body of 4 bytes or more, in order.
std::vector<uint32_t> SentIds(const std::vector<ScriptedSent>& sent);
