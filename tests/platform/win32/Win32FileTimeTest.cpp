/*
 * Checks the conversion between Unix times and file times, which count 100 ns steps from 1601, and
 * then that a time set on a real file reads back unchanged.
 */
#include "platform/win32/Win32FileTime.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

using namespace win32;

TEST(Win32FileTimeTest, ConversionsAreExactBothWays)
{
    struct Case
    {
        const char* mWhat;
        timespec mUnix;
        uint64_t mTicks;
    };
    // 1601 lies 11644473600 s before 1970, and a second has 10000000 ticks, which gives
    // 116444736000000000 for the Unix epoch. One second and 300 ns later adds 10000000 + 3.
    const Case cases[] = {
        {"Unix epoch", {0, 0}, 116444736000000000ULL},
        {"1601 itself", {-11644473600LL, 0}, 0},
        {"100 ns steps", {1, 300}, 116444736010000003ULL},
        {"2038 and beyond", {4102444800LL, 999999900}, 157469184009999999ULL},
    };
    for (const Case& test : cases)
    {
        const FileTime fileTime = FileTimeFromTimespec(test.mUnix);
        EXPECT_EQ(fileTime.Ticks(), test.mTicks) << test.mWhat;
        const timespec back = TimespecFromFileTime(fileTime);
        EXPECT_EQ(back.tv_sec, test.mUnix.tv_sec) << test.mWhat;
        EXPECT_EQ(back.tv_nsec, test.mUnix.tv_nsec) << test.mWhat;
    }
    EXPECT_EQ(FileTimeFromTimespec({0, 199}).Ticks(), 116444736000000001ULL); // below 100 ns is dropped
    // Earlier times clamp to 0, as the unsigned tick count cannot go below it.
    EXPECT_EQ(FileTimeFromTimespec({-11644473601LL, 0}).Ticks(), 0U);        // before 1601
}

TEST(Win32FileTimeTest, SetTimesReadsBackTheSameFileTime)
{
    WriteWholeFile("f.txt", "x");
    // The last digits amount to 0.1234567 s, so rounding to micro- or milliseconds on the way
    // would break the comparison.
    const FileTime listed = FileTime::FromTicks(132000000001234567ULL); // 100-ns precision
    ASSERT_TRUE(FileTimeSetTimes("f.txt", listed, listed, listed));
    FileTime read{};
    uint64_t size = 0;
    ASSERT_TRUE(FileTimeGetWriteTime("f.txt", read, size));
    EXPECT_EQ(read, listed);
    EXPECT_EQ(size, 1U);
    EXPECT_FALSE(FileTimeGetWriteTime("missing.txt", read, size));
    EXPECT_FALSE(FileTimeSetTimes("missing.txt", listed, listed, listed));
}
