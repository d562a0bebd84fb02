#pragma once
// The packed field blob of the server messages: u16 total (bytes after the 4-byte header), u16
// count (present fields), then per present field one length byte and that many bytes. An absent
// field is not written and not counted, so indexes count present fields only.
#include <cstdint>

constexpr int32_t PACKED_DATA_SIZE = 0x8000;  // the field area stays below this many bytes
constexpr int32_t kDataPackerFieldCount = 16;

struct DataPackerField
{
    const void* mData = nullptr; // null: the field is absent
    int32_t mLength = 0;         // stored modulo 256
};

// Appends one field at the cursor (nothing for null data) and updates total and count. The
// caller's buffer must hold 4 + 32,767 bytes; "(dataAddr - baseAddr) < PACKED_DATA_SIZE" is
// asserted after the copy.
void DataPacker_AddField(const void* data, int32_t length, uint8_t*& cursor, uint16_t& total,
                         uint16_t& count, const uint8_t* baseAddr);

// Writes the header and the present fields in order. Asserts "packetData != NULL" (false then).
bool DataPacker_Pack(uint8_t* packetData, const DataPackerField (&fields)[kDataPackerFieldCount]);

// total + 4: the bytes the blob occupies. The blob must hold its 4-byte header.
int32_t DataPacker_GetSize(const uint8_t* packetData);

// Copies field `index` (at most *maxLength bytes when given) into dest; the number copied, 0 for
// an index out of range. Trusts the blob: use only on blobs already checked to hold the field.
uint8_t DataPacker_Unpack(const uint8_t* packetData, int32_t index, void* dest,
                          const int32_t* maxLength = nullptr);

// The form for blobs from the wire: the blob is `blobLength` bytes long. Returns the bytes copied
// (0 for a present empty field), or -1 when the field is missing, the index is out of range, or
// the header or a length byte runs past the blob. Never reads outside the blob, never writes more
// than maxLength bytes.
int32_t DataPacker_UnpackBounded(const uint8_t* blob, int32_t blobLength, int32_t index, void* dest,
                                 int32_t maxLength);
