#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// A size no heap can serve. The sanitizer's allocator stops the program on it unless told to
// return null, an option read at start: the allocation runs in a new process started with it.
TEST(WMemInitDeathTest, OutOfMemoryReturnsNullAndLogsWithoutNewline)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child is the program started again
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string saved = options != nullptr ? options : "";
    setenv("ASAN_OPTIONS", (saved + ":allocator_may_return_null=1").c_str(), 1);
    EXPECT_EXIT(
        {
            void* memory = TrackedMalloc(static_cast<size_t>(1) << 46);
            LogMessage("next");
            const bool logged = ReadLog().find("ERROR: Out of Memory (s=0)next") != std::string::npos;
            std::exit(memory == nullptr && logged ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    if (options != nullptr)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    GTEST_FLAG_SET(death_test_style, style);
}
