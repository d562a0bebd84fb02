/*
 * Keeps fixed-size items side by side in one heap block and moves them with raw byte copies.
 * Adding and inserting first make sure a block exists, then make room through Reserve, and only
 * then touch the items; indexed access goes through bounds checks first. Growing can move the
 * block, so item addresses do not survive it. Releasing the block keeps the item size and
 * callback, which lets a later add allocate afresh. Loading from a stream checks the header
 * against fixed limits before it replaces the contents.
 */
#include "corvalib/Utils/WStdList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>

namespace
{
// Bound on what a stream may make us allocate; our own lists stay far below it.
constexpr uint64_t kMaxStreamArrayBytes = 64u << 20;
// An empty list read from a stream still allocates kGrowBy items at its first Add.
constexpr uint64_t kMaxStreamItemBytes = kMaxStreamArrayBytes / WStdList::kGrowBy;
} // namespace

WStdList::WStdList(int itemSize, ItemFn itemCallback)
{
    Init(itemSize);
    // Set after Init, which clears the callback.
    mItemCallback = itemCallback;
}

WStdList::~WStdList()
{
    // Must come before the array is freed, because the callback receives pointers into it.
    RunCallbackOverItems();
    FreeArray();
}

void WStdList::Init(int itemSize)
{
    WASSERT_TEXT(mItems == nullptr, "mItems == NULL");
    WASSERT_TEXT(itemSize > 0, "mItemSize > 0");
    if (mItems != nullptr || itemSize <= 0)
        return;
    mItemSize = itemSize;
    mItemCount = 0;
    mItemSpaceCount = 0;
    // Callers that want to keep a callback have to set it again afterwards, as the constructor and
    // PrepareArray do.
    mItemCallback = nullptr;
    mItems = static_cast<uint8_t*>(TrackedCalloc(kGrowBy, static_cast<size_t>(itemSize)));
    // After a failed allocation the capacity stays 0 but the item size is kept, so the next add
    // can try again through PrepareArray.
    if (mItems)
        mItemSpaceCount = kGrowBy;
}

// Each broken condition logs its own assertion, and the result then lets the caller back out
// instead of touching memory.
bool WStdList::IsValidIndex(int index) const
{
    WASSERT_TEXT(mItems != nullptr, "mItems != NULL");
    WASSERT_TEXT(index >= 0, "iIndex >= 0");
    WASSERT_TEXT(index < mItemCount, "iIndex < mItemCount");
    return mItems != nullptr && index >= 0 && index < mItemCount;
}

// Gives a list without an array a new one: after Compact on an empty list, after reading a list of
// capacity 0, or after an earlier allocation failure. It fails when no item size was ever set.
bool WStdList::PrepareArray()
{
    if (mItems)
        return true;
    WASSERT_TEXT(mItemSize > 0, "mItemSize > 0");
    WASSERT_TEXT(mItemCount == 0, "mItemCount == 0");
    if (mItemSize <= 0)
        return false;
    // Init resets the callback, so it is carried across the call.
    const ItemFn callback = mItemCallback;
    Init(mItemSize);
    mItemCallback = callback;
    return mItems != nullptr;
}

// Room for `count` items, growing to `capacity` when needed.
bool WStdList::MakeRoomFor(int count, int capacity)
{
    if (count > kMaxItems)
        return false;
    // The wanted capacity is clamped, not refused: a list of capacity 32755 asking for 10 more
    // gets 32760, as long as count itself fits.
    if (count > mItemSpaceCount)
        Reserve(std::min(std::max(capacity, count), kMaxItems), false);
    // Reserve reports no result and leaves the capacity as it was when allocation fails, so
    // success is read from the capacity.
    return count <= mItemSpaceCount;
}

// Covers the items in use, not the spare slots behind them.
void WStdList::RunCallbackOverItems()
{
    if (!mItemCallback || !mItems)
        return;
    for (int i = 0; i < mItemCount; ++i)
        mItemCallback(At(i));
}

