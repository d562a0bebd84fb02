/*
 * Sends messages through one ENet peer, which it finds again by index for each operation instead
 * of keeping a pointer. The peer's data field names its current owner, and GetOwnPeer compares it
 * with this object before a send or disconnect goes ahead. Both send methods prepare the message
 * and then meet in Transmit, which builds the packet, empties the message and hands the packet to
 * ENet.
 */
#include "corvalib/Net/WNetConENet.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetProtocol.h"

#include <enet/enet.h>

#include <cstring>

WNetConENet::WNetConENet(ENetHost* host, int32_t peerIndex)
    : mHost(host)
    , mPeerIndex(peerIndex)
{
}

WNetConENet::~WNetConENet()
{
    // The node reads peer->data when events arrive, so it must not keep the address of a destroyed
    // connection. A peer that has a new owner is left alone.
    if (ENetPeer* peer = GetOwnPeer())
        peer->data = nullptr;
}

ENetPeer* WNetConENet::GetOwnPeer() const
{
    if (!mHost || mPeerIndex < 0 || static_cast<std::size_t>(mPeerIndex) >= mHost->peerCount)
        return nullptr;
    ENetPeer* peer = &mHost->peers[mPeerIndex];
    // A peer that has moved on (disconnected, or taken by a newer connection) is not ours: a send
    // through a stale connection must not reach whoever holds that peer now.
    return peer->data == this ? peer : nullptr;
}

void WNetConENet::Send(WNetMessage& message, int32_t channel)
{
    if (WNetProtocol::PrepareForSend(message))
        Transmit(message, channel);
}

void WNetConENet::SendSecure(WNetMessage& message, const WNetKey& key, int32_t channel)
{
    if (!WNetProtocol::PrepareForSend(message))
        return;
    // Runs after PrepareForSend, so the hook sees the bytes in the form that goes out.
    ApplySecureHook(message, key);
    Transmit(message, channel);
}

void WNetConENet::Transmit(WNetMessage& message, int32_t channel)
{
    ENetPeer* peer = GetOwnPeer();
    if (!peer)
    {
        LogMessage("WNetConENet: dropped a message for a peer that is gone\n");
        message.Clear();
        return;
    }
    // The count belongs to the connected peer: with 2 channels, 0 and 1 pass and 2 is dropped.
    if (channel < 0 || static_cast<std::size_t>(channel) >= peer->channelCount)
    {
        LogMessage("WNetConENet: dropped a message for channel %d (the peer has %zu)\n",
                   static_cast<int>(channel), peer->channelCount);
        message.Clear();
        return;
    }

    const std::size_t length = static_cast<std::size_t>(message.GetLength());
    const enet_uint32 flags = WNetProtocol::IsReliableChannel(channel) ? ENET_PACKET_FLAG_RELIABLE : 0;
    // With a null source ENet allocates the bytes without filling them. The extra one holds the
    // flags: 10 bytes of data make a packet of 11.
    ENetPacket* packet = enet_packet_create(nullptr, length + 1, flags);
    if (!packet)
    {
        LogMessage("WNetConENet: no packet for a message of %zu bytes\n", length);
        message.Clear();
        return;
    }
    // Read the flags before message.Clear(), which zeroes them.
    packet->data[0] = WNetProtocol::GetWireFlags(message);
    if (length > 0)
        std::memcpy(packet->data + 1, message.GetData(), length);
    message.Clear();

    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) < 0)
    {
        LogMessage("WNetConENet: the peer refused a packet of %zu bytes\n", length + 1);
        // ENet takes ownership of a packet when the send succeeds; after a refusal it still
        // belongs to us.
        enet_packet_destroy(packet);
        return;
    }
    // Without the flush the packet would wait for the next service call on the host.
    enet_host_flush(mHost);
}

void WNetConENet::Disconnect()
{
    // peer->data stays set, so the later disconnect event still leads the node to this
    // connection's slot.
    if (ENetPeer* peer = GetOwnPeer())
        enet_peer_disconnect(peer, 0);
}

void WNetConENet::DisconnectNow()
{
    if (ENetPeer* peer = GetOwnPeer())
    {
        enet_peer_disconnect_now(peer, 0);
        // No disconnect event follows an immediate disconnect; the peer may serve a new
        // connection from now on.
        peer->data = nullptr;
    }
}
