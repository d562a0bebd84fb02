/*
 * Takes WNetNode through its slot table, its pairing in memory and its ENet transport. The slot
 * tests set states directly, the RAM tests step listener and connector by hand with ServiceRAM,
 * and the ENet tests pump both sides until an expected state appears. The groups share one fixture
 * under different names, and it starts the network layer before each test and shuts it down after.
 * Requests are built and packed by the same helpers throughout, so the expected bytes follow from
 * one layout: kind, id, fields.
 */
#include "corvalib/Net/WNetConENet.h"
#include "corvalib/Net/WNetConRAM.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Net/WNetProtocol.h"
#include "tests/kit/FakeServer.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/RawEnetHost.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> BytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> BytesOf(const WNetMessage& message)
{
    const auto bytes = message.GetBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A request body as the server clients build them: little-endian id, then the fields.
std::vector<uint8_t> Request(uint32_t id, std::vector<uint8_t> fields = {})
{
    // The lowest byte goes first: 1007 is 0x03EF and becomes EF 03 00 00.
    std::vector<uint8_t> body = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    body.insert(body.end(), fields.begin(), fields.end());
    return body;
}

// Sends a kind-3 message with this body through the connection, as the clients do.
void SendBody(WNetCon& connection, const std::vector<uint8_t>& body, int32_t channel = 0)
{
    WNetMessage message;
    // A failed ASSERT returns from this helper only, so the send is skipped but the calling test
    // carries on.
    ASSERT_TRUE(WNetProtocol::PackMessage(&message, WNetProtocol::kKindRequest, body.data(), static_cast<int32_t>(body.size())));
    connection.Send(message, channel);
}

class WNetNodeTest : public testing::Test
{
protected:
    void SetUp() override { WNetStartUp(); }
    void TearDown() override { WNetShutDown(); }
};

using WNetNodeSlots = WNetNodeTest;
using WNetNodeRAM = WNetNodeTest;
using WNetNodeLoopback = WNetNodeTest;
using WNetNodeReceive = WNetNodeTest;
} // namespace

// Slot numbers stay fixed while connections come and go: a closed slot still counts as taken until
// it is deleted, and only then can a new connection get its number.
TEST_F(WNetNodeSlots, SlotsGoThroughTheirStatesAndOnlyFreedSlotsAreReused)
{
    WNetNode node;
    EXPECT_EQ(node.AddConnection(std::make_unique<WNetConRAM>()), 0);
    EXPECT_EQ(node.AddConnection(std::make_unique<WNetConRAM>()), 1);

    node.MarkClosing(1);
    // The flag starts as true so that the call has to clear it. A closing slot still hands out its
    // connection, and only the flag tells it from an open one.
    bool open = true;
    EXPECT_NE(node.GetOpenConnection(1, &open), nullptr);
    EXPECT_FALSE(open);
    // Once disconnected, the slot no longer gives out its connection as open, but the object stays
    // reachable through GetConnection.
    node.MarkDisconnected(0);
    EXPECT_EQ(node.GetOpenConnection(0), nullptr);
    EXPECT_NE(node.GetConnection(0), nullptr);

    // A closed slot is kept; a new connection goes after it.
    EXPECT_EQ(node.AddConnection(std::make_unique<WNetConRAM>()), 2);
    node.DeleteConnection(0);
    EXPECT_EQ(node.GetConnectionState(0), WNetNode::kSlotFree);
    EXPECT_EQ(node.GetConnection(0), nullptr);
    // The freed slot 0 is filled before the table grows, so the count stays at 3.
    EXPECT_EQ(node.AddConnection(std::make_unique<WNetConRAM>()), 0);
    EXPECT_EQ(node.GetConnectionCount(), 3);

    // Each row gives a starting state, the operation and the state it must lead to. On a free slot
    // the two close calls differ: CloseConnection marks it closed, CloseConnectionNow leaves it
    // free.
    const struct
    {
        int32_t mState;
        void (WNetNode::*mOperation)(int32_t);
        int32_t mExpected;
    } transitions[] = {
        {WNetNode::kSlotOpen, &WNetNode::MarkClosing, WNetNode::kSlotClosing},
        {WNetNode::kSlotClosed, &WNetNode::MarkClosing, WNetNode::kSlotClosed},
        {WNetNode::kSlotOpen, &WNetNode::CloseConnection, WNetNode::kSlotClosed},
        {WNetNode::kSlotFree, &WNetNode::CloseConnection, WNetNode::kSlotClosed},
        {WNetNode::kSlotClosing, &WNetNode::CloseConnectionNow, WNetNode::kSlotClosed},
        {WNetNode::kSlotFree, &WNetNode::CloseConnectionNow, WNetNode::kSlotFree},
        {WNetNode::kSlotOpen, &WNetNode::ResetConnection, WNetNode::kSlotFree},
    };
    for (const auto& t : transitions)
    {
        SCOPED_TRACE(t.mState);
        // The starting state is forced on slot 2 each time, so a row does not depend on the one
        // before it.
        node.SetConnectionState(2, t.mState);
        (node.*t.mOperation)(2);
        EXPECT_EQ(node.GetConnectionState(2), t.mExpected);
    }
}

