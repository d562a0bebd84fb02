/*
 * Keeps the received messages of one connection in a multimap keyed by channel, so plain iteration
 * gives the queue order and a position counts across channels. Receive fills the queue. The
 * lookups turn a channel or a position into an iterator, with end() for no match, and reads then
 * go through Take, which either moves the message out or copies it. The default key is shared by
 * the whole process and copied into a connection when it is built.
 */
#include "corvalib/Net/WNetCon.h"

#include "corvalib/Debug/WLog.h"

#include <iterator>
#include <utility>

// Four fixed words, least significant byte first.
const WNetKey kDefaultNetKey = {
    0x4B, 0x53, 0x45, 0x56, 0x21, 0x4E, 0x45, 0x54,
    0x91, 0x7C, 0x3A, 0xD2, 0x0F, 0x66, 0xE8, 0x5B,
};

namespace
{
WNetKey sDefaultKey = kDefaultNetKey;
} // namespace

WNetCon::WNetCon()
{
    // A copy is taken, so a later SetDefaultKey leaves existing connections with the key they
    // have.
    SetKey(sDefaultKey);
}

WNetCon::~WNetCon() = default;

void WNetCon::SetDefaultKey(const WNetKey& key)
{
    sDefaultKey = key;
}

const WNetKey& WNetCon::GetDefaultKey()
{
    return sDefaultKey;
}

void WNetCon::SetKey(const WNetKey& key)
{
    mKey = key;
    mHasKey = 1;
}

void WNetCon::ApplySecureHook(WNetMessage&, const WNetKey&)
{
}

WNetCon::Queue::iterator WNetCon::FindAt(int32_t index)
{
    if (index < 0 || index >= GetMessageCount())
        return mQueue.end();
    // Steps node by node, so the cost grows with the index. With messages on channels 0, 0 and 3,
    // index 2 gives the one on channel 3.
    return std::next(mQueue.begin(), index);
}

WNetCon::Queue::iterator WNetCon::FindChannel(int32_t channel)
{
    // On an empty queue begin() equals end(), so this also reports "no message" without a test of
    // its own.
    if (channel < 0)
        return mQueue.begin();
    // lower_bound finds the oldest message of the channel or, when it has none, the first of a
    // higher one, hence the key test. With a single message on channel 4, asking for 2 lands on 4
    // and gives end().
    const auto at = mQueue.lower_bound(channel);
    return (at != mQueue.end() && at->first == channel) ? at : mQueue.end();
}

bool WNetCon::Take(Queue::iterator at, WNetMessage& outMessage, bool remove)
{
    if (at == mQueue.end())
        return false;
    if (remove)
    {
        // Move before erase: erasing destroys the node that holds the message.
        outMessage = std::move(at->second);
        mQueue.erase(at);
    }
    else
    {
        outMessage.CopyFrom(at->second);
    }
    return true;
}

bool WNetCon::ReadMessage(WNetMessage& outMessage, int32_t channel, bool remove)
{
    return Take(FindChannel(channel), outMessage, remove);
}

bool WNetCon::PeekChannel(WNetMessage& outMessage, int32_t channel)
{
    return ReadMessage(outMessage, channel, false);
}

bool WNetCon::ReadMessageAt(int32_t index, WNetMessage& outMessage, bool remove)
{
    return Take(FindAt(index), outMessage, remove);
}

bool WNetCon::PeekMessageAt(int32_t index, WNetMessage& outMessage)
{
    return ReadMessageAt(index, outMessage, false);
}

void WNetCon::RemoveMessageAt(int32_t index)
{
    const auto at = FindAt(index);
    if (at != mQueue.end())
        mQueue.erase(at);
}

bool WNetCon::RemoveMessage(int32_t channel)
{
    // A negative channel means "first message in the queue" to FindChannel; here it must not
    // remove a message.
    if (channel < 0)
        return false;
    const auto at = FindChannel(channel);
    if (at == mQueue.end())
        return false;
    mQueue.erase(at);
    return true;
}

void WNetCon::ClearMessages()
{
    mQueue.clear();
}

int32_t WNetCon::GetMessageCount() const
{
    return static_cast<int32_t>(mQueue.size());
}

void WNetCon::Receive(WNetMessage& message, int32_t channel)
{
    // Reset before decoding, so a message that is then dropped still counts as a sign of life.
    mIdleTime = 0.0f;
    message.SetChannel(channel);
    // The hook comes before decoding because SendSecure applies it after compression.
    if (message.IsSecure())
        ApplySecureHook(message, mKey);
    if (message.IsCompressed() && !message.Decompress())
    {
        LogMessage("WNetCon: dropped a message on channel %d that does not decode (%d bytes)\n",
                   static_cast<int>(channel), static_cast<int>(message.GetLength()));
        message.Clear();
        return;
    }
    // Equal keys go in after those already there, so each channel keeps its arrival order.
    mQueue.emplace(channel, std::move(message));
    message.Clear();
}
