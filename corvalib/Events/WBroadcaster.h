#pragma once
// One-to-many notification: a broadcaster sends a message number with one pointer argument to
// every registered listener. Registration is kept on both sides: a listener is in a
// broadcaster's list exactly when that broadcaster is in the listener's list.
// Main thread only.

#include <cstdint>
#include <vector>

class WListener;

// Sent by every broadcaster as it is destroyed, with ioParam = the broadcaster.
constexpr int kMsgBroadcasterDied = 400;

class WBroadcaster
{
public:
    WBroadcaster() = default;
    WBroadcaster(const WBroadcaster&) = delete;
    WBroadcaster& operator=(const WBroadcaster&) = delete;
    // Broadcasts kMsgBroadcasterDied, then tells every listener (last first) to drop it.
    // Safe from inside one of its own broadcasts: that broadcast ends at once.
    virtual ~WBroadcaster();

    // Appends a listener not yet registered and tells it.
    void AddListener(WListener* listener);
    // Erases it when present; always tells the listener.
    void RemoveListener(WListener* listener);
    bool HasListener(const WListener* listener) const;
    // Tells every listener, first to last, then empties the list.
    void RemoveAllListeners();
    int GetListenerCount() const { return static_cast<int>(mListeners.size()); }

    // Calls ListenToMessage on the listeners registered when the broadcast starts, last
    // registered first, skipping those that are not listening. Listeners may add and remove
    // listeners (themselves included) and delete this broadcaster while they are called: each
    // listener still registered is called at most once, one removed before its turn is not
    // called (even when added again), and one added during the broadcast waits for the next.
    void BroadcastMessage(int message, void* ioParam);

    // A broadcaster that is not broadcasting sends nothing (true after construction).
    void SetBroadcasting(bool broadcasting) { mBroadcasting = broadcasting; }
    bool IsBroadcasting() const { return mBroadcasting; }

private:
    struct Registration
    {
        WListener* mListener;
        uint64_t mSerial; // unique per registration; a listener added again gets a new one
    };
    struct BroadcastFrame;

    bool IsRegistered(uint64_t serial) const;

    std::vector<Registration> mListeners; // in registration order
    bool mBroadcasting = true;
    uint64_t mNextSerial = 1;
    BroadcastFrame* mInnermostBroadcast = nullptr; // broadcasts in progress, innermost first
};
