/*
 * Checks how messages are packed, cloned and read from raw packets, with no connection involved.
 * Packing puts a kind byte before the body, while ReadPacket takes a flags byte off the front and
 * turns it into message flags, leaving compressed data as it is. The last test chains these calls
 * on one message, so that its data is replaced while it is also the source.
 */
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetProtocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> BytesOf(const WNetMessage& message)
{
    const auto bytes = message.GetBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

TEST(WNetProtocol, PackMessagePutsTheKindByteBeforeTheBodyAndKeepsChannelAndFlags)
{
    const std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    WNetMessage message;
    // Channel and flag are set before packing because packing replaces the data alone and must
    // leave them as they are.
    message.SetChannel(5);
    message.SetSecure(true);
    ASSERT_TRUE(WNetProtocol::PackMessage(&message, WNetProtocol::kKindRequest, body.data(), 10));

    std::vector<uint8_t> expected = {3};
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(BytesOf(message), expected);
    EXPECT_EQ(message.GetLength(), 11);
    EXPECT_EQ(message.GetChannel(), 5);
    EXPECT_TRUE(message.IsSecure());
}

TEST(WNetProtocol, PackMessageRefusesMissingPartsWithoutTouchingTheMessage)
{
    const uint8_t body[4] = {9, 9, 9, 9};
    WNetMessage message;
    // The message holds two known bytes, so a refused call that cleared or partly wrote it would
    // show.
    ASSERT_TRUE(message.SetData(std::vector<uint8_t>{7, 7}));

    EXPECT_FALSE(WNetProtocol::PackMessage(nullptr, 3, body, 4));
    EXPECT_FALSE(WNetProtocol::PackMessage(&message, 3, nullptr, 4));
    EXPECT_FALSE(WNetProtocol::PackMessage(&message, 3, body, -1));
    EXPECT_EQ(BytesOf(message), (std::vector<uint8_t>{7, 7}));
}

TEST(WNetProtocol, CloneMessageCopiesDataAndLengthOnly)
{
    WNetMessage source;
    ASSERT_TRUE(source.SetData(std::vector<uint8_t>{1, 2, 3}));
    source.SetChannel(4);
    source.SetSecure(true);
    WNetMessage destination;
    // The destination keeps its own channel 9; neither the source's 4 nor its secure flag is
    // carried over.
    destination.SetChannel(9);

    WNetProtocol::CloneMessage(source, destination);
    EXPECT_EQ(BytesOf(destination), (std::vector<uint8_t>{1, 2, 3}));
    // Different addresses mean that the clone has its own bytes, so changing one message does not
    // change the other.
    EXPECT_NE(destination.GetData(), source.GetData());
    EXPECT_EQ(destination.GetChannel(), 9);
    EXPECT_FALSE(destination.IsSecure());
}

TEST(WNetProtocol, ReadPacketSplitsTheFlagsByteAndRefusesEmptyAndOverlongPackets)
{
    struct Case
    {
        std::string mName;
        std::vector<uint8_t> mPacket;
        bool mAccepted;
        bool mSecure;
        bool mCompressed;
        int32_t mLength;
    };
    // The limit counts the whole packet, flags byte included, so the longest accepted packet
    // carries WNET_BUFFER_SIZE - 1 bytes of data.
    std::vector<uint8_t> longest(WNET_BUFFER_SIZE, 0x11);
    longest[0] = 0x00;
    std::vector<uint8_t> tooLong(static_cast<std::size_t>(WNET_BUFFER_SIZE) + 1, 0x11);
    tooLong[0] = 0x00;
    // 0xFD has bit 0 set and bit 1 clear, so it reads as secure and not compressed, and its higher
    // bits have no effect. The compressed case keeps length 3 because the run is not expanded
    // here.
    const Case cases[] = {
        {"empty packet", {}, false, false, false, 0},
        {"flags only", {0x00}, true, false, false, 0},
        {"plain", {0x00, 'a', 'b'}, true, false, false, 2},
        {"secure", {0x01, 'a'}, true, true, false, 1},
        {"compressed", {0x02, 0xFF, 0x41, 0x05}, true, false, true, 3},
        {"unknown bits ignored", {0xFD, 'x'}, true, true, false, 1},
        {"packet of the buffer size", longest, true, false, false, WNET_BUFFER_SIZE - 1},
        {"packet one byte longer", tooLong, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WNetMessage message;
        // The byte put in beforehand shows that a refused packet empties the message, whereas a
        // refused PackMessage leaves the old data.
        ASSERT_TRUE(message.SetData(std::vector<uint8_t>{0x55}));
        EXPECT_EQ(WNetProtocol::ReadPacket(c.mPacket, message), c.mAccepted);
        EXPECT_EQ(message.IsSecure(), c.mSecure);
        EXPECT_EQ(message.IsCompressed(), c.mCompressed);
        ASSERT_EQ(message.GetLength(), c.mLength);
        if (c.mAccepted && c.mLength > 0)
        {
            EXPECT_EQ(0, std::memcmp(message.GetData(), c.mPacket.data() + 1, static_cast<std::size_t>(c.mLength)));
        }
    }
}

TEST(WNetProtocol, MessagesKeepTheirOwnBytesWhenBuffersGoFromOneToTheNext)
{
    // Sizes rising and falling around the kept buffers' largest, messages freed in between,
    // and bodies taken from the message's own data, which the packing replaces.
    std::vector<uint8_t> body(3000);
    // Neighbouring bytes differ, and the pattern repeats only after 256, so data shifted by a byte
    // would not compare equal.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>(i * 7 + 1);
    // Packing adds the kind byte, so 63 makes a message of 64 bytes and 2047 one of 2048.
    const int32_t sizes[] = {64, 1, 2047, 0, 3000, 63, 64, 2040, 5};
    std::vector<WNetMessage> kept;
    for (const int32_t size : sizes)
    {
        WNetMessage message;
        ASSERT_TRUE(WNetProtocol::PackMessage(&message, 3, body.data(), size)) << size;
        std::vector<uint8_t> expected = {3};
        expected.insert(expected.end(), body.begin(), body.begin() + size);
        EXPECT_EQ(BytesOf(message), expected) << size;

        // The body lies inside the buffer that the call replaces, so its bytes must be taken over
        // before that buffer is given up or written.
        ASSERT_TRUE(WNetProtocol::PackMessage(&message, 4, message.GetData() + 1, size)) << size;
        expected[0] = 4;
        EXPECT_EQ(BytesOf(message), expected) << "own body, " << size;

        ASSERT_TRUE(message.SetData(message.GetBytes().subspan(1))) << size;
        expected.erase(expected.begin());
        EXPECT_EQ(BytesOf(message), expected) << "own piece, " << size;

        WNetMessage received;
        // The first body byte, 1, serves as the flags byte here and is stripped, so size 5 reads
        // back as 4 bytes. Size 0 would be an empty packet, which is refused.
        if (size > 0)
        {
            ASSERT_TRUE(WNetProtocol::ReadPacket(message.GetBytes(), received)) << size;
            EXPECT_EQ(BytesOf(received), std::vector<uint8_t>(expected.begin() + 1, expected.end())) << size;
        }
        ASSERT_TRUE(WNetProtocol::PackMessage(&message, 3, body.data(), size)) << size;
        // Even sizes are kept, while messages of odd size are destroyed at the end of the pass and
        // give up their buffers.
        if (size % 2 == 0)
            kept.push_back(std::move(message));
    }
    // The check waits until all sizes are done, so a kept message whose buffer had gone to a later
    // one would show foreign bytes. The index k moves only on even sizes, in step with the kept
    // messages.
    for (size_t i = 0, k = 0; i < std::size(sizes); ++i)
    {
        if (sizes[i] % 2 != 0)
            continue;
        std::vector<uint8_t> expected = {3};
        expected.insert(expected.end(), body.begin(), body.begin() + sizes[i]);
        EXPECT_EQ(BytesOf(kept[k++]), expected) << "kept " << sizes[i];
    }
}
