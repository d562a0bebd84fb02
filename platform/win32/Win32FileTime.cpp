/*
 * Converts between timespec and FileTime by shifting the epoch and counting 100 ns ticks, and
 * reads or sets a file's times through those two conversions.
 */
#include "platform/win32/Win32FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace win32
{

FileTime FileTimeFromTimespec(const timespec& time)
{
    // The epoch is moved while the value is still signed, so a time before 1970 stays positive:
    // tv_sec -1 becomes 11644473599.
    const int64_t seconds = static_cast<int64_t>(time.tv_sec) + kFileTimeEpochOffsetSeconds;
    if (seconds < 0)
    {
        return {0, 0};
    }
    const uint64_t ticks = static_cast<uint64_t>(seconds) * kFileTimeTicksPerSecond +
                           static_cast<uint64_t>(time.tv_nsec) / 100;
    return FileTime::FromTicks(ticks);
}

timespec TimespecFromFileTime(const FileTime& fileTime)
{
    const uint64_t ticks = fileTime.Ticks();
    timespec result{};
    result.tv_sec = static_cast<time_t>(static_cast<int64_t>(ticks / kFileTimeTicksPerSecond) -
                                        kFileTimeEpochOffsetSeconds);
    // A remainder of 5 ticks gives 500 ns; the modulo keeps this below one second, as utimensat
    // requires.
    result.tv_nsec = static_cast<long>((ticks % kFileTimeTicksPerSecond) * 100);
    return result;
}

bool FileTimeGetWriteTime(const std::string& path, FileTime& outWriteTime, uint64_t& outSize)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
    {
        return false;
    }
    outWriteTime = FileTimeFromTimespec(info.st_mtim);
    outSize = static_cast<uint64_t>(info.st_size);
    return true;
}

bool FileTimeSetTimes(const std::string& path, const FileTime& /*creation*/, const FileTime& lastAccess,
                      const FileTime& lastWrite)
{
    // utimensat takes the access time first and the write time second.
    const timespec times[2] = {TimespecFromFileTime(lastAccess), TimespecFromFileTime(lastWrite)};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}
} // namespace win32
