#include "corvalib/Utils/WCompressRLE.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WCpu.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
// Escape-free words in a row after which the rest of the literals are searched for at once.
constexpr int kWordsBeforeSearch = 4;

// Bit i set where bytes[i] is the escape, for 64 bytes.
inline uint64_t EscapeMask64(const uint8_t* bytes)
{
#if defined(__SSE2__)
    const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscape));
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
        const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, escape)));
        mask |= static_cast<uint64_t>(bits) << (16 * i);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<uint64_t>(bytes[i] == kEscape) << i;
    return mask;
#endif
}

// Copies fewer than a window's input bytes without reading past the source: overlapping
// pieces rather than a copy of variable length, which costs more than the decoding of a short
// message's last bytes.
inline void CopyShort(uint8_t* destination, const uint8_t* source, size_t length)
{
    if (length >= 16)
    {
        for (size_t i = 0; i + 16 < length; i += 16)
            std::memcpy(destination + i, source + i, 16);
        std::memcpy(destination + length - 16, source + length - 16, 16);
    }
    else if (length >= 4)
    {
        const size_t half = length >= 8 ? 8 : 4;
        std::memcpy(destination, source, half);
        std::memcpy(destination + length - half, source + length - half, half);
    }
    else
    {
        for (size_t i = 0; i < length; ++i)
            destination[i] = source[i];
    }
}

// Runs up to this long are stored as whole words (a fixed-size store beats a memset call or
// a string store of the run's own length); the bytes past the run are overwritten later.
constexpr size_t kShortRun = 32;

inline void FillShortRun(uint8_t* destination, uint8_t value)
{
    const uint64_t fill = kOnes * value;
    for (size_t i = 0; i < kShortRun; i += 8)
        std::memcpy(destination + i, &fill, sizeof(fill));
}

constexpr size_t kWindow = 64;
// Input a window reads (its bytes and the literal copies' overreach), and output room a window
// needs (its literals with the overreach, and a short run's store for each of the at most
// kWindow / 2 steps it holds), so that its steps need not check the room one by one.
constexpr size_t kWindowInput = 2 * kWindow;
constexpr size_t kWindowRoom = 2 * kWindow + kWindow / 2 * kShortRun;

// Copies a literal span of a window (at most kWindow bytes) as kWindow bytes, so up to kWindow
// bytes past its end are read and written. One length for every span costs no branch on it:
// message bodies have spans of a few bytes to a few dozen, and a copy that stepped through the
// longer ones was mispredicted on them. Copied in blocks of the given vector width: a plain
// 64-byte copy is made of 16-byte moves even where wider ones are at hand. The blocks go through
// memcpy, as spans start at any byte: a vector type keeps its own alignment when dereferenced.
using Block16 = uint8_t __attribute__((vector_size(16)));
using Block32 = uint8_t __attribute__((vector_size(32)));

template <typename Block>
inline void CopyWindowSpan(uint8_t* destination, const uint8_t* source)
{
    static_assert(kWindow % sizeof(Block) == 0);
    for (size_t i = 0; i < kWindow; i += sizeof(Block))
    {
        Block block;
        std::memcpy(&block, source + i, sizeof(Block));
        std::memcpy(destination + i, &block, sizeof(Block));
    }
}

// Where the steps of a window start, from its escape bytes alone. The window starts at a step.
// A row of escapes from a step on is pairs (each one FF), and, when the row is odd, a run
// escape last: so the escapes at an even distance from the start of their row start steps.
// Only a run's count byte can be an escape that starts no row (count 255, which no encoder
// writes); `trusted` holds the steps up to and including the first run with such a count,
// `limit` is where that run ends (kWindow when there is none), and the window stops there.
struct WindowSteps
{
    uint64_t trusted;
    uint64_t doubled; // steps that are a pair FF FF
    size_t limit;
};

