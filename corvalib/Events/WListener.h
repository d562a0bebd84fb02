#pragma once
// The receiving side of broadcasting (see WBroadcaster). A listener learns of its
// registrations from the broadcaster side; destroying it unregisters it everywhere.
// Main thread only.

#include <vector>

class WBroadcaster;

class WListener
{
public:
    WListener() = default;
    WListener(const WListener&) = delete;
    WListener& operator=(const WListener&) = delete;
    // Asks every broadcaster it is registered with, last first, to remove it.
    virtual ~WListener();

    virtual void ListenToMessage(int message, void* ioParam) = 0;

    // Called by the broadcaster side; they change only this listener's own list.
    void AddBroadcaster(WBroadcaster* broadcaster);
    void RemoveBroadcaster(WBroadcaster* broadcaster);
    int GetBroadcasterCount() const { return static_cast<int>(mBroadcasters.size()); }

    // A listener that is not listening is skipped by broadcasts but stays registered (true
    // after construction).
    void SetListening(bool listening) { mListening = listening; }
    bool IsListening() const { return mListening; }

private:
    std::vector<WBroadcaster*> mBroadcasters; // in registration order
    bool mListening = true;
};
