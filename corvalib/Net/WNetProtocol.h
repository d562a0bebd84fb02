#pragma once
// Message framing: the kind byte that server requests carry in front of their body, and the
// one flags byte that each message carries on the wire.
//
// Wire packet: byte 0 flags (bit 0 secure, bit 1 compressed, other bits zero), then the message
// data: its RLE encoding when bit 1 is set, the data itself otherwise.

#include "corvalib/Net/WNetMessage.h"

#include <cstdint>
#include <span>

class WNetProtocol final
{
public:
    WNetProtocol() = delete;

    // The kind byte every server client puts in front of its requests.
    static constexpr uint8_t kKindRequest = 3;

    static constexpr uint8_t kFlagSecure = 0x01;
    static constexpr uint8_t kFlagCompressed = 0x02;

    // Messages longer than this are compressed before sending when that does not make them
    // longer; messages of this length or less never are.
    static constexpr int32_t kCompressAbove = 512;
    // Longer messages go uncompressed: the receiver can expand at most this many bytes.
    static constexpr int32_t kCompressAtMost = 256000;

    // The message's data becomes the kind byte followed by the body (body length + 1 bytes,
    // allocated with 8 bytes of slack). Channel and flags stay. Asserts "message != NULL" and
    // "body != NULL"; returns false and leaves the message untouched for a null message, a null
    // body or a negative or oversized body length.
    static bool PackMessage(WNetMessage* message, uint8_t kind, const void* body, int32_t bodyLength);

    // The destination gets a copy of the source's data and length; its channel and flags stay.
    static void CloneMessage(const WNetMessage& source, WNetMessage& destination);

    // The send path before the bytes go out: refuses (logs, clears the message, returns false) a
    // message of WNET_BUFFER_SIZE bytes or more, then compresses by the rule above.
    static bool PrepareForSend(WNetMessage& message);
    // The flags byte that goes in front of the message's data.
    static uint8_t GetWireFlags(const WNetMessage& message)
    {
        return static_cast<uint8_t>((message.IsSecure() ? kFlagSecure : 0) | (message.IsCompressed() ? kFlagCompressed : 0));
    }
    // Even channels carry reliable packets, odd ones unreliable packets.
    static bool IsReliableChannel(int32_t channel) { return channel % 2 == 0; }

    // The receive path: splits a wire packet into flags and a new message (the data still
    // encoded when the compressed flag is set; flag bits 2 to 7 are ignored). An empty packet
    // and one longer than WNET_BUFFER_SIZE are logged and refused (false, the out message
    // cleared).
    static bool ReadPacket(std::span<const uint8_t> packet, WNetMessage& outMessage);
};
