// What our send path puts on the wire, seen by a bare ENet host.

#include "corvalib/Net/WNetCon.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetNode.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/RawEnetHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> RunOf(std::size_t length, uint8_t value)
{
    return std::vector<uint8_t>(length, value);
}

// No three equal bytes in a row and no 0xFF: its encoding is exactly as long as it.
std::vector<uint8_t> NoRunNoEscape(std::size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    // Values run from 0 to 250 and start again, so neighbours always differ and 0xFF never occurs.
    return bytes;
}

class WNetConENetWire : public testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        ASSERT_TRUE(mServer.Listen());
        // Client and server share this thread, so both must be pumped for the handshake or any
        // packet to make progress.
        mPump.Add(mClient).Add([this] { mServer.Service(); });
        ASSERT_TRUE(mClient.Connect("127.0.0.1", mServer.GetPort()));
        // Both ends have to report the connection: Con() dereferences the client's connection 0,
        // and the server must be ready to record packets.
        ASSERT_TRUE(mPump.RunUntil([this] { return mServer.IsConnected() && mClient.GetOpenConnection(0); }));
    }

    void TearDown() override { WNetShutDown(); }

    WNetCon& Con() { return *mClient.GetOpenConnection(0); }

    // Sends the bytes as one message and returns the packet the server saw.
    RawEnetPacket SendAndCatch(const std::vector<uint8_t>& data, int32_t channel, bool secure = false)
    {
        // Packets from an earlier send are dropped first, so the front one is the answer to this
        // send.
        mServer.ClearPackets();
        WNetMessage message;
        EXPECT_TRUE(message.SetData(data));
        message.SetSecure(secure);
        Con().Send(message, channel);
        EXPECT_EQ(message.GetLength(), 0) << "sending consumes the message";
        EXPECT_TRUE(mPump.RunUntil([this] { return !mServer.GetPackets().empty(); }));
        // If nothing arrives in time the result has no bytes at all, not even the flags byte, so
        // check for that before indexing into it.
        return mServer.GetPackets().empty() ? RawEnetPacket{} : mServer.GetPackets().front();
    }

    RawEnetHost mServer;
    WNetNode mClient;
    NetPump mPump;
};
} // namespace

