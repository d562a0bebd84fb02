#include "corvalib/Io/WSlkLoad.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"

#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(sizeof(void*) >= 4 && sizeof(int32_t) == 4);

namespace
{
// Beyond this the name plus ".slb" does not fit the loader's name buffer.
constexpr size_t kMaxSlkNameLength = 512;

// One (slot, target) pair: the slot in the low half, as the file is little-endian.
uint64_t ReadPair(const uint8_t* pairs, int index)
{
    uint64_t pair;
    std::memcpy(&pair, pairs + 8 * static_cast<size_t>(index), sizeof(pair));
    return pair;
}

// Non-zero when a pair in [first, count) is unsound: a slot not 4-aligned or not wholly below
// dataEnd (at least 4), or a target not below dataEnd or equal to its slot. No branch per pair:
// every fault sets bit 31 (or, for alignment, bit 0 or 1) of an accumulator. dataEnd is below
// 2^31, so a sound slot or target has bit 31 clear, and then `limit - value` has it set exactly
// when value > limit; a target equal to its slot makes `(slot ^ target) - 1` all ones, and a
// different sound pair keeps its bit 31 clear.
uint32_t PairFaults(const uint8_t* pairs, int first, int count, uint32_t dataEnd)
{
    const uint32_t lastSlot = dataEnd - 4;
    const uint32_t lastTarget = dataEnd - 1;
    uint32_t high = 0;
    uint32_t low = 0;
    for (int i = first; i < count; ++i)
    {
        const uint64_t pair = ReadPair(pairs, i);
        const auto slot = static_cast<uint32_t>(pair);
        const auto target = static_cast<uint32_t>(pair >> 32);
        high |= slot | target | (lastSlot - slot) | (lastTarget - target) | ((slot ^ target) - 1u);
        low |= slot;
    }
    return (high >> 31) | (low & 3u);
}

#if defined(__x86_64__)
// The same test on the pairs as they lie, as 32-bit lanes slot, target, slot, target: no
// shuffles, four pairs a step. Even lanes gather slot | (lastSlot - slot), odd lanes
// target | (lastTarget - target) and, moved up from the even lane's compare, all ones where the
// target is its slot. Twice the pairs a step of what the compiler makes of PairFaults.
__attribute__((target("avx2"))) uint32_t PairFaultsAvx2(const uint8_t* pairs, int count, uint32_t dataEnd)
{
    const auto lastSlot = static_cast<int32_t>(dataEnd - 4);
    const auto lastTarget = static_cast<int32_t>(dataEnd - 1);
    const __m256i limits =
        _mm256_setr_epi32(lastSlot, lastTarget, lastSlot, lastTarget, lastSlot, lastTarget, lastSlot, lastTarget);
    __m256i high = _mm256_setzero_si256();
    __m256i low = _mm256_setzero_si256();
    int i = 0;
#pragma GCC unroll 4
    for (; i + 4 <= count; i += 4)
    {
        const __m256i lanes =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 8 * static_cast<size_t>(i)));
        const __m256i same = _mm256_slli_epi64(_mm256_cmpeq_epi32(lanes, _mm256_srli_epi64(lanes, 32)), 32);
        high = _mm256_or_si256(high, _mm256_or_si256(_mm256_or_si256(lanes, _mm256_sub_epi32(limits, lanes)), same));
        low = _mm256_or_si256(low, lanes);
    }
    alignas(32) uint32_t highLanes[8];
    alignas(32) uint32_t lowLanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(highLanes), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lowLanes), low);
    uint32_t faults = PairFaults(pairs, i, count, dataEnd);
    for (int lane = 0; lane < 8; ++lane)
        faults |= (highLanes[lane] >> 31) | (lane % 2 == 0 ? lowLanes[lane] & 3u : 0u);
    return faults;
}
#endif

bool PairsAreSound(const uint8_t* pairs, int count, uint32_t dataEnd)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return PairFaultsAvx2(pairs, count, dataEnd) == 0;
#endif
    return PairFaults(pairs, 0, count, dataEnd) == 0;
}

// Finds the first pair that PairsAreSound refuses and says why.
void ReportBadPair(const uint8_t* pairs, int count, int64_t dataEnd)
{
    for (int i = 0; i < count; ++i)
    {
        const uint64_t pair = ReadPair(pairs, i);
        const int64_t slot = static_cast<uint32_t>(pair);
        const int64_t target = static_cast<uint32_t>(pair >> 32);
        if (slot % 4 != 0)
        {
            WASSERT_TEXT(false, "IS_PTR_ALIGNED_4(srcPtrPtr)");
            LogMessage("Patch trailer: pair %d: slot 0x%llX is not 4-aligned\n", i, static_cast<unsigned long long>(slot));
            return;
        }
        if (slot + 4 > dataEnd)
        {
            WASSERT_TEXT(false, "(char *)srcPtrPtr < (char *)inData + len");
            LogMessage("Patch trailer: pair %d: slot 0x%llX lies outside the %lld data bytes\n", i,
                       static_cast<unsigned long long>(slot), static_cast<long long>(dataEnd));
            return;
        }
        if (target >= dataEnd || target == slot)
        {
            LogMessage("Patch trailer: pair %d: target 0x%llX of slot 0x%llX is outside the data or the slot itself\n",
                       i, static_cast<unsigned long long>(target), static_cast<unsigned long long>(slot));
            return;
        }
    }
}
} // namespace

