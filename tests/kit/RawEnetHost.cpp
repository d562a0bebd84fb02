/*
 * Wraps one ENet host with a single peer, listening or connecting, and turns ENet's events into
 * flags and copied packets. Listen and Connect only set things up: the handshake runs inside later
 * Service calls, so SendRaw fails until Service has seen the connect event. Received packets pile
 * up in arrival order until they are cleared.
 */
#include "tests/kit/RawEnetHost.h"

#include <enet/enet.h>

RawEnetHost::~RawEnetHost()
{
    if (mHost)
        enet_host_destroy(mHost);
}

bool RawEnetHost::Listen()
{
    ENetAddress address{};
    if (enet_address_set_host(&address, "127.0.0.1") != 0)
        return false;
    // Port 0 lets the system choose a free one, which is then read back from the bound socket.
    address.port = 0;
    mHost = enet_host_create(&address, 1, 0, 0, 0);
    if (!mHost)
        return false;
    ENetAddress bound{};
    if (enet_socket_get_address(mHost->socket, &bound) != 0)
        return false;
    mPort = bound.port;
    return true;
}

bool RawEnetHost::Connect(uint16_t port, int32_t channels)
{
    mHost = enet_host_create(nullptr, 1, 0, 0, 0);
    if (!mHost)
        return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, "127.0.0.1") != 0)
        return false;
    address.port = port;
    mPeer = enet_host_connect(mHost, &address, static_cast<std::size_t>(channels), 0);
    return mPeer != nullptr;
}

void RawEnetHost::Service()
{
    if (!mHost)
        return;
    ENetEvent event;
    // The first call moves network traffic with a zero timeout; the later ones only take events
    // already queued, so a burst is drained in one call.
    for (int result = enet_host_service(mHost, &event, 0); result > 0; result = enet_host_check_events(mHost, &event))
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            mPeer = event.peer;
            mConnected = true;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            mConnected = false;
            mDisconnected = true;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
        {
            RawEnetPacket packet;
            packet.mChannel = event.channelID;
            packet.mReliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
            // Copied because the receiver owns ENet's packet and destroys it below.
            packet.mBytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
            mPackets.push_back(std::move(packet));
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
}

bool RawEnetHost::SendRaw(std::span<const uint8_t> bytes, int32_t channel, bool reliable)
{
    if (!mHost || !mPeer || !mConnected)
        return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet)
        return false;
    // A refused packet still belongs to the caller; once accepted, ENet frees it.
    if (enet_peer_send(mPeer, static_cast<enet_uint8>(channel), packet) < 0)
    {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(mHost);
    return true;
}

void RawEnetHost::Disconnect()
{
    // Only starts the disconnect: mConnected stays true until Service meets the event.
    if (mPeer && mConnected)
        enet_peer_disconnect(mPeer, 0);
}
