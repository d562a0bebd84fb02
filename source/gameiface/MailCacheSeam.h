#pragma once
// The domain client's mail cache: alert mails it receives go to the cache files of the account
// and nation. While one exists it is gMailCache. Main thread only.
#include "source/sharedNetwork/DomainClientSeams.h"

class CMailCache final : public IMailCache
{
public:
    CMailCache();
    ~CMailCache() override;
    CMailCache(const CMailCache&) = delete;
    CMailCache& operator=(const CMailCache&) = delete;

    // Saved unread, and saved although the server marked it as an alert: the alert box shows it
    // once, the mail list keeps it.
    void SaveMailFile(const uint8_t* body, int32_t length) override;
};
