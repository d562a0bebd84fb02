/*
 * Checks the CRC-32 functions against published values and against a slow bitwise version written
 * here. Known texts anchor the result, random buffers vary length, alignment and piece size, and
 * the last test covers files. Running a CRC over pieces must give the same value as one pass over
 * the whole, with 0 as the starting value.
 */
#include "tests/kit/TestFiles.h"
#include "updater/Crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
// One bit at a time, straight from the definition: the reference the table code must match.
uint32_t BitwiseCrc32(const std::vector<uint8_t>& data)
{
    // Starts with all bits set and is inverted at the end, so empty input gives 0.
    uint32_t crc = 0xFFFFFFFF;
    for (const uint8_t byte : data)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
        {
            // Works from the lowest bit up: when the bit shifted out is 1, the reflected CRC-32
            // polynomial is mixed in.
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
        }
    }
    return crc ^ 0xFFFFFFFF;
}
} // namespace

TEST(Crc32Test, KnownValues)
{
    struct Case
    {
        std::string mText;
        uint32_t mCrc;
    };
    const Case cases[] = {
        {"", 0x00000000},
        {"123456789", 0xCBF43926},
        {"a", 0xE8B7BE43},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(ComputeCrc32(test.mText.data(), test.mText.size()), test.mCrc) << '"' << test.mText << '"';
    }
}

TEST(Crc32Test, EveryLengthAndAlignmentMatchesTheBitwiseDefinition)
{
    // Lengths around the 16-byte step and offsets that misalign the wide loads.
    std::mt19937 random(7);
    std::vector<uint8_t> buffer(300);
    for (uint8_t& byte : buffer)
    {
        // The generator has a fixed seed, so a failure shows up with the same bytes on each run.
        byte = static_cast<uint8_t>(random());
    }
    for (size_t offset = 0; offset < 8; ++offset)
    {
        // Takes each length from 0 to 40, then steps of 37: 77, 114 and so on, up to 299 at offset
        // 0.
        for (size_t length = 0; length + offset <= buffer.size(); length += (length < 40 ? 1 : 37))
        {
            // The reference gets its own copy, so only the tested function sees the shifted
            // address.
            const std::vector<uint8_t> piece(buffer.begin() + static_cast<std::ptrdiff_t>(offset),
                                             buffer.begin() + static_cast<std::ptrdiff_t>(offset + length));
            ASSERT_EQ(ComputeCrc32(buffer.data() + offset, length), BitwiseCrc32(piece))
                << "offset " << offset << " length " << length;
        }
    }
}

TEST(Crc32Test, UpdateInPiecesEqualsTheWhole)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    for (size_t split = 0; split <= text.size(); ++split)
    {
        // A finished CRC is handed straight to Crc32Update, with no inversion by the caller. Split
        // 0 continues from the CRC of nothing, and the last split adds an empty piece.
        const uint32_t first = ComputeCrc32(text.data(), split);
        EXPECT_EQ(Crc32Update(first, text.data() + split, text.size() - split), 0x414FA339U) << split;
    }
}

TEST(Crc32Test, LongInputsInAnyPiecesMatchTheBitwiseDefinition)
{
    // Long enough for the wide loop to take many steps; pieces that end mid-step and pieces too
    // short for it continue the same CRC.
    std::mt19937 random(9);
    std::vector<uint8_t> data(100003);
    for (uint8_t& byte : data)
    {
        byte = static_cast<uint8_t>(random());
    }
    const uint32_t whole = BitwiseCrc32(data);
    EXPECT_EQ(ComputeCrc32(data.data(), data.size()), whole);
    for (const size_t piece : {size_t{1}, size_t{15}, size_t{63}, size_t{64}, size_t{65}, size_t{4097}})
    {
        // 0 is the CRC of no bytes, so it is the value to start a run from.
        uint32_t crc = 0;
        for (size_t at = 0; at < data.size(); at += piece)
        {
            // The last piece is usually shorter: with 64, 1562 full pieces cover 99968 bytes and
            // 35 remain.
            crc = Crc32Update(crc, data.data() + at, std::min(piece, data.size() - at));
        }
        EXPECT_EQ(crc, whole) << "pieces of " << piece;
    }
}

TEST(Crc32Test, FileCrcReadsTheWholeFileAndRefusesWhatCannotBeRead)
{
    std::string content(3 << 20, '\0'); // larger than one read piece
    for (size_t i = 0; i < content.size(); ++i)
    {
        // Gives neighbouring bytes different values; the cast keeps the low eight bits, so i = 37
        // gives 259 and is stored as 3.
        content[i] = static_cast<char>(i * 7);
    }
    WriteWholeFile("file.bin", content);
    uint32_t crc = 0;
    uint64_t size = 0;
    ASSERT_TRUE(ComputeFileCrc32("file.bin", crc, size));
    EXPECT_EQ(size, content.size());
    EXPECT_EQ(crc, ComputeCrc32(content.data(), content.size()));
    // Only the return value counts after a failure; crc and size are not looked at.
    EXPECT_FALSE(ComputeFileCrc32("missing.bin", crc, size));
    EXPECT_FALSE(ComputeFileCrc32(".", crc, size)); // a folder
}
