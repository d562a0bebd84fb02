/*
 * Keeps a byte buffer with one shared position, which successful reads and writes move forward.
 * The typed calls reduce to WriteBytes and ReadBytes, where the bounds are checked; ReadString
 * checks its text itself because it returns a view instead of a copy. Failures set mFailed and
 * leave the position where the failing call found it or, for strings, back at the count.
 */
#include "corvalib/Utils/WDataStream.h"

#include "corvalib/Debug/WLog.h"

#include <bit>
#include <cstring>

// Integers are copied as raw memory, so the machine's byte order becomes the stream's.
static_assert(std::endian::native == std::endian::little, "stream layouts are little-endian");

WDataStream::WDataStream(std::span<const uint8_t> bytes)
    : mBytes(bytes.begin(), bytes.end())
{
}

void WDataStream::WriteBytes(const void* data, uint32_t size)
{
    if (size == 0)
        return;
    // The sum is taken in 64 bits because it could wrap in 32: position 4294967290 plus 10 must be
    // seen as too large, not as 4.
    const uint64_t end = uint64_t{mPosition} + size;
    if (end > UINT32_MAX)
    {
        LogMessage("WDataStream: write of %u bytes at %u would pass 4 GB\n", size, mPosition);
        mFailed = true;
        return;
    }
    // The buffer only grows here; writing 4 bytes at position 2 of a 10-byte stream keeps its size
    // at 10.
    if (end > mBytes.size())
        mBytes.resize(static_cast<size_t>(end));
    std::memcpy(mBytes.data() + mPosition, data, size);
    mPosition = static_cast<uint32_t>(end);
}

void WDataStream::WriteU8(uint8_t value)
{
    WriteBytes(&value, sizeof(value));
}

void WDataStream::WriteU32(uint32_t value)
{
    WriteBytes(&value, sizeof(value));
}

void WDataStream::WriteString(const char* text)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text) + 1;
    if (length > UINT32_MAX - sizeof(uint32_t))
    {
        LogMessage("WDataStream: string of %zu bytes is too long to write\n", length);
        mFailed = true;
        return;
    }
    WriteU32(static_cast<uint32_t>(length));
    WriteBytes(text, static_cast<uint32_t>(length));
}

bool WDataStream::ReadBytes(void* outData, uint32_t size)
{
    // Comparing with the remaining bytes avoids adding size to the position, which could overflow.
    if (size > GetRemaining())
    {
        LogMessage("WDataStream: read of %u bytes at %u runs past the end (%u bytes)\n", size,
                   mPosition, GetSize());
        if (size > 0)
            std::memset(outData, 0, size);
        mFailed = true;
        return false;
    }
    if (size > 0)
        std::memcpy(outData, mBytes.data() + mPosition, size);
    mPosition += size;
    return true;
}

bool WDataStream::ReadU8(uint8_t& outValue)
{
    return ReadBytes(&outValue, sizeof(outValue));
}

bool WDataStream::ReadU32(uint32_t& outValue)
{
    return ReadBytes(&outValue, sizeof(outValue));
}

bool WDataStream::ReadString(std::string_view& outText)
{
    outText = {};
    const uint32_t start = mPosition;
    uint32_t length = 0;
    if (!ReadU32(length))
        return false;
    // The order matters: the first two tests keep the index of the last counted byte inside the
    // buffer. A count of 3 followed by 'a', 'b' and NUL passes and yields "ab".
    if (length == 0 || length > GetRemaining() || mBytes[mPosition + length - 1] != 0)
    {
        LogMessage("WDataStream: malformed string of %u bytes at %u\n", length, start);
        mPosition = start;
        mFailed = true;
        return false;
    }
    const char* text = reinterpret_cast<const char*>(mBytes.data() + mPosition);
    // An inner NUL ends the text as a C string would; the position still skips the whole count.
    outText = std::string_view(text, std::strlen(text));
    mPosition += length;
    return true;
}

bool WDataStream::Seek(uint32_t position)
{
    // A position equal to the size is allowed, so a writer can return to the end and append.
    if (position > GetSize())
    {
        LogMessage("WDataStream: seek to %u is past the end (%u bytes)\n", position, GetSize());
        mFailed = true;
        return false;
    }
    mPosition = position;
    return true;
}
