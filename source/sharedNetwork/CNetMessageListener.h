#pragma once
// Objects that see every raw packet a server client receives (dialogs waiting for replies).
// Constructing a listener appends it to gNetListeners, destroying it removes it. Main thread only.
#include <cstdint>
#include <vector>

// Listener source codes: which client a packet came from.
constexpr int32_t kNetSourceLogin = 0;
constexpr int32_t kNetSourceDomain = 1;
constexpr int32_t kNetSourceChat = 2;
constexpr int32_t kNetSourceTrade = 3;
constexpr int32_t kNetSourceBattleFinder = 5;

class CNetMessageListener
{
public:
    CNetMessageListener();
    virtual ~CNetMessageListener();
    CNetMessageListener(const CNetMessageListener&) = delete;
    CNetMessageListener& operator=(const CNetMessageListener&) = delete;

    // `packet` is the received body (message id first), `length` its bytes (at least 4).
    virtual void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) = 0;

    uint64_t GetSerial() const { return mSerial; }

private:
    uint64_t mSerial; // tells a listener from a later one built at the same address
};

// The ordered list of listeners; it owns none of them.
class CNetListenerList
{
public:
    void Add(CNetMessageListener* listener);
    // Removes the first entry equal to `listener`; the others keep their order.
    void Remove(const CNetMessageListener* listener);
    int32_t Size() const { return static_cast<int32_t>(mEntries.size()); }
    CNetMessageListener* At(int32_t index) const;
    bool Contains(const CNetMessageListener* listener, uint64_t serial) const;

    // Calls OnNetMessage on every listener present when the call starts, in list order. A
    // listener removed (or deleted) during the walk is not called any more; one added is first
    // called with the next packet; no listener is called twice.
    void Notify(const uint8_t* packet, int32_t length, int32_t source) const;

private:
    std::vector<CNetMessageListener*> mEntries;
};

extern CNetListenerList gNetListeners;
