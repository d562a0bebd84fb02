#include "corvalib/Utils/WCompressRLE.h"

#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Compress(const Bytes& input)
{
    uint8_t* buffer = nullptr;
    size_t length = 0;
    EXPECT_TRUE(CompressRLE(input, buffer, length));
    EXPECT_LE(length, input.size() * 2);
    Bytes encoded(buffer, buffer + length);
    TrackedFree(buffer);
    return encoded;
}

// Decodes into a buffer of exactly `capacity` bytes on the heap, so the sanitizer sees any
// write past it.
bool Decompress(const Bytes& input, size_t capacity, Bytes& outDecoded)
{
    std::vector<uint8_t> destination(capacity);
    size_t length = 12345;
    const bool accepted = DecompressRLE(input, destination, length);
    outDecoded.assign(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(length));
    if (!accepted)
    {
        EXPECT_EQ(length, 0u);
    }
    return accepted;
}

Bytes Repeat(uint8_t byte, size_t count)
{
    return Bytes(count, byte);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Decodes copy with the width a test asks for while it lives, and then with the one before.
using ScopedCopyWidth = ScopedIntSetting<WRleSetCopyWidth>;

// The decoder's tests at every copy width it has; one the processor lacks runs the widest it has.
class WCompressRLEWidths : public testing::TestWithParam<int>
{
protected:
    ScopedCopyWidth mWidth{GetParam()};
};
// The format decoded the plain way; false (and nothing) for input the decoder must refuse.
bool DecodeOneByteAtATime(const Bytes& input, size_t capacity, Bytes& out)
{
    out.clear();
    for (size_t i = 0; i < input.size();)
    {
        if (input[i] != 0xFF)
        {
            out.push_back(input[i++]);
        }
        else if (i + 1 < input.size() && input[i + 1] == 0xFF)
        {
            out.push_back(0xFF);
            i += 2;
        }
        else if (i + 2 < input.size())
        {
            out.insert(out.end(), input[i + 2], input[i + 1]);
            i += 3;
        }
        else
        {
            out.clear();
            return false;
        }
        if (out.size() > capacity)
        {
            out.clear();
            return false;
        }
    }
    return true;
}
} // namespace

TEST(WCompressRLE, EncodesTheKnownVectorsAndDecodesThemBack)
{
    struct Case
    {
        const char* name;
        Bytes input;
        Bytes encoded;
    };
    const Case cases[] = {
        {"run of three", {0x41, 0x41, 0x41}, {0xFF, 0x41, 0x03}},
        {"two stay plain", {0x41, 0x41}, {0x41, 0x41}},
        {"300 zeros: 254 then 46", Repeat(0x00, 300), {0xFF, 0x00, 0xFE, 0xFF, 0x00, 0x2E}},
        {"escape byte doubled", {0xFF}, {0xFF, 0xFF}},
        {"escape runs are never packed", {0xFF, 0xFF, 0xFF}, Repeat(0xFF, 6)},
        {"remainder of one or two is plain", Repeat(0x07, 256), {0xFF, 0x07, 0xFE, 0x07, 0x07}},
        {"remainder of three is a run", Repeat(0x07, 257), {0xFF, 0x07, 0xFE, 0xFF, 0x07, 0x03}},
        {"mixed", {0x01, 0x02, 0x02, 0x02, 0x02, 0xFF, 0x03}, {0x01, 0xFF, 0x02, 0x04, 0xFF, 0xFF, 0x03}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Compress(c.input), c.encoded) << c.name;
        Bytes decoded;
        EXPECT_TRUE(Decompress(c.encoded, c.input.size(), decoded)) << c.name;
        EXPECT_EQ(decoded, c.input) << c.name;
    }
}

