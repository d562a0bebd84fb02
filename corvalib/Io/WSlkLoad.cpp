#include "corvalib/Io/WSlkLoad.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WCpu.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(sizeof(void*) >= 4 && sizeof(int32_t) == 4);

namespace
{
// Beyond this the name plus ".slb" does not fit the loader's name buffer.
constexpr size_t kMaxSlkNameLength = 512;

// The widest check and patch step this processor has.
int WidestPatchWidth()
{
    return WCpuHasAvx2() ? 8 : 1;
}

// Pairs a step: 8 with AVX2, else 1. Tests narrow it (WSlkSetPatchWidth) to run the narrow build.
int sPatchWidth = WidestPatchWidth();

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
    if (sPatchWidth == 8)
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

namespace
{
// Where a buffer's trailer puts its pairs; count 0 when there is nothing to patch.
struct TrailerLayout
{
    int32_t count = 0;
    int64_t dataEnd = 0; // the pairs start here
};

// Reads the trailer's last words (only the buffer's last 12 bytes need be filled): false, with a
// log line, when they are refused.
bool ReadTrailer(const uint8_t* bytes, int32_t length, TrailerLayout& layout)
{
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
    layout = TrailerLayout{};
    if (count <= 0)
        return true;

    const int64_t top = version == PATCH_TRAILER_VERSION ? end - 12 : end - 8;
    const int64_t dataEnd = top - 8 * static_cast<int64_t>(count);
    if (dataEnd < 0)
    {
        LogMessage("Patch trailer: %d pairs do not fit a %d-byte buffer\n", count, length);
        return false;
    }
    layout = TrailerLayout{count, dataEnd};
    return true;
}

// Everything is checked before anything is written, so a refused buffer is left as loaded.
// The check pass only gathers one flag (files hold thousands of pairs); the pair at fault is
// looked for again only when it is set, for the log line.
bool CheckPairs(const uint8_t* bytes, const TrailerLayout& layout)
{
    const uint8_t* pairs = bytes + layout.dataEnd;
    if (layout.dataEnd >= 4 && PairsAreSound(pairs, layout.count, static_cast<uint32_t>(layout.dataEnd)))
        return true;
    ReportBadPair(pairs, layout.count, layout.dataEnd);
    return false;
}

// Writes the slot of the pair at `pair`. Slot and target are read as two words: fewer steps per
// pair than splitting one 8-byte read.
inline void PatchPairAt(uint8_t* bytes, const uint8_t* pair)
{
    uint32_t slot;
    uint32_t target;
    std::memcpy(&slot, pair, sizeof(slot));
    std::memcpy(&target, pair + 4, sizeof(target));
    // Both lie below 2 GB, so the distance fits the 32-bit field.
    const auto relative = static_cast<int32_t>(target - slot);
    std::memcpy(bytes + slot, &relative, sizeof(relative));
}

inline void PatchPair(uint8_t* bytes, const uint8_t* pairs, int i)
{
    PatchPairAt(bytes, pairs + 8 * static_cast<size_t>(i));
}

// Writes the slots of the eight pairs from `at` on, all checked and read. Addressed from one
// pointer, each pair costs two loads, a subtraction and a store (indexing each pair from the
// table's start added a sign extension and an address computation to every one).
inline void PatchEightPairs(uint8_t* bytes, const uint8_t* at)
{
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
        PatchPairAt(bytes, at + 8 * k);
}

// Pairs whose slots were not read yet when their turn came, for a later piece; and how many
// pairs in a row have waited.
struct WaitingPairs
{
    std::vector<int> mPairs;
    int mRun = 0;
};

// How far CheckAndPatch got: the first pair left, and whether it stopped at an unsound one.
struct PatchProgress
{
    int next = 0;
    bool unsound = false;
};

// This many waiting pairs in a row mark the edge of what is read: the pairs from the first of
// them on wait for the next piece where they are, rather than one by one.
constexpr int kWaitingRunAtEdge = 32;

// Checks pairs [first, last) in order as PairFaults does and patches each sound one whose slot
// lies wholly below `readEnd` (the bytes read so far). One that is not read yet waits in
// `waiting`, unless it ends a run at the edge of what is read: then the run goes back and the
// first pair of it is answered as the next to do. A pair is checked before its slot is written,
// so no write leaves the data part.
PatchProgress CheckAndPatchScalar(uint8_t* bytes, const uint8_t* pairs, int first, int last, uint32_t readEnd,
                                  uint32_t dataEnd, WaitingPairs& waiting)
{
    for (int i = first; i < last; ++i)
    {
        if (PairFaults(pairs, i, i + 1, dataEnd) != 0)
            return {i, true};
        uint32_t slot;
        std::memcpy(&slot, pairs + 8 * static_cast<size_t>(i), sizeof(slot));
        if (slot + 4 <= readEnd)
        {
            PatchPair(bytes, pairs, i);
            waiting.mRun = 0;
            continue;
        }
        waiting.mPairs.push_back(i);
        if (++waiting.mRun == kWaitingRunAtEdge)
        {
            waiting.mPairs.resize(waiting.mPairs.size() - kWaitingRunAtEdge);
            waiting.mRun = 0;
            return {i + 1 - kWaitingRunAtEdge, false};
        }
    }
    return {last, false};
}

#if defined(__x86_64__)
// The same, eight pairs a step with the tests of PairFaultsAvx2: a step whose pairs are all sound
// and read is patched at once, any other goes pair by pair.
__attribute__((target("avx2"))) PatchProgress CheckAndPatchAvx2(uint8_t* bytes, const uint8_t* pairs, int first,
                                                                int count, uint32_t readEnd, uint32_t dataEnd,
                                                                WaitingPairs& waiting)
{
    const auto lastSlot = static_cast<int32_t>(dataEnd - 4);
    const auto lastTarget = static_cast<int32_t>(dataEnd - 1);
    const __m256i limits =
        _mm256_setr_epi32(lastSlot, lastTarget, lastSlot, lastTarget, lastSlot, lastTarget, lastSlot, lastTarget);
    // A sound slot (below 2 GB) is not read yet when it is above lastReady; with fewer than 4
    // bytes read, lastReady is negative and none is. Target lanes never wait.
    const int32_t lastReady = static_cast<int32_t>(readEnd) - 4;
    const __m256i ready =
        _mm256_setr_epi32(lastReady, INT32_MAX, lastReady, INT32_MAX, lastReady, INT32_MAX, lastReady, INT32_MAX);
    const __m256i slotLowBits = _mm256_setr_epi32(3, 0, 3, 0, 3, 0, 3, 0);
    int i = first;
    for (; i + 8 <= count; i += 8)
    {
        const auto* at = reinterpret_cast<const __m256i*>(pairs + 8 * static_cast<size_t>(i));
        const __m256i lanes[2] = {_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)};
        __m256i stop = _mm256_setzero_si256();
        for (const __m256i& v : lanes)
        {
            const __m256i same = _mm256_slli_epi64(_mm256_cmpeq_epi32(v, _mm256_srli_epi64(v, 32)), 32);
            stop = _mm256_or_si256(stop, _mm256_or_si256(_mm256_or_si256(v, _mm256_sub_epi32(limits, v)), same));
            stop = _mm256_or_si256(stop, _mm256_cmpgt_epi32(v, ready));
        }
        if (_mm256_movemask_ps(_mm256_castsi256_ps(stop)) != 0 ||
            !_mm256_testz_si256(_mm256_or_si256(lanes[0], lanes[1]), slotLowBits))
        {
            const PatchProgress step = CheckAndPatchScalar(bytes, pairs, i, i + 8, readEnd, dataEnd, waiting);
            if (step.next != i + 8)
                return step;
            continue;
        }
        PatchEightPairs(bytes, pairs + 8 * static_cast<size_t>(i));
        waiting.mRun = 0;
    }
    return CheckAndPatchScalar(bytes, pairs, i, count, readEnd, dataEnd, waiting);
}
#endif

#if defined(__x86_64__)
// How many pairs from the start SlotsAscending need not look at again: four slots a step, each
// against the next one (slots above 2 GB, which the checks refuse anyway, count as out of order).
// Stops at the first step out of order, leaving it to the caller.
__attribute__((target("avx2"))) int AscendingRunAvx2(const uint8_t* pairs, int count)
{
    const __m256i slotLanes = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    int i = 0;
    for (; i + 5 <= count; i += 4)
    {
        const uint8_t* at = pairs + 8 * static_cast<size_t>(i);
        const __m256i slots = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i nextSlots = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8));
        const __m256i descending =
            _mm256_or_si256(_mm256_cmpgt_epi32(slots, nextSlots), _mm256_cmpgt_epi32(_mm256_setzero_si256(), slots));
        if (!_mm256_testz_si256(descending, slotLanes))
            break;
    }
    return i;
}
#endif