TEST_F(WNetNodeSlots, IndexesOutOfRangeAreIgnored)
{
    WNetNode node;
    node.AddConnection(std::make_unique<WNetConRAM>());
    // With one connection only index 0 exists: -1 lies below the table, 1 is the first index past
    // it and 1000 is far outside.
    for (const int32_t index : {-1, 1, 1000})
    {
        SCOPED_TRACE(index);
        node.DeleteConnection(index);
        node.MarkDisconnected(index);
        node.ResetConnection(index);
        node.MarkClosing(index);
        node.CloseConnection(index);
        node.CloseConnectionNow(index);
        node.SetConnectionState(index, WNetNode::kSlotClosed);
        EXPECT_EQ(node.GetConnection(index), nullptr);
        EXPECT_EQ(node.GetOpenConnection(index), nullptr);
        // An index out of range reads like a free slot, so kSlotFree does not prove that the slot
        // exists.
        EXPECT_EQ(node.GetConnectionState(index), WNetNode::kSlotFree);
    }
    // None of the calls may have grown the table or touched the one real slot.
    EXPECT_EQ(node.GetConnectionCount(), 1);
    EXPECT_EQ(node.GetConnectionState(0), WNetNode::kSlotOpen);
}

TEST_F(WNetNodeSlots, BroadcastReachesOpenAndClosingSlotsOnly)
{
    WNetNode node;
    WNetConRAM far[3];
    for (WNetConRAM& end : far)
    {
        auto near = std::make_unique<WNetConRAM>();
        // Pairing comes before the move. Moving the unique_ptr leaves the object where it is, so
        // the link from the far end stays valid.
        WNetConRAM::Pair(*near, end);
        node.AddConnection(std::move(near));
    }
    node.MarkClosing(1);
    node.MarkDisconnected(2);

    WNetMessage message;
    ASSERT_TRUE(message.SetData(BytesOf("all")));
    // Broadcast does not use the message's own channel: the loop below finds "all" on channel 0,
    // not on 7.
    message.SetChannel(7);
    node.Broadcast(message);
    EXPECT_EQ(message.GetLength(), 0);
    // The first broadcast emptied the message, so it is filled again.
    ASSERT_TRUE(message.SetData(BytesOf("secure")));
    node.BroadcastSecure(message);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Slot 0 is open and slot 1 closing, so both get the two messages; slot 2 is closed and
        // gets none.
        EXPECT_EQ(far[i].GetMessageCount(), i < 2 ? 2 : 0);
        WNetMessage got;
        if (far[i].ReadMessage(got, 0, true))
        {
            EXPECT_EQ(BytesOf(got), BytesOf("all"));
        }
    }
}

TEST_F(WNetNodeRAM, ListenerAndConnectorPairInTwoServiceSteps)
{
    WNetNode listener;
    WNetNode connector;
    // The listener has to be there first, since ConnectRAM looks for one at once and fails without
    // it.
    listener.ListenRAM();
    connector.ConnectRAM();
    EXPECT_EQ(connector.GetAttemptStatus(), WNetNode::kConnecting);

    // The listener's step makes the pair and opens its own slot. The connector gets its slot only
    // in its own step, so for a moment one side is open and the other still has none.
    listener.ServiceRAM();
    EXPECT_EQ(listener.GetConnectionState(0), WNetNode::kSlotOpen);
    EXPECT_EQ(connector.GetConnectionCount(), 0);
    connector.ServiceRAM();
    EXPECT_EQ(connector.GetConnectionState(0), WNetNode::kSlotOpen);
    EXPECT_EQ(connector.GetAttemptStatus(), WNetNode::kConnected);

    // A paired send lands in the partner's queue directly, so no service step is needed before the
    // read.
    SendBody(*connector.GetOpenConnection(0), Request(7));
    WNetMessage got;
    ASSERT_TRUE(listener.GetOpenConnection(0)->ReadMessage(got, -1, true));
    EXPECT_EQ(BytesOf(got)[0], WNetProtocol::kKindRequest);
}

