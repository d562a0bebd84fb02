/*
 * Keeps strings of one width back to back in a byte block, with a parallel table of their byte
 * offsets. Add and Find convert their text through WithStoredForm, which hands the ready bytes to
 * AddBytes or FindBytes. SetPacked and ReadFromStream clear the list first and set the counts only
 * after the input has passed its checks, so a refusal leaves it empty. The reserve methods signal
 * a failed allocation only by an unchanged capacity, which has to be compared before writing.
 */
#include "corvalib/Utils/WStringList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Far beyond any list of this program; keeps offsets and sizes well inside 32 bits.
constexpr uint64_t kMaxDataBytes = 1u << 30;

size_t WideLength(const char16_t* text)
{
    return std::char_traits<char16_t>::length(text);
}

std::u16string Widen(const char* text)
{
    std::u16string wide;
    // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9
    // where char is signed.
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

std::string Narrow(const char16_t* text)
{
    std::string narrow;
    // One character per unit keeps the length equal, which SetStringsOf relies on for its total; a
    // surrogate pair becomes two '?'.
    for (const char16_t* c = text; *c; ++c)
        narrow.push_back(*c <= 0xFF ? static_cast<char>(*c) : '?');
    return narrow;
}

// Byte length, terminator included, of the string at `offset`, or 0 when no terminator lies
// inside the `used` bytes.
uint32_t TerminatedSize(const uint8_t* data, uint32_t offset, uint32_t used, bool unicode)
{
    if (!unicode)
    {
        const void* end = std::memchr(data + offset, 0, used - offset);
        return end ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (data + offset)) + 1
                   : 0;
    }
    // Stepping by whole units keeps zero bytes of two neighbouring units from passing as a
    // terminator. Bytes 41 00 00 00 match at 2 and give 2 - 0 + 2 = 4.
    for (uint32_t at = offset; at + 1 < used; at += 2)
    {
        if (data[at] == 0 && data[at + 1] == 0)
            return at - offset + 2;
    }
    return 0;
}

// Calls `use(bytes, size)` with the text as the list stores it: in the list's width, terminator
// included. A null text counts as empty.
template <typename Use>
auto WithStoredForm(const char* text, bool unicode, Use use)
{
    if (!text)
        text = "";
    if (unicode)
    {
        // The converted string dies on return, so use must not keep the pointer. "ab" passes on (2
        // + 1) * 2 = 6 bytes.
        const std::u16string wide = Widen(text);
        return use(wide.c_str(), static_cast<uint32_t>((wide.size() + 1) * 2));
    }
    return use(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

template <typename Use>
auto WithStoredForm(const char16_t* text, bool unicode, Use use)
{
    if (!text)
        text = u"";
    if (!unicode)
    {
        const std::string narrow = Narrow(text);
        return use(narrow.c_str(), static_cast<uint32_t>(narrow.size() + 1));
    }
    return use(text, static_cast<uint32_t>((WideLength(text) + 1) * 2));
}
} // namespace

WStringList::~WStringList()
{
    Clear();
}

void WStringList::Clear()
{
    TrackedFree(mOffsets);
    TrackedFree(mData);
    mOffsets = nullptr;
    mData = nullptr;
    mCount = 0;
    mCountCapacity = 0;
    mDataUsed = 0;
    mDataCapacity = 0;
}

// Can grow or shrink the offset table. Zero on an empty list frees it; a failed allocation keeps
// the old table and capacity.
void WStringList::ReserveCount(uint32_t count)
{
    WASSERT_TEXT(mCount <= mCountCapacity, "mCount <= mCountCapacity");
    count = std::max(count, mCount);
    if (count == mCountCapacity)
        return;
    uint32_t* offsets = nullptr;
    if (count > 0)
    {
        offsets = static_cast<uint32_t*>(TrackedMalloc(size_t{count} * sizeof(uint32_t)));
        if (!offsets)
            return;
        if (mCount > 0)
            std::memcpy(offsets, mOffsets, size_t{mCount} * sizeof(uint32_t));
    }
    TrackedFree(mOffsets);
    mOffsets = offsets;
    mCountCapacity = count;
}

void WStringList::ReserveData(uint32_t bytes)
{
    WASSERT_TEXT(mDataUsed <= mDataCapacity, "mDataUsed <= mDataCapacity");
    // Requests at or below the used size are ignored, so stored text is never cut. With 10 used of
    // 64, asking for 16 shrinks the block and asking for 10 does nothing.
    if (bytes <= mDataUsed || bytes == mDataCapacity)
        return;
    uint8_t* data = static_cast<uint8_t*>(TrackedMalloc(bytes));
    if (!data)
        return;
    if (mDataUsed > 0)
        std::memcpy(data, mData, mDataUsed);
    TrackedFree(mData);
    mData = data;
    mDataCapacity = bytes;
}

const char* WStringList::Get(uint32_t index) const
{
    WASSERT_TEXT(index < mCount, "index < mCount");
    if (index >= mCount)
        return "";
    return reinterpret_cast<const char*>(mData + mOffsets[index]);
}

const char16_t* WStringList::GetWide(uint32_t index) const
{
    WASSERT_TEXT(index < mCount, "index < mCount");
    WASSERT_TEXT(mUnicode, "GetUnicode()");
    // A narrow list is refused because its offsets may be odd and its terminators are only one
    // byte long.
    if (index >= mCount || !mUnicode)
        return u"";
    // Every string of a wide list has an even size, so each offset keeps 2-byte alignment.
    return reinterpret_cast<const char16_t*>(mData + mOffsets[index]);
}

template <typename Char>
void WStringList::SetStringsOf(uint32_t count, const Char* const* strings)
{
    Clear();
    // Narrowing and widening keep the character count, so the stored size follows the length.
    uint64_t total = 0;
    // Summing first lets both blocks be allocated once, and 64 bits keep the limit check exact.
    // "ab" and null in a wide list need 3 * 2 + 1 * 2 = 8.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t characters = strings[i] ? std::char_traits<Char>::length(strings[i]) + 1 : 1;
        total += mUnicode ? characters * 2 : characters;
    }
    if (total > kMaxDataBytes)
        return;
    ReserveCount(count);
    ReserveData(static_cast<uint32_t>(total));
    for (uint32_t i = 0; i < count; ++i)
        Add(strings[i]);
    WASSERT_TEXT(mDataUsed == total, "iData == totalLength");
}

