/*
 * Keeps a listener's own list of broadcasters in step with theirs. The broadcaster side reports
 * each change here, and the destructor works the list down by asking for removal.
 */
#include "corvalib/Events/WListener.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WBroadcaster.h"

#include <algorithm>

WListener::~WListener()
{
    while (!mBroadcasters.empty())
    {
        const size_t before = mBroadcasters.size();
        mBroadcasters.back()->RemoveListener(this);
        // RemoveListener always calls back RemoveBroadcaster; never spin if that changed.
        if (mBroadcasters.size() == before)
            mBroadcasters.pop_back();
    }
}

void WListener::AddBroadcaster(WBroadcaster* broadcaster)
{
    WASSERT_TEXT(broadcaster != nullptr, "inBroadcaster != NULL");
    if (broadcaster)
        mBroadcasters.push_back(broadcaster);
}

void WListener::RemoveBroadcaster(WBroadcaster* broadcaster)
{
    WASSERT_TEXT(broadcaster != nullptr, "inBroadcaster != NULL");
    // Takes out one matching entry, so a broadcaster listed twice stays listed once; an unlisted
    // one changes nothing.
    const auto found = std::find(mBroadcasters.begin(), mBroadcasters.end(), broadcaster);
    if (found != mBroadcasters.end())
        mBroadcasters.erase(found);
}
