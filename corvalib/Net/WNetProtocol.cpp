/*
 * Frames messages for the wire and reads them back. A request body first gets its kind byte in
 * PackMessage; PrepareForSend then refuses oversized data and may compress the rest. GetWireFlags
 * has to be asked after that, because compression can change what the flags byte must say.
 * ReadPacket reverses only the framing: the data stays encoded, and the flags set on the message
 * tell the caller what is left to undo.
 */
#include "corvalib/Net/WNetProtocol.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Utils/WCompressRLE.h"
#include "corvalib/Utils/WMemInit.h"

#include <cstring>
#include <limits>
#include <vector>

// PrepareForSend compresses messages of up to kCompressAtMost bytes, so raising that constant
// alone would produce data the receiver cannot expand; the build stops instead.
static_assert(WNetProtocol::kCompressAtMost == CRYPTO_BUFFER_SIZE, "the receiver expands at most CRYPTO_BUFFER_SIZE bytes");

namespace
{
// PackMessage allocates this much beyond the message.
constexpr int32_t kPackSlack = 8;
} // namespace

bool WNetProtocol::PackMessage(WNetMessage* message, uint8_t kind, const void* body, int32_t bodyLength)
{
    WASSERT_TEXT(message != nullptr, "message != NULL");
    WASSERT_TEXT(body != nullptr, "body != NULL");
    if (!message || !body)
        return false;
    // Keeps body, kind byte and slack within int32_t: the largest body let through is 2147483638
    // bytes, which with 1 + 8 makes exactly 2147483647.
    if (bodyLength < 0 || bodyLength > std::numeric_limits<int32_t>::max() - 1 - kPackSlack)
    {
        LogMessage("WNetProtocol: refused to pack a body of %d bytes\n", static_cast<int>(bodyLength));
        return false;
    }

    // A body inside the message's own data is copied out first: that buffer is reused or let go.
    std::vector<uint8_t> ownBody;
    const auto* bodyBytes = static_cast<const uint8_t*>(body);
    const uint8_t* own = message->GetData();
    if (own != nullptr && bodyBytes >= own && bodyBytes < own + message->GetLength())
    {
        ownBody.assign(bodyBytes, bodyBytes + bodyLength);
        body = ownBody.data();
    }
    uint8_t* data = message->ReplaceData(bodyLength + 1, kPackSlack);
    WASSERT_TEXT(data != nullptr, "message->data != 0x0");
    if (!data)
        return false;
    data[0] = kind;
    std::memcpy(data + 1, body, static_cast<std::size_t>(bodyLength));
    return true;
}

void WNetProtocol::CloneMessage(const WNetMessage& source, WNetMessage& destination)
{
    // Copying onto itself would hand SetData a view of the very buffer it is replacing.
    if (&source == &destination)
        return;
    destination.SetData(source.GetBytes());
}

bool WNetProtocol::PrepareForSend(WNetMessage& message)
{
    WASSERT_TEXT(WNET_BUFFER_SIZE > message.GetLength(), "WNET_BUFFER_SIZE > message->len");
    // The limit itself is refused here but accepted by ReadPacket, which also counts the flags
    // byte: a message of WNET_BUFFER_SIZE - 1 bytes makes a packet of exactly WNET_BUFFER_SIZE.
    if (message.GetLength() >= WNET_BUFFER_SIZE)
    {
        message.Clear();
        return false;
    }
    // Above kCompressAtMost the receiver could not expand it, so it goes as it is.
    if (!message.IsCompressed() && message.GetLength() > kCompressAbove && message.GetLength() <= kCompressAtMost)
        message.Compress();
    return true;
}

bool WNetProtocol::ReadPacket(std::span<const uint8_t> packet, WNetMessage& outMessage)
{
    outMessage.Clear();
    if (packet.empty())
    {
        LogMessage("WNetProtocol: dropped an empty packet\n");
        return false;
    }
    if (packet.size() > static_cast<std::size_t>(WNET_BUFFER_SIZE))
    {
        LogMessage("WNetProtocol: dropped a packet of %zu bytes (limit %d)\n", packet.size(),
                   static_cast<int>(WNET_BUFFER_SIZE));
        return false;
    }
    const uint8_t flags = packet[0];
    if (!outMessage.SetData(packet.subspan(1)))
        return false;
    // Only the two known bits are looked at: flags 0x03 mark the message both secure and
    // compressed, and 0x04 marks it neither.
    outMessage.SetSecure((flags & kFlagSecure) != 0);
    outMessage.SetCompressed((flags & kFlagCompressed) != 0);
    return true;
}
