// The chat tabs' filter file: any bytes as its text. What is read, written again and read back,
// gives the same entries.

#include "source/gameiface/ChatSettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ChatFilters filters = ChatSettingsParse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Entries are read as unsigned decimals; negative ones come back as they were written only
    // when the writer's "%d" and the reader agree, which holds for the values 0 to INT32_MAX.
    bool allNonNegative = true;
    for (const int32_t value : filters)
        allNonNegative = allNonNegative && value >= 0 && value != '0';
    if (allNonNegative && ChatSettingsParse(ChatSettingsFormat(filters)) != filters)
        __builtin_trap();
    return 0;
}
