/*
 * Checks the packed form of a set of byte fields: a four-byte header, then for each field a length
 * byte and its data. PackFields builds a blob cut to its reported size, and the tests compare its
 * bytes or unpack fields from it. The plain unpack relies on the blob's own header, while the
 * bounded one is also given the blob and output sizes and returns -1 for what it cannot read.
 */
#include "source/sharedNetwork/DataPacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> PackFields(std::initializer_list<DataPackerField> given)
{
    // Fields not given stay zeroed, and a null data pointer marks a field as missing.
    DataPackerField fields[kDataPackerFieldCount] = {};
    size_t i = 0;
    for (const DataPackerField& field : given)
        fields[i++] = field;
    // The 0xEE fill makes a byte that packing failed to write stand out in the comparisons.
    std::vector<uint8_t> blob(4 + PACKED_DATA_SIZE, 0xEE);
    EXPECT_TRUE(DataPacker_Pack(blob.data(), fields));
    blob.resize(static_cast<size_t>(DataPacker_GetSize(blob.data())));
    return blob;
}
} // namespace

TEST(DataPackerTest, PacksPresentFieldsOnly)
{
    EXPECT_EQ(PackFields({}), (std::vector<uint8_t>{0, 0, 0, 0}));
    const std::vector<uint8_t> blob = PackFields({{"abc", 3}, {nullptr, 9}, {"", 0}});
    // Header: 5 bytes follow, 2 fields, both low byte first. The null field is dropped, so the
    // empty third field moves up to index 1. The 5 bytes are 1 + 3 for "abc" and 1 for the empty
    // field.
    EXPECT_EQ(blob, (std::vector<uint8_t>{5, 0, 2, 0, 3, 'a', 'b', 'c', 0}));
    uint8_t out[8] = {0x55};
    EXPECT_EQ(DataPacker_Unpack(blob.data(), 1, out), 0);
    EXPECT_EQ(DataPacker_UnpackBounded(blob.data(), 9, 1, out, 8), 0);  // empty, but present
    EXPECT_EQ(DataPacker_UnpackBounded(blob.data(), 9, 2, out, 8), -1); // missing
    EXPECT_EQ(out[0], 0x55);
}

TEST(DataPackerTest, LengthIsStoredModulo256)
{
    std::vector<uint8_t> data(300, 'x');
    const std::vector<uint8_t> blob = PackFields({{data.data(), 300}});
    // 300 modulo 256 is 44, and only 44 data bytes follow the length byte, so the blob stays
    // consistent with itself.
    EXPECT_EQ(blob.size(), 4u + 1 + 44);
    EXPECT_EQ(blob[4], 44);
}

TEST(DataPackerTest, UnpackHonoursMaximumAndIndexRange)
{
    const char ten[] = "0123456789";
    const std::vector<uint8_t> blob = PackFields({{"ab", 2}, {ten, 10}});
    char out[16] = {};
    const int32_t max = 4;
    // The field holds ten bytes but the maximum allows 4. The text comparison works because out
    // was zeroed, which supplies the terminator.
    EXPECT_EQ(DataPacker_Unpack(blob.data(), 1, out, &max), 4);
    EXPECT_STREQ(out, "0123");
    for (int32_t index : {-1, 2, 100})
        EXPECT_EQ(DataPacker_Unpack(blob.data(), index, out), 0) << index;
}

// Blobs from the wire may lie about their counts and lengths.
TEST(DataPackerTest, BoundedUnpackRefusesTruncatedAndLyingBlobs)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        int32_t index;
    };
    // In "total shorter than field" all bytes are there, but the header claims 2 where the field
    // needs 1 + 3 = 4; the stated total binds as much as the real size.
    const Case cases[] = {
        {"shorter than header", {1, 0}, 0},
        {"count beyond fields", {2, 0, 3, 0, 1, 'a'}, 1},
        {"length byte past end", {6, 0, 1, 0, 200, 'a', 'b'}, 0},
        {"total beyond blob", {250, 0, 1, 0, 3, 'a', 'b', 'c'}, 1},
        {"total shorter than field", {2, 0, 1, 0, 3, 'a', 'b', 'c'}, 0},
    };
    for (const Case& c : cases)
    {
        uint8_t out[4] = {};
        EXPECT_EQ(DataPacker_UnpackBounded(c.blob.data(), static_cast<int32_t>(c.blob.size()), c.index, out, 4), -1)
            << c.name;
    }
}
