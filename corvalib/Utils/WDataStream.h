#pragma once
// A memory stream: a growable byte buffer with one position shared by reads and writes.
// Streamable objects (WStreamable) write their layouts into it and read them back.
//
// Values are little-endian (the byte order of the machine, checked at compile time).
// A string is written as a 32-bit byte count that includes the terminator, followed by the
// narrow characters and one NUL; a null string is written as the empty string (count 1).
// A read that would run past the end reads nothing, zero-fills its output, logs one line,
// marks the stream failed and answers false; the position does not move.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class WDataStream
{
public:
    WDataStream() = default;
    // A stream over a copy of the given bytes, positioned at the start (for reading).
    explicit WDataStream(std::span<const uint8_t> bytes);

    // Writes at the position, overwriting or growing the buffer, and moves past what it wrote.
    // A write that would grow the stream beyond 4 GB is refused (logged, stream failed).
    void WriteBytes(const void* data, uint32_t size);
    void WriteU8(uint8_t value);
    void WriteU32(uint32_t value);
    void WriteString(const char* text);

    bool ReadBytes(void* outData, uint32_t size);
    bool ReadU8(uint8_t& outValue);
    bool ReadU32(uint32_t& outValue);
    // A string in place: outText views the stream's buffer (valid until the next write) and
    // excludes the terminator. Refused when the count is 0, runs past the end or the last
    // counted byte is not NUL.
    bool ReadString(std::string_view& outText);

    uint32_t Tell() const { return mPosition; }
    // Positions beyond the end are refused (logged, stream failed).
    bool Seek(uint32_t position);
    // The bytes at the position; GetRemaining() of them may be read.
    const uint8_t* GetAddress() const { return mBytes.data() + mPosition; }
    uint32_t GetRemaining() const { return GetSize() - mPosition; }
    uint32_t GetSize() const { return static_cast<uint32_t>(mBytes.size()); }
    std::span<const uint8_t> GetBytes() const { return mBytes; }

    // Boundary steps before and after an object is written or read. A memory stream needs no
    // framing, so they do nothing; streamable objects still call them in their layouts.
    void WriteBoundary() {}
    void ReadBoundary() {}

    // Set by the first failed read, write or seek; stays set.
    bool HasFailed() const { return mFailed; }

private:
    std::vector<uint8_t> mBytes;
    uint32_t mPosition = 0; // bytes from the start
    bool mFailed = false;
};