PatchProgress CheckAndPatch(uint8_t* bytes, const uint8_t* pairs, int first, int count, uint32_t readEnd,
                            uint32_t dataEnd, WaitingPairs& waiting)
{
#if defined(__x86_64__)
    if (sPatchWidth == 8)
        return CheckAndPatchAvx2(bytes, pairs, first, count, readEnd, dataEnd, waiting);
#endif
    return CheckAndPatchScalar(bytes, pairs, first, count, readEnd, dataEnd, waiting);
}

// Patches the waiting pairs (checked already) whose slots are read now; the others keep waiting.
void PatchWaitingPairs(uint8_t* bytes, const uint8_t* pairs, uint32_t readEnd, WaitingPairs& waiting)
{
    size_t kept = 0;
    for (const int i : waiting.mPairs)
    {
        uint32_t slot;
        std::memcpy(&slot, pairs + 8 * static_cast<size_t>(i), sizeof(slot));
        if (slot + 4 <= readEnd)
            PatchPair(bytes, pairs, i);
        else
            waiting.mPairs[kept++] = i;
    }
    waiting.mPairs.resize(kept);
}

// Whether the pairs list their slots in ascending order (a slot may repeat), as the data writers
// list them. Then every slot below the edge of what is read is patched once a piece is done.
bool SlotsAscending(const uint8_t* pairs, int count)
{
    int i = 0;
#if defined(__x86_64__)
    if (sPatchWidth >= 8)
        i = AscendingRunAvx2(pairs, count);
#endif
    for (; i + 1 < count; ++i)
    {
        uint32_t slot;
        uint32_t next;
        std::memcpy(&slot, pairs + 8 * static_cast<size_t>(i), sizeof(slot));
        std::memcpy(&next, pairs + 8 * static_cast<size_t>(i + 1), sizeof(next));
        if (next < slot)
            return false;
    }
    return true;
}

