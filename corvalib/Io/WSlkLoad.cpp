#include "corvalib/Io/WSlkLoad.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"

#include <cstring>
#include <string>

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

// True when every slot is 4-aligned and wholly below dataEnd (at least 4) and every target lies
// below dataEnd and is not its own slot. No branch per pair: every fault sets bit 31 (or, for
// alignment, bit 0 or 1) of an accumulator. dataEnd is below 2^31, so a sound slot or target has
// bit 31 clear, and then `limit - value` has it set exactly when value > limit; a target equal to
// its slot makes `(slot ^ target) - 1` all ones, and a different sound pair keeps its bit 31 clear.
bool PairsAreSound(const uint8_t* pairs, int count, uint32_t dataEnd)
{
    const uint32_t lastSlot = dataEnd - 4;
    const uint32_t lastTarget = dataEnd - 1;
    uint32_t high = 0;
    uint32_t low = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint64_t pair = ReadPair(pairs, i);
        const auto slot = static_cast<uint32_t>(pair);
        const auto target = static_cast<uint32_t>(pair >> 32);
        high |= slot | target | (lastSlot - slot) | (lastTarget - target) | ((slot ^ target) - 1u);
        low |= slot;
    }
    return ((high >> 31) | (low & 3u)) == 0;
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