void WStringList::SetStrings(uint32_t count, const char* const* strings)
{
    SetStringsOf(count, strings);
}

void WStringList::SetStrings(uint32_t count, const char16_t* const* strings)
{
    SetStringsOf(count, strings);
}

// Measures every string before storing anything, then copies and measures again to fill the
// offsets. Narrow "ab" and "c" in 5 bytes have sizes 3 and 2 and offsets 0 and 3; a count of 3
// fails because used has reached blockSize. Bytes after the last counted string are ignored.
bool WStringList::SetPacked(uint32_t count, const void* block, uint32_t blockSize)
{
    Clear();
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    if (!bytes && count > 0)
        return false;
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t size = used < blockSize ? TerminatedSize(bytes, used, blockSize, mUnicode) : 0;
        if (size == 0)
        {
            LogMessage("WStringList: packed block of %u bytes does not hold %u strings\n",
                       blockSize, count);
            return false;
        }
        used += size;
    }
    ReserveCount(count);
    ReserveData(used);
    if (mCountCapacity < count || mDataCapacity < used)
    {
        Clear();
        return false;
    }
    if (used > 0)
        std::memcpy(mData, bytes, used);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        mOffsets[i] = offset;
        offset += TerminatedSize(mData, offset, used, mUnicode);
    }
    mCount = count;
    mDataUsed = used;
    return true;
}

// Takes bytes already in the list's form. A refusal returns the unchanged mCount, so the caller
// can tell by GetCount not having grown. The bytes must lie outside mData, because growing frees
// the old block before the copy.
uint32_t WStringList::AddBytes(const void* bytes, uint32_t size)
{
    if (mDataUsed + uint64_t{size} > kMaxDataBytes)
    {
        LogMessage("WStringList: string list is full\n");
        return mCount;
    }
    // Doubling keeps repeated appends cheap; the second operand covers an empty list and large
    // strings. With 6 used of 8, adding 5 reserves max(16, 11) = 16.
    if (mDataUsed + size > mDataCapacity)
        ReserveData(std::max(2 * mDataCapacity, mDataUsed + size));
    if (mCount == mCountCapacity)
        ReserveCount(std::max(2 * mCountCapacity, mCount + 1));
    if (mDataUsed + size > mDataCapacity || mCount == mCountCapacity)
        return mCount;
    mOffsets[mCount] = mDataUsed;
    std::memcpy(mData + mDataUsed, bytes, size);
    mDataUsed += size;
    return mCount++;
}

