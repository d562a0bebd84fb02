// The stream readers of the engine's containers, and the block reader of id-string lists: any
// bytes after the first as a stream (or block). The first byte picks the reader; 7 runs them all
// one after another over the same stream, as a saved object reads its fields.
//
// Whatever a reader takes must be readable whole, and writing it and reading that back must
// give the same thing: written again, the bytes are the same (for a map, the same names and
// values; its chains may come back in another order).

#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WIDStringList.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStdList.h"
#include "corvalib/Utils/WStringList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace
{
volatile uint32_t sSink;

template <typename Object>
std::vector<uint8_t> Written(const Object& object)
{
    WDataStream stream;
    object.WriteToStream(stream);
    if (stream.HasFailed())
        __builtin_trap();
    const std::span<const uint8_t> bytes = stream.GetBytes();
    return {bytes.begin(), bytes.end()};
}

// Reads the bytes object wrote into a fresh one and checks that it writes the same bytes.
template <typename Object>
void CheckRoundTrip(const Object& object)
{
    const std::vector<uint8_t> first = Written(object);
    WDataStream stream(first);
    Object again;
    if (!again.ReadFromStream(stream) || stream.GetRemaining() != 0 || Written(again) != first)
        __builtin_trap();
}

void FuzzStdList(WDataStream& stream, int itemSize)
{
    WStdList list;
    if (itemSize > 0)
        list.Init(itemSize);
    if (!list.ReadFromStream(stream))
    {
        if (itemSize > 0 && list.GetItemSize() != itemSize)
            __builtin_trap(); // a refused stream leaves the list as it was
        return;
    }
    if (list.GetCount() < 0 || list.GetCount() > list.GetCapacity() || list.GetCapacity() > WStdList::kMaxItems ||
        list.GetItemSize() < 1 || (itemSize > 0 && list.GetItemSize() != itemSize))
        __builtin_trap();
    CheckRoundTrip(list);
    // A list of capacity 0 takes any item size from the stream, and its first add asks for room
    // for kGrowBy items: beyond the stream's array bound that is left out here.
    if (static_cast<uint64_t>(list.GetItemSize()) * WStdList::kGrowBy > (64u << 20))
        return;
    std::vector<uint8_t> item(static_cast<size_t>(list.GetItemSize()));
    for (int i = 0; i < list.GetCount(); ++i)
    {
        list.GetAt(i, item.data());
        if (std::memcmp(item.data(), list.GetItemAddress(i), item.size()) != 0)
            __builtin_trap();
    }
    // The list read must also take changes: an add (growing it when full), a removal, a shrink.
    std::fill(item.begin(), item.end(), uint8_t{0xA5});
    const int count = list.GetCount();
    const int added = list.Add(item.data());
    if (count < WStdList::kMaxItems && added != count)
        __builtin_trap();
    list.RemoveAt(0);
    list.Compact();
    if (list.GetCapacity() != list.GetCount())
        __builtin_trap();
}

void CheckStrings(const WStringList& list)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        if (list.GetUnicode())
        {
            const char16_t* text = list.GetWide(i);
            if (list.Find(text) < 0 || static_cast<uint32_t>(list.Find(text)) > i)
                __builtin_trap();
        }
        else
        {
            const char* text = list.Get(i);
            if (list.Find(text) < 0 || static_cast<uint32_t>(list.Find(text)) > i)
                __builtin_trap();
        }
    }
    if (list.Get(list.GetCount())[0] != '\0')
        __builtin_trap();
}

void FuzzStringList(WDataStream& stream)
{
    WStringList list;
    if (!list.ReadFromStream(stream))
    {
        if (list.GetCount() != 0)
            __builtin_trap(); // a refused stream leaves the list empty
        return;
    }
    CheckStrings(list);
    CheckRoundTrip(list);
    list.Add("fuzz");
    list.Add(u"fuzz");
    CheckStrings(list);
}

bool SamePairs(const WIDStringList& a, const WIDStringList& b)
{
    if (a.GetCount() != b.GetCount() || a.GetFlags() != b.GetFlags())
        return false;
    for (uint32_t i = 0; i < a.GetCount(); ++i)
        if (a.GetID(i) != b.GetID(i) || std::strcmp(a.GetString(i), b.GetString(i)) != 0)
            return false;
    return true;
}

