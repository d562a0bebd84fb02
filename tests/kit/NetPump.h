#pragma once
// Drives network nodes, fake servers and client polls frame by frame in tests. A frame runs every
// step once, in the order added. Waiting loops are bounded in frames and in time; between frames
// the pump pauses only long enough for loopback datagrams to arrive.

#include <chrono>
#include <functional>
#include <vector>

class WNetNode;
class FakeServer;

class NetPump final
{
public:
    struct Limits
    {
        int mMaxFrames = 20000;
        std::chrono::milliseconds mTimeLimit{5000};
    };

    NetPump() = default;
    NetPump(std::initializer_list<WNetNode*> nodes);

    // Each frame calls node.ServiceRAM(); the node must outlive the pump.
    NetPump& Add(WNetNode& node);
    // Each frame calls server.Service(); the server must outlive the pump.
    NetPump& Add(FakeServer& server);
    // Any other per-frame work (a client's poll).
    NetPump& Add(std::function<void()> step);

    // One frame of every step.
    void Frame();
    // Frames until `done` holds (checked before the first frame and after each); false when the
    // frame or time limit runs out first.
    bool RunUntil(const std::function<bool()>& done, Limits limits);
    bool RunUntil(const std::function<bool()>& done) { return RunUntil(done, Limits{}); }
    // Exactly `frames` frames, pausing between them like RunUntil (to show that something does
    // not happen).
    void RunFrames(int frames);

private:
    std::vector<std::function<void()>> mSteps;
};