inline WindowSteps FindSteps(uint64_t escapes)
{
    constexpr uint64_t kEvenBits = 0x5555555555555555ULL;
    const uint64_t rowStarts = escapes & ~(escapes << 1);
    // Adding a row's lowest bit carries through the row and clears it.
    const uint64_t fromEven = escapes & ~(escapes + (rowStarts & kEvenBits));
    const uint64_t steps = (fromEven & kEvenBits) | (escapes & ~fromEven & ~kEvenBits);
    const uint64_t doubled = steps & (escapes >> 1);
    const uint64_t countIsEscape = steps & ~doubled & (escapes >> 2);
    if (countIsEscape == 0)
        return {steps, doubled, kWindow};
    const auto first = static_cast<size_t>(std::countr_zero(countIsEscape));
    const uint64_t upToFirst = ~uint64_t{0} >> (63 - first);
    return {steps & upToFirst, doubled & upToFirst, first + 3};
}

// Escapes every few bytes (message bodies): a window's escape bytes found as one mask, and
// where its steps start worked out from it at once, so that each step costs a few bit
// operations and no step waits for the one before to find where it starts. Stops, with `in` at
// the start of a whole step, near the end of the input or of the room, at a run longer than
// the room left, or at a window without escapes (long literal stretches are left to memchr and
// memcpy). Bytes up to `readable` may be read; those from `end` on are not input and hold no
// escape.
template <typename Block>
[[gnu::always_inline]] inline void DecodeDenseEscapes(const uint8_t*& inRef, const uint8_t* end, const uint8_t* readable,
                                                      uint8_t* out, size_t& writtenRef, size_t capacity)
{
    const uint8_t* in = inRef;
    size_t written = writtenRef;
    while (in < end && static_cast<size_t>(readable - in) >= kWindowInput && capacity - written >= kWindowRoom)
    {
        const size_t valid = std::min(static_cast<size_t>(end - in), kWindow); // input bytes in the window
        const uint64_t escapes = EscapeMask64(in);
        if (escapes == 0 && valid == kWindow)
            break;
        const WindowSteps steps = FindSteps(escapes);
        const size_t windowEnd = std::min(valid, steps.limit);
        // An escape from here on is left to the next window: its next byte lies outside this
        // one, or it is not input.
        const size_t lastStep = std::min(valid, kWindow - 2);
        size_t next = 0; // where the next step starts in the window
        uint64_t pending = steps.trusted;
        bool stop = false;
        for (;;)
        {
            const size_t at = pending != 0 ? static_cast<size_t>(std::countr_zero(pending)) : kWindow;
            if (at >= lastStep)
            {
                const size_t copyEnd = std::min(at, windowEnd);
                CopyWindowSpan<Block>(out + written, in + next);
                written += copyEnd - next;
                next = copyEnd;
                break;
            }
            // Pairs and runs alternate as the data has it: told apart by masks, not a branch
            // (the compiler makes one of a plain choice). A pair's second FF serves as its
            // value, and its count is 1.
            const size_t doubled = (steps.doubled >> at) & 1U;
            const size_t stepEnd = at + 3 - doubled;
            if (stepEnd > valid)
            {
                // A run cut off by the end of the input: refused by the caller's own step.
                CopyWindowSpan<Block>(out + written, in + next);
                written += at - next;
                next = at;
                stop = true;
                break;
            }
            const size_t count = (size_t{in[at + 2]} >> (8 * doubled)) | doubled;
            const uint8_t value = in[at + 1];
            if (count > kShortRun && count > capacity - written - (at - next))
            {
                stop = true;
                break;
            }
            CopyWindowSpan<Block>(out + written, in + next);
            written += at - next;
            next = stepEnd;
            if (count <= kShortRun)
            {
                FillShortRun(out + written, value);
                written += count;
            }
            else
            {
                std::memset(out + written, value, count);
                written += count;
                // The rest of the window may no longer have its room.
                if (capacity - written < kWindowRoom)
                {
                    stop = true;
                    break;
                }
            }
            pending &= pending - 1;
        }
        in += next;
        if (stop)
            break;
    }
    inRef = in;
    writtenRef = written;
}

