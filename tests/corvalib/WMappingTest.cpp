/*
 * Pins down how a map from names to signed integers hashes, stores, lists and serialises its
 * entries. A second hash written out here and a table of fixed values are held against
 * WMapping::Hash, and a later test uses that hash to predict the bucket a name falls in. The
 * storage tests lean on the order in which the map lists its names, because that order shows the
 * chains inside the buckets. The stream tests write a map, damage or replace its bytes, and read
 * the result into another map.
 */
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WStringList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// lookup2 written out the way its author's text reads, with this map's three particulars:
// c starts at 0xBB40E64D, bytes are signed, and the -1 length argument is what is added to c.
#define REFERENCE_MIX(a, b, c)                                                                    \
    {                                                                                             \
        a -= b; a -= c; a ^= (c >> 13);                                                           \
        b -= c; b -= a; b ^= (a << 8);                                                            \
        c -= a; c -= b; c ^= (b >> 13);                                                           \
        a -= b; a -= c; a ^= (c >> 12);                                                           \
        b -= c; b -= a; b ^= (a << 16);                                                           \
        c -= a; c -= b; c ^= (b >> 5);                                                            \
        a -= b; a -= c; a ^= (c >> 3);                                                            \
        b -= c; b -= a; b ^= (a << 10);                                                           \
        c -= a; c -= b; c ^= (b >> 15);                                                           \
    }

// Whole 12-byte blocks are mixed first, then the 0 to 11 bytes left over are added and mixed once
// more, so an empty name still gets one mix. The sums are unsigned and wrap at 32 bits, which the
// hash relies on.
uint32_t ReferenceHash(const char* name)
{
    // Signed bytes matter from 0x80 up: 0xE9 reads as -23 and is widened with its sign, so it also
    // changes the bits above its own place. Unsigned bytes would give other hashes for the last
    // two rows of the case table.
    const signed char* k = reinterpret_cast<const signed char*>(name);
    uint32_t len = static_cast<uint32_t>(std::strlen(name));
    uint32_t a = 0x9e3779b9;
    uint32_t b = 0x9e3779b9;
    uint32_t c = 0xBB40E64D;
    while (len >= 12)
    {
        a += (k[0] + ((uint32_t)k[1] << 8) + ((uint32_t)k[2] << 16) + ((uint32_t)k[3] << 24));
        b += (k[4] + ((uint32_t)k[5] << 8) + ((uint32_t)k[6] << 16) + ((uint32_t)k[7] << 24));
        c += (k[8] + ((uint32_t)k[9] << 8) + ((uint32_t)k[10] << 16) + ((uint32_t)k[11] << 24));
        REFERENCE_MIX(a, b, c);
        k += 12;
        len -= 12;
    }
    c += (uint32_t)-1;
    // A tail enters at its own length and falls through to the lower cases: 3 bytes add k[2] <<
    // 16, k[1] << 8 and k[0] to a. Bytes 8 to 10 start at bit 8 of c, leaving its lowest byte to
    // the length term above.
    switch (len)
    {
    case 11: c += ((uint32_t)k[10] << 24); [[fallthrough]];
    case 10: c += ((uint32_t)k[9] << 16); [[fallthrough]];
    case 9: c += ((uint32_t)k[8] << 8); [[fallthrough]];
    case 8: b += ((uint32_t)k[7] << 24); [[fallthrough]];
    case 7: b += ((uint32_t)k[6] << 16); [[fallthrough]];
    case 6: b += ((uint32_t)k[5] << 8); [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += ((uint32_t)k[3] << 24); [[fallthrough]];
    case 3: a += ((uint32_t)k[2] << 16); [[fallthrough]];
    case 2: a += ((uint32_t)k[1] << 8); [[fallthrough]];
    case 1: a += k[0];
    }
    REFERENCE_MIX(a, b, c);
    return c;
}
#undef REFERENCE_MIX

std::vector<std::string> Names(const WMapping& map)
{
    WStringList list;
    map.GetNames(list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.Get(i));
    return names;
}
} // namespace

TEST(WMapping, HashIsLookup2WithThisMapsParticulars)
{
    // Values computed apart from this code base, by a separate implementation.
    struct Case
    {
        const char* name;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0x83be0bc3},
        {"a", 0x584c87ad},
        {"abc", 0x1993e0af},
        {"Wood", 0x4e443b1f},
        {"playerGold", 0xed691b43},
        {"twelve chars", 0xc26a0a5e},
        {"a name longer than twelve", 0x5ced5e3c},
        {"\xe9t\xe9", 0xb7c431d5},
        {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 0x1f302f33},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WMapping::Hash(c.name, -1), c.hash);
        EXPECT_EQ(ReferenceHash(c.name), c.hash);
    }
    // Every tail length and a second block.
    std::string name;
    // Growing to 30 bytes gives tail lengths from 0 to 11. The values 112 + 5i skip 256, so no
    // zero byte cuts the name short: i = 28 gives 252, and i = 29 gives 257, which is kept as 1.
    for (int i = 0; i < 30; ++i)
    {
        name += static_cast<char>(0x70 + i * 5); // crosses into the high (negative) bytes
        EXPECT_EQ(WMapping::Hash(name.c_str(), -1), ReferenceHash(name.c_str())) << i;
    }
}

