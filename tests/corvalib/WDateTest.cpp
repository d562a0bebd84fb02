/*
 * Checks the text GetDateTimeString writes: its shape when the buffer is long enough, and the cut
 * and the log entry when it is not.
 */
#include "corvalib/Utils/WDate.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

TEST(WDate, WritesMonthDayYearAndTime)
{
    char buffer[32];
    std::memset(buffer, 'x', sizeof(buffer));
    GetDateTimeString(buffer, sizeof(buffer));
    EXPECT_TRUE(std::regex_match(buffer, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"))) << buffer;
}

TEST(WDate, AShortBufferIsReportedAndCutWithinItsLength)
{
    char buffer[12];
    std::memset(buffer, 'x', sizeof(buffer));
    GetDateTimeString(buffer, 10);
    EXPECT_EQ(std::strlen(buffer), 9u);
    // The first byte past the stated length must keep its fill.
    EXPECT_EQ(buffer[10], 'x');
    EXPECT_NE(ReadLog().find("ASRT: 'bufferLen > 20'"), std::string::npos);
}