TEST(WCompressRLE, DecoderRefusesTruncatedEscapesAndOverlongOutput)
{
    struct Case
    {
        const char* name;
        Bytes input;
        size_t capacity;
        bool accepted;
        Bytes decoded;
    };
    const Case cases[] = {
        {"run of length 0 gives nothing", {0xFF, 0x07, 0x00}, 0, true, {}},
        {"run fills the capacity exactly", {0x41, 0xFF, 0x42, 0x03}, 4, true, {0x41, 0x42, 0x42, 0x42}},
        {"escape as the last byte", {0x41, 0xFF}, 16, false, {}},
        {"escape as the second-to-last byte", {0x41, 0xFF, 0x42}, 16, false, {}},
        {"lone escape", {0xFF}, 16, false, {}},
        {"run past the capacity", {0xFF, 0x42, 0x05}, 4, false, {}},
        {"literal past the capacity", {0x01, 0x02, 0x03}, 2, false, {}},
        {"doubled escape past the capacity", {0x01, 0xFF, 0xFF}, 1, false, {}},
        {"nothing into nothing", {}, 0, true, {}},
    };
    for (const Case& c : cases)
    {
        Bytes decoded;
        EXPECT_EQ(Decompress(c.input, c.capacity, decoded), c.accepted) << c.name;
        EXPECT_EQ(decoded, c.decoded) << c.name;
    }
    const std::string log = ReadLog();
    EXPECT_NE(log.find("DecompressRLE: input of 2 bytes ends inside an escape; refused\n"), std::string::npos);
    EXPECT_NE(log.find("DecompressRLE: output would pass its 4 bytes; refused\n"), std::string::npos);
}

TEST_P(WCompressRLEWidths, RandomDataRoundTrips)
{
    std::mt19937 generator(7);
    struct Case
    {
        const char* name;
        int maxByte;      // bytes drawn from 0..maxByte
        int runChance;    // in 100: chance that a draw starts a run
        size_t maxRun;
    };
    const Case cases[] = {
        {"no escape, no runs", 0xFE, 0, 0},
        {"with escapes", 0xFF, 0, 0},
        {"few values, short runs", 3, 30, 8},
        {"long runs with escapes", 0xFF, 20, 700},
    };
    for (const Case& c : cases)
    {
        for (int round = 0; round < 20; ++round)
        {
            Bytes input;
            const size_t size = generator() % 3000;
            while (input.size() < size)
            {
                const uint8_t byte = static_cast<uint8_t>(generator() % (c.maxByte + 1));
                const size_t run = c.runChance > 0 && static_cast<int>(generator() % 100) < c.runChance
                                       ? 1 + generator() % c.maxRun
                                       : 1;
                input.insert(input.end(), run, byte);
            }
            const Bytes encoded = Compress(input);
            Bytes decoded;
            ASSERT_TRUE(Decompress(encoded, input.size(), decoded)) << c.name;
            ASSERT_EQ(decoded, input) << c.name;
            // One byte less room must be refused, never overrun.
            if (!input.empty())
            {
                EXPECT_FALSE(Decompress(encoded, input.size() - 1, decoded)) << c.name;
            }
        }
    }
}

TEST_P(WCompressRLEWidths, AnyInputDecodesAsOneByteAtATimeWould)
{
    // Input no encoder writes: escapes close together or far apart, counts of 0 and 255, escapes
    // at every place near the end, into capacities around the decoded size.
    std::mt19937 generator(11);
    for (int round = 0; round < 400; ++round)
    {
        // Every other round, long stretches of literals between rare escapes.
        const bool sparse = round % 2 == 1;
        Bytes input(generator() % (sparse ? 300 : 200));
        for (uint8_t& byte : input)
        {
            const unsigned draw = generator() % (sparse ? 128 : 8);
            byte = draw < 3 ? 0xFF : draw == 3 ? 0x00 : static_cast<uint8_t>(generator() % 40);
        }
        Bytes expected;
        DecodeOneByteAtATime(input, SIZE_MAX, expected);
        const size_t size = expected.size();
        // Exactly, a little more and much more room than needed (roomy destinations take the
        // decoder's fastest paths), and one byte too little.
        for (const size_t capacity : {size, size + 1, size + 17, size + 4096, size > 0 ? size - 1 : size_t{0}})
        {
            Bytes wanted;
            const bool accepted = DecodeOneByteAtATime(input, capacity, wanted);
            Bytes decoded;
            ASSERT_EQ(Decompress(input, capacity, decoded), accepted) << round << " capacity " << capacity;
            ASSERT_EQ(decoded, wanted) << round << " capacity " << capacity;
        }
    }
}

