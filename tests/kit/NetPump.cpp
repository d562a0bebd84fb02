#include "tests/kit/NetPump.h"

#include "corvalib/Net/WNetNode.h"
#include "tests/kit/FakeServer.h"

#include <thread>
#include <utility>

namespace
{
// Long enough for the kernel to hand a loopback datagram over, short enough to keep tests fast.
constexpr std::chrono::microseconds kFramePause{100};
} // namespace

NetPump::NetPump(std::initializer_list<WNetNode*> nodes)
{
    for (WNetNode* node : nodes)
        Add(*node);
}

NetPump& NetPump::Add(WNetNode& node)
{
    mSteps.emplace_back([&node] { node.ServiceRAM(); });
    return *this;
}

NetPump& NetPump::Add(FakeServer& server)
{
    mSteps.emplace_back([&server] { server.Service(); });
    return *this;
}

NetPump& NetPump::Add(std::function<void()> step)
{
    mSteps.push_back(std::move(step));
    return *this;
}

void NetPump::Frame()
{
    for (const auto& step : mSteps)
        step();
}

bool NetPump::RunUntil(const std::function<bool()>& done, Limits limits)
{
    const auto deadline = std::chrono::steady_clock::now() + limits.mTimeLimit;
    for (int frame = 0; frame < limits.mMaxFrames; ++frame)
    {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Frame();
        std::this_thread::sleep_for(kFramePause);
    }
    return done();
}

void NetPump::RunFrames(int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        Frame();
        std::this_thread::sleep_for(kFramePause);
    }
}