bool ApplyPatchTrailer(void* buffer, int32_t length)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (!bytes || length < 8)
    {
        LogMessage("Patch trailer: %d bytes cannot hold a trailer\n", length);
        return false;
    }
    const int64_t end = length;
    if (reinterpret_cast<uintptr_t>(bytes + end - 4) % 4 != 0)
    {
        LogMessage("Patch trailer: the trailer of a %d-byte buffer is not 4-aligned\n", length);
        return false;
    }

    const uint32_t magic = BytesReadU32(bytes + end - 4);
    if (magic == BAD_ENDIAN_PATCH_TRAILER_CODE)
    {
        WASSERT_TEXT(false, "*pHexCode != BAD_ENDIAN_PATCH_TRAILER_CODE");
        return false;
    }
    if (magic != PATCH_TRAILER_CODE)
    {
        LogMessage("Patch trailer: no trailer magic (0x%08X)\n", magic);
        return false;
    }

    const uint16_t version = BytesReadU16(bytes + end - 6);
    WASSERT_TEXT(version == PATCH_TRAILER_VERSION || version == PATCH_TRAILER_OLD_VERSION,
                 "version == PATCH_TRAILER_VERSION || version == PATCH_TRAILER_OLD_VERSION");
    const int16_t count = static_cast<int16_t>(BytesReadU16(bytes + end - 8));
    if (count <= 0)
        return true;

    const int64_t top = version == PATCH_TRAILER_VERSION ? end - 12 : end - 8;
    const int64_t dataEnd = top - 8 * static_cast<int64_t>(count);
    if (dataEnd < 0)
    {
        LogMessage("Patch trailer: %d pairs do not fit a %d-byte buffer\n", count, length);
        return false;
    }

    // Everything is checked before anything is written, so a refused buffer is left as loaded.
    // The check pass only gathers one flag (files hold thousands of pairs); the pair at fault is
    // looked for again only when it is set, for the log line.
    const uint8_t* pairs = bytes + dataEnd;
    if (dataEnd < 4 || !PairsAreSound(pairs, count, static_cast<uint32_t>(dataEnd)))
    {
        ReportBadPair(pairs, count, dataEnd);
        return false;
    }

    // Slot and target read as two words: fewer steps per pair than splitting one 8-byte read.
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i)
    {
        uint32_t slot;
        uint32_t target;
        std::memcpy(&slot, pairs + 8 * static_cast<size_t>(i), sizeof(slot));
        std::memcpy(&target, pairs + 8 * static_cast<size_t>(i) + 4, sizeof(target));
        // Both lie below 2 GB, so the distance fits the 32-bit field.
        const auto relative = static_cast<int32_t>(target - slot);
        std::memcpy(bytes + slot, &relative, sizeof(relative));
    }
    return true;
}

bool WSlkLoad(const char* fileName, void** outBuffer)
{
    WASSERT_TEXT(fileName != nullptr, "filename != NULL");
    if (outBuffer)
        *outBuffer = nullptr;
    if (!fileName || !outBuffer)
        return false;
    if (fileName[0] == '\0')
    {
        WASSERT_TEXT(false, "filename[0] != 0 && \"Cannot SlkLoad Empty File.\"");
        return false;
    }

    // Any '.' at all, folders included, counts as an extension: "./gui/x" is loaded as it stands.
    std::string name = fileName;
    if (name.find('.') == std::string::npos)
        name += ".slb";
    if (name.size() >= kMaxSlkNameLength)
    {
        LogMessage("WSlkLoad: name too long: %.80s...\n", fileName);
        return false;
    }

    void* buffer = nullptr;
    int32_t length = 0;
    const int result = WFile::LoadFileCopy(name.c_str(), &buffer, &length);
    if (result != 0)
    {
        if (gAutoAssert)
            WASSERT_TEXT(false, "result == SUCCESS");
        return false;
    }
    if (!ApplyPatchTrailer(buffer, length))
    {
        LogMessage("WSlkLoad: '%s' refused: its patch trailer is missing or malformed\n", name.c_str());
        WFile::FreeFile(buffer);
        return false;
    }
    *outBuffer = buffer;
    return true;
}
