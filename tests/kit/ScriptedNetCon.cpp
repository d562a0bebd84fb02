/*
 * Stands in for a network connection: both send paths end in Record, which appends to the caller's
 * list, and Feed packs a body and hands it to Receive. The list is held by reference and must
 * outlive the connection.
 */
#include "tests/kit/ScriptedNetCon.h"

#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetProtocol.h"

#include <gtest/gtest.h>

#include <cstring>

void ScriptedNetCon::Send(WNetMessage& message, int32_t channel)
{
    Record(message, channel, false);
}

void ScriptedNetCon::SendSecure(WNetMessage& message, const WNetKey&, int32_t channel)
{
    Record(message, channel, true);
}

void ScriptedNetCon::Feed(const std::vector<uint8_t>& body)
{
    WNetMessage message;
    // A failed assertion returns from Feed, so a message that was not packed is never received.
    ASSERT_TRUE(WNetProtocol::PackMessage(&message, WNetProtocol::kKindRequest, body.data(),
                                          static_cast<int32_t>(body.size())));
    Receive(message, 0);
}

void ScriptedNetCon::Record(WNetMessage& message, int32_t channel, bool secure)
{
    const auto bytes = message.GetBytes();
    // Skips the kind byte, which must be present: bytes 3, 7, 0, 0, 0 are stored as 7, 0, 0, 0.
    mSent.push_back({secure, channel, {bytes.begin() + 1, bytes.end()}});
    message.Clear();
}

int32_t CountSent(const std::vector<ScriptedSent>& sent, const std::vector<uint8_t>& body)
{
    int32_t count = 0;
    for (const ScriptedSent& message : sent)
        count += message.mBody == body ? 1 : 0;
    return count;
}

std::vector<uint32_t> SentIds(const std::vector<ScriptedSent>& sent)
{
    std::vector<uint32_t> ids;
    for (const ScriptedSent& message : sent)
        if (message.mBody.size() >= 4)
        {
            uint32_t id;
            std::memcpy(&id, message.mBody.data(), 4);
            ids.push_back(id);
        }
    return ids;
}
