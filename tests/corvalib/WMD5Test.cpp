/*
 * Checks MD5 results in two ways. The one-call helpers are compared with known digests in both
 * narrow and wide text. The context calls run in the order init, updates, final, and must give the
 * same digest however the input is cut into pieces. Those raw 16-byte digests are printed as
 * lower-case hex so that they can be compared with the helpers' text.
 */
#include "corvalib/Crypto/WMD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(WMD5, HexDigestsOfTheRfc1321Suite)
{
    struct Case
    {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
    {
        char text[33];
        // The filler leaves no null in the buffer, so the comparison below holds only if the call
        // writes 32 digits and the terminator itself.
        std::memset(text, '#', sizeof(text));
        EXPECT_EQ(MD5HexDigest(c.message, static_cast<int64_t>(std::strlen(c.message)), text), text);
        EXPECT_STREQ(text, c.digest) << '"' << c.message << '"';

        char16_t wide[33];
        EXPECT_EQ(MD5HexDigestW(c.message, static_cast<int64_t>(std::strlen(c.message)), wide), wide);
        EXPECT_EQ(std::u16string(wide), std::u16string(c.digest, c.digest + 32)) << '"' << c.message << '"';
    }
}

TEST(WMD5, PiecewiseUpdatesMatchOneCall)
{
    // A million 'a's: the long known-answer vector, fed in pieces that cross block boundaries.
    const std::vector<uint8_t> million(1000000, 'a');
    for (const size_t piece : {size_t{1}, size_t{55}, size_t{63}, size_t{64}, size_t{65}, size_t{1000}})
    {
        WMD5Context context;
        MD5Init(context);
        // The last piece may be short: with pieces of 55, 18181 full ones cover 999955 bytes and
        // 45 remain.
        for (size_t at = 0; at < million.size(); at += piece)
            MD5Update(context, million.data() + at, static_cast<int64_t>(std::min(piece, million.size() - at)));
        uint8_t digest[16];
        MD5Final(context, digest);
        char text[33];
        // Each snprintf writes two digits and a null; the next one overwrites that null, and the
        // last lands in text[32].
        for (int i = 0; i < 16; ++i)
            std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(text, "7707d6ae4e027c70eea2a935c2296f21") << "pieces of " << piece;
    }

    // Messages around the padding boundary (55, 56 and 64 bytes) hashed whole and split in two.
    std::vector<uint8_t> data(130);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    // Padding needs one marker byte and an 8-byte length: 55 + 9 fills a 64-byte block exactly,
    // while 56 spills into a second. 119 and 120 repeat this one block later.
    for (const int64_t length : {55, 56, 57, 63, 64, 65, 119, 120, 128})
    {
        char whole[33];
        MD5HexDigest(data.data(), length, whole);
        for (int64_t split = 0; split <= length; split += 9)
        {
            WMD5Context context;
            MD5Init(context);
            MD5Update(context, data.data(), split);
            MD5Update(context, data.data() + split, length - split);
            MD5Update(context, data.data(), -5); // a length of 0 or less adds nothing
            uint8_t digest[16];
            MD5Final(context, digest);
            char text[33];
            for (int i = 0; i < 16; ++i)
                std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
            EXPECT_STREQ(text, whole) << "length " << length << " split " << split;
        }
    }
}
