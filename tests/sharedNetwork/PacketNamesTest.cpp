/*
 * Checks the lookup from packet id to name: known ids give their constant's name, others give
 * "Unknown Action" with the number.
 */
#include "source/sharedNetwork/PacketNames.h"

#include <gtest/gtest.h>

#include <string>

TEST(PacketNamesTest, NamesKnownIdsAndFormatsTheRest)
{
    EXPECT_STREQ(GetPacketName(5), "PACKET_ID_PING");
    EXPECT_STREQ(GetPacketName(33003), "PACKET_CMD_NEWGAME_REFUSED");
    EXPECT_STREQ(GetPacketName(6020), "PACKET_ID_SUBMIT_TRADE_SELL");
    EXPECT_STREQ(GetPacketName(2064), "ID_REQ_UNITATTACK");
    EXPECT_STREQ(GetPacketName(27), "Unknown Action 27");
    EXPECT_STREQ(GetPacketName(-1), "Unknown Action -1");
    for (int32_t gap : {2025, 2030, 2031, 2032, 2043, 2085, 2092, 2127, 2128, 2145, 62, 5050})
        EXPECT_EQ(std::string(GetPacketName(gap)), "Unknown Action " + std::to_string(gap));
}

TEST(PacketNamesTest, HoldsEveryNameOnce)
{
    int named = 0;
    // rfind with position 0 tests only for a prefix. The scan sees ids 0 to 39999, so a name added
    // beyond that needs a higher bound for the count to match.
    for (int32_t id = 0; id < 40000; ++id)
        if (std::string(GetPacketName(id)).rfind("Unknown Action ", 0) != 0)
            ++named;
    EXPECT_EQ(named, kPacketNameCount);
}
