// The receive path of a connection: one wire packet (flags byte, then data) is split, checked,
// decoded and queued, then read back. Input: byte 0 is the channel, the rest is the packet.

#include "corvalib/Net/WNetConRAM.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetProtocol.h"
#include "corvalib/Utils/WCompressRLE.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t channel = data[0] % 32;
    const std::span<const uint8_t> packet(data + 1, size - 1);

    WNetConRAM connection;
    WNetMessage message;
    if (!WNetProtocol::ReadPacket(packet, message))
        return 0;
    const bool compressed = message.IsCompressed();
    connection.Receive(message, channel);
    if (message.GetLength() != 0 || message.GetData() != nullptr)
        __builtin_trap();

    WNetMessage out;
    int32_t count = 0;
    while (connection.ReadMessage(out, -1, true))
    {
        ++count;
        if (out.GetChannel() != channel || out.IsCompressed())
            __builtin_trap();
        if (compressed && static_cast<size_t>(out.GetLength()) > CRYPTO_BUFFER_SIZE)
            __builtin_trap();
        if (!compressed &&
            (static_cast<size_t>(out.GetLength()) != packet.size() - 1 ||
             (out.GetLength() > 0 && std::memcmp(out.GetData(), packet.data() + 1, packet.size() - 1) != 0)))
            __builtin_trap();
        // Every byte handed out must be readable.
        volatile uint8_t sum = 0;
        for (const uint8_t byte : out.GetBytes())
            sum = static_cast<uint8_t>(sum + byte);
    }
    if (count > 1 || (!compressed && count != 1))
        __builtin_trap();
    return 0;
}
