/*
 * Maps C-string names to 32-bit values in chained buckets whose count is a power of two, so a mask
 * reduces the hash. Lookups, updates and removals go through FindNodeIn, which also reports the
 * bucket where a new name belongs. The map owns its nodes until Remove or Clear frees them.
 * Streams carry the names first and the values after, matched only by position.
 */
#include "corvalib/Utils/WMapping.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringList.h"

#include <cstring>

namespace
{
// Bounds what a stream can make Init allocate: with eight-byte pointers, at most 512 KB.
constexpr uint32_t kMaxStreamBuckets = 65536;

// Order and shift amounts decide which bucket a name falls in, so changing either also changes the
// order in which GetNames lists names.
void Mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

// A name byte as the hash has always read it: a signed char widened to 32 bits.
uint32_t Byte(const char* k, int i)
{
    // Bytes from 0x80 up become negative: 0xE9 turns into 0xFFFFFFE9, which alters the higher
    // bytes of the sum. Reading them as unsigned would change the hash of such names.
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(k[i])));
}

uint32_t Word(const char* k)
{
    return Byte(k, 0) + (Byte(k, 1) << 8) + (Byte(k, 2) << 16) + (Byte(k, 3) << 24);
}
} // namespace

uint32_t WMapping::Hash(const char* name, int32_t length)
{
    uint32_t len = length == -1 ? static_cast<uint32_t>(std::strlen(name))
                                : static_cast<uint32_t>(length);
    const char* k = name;
    uint32_t a = 0x9E3779B9;
    uint32_t b = 0x9E3779B9;
    uint32_t c = 0xBB40E64D;
    while (len >= 12)
    {
        a += Word(k);
        b += Word(k + 4);
        c += Word(k + 8);
        Mix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The argument goes in as passed, so -1 adds 0xFFFFFFFF rather than the measured length.
    // Hashes to be compared must use the same form; the map's own lookups pass -1.
    c += static_cast<uint32_t>(length);
    // Cases fall through to take in every leftover byte: a 14-character name leaves 2 after one
    // block, so bytes 13 and 12 are added to a.
    switch (len)
    {
    case 11: c += Byte(k, 10) << 24; [[fallthrough]];
    case 10: c += Byte(k, 9) << 16; [[fallthrough]];
    case 9: c += Byte(k, 8) << 8; [[fallthrough]];
    // The first byte of c is left for the length.
    case 8: b += Byte(k, 7) << 24; [[fallthrough]];
    case 7: b += Byte(k, 6) << 16; [[fallthrough]];
    case 6: b += Byte(k, 5) << 8; [[fallthrough]];
    case 5: b += Byte(k, 4); [[fallthrough]];
    case 4: a += Byte(k, 3) << 24; [[fallthrough]];
    case 3: a += Byte(k, 2) << 16; [[fallthrough]];
    case 2: a += Byte(k, 1) << 8; [[fallthrough]];
    case 1: a += Byte(k, 0); break;
    default: break;
    }
    Mix(a, b, c);
    return c;
}

WMapping::~WMapping()
{
    Clear();
}

void WMapping::Init(uint32_t n)
{
    Clear();
    uint32_t count = 1;
    // Finds the largest power of two not above n, with a minimum of 1: 100 gives 64. Comparing
    // with n / 2 keeps the doubling from overflowing.
    while (count <= n / 2)
        count *= 2;
    // Zeroed memory makes every chain empty. If the allocation fails, the count stays 0, which
    // lookups treat as an empty map.
    mBuckets = static_cast<Node**>(TrackedCalloc(count, sizeof(Node*)));
    if (mBuckets)
        mBucketCount = count;
}

void WMapping::Clear()
{
    for (uint32_t i = 0; i < mBucketCount; ++i)
    {
        Node* node = mBuckets[i];
        while (node)
        {
            Node* next = node->mNext;
            TrackedFree(node);
            node = next;
        }
    }
    TrackedFree(mBuckets);
    mBuckets = nullptr;
    mBucketCount = 0;
    mEntryCount = 0;
}

WMapping::Node* WMapping::FindNodeIn(const char* name, uint32_t& outBucket) const
{
    outBucket = 0;
    if (mBucketCount == 0 || !name)
        return nullptr;
    outBucket = Hash(name, -1) & (mBucketCount - 1);
    for (Node* node = mBuckets[outBucket]; node; node = node->mNext)
    {
        if (std::strcmp(node->mName, name) == 0)
            return node;
    }
    return nullptr;
}

const WMapping::Node* WMapping::FindNode(const char* name) const
{
    uint32_t bucket = 0;
    return FindNodeIn(name, bucket);
}

void WMapping::SetValue(const char* name, int32_t value)
{
    WASSERT(name != nullptr);
    if (!name)
        return;
    if (mBucketCount == 0)
        Init(kDefaultBuckets);
    if (mBucketCount == 0)
        return;
    uint32_t bucket = 0;
    // The bucket is filled in even when no node is found, and the insertion below relies on it.
    if (Node* node = FindNodeIn(name, bucket))
    {
        node->mValue = value;
        return;
    }
    const size_t length = std::strlen(name);
    // Node, text and NUL share one block, so a single TrackedFree releases them and mName must not
    // be freed separately.
    Node* node = static_cast<Node*>(TrackedMalloc(sizeof(Node) + length + 1));
    if (!node)
        return;
    char* stored = reinterpret_cast<char*>(node + 1);
    std::memcpy(stored, name, length + 1);
    node->mName = stored;
    node->mValue = value;
    node->mNext = mBuckets[bucket];
    mBuckets[bucket] = node;
    ++mEntryCount;
}

int32_t WMapping::GetValue(const char* name) const
{
    const Node* node = FindNode(name);
    return node ? node->mValue : 0;
}

bool WMapping::Contains(const char* name) const
{
    return FindNode(name) != nullptr;
}

void WMapping::Remove(const char* name)
{
    uint32_t bucket = 0;
    // This lookup also turns away a null name and a map without buckets, before mBuckets is
    // indexed.
    if (!FindNodeIn(name, bucket))
        return;
    // Following links instead of nodes lets one assignment unlink either the bucket's first node
    // or a later one.
    for (Node** link = &mBuckets[bucket]; *link; link = &(*link)->mNext)
    {
        if (std::strcmp((*link)->mName, name) == 0)
        {
            Node* node = *link;
            *link = node->mNext;
            TrackedFree(node);
            --mEntryCount;
            return;
        }
    }
}

void WMapping::GetNames(WStringList& outNames) const
{
    outNames.Clear();
    outNames.SetUnicode(false);
    // The first pass adds up text and NULs so that space is reserved before any name is added.
    uint32_t totalLength = 0;
    for (uint32_t i = 0; i < mBucketCount; ++i)
    {
        for (const Node* node = mBuckets[i]; node; node = node->mNext)
            totalLength += static_cast<uint32_t>(std::strlen(node->mName)) + 1;
    }
    outNames.ReserveCount(mEntryCount);
    outNames.ReserveData(totalLength);
    for (uint32_t i = 0; i < mBucketCount; ++i)
    {
        for (const Node* node = mBuckets[i]; node; node = node->mNext)
            outNames.Add(node->mName);
    }
}

void WMapping::WriteToStream(WDataStream& stream) const
{
    stream.WriteBoundary();
    WStringList names;
    GetNames(names);
    names.WriteToStream(stream);
    stream.WriteU32(mBucketCount);
    // This walk must match the one in GetNames, since nothing else ties a value to its name.
    for (uint32_t i = 0; i < mBucketCount; ++i)
    {
        for (const Node* node = mBuckets[i]; node; node = node->mNext)
            stream.WriteU32(static_cast<uint32_t>(node->mValue));
    }
    stream.WriteBoundary();
}

bool WMapping::ReadFromStream(WDataStream& stream)
{
    stream.ReadBoundary();
    // The old entries go before anything is parsed, so a failed read leaves the map empty or
    // partly filled.
    Clear();
    WStringList names;
    if (!names.ReadFromStream(stream))
        return false;
    uint32_t bucketCount = 0;
    if (!stream.ReadU32(bucketCount))
        return false;
    if (names.GetUnicode() || bucketCount > kMaxStreamBuckets)
    {
        LogMessage("WMapping: refused stream map (%u buckets)\n", bucketCount);
        return false;
    }
    Init(bucketCount);
    for (uint32_t i = 0; i < names.GetCount(); ++i)
    {
        uint32_t value = 0;
        if (!stream.ReadU32(value))
            return false;
        // SetValue inserts at the front, so names sharing a bucket come back in reverse: a chain
        // written as A, B is rebuilt as B, A.
        SetValue(names.Get(i), static_cast<int32_t>(value));
    }
    stream.ReadBoundary();
    return true;
}
