/*
 * Runs a listening network node for tests, keeps a copy of what it receives and answers from a
 * script. Nothing is read until Service is called, so a test has to call it repeatedly while the
 * client works. Each message is recorded first, then OnMessage sends the replies stored for its id
 * and finally calls the handler. Slots are indexes into the node's connections, and sending looks
 * the connection up afresh because it may have closed meanwhile.
 */
#include "tests/kit/FakeServer.h"

#include "corvalib/Net/WNetCon.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetProtocol.h"

#include <algorithm>
#include <utility>

// Drops the leading byte that precedes the body. The span points into mData, so it must not
// outlive the message; empty data is handled first because subspan(1) would be out of range.
std::span<const uint8_t> FakeServerMessage::GetBody() const
{
    if (mData.empty())
        return {};
    return std::span<const uint8_t>(mData).subspan(1);
}

// The id is the body's first four bytes, low byte first. The 64-bit result leaves -1 free to mean
// a body too short for an id, distinct from 0xFFFFFFFF.
int64_t FakeServerMessage::GetId() const
{
    const auto body = GetBody();
    if (body.size() < 4)
        return -1;
    return static_cast<int64_t>(body[0] | (body[1] << 8) | (body[2] << 16) | (static_cast<uint32_t>(body[3]) << 24));
}

// Reads a zero-terminated text. For the bytes "ab" and a zero at offset 0 it returns "ab" and sets
// outNext to 3. Without a terminator it returns nothing and leaves outNext untouched.
std::optional<std::string> ReadText(std::span<const uint8_t> body, size_t at, size_t* outNext)
{
    if (at > body.size())
        return std::nullopt;
    const auto begin = body.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = std::find(begin, body.end(), uint8_t{0});
    if (end == body.end())
        return std::nullopt;
    if (outNext != nullptr)
        *outNext = static_cast<size_t>(end - body.begin()) + 1;
    return std::string(begin, end);
}

FakeServer::FakeServer(uint16_t port)
{
    // The port has to be set before listening starts. The outcome is kept in mListening rather
    // than thrown.
    mNode.SetPort(port);
    mListening = mNode.ListenOn("127.0.0.1");
}

FakeServer::~FakeServer() = default;

void FakeServer::Service()
{
    mNode.ServiceRAM();
    for (int32_t slot = 0; slot < mNode.GetConnectionCount(); ++slot)
    {
        WNetMessage message;
        // The connection is looked up again for every message: a reply may close the slot.
        for (WNetCon* connection = mNode.GetOpenConnection(slot); connection && connection->ReadMessage(message, -1, true);
             connection = mNode.GetOpenConnection(slot))
        {
            FakeServerMessage captured;
            captured.mSlot = slot;
            captured.mChannel = message.GetChannel();
            captured.mSecure = message.IsSecure();
            const auto bytes = message.GetBytes();
            // The bytes are copied out before Clear, since the same message object is reused for
            // the next read.
            captured.mData.assign(bytes.begin(), bytes.end());
            message.Clear();
            // Recording comes before OnMessage, so a handler already finds the message in the log.
            // It is passed the local copy, which stays valid if mReceived changes.
            mReceived.push_back(captured);
            OnMessage(captured);
        }
    }
}

void FakeServer::OnMessage(const FakeServerMessage& message)
{
    // A message too short for an id gets no scripted reply but still reaches the handler.
    if (message.GetId() >= 0)
    {
        const auto [first, last] = mReplies.equal_range(static_cast<uint32_t>(message.GetId()));
        for (auto reply = first; reply != last; ++reply)
            SendBody(message.mSlot, reply->second);
    }
    // Running the handler after the loop puts its own sends behind the scripted ones and lets it
    // change the script without disturbing the iteration.
    if (mHandler)
        mHandler(*this, message);
}

std::vector<FakeServerMessage> FakeServer::GetReceivedWithId(uint32_t id) const
{
    std::vector<FakeServerMessage> found;
    for (const auto& message : mReceived)
    {
        // Comparing as 64-bit values keeps messages without an id (-1) from matching a requested
        // id.
        if (message.GetId() == static_cast<int64_t>(id))
            found.push_back(message);
    }
    return found;
}

int32_t FakeServer::GetOpenCount() const
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < mNode.GetConnectionCount(); ++slot)
    {
        if (mNode.GetConnectionState(slot) == WNetNode::kSlotOpen)
            ++count;
    }
    return count;
}

int32_t FakeServer::GetFirstOpenSlot() const
{
    for (int32_t slot = 0; slot < mNode.GetConnectionCount(); ++slot)
    {
        if (mNode.GetConnectionState(slot) == WNetNode::kSlotOpen)
            return slot;
    }
    return -1;
}

// Sends the bytes as given, without the packing SendBody applies, so a test can craft whole
// messages. True means handed to the connection, not that the client has received them.
bool FakeServer::SendData(int32_t slot, std::span<const uint8_t> data, int32_t channel, bool secure)
{
    WNetCon* connection = mNode.GetOpenConnection(slot);
    if (!connection)
        return false;
    WNetMessage message;
    if (!message.SetData(data))
        return false;
    message.SetSecure(secure);
    connection->Send(message, channel);
    return true;
}

bool FakeServer::SendBody(int32_t slot, std::span<const uint8_t> body, int32_t channel)
{
    WNetCon* connection = mNode.GetOpenConnection(slot);
    if (!connection)
        return false;
    WNetMessage message;
    static constexpr uint8_t kNoBody = 0;
    // An empty span may have a null data pointer, so a dummy byte is passed instead; the length
    // stays 0 and the byte is not part of the body.
    if (!WNetProtocol::PackMessage(&message, WNetProtocol::kKindRequest, body.empty() ? &kNoBody : body.data(),
                                   static_cast<int32_t>(body.size())))
        return false;
    connection->Send(message, channel);
    return true;
}

void FakeServer::AddReply(uint32_t requestId, std::vector<uint8_t> replyBody)
{
    mReplies.emplace(requestId, std::move(replyBody));
}

void FakeServer::Disconnect(int32_t slot)
{
    mNode.CloseConnection(slot);
}

void FakeServer::DisconnectAll()
{
    for (int32_t slot = 0; slot < mNode.GetConnectionCount(); ++slot)
    {
        // Connections already closing are closed as well, not just the open ones.
        if (mNode.GetConnectionState(slot) == WNetNode::kSlotOpen || mNode.GetConnectionState(slot) == WNetNode::kSlotClosing)
            mNode.CloseConnection(slot);
    }
}
