#pragma once
// A by-value array of fixed-size items. Items are plain bytes: they are copied with memory
// copies and compared byte for byte, so the list suits pointers and plain records. A list of
// pointers owns nothing unless its item callback frees them.
//
// Capacity starts at 10 items, grows by 10 when an add finds the list full, and never passes
// kMaxItems; an add that would pass it is refused (logged assertion, result -1).
// Index and state violations are logged assertions; the operation then does nothing (a read
// zero-fills its output), so nothing outside the array is ever read or written.
// Main thread only.

#include "corvalib/Utils/WStreamable.h"

#include <cstddef>
#include <cstdint>

class WStdList : public WStreamable
{
public:
    using ItemFn = void (*)(void* item);
    // True when newItem belongs before listedItem.
    using BeforeFn = bool (*)(const void* newItem, const void* listedItem);
    using MatchFn = bool (*)(const void* data, const void* item);

    static constexpr int kMaxItems = 32760;
    static constexpr int kGrowBy = 10;

    // No item size yet: Init sets it, or the first Add, AddArray or InsertAt needs it set.
    WStdList() = default;
    // Calls Init (room for 10 items); the callback runs over the items on destruction and on
    // CopyFrom only.
    explicit WStdList(int itemSize, ItemFn itemCallback = nullptr);
    WStdList(const WStdList&) = delete;
    WStdList& operator=(const WStdList&) = delete;
    ~WStdList() override;

    // Sets the item size once and allocates room for 10 items; refused when an array exists.
    void Init(int itemSize);

    // Layout: boundary; count, item size, capacity (32 bits each); the count's items as raw
    // bytes; boundary. Reading frees the array without running the callback. A stream whose
    // item size differs from this list's, whose count exceeds its capacity or kMaxItems, or
    // that is short, is refused and leaves the list unchanged.
    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

    // Runs this list's callback over its items, then takes the other list's item size,
    // count, capacity, bytes and callback.
    virtual void CopyFrom(const WStdList& other);
    // Each returns the index of the (last) item added, or -1 when refused.
    virtual int Add(const void* item);
    virtual int AddArray(const void* items, int count);
    virtual void AddFirst(const void* item);
    // 0 <= index <= count; later items move up by one.
    virtual void InsertAt(int index, const void* item);
    // Inserts before the first item for which before(item, listed) is true, else at the end.
    virtual int InsertSorted(const void* item, BeforeFn before);
    virtual void SetAt(int index, const void* item);
    // first..last inclusive.
    virtual void ForEachInRange(int first, int last, ItemFn fn);
    virtual void ForEach(ItemFn fn);
    virtual void ForEachAfter(int index, ItemFn fn);  // index + 1 to the end
    virtual void ForEachBefore(int index, ItemFn fn); // 0 to index - 1
    virtual void SetItemCallback(ItemFn fn);
    virtual void GetAt(int index, void* outItem) const;
    // The first item equal byte for byte; outIndex becomes -1 when none matches.
    virtual bool Find(const void* item, int* outIndex = nullptr) const;
    // For lists of 4- or 8-byte values (value cut to the item's width): the first equal one.
    // A value of 0 is never found; outIndex is left untouched when nothing matches.
    virtual bool FindValue(uint64_t value, int* outIndex = nullptr) const;
    // The first item for which match(data, item) is true; outIndex becomes -1 when none does.
    virtual bool FindIf(const void* data, MatchFn match, int* outIndex = nullptr) const;
    // Null for an index out of range. Valid until the list grows, shrinks or is read.
    virtual void* GetItemAddress(int index);
    const void* GetItemAddress(int index) const;
    // Keeps the order of the others.
    virtual void RemoveAt(int index);
    virtual bool Remove(const void* item);
    // Count 0; array, capacity and callback stay; the callback does not run.
    virtual void RemoveAll();
    // The last item moves into the hole.
    virtual void RemoveAtFast(int index);
    virtual bool RemoveFast(const void* item);
    // Both indexes below the count. The item goes to destIndex when destIndex <= index, else
    // to destIndex - 1: A B C D with Move(2, 0) is C A B D, with Move(0, 2) B A C D.
    virtual void Move(int index, int destIndex);
    virtual void Swap(int firstIndex, int secondIndex);
    // Grows the capacity to at least count items (new bytes zeroed); with setCount the count
    // becomes count (at most the capacity reached).
    virtual void Reserve(int count, bool setCount);
    // Shrinks the capacity to the count; an empty list releases its array.
    virtual void Compact();

    int GetCount() const { return mItemCount; }
    int GetItemSize() const { return mItemSize; }
    int GetCapacity() const { return mItemSpaceCount; }

private:
    bool IsValidIndex(int index) const;
    bool PrepareArray();
    bool MakeRoomFor(int count, int capacity);
    void RunCallbackOverItems();
    void FreeArray();
    uint8_t* At(int index) const { return mItems + static_cast<std::size_t>(index) * mItemSize; }

    int32_t mItemCount = 0;      // items in use
    int32_t mItemSize = 0;       // bytes per item, set once
    int32_t mItemSpaceCount = 0; // capacity in items
    uint8_t* mItems = nullptr;   // tracked allocation, null until first use
    ItemFn mItemCallback = nullptr;
};

// True when n <= 1 or n is a power of two.
bool IsPowerOfTwo(int n);
