/*
 * Registers itself as the global mail cache while it lives and passes received mail bytes on to
 * the cache file writer.
 */
#include "source/gameiface/MailCacheSeam.h"

#include "corvalib/Debug/WLog.h"
#include "source/gameiface/MailFile.h"

#include <span>

CMailCache::CMailCache()
{
    gMailCache = this;
}

CMailCache::~CMailCache()
{
    // A cache created later has taken over the pointer and must keep it.
    if (gMailCache == this)
        gMailCache = nullptr;
}

void CMailCache::SaveMailFile(const uint8_t* body, int32_t length)
{
    if (body == nullptr || length <= 0)
    {
        LogMessage("Mail cache: an empty mail message is not saved\n");
        return;
    }
    ::SaveMailFile(std::span<const uint8_t>(body, static_cast<size_t>(length)), false, true);
}
