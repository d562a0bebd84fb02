/*
 * Keeps ids and strings as two parallel sequences, where index i names the same pair in both and
 * mNumStrings matches their lengths. Additions from callers, other lists, blocks and streams all
 * go through AddPair, which applies the flag rules before storing anything. Both readers install
 * the flag word first, so they may end with fewer pairs than the data counts. Both writers narrow
 * through NarrowAt, so a wide list is read back as a narrow one.
 */
#include "corvalib/Utils/WIDStringList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace
{
// Swapping twice restores the value, so writing and reading share this helper.
uint32_t MaybeSwap(uint32_t value, bool byteSwap)
{
    return byteSwap ? __builtin_bswap32(value) : value;
}

void PutU32(uint8_t* at, uint32_t value, bool byteSwap)
{
    value = MaybeSwap(value, byteSwap);
    // Strings of any length precede later ids, so this address may be unaligned; copying bytes
    // works at any offset.
    std::memcpy(at, &value, sizeof(value));
}

uint32_t GetU32(const uint8_t* at, bool byteSwap)
{
    return MaybeSwap(BytesReadU32(at), byteSwap);
}

constexpr const char* kMixingText = "Mixing unicode and ASCII strings within a single stringlist";
constexpr const char* kInvalidIndexText = "index < mNumStrings && \"Invalid Index.\"";
} // namespace

bool WIDStringList::AcceptsId(int32_t id) const
{
    if ((mFlags & kUniqueIds) && HasID(id))
        return false;
    // The second pair may still bring a different id: after ids 5 and 7, only 5 is accepted.
    if ((mFlags & kFirstIdOnly) && mNumStrings >= 2 && id != mIds[0])
        return false;
    // An empty list knows no id, so with this flag set it accepts no first pair.
    if ((mFlags & kKnownIdsOnly) && !HasID(id))
        return false;
    return true;
}

template <typename Char>
uint32_t WIDStringList::AddPair(int32_t id, const Char* text)
{
    constexpr bool kWide = std::is_same_v<Char, char16_t>;
    if (mNumStrings == 0)
        mStrings.SetUnicode(kWide);
    else
        WASSERT_TEXT(mStrings.GetUnicode() == kWide, kMixingText);
    if (!AcceptsId(id))
        return mNumStrings;
    // The id is stored only when the string list has grown, so a string it did not take cannot
    // shift later ids away from their strings.
    const uint32_t before = mStrings.GetCount();
    mStrings.Add(text);
    if (mStrings.GetCount() == before)
        return mNumStrings;
    mIds.push_back(id);
    return ++mNumStrings;
}

uint32_t WIDStringList::Add(int32_t id, const char* text)
{
    return AddPair(id, text);
}

uint32_t WIDStringList::Add(int32_t id, const char16_t* text)
{
    return AddPair(id, text);
}

uint32_t WIDStringList::AddAll(const WIDStringList& other)
{
    // Copying from itself would raise the loop's own limit with every accepted pair.
    if (&other == this)
        return mNumStrings;
    for (uint32_t i = 0; i < other.mNumStrings; ++i)
    {
        if (other.GetUnicode())
            Add(other.mIds[i], other.mStrings.GetWide(i));
        else
            Add(other.mIds[i], other.mStrings.Get(i));
    }
    return mNumStrings;
}

bool WIDStringList::CheckIndex(uint32_t index) const
{
    WASSERT_TEXT(index < mNumStrings, kInvalidIndexText);
    return index < mNumStrings;
}

int32_t WIDStringList::GetID(uint32_t index) const
{
    return CheckIndex(index) ? mIds[index] : 0;
}

const char* WIDStringList::GetString(uint32_t index) const
{
    return CheckIndex(index) ? mStrings.Get(index) : "";
}

const char16_t* WIDStringList::GetStringWide(uint32_t index) const
{
    return CheckIndex(index) ? mStrings.GetWide(index) : u"";
}

bool WIDStringList::HasID(int32_t id) const
{
    return std::find(mIds.begin(), mIds.end(), id) != mIds.end();
}

void WIDStringList::Clear()
{
    mIds.clear();
    mStrings.Clear();
    mNumStrings = 0;
}

