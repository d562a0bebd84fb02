/*
 * Default channel-name lookup, which checks the index because GetChannel does not, and a loop
 * setting that subclasses may ignore.
 */
#include "corvalib/Anim/WAnim.h"

#include "corvalib/Debug/WLog.h"

const char* WAnim::GetChannelName(int index) const
{
    if (!(index >= 0 && index < GetChannelCount()))
    {
        WASSERT(index >= 0 && index < GetChannelCount());
        return nullptr;
    }
    const WAMChannel* channel = GetChannel(index);
    return channel ? channel->name : nullptr;
}

void WAnim::SetLoop(bool)
{
}
