#include "corvalib/Utils/WCompressRLE.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WMemInit.h"

#include <cstring>

namespace
{
constexpr uint8_t kEscape = 0xFF;
constexpr size_t kMaxRun = 254;

enum class DecodeResult
{
    Ok,
    Truncated, // the input ends inside an escape
    Overflow,  // the output would pass the capacity
};

// Literal spans between escapes are found with memchr and copied whole: message bodies are
// mostly literals, and this keeps decoding near memcpy speed.
DecodeResult Decode(std::span<const uint8_t> source, std::span<uint8_t> destination, size_t& outLength)
{
    const uint8_t* in = source.data();
    const uint8_t* const end = in + source.size();
    uint8_t* const out = destination.data();
    const size_t capacity = destination.size();
    size_t written = 0;
    outLength = 0;
    while (in < end)
    {
        const uint8_t* escape = static_cast<const uint8_t*>(std::memchr(in, kEscape, static_cast<size_t>(end - in)));
        const uint8_t* spanEnd = escape != nullptr ? escape : end;
        const size_t span = static_cast<size_t>(spanEnd - in);
        if (span > capacity - written)
            return DecodeResult::Overflow;
        if (span != 0)
            std::memcpy(out + written, in, span);
        written += span;
        in = spanEnd;
        if (escape == nullptr)
            break;
        if (end - in < 2)
            return DecodeResult::Truncated;
        if (in[1] == kEscape)
        {
            if (written == capacity)
                return DecodeResult::Overflow;
            out[written++] = kEscape;
            in += 2;
            continue;
        }
        if (end - in < 3)
            return DecodeResult::Truncated;
        const size_t count = in[2];
        if (count > capacity - written)
            return DecodeResult::Overflow;
        if (count != 0)
            std::memset(out + written, in[1], count);
        written += count;
        in += 3;
    }
    outLength = written;
    return DecodeResult::Ok;
}

// Scratch area of DecompressBuffer; one for the process, main thread only.
uint8_t gCryptoBuffer[CRYPTO_BUFFER_SIZE];
} // namespace

bool CompressRLE(std::span<const uint8_t> source, uint8_t*& outBuffer, size_t& outLength)
{
    outBuffer = nullptr;
    outLength = 0;
    const size_t length = source.size();
    // One byte at least, so an empty input still gets a buffer the caller can free.
    uint8_t* out = static_cast<uint8_t*>(TrackedMalloc(length * 2 > 0 ? length * 2 : 1));
    if (out == nullptr)
        return false;
    const uint8_t* in = source.data();
    size_t written = 0;
    size_t i = 0;
    while (i < length)
    {
        const uint8_t byte = in[i];
        if (byte == kEscape)
        {
            out[written++] = kEscape;
            out[written++] = kEscape;
            ++i;
        }
        else if (i + 2 < length && in[i + 1] == byte && in[i + 2] == byte)
        {
            size_t run = 3;
            while (run < kMaxRun && i + run < length && in[i + run] == byte)
                ++run;
            out[written++] = kEscape;
            out[written++] = byte;
            out[written++] = static_cast<uint8_t>(run);
            i += run;
        }
        else
        {
            out[written++] = byte;
            ++i;
        }
    }
    WASSERT_TEXT(written <= length * 2, "*destLen <= sourceLen * 2");
    outBuffer = out;
    outLength = written;
    return true;
}

bool DecompressRLE(std::span<const uint8_t> source, std::span<uint8_t> destination, size_t& outLength)
{
    switch (Decode(source, destination, outLength))
    {
    case DecodeResult::Ok:
        return true;
    case DecodeResult::Truncated:
        LogMessage("DecompressRLE: input of %zu bytes ends inside an escape; refused\n", source.size());
        return false;
    case DecodeResult::Overflow:
        LogMessage("DecompressRLE: output would pass its %zu bytes; refused\n", destination.size());
        return false;
    }
    return false;
}

int CompressBuffer(std::span<const uint8_t> source, uint8_t*& outBuffer)
{
    size_t length = 0;
    if (source.size() > static_cast<size_t>(INT32_MAX) / 2 || !CompressRLE(source, outBuffer, length))
    {
        outBuffer = nullptr;
        return -1;
    }
    return static_cast<int>(length);
}

int DecompressBuffer(std::span<const uint8_t> source, uint8_t*& outBuffer)
{
    outBuffer = nullptr;
    // A body without escapes decodes to itself: copied once, straight into its buffer.
    if (!source.empty() && source.size() <= CRYPTO_BUFFER_SIZE &&
        std::memchr(source.data(), kEscape, source.size()) == nullptr)
    {
        uint8_t* copy = static_cast<uint8_t*>(TrackedMalloc(source.size()));
        if (copy == nullptr)
            return -1;
        std::memcpy(copy, source.data(), source.size());
        outBuffer = copy;
        return static_cast<int>(source.size());
    }
    size_t length = 0;
    switch (Decode(source, gCryptoBuffer, length))
    {
    case DecodeResult::Ok:
        break;
    case DecodeResult::Truncated:
        LogMessage("DecompressBuffer: input of %zu bytes ends inside an escape; refused\n", source.size());
        return -1;
    case DecodeResult::Overflow:
        WASSERT_TEXT(false, "actualLen <= CRYPTO_BUFFER_SIZE");
        return -1;
    }
    if (length == 0)
        return 0;
    uint8_t* copy = static_cast<uint8_t*>(TrackedMalloc(length));
    if (copy == nullptr)
        return -1;
    std::memcpy(copy, gCryptoBuffer, length);
    outBuffer = copy;
    return static_cast<int>(length);
}
