#include "corvalib/Events/WBroadcaster.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WListener.h"

#include <algorithm>

// Lives on the stack of each broadcast in progress, so that a broadcaster destroyed by one of
// its listeners can tell every such broadcast to stop before it touches the dead object.
struct WBroadcaster::BroadcastFrame
{
    bool mDestroyed = false;
    BroadcastFrame* mOuter = nullptr;
};

WBroadcaster::~WBroadcaster()
{
    for (BroadcastFrame* frame = mInnermostBroadcast; frame; frame = frame->mOuter)
        frame->mDestroyed = true;
    mInnermostBroadcast = nullptr;

    BroadcastMessage(kMsgBroadcasterDied, this);
    while (!mListeners.empty())
    {
        WListener* const listener = mListeners.back().mListener;
        mListeners.pop_back();
        listener->RemoveBroadcaster(this);
    }
}

void WBroadcaster::AddListener(WListener* listener)
{
    WASSERT_TEXT(listener != nullptr, "inListener != NULL");
    if (!listener || HasListener(listener))
        return;
    mListeners.push_back({listener, mNextSerial++});
    listener->AddBroadcaster(this);
}

void WBroadcaster::RemoveListener(WListener* listener)
{
    WASSERT_TEXT(listener != nullptr, "inListener != NULL");
    if (!listener)
        return;
    const auto found = std::find_if(mListeners.begin(), mListeners.end(),
                                    [listener](const Registration& r) { return r.mListener == listener; });
    if (found != mListeners.end())
        mListeners.erase(found);
    listener->RemoveBroadcaster(this);
}

bool WBroadcaster::HasListener(const WListener* listener) const
{
    WASSERT_TEXT(listener != nullptr, "inListener != NULL");
    return std::any_of(mListeners.begin(), mListeners.end(),
                       [listener](const Registration& r) { return r.mListener == listener; });
}

void WBroadcaster::RemoveAllListeners()
{
    // Taken out first: a listener told to drop this broadcaster may touch the list.
    std::vector<Registration> listeners;
    listeners.swap(mListeners);
    for (const Registration& r : listeners)
        r.mListener->RemoveBroadcaster(this);
}

bool WBroadcaster::IsRegistered(uint64_t serial) const
{
    return std::any_of(mListeners.begin(), mListeners.end(),
                       [serial](const Registration& r) { return r.mSerial == serial; });
}

void WBroadcaster::BroadcastMessage(int message, void* ioParam)
{
    if (!mBroadcasting || mListeners.empty())
        return;
    BroadcastFrame frame;
    frame.mOuter = mInnermostBroadcast;
    mInnermostBroadcast = &frame;

    // The snapshot fixes who may be called; the serial check drops those removed since.
    const std::vector<Registration> snapshot = mListeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    {
        if (!IsRegistered(it->mSerial) || !it->mListener->IsListening())
            continue;
        it->mListener->ListenToMessage(message, ioParam);
        if (frame.mDestroyed)
            return;
    }
    mInnermostBroadcast = frame.mOuter;
}
