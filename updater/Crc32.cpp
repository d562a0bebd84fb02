#include "updater/Crc32.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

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
    while (length >= 16)
    {
        const uint32_t a = LoadLittle32(bytes) ^ crc;
        const uint32_t b = LoadLittle32(bytes + 4);
        const uint32_t c = LoadLittle32(bytes + 8);
        const uint32_t d = LoadLittle32(bytes + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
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
