#pragma once
// What the card fuzz programs read of a card record the table hands out: every text and spell
// rank it leads to, whole.

#include "source/sharedNetwork/CardDef.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstdint>

inline void FuzzTouchCard(const CARDDEF* card)
{
    if (!card)
        return;
    FuzzTouchText(card->name.Get());
    FuzzTouchText(card->battleEffectText.Get());
    FuzzTouchText(card->displayEffectText.Get());
    for (int32_t r = 0; r < card->numSpellRanks; ++r)
    {
        FuzzTouchText(card->spellRanks[r].battleEffectText.Get());
        FuzzTouchText(card->spellRanks[r].displayEffectText.Get());
    }
}
