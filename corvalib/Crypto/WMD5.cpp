/*
 * Computes MD5 over data that arrives in pieces of whatever size. MD5Update sends whole 64-byte
 * blocks through TransformBlocks and keeps the rest in the context, whose bit count also tells how
 * many bytes wait in the buffer. MD5Final pads by feeding MD5Update once more, so the last block
 * takes the same path as the data. A context goes through MD5Init, then the updates, then one
 * MD5Final; the hexadecimal functions run that sequence on a context of their own.
 */
#include "corvalib/Crypto/WMD5.h"

#include "corvalib/Utils/WBytes.h"

#include <bit>
#include <cstring>

// MD5Final depends on this too: it copies the count and state words out byte for byte, and MD5
// defines both as low byte first.
static_assert(std::endian::native == std::endian::little, "MD5 words are read little-endian in place");

namespace
{
// The bytes after 0x80 are zero by initialisation. MD5Final takes at most 64 of them, when 56
// bytes are buffered.
constexpr uint8_t kPadding[64] = {0x80};
constexpr char kHexDigits[] = "0123456789abcdef";

// The four round functions, in the forms with the fewest operations and dependencies.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// The two masked terms cannot have a bit in common, so the addition never carries and equals a
// bitwise or.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) + (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Only a changes. The calls below rotate the order of the four variables instead of moving their
// values, and after four steps each is back in its first place.
template <uint32_t (*Round)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s)
{
    a = b + std::rotl(a + Round(b, c, d) + x + t, s);
}

// A count of 0 leaves the state as it was, which lets MD5Update call this without a test.
void TransformBlocks(uint32_t state[4], const uint8_t* blocks, size_t count)
{
    uint32_t a0 = state[0];
    uint32_t b0 = state[1];
    uint32_t c0 = state[2];
    uint32_t d0 = state[3];
    for (; count > 0; --count, blocks += 64)
    {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = BytesReadU32(blocks + 4 * i);
        uint32_t a = a0, b = b0, c = c0, d = d0;

        Step<F>(a, b, c, d, x[0], 0xd76aa478, 7);
        Step<F>(d, a, b, c, x[1], 0xe8c7b756, 12);
        Step<F>(c, d, a, b, x[2], 0x242070db, 17);
        Step<F>(b, c, d, a, x[3], 0xc1bdceee, 22);
        Step<F>(a, b, c, d, x[4], 0xf57c0faf, 7);
        Step<F>(d, a, b, c, x[5], 0x4787c62a, 12);
        Step<F>(c, d, a, b, x[6], 0xa8304613, 17);
        Step<F>(b, c, d, a, x[7], 0xfd469501, 22);
        Step<F>(a, b, c, d, x[8], 0x698098d8, 7);
        Step<F>(d, a, b, c, x[9], 0x8b44f7af, 12);
        Step<F>(c, d, a, b, x[10], 0xffff5bb1, 17);
        Step<F>(b, c, d, a, x[11], 0x895cd7be, 22);
        Step<F>(a, b, c, d, x[12], 0x6b901122, 7);
        Step<F>(d, a, b, c, x[13], 0xfd987193, 12);
        Step<F>(c, d, a, b, x[14], 0xa679438e, 17);
        Step<F>(b, c, d, a, x[15], 0x49b40821, 22);

        // The word order differs per round: the first goes straight through, this one starts at 1
        // and adds 5 modulo 16 (1, 6, 11, 0), the next starts at 5 and adds 3, the last starts at
        // 0 and adds 7.
        Step<G>(a, b, c, d, x[1], 0xf61e2562, 5);
        Step<G>(d, a, b, c, x[6], 0xc040b340, 9);
        Step<G>(c, d, a, b, x[11], 0x265e5a51, 14);
        Step<G>(b, c, d, a, x[0], 0xe9b6c7aa, 20);
        Step<G>(a, b, c, d, x[5], 0xd62f105d, 5);
        Step<G>(d, a, b, c, x[10], 0x02441453, 9);
        Step<G>(c, d, a, b, x[15], 0xd8a1e681, 14);
        Step<G>(b, c, d, a, x[4], 0xe7d3fbc8, 20);
        Step<G>(a, b, c, d, x[9], 0x21e1cde6, 5);
        Step<G>(d, a, b, c, x[14], 0xc33707d6, 9);
        Step<G>(c, d, a, b, x[3], 0xf4d50d87, 14);
        Step<G>(b, c, d, a, x[8], 0x455a14ed, 20);
        Step<G>(a, b, c, d, x[13], 0xa9e3e905, 5);
        Step<G>(d, a, b, c, x[2], 0xfcefa3f8, 9);
        Step<G>(c, d, a, b, x[7], 0x676f02d9, 14);
        Step<G>(b, c, d, a, x[12], 0x8d2a4c8a, 20);

        Step<H>(a, b, c, d, x[5], 0xfffa3942, 4);
        Step<H>(d, a, b, c, x[8], 0x8771f681, 11);
        Step<H>(c, d, a, b, x[11], 0x6d9d6122, 16);
        Step<H>(b, c, d, a, x[14], 0xfde5380c, 23);
        Step<H>(a, b, c, d, x[1], 0xa4beea44, 4);
        Step<H>(d, a, b, c, x[4], 0x4bdecfa9, 11);
        Step<H>(c, d, a, b, x[7], 0xf6bb4b60, 16);
        Step<H>(b, c, d, a, x[10], 0xbebfbc70, 23);
        Step<H>(a, b, c, d, x[13], 0x289b7ec6, 4);
        Step<H>(d, a, b, c, x[0], 0xeaa127fa, 11);
        Step<H>(c, d, a, b, x[3], 0xd4ef3085, 16);
        Step<H>(b, c, d, a, x[6], 0x04881d05, 23);
        Step<H>(a, b, c, d, x[9], 0xd9d4d039, 4);
        Step<H>(d, a, b, c, x[12], 0xe6db99e5, 11);
        Step<H>(c, d, a, b, x[15], 0x1fa27cf8, 16);
        Step<H>(b, c, d, a, x[2], 0xc4ac5665, 23);

        Step<I>(a, b, c, d, x[0], 0xf4292244, 6);
        Step<I>(d, a, b, c, x[7], 0x432aff97, 10);
        Step<I>(c, d, a, b, x[14], 0xab9423a7, 15);
        Step<I>(b, c, d, a, x[5], 0xfc93a039, 21);
        Step<I>(a, b, c, d, x[12], 0x655b59c3, 6);
        Step<I>(d, a, b, c, x[3], 0x8f0ccc92, 10);
        Step<I>(c, d, a, b, x[10], 0xffeff47d, 15);
        Step<I>(b, c, d, a, x[1], 0x85845dd1, 21);
        Step<I>(a, b, c, d, x[8], 0x6fa87e4f, 6);
        Step<I>(d, a, b, c, x[15], 0xfe2ce6e0, 10);
        Step<I>(c, d, a, b, x[6], 0xa3014314, 15);
        Step<I>(b, c, d, a, x[13], 0x4e0811a1, 21);
        Step<I>(a, b, c, d, x[4], 0xf7537e82, 6);
        Step<I>(d, a, b, c, x[11], 0xbd3af235, 10);
        Step<I>(c, d, a, b, x[2], 0x2ad7d2bb, 15);
        Step<I>(b, c, d, a, x[9], 0xeb86d391, 21);

        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    state[0] = a0;
    state[1] = b0;
    state[2] = c0;
    state[3] = d0;
}

template <typename Char>
Char* HexDigest(const void* data, int64_t length, Char* outBuffer)
{
    WMD5Context context;
    MD5Init(context);
    MD5Update(context, data, length);
    uint8_t digest[16];
    MD5Final(context, digest);
    for (int i = 0; i < 16; ++i)
    {
        outBuffer[2 * i] = static_cast<Char>(kHexDigits[digest[i] >> 4]);
        outBuffer[2 * i + 1] = static_cast<Char>(kHexDigits[digest[i] & 0x0F]);
    }
    outBuffer[32] = 0;
    return outBuffer;
}
} // namespace