TEST_F(WNetNodeRAM, ConnectingWithoutAFreeListenerFails)
{
    WNetNode listener;
    listener.ListenRAM();
    WNetNode wrongPort;
    // Connector and listener must agree on the port. The failure is known as soon as ConnectRAM
    // returns, with no service step.
    wrongPort.SetPort(1234);
    wrongPort.ConnectRAM();
    EXPECT_EQ(wrongPort.GetAttemptStatus(), WNetNode::kConnectFailed);

    // A listener holds one waiting connector at a time. It is not serviced between the two calls,
    // so the first still occupies it and the second is refused at once.
    WNetNode first;
    WNetNode second;
    first.ConnectRAM();
    second.ConnectRAM();
    EXPECT_EQ(first.GetAttemptStatus(), WNetNode::kConnecting);
    EXPECT_EQ(second.GetAttemptStatus(), WNetNode::kConnectFailed);
}

TEST_F(WNetNodeRAM, ConnectorsThatGoAwayBeforePairingLeaveNothingBehind)
{
    WNetNode listener;
    listener.ListenRAM();
    {
        WNetNode gone;
        gone.ConnectRAM();
    }
    // Pairing a destroyed node would write into freed memory.
    listener.ServiceRAM();
    EXPECT_EQ(listener.GetConnectionCount(), 0);

    // Also when another node has become the current listener in the meantime.
    {
        WNetNode gone;
        gone.ConnectRAM();
        // Locals are destroyed in reverse order, so the newer listener goes first. The connector
        // must then still withdraw from the listener it had asked, which is no longer the current
        // one.
        WNetNode newer;
        newer.ListenRAM();
    }
    listener.ServiceRAM();
    EXPECT_EQ(listener.GetConnectionCount(), 0);
    // The newer node had taken over as current listener, so this one has to listen again before it
    // can be found.
    listener.ListenRAM();

    // A connector destroyed with its end still pending leaves the listener's end unpaired.
    auto pending = std::make_unique<WNetNode>();
    pending->ConnectRAM();
    // This step opens the listener's slot 0, while the other end waits for a service step that the
    // connector never takes.
    listener.ServiceRAM();
    pending.reset();
    WNetMessage message;
    ASSERT_TRUE(message.SetData(BytesOf("x")));
    listener.GetOpenConnection(0)->Send(message, 0);
    EXPECT_EQ(static_cast<WNetConRAM*>(listener.GetConnection(0))->GetPartner(), nullptr);
}

