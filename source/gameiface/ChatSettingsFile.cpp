/*
 * Builds, reads and writes the flat array of chat filters, in which entry e of tab t lies at t *
 * 11 + e. ChatSettingsFormat ends each number with the newline that ChatSettingsParse needs to
 * accept a line, so non-negative entries survive a round trip, except that 48 comes back as 49.
 */
#include "source/gameiface/ChatSettingsFile.h"

#include <cstdio>

ChatFilters ChatSettingsDefaults()
{
    ChatFilters filters{};
    for (int tab = 0; tab < kChatTabCount; ++tab)
    {
        int32_t* entries = &filters[static_cast<size_t>(tab * kChatFiltersPerTab)];
        entries[0] = 'S';
        entries[1] = 'W';
        entries[2] = 'I';
        // The number 1, not the General code: it matches no channel.
        entries[3] = 1;
    }
    // Example: tab 4, entry 6 is element 4 * 11 + 6 = 50.
    const auto set = [&filters](int tab, int entry, int32_t code) {
        filters[static_cast<size_t>(tab * kChatFiltersPerTab + entry)] = code;
    };
    set(0, 4, '1');
    set(0, 5, 'F');
    set(0, 6, 'C');
    set(1, 4, 'T');
    set(2, 4, 'G');
    set(4, 4, '1');
    set(4, 5, 'B');
    set(4, 6, 'G');
    return filters;
}

namespace
{
// A minus sign is no digit, so "-5" gives 0. The sum is unsigned, so an overlong number wraps
// instead of overflowing a signed type.
uint32_t ParseEntry(std::string_view line)
{
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    uint32_t value = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
        value = value * 10 + static_cast<uint32_t>(line[at] - '0');
    return value;
}
} // namespace

ChatFilters ChatSettingsParse(std::string_view text)
{
    ChatFilters filters{};
    size_t entry = 0;
    size_t start = 0;
    while (entry < filters.size())
    {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        uint32_t value = ParseEntry(text.substr(start, end - start));
        if (value == '0')
            value = '1';
        filters[entry++] = static_cast<int32_t>(value);
        start = end + 1;
    }
    return filters;
}

std::string ChatSettingsFormat(const ChatFilters& filters)
{
    std::string text;
    // The longest line, "-2147483648" with its newline and terminating zero, takes 13 bytes.
    char line[16];
    for (const int32_t value : filters)
    {
        std::snprintf(line, sizeof(line), "%d\n", value);
        text += line;
    }
    return text;
}
