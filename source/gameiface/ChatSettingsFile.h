#pragma once
// The chat tabs' channel filters as the text file "chatsettings.dat" holds them: 55 lines, one
// decimal entry each, tab-major (11 entries for each of the five tabs). Pure text handling, so
// the reader can be tested and fuzzed without a chat box.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kChatTabCount = 5;          // four tabs with buttons and the battle tab
constexpr int kChatFiltersPerTab = 11;
constexpr int kChatFilterCount = kChatTabCount * kChatFiltersPerTab;

using ChatFilters = std::array<int32_t, kChatFilterCount>;

// The filters of a player who never changed them.
ChatFilters ChatSettingsDefaults();
// Every entry comes from the line of its index that ends with "\n": leading blanks skipped,
// decimal digits up to the first other character (none give 0), 48 ('0') read as 49 ('1').
// Entries without such a line are 0; lines after the 55th are ignored.
ChatFilters ChatSettingsParse(std::string_view text);
// The file's text: each entry in decimal and "\n".
std::string ChatSettingsFormat(const ChatFilters& filters);
