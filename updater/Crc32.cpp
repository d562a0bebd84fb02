#include "updater/Crc32.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr int kSlices = 16;

// gCrcTable[0] is the classic byte table; slice k advances a byte's effect by k further bytes,
// so the main loop takes 16 bytes per step with 16 independent look-ups.
uint32_t gCrcTable[kSlices][256];
std::once_flag gCrcTableOnce;

uint32_t Reflect(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits; ++i)
    {
        if ((value >> i) & 1U)
        {
            result |= 1U << (bits - 1 - i);
        }
    }
    return result;
}

void FillTables()
{
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t reg = Reflect(n, 8) << 24;
        for (int step = 0; step < 8; ++step)
        {
            reg = (reg & 0x80000000U) != 0 ? (reg << 1) ^ kPolynomial : reg << 1;
        }
        gCrcTable[0][n] = Reflect(reg, 32);
    }
    for (int k = 1; k < kSlices; ++k)
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            const uint32_t previous = gCrcTable[k - 1][n];
            gCrcTable[k][n] = (previous >> 8) ^ gCrcTable[0][previous & 0xFF];
        }
    }
}

uint32_t LoadLittle32(const unsigned char* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value)); // little-endian is checked below
    return value;
}
static_assert(std::endian::native == std::endian::little, "the slicing loop reads little-endian words");

// Advances the (inverted) register over 16 bytes with 16 independent look-ups.
inline uint32_t Slice16(uint32_t crc, const unsigned char* bytes)
{
    const auto& t = gCrcTable;
    const uint32_t a = LoadLittle32(bytes) ^ crc;
    const uint32_t b = LoadLittle32(bytes + 4);
    const uint32_t c = LoadLittle32(bytes + 8);
    const uint32_t d = LoadLittle32(bytes + 12);
    return t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
           t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
           t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
           t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VESK_CRC_CARRYLESS 1

// Large inputs go through carry-less multiplication where the processor has it: four 16-byte
// lanes are folded forward 64 bytes a step, then into one lane, several times the table speed.
// Folding keeps the lane congruent (modulo the polynomial) to everything read so far, so the
// table code finishes it: the CRC register after the data equals the register after the lane's
// 16 bytes, started from zero.
bool HasCarrylessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") != 0;
    return has;
}

// Powers of x modulo the polynomial, bit-reflected, that move a lane forward by 64 bytes (four
// lanes at once), then by 16 bytes (one lane).
constexpr long long kFold64Low = 0x154442bd4LL;
constexpr long long kFold64High = 0x1c6e41596LL;
constexpr long long kFold16Low = 0x1751997d0LL;
constexpr long long kFold16High = 0x0ccaa009eLL;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Takes whole 16-byte blocks from at least 64 bytes; `bytes` and `length` move past them.
__attribute__((target("pclmul,sse2"))) uint32_t FoldCarryless(uint32_t crc, const unsigned char*& bytes,
                                                                size_t& length)
{
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x0 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(bytes + 16);
    __m128i x2 = load(bytes + 32);
    __m128i x3 = load(bytes + 48);
    bytes += 64;
    length -= 64;
    const __m128i by64 = _mm_set_epi64x(kFold64High, kFold64Low);
    while (length >= 64)
    {
        x0 = Fold(x0, by64, load(bytes));
        x1 = Fold(x1, by64, load(bytes + 16));
        x2 = Fold(x2, by64, load(bytes + 32));
        x3 = Fold(x3, by64, load(bytes + 48));
        bytes += 64;
        length -= 64;
    }
    const __m128i by16 = _mm_set_epi64x(kFold16High, kFold16Low);
    __m128i lane = Fold(Fold(Fold(x0, by16, x1), by16, x2), by16, x3);
    while (length >= 16)
    {
        lane = Fold(lane, by16, load(bytes));
        bytes += 16;
        length -= 16;
    }
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), lane);
    return Slice16(0, last);
}
#endif
} // namespace

void BuildCrcTable()
{
    std::call_once(gCrcTableOnce, FillTables);
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length)
{
    BuildCrcTable();
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto& t = gCrcTable;
    crc = ~crc;
#ifdef VESK_CRC_CARRYLESS
    if (length >= 64 && HasCarrylessMultiply())
    {
        crc = FoldCarryless(crc, bytes, length);
    }
#endif
    while (length >= 16)
    {
        crc = Slice16(crc, bytes);
        bytes += 16;
        length -= 16;
    }
    while (length-- > 0)
    {
        crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

uint32_t ComputeCrc32(const void* data, size_t length)
{
    return Crc32Update(0, data, length);
}

bool ComputeFileCrc32(const std::string& path, uint32_t& outCrc, uint64_t& outSize, const std::atomic<bool>* abort)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    constexpr size_t kPiece = 1 << 20;
    const auto buffer = std::make_unique<unsigned char[]>(kPiece);
    uint32_t crc = 0;
    uint64_t size = 0;
    size_t got = 0;
    while ((got = std::fread(buffer.get(), 1, kPiece, file)) > 0)
    {
        if (abort != nullptr && abort->load())
        {
            std::fclose(file);
            return false;
        }
        crc = Crc32Update(crc, buffer.get(), got);
        size += got;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        return false;
    }
    outCrc = crc;
    outSize = size;
    return true;
}