std::string WIDStringList::NarrowAt(uint32_t index) const
{
    if (!mStrings.GetUnicode())
        return mStrings.Get(index);
    std::string narrow;
    // Units up to 0xFF keep their value as one byte: U+00E9 becomes byte E9, while U+20AC becomes
    // '?'.
    for (const char16_t* c = mStrings.GetWide(index); *c; ++c)
        narrow.push_back(*c <= 0xFF ? static_cast<char>(*c) : '?');
    return narrow;
}

uint8_t* WIDStringList::ToBlock(uint32_t& outSize, bool byteSwap) const
{
    outSize = 0;
    // Eight header bytes, then four for the id and one for the NUL beside each text: "ab" and "c"
    // give 8 + 7 + 6 = 21.
    size_t size = 8;
    for (uint32_t i = 0; i < mNumStrings; ++i)
        size += 5 + NarrowAt(i).size();
    uint8_t* block = static_cast<uint8_t*>(TrackedMalloc(size));
    if (!block)
        return nullptr;
    PutU32(block, mFlags, byteSwap);
    PutU32(block + 4, mNumStrings, byteSwap);
    size_t at = 8;
    for (uint32_t i = 0; i < mNumStrings; ++i)
    {
        const std::string text = NarrowAt(i);
        PutU32(block + at, static_cast<uint32_t>(mIds[i]), byteSwap);
        std::memcpy(block + at + 4, text.c_str(), text.size() + 1);
        at += 5 + text.size();
    }
    outSize = static_cast<uint32_t>(size);
    return block;
}

bool WIDStringList::FromBlock(const uint8_t* data, uint32_t size, uint32_t& outConsumed,
                              bool byteSwap)
{
    outConsumed = 0;
    WASSERT_TEXT(data != nullptr, "data != NULL");
    if (!data || size < 8)
    {
        LogMessage("WIDStringList: block of %u bytes is too short\n", size);
        return false;
    }
    const uint32_t flags = GetU32(data, byteSwap);
    const uint32_t count = GetU32(data + 4, byteSwap);
    uint32_t end = 8;
    // Walks every pair before Clear, so a refused block costs the list nothing. A pair needs more
    // than four bytes, its id and at least a NUL. Since the NUL is found inside the block, end
    // never passes size and size - end cannot wrap.
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* nul = size - end > 4 ? std::memchr(data + end + 4, 0, size - end - 4) : nullptr;
        if (!nul)
        {
            LogMessage("WIDStringList: block of %u bytes does not hold %u pairs\n", size, count);
            return false;
        }
        end = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - data) + 1;
    }

    Clear();
    mFlags = flags;
    // The walk above has proved a NUL for each string, so strlen stays inside the block. The
    // offset moves on even when Add refuses a pair, which keeps later pairs in step.
    for (uint32_t at = 8, i = 0; i < count; ++i)
    {
        const char* text = reinterpret_cast<const char*>(data + at + 4);
        Add(static_cast<int32_t>(GetU32(data + at, byteSwap)), text);
        at += 5 + static_cast<uint32_t>(std::strlen(text));
    }
    outConsumed = end;
    return true;
}

void WIDStringList::WriteToStream(WDataStream& stream) const
{
    stream.WriteU32(mFlags);
    stream.WriteU32(mNumStrings);
    for (uint32_t i = 0; i < mNumStrings; ++i)
    {
        stream.WriteU32(static_cast<uint32_t>(mIds[i]));
        stream.WriteString(NarrowAt(i).c_str());
    }
}

bool WIDStringList::ReadFromStream(WDataStream& stream)
{
    uint32_t flags = 0;
    uint32_t count = 0;
    // Both header words are read before Clear, so a stream that ends here leaves the list as it
    // was.
    if (!stream.ReadU32(flags) || !stream.ReadU32(count))
        return false;
    Clear();
    mFlags = flags;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t id = 0;
        std::string_view text;
        if (!stream.ReadU32(id) || !stream.ReadString(text))
            return false;
        // The stream checked the terminator, so the view's data is a C string.
        Add(static_cast<int32_t>(id), text.data());
    }
    return true;
}
