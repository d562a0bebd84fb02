#pragma once
// Reading a little-endian field where it lies in a loaded file, whatever its alignment. The
// caller has checked that the field lies within the buffer.

#include <cstdint>
#include <cstring>

template <typename T>
T FileReadAt(const uint8_t* data, int64_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}
