/*
 * Runs a listening WNetNode on the loopback address against bare ENet peers and follows its slots
 * as they fill, close and are added to. Both sides advance as the pump services them, so a step is
 * started first and then pumped until its effect shows. Peer numbers and slot numbers need not
 * match, so the test first finds out which peer is behind slot 1.
 */
#include "corvalib/Net/WNetCon.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Net/WNetProtocol.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/RawEnetHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
class WNetNodePeers : public testing::Test
{
protected:
    void SetUp() override { WNetStartUp(); }
    void TearDown() override { WNetShutDown(); }
};

// The connection count includes closed slots, so it cannot tell how many peers are being served;
// the states have to be counted.
int32_t CountSlots(const WNetNode& node, int32_t state)
{
    int32_t count = 0;
    for (int32_t i = 0; i < node.GetConnectionCount(); ++i)
        count += node.GetConnectionState(i) == state ? 1 : 0;
    return count;
}
} // namespace

// A listening node serves four peers: a fifth is turned away by the host, a peer that leaves
// mid-stream has its slot closed with what it sent still readable, and a newcomer takes a new
// slot while broadcasts reach only the peers still there.
TEST_F(WNetNodePeers, PeersThatLeaveOrDoNotFitLeaveTheOthersServed)
{
    WNetNode server;
    // Port 0 lets the system pick a free port, which the peers then learn from GetPort.
    server.SetPort(0);
    ASSERT_TRUE(server.ListenOn("127.0.0.1"));
    std::array<std::unique_ptr<RawEnetHost>, 6> peers;
    NetPump pump;
    // The lambda holds the array by reference, so peers created or reset later are picked up or
    // skipped without touching the pump.
    pump.Add(server).Add([&] {
        for (auto& peer : peers)
            if (peer)
                peer->Service();
    });

    for (int i = 0; i < WNetNode::kListenPeerCount; ++i)
    {
        peers[static_cast<size_t>(i)] = std::make_unique<RawEnetHost>();
        ASSERT_TRUE(peers[static_cast<size_t>(i)]->Connect(server.GetPort(), 2));
    }
    ASSERT_TRUE(pump.RunUntil([&] { return CountSlots(server, WNetNode::kSlotOpen) == WNetNode::kListenPeerCount; }));

    peers[4] = std::make_unique<RawEnetHost>();
    ASSERT_TRUE(peers[4]->Connect(server.GetPort(), 2));
    // A refusal brings no change to wait for, so the fifth peer gets a fixed number of frames.
    pump.RunFrames(50);
    EXPECT_FALSE(peers[4]->IsConnected());
    EXPECT_EQ(server.GetConnectionCount(), WNetNode::kListenPeerCount);
    peers[4].reset();

    // The peer in slot 1 sends three messages, then leaves.
    WNetCon* leaving = server.GetOpenConnection(1);
    ASSERT_NE(leaving, nullptr);
    int leaver = -1;
    for (int i = 0; i < WNetNode::kListenPeerCount && leaver < 0; ++i)
    {
        // The first byte of a packet holds the flags, 0x00 for none, and is not part of the data.
        // That is why the messages read below have length 1.
        const std::vector<uint8_t> probe = {0x00, static_cast<uint8_t>('0' + i)};
        ASSERT_TRUE(peers[static_cast<size_t>(i)]->SendRaw(probe, 0, true));
        ASSERT_TRUE(pump.RunUntil([&] {
            for (int32_t s = 0; s < server.GetConnectionCount(); ++s)
                if (server.GetConnection(s)->GetMessageCount() > 0)
                    return true;
            return false;
        }));
        if (leaving->GetMessageCount() > 0)
            leaver = i;
        // Emptying each queue lets the next probe's wait start from nothing, and makes the later
        // count of three exact.
        for (int32_t s = 0; s < server.GetConnectionCount(); ++s)
        {
            WNetMessage drop;
            while (server.GetConnection(s)->ReadMessage(drop, -1, true))
            {
            }
        }
    }
    ASSERT_GE(leaver, 0);
    RawEnetHost& gone = *peers[static_cast<size_t>(leaver)];
    for (uint8_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(gone.SendRaw(std::vector<uint8_t>{0x00, n}, 0, true));
    gone.Disconnect();
    ASSERT_TRUE(pump.RunUntil([&] { return server.GetConnectionState(1) == WNetNode::kSlotClosed; }));
    EXPECT_EQ(server.GetOpenConnection(1), nullptr);
    EXPECT_EQ(CountSlots(server, WNetNode::kSlotOpen), WNetNode::kListenPeerCount - 1);
    // The closed slot still holds the same object, so the pointer taken earlier can be used to
    // read what is left.
    ASSERT_EQ(server.GetConnection(1), leaving);
    EXPECT_EQ(leaving->GetMessageCount(), 3);
    for (uint8_t n = 1; n <= 3; ++n)
    {
        WNetMessage got;
        ASSERT_TRUE(leaving->ReadMessage(got, -1, true));
        ASSERT_EQ(got.GetLength(), 1);
        EXPECT_EQ(got.GetData()[0], n);
    }

    // A newcomer is served in a new slot; the closed one is kept for its owner to delete.
    peers[5] = std::make_unique<RawEnetHost>();
    ASSERT_TRUE(peers[5]->Connect(server.GetPort(), 2));
    ASSERT_TRUE(pump.RunUntil([&] { return peers[5]->IsConnected() && server.GetConnectionCount() == 5; }));
    EXPECT_EQ(server.GetConnectionState(4), WNetNode::kSlotOpen);
    EXPECT_EQ(server.GetConnectionState(1), WNetNode::kSlotClosed);

    // Old packets are cleared so that whatever is found afterwards came from the broadcast.
    for (auto& peer : peers)
        if (peer)
            peer->ClearPackets();
    WNetMessage news;
    const uint8_t body[] = {'n', 'e', 'w', 's'};
    ASSERT_TRUE(WNetProtocol::PackMessage(&news, WNetProtocol::kKindRequest, body, 4));
    server.Broadcast(news);
    ASSERT_TRUE(pump.RunUntil([&] {
        for (size_t i = 0; i < peers.size(); ++i)
            if (peers[i] && static_cast<int>(i) != leaver && peers[i]->GetPackets().empty())
                return false;
        return true;
    }));
    // Extra frames give a duplicate, or a delivery to the departed peer, time to show up.
    pump.RunFrames(20);
    EXPECT_TRUE(gone.GetPackets().empty());
    for (size_t i = 0; i < peers.size(); ++i)
        if (peers[i] && static_cast<int>(i) != leaver)
        {
            EXPECT_EQ(peers[i]->GetPackets().size(), 1u) << i;
        }
}