// Literals go eight at a time: each word is stored whole (only while eight bytes of room are
// left), then the output advances to its first escape, if any. Message bodies have an escape
// every few bytes, so this beats both a byte loop and a search-then-copy per literal span; a
// long stretch without escapes is still found with memchr and copied whole.
template <typename Block>
[[gnu::always_inline]] inline DecodeResult DecodeWith(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                                      size_t& outLength)
{
    const uint8_t* in = source.data();
    const uint8_t* const end = in + source.size();
    uint8_t* const out = destination.data();
    const size_t capacity = destination.size();
    size_t written = 0;
    outLength = 0;
    while (in < end)
    {
        if (static_cast<size_t>(end - in) >= kWindowInput)
        {
            DecodeDenseEscapes<Block>(in, end, end, out, written, capacity);
        }
        else
        {
            // The last bytes in a zero-padded copy, so the windows may read past them.
            uint8_t tail[kWindowInput + kWindow] = {};
            const size_t left = static_cast<size_t>(end - in);
            CopyShort(tail, in, left);
            const uint8_t* tailIn = tail;
            DecodeDenseEscapes<Block>(tailIn, tail + left, tail + sizeof(tail), out, written, capacity);
            in += tailIn - tail;
            if (in == end)
                break;
        }
        int wordsWithoutEscape = 0;
        while (end - in >= 8 && capacity - written >= 8)
        {
            uint64_t word = 0;
            std::memcpy(&word, in, sizeof(word));
            std::memcpy(out + written, &word, sizeof(word));
            // A high bit for each 0xFF byte; exact up to the first one, which is all that is read.
            const uint64_t escapes = (~word - kOnes) & word & kHighBits;
            if (escapes == 0)
            {
                in += 8;
                written += 8;
                if (++wordsWithoutEscape < kWordsBeforeSearch)
                    continue;
                const auto* escape = static_cast<const uint8_t*>(std::memchr(in, kEscape, static_cast<size_t>(end - in)));
                // Copied up to the room left; a literal past it is refused below.
                const size_t span = std::min(static_cast<size_t>((escape != nullptr ? escape : end) - in), capacity - written);
                std::memcpy(out + written, in, span);
                in += span;
                written += span;
                break;
            }
            const size_t literals = static_cast<size_t>(std::countr_zero(escapes)) / 8;
            in += literals;
            written += literals;
            break;
        }
        if (in == end)
            break;
        if (*in != kEscape)
        {
            if (written == capacity)
                return DecodeResult::Overflow;
            out[written++] = *in++;
            continue;
        }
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
        if (count <= kShortRun && capacity - written >= kShortRun)
            FillShortRun(out + written, in[1]);
        else if (count != 0)
        {
            std::memset(out + written, in[1], count);
        }
        written += count;
        in += 3;
    }
    outLength = written;
    return DecodeResult::Ok;
}

// Built twice. Message bodies take a step every few bytes, each a literal span's copy and a
// short run's store, so the stores bound their decoding: with AVX2 a step takes three instead
// of six.
DecodeResult DecodeBase(std::span<const uint8_t> source, std::span<uint8_t> destination, size_t& outLength)
{
    return DecodeWith<Block16>(source, destination, outLength);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] DecodeResult DecodeAvx2(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                                size_t& outLength)
{
    return DecodeWith<Block32>(source, destination, outLength);
}
#endif

// The widest copy step this processor has.
int WidestCopyWidth()
{
    return WCpuHasAvx2() ? 32 : 16;
}

int sCopyWidth = WidestCopyWidth();

DecodeResult Decode(std::span<const uint8_t> source, std::span<uint8_t> destination, size_t& outLength)
{
#if defined(__x86_64__)
    if (sCopyWidth == 32)
        return DecodeAvx2(source, destination, outLength);
#endif
    return DecodeBase(source, destination, outLength);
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

int WRleSetCopyWidth(int width)
{
    const int before = sCopyWidth;
    if ((width == 16 || width == 32) && width <= WidestCopyWidth())
        sCopyWidth = width;
    return before;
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
