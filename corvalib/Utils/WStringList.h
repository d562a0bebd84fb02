#pragma once
// A packed list of narrow or wide strings: every string, with its terminator, back to back in
// one data block, plus the byte offset of each string in that block. All strings of a list
// have one form, chosen by the unicode flag while the list is empty; a string given in the
// other form is converted on the way in (widened byte by byte, or narrowed with every unit
// above 0xFF as '?').
// Main thread only.

#include "corvalib/Utils/WStreamable.h"

#include <cstdint>

class WStringList : public WStreamable
{
public:
    WStringList() = default;
    WStringList(const WStringList&) = delete;
    WStringList& operator=(const WStringList&) = delete;
    ~WStringList() override;

    // Layout: boundary; count and bytes used (32 bits each); one 32-bit byte offset into the
    // data block per string; the data block; the unicode flag (1 byte); boundary.
    // A read whose offsets, terminators or sizes do not fit is refused and leaves the list
    // empty.
    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

    // Empties the list and releases its memory; the unicode flag stays.
    void Clear();
    // Room for count strings (raised to the current count).
    void ReserveCount(uint32_t count);
    // A data block of exactly `bytes` bytes when that is more than the bytes used.
    void ReserveData(uint32_t bytes);

    // Pointers stay valid until the list changes. An index at or past the count gives "".
    const char* Get(uint32_t index) const;
    // Also "" on a narrow list.
    const char16_t* GetWide(uint32_t index) const;

    // Replace the contents with count strings (null entries count as empty).
    void SetStrings(uint32_t count, const char* const* strings);
    void SetStrings(uint32_t count, const char16_t* const* strings);
    // Replaces the contents with count terminated strings stored back to back in block, in
    // the list's form. Refused (list left empty) when they do not fit in blockSize bytes.
    bool SetPacked(uint32_t count, const void* block, uint32_t blockSize);

    // Appends a copy (null adds an empty string); returns its index.
    uint32_t Add(const char* text);
    uint32_t Add(const char16_t* text);
    // Index of the first exactly equal string (case-sensitive, null as empty), or -1.
    int Find(const char* text) const;
    int Find(const char16_t* text) const;

    uint32_t GetCount() const { return mCount; }
    uint32_t GetDataUsed() const { return mDataUsed; }
    bool GetUnicode() const { return mUnicode; }
    // Refused (logged assertion) when it would change the form of a non-empty list.
    void SetUnicode(bool unicode);

private:
    // Both SetStrings forms; Char is char or char16_t.
    template <typename Char>
    void SetStringsOf(uint32_t count, const Char* const* strings);
    uint32_t AddBytes(const void* bytes, uint32_t size);
    int FindBytes(const void* bytes, uint32_t size) const;
    bool Validate(const uint32_t* offsets, uint32_t count, const uint8_t* data, uint32_t used,
                  bool unicode) const;

    bool mUnicode = false;
    uint32_t* mOffsets = nullptr;  // byte offset of each string in mData
    uint8_t* mData = nullptr;      // the strings with terminators
    uint32_t mCount = 0;
    uint32_t mCountCapacity = 0;
    uint32_t mDataUsed = 0;
    uint32_t mDataCapacity = 0;
};