TEST(WMapping, AbsentNamesReadAsZeroButAreNotContained)
{
    WMapping map;
    EXPECT_EQ(map.GetValue("gold"), 0);
    EXPECT_EQ(map.FindNode("gold"), nullptr);
    map.SetValue("zero", 0);
    map.SetValue("Gold", 5);
    // Without a call to Init the map has 64 buckets once a name is stored.
    EXPECT_EQ(map.GetBucketCount(), 64u);
    EXPECT_EQ(map.GetValue("zero"), 0);
    EXPECT_TRUE(map.Contains("zero"));
    EXPECT_FALSE(map.Contains("gold"));  // names differing in case are different keys
    EXPECT_EQ(map.GetValue("Gold"), 5);
    map.SetValue("Gold", -7);
    EXPECT_EQ(map.GetValue("Gold"), -7);
    EXPECT_EQ(map.GetCount(), 2u);
}

TEST(WMapping, InitRoundsDownToAPowerOfTwo)
{
    struct Case
    {
        uint32_t n;
        uint32_t buckets;
    };
    // The highest set bit of the request decides: 100 is 64 + 36 and gives 64, 127 also gives 64,
    // and 0 is raised to 1 so there is a bucket to use. Keeping a power of two lets a bucket be
    // picked with a mask.
    for (const Case c : {Case{100, 64}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{64, 64}, Case{127, 64}, Case{128, 128}})
    {
        WMapping map;
        map.SetValue("kept?", 1);
        map.Init(c.n);
        EXPECT_EQ(map.GetBucketCount(), c.buckets) << c.n;
        EXPECT_EQ(map.GetCount(), 0u) << c.n;
        EXPECT_FALSE(map.Contains("kept?"));
    }
}

TEST(WMapping, OneBucketChainsHoldEveryNameAndRemoveUnlinksTheRightOne)
{
    WMapping map;
    map.Init(1);
    for (int i = 0; i < 6; ++i)
        map.SetValue(("n" + std::to_string(i)).c_str(), i * 10);
    // Each new name goes to the head of the chain.
    EXPECT_EQ(Names(map), (std::vector<std::string>{"n5", "n4", "n3", "n2", "n1", "n0"}));

    // From n5 n4 n3 n2 n1 n0 these calls take a middle link, the head and the tail, and the absent
    // name must change neither the chain nor the count.
    map.Remove("n3");
    map.Remove("n5");
    map.Remove("n0");
    map.Remove("absent");
    EXPECT_EQ(Names(map), (std::vector<std::string>{"n4", "n2", "n1"}));
    EXPECT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(map.GetValue("n2"), 20);
    EXPECT_FALSE(map.Contains("n3"));
}

TEST(WMapping, NamesComeBucketByBucket)
{
    WMapping map;
    map.Init(8);
    const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    for (const char* name : names)
        map.SetValue(name, 1);
    uint32_t lastBucket = 0;
    for (const std::string& name : Names(map))
    {
        // With 8 buckets the low three bits of the hash are the bucket index. Names sharing a
        // bucket follow each other, so equal indices have to pass.
        const uint32_t bucket = WMapping::Hash(name.c_str(), -1) & 7;
        EXPECT_GE(bucket, lastBucket) << name;
        lastBucket = bucket;
    }
}

TEST(WMapping, StreamRoundTripKeepsNamesValuesAndBuckets)
{
    WMapping map;
    map.Init(16);
    map.SetValue("wood", 120);
    map.SetValue("stone", -3);
    map.SetValue("", 7);
    WDataStream stream;
    map.WriteToStream(stream);
    stream.Seek(0);

    WMapping copy;
    copy.SetValue("gone", 1);
    ASSERT_TRUE(copy.ReadFromStream(stream));
    EXPECT_EQ(stream.GetRemaining(), 0u);
    EXPECT_EQ(copy.GetBucketCount(), 16u);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.GetValue("wood"), 120);
    EXPECT_EQ(copy.GetValue("stone"), -3);
    EXPECT_TRUE(copy.Contains(""));
    EXPECT_FALSE(copy.Contains("gone"));
    EXPECT_EQ(Names(copy), Names(map));
}

TEST(WMapping, MalformedStreamsAreRefused)
{
    WMapping map;
    map.SetValue("a", 1);
    map.SetValue("b", 2);
    WDataStream full;
    map.WriteToStream(full);

    // Values cut short: the names read before the fault are kept, nothing is read outside.
    const std::vector<uint8_t> cut(full.GetBytes().begin(), full.GetBytes().end() - 2);
    WDataStream cutStream(cut);
    WMapping copy;
    EXPECT_FALSE(copy.ReadFromStream(cutStream));
    EXPECT_LE(copy.GetCount(), 1u);

    // An absurd bucket count.
    std::vector<uint8_t> bytes(full.GetBytes().begin(), full.GetBytes().end());
    // The stream ends with a 4-byte bucket count and two 4-byte values, 12 bytes in all. Setting
    // the count's fourth byte, the highest in little-endian order, to 0x7F makes it more than two
    // thousand million.
    const size_t bucketsAt = bytes.size() - 12;
    bytes[bucketsAt + 3] = 0x7F;
    WDataStream hugeStream(bytes);
    EXPECT_FALSE(copy.ReadFromStream(hugeStream));
    EXPECT_EQ(copy.GetCount(), 0u);

    // A wide name list.
    WStringList wide;
    wide.SetUnicode(true);
    wide.Add(u"x");
    WDataStream wideStream;
    wide.WriteToStream(wideStream);
    // A bucket count of 1 and one value complete the stream, so the wide list is what gets it
    // refused.
    wideStream.WriteU32(1);
    wideStream.WriteU32(5);
    wideStream.Seek(0);
    EXPECT_FALSE(copy.ReadFromStream(wideStream));
}
