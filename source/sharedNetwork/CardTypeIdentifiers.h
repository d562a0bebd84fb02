#pragma once
// The identifiers of the card types, index = card type id, as the game's data tools name them.
// Types 240 to 255 have none (empty text). Nothing looks a type up by its identifier; the table
// serves log lines and tools.

#include <string_view>

constexpr int kNumCardTypeIdentifiers = 265;

// The identifier of a card type; empty for types 240 to 255 and outside 0 to 264.
std::string_view GetCardTypeIdentifier(int cardType);
