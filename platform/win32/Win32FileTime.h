#pragma once
// File times as the Win32 FILETIME: 100-nanosecond intervals since 1 January 1601 (UTC), held as
// two 32-bit halves so that records can copy it byte for byte. Conversions are exact both ways
// for every time a file system here can hold (nanoseconds are truncated to 100 ns on the way in).

#include <cstdint>
#include <ctime>
#include <string>

namespace win32
{

struct FileTime
{
    uint32_t mLow;  // low half of the 64-bit count
    uint32_t mHigh; // high half

    uint64_t Ticks() const { return (static_cast<uint64_t>(mHigh) << 32) | mLow; }
    static FileTime FromTicks(uint64_t ticks)
    {
        return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    }
    bool operator==(const FileTime&) const = default;
};
static_assert(sizeof(FileTime) == 8);

// Seconds from 1601-01-01 to the Unix epoch.
constexpr int64_t kFileTimeEpochOffsetSeconds = 11644473600LL;
constexpr int64_t kFileTimeTicksPerSecond = 10000000LL;

// A Unix time to a FILETIME. Times before 1601 become 0; the fraction below 100 ns is dropped.
FileTime FileTimeFromTimespec(const timespec& time);

// A FILETIME to a Unix time (tv_nsec a multiple of 100).
timespec TimespecFromFileTime(const FileTime& fileTime);

// The last-write time and size of a file (following links); false when it cannot be read.
bool FileTimeGetWriteTime(const std::string& path, FileTime& outWriteTime, uint64_t& outSize);

// Sets a file's times as SetFileTime does. Linux keeps no settable creation time, so `creation`
// is accepted and ignored; the change time is the kernel's own and moves as on any write.
bool FileTimeSetTimes(const std::string& path, const FileTime& creation, const FileTime& lastAccess,
                      const FileTime& lastWrite);
} // namespace win32
