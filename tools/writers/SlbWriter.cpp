/*
 * Collects records in one growing byte block and remembers which 4-byte fields are pointers. The
 * Add methods hand out offsets, which stay valid as the block grows, where addresses would not.
 * Write and SetPointer fill those places, and Finish appends the trailer to a copy, so the writer
 * itself is unchanged. The two free functions build a common root and alter a pointer in finished
 * bytes.
 */
#include "tools/writers/SlbWriter.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WSlkLoad.h"
#include "tools/writers/WriterFiles.h"

namespace
{
constexpr size_t kMaxPointers = 32767; // the count is a signed 16-bit field
} // namespace

uint32_t SlbWriter::AddRecord(size_t size, size_t alignment)
{
    // An alignment of 0, above 16 or with more than one bit set, such as 12, falls back to 4.
    if (alignment == 0 || alignment > 16 || (alignment & (alignment - 1)) != 0)
        alignment = 4;
    // Rounds the end up: with 13 bytes present and alignment 4 the record starts at 16, and the
    // resize zeroes the gap.
    const size_t offset = (mData.size() + alignment - 1) / alignment * alignment;
    mData.resize(offset + size, 0);
    return static_cast<uint32_t>(offset);
}

uint32_t SlbWriter::AddString(std::string_view text)
{
    const uint32_t offset = AddRecord(text.size() + 1, 1);
    Write(offset, text.data(), text.size());
    return offset;
}

uint32_t SlbWriter::AddWideString(std::u16string_view text)
{
    const uint32_t offset = AddRecord((text.size() + 1) * sizeof(char16_t), 2);
    Write(offset, text.data(), text.size() * sizeof(char16_t));
    return offset;
}

uint32_t SlbWriter::AddBytes(std::span<const uint8_t> bytes, size_t alignment)
{
    const uint32_t offset = AddRecord(bytes.size(), alignment);
    Write(offset, bytes.data(), bytes.size());
    return offset;
}

bool SlbWriter::Write(uint32_t offset, const void* data, size_t size)
{
    if (static_cast<size_t>(offset) + size > mData.size())
        return false;
    // An empty view may carry a null pointer, which memcpy must not get even for size 0.
    if (size > 0)
        std::memcpy(mData.data() + offset, data, size);
    return true;
}

bool SlbWriter::SetPointer(uint32_t slot, uint32_t target)
{
    if (slot % 4 != 0 || static_cast<size_t>(slot) + 4 > mData.size() || slot == target)
    {
        LogMessage("SlbWriter: pointer field at 0x%X (to 0x%X) is misplaced\n", slot, target);
        return false;
    }
    WriteValue(slot, target);
    mPointers[slot] = target;
    return true;
}

std::vector<uint8_t> SlbWriter::Finish(int version) const
{
    if (mPointers.size() > kMaxPointers)
    {
        LogMessage("SlbWriter: %zu pointer fields, more than a trailer can list\n", mPointers.size());
        return {};
    }
    std::vector<uint8_t> bytes = mData;
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    for (const auto& [slot, target] : mPointers)
    {
        // Compared with the unpadded size: with 13 data bytes, target 13 is refused though the
        // padding reaches 16. A zero-length record at the very end therefore cannot be a target.
        if (target >= mData.size())
        {
            LogMessage("SlbWriter: field at 0x%X points at 0x%X, past the data\n", slot, target);
            return {};
        }
        WriterPutU32(bytes, slot);
        WriterPutU32(bytes, target);
    }
    if (version == PATCH_TRAILER_VERSION)
        WriterPutU32(bytes, 0);
    WriterPutU16(bytes, static_cast<uint16_t>(mPointers.size()));
    WriterPutU16(bytes, static_cast<uint16_t>(version));
    WriterPutU32(bytes, PATCH_TRAILER_CODE);
    return bytes;
}

bool SlbWriter::Save(const std::string& path, int version) const
{
    const std::vector<uint8_t> bytes = Finish(version);
    return !bytes.empty() && WriterSaveBytes(path, bytes);
}

uint32_t SlbAddCountedRecords(SlbWriter& writer, size_t count, size_t recordSize)
{
    const uint32_t root = writer.AddRecord(8);
    writer.WriteValue(root, static_cast<int32_t>(count));
    // 0 cannot be mistaken for a records offset, since the root lies before the records.
    if (count == 0)
        return 0;
    const uint32_t records = writer.AddRecord(recordSize * count);
    writer.SetPointer(root + 4, records);
    return records;
}

bool SlbRetarget(std::vector<uint8_t>& file, uint32_t slot, uint32_t target)
{
    if (file.size() < 12)
        return false;
    uint16_t count = 0;
    uint16_t version = 0;
    std::memcpy(&count, file.data() + file.size() - 8, sizeof(count));
    std::memcpy(&version, file.data() + file.size() - 6, sizeof(version));
    // The pairs end where the trailer's fixed part begins. A 100-byte version 2 file with two
    // pairs has top 88, and its pairs fill bytes 72 to 87.
    const size_t top = file.size() - (version == PATCH_TRAILER_VERSION ? 12 : 8);
    const size_t pairs = 8 * static_cast<size_t>(count);
    if (top < pairs)
        return false;
    for (size_t at = top - pairs; at < top; at += 8)
    {
        uint32_t pairSlot = 0;
        std::memcpy(&pairSlot, file.data() + at, sizeof(pairSlot));
        if (pairSlot != slot)
            continue;
        std::memcpy(file.data() + at + 4, &target, sizeof(target));
        // The data ends where the pairs begin, so a listed slot outside it changes only in the
        // trailer.
        if (static_cast<size_t>(slot) + 4 <= top - pairs)
            std::memcpy(file.data() + slot, &target, sizeof(target));
        return true;
    }
    return false;
}