void MD5Init(WMD5Context& context)
{
    context.count[0] = 0;
    context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
    std::memset(context.buffer, 0, sizeof(context.buffer));
}

void MD5Transform(uint32_t state[4], const uint8_t block[64])
{
    TransformBlocks(state, block, 1);
}

void MD5Update(WMD5Context& context, const void* data, int64_t length)
{
    // Null data is ignored whatever the length, so the digest is then that of the bytes fed so
    // far.
    if (length <= 0 || data == nullptr)
        return;
    const uint8_t* input = static_cast<const uint8_t*>(data);
    size_t remaining = static_cast<size_t>(length);
    // Read before the count moves on. After 70 bytes the count is 560 bits; 560 >> 3 is 70, and
    // its low six bits give 6 bytes in the buffer.
    const size_t buffered = (context.count[0] >> 3) & 0x3F;

    // Joined to 64 bits so that a carry out of the low word reaches the high one.
    const uint64_t bits = (uint64_t{context.count[1]} << 32 | context.count[0]) + (static_cast<uint64_t>(length) << 3);
    context.count[0] = static_cast<uint32_t>(bits);
    context.count[1] = static_cast<uint32_t>(bits >> 32);

    if (buffered != 0)
    {
        const size_t room = 64 - buffered;
        if (remaining < room)
        {
            std::memcpy(context.buffer + buffered, input, remaining);
            return;
        }
        std::memcpy(context.buffer + buffered, input, room);
        TransformBlocks(context.state, context.buffer, 1);
        input += room;
        remaining -= room;
    }
    // Whole blocks straight from the caller's data, without a copy.
    const size_t blocks = remaining / 64;
    TransformBlocks(context.state, input, blocks);
    input += blocks * 64;
    remaining -= blocks * 64;
    // The buffer is empty at this point, either from the start or because its block was just
    // transformed, so the tail goes to its front.
    if (remaining != 0)
        std::memcpy(context.buffer, input, remaining);
}

void MD5Final(WMD5Context& context, uint8_t outDigest[16])
{
    // The length is saved first, because the padding passed to MD5Update is counted as well.
    uint8_t bitLength[8];
    std::memcpy(bitLength, &context.count[0], 4);
    std::memcpy(bitLength + 4, &context.count[1], 4);
    const size_t buffered = (context.count[0] >> 3) & 0x3F;
    // Fills up to 56 bytes modulo 64, leaving 8 for the length, and adds at least one byte. With 3
    // buffered it is 53 (3 + 53 + 8 = 64); with 60 it is 60, and the message runs into one more
    // block (128).
    const size_t padding = buffered < 56 ? 56 - buffered : 120 - buffered;
    MD5Update(context, kPadding, static_cast<int64_t>(padding));
    MD5Update(context, bitLength, 8);
    std::memcpy(outDigest, context.state, 16);
    std::memset(&context, 0, sizeof(context));
}

char* MD5HexDigest(const void* data, int64_t length, char* outBuffer)
{
    return HexDigest(data, length, outBuffer);
}

char16_t* MD5HexDigestW(const void* data, int64_t length, char16_t* outBuffer)
{
    return HexDigest(data, length, outBuffer);
}