// The path every server client takes, against a fake server on a free loopback port.
TEST_F(WNetNodeLoopback, ConnectExchangeDisconnectAndReconnectThroughSlotZero)
{
    FakeServer server;
    ASSERT_TRUE(server.IsListening());
    ASSERT_NE(server.GetPort(), 0);
    server.AddReply(7, Request(1007, BytesOf("welcome")));

    WNetNode client;
    // ENet settles the channel count during the connect, so it is set beforehand.
    client.SetChannelCount(32);
    NetPump pump;
    pump.Add(client).Add(server);

    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetPort()));
    EXPECT_EQ(client.GetAttemptStatus(), WNetNode::kConnecting);
    // No slot exists while the attempt is running; it appears once the connection is made.
    EXPECT_EQ(client.GetConnectionCount(), 0);
    // The two sides can finish the handshake in different frames, so both are waited for.
    ASSERT_TRUE(pump.RunUntil([&] { return client.GetAttemptStatus() == WNetNode::kConnected && server.GetOpenCount() == 1; }));
    EXPECT_EQ(client.GetConnectionState(0), WNetNode::kSlotOpen);

    // A request and its scripted reply, then a compressible message each way.
    SendBody(*client.GetOpenConnection(0), Request(7, BytesOf("hi")));
    // 5000 equal bytes give the run coding something to shrink. The comparisons use the original
    // body, so it must come back whole in each direction.
    const std::vector<uint8_t> longBody = Request(9, std::vector<uint8_t>(5000, 0x20));
    SendBody(*client.GetOpenConnection(0), longBody);
    ASSERT_TRUE(pump.RunUntil([&] { return server.GetReceived().size() == 2; }));
    EXPECT_EQ(server.GetReceived()[0].GetId(), 7);
    EXPECT_EQ(server.GetReceived()[0].mData[0], WNetProtocol::kKindRequest);
    EXPECT_TRUE(std::ranges::equal(server.GetReceived()[1].GetBody(), longBody));

    ASSERT_TRUE(server.SendBody(server.GetFirstOpenSlot(), longBody));
    WNetCon& con = *client.GetOpenConnection(0);
    // The two messages are the scripted reply to request 7 and the long body sent just above, in
    // that order.
    ASSERT_TRUE(pump.RunUntil([&] { return con.GetMessageCount() == 2; }));
    WNetMessage got;
    ASSERT_TRUE(con.ReadMessage(got, -1, true));
    // The leading 3 is the kind byte, EF 03 00 00 is the id 1007, and the text follows.
    EXPECT_EQ(BytesOf(got), (std::vector<uint8_t>{3, 0xEF, 0x03, 0, 0, 'w', 'e', 'l', 'c', 'o', 'm', 'e'}));
    ASSERT_TRUE(con.ReadMessage(got, -1, true));
    const std::vector<uint8_t> longReply = BytesOf(got);
    EXPECT_EQ(std::vector<uint8_t>(longReply.begin() + 1, longReply.end()), longBody);

    // The server goes away.
    server.DisconnectAll();
    // Losing an established connection also sets kConnectFailed, so this status alone does not
    // tell a dropped connection from one that was never made.
    ASSERT_TRUE(pump.RunUntil([&] { return client.GetAttemptStatus() == WNetNode::kConnectFailed; }));
    EXPECT_EQ(client.GetConnectionState(0), WNetNode::kSlotClosed);
    EXPECT_EQ(client.GetOpenConnection(0), nullptr);

    // Reconnecting puts the new connection in slot 0 again, where the clients send from.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetPort()));
    EXPECT_EQ(client.GetAttemptStatus(), WNetNode::kConnecting);
    ASSERT_TRUE(pump.RunUntil([&] { return client.GetAttemptStatus() == WNetNode::kConnected; }));
    // The count is still 1, so the new connection took the place of the closed one. AddConnection
    // on its own would have gone after it, into slot 1.
    ASSERT_EQ(client.GetConnectionCount(), 1);
    ASSERT_NE(client.GetOpenConnection(0), nullptr);
    // Clearing must come before the send, or the earlier requests would be counted in the wait for
    // one message.
    server.ClearReceived();
    SendBody(*client.GetOpenConnection(0), Request(8, BytesOf("again")));
    ASSERT_TRUE(pump.RunUntil([&] { return server.GetReceived().size() == 1; }));
    EXPECT_EQ(server.GetReceived()[0].GetId(), 8);
    EXPECT_NE(server.GetReceived()[0].mSlot, 0) << "the server keeps the old client's closed slot";
}

TEST_F(WNetNodeLoopback, AServerThatNeverAnswersLeavesTheAttemptConnectingUntilENetGivesUp)
{
    // A socket that takes datagrams and never answers.
    const ENetSocket silent = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_NE(silent, ENET_SOCKET_NULL);
    // The port is left at 0 for the bind to choose, and reading the address back afterwards tells
    // the client where to connect.
    ENetAddress address{};
    ASSERT_EQ(enet_address_set_host(&address, "127.0.0.1"), 0);
    ASSERT_EQ(enet_socket_bind(silent, &address), 0);
    ASSERT_EQ(enet_socket_get_address(silent, &address), 0);

    WNetNode client;
    ASSERT_TRUE(client.Connect("127.0.0.1", address.port));
    NetPump pump{&client};
    // Silence alone does not fail an attempt: after these frames it is still open and has no slot.
    pump.RunFrames(20);
    EXPECT_EQ(client.GetAttemptStatus(), WNetNode::kConnecting);
    EXPECT_EQ(client.GetConnectionCount(), 0);

    // ENet keeps its own clock; moving it past the longest timeout makes it give up.
    enet_time_set(enet_time_get() + 60000);
    EXPECT_TRUE(pump.RunUntil([&] { return client.GetAttemptStatus() == WNetNode::kConnectFailed; }));
    // The failed attempt never got a slot, so the failure shows in the attempt status and not in a
    // slot state.
    EXPECT_EQ(client.GetConnectionCount(), 0);
    // The socket stays open until the attempt is over. With the port closed, the system could
    // answer for it and the client would no longer meet plain silence.
    enet_socket_destroy(silent);
}

