/*
 * Exercises the receive queue of a connection through WNetConRAM, and the pairing of two such ends
 * in memory. Messages come in through Receive or through the partner's Send, wait sorted by
 * channel, and go out through the read, peek and remove calls. The fixture queues the same four
 * messages before each of its tests, so the indexes and counts expected there depend on that
 * order. The later tests build their own connections and cover decoding, the default key and the
 * end of a pairing.
 */
#include "corvalib/Net/WNetConRAM.h"
#include "corvalib/Net/WNetMessage.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
WNetMessage MessageOf(const std::string& text)
{
    WNetMessage message;
    EXPECT_TRUE(message.SetData(std::vector<uint8_t>(text.begin(), text.end())));
    return message;
}

std::string TextOf(const WNetMessage& message)
{
    const auto bytes = message.GetBytes();
    return std::string(bytes.begin(), bytes.end());
}

void ReceiveText(WNetCon& connection, const std::string& text, int32_t channel)
{
    WNetMessage message = MessageOf(text);
    connection.Receive(message, channel);
    EXPECT_EQ(message.GetLength(), 0) << "Receive consumes the message";
}

// Channel 1 and channel 0 messages arriving interleaved.
class WNetConQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        ReceiveText(mCon, "b1", 1);
        ReceiveText(mCon, "a1", 0);
        ReceiveText(mCon, "b2", 1);
        ReceiveText(mCon, "a2", 0);
    }

    WNetConRAM mCon;
};
} // namespace

