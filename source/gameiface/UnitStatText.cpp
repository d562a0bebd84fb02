/*
 * Turns a spell unit's troop count into the values it casts with, and writes single figures into
 * text boxes. The SpellRankValues constructor asks FindSpellRankIndex for a record and falls back
 * to the card's own fields when it gets -1. SetStatText looks up a box and fills it with what
 * FormatStatText returns.
 */
#include "source/gameiface/UnitStatText.h"

#include "corvalib/Graphics/WGraphicGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cstdio>
#include <vector>

int32_t FindSpellRankIndex(const CARDDEF& card, int32_t wanted)
{
    const SpellRank* const ranks = card.spellRanks.Get();
    if (wanted <= 0 || card.numSpellRanks <= 0 || ranks == nullptr)
        return -1;
    int32_t best = -1;
    for (int32_t i = 0; i < card.numSpellRanks; ++i)
    {
        const int32_t rank = ranks[i].rank - 1;
        if (rank < wanted && best < rank)
            best = i;
        else if (rank == wanted)
            return i;
    }
    return best;
}

SpellRankValues::SpellRankValues(const CARDDEF& card, int32_t troopCount)
{
    // A count of 3 asks for 0-based rank 2, the record numbered 3; counts of 0 and 1 both ask for
    // rank 0, which yields -1.
    const int32_t index = FindSpellRankIndex(card, std::max(troopCount - 1, 0));
    const SpellRank* const rank = index >= 0 ? &card.spellRanks.Get()[index] : nullptr;
    coolUp = rank != nullptr ? rank->coolUp : card.CoolUp;
    duration = rank != nullptr ? rank->duration : card.Duration;
    area = rank != nullptr ? rank->areaEffect : card.AreaEffect;
    // A record cost of 0 still replaces the card's cost, since the test is against -1.
    cost = rank != nullptr && rank->gfCost > -1.0f ? rank->gfCost : card.gfCost;
    effect = rank != nullptr ? rank->displayEffectText.Get() : card.displayEffectText.Get();
}

std::string FormatStatText(float value)
{
    // The first call only measures, because "%f" of a large float can run to dozens of digits.
    const int size = std::snprintf(nullptr, 0, "%f", static_cast<double>(value));
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 0) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%f", static_cast<double>(value));
    std::string text = buffer.data();
    const size_t point = text.find('.');
    if (point == std::string::npos || point + 1 >= text.size())
        return text;
    // 12.5 is printed as "12.500000" and cut to "12.5".
    text.resize(text[point + 1] == '0' ? point : point + 2);
    return text;
}

WTextBox* SetStatText(WGraphicGroup* screen, uint32_t id, float value, WGraphicGroup* pane)
{
    WGraphicGroup* const where = pane != nullptr ? pane : screen;
    auto* const box = where != nullptr ? dynamic_cast<WTextBox*>(where->FindByID(static_cast<int>(id))) : nullptr;
    if (box != nullptr)
        box->SetTextA(FormatStatText(value).c_str());
    return box;
}
