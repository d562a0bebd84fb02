/*
 * Formats one reading of the clock as date and time, prints both and joins them in the buffer if
 * there is one.
 */
#include "corvalib/Utils/WDate.h"

#include "corvalib/Debug/WLog.h"

#include <cstdio>
#include <ctime>

void GetDateTimeString(char* buffer, int bufferLen)
{
    WASSERT_TEXT(bufferLen > 20, "bufferLen > 20");
    const std::time_t now = std::time(nullptr);
    // Both parts come from this single reading, so they cannot straddle midnight.
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    char time[16];
    std::strftime(date, sizeof(date), "%m/%d/%y", &local);
    std::strftime(time, sizeof(time), "%H:%M:%S", &local);
    std::printf("The current date is %s \n", date);
    std::printf("The current time is %s \n", time);
    if (buffer && bufferLen > 0)
        std::snprintf(buffer, static_cast<size_t>(bufferLen), "%s %s", date, time);
}