uint32_t WStringList::Add(const char* text)
{
    return WithStoredForm(text, mUnicode, [this](const void* bytes, uint32_t size) { return AddBytes(bytes, size); });
}

uint32_t WStringList::Add(const char16_t* text)
{
    return WithStoredForm(text, mUnicode, [this](const void* bytes, uint32_t size) { return AddBytes(bytes, size); });
}

// Scans in list order. Sizes include the terminator, so narrow "ab" (3) never matches "abc" (4),
// and equal sizes keep memcmp inside both strings.
int WStringList::FindBytes(const void* bytes, uint32_t size) const
{
    for (uint32_t i = 0; i < mCount; ++i)
    {
        const uint32_t offset = mOffsets[i];
        if (TerminatedSize(mData, offset, mDataUsed, mUnicode) == size &&
            std::memcmp(mData + offset, bytes, size) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int WStringList::Find(const char* text) const
{
    return WithStoredForm(text, mUnicode, [this](const void* bytes, uint32_t size) { return FindBytes(bytes, size); });
}

int WStringList::Find(const char16_t* text) const
{
    return WithStoredForm(text, mUnicode, [this](const void* bytes, uint32_t size) { return FindBytes(bytes, size); });
}

void WStringList::SetUnicode(bool unicode)
{
    if (unicode == mUnicode)
        return;
    // Reading the stored bytes in the other form could run past their terminators.
    WASSERT_TEXT(mCount == 0, "mCount == 0");
    if (mCount == 0)
        mUnicode = unicode;
}

// Works on arguments because ReadFromStream calls it before setting mCount, mDataUsed and
// mUnicode. Offsets need not ascend or differ; each must only reach a terminator within the used
// bytes.
bool WStringList::Validate(const uint32_t* offsets, uint32_t count, const uint8_t* data,
                           uint32_t used, bool unicode) const
{
    if (unicode && used % 2 != 0)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = offsets[i];
        // The range test must come first, since TerminatedSize subtracts the offset from used;
        // even offsets preserve the alignment GetWide needs.
        if (offset >= used || (unicode && offset % 2 != 0) ||
            TerminatedSize(data, offset, used, unicode) == 0)
            return false;
    }
    return true;
}

void WStringList::WriteToStream(WDataStream& stream) const
{
    stream.WriteBoundary();
    stream.WriteU32(mCount);
    stream.WriteU32(mDataUsed);
    if (mCount > 0)
        stream.WriteBytes(mOffsets, mCount * static_cast<uint32_t>(sizeof(uint32_t)));
    if (mDataUsed > 0)
        stream.WriteBytes(mData, mDataUsed);
    stream.WriteU8(mUnicode ? 1 : 0);
    stream.WriteBoundary();
}

bool WStringList::ReadFromStream(WDataStream& stream)
{
    Clear();
    stream.ReadBoundary();
    uint32_t count = 0;
    uint32_t used = 0;
    if (!stream.ReadU32(count) || !stream.ReadU32(used))
        return false;
    // Tests the claimed sizes before allocating; the + 1 is the flag byte. Two strings in 5 bytes
    // need 2 * 4 + 5 + 1 = 14 remaining. Even an empty string has a terminator, so strings without
    // data are refused.
    if (uint64_t{count} * sizeof(uint32_t) + used + 1 > stream.GetRemaining() ||
        used > kMaxDataBytes || (count > 0 && used == 0))
    {
        LogMessage("WStringList: refused stream list (%u strings, %u bytes)\n", count, used);
        return false;
    }
    ReserveCount(count);
    ReserveData(used);
    if (mCountCapacity < count || mDataCapacity < used)
    {
        Clear();
        return false;
    }
    uint8_t unicode = 0;
    stream.ReadBytes(mOffsets, count * static_cast<uint32_t>(sizeof(uint32_t)));
    stream.ReadBytes(mData, used);
    stream.ReadU8(unicode);
    if (!Validate(mOffsets, count, mData, used, unicode != 0))
    {
        LogMessage("WStringList: refused stream list with a string outside its data\n");
        Clear();
        return false;
    }
    // Set only after validation, so a refused read also keeps the previous unicode flag.
    mCount = count;
    mDataUsed = used;
    mUnicode = unicode != 0;
    stream.ReadBoundary();
    return true;
}
