#pragma once
// Drives network nodes, fake servers and client polls frame by frame in tests. A frame runs every
// step once, in the order added. Waiting loops are bounded in frames and in time; between frames
// the pump waits until a datagram reaches any node it watches, for at most kWaitBound, so a reply
// is handled as soon as it arrives and time still passes for the network's own timers.

#include <chrono>
#include <functional>
#include <vector>

class WNetNode;
class FakeServer;

class NetPump final
{
public:
    // The longest wait between two frames when no watched node receives anything.
    static constexpr std::chrono::milliseconds kWaitBound{2};

    struct Limits
    {
        int mMaxFrames = 20000;
        std::chrono::milliseconds mTimeLimit{5000};
    };

    NetPump() = default;
    NetPump(std::initializer_list<WNetNode*> nodes);

    // Each frame calls node.ServiceRAM(), and the pump watches the node; it must outlive the pump.
    NetPump& Add(WNetNode& node);
    // Each frame calls server.Service(), and the pump watches its node; it must outlive the pump.
    NetPump& Add(FakeServer& server);
    // Any other per-frame work (a client's poll). `watched`, when given, answers the node the
    // step services (or null while it has none), so the pump wakes for its traffic too.
    NetPump& Add(std::function<void()> step, std::function<const WNetNode*()> watched = nullptr);

    // One frame of every step.
    void Frame();
    // Frames until `done` holds (checked before the first frame and after each); false when the
    // frame or time limit runs out first.
    bool RunUntil(const std::function<bool()>& done, Limits limits);
    bool RunUntil(const std::function<bool()>& done) { return RunUntil(done, Limits{}); }
    // Exactly `frames` frames, waiting between them like RunUntil (to show that something does
    // not happen).
    void RunFrames(int frames);

private:
    // Until a watched node's socket can be read, or kWaitBound.
    void WaitForTraffic() const;

    std::vector<std::function<void()>> mSteps;
    std::vector<std::function<const WNetNode*()>> mWatched;
};