TEST_F(WNetConQueue, AnyChannelReadsLowerChannelsFirstEachInArrivalOrder)
{
    std::vector<std::string> order;
    WNetMessage message;
    // Channel -1 stands for any channel. The true removes each message as it is read; with false
    // the queue would never shrink and the loop would not end.
    while (mCon.ReadMessage(message, -1, true))
    {
        order.push_back(TextOf(message));
        EXPECT_EQ(message.GetChannel(), order.back()[0] == 'a' ? 0 : 1);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
    EXPECT_EQ(mCon.GetMessageCount(), 0);
}

TEST_F(WNetConQueue, ReadingOneChannelPeekingAndRemovingByIndex)
{
    WNetMessage message;
    ASSERT_TRUE(mCon.PeekChannel(message, 1));
    EXPECT_EQ(TextOf(message), "b1");
    EXPECT_EQ(mCon.GetMessageCount(), 4);

    // Indexes run across the channels in reading order: 0 is a1, 1 is a2, 2 is b1 and 3 is b2. So
    // 4 is the first index past the end.
    ASSERT_TRUE(mCon.PeekMessageAt(3, message));
    EXPECT_EQ(TextOf(message), "b2");
    EXPECT_FALSE(mCon.PeekMessageAt(4, message));
    EXPECT_FALSE(mCon.PeekMessageAt(-1, message));
    EXPECT_FALSE(mCon.ReadMessage(message, 2, true));

    // Removing a2 leaves a1, b1, b2. RemoveMessage takes a channel, not an index, and drops the
    // oldest message there, b1. That leaves a1, b2, which is why index 1 then reads b2.
    mCon.RemoveMessageAt(1); // a2
    ASSERT_TRUE(mCon.RemoveMessage(1)); // b1
    EXPECT_FALSE(mCon.RemoveMessage(7));
    ASSERT_TRUE(mCon.ReadMessageAt(1, message, true));
    EXPECT_EQ(TextOf(message), "b2");
    ASSERT_TRUE(mCon.ReadMessage(message, 0, true));
    EXPECT_EQ(TextOf(message), "a1");
    EXPECT_EQ(mCon.GetMessageCount(), 0);
}

TEST_F(WNetConQueue, ReadingIntoAMessageReplacesItsOldData)
{
    // The old text is longer than "b1", so a read that kept the old length would show leftover
    // bytes.
    WNetMessage message = MessageOf("old contents that are longer");
    ASSERT_TRUE(mCon.ReadMessage(message, 1, false));
    EXPECT_EQ(TextOf(message), "b1");
    // The queued copy is independent of the one handed out.
    message.GetData()[0] = 'X';
    ASSERT_TRUE(mCon.ReadMessage(message, 1, true));
    EXPECT_EQ(TextOf(message), "b1");
}

TEST(WNetCon, ReceiveDecodesCompressedMessagesAndDropsUndecodableOnes)
{
    WNetConRAM con;
    // The idle time starts above zero so that the reset done by Receive can be seen.
    con.SetIdleTime(12.5f);

    WNetMessage packed;
    // 0xFF opens a run and is followed by the value and the count: FF 41 05 gives five 'A', then
    // 42 is a plain 'B'.
    ASSERT_TRUE(packed.SetData(std::vector<uint8_t>{0xFF, 0x41, 0x05, 0x42}));
    packed.SetCompressed(true);
    con.Receive(packed, 3);
    EXPECT_EQ(con.GetIdleTime(), 0.0f);

    WNetMessage truncated;
    // The escape byte comes last, with no value or count after it. The message is not queued, yet
    // Receive still empties it.
    ASSERT_TRUE(truncated.SetData(std::vector<uint8_t>{0x41, 0xFF}));
    truncated.SetCompressed(true);
    con.Receive(truncated, 3);
    EXPECT_EQ(truncated.GetLength(), 0);

    ASSERT_EQ(con.GetMessageCount(), 1);
    WNetMessage message;
    ASSERT_TRUE(con.ReadMessage(message, 3, true));
    EXPECT_EQ(TextOf(message), "AAAAAB");
    EXPECT_FALSE(message.IsCompressed());
    EXPECT_NE(ReadLog().find("does not decode"), std::string::npos);
}

TEST(WNetCon, NewConnectionsTakeTheCurrentDefaultKey)
{
    const WNetConRAM before;
    EXPECT_TRUE(before.IsSecure());
    EXPECT_EQ(before.GetKey(), kDefaultNetKey);

    WNetKey other{};
    other[0] = 0x42;
    WNetCon::SetDefaultKey(other);
    const WNetConRAM after;
    // The default is shared by all connections, so it is put back for later tests. Connections
    // take it when they are built, so "after" keeps the other key.
    WNetCon::SetDefaultKey(kDefaultNetKey);
    EXPECT_EQ(after.GetKey(), other);
    EXPECT_EQ(before.GetKey(), kDefaultNetKey);
}

TEST(WNetConRAM, PairedEndsDeliverToEachOtherAndUnpairedSendsAreDropped)
{
    WNetConRAM a;
    WNetConRAM b;
    WNetConRAM::Pair(a, b);

    WNetMessage message = MessageOf("hello");
    a.Send(message, 2);
    EXPECT_EQ(message.GetLength(), 0);
    message = MessageOf("secure");
    b.SendSecure(message, b.GetKey(), 0);

    WNetMessage got;
    ASSERT_TRUE(b.ReadMessage(got, -1, true));
    EXPECT_EQ(TextOf(got), "hello");
    EXPECT_EQ(got.GetChannel(), 2);
    ASSERT_TRUE(a.ReadMessage(got, -1, true));
    EXPECT_EQ(TextOf(got), "secure");

    // Disconnecting one end clears the link at both. A send with no partner still empties the
    // message.
    a.Disconnect();
    EXPECT_EQ(b.GetPartner(), nullptr);
    message = MessageOf("lost");
    b.Send(message, 0);
    EXPECT_EQ(message.GetLength(), 0);
    EXPECT_EQ(a.GetMessageCount(), 0);
}

TEST(WNetConRAM, DestroyingOneEndLeavesThePartnerUnpaired)
{
    WNetConRAM survivor;
    {
        auto doomed = std::make_unique<WNetConRAM>();
        WNetConRAM::Pair(survivor, *doomed);
    }
    EXPECT_EQ(survivor.GetPartner(), nullptr);
    WNetMessage message = MessageOf("nobody");
    survivor.Send(message, 0); // would write into freed memory if the link were left
}
