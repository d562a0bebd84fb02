#pragma once
// The base of every fake server in tests: a listening node on 127.0.0.1 that captures every
// message it receives and sends scripted replies. Protocol fakes build on it.
//
// Service() is one server frame: it services the node, then takes every queued message of every
// open slot, in slot order and queue order, records it and runs the replies for it.

#include "corvalib/Net/WNetNode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct FakeServerMessage
{
    int32_t mSlot = 0;
    int32_t mChannel = 0;
    bool mSecure = false;
    std::vector<uint8_t> mData; // the message data as received: the kind byte, then the body

    // The body after the kind byte (empty for an empty message).
    std::span<const uint8_t> GetBody() const;
    // The body's leading little-endian 32-bit message id; -1 when the body is shorter.
    int64_t GetId() const;
};

// The NUL-terminated text at `at` of a message body, and in outNext where the field after it
// starts; none when the body ends before the terminator.
std::optional<std::string> ReadText(std::span<const uint8_t> body, size_t at, size_t* outNext = nullptr);

class FakeServer
{
public:
    // Listens on 127.0.0.1:port; port 0 picks a free one (GetPort).
    explicit FakeServer(uint16_t port = 0);
    virtual ~FakeServer();

    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    bool IsListening() const { return mListening; }
    uint16_t GetPort() const { return mNode.GetPort(); }
    WNetNode& GetNode() { return mNode; }

    // One frame; a server with a clock of its own adds its work after the messages.
    virtual void Service();

    const std::vector<FakeServerMessage>& GetReceived() const { return mReceived; }
    void ClearReceived() { mReceived.clear(); }
    // Received messages whose body starts with `id`.
    std::vector<FakeServerMessage> GetReceivedWithId(uint32_t id) const;

    // Slots whose state is open.
    int32_t GetOpenCount() const;
    // The first open slot, or -1.
    int32_t GetFirstOpenSlot() const;

    // Sends the bytes as the message data, unchanged (the network layer adds the flags byte and
    // compresses long messages). False when the slot has no open connection.
    bool SendData(int32_t slot, std::span<const uint8_t> data, int32_t channel = 0, bool secure = false);
    // Sends a kind-3 message with this body, as the servers do.
    bool SendBody(int32_t slot, std::span<const uint8_t> body, int32_t channel = 0);

    // Each time a message whose body starts with `requestId` arrives, the bodies added for that
    // id are sent back on its slot, channel 0, in the order added.
    void AddReply(uint32_t requestId, std::vector<uint8_t> replyBody);
    // Called for every captured message after its scripted replies.
    using Handler = std::function<void(FakeServer&, const FakeServerMessage&)>;
    void SetHandler(Handler handler) { mHandler = std::move(handler); }

    // Graceful disconnect of one slot, or of every open slot.
    void Disconnect(int32_t slot);
    void DisconnectAll();

protected:
    // Protocol fakes may answer here instead of through AddReply or SetHandler.
    virtual void OnMessage(const FakeServerMessage& message);

private:
    WNetNode mNode;
    bool mListening = false;
    std::vector<FakeServerMessage> mReceived;
    std::multimap<uint32_t, std::vector<uint8_t>> mReplies;
    Handler mHandler;
};
