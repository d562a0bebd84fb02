#include "corvalib/Utils/WDate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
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
    EXPECT_EQ(buffer[10], 'x');
    std::ifstream in("log.txt");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("ASRT: 'bufferLen > 20'"), std::string::npos);
}
