#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* kDashes = "--------------------------------------";
} // namespace

TEST(WLog, FirstMessageOpensWithDateLineAndLaterMessagesContinueTheLine)
{
    LogMessage("alpha %d", 1);
    LogMessage(" beta\n");
    const std::string log = ReadLog();
    ASSERT_EQ(log.rfind(kDashes, 0), 0u);
    // The dashes are followed by the date in ctime form, which ends with a newline.
    const size_t firstNewline = log.find('\n');
    ASSERT_NE(firstNewline, std::string::npos);
    EXPECT_EQ(log.substr(firstNewline + 1), "alpha 1 beta\n");
}

TEST(WLog, CloseThenLogAppendsAfterANewDateLine)
{
    LogMessage("one\n");
    CloseLog();
    LogMessage("two\n");
    const std::string log = ReadLog();
    EXPECT_EQ(CountOf(log, kDashes), 2u);
    EXPECT_LT(log.find("one\n"), log.find("two\n"));
}

TEST(WLog, FailedAssertionIsLoggedAndExecutionGoesOn)
{
    int reached = 0;
    WASSERT(reached == 1);
    ++reached;
    WASSERT_TEXT(reached == 0, "gAppDone == false");
    EXPECT_EQ(reached, 1);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("ASRT: 'reached == 1', "), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'gAppDone == false', "), std::string::npos);
}

TEST(WMemInit, OutOfMemoryReturnsNullAndLogsWithoutNewline)
{
    // A size no heap can serve; the sanitizer's allocator is told to return null for it.
    void* memory = TrackedMalloc(static_cast<size_t>(1) << 46);
    EXPECT_EQ(memory, nullptr);
    LogMessage("next");
    EXPECT_NE(ReadLog().find("ERROR: Out of Memory (s=0)next"), std::string::npos);
}
