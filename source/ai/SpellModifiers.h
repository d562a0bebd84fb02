#pragma once
// The modifier values of a spell effect, read from the spell card or from one of its rank
// entries. The card table leaves these words unnamed; this is their one reader, and the card
// writer fills the same words (SpellModifierOffsets).
#include "source/sharedNetwork/CardDef.h"

#include <cstdint>

struct SpellModifiers
{
    int32_t attackPercent = 0;
    int32_t rangePercent = 0;
    int32_t defencePercent = 0;
    int32_t speedPercent = 0;
    int32_t bonusDamagePercent = 0;
    int32_t moraleChange = 0;
    int32_t hitPointChange = 0;     // per troop; also the flat damage
    int32_t damageMin = 0;
    int32_t damageMax = 0;
    int32_t specialBonusPercent = 0;
    int32_t effectKind = 0;         // 164: LET_FLY
    int32_t lockTime = 0;           // seconds
    int32_t duration = 0;           // seconds
    int32_t repeats = 0;
    int32_t specialCooldown = 0;    // seconds
};

// Where the fourteen words (all but the duration) sit: in the card from byte 176 and in a rank
// entry from byte 28, in the order of SpellModifiers.
constexpr int32_t kCardModifierOffset = 176;
constexpr int32_t kRankModifierOffset = 28;
constexpr int32_t kModifierWords = 14;
// Bit of the further effect flags that makes an application test the target's morale.
constexpr uint32_t kSpellMoraleCheckFlag = 0x20;
constexpr int32_t kSpellKindLetFly = 164;

// The card's own values (rank < 0) or those of rank entry `rank` (an index outside the entries
// gives the card's).
SpellModifiers SpellModifiersOf(const CARDDEF& spell, int32_t rank);
