#pragma once
// Localised labels of cards for the card and unit dialogs, and the chat font table.
// The texts come from the current language of gTextDatabase.

#include <cstdint>
#include <string>

struct CARDDEF;

// The race name of the card ("$.General.Races.Human" ... for races 3 to 14) into outText; any
// other race leaves outText as it was. Returns outText.
const std::u16string& GetRaceLabel(const CARDDEF& card, std::u16string& outText);

// "Ranged" (flag 0x4) or "Melee", then for each of the flags mounted (0x2), infantry (0x8),
// special (0x40000) and flying (0x100000) that is set, the separator and its name, in that order.
// Returns outText.
const std::u16string& GetUnitTypeLabel(const CARDDEF& card, std::u16string& outText, const std::u16string& separator);

// Chat font codes by size index: 0 'SMAL', 1 'SMED', 2 'MAIN', 3 'BIG2'; any other index 0.
constexpr int kChatFontSizeCount = 4;
uint32_t ChatFontSizeToCode(int sizeIndex);
