#pragma once
// A connection to one ENet peer of a node's host.

#include "corvalib/Net/WNetCon.h"

struct _ENetHost;
struct _ENetPeer;

class WNetConENet final : public WNetCon
{
public:
    // The peer at `peerIndex` in the host's peer array. The host must outlive the connection:
    // the node deletes its connections before it destroys its host.
    WNetConENet(_ENetHost* host, int32_t peerIndex);
    // Detaches itself from its peer so that later events never reach a deleted connection.
    ~WNetConENet() override;

    // Compresses long messages, adds the flags byte and sends one packet, reliable on even
    // channels, flushed at once. A message of WNET_BUFFER_SIZE bytes or more, a channel the peer
    // does not have, or a peer that is no longer this connection's is logged and refused.
    void Send(WNetMessage& message, int32_t channel) override;
    // Compresses first, then the secure hook, then the same as Send.
    void SendSecure(WNetMessage& message, const WNetKey& key, int32_t channel) override;
    // Graceful disconnect (the node sees the disconnect event later).
    void Disconnect() override;
    // Immediate disconnect; the peer no longer belongs to this connection.
    void DisconnectNow() override;

    int32_t GetPeerIndex() const { return mPeerIndex; }

private:
    // The peer while it still belongs to this connection, else null.
    _ENetPeer* GetOwnPeer() const;
    void Transmit(WNetMessage& message, int32_t channel);

    _ENetHost* mHost = nullptr; // the node's host, not owned
    int32_t mPeerIndex = -1;    // position in mHost's peer array
};