// Leaves the item size and callback in place and does not run the callback; callers that need it
// run it first.
void WStdList::FreeArray()
{
    TrackedFree(mItems);
    mItems = nullptr;
    mItemCount = 0;
    mItemSpaceCount = 0;
}

// The field order must match ReadFromStream. Items go out as they lie in memory, so pointers
// inside them are written as bare addresses.
void WStdList::WriteToStream(WDataStream& stream) const
{
    stream.WriteBoundary();
    stream.WriteU32(static_cast<uint32_t>(mItemCount));
    stream.WriteU32(static_cast<uint32_t>(mItemSize));
    stream.WriteU32(static_cast<uint32_t>(mItemSpaceCount));
    if (mItemCount > 0)
        stream.WriteBytes(mItems, static_cast<uint32_t>(mItemCount * mItemSize));
    stream.WriteBoundary();
}

bool WStdList::ReadFromStream(WDataStream& stream)
{
    stream.ReadBoundary();
    uint32_t count = 0;
    uint32_t itemSize = 0;
    uint32_t capacity = 0;
    if (!stream.ReadU32(count) || !stream.ReadU32(itemSize) || !stream.ReadU32(capacity))
        return false;
    // A list whose item size is still 0 accepts the stream's size, within the limit; otherwise the
    // two must be equal.
    const bool sizeOk = itemSize > 0 && itemSize <= kMaxStreamItemBytes &&
                        (mItemSize == 0 || itemSize == uint32_t(mItemSize));
    // The values are unsigned, so a negative number stored in the stream shows up as a huge one
    // and is refused. Passing this check also makes the later casts to int lossless.
    const bool countOk = count <= capacity && capacity <= uint32_t(kMaxItems);
    // The products are formed in 64 bits so they cannot wrap. Capacity 32760 with items of 4096
    // bytes passes both checks above but needs about 134 million bytes, over the limit of about 67
    // million.
    if (!sizeOk || !countOk || uint64_t{capacity} * itemSize > kMaxStreamArrayBytes ||
        uint64_t{count} * itemSize > stream.GetRemaining())
    {
        LogMessage("WStdList: refused stream list (count %u, item size %u, capacity %u)\n", count,
                   itemSize, capacity);
        return false;
    }

    // The new array is allocated and filled before the old one is released, so a failed allocation
    // leaves the list as it was.
    uint8_t* items = nullptr;
    if (capacity > 0)
    {
        items = static_cast<uint8_t*>(TrackedCalloc(capacity, itemSize));
        if (!items)
            return false;
    }
    if (count > 0)
        stream.ReadBytes(items, count * itemSize);
    FreeArray();
    mItems = items;
    mItemSize = static_cast<int>(itemSize);
    mItemCount = static_cast<int>(count);
    mItemSpaceCount = static_cast<int>(capacity);
    stream.ReadBoundary();
    return true;
}

void WStdList::CopyFrom(const WStdList& other)
{
    if (&other == this)
        return;
    // Runs while the old items are still in memory and before this list's callback is replaced.
    RunCallbackOverItems();
    FreeArray();
    mItemSize = other.mItemSize;
    mItemCallback = other.mItemCallback;
    // With nothing to copy, this list ends up empty but has taken the other's item size and
    // callback.
    if (!other.mItems || other.mItemSpaceCount == 0)
        return;
    const size_t bytes = static_cast<size_t>(other.mItemSpaceCount) * other.mItemSize;
    mItems = static_cast<uint8_t*>(TrackedMalloc(bytes));
    if (!mItems)
        return;
    // Copies bytes, spare slots included. Pointer items are then shared by both lists, and so is
    // the callback that runs on them.
    std::memcpy(mItems, other.mItems, bytes);
    mItemCount = other.mItemCount;
    mItemSpaceCount = other.mItemSpaceCount;
}

