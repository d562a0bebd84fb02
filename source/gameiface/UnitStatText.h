#pragma once
// The unit figures the unit sheet and the unit management dialog share: which spell rank record
// answers a unit's rank and the values it gives, and a stat value written with one decimal cut from "%f". Main thread only.

#include <cstdint>
#include <string>

class WGraphicGroup;
class WTextBox;
struct CARDDEF;

// The card's spell rank record for the 0-based rank `wanted` (rank 1 is 0): the record whose rank
// number - 1 equals it, else the last record met below it that lies above every earlier pick;
// -1 when `wanted` is not positive or the card has no rank records.
int32_t FindSpellRankIndex(const CARDDEF& card, int32_t wanted);

// A spell unit's values at the rank its troop count stands for: rank 1 (and a troop card) has the
// card's own values, a higher rank its record's (a cast cost of -1 keeps the card's).
struct SpellRankValues
{
    SpellRankValues(const CARDDEF& card, int32_t troopCount);
    int32_t coolUp = 0;
    int32_t duration = 0;
    int32_t area = 0;
    float cost = 0.0f;
    const char* effect = nullptr;
};

// "%f" of the value cut after the first decimal, without it when it is 0: 12.04 gives "12",
// 12.9996 "12.9" (cut, never rounded up to "13").
std::string FormatStatText(float value);

// Writes FormatStatText into the text box `id` of `pane` when given, else of `screen`; the box,
// or null when there is none.
WTextBox* SetStatText(WGraphicGroup* screen, uint32_t id, float value, WGraphicGroup* pane = nullptr);