TEST_F(WNetNodeLoopback, AConnectionDeletedOrResetByItsOwnerNeverSeesItsPeerAgain)
{
    FakeServer server;
    WNetNode client;
    NetPump pump;
    pump.Add(client).Add(server);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetPort()));
    ASSERT_TRUE(pump.RunUntil([&] { return client.GetAttemptStatus() == WNetNode::kConnected && server.GetOpenCount() == 1; }));

    // The server drops the connection object while the peer is still there and talking.
    server.GetNode().DeleteConnection(0);
    // The client's own slot is still open, so this send does go out and it is the server that has
    // to discard it.
    SendBody(*client.GetOpenConnection(0), Request(1));
    // A message that must not arrive cannot be waited for, so a fixed number of frames gives it
    // the chance to turn up.
    pump.RunFrames(30);
    EXPECT_TRUE(server.GetReceived().empty());

    // The client resets its slot: the object stays, but sends through it go nowhere.
    WNetCon* stale = client.GetConnection(0);
    // ResetConnection frees the slot but keeps the object, unlike DeleteConnection, so the pointer
    // taken before it can still be used.
    client.ResetConnection(0);
    EXPECT_EQ(client.GetConnectionState(0), WNetNode::kSlotFree);
    SendBody(*stale, Request(2));
    pump.RunFrames(30);
    EXPECT_TRUE(server.GetReceived().empty());
}

// Hand-made packets from a bare ENet peer: bad ones are dropped with a log line, and the
// connection goes on working.
TEST_F(WNetNodeReceive, PacketsAreCheckedBeforeTheyAreQueued)
{
    WNetNode server;
    server.SetPort(0);
    ASSERT_TRUE(server.ListenOn("127.0.0.1"));
    RawEnetHost peer;
    ASSERT_TRUE(peer.Connect(server.GetPort(), 4));
    NetPump pump;
    pump.Add(server).Add([&] { peer.Service(); });
    ASSERT_TRUE(pump.RunUntil([&] { return peer.IsConnected() && server.GetOpenConnection(0); }));
    WNetCon& con = *server.GetOpenConnection(0);

    // After the flags byte come 1100 runs of 0xFE, or 254, bytes each: 279,400 bytes once
    // expanded, from a packet of only 3301.
    std::vector<uint8_t> overlong = {0x02};
    for (int i = 0; i < 1100; ++i)
        overlong.insert(overlong.end(), {0xFF, 0x41, 0xFE});
    std::vector<uint8_t> tooBig(static_cast<std::size_t>(WNET_BUFFER_SIZE) + 1, 0x00);

    // In the first byte, bit 0 means secure and bit 1 compressed. The data and secure columns are
    // checked only for packets that are queued. A run of length 0 decodes to nothing and is still
    // queued as an empty message, while a packet without even a flags byte is dropped.
    const struct
    {
        std::string mName;
        std::vector<uint8_t> mPacket;
        bool mQueued;
        std::vector<uint8_t> mData;
        bool mSecure;
    } cases[] = {
        {"plain", {0x00, 'a', 'b'}, true, BytesOf("ab"), false},
        {"secure bit", {0x01, 'a'}, true, BytesOf("a"), true},
        {"compressed", {0x02, 0xFF, 0x41, 0x05}, true, BytesOf("AAAAA"), false},
        {"compressed run of length 0", {0x02, 0xFF, 0x07, 0x00}, true, {}, false},
        {"empty packet", {}, false, {}, false},
        {"escape cut short", {0x02, 0x41, 0xFF}, false, {}, false},
        {"run cut short", {0x02, 0xFF, 0x41}, false, {}, false},
        {"expands past 256,000 bytes", overlong, false, {}, false},
        {"longer than the buffer", tooBig, false, {}, false},
    };
    const std::vector<uint8_t> marker = {0x00, 'm'};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(peer.SendRaw(c.mPacket, 0, true));
        ASSERT_TRUE(peer.SendRaw(marker, 0, true));
        // ENet keeps the order within a channel, so once the marker is queued the case before it
        // has been dealt with. That makes a drop visible: the count is 2 if the case was queued
        // and 1 if only the marker was.
        ASSERT_TRUE(pump.RunUntil([&] { return con.GetMessageCount() == (c.mQueued ? 2 : 1); }));
        WNetMessage got;
        if (c.mQueued)
        {
            ASSERT_TRUE(con.ReadMessage(got, -1, true));
            EXPECT_EQ(BytesOf(got), c.mData);
            EXPECT_EQ(got.IsSecure(), c.mSecure);
            EXPECT_FALSE(got.IsCompressed());
        }
        // What is left must be the marker, which shows that the connection outlived the case and
        // empties the queue for the next one.
        ASSERT_TRUE(con.ReadMessage(got, -1, true));
        EXPECT_EQ(BytesOf(got), BytesOf("m"));
    }
}