void FuzzIdStringStream(WDataStream& stream)
{
    WIDStringList list;
    list.ReadFromStream(stream); // a malformed pair keeps those before it
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        sSink = sSink + static_cast<uint32_t>(std::strlen(list.GetString(i)));
        if (!list.HasID(list.GetID(i)))
            __builtin_trap();
    }
    WDataStream written;
    list.WriteToStream(written);
    WDataStream reread(written.GetBytes());
    WIDStringList again;
    if (!again.ReadFromStream(reread) || !SamePairs(list, again))
        __builtin_trap();
}

void FuzzIdStringBlock(std::span<const uint8_t> block, bool byteSwap)
{
    // An exact-size heap copy, so a byte read past the block is seen.
    std::vector<uint8_t> copy(block.begin(), block.end());
    WIDStringList list;
    uint32_t consumed = 0;
    if (!list.FromBlock(copy.data(), static_cast<uint32_t>(copy.size()), consumed, byteSwap))
    {
        if (consumed != 0 || list.GetCount() != 0)
            __builtin_trap();
        return;
    }
    if (consumed < 8 || consumed > copy.size())
        __builtin_trap();
    uint32_t size = 0;
    uint8_t* again = list.ToBlock(size, byteSwap);
    if (!again)
        return;
    WIDStringList reread;
    uint32_t rereadConsumed = 0;
    if (!reread.FromBlock(again, size, rereadConsumed, byteSwap) || rereadConsumed != size || !SamePairs(list, reread))
        __builtin_trap();
    TrackedFree(again);
}

void FuzzMapping(WDataStream& stream)
{
    WMapping map;
    if (!map.ReadFromStream(stream))
        return;
    WStringList names;
    map.GetNames(names);
    if (names.GetCount() != map.GetCount() || names.GetUnicode())
        __builtin_trap();
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        if (!map.Contains(names.Get(i)))
            __builtin_trap();

    WDataStream written;
    map.WriteToStream(written);
    WDataStream reread(written.GetBytes());
    WMapping again;
    if (!again.ReadFromStream(reread) || again.GetCount() != map.GetCount() ||
        again.GetBucketCount() != map.GetBucketCount())
        __builtin_trap();
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        if (!again.Contains(names.Get(i)) || again.GetValue(names.Get(i)) != map.GetValue(names.Get(i)))
            __builtin_trap();
    map.SetValue("fuzz", 1);
    map.Remove(names.GetCount() > 0 ? names.Get(0) : "fuzz");
}

void FuzzBezier(WDataStream& stream)
{
    WBezier curve;
    if (!curve.ReadFromStream(stream))
    {
        if (curve.GetNumPoints() != 0)
            __builtin_trap();
        return;
    }
    if (curve.GetNumPoints() < 0 || curve.GetNumPoints() > MAX_BEZIER_POINTS)
        __builtin_trap();
    float at[3];
    for (const float mu : {0.0f, 0.5f, 1.0f})
        curve.Evaluate(mu, at);
    CheckRoundTrip(curve);
    const float point[3] = {1.0f, 2.0f, 3.0f};
    curve.AddPointFront(point);
    if (curve.GetNumPoints() > MAX_BEZIER_POINTS)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t pick = data[0];
    const std::span<const uint8_t> rest(data + 1, size - 1);
    WDataStream stream(rest);
    // Item sizes 1 to 16 for a list that has one; 0 for a list that takes the stream's.
    const int itemSize = (pick >> 3) % 17;
    switch (pick & 7)
    {
    case 0:
        FuzzStdList(stream, 0);
        break;
    case 1:
        FuzzStdList(stream, itemSize);
        break;
    case 2:
        FuzzStringList(stream);
        break;
    case 3:
        FuzzIdStringStream(stream);
        break;
    case 4:
        FuzzIdStringBlock(rest, (pick & 0x80) != 0);
        break;
    case 5:
        FuzzMapping(stream);
        break;
    case 6:
        FuzzBezier(stream);
        break;
    default:
        FuzzBezier(stream);
        FuzzStdList(stream, itemSize);
        FuzzStringList(stream);
        FuzzMapping(stream);
        FuzzIdStringStream(stream);
        break;
    }
    if (stream.Tell() > stream.GetSize())
        __builtin_trap();
    return 0;
}