// The core's own cache (its second level). Data that fits is still there when a reader checks it
// after the load; a reader is told of pieces only for data that outgrows it.
int32_t CoreCacheBytes()
{
    static const int32_t bytes = [] {
        const long size = sysconf(_SC_LEVEL2_CACHE_SIZE);
        return size > 0 && size < (1L << 30) ? static_cast<int32_t>(size) : 1 << 20;
    }();
    return bytes;
}

// Data is read in pieces this long, each patched while it is still in cache.
constexpr int32_t kPatchPiece = 256 * 1024;
} // namespace

// The last piece is read first: it holds the trailer and, in most files, every pair. Then the
// data from the start, piece by piece, each piece's pairs checked and patched as soon as it is
// read. Files list their slots mostly in ascending order, with some that point further on (the
// arrays and texts a record leads to): those wait for their piece, and at the edge of what is
// read the rest of the list waits where it is; slots listed twice get the same value, so any
// order gives the same result. Unlike ApplyPatchTrailer, a refused
// file may be partly patched: its buffer is never handed out.
SlkLoadResult LoadPatchedCopy(const char* name, void** outBuffer, int32_t* outLength, const SlkSettledReader& reader)
{
    *outBuffer = nullptr;
    *outLength = 0;
    WFileCopy copy;
    if (!copy.Open(name))
        return SlkLoadResult::Missing;
    const int32_t length = copy.GetLength();
    uint8_t* const bytes = copy.GetBuffer();
    int32_t readFrom = length > kPatchPiece ? length - kPatchPiece : 0;
    copy.Fill(readFrom, length - readFrom);
    TrailerLayout layout;
    if (!ReadTrailer(bytes, length, layout))
        return SlkLoadResult::Refused;
    if (layout.count == 0)
        copy.Fill(0, readFrom);
    else
    {
        const auto dataEnd = static_cast<int32_t>(layout.dataEnd);
        const uint8_t* pairs = bytes + dataEnd;
        if (dataEnd < 4)
        {
            ReportBadPair(pairs, layout.count, dataEnd);
            return SlkLoadResult::Refused;
        }
        if (dataEnd < readFrom)
        {
            // The rest of the pairs, in a whole piece when they leave less than one.
            const int32_t from = std::max(0, std::min(dataEnd, readFrom - kPatchPiece));
            copy.Fill(from, readFrom - from);
            readFrom = from;
        }
        PatchProgress progress;
        WaitingPairs waiting;
        const auto udataEnd = static_cast<uint32_t>(dataEnd);
        const bool readsPieces = reader && readFrom > CoreCacheBytes() && SlotsAscending(pairs, layout.count);
        for (int32_t at = 0; at < readFrom && !progress.unsound; at += kPatchPiece)
        {
            const int32_t piece = std::min(kPatchPiece, readFrom - at);
            copy.Fill(at, piece);
            const auto readEnd = static_cast<uint32_t>(at + piece);
            PatchWaitingPairs(bytes, pairs, readEnd, waiting);
            progress = CheckAndPatch(bytes, pairs, progress.next, layout.count, readEnd, udataEnd, waiting);
            // Slots are 4-aligned: below the last whole word read, every one is patched.
            if (readsPieces && !progress.unsound && !reader(bytes, static_cast<int32_t>(readEnd & ~3u), length))
                return SlkLoadResult::Refused;
        }
        if (!progress.unsound)
        {
            PatchWaitingPairs(bytes, pairs, udataEnd, waiting);
            progress = CheckAndPatch(bytes, pairs, progress.next, layout.count, udataEnd, udataEnd, waiting);
        }
        if (progress.unsound)
        {
            ReportBadPair(pairs, layout.count, dataEnd);
            return SlkLoadResult::Refused;
        }
    }
    if (reader && !reader(bytes, length, length))
        return SlkLoadResult::Refused;
    *outLength = length;
    *outBuffer = copy.Take();
    return SlkLoadResult::Loaded;
}

