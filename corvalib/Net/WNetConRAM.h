#pragma once
// One end of an in-process pair of connections: what one end sends, the other receives, with no
// socket and no compression.

#include "corvalib/Net/WNetCon.h"

class WNetConRAM final : public WNetCon
{
public:
    WNetConRAM() = default;
    // Unpairs first, so the partner never points at a destroyed connection.
    ~WNetConRAM() override;

    // Links the two ends to each other, unpairing each from any earlier partner.
    static void Pair(WNetConRAM& first, WNetConRAM& second);
    // Clears the partner links on both sides.
    void Unpair();
    WNetConRAM* GetPartner() const { return mPartner; }

    // Hands the message to the partner's Receive on the same channel; dropped when unpaired.
    void Send(WNetMessage& message, int32_t channel) override;
    void SendSecure(WNetMessage& message, const WNetKey& key, int32_t channel) override;
    // Both unpair.
    void Disconnect() override;
    void DisconnectNow() override;

private:
    WNetConRAM* mPartner = nullptr; // the other end, or null
};
