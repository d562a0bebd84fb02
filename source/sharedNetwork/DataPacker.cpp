/*
 * Packs a fixed set of byte fields into one block and reads single fields back by index. A block
 * starts with two 16-bit words, the byte total of the fields and their count, followed by each
 * field as a length byte and its data. There is no offset table, so both readers reach a field by
 * stepping over the ones before it.
 */
#include "source/sharedNetwork/DataPacker.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"

#include <algorithm>
#include <cstring>

void DataPacker_AddField(const void* data, int32_t length, uint8_t*& cursor, uint16_t& total,
                         uint16_t& count, const uint8_t* baseAddr)
{
    // A null field is left out and not counted, so later fields move down one index. A field with
    // data but length 0 still takes its place as a single zero byte.
    if (data == nullptr)
        return;
    const uint8_t stored = static_cast<uint8_t>(length & 0xFF);
    *cursor = stored;
    // The copy uses the stored byte, not length, so the length byte always matches the data behind
    // it.
    std::memcpy(cursor + 1, data, stored);
    cursor += 1 + stored;
    total = static_cast<uint16_t>(total + 1 + stored);
    count = static_cast<uint16_t>(count + 1);
    const uint8_t* dataAddr = cursor;
    WASSERT_TEXT((dataAddr - baseAddr) < PACKED_DATA_SIZE, "(dataAddr - baseAddr) < PACKED_DATA_SIZE");
}

bool DataPacker_Pack(uint8_t* packetData, const DataPackerField (&fields)[kDataPackerFieldCount])
{
    WASSERT_TEXT(packetData != nullptr, "packetData != NULL");
    if (packetData == nullptr)
        return false;
    uint16_t total = 0;
    uint16_t count = 0;
    uint8_t* const base = packetData + 4;
    uint8_t* cursor = base;
    for (const DataPackerField& field : fields)
        DataPacker_AddField(field.mData, field.mLength, cursor, total, count, base);
    // The header is written last because its values are known only once the fields are in.
    BytesWriteU16(packetData, total);
    BytesWriteU16(packetData + 2, count);
    return true;
}

int32_t DataPacker_GetSize(const uint8_t* packetData)
{
    // The total leaves out the 4 header bytes: fields of 3 and 5 bytes give 4 + 6 = 10, so the
    // size is 14.
    return static_cast<int32_t>(BytesReadU16(packetData)) + 4;
}

uint8_t DataPacker_Unpack(const uint8_t* packetData, int32_t index, void* dest, const int32_t* maxLength)
{
    const int32_t count = BytesReadU16(packetData + 2);
    if (index < 0 || index >= count)
        return 0;
    const uint8_t* at = packetData + 4;
    for (int32_t i = 0; i < index; ++i)
        at += 1 + *at;
    int32_t length = *at;
    // A null maxLength means the whole field, and a negative limit copies nothing.
    if (maxLength != nullptr)
        length = std::clamp(*maxLength, 0, length);
    std::memcpy(dest, at + 1, static_cast<size_t>(length));
    return static_cast<uint8_t>(length);
}

// Returns -1 for a missing or malformed field, which keeps it apart from an empty field's 0.
int32_t DataPacker_UnpackBounded(const uint8_t* blob, int32_t blobLength, int32_t index, void* dest,
                                 int32_t maxLength)
{
    if (blob == nullptr || blobLength < 4)
        return -1;
    const int32_t total = BytesReadU16(blob);
    const int32_t count = BytesReadU16(blob + 2);
    if (index < 0 || index >= count)
        return -1;
    // The header's total may claim less than the blob holds, never more.
    const int32_t end = 4 + std::min(total, blobLength - 4);
    int32_t at = 4;
    for (int32_t i = 0; i < index; ++i)
    {
        if (at >= end)
            return -1;
        at += 1 + blob[at];
    }
    // The first test keeps blob[at] inside the block. With end at 9, a field at 8 claiming 5 bytes
    // would reach 14 and is refused.
    if (at >= end || at + 1 + blob[at] > end)
        return -1;
    const int32_t length = std::min<int32_t>(blob[at], std::max(maxLength, 0));
    if (length > 0)
        std::memcpy(dest, blob + at + 1, static_cast<size_t>(length));
    return length;
}