int WSlkSetPatchWidth(int width)
{
    const int before = sPatchWidth;
    if ((width == 1 || width == 8) && width <= WidestPatchWidth())
        sPatchWidth = width;
    return before;
}

bool ApplyPatchTrailer(void* buffer, int32_t length)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    TrailerLayout layout;
    if (!ReadTrailer(bytes, length, layout))
        return false;
    if (layout.count == 0)
        return true;
    if (!CheckPairs(bytes, layout))
        return false;
    const uint8_t* pairs = bytes + layout.dataEnd;
    int i = 0;
    for (; i + 8 <= layout.count; i += 8)
        PatchEightPairs(bytes, pairs + 8 * static_cast<size_t>(i));
    for (; i < layout.count; ++i)
        PatchPair(bytes, pairs, i);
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

    int32_t length = 0;
    switch (LoadPatchedCopy(name.c_str(), outBuffer, &length))
    {
    case SlkLoadResult::Loaded:
        return true;
    case SlkLoadResult::Missing:
        if (gAutoAssert)
            WASSERT_TEXT(false, "result == SUCCESS");
        return false;
    case SlkLoadResult::Refused:
        LogMessage("WSlkLoad: '%s' refused: its patch trailer is missing or malformed\n", name.c_str());
        return false;
    }
    return false;
}