// The item must not lie inside this list's own array, since growing may move that array before the
// copy is made.
int WStdList::Add(const void* item)
{
    if (!PrepareArray())
        return -1;
    if (!MakeRoomFor(mItemCount + 1, mItemSpaceCount + kGrowBy))
    {
        WASSERT_TEXT(false, "mItemSpaceCount < 32760");
        return -1;
    }
    ++mItemCount;
    std::memcpy(At(mItemCount - 1), item, mItemSize);
    return mItemCount - 1;
}

int WStdList::AddArray(const void* items, int count)
{
    if (!PrepareArray())
        return -1;
    // Room is made for the whole batch plus 10 spare slots: a full list of 10 taking 5 more grows
    // to 25. A batch that does not fit is refused as a whole.
    if (count < 0 || !MakeRoomFor(mItemCount + count, mItemSpaceCount + count + kGrowBy))
    {
        WASSERT_TEXT(false, "mItemSpaceCount - count < 32760");
        return -1;
    }
    if (count > 0)
        std::memcpy(At(mItemCount), items, static_cast<size_t>(count) * mItemSize);
    mItemCount += count;
    // With count 0 this is the index of the existing last item, or -1 for an empty list.
    return mItemCount - 1;
}

void WStdList::AddFirst(const void* item)
{
    InsertAt(0, item);
}

void WStdList::InsertAt(int index, const void* item)
{
    if (!PrepareArray())
        return;
    WASSERT_TEXT(index >= 0, "iIndex >= 0");
    WASSERT_TEXT(index <= mItemCount, "iIndex <= mItemCount");
    if (index < 0 || index > mItemCount)
        return;
    if (!MakeRoomFor(mItemCount + 1, mItemSpaceCount + kGrowBy))
    {
        WASSERT_TEXT(false, "mItemSpaceCount < 32760");
        return;
    }
    // Room was made first, so the last item has a slot to move into. The ranges overlap, hence
    // memmove; at index == count nothing moves.
    std::memmove(At(index + 1), At(index), static_cast<size_t>(mItemCount - index) * mItemSize);
    ++mItemCount;
    std::memcpy(At(index), item, mItemSize);
}

// Expects the list to be in the order given by the same function already. With a strict comparison
// a new item lands after its equals: 5 into 3 5 8 gets index 2.
int WStdList::InsertSorted(const void* item, BeforeFn before)
{
    WASSERT(before != nullptr);
    int index = 0;
    if (before)
    {
        while (index < mItemCount && !before(item, At(index)))
            ++index;
    }
    else
    {
        index = mItemCount;
    }
    // InsertAt returns nothing, so the change in count tells whether it succeeded.
    const int countBefore = mItemCount;
    InsertAt(index, item);
    return mItemCount > countBefore ? index : -1;
}

void WStdList::SetAt(int index, const void* item)
{
    if (IsValidIndex(index))
        std::memcpy(At(index), item, mItemSize);
}

void WStdList::ForEachInRange(int first, int last, ItemFn fn)
{
    WASSERT_TEXT(mItems != nullptr, "mItems != NULL");
    WASSERT_TEXT(first >= 0, "startIdx >= 0");
    WASSERT_TEXT(first < mItemCount, "startIdx < mItemCount");
    WASSERT_TEXT(last >= 0, "endIdx >= 0");
    WASSERT_TEXT(last < mItemCount, "endIdx < mItemCount");
    WASSERT_TEXT(last >= first, "endIdx >= startIdx");
    // An upper test on first is not needed: first <= last and last < count imply it.
    if (!mItems || !fn || first < 0 || last >= mItemCount || last < first)
        return;
    // The callback may not change the list; the count is re-read in case it shrank anyway.
    for (int i = first; i <= last && i < mItemCount; ++i)
        fn(At(i));
}

void WStdList::ForEach(ItemFn fn)
{
    // An empty list is skipped quietly here, without the range assertions.
    if (mItemCount > 0)
        ForEachInRange(0, mItemCount - 1, fn);
}

void WStdList::ForEachAfter(int index, ItemFn fn)
{
    // A negative index is clamped, so -1 visits the whole list.
    if (index + 1 < mItemCount)
        ForEachInRange(std::max(index + 1, 0), mItemCount - 1, fn);
}