TEST(WCompressRLE, BufferFormsCopyOutAndLimitTheDecodedSize)
{
    const Bytes message = Concat({Repeat(0x10, 1000), {0xFF, 0x01, 0x02}, Repeat(0xFF, 5)});
    uint8_t* encoded = nullptr;
    const int encodedLength = CompressBuffer(message, encoded);
    ASSERT_GT(encodedLength, 0);
    uint8_t* decoded = nullptr;
    const int decodedLength = DecompressBuffer(std::span<const uint8_t>(encoded, static_cast<size_t>(encodedLength)), decoded);
    ASSERT_EQ(decodedLength, static_cast<int>(message.size()));
    EXPECT_EQ(Bytes(decoded, decoded + decodedLength), message);
    TrackedFree(encoded);
    TrackedFree(decoded);

    // Exactly the work area decodes; one byte more is refused.
    const Bytes full = Compress(Repeat(0x20, CRYPTO_BUFFER_SIZE));
    EXPECT_EQ(DecompressBuffer(full, decoded), static_cast<int>(CRYPTO_BUFFER_SIZE));
    TrackedFree(decoded);
    const Bytes over = Concat({full, {0x21}});
    EXPECT_EQ(DecompressBuffer(over, decoded), -1);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_NE(ReadLog().find("ASRT: 'actualLen <= CRYPTO_BUFFER_SIZE'"), std::string::npos);

    EXPECT_EQ(DecompressBuffer(Bytes{0x41, 0xFF}, decoded), -1);
    EXPECT_EQ(decoded, nullptr);

    // Bodies without escapes are themselves, within the same limit.
    const Bytes literal = {0x41, 0x00, 0x42, 0xFE};
    ASSERT_EQ(DecompressBuffer(literal, decoded), 4);
    EXPECT_EQ(Bytes(decoded, decoded + 4), literal);
    TrackedFree(decoded);
    const Bytes fullLiteral(CRYPTO_BUFFER_SIZE, 0x33);
    EXPECT_EQ(DecompressBuffer(fullLiteral, decoded), static_cast<int>(CRYPTO_BUFFER_SIZE));
    TrackedFree(decoded);
    EXPECT_EQ(DecompressBuffer(Concat({fullLiteral, {0x34}}), decoded), -1);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_EQ(DecompressBuffer(Bytes{}, decoded), 0);
    EXPECT_EQ(decoded, nullptr);
}

TEST_P(WCompressRLEWidths, RowsOfEscapesAndCountsOf255DecodeAtEveryPlace)
{
    // Rows of FF bytes and runs whose count byte is FF (255, which no encoder writes), each put
    // at every place of a body long enough to be decoded a window of bytes at a time.
    const Bytes patterns[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},       // three FF
        {0xFF, 0xFF, 0xFF, 0x07, 0x05},             // an FF, then five 07
        {0xFF, 0x07, 0xFF, 0xFF, 0xFF, 0x01, 0x02}, // 255 times 07, an FF, then 01 02
        {0xFF, 0x07, 0xFF, 0xFF, 0x07, 0x04},       // 255 times 07, then four 07
        {0xFF, 0x07, 0xFF, 0x07, 0xFF},             // 255 times 07, a literal, one left over
        {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}, // an FF, 255 zeros, an FF
        {0xFF, 0x00, 0x00, 0xFF, 0xFF},             // a run of none, then an FF
    };
    Bytes body(200);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 1 + i % 50);
    for (const Bytes& pattern : patterns)
    {
        for (size_t at = 0; at <= body.size(); ++at)
        {
            Bytes input(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(at));
            input.insert(input.end(), pattern.begin(), pattern.end());
            input.insert(input.end(), body.begin() + static_cast<std::ptrdiff_t>(at), body.end());
            Bytes expected;
            const bool sound = DecodeOneByteAtATime(input, SIZE_MAX, expected);
            for (const size_t room : {size_t{0}, size_t{4096}})
            {
                Bytes decoded;
                ASSERT_EQ(Decompress(input, expected.size() + room, decoded), sound) << "at " << at;
                ASSERT_EQ(decoded, expected) << "pattern of " << pattern.size() << " bytes at " << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CopyWidths, WCompressRLEWidths, testing::Values(32, 16),
                         [](const testing::TestParamInfo<int>& info) { return "Width" + std::to_string(info.param); });
