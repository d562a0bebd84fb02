#include "tests/kit/NetPump.h"

#include "corvalib/Net/WNetNode.h"
#include "tests/kit/FakeServer.h"

#include <poll.h>

#include <utility>

NetPump::NetPump(std::initializer_list<WNetNode*> nodes)
{
    for (WNetNode* node : nodes)
        Add(*node);
}

NetPump& NetPump::Add(WNetNode& node)
{
    return Add([&node] { node.ServiceRAM(); }, [&node] { return &node; });
}

NetPump& NetPump::Add(FakeServer& server)
{
    return Add([&server] { server.Service(); }, [&server] { return &server.GetNode(); });
}

NetPump& NetPump::Add(std::function<void()> step, std::function<const WNetNode*()> watched)
{
    mSteps.push_back(std::move(step));
    if (watched)
        mWatched.push_back(std::move(watched));
    return *this;
}

void NetPump::Frame()
{
    for (const auto& step : mSteps)
        step();
}

void NetPump::WaitForTraffic() const
{
    // Asked each time: a client's node makes its socket only when it connects.
    std::vector<pollfd> sockets;
    for (const auto& watched : mWatched)
    {
        const WNetNode* node = watched();
        const int socket = node ? node->GetSocketHandle() : -1;
        if (socket >= 0)
            sockets.push_back(pollfd{socket, POLLIN, 0});
    }
    // All at once: whichever node is sent to first ends the wait. Without a watched socket the
    // bound passes whole, for steps that wait on something else (a program starting).
    poll(sockets.data(), sockets.size(), static_cast<int>(kWaitBound.count()));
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
        WaitForTraffic();
    }
    return done();
}

void NetPump::RunFrames(int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        Frame();
        WaitForTraffic();
    }
}
