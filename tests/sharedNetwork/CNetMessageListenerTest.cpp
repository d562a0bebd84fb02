#include "source/sharedNetwork/CNetMessageListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
struct Probe final : CNetMessageListener
{
    std::function<void()> mAction;
    int mCalls = 0;
    void OnNetMessage(const uint8_t*, int32_t, int32_t) override
    {
        ++mCalls;
        if (mAction)
            mAction();
    }
};
} // namespace

// Removing during the walk used to skip the next listener or call one twice.
TEST(CNetMessageListenerTest, ListChangesDuringNotifySkipNoneAndRepeatNone)
{
    const uint8_t packet[4] = {5, 0, 0, 0};
    auto first = std::make_unique<Probe>();
    auto second = std::make_unique<Probe>();
    auto third = std::make_unique<Probe>();
    std::unique_ptr<Probe> added;
    first->mAction = [&] { first.reset(); };              // removes itself
    second->mAction = [&] { added = std::make_unique<Probe>(); third->mAction = nullptr; };
    Probe* const thirdRaw = third.get();
    gNetListeners.Notify(packet, 4, 0);
    EXPECT_EQ(second->mCalls, 1);
    EXPECT_EQ(thirdRaw->mCalls, 1);
    EXPECT_EQ(added->mCalls, 0); // joins with the next packet
    second->mAction = [&] { third.reset(); };             // removes a later one
    gNetListeners.Notify(packet, 4, 0);
    EXPECT_EQ(second->mCalls, 2);
    EXPECT_EQ(added->mCalls, 1);
    EXPECT_EQ(gNetListeners.Size(), 2);
}