void WStdList::ForEachBefore(int index, ItemFn fn)
{
    // An index past the end is clamped: 9 on a list of 4 visits items 0 to 3.
    if (index > 0)
        ForEachInRange(0, std::min(index, mItemCount) - 1, fn);
}

void WStdList::SetItemCallback(ItemFn fn)
{
    mItemCallback = fn;
}

// outItem must have room for one full item, because a bad index still writes that many zero bytes.
void WStdList::GetAt(int index, void* outItem) const
{
    if (IsValidIndex(index))
        std::memcpy(outItem, At(index), mItemSize);
    else if (mItemSize > 0)
        std::memset(outItem, 0, mItemSize);
}

bool WStdList::Find(const void* item, int* outIndex) const
{
    if (outIndex)
        *outIndex = -1;
    if (!mItems)
        return false;
    for (int i = 0; i < mItemCount; ++i)
    {
        // The comparison includes padding bytes, so records with padding match only if that
        // padding is equal too.
        if (std::memcmp(At(i), item, mItemSize) == 0)
        {
            if (outIndex)
                *outIndex = i;
            return true;
        }
    }
    return false;
}

bool WStdList::FindValue(uint64_t value, int* outIndex) const
{
    WASSERT(mItemSize == 4 || mItemSize == 8);
    if (!mItems || value == 0 || (mItemSize != 4 && mItemSize != 8))
        return false;
    for (int i = 0; i < mItemCount; ++i)
    {
        bool equal = false;
        if (mItemSize == 4)
        {
            uint32_t stored = 0;
            // Copied out instead of read through a cast pointer, which avoids alignment and
            // aliasing trouble.
            std::memcpy(&stored, At(i), sizeof(stored));
            equal = stored == static_cast<uint32_t>(value);
        }
        else
        {
            uint64_t stored = 0;
            std::memcpy(&stored, At(i), sizeof(stored));
            equal = stored == value;
        }
        if (equal)
        {
            if (outIndex)
                *outIndex = i;
            return true;
        }
    }
    return false;
}

bool WStdList::FindIf(const void* data, MatchFn match, int* outIndex) const
{
    WASSERT_TEXT(mItems != nullptr, "mItems != NULL");
    WASSERT_TEXT(data != nullptr, "inData != NULL");
    if (outIndex)
        *outIndex = -1;
    if (!mItems || !match)
        return false;
    for (int i = 0; i < mItemCount; ++i)
    {
        // A null data logs an assertion but is still handed to match.
        if (match(data, At(i)))
        {
            if (outIndex)
                *outIndex = i;
            return true;
        }
    }
    return false;
}

void* WStdList::GetItemAddress(int index)
{
    return IsValidIndex(index) ? At(index) : nullptr;
}

const void* WStdList::GetItemAddress(int index) const
{
    return IsValidIndex(index) ? At(index) : nullptr;
}

void WStdList::RemoveAt(int index)
{
    if (!IsValidIndex(index))
        return;
    // Closes the gap: removing index 1 of 5 moves three items down, and removing the last moves
    // none. The capacity stays, and the callback does not run.
    std::memmove(At(index), At(index + 1), static_cast<size_t>(mItemCount - index - 1) * mItemSize);
    --mItemCount;
}

bool WStdList::Remove(const void* item)
{
    int index = -1;
    if (!Find(item, &index))
        return false;
    RemoveAt(index);
    return true;
}

void WStdList::RemoveAll()
{
    // The old bytes remain in the slots until they are overwritten.
    mItemCount = 0;
}

void WStdList::RemoveAtFast(int index)
{
    if (!IsValidIndex(index))
        return;
    // The last item needs no copy, and memcpy must not be given overlapping ranges. Removing index
    // 1 from A B C D leaves A D C.
    if (index != mItemCount - 1)
        std::memcpy(At(index), At(mItemCount - 1), mItemSize);
    --mItemCount;
}

