#pragma once
// Builds relocatable data files (.slb), the format WSlkLoad reads: records laid out in one data
// block, pointer fields noted as they are set, and the patch trailer (version 1 or 2) that lists
// them. The first record added is the root, at offset 0.
//
// A pointer field is a 4-byte slot inside a record (RelPtr<T> in the reader's layout). In the file
// it holds the offset of its target from the start of the file; fields never set stay 0 (null)
// and are not listed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class SlbWriter
{
public:
    // Reserves `size` zeroed bytes at the next multiple of `alignment` (a power of two, at most
    // 16) and returns their offset.
    uint32_t AddRecord(size_t size, size_t alignment = 4);
    // A record with the bytes of `value` (a plain layout struct whose pointer fields are 0).
    template <typename T>
    uint32_t AddCopy(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain bytes");
        const uint32_t offset = AddRecord(sizeof(T), alignof(T) < 4 ? 4 : alignof(T));
        Write(offset, &value, sizeof(T));
        return offset;
    }
    // A NUL-terminated copy of the text (1-aligned) / of a UTF-16 text (2-aligned).
    uint32_t AddString(std::string_view text);
    uint32_t AddWideString(std::u16string_view text);
    uint32_t AddBytes(std::span<const uint8_t> bytes, size_t alignment = 4);

    // Overwrites bytes that were added; false (nothing written) when they do not lie inside.
    bool Write(uint32_t offset, const void* data, size_t size);
    template <typename T>
    bool WriteValue(uint32_t offset, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Write(offset, &value, sizeof(T));
    }

    // Makes the 4-byte field at `slot` point at `target`. False for a slot that is not 4-aligned,
    // does not lie inside the data or equals the target. Targets are checked by Finish (they may
    // lie in records added later). Setting a slot again replaces its target.
    bool SetPointer(uint32_t slot, uint32_t target);

    size_t GetSize() const { return mData.size(); }
    int GetPointerCount() const { return static_cast<int>(mPointers.size()); }

    // The file: the data padded to 4 bytes, the pairs, (version 2: one zero word), the count, the
    // version and the magic 0x00C0FFEE. Empty (with a log line) when a target lies outside the data
    // or there are more than 32,767 pointers.
    std::vector<uint8_t> Finish(int version = 2) const;
    bool Save(const std::string& path, int version = 2) const;

private:
    std::vector<uint8_t> mData;
    // Slot to target. The trailer lists them by slot: the loader patches a piece of the file as
    // soon as it is read, and pairs in slot order never wait for a later piece.
    std::map<uint32_t, uint32_t> mPointers;
};

// The root most list files start with, {s32 count, pointer to the records}, then `count` zeroed
// records of `recordSize` bytes; returns the records' offset (none added, and 0, for no records).
uint32_t SlbAddCountedRecords(SlbWriter& writer, size_t count, size_t recordSize);

// Points the pointer field at `slot` of a finished file at `target` instead, in the trailer and in
// the field, with no check of the target: tests make faulty files with it. False when the trailer
// lists no field at `slot`.
bool SlbRetarget(std::vector<uint8_t>& file, uint32_t slot, uint32_t target);
