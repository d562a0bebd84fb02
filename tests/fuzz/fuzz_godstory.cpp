// The god story file: any bytes, read for one to seven gods. Every god gets a list, no line holds
// a line end, and no line starts with a skipped character.

#include "source/frontend/NationRules.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t godCount = size > 0 ? 1 + data[0] % 7 : 6;
    const auto stories = ParseGodStories(std::span<const uint8_t>(data, size), godCount);
    if (stories.size() != godCount)
        __builtin_trap();
    for (const auto& story : stories)
        for (const auto& line : story)
        {
            if (line.empty() || line[0] == '~' || line[0] == '/' || line[0] == ';')
                __builtin_trap();
            if (line.find_first_of("\r\n") != std::string::npos)
                __builtin_trap();
        }
    return 0;
}