bool WStdList::RemoveFast(const void* item)
{
    int index = -1;
    if (!Find(item, &index))
        return false;
    RemoveAtFast(index);
    return true;
}

// Rotates bytes between item boundaries, so whole items shift. Equal indexes change nothing, and
// neither does Move(0, 1), as the item would land at destIndex - 1, where it already is.
void WStdList::Move(int index, int destIndex)
{
    WASSERT_TEXT(index >= 0, "iIndex >= 0");
    WASSERT_TEXT(index < mItemCount, "iIndex < mItemCount");
    WASSERT_TEXT(destIndex >= 0, "destIndex >= 0");
    WASSERT_TEXT(destIndex < mItemCount, "destIndex < mItemCount");
    if (!mItems || index < 0 || index >= mItemCount || destIndex < 0 || destIndex >= mItemCount)
        return;
    // Same result as inserting a copy at destIndex and removing the original, without needing
    // a free slot: the items in between shift by one and the item lands in the gap.
    if (destIndex <= index)
        std::rotate(At(destIndex), At(index), At(index + 1));
    else
        std::rotate(At(index), At(index + 1), At(destIndex));
}

void WStdList::Swap(int firstIndex, int secondIndex)
{
    if (!IsValidIndex(firstIndex) || !IsValidIndex(secondIndex) || firstIndex == secondIndex)
        return;
    // Exchanges byte by byte, so no temporary buffer of the item size is needed.
    std::swap_ranges(At(firstIndex), At(firstIndex) + mItemSize, At(secondIndex));
}

void WStdList::Reserve(int count, bool setCount)
{
    WASSERT_TEXT(mItems != nullptr, "mItems != NULL");
    if (mItemSize <= 0 || count < 0)
        return;
    if (count > kMaxItems)
    {
        WASSERT_TEXT(false, "mItemSpaceCount < 32760");
        count = kMaxItems;
    }
    // A smaller request never shrinks the array; that is left to Compact.
    if (mItemSpaceCount < count)
    {
        const size_t oldBytes = static_cast<size_t>(mItemSpaceCount) * mItemSize;
        const size_t newBytes = static_cast<size_t>(count) * mItemSize;
        uint8_t* grown = static_cast<uint8_t*>(TrackedRealloc(mItems, newBytes));
        if (!grown)
        {
            // When resizing fails the old block is still valid, so a separate allocation with a
            // copy is tried before giving up.
            grown = static_cast<uint8_t*>(TrackedMalloc(newBytes));
            if (grown)
            {
                if (oldBytes > 0)
                    std::memcpy(grown, mItems, oldBytes);
                TrackedFree(mItems);
            }
        }
        if (grown)
        {
            std::memset(grown + oldBytes, 0, newBytes - oldBytes);
            mItems = grown;
            mItemSpaceCount = count;
        }
    }
    // Slots added just now are zero, but slots freed by earlier removals still hold old bytes and
    // come back into use as they are. If growing from 10 to 25 failed, the count stops at 10.
    if (setCount)
        mItemCount = std::min(count, mItemSpaceCount);
}

void WStdList::Compact()
{
    WASSERT_TEXT(mItems != nullptr, "mItems != NULL");
    if (!mItems)
        return;
    // Avoids a resize to zero bytes; PrepareArray allocates again on the next add.
    if (mItemCount == 0)
    {
        FreeArray();
        return;
    }
    uint8_t* newItems = static_cast<uint8_t*>(
        TrackedRealloc(mItems, static_cast<size_t>(mItemCount) * mItemSize));
    WASSERT_TEXT(newItems != nullptr, "newItems != NULL");
    // A failed shrink costs only the unused space, as the old array and capacity stay in force.
    if (!newItems)
        return;
    mItems = newItems;
    mItemSpaceCount = mItemCount;
}

bool IsPowerOfTwo(int n)
{
    // n & (n - 1) clears the lowest set bit, leaving 0 when it was the only one: 8 & 7 is 0, while
    // 12 & 11 is 8.
    return n <= 1 || (n & (n - 1)) == 0;
}
