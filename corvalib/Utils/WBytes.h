#pragma once
// Fixed-width fields read out of a byte buffer. Records are little-endian, as is every machine
// we build for; a field may start at any offset (archive entries are handed out in place), so
// it is copied out rather than read through a cast pointer. The caller has checked the bounds.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "records are little-endian");

inline uint16_t BytesReadU16(const uint8_t* at)
{
    uint16_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

inline uint32_t BytesReadU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

inline void BytesWriteU16(uint8_t* at, uint16_t value)
{
    std::memcpy(at, &value, sizeof(value));
}

inline void BytesWriteU32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, sizeof(value));
}

inline float BytesReadF32(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

inline void BytesWriteF32(uint8_t* at, float value)
{
    std::memcpy(at, &value, sizeof(value));
}
