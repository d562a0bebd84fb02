#pragma once
// A bare ENet host on 127.0.0.1 for tests that look at the wire itself: it records every packet
// as it arrived (flags byte included, with ENet's reliable flag and channel) and sends hand-made
// packets that our own send path would never produce.

#include <cstdint>
#include <span>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

struct RawEnetPacket
{
    int32_t mChannel = 0;
    bool mReliable = false;
    std::vector<uint8_t> mBytes; // the whole packet: flags byte, then the message data
};

class RawEnetHost final
{
public:
    RawEnetHost() = default;
    ~RawEnetHost();

    RawEnetHost(const RawEnetHost&) = delete;
    RawEnetHost& operator=(const RawEnetHost&) = delete;

    // Listens on 127.0.0.1 and a free port (GetPort), for one peer.
    bool Listen();
    // Connects to 127.0.0.1:port with `channels` channels.
    bool Connect(uint16_t port, int32_t channels);
    uint16_t GetPort() const { return mPort; }

    // Handles every pending event once, without waiting.
    void Service();
    bool IsConnected() const { return mConnected; }
    bool WasDisconnected() const { return mDisconnected; }

    const std::vector<RawEnetPacket>& GetPackets() const { return mPackets; }
    void ClearPackets() { mPackets.clear(); }

    // Sends the bytes as one packet, flushed at once.
    bool SendRaw(std::span<const uint8_t> bytes, int32_t channel, bool reliable);
    void Disconnect();

private:
    _ENetHost* mHost = nullptr;
    _ENetPeer* mPeer = nullptr;
    uint16_t mPort = 0;
    bool mConnected = false;
    bool mDisconnected = false;
    std::vector<RawEnetPacket> mPackets;
};
