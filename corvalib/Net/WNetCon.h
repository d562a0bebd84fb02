#pragma once
// One connection: sends messages to its peer and queues the messages that arrive for it, per
// channel, until its owner reads them. Main thread only.
//
// Queue order: lower channels first, each channel in arrival order. The connection owns its
// queued messages.

#include "corvalib/Net/WNetMessage.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>

// The 16-byte connection key. It never goes on the wire while the secure hook changes nothing.
using WNetKey = std::array<uint8_t, 16>;

// The key every new connection starts with, until SetDefaultKey changes it.
extern const WNetKey kDefaultNetKey;

class WNetCon
{
public:
    WNetCon();
    virtual ~WNetCon();

    WNetCon(const WNetCon&) = delete;
    WNetCon& operator=(const WNetCon&) = delete;

    // The key that connections constructed from now on receive through SetKey.
    static void SetDefaultKey(const WNetKey& key);
    static const WNetKey& GetDefaultKey();

    // A value the owner may keep in the connection; the connection never reads it.
    void SetOwnerValue(int32_t value) { mOwnerValue = value; }
    int32_t GetOwnerValue() const { return mOwnerValue; }

    // Sends and consumes the message (it is cleared in every case, also when it is refused).
    virtual void Send(WNetMessage& message, int32_t channel) = 0;
    // The same through the secure hook with the given key.
    virtual void SendSecure(WNetMessage& message, const WNetKey& key, int32_t channel) = 0;

    // Graceful and immediate disconnect of the peer.
    virtual void Disconnect() = 0;
    virtual void DisconnectNow() = 0;

    // The first queued message of `channel`, or of any channel when it is negative, copied into
    // outMessage (its old data freed); removed from the queue when `remove` is set.
    bool ReadMessage(WNetMessage& outMessage, int32_t channel, bool remove);
    bool PeekChannel(WNetMessage& outMessage, int32_t channel);
    // The index-th message in queue order; false when the index is negative or not below the count.
    bool ReadMessageAt(int32_t index, WNetMessage& outMessage, bool remove);
    bool PeekMessageAt(int32_t index, WNetMessage& outMessage);
    void RemoveMessageAt(int32_t index);
    // Removes the first message of the channel; false when it has none.
    bool RemoveMessage(int32_t channel);
    void ClearMessages();
    int32_t GetMessageCount() const;

    // Takes an arrived message on `channel`: runs the secure hook when its secure flag is set,
    // decodes it when compressed, queues it and clears it. Resets the idle time. A message that
    // does not decode is logged and dropped.
    void Receive(WNetMessage& message, int32_t channel);

    // The key flag: set at construction and by SetKey.
    bool IsSecure() const { return mHasKey != 0; }
    const WNetKey& GetKey() const { return mKey; }
    void SetKey(const WNetKey& key);

    // Seconds since a message last arrived. Receive sets it to 0; only the owner advances it.
    float GetIdleTime() const { return mIdleTime; }
    void SetIdleTime(float seconds) { mIdleTime = seconds; }

protected:
    // Called with every message sent securely and every received message with the secure flag.
    // It changes nothing: the flag is only carried along.
    static void ApplySecureHook(WNetMessage& message, const WNetKey& key);

private:
    using Queue = std::multimap<int32_t, WNetMessage>;
    Queue::iterator FindAt(int32_t index);
    Queue::iterator FindChannel(int32_t channel);
    bool Take(Queue::iterator at, WNetMessage& outMessage, bool remove);

    float mIdleTime = 0.0f;   // seconds
    WNetKey mKey{};
    int32_t mOwnerValue = 0;
    Queue mQueue;
    uint8_t mHasKey = 0;
};