TEST_F(WNetConENetWire, FlagsByteAndCompressionFollowTheLengthRule)
{
    // mFlags is the first byte on the wire, where 0x02 marks encoded data. It is separate from
    // mBytesUnchanged because an encoding of equal length sets the flag while the bytes stay the
    // same.
    struct Case
    {
        std::string mName;
        std::vector<uint8_t> mData;
        uint8_t mFlags;
        bool mBytesUnchanged;
    };
    std::vector<uint8_t> escapeNoRun = NoRunNoEscape(601);
    // The neighbours are 48 and 50, so this adds a single escape byte without making a run.
    // Escaping it makes the encoding longer than the 601 bytes, and the plain data is sent
    // instead.
    escapeNoRun[300] = 0xFF;
    const Case cases[] = {
        {"600-byte run", RunOf(600, 0x41), 0x02, false},
        {"601 bytes, a 0xFF and no run: encoding longer", escapeNoRun, 0x00, true},
        {"601 bytes, no 0xFF and no run: equal length replaces", NoRunNoEscape(601), 0x02, true},
        {"512 bytes are never compressed", RunOf(512, 0x00), 0x00, true},
        {"513 bytes are", RunOf(513, 0x00), 0x02, false},
        {"256,000 bytes still compressed", RunOf(256000, 0x07), 0x02, false},
        {"above 256,000 bytes the peer could not expand it", RunOf(256001, 0x07), 0x00, true},
        {"empty message", {}, 0x00, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const RawEnetPacket packet = SendAndCatch(c.mData, 0);
        // Even the empty message arrives as one byte, its flags, so an empty packet here means
        // that nothing was received.
        ASSERT_FALSE(packet.mBytes.empty());
        EXPECT_EQ(packet.mBytes[0], c.mFlags);
        // The data starts after the flags byte.
        const std::vector<uint8_t> wireData(packet.mBytes.begin() + 1, packet.mBytes.end());
        if (c.mBytesUnchanged)
            EXPECT_TRUE(wireData == c.mData);
        else
            EXPECT_LT(wireData.size(), c.mData.size());
    }
}

TEST_F(WNetConENetWire, ALongRunIsEncodedAsRunsOf254)
{
    const RawEnetPacket packet = SendAndCatch(RunOf(600, 0x41), 0);
    // After the flags byte, each run is 0xFF, the value and a count. 600 splits into 254 + 254 +
    // 92, which gives the counts 0xFE, 0xFE and 0x5C, so 600 bytes shrink to 9.
    EXPECT_EQ(packet.mBytes, (std::vector<uint8_t>{0x02, 0xFF, 0x41, 0xFE, 0xFF, 0x41, 0xFE, 0xFF, 0x41, 0x5C}));
}

TEST_F(WNetConENetWire, EvenChannelsAreReliableOddOnesAreNot)
{
    const struct
    {
        int32_t mChannel;
        bool mReliable;
    } cases[] = {{0, true}, {1, false}, {2, true}, {31, false}};
    // Channel 31 is the highest one the peer has, as 32 is refused, so the even and odd rule is
    // checked up to the end of the range.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mChannel);
        const RawEnetPacket packet = SendAndCatch({1, 2, 3}, c.mChannel);
        EXPECT_EQ(packet.mChannel, c.mChannel);
        EXPECT_EQ(packet.mReliable, c.mReliable);
    }
}

TEST_F(WNetConENetWire, OnlyTheMessagesSecureFlagSetsTheSecureBit)
{
    // Bit 0x01 is the secure flag. The single data byte follows unchanged, and one byte is too
    // short to be compressed.
    EXPECT_EQ(SendAndCatch({9}, 0, true).mBytes, (std::vector<uint8_t>{0x01, 9}));

    // SendSecure runs the hook (which changes nothing) but leaves the bit to the message.
    mServer.ClearPackets();
    WNetMessage message;
    ASSERT_TRUE(message.SetData(RunOf(600, 0x41)));
    Con().SendSecure(message, Con().GetKey(), 0);
    ASSERT_TRUE(mPump.RunUntil([this] { return !mServer.GetPackets().empty(); }));
    // The message never had SetSecure called, so only the compression bit is set: 0x02 and not
    // 0x03.
    EXPECT_EQ(mServer.GetPackets().front().mBytes[0], 0x02);
}

TEST_F(WNetConENetWire, RefusedSendsClearTheMessageAndPutNothingOnTheWire)
{
    const struct
    {
        std::string mName;
        std::size_t mLength;
        int32_t mChannel;
    } cases[] = {
        {"message of the buffer size", static_cast<std::size_t>(WNET_BUFFER_SIZE), 0},
        {"channel the peer does not have", 1, 32},
        {"negative channel", 1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WNetMessage message;
        // SetData accepts the oversized message too; the length is refused only later, in Send.
        ASSERT_TRUE(message.SetData(RunOf(c.mLength, 0x41)));
        Con().Send(message, c.mChannel);
        // A refused send consumes the message just as a successful one does, so a caller cannot
        // retry with the same object and must set its data again.
        EXPECT_EQ(message.GetLength(), 0);
    }
    // A message sent after them is the first to arrive.
    EXPECT_EQ(SendAndCatch({5}, 0).mBytes, (std::vector<uint8_t>{0x00, 5}));
    // Nothing is pumped between the refused sends and the good one, so a stray packet would still
    // be on its way. These extra frames give it time to arrive and raise the count above one.
    mPump.RunFrames(20);
    EXPECT_EQ(mServer.GetPackets().size(), 1u);
}
