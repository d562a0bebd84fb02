#pragma once
// The card record of the card data files ("cards/card_list.slb", "cards/bosscards.slb"): one
// troop or spell, read in place from the loaded file (RelPtr.h), never copied by value.
// Words no code here gives a meaning yet are carried unchanged under reserved names; the code
// that comes to read them names them.

#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>

// flagsTroops bits.
constexpr uint32_t CARDFLG_MOUNTED = 0x2;
constexpr uint32_t CARDFLG_RANGED = 0x4;    // clear: melee
constexpr uint32_t CARDFLG_INFANTRY = 0x8;
constexpr uint32_t CARDFLG_SPECIAL = 0x40000;
constexpr uint32_t CARDFLG_FLYING = 0x100000;
constexpr uint32_t CARDFLG_SPELL = 0x8000000; // the card is a spell

// status values.
constexpr int32_t kCardStatusNotOffered = 0;
constexpr int32_t kCardStatusOffered = 1;
constexpr int32_t kCardStatusWithdrawn = 2; // loaded as kCardStatusNotOffered

// category and race values the card table sorts by.
constexpr int32_t kCardCategoryUnlisted = 2; // kept out of the faction, kind and tier lists
constexpr int32_t kCardRaceHero = 14;        // kept out of every list but the name list

// Most troops a unit of one card can hold.
constexpr int32_t kMaxTroopsPerUnit = 25;

// A spell's values at one rank, replacing the card's own where the rank applies.
struct SpellRank
{
    int32_t rank;                          // 0: from 1
    RelPtr<const char> battleEffectText;   // 4: effect text shown in battle at this rank
    RelPtr<const char> displayEffectText;  // 8: effect text shown on the card
    int32_t duration;                      // 12
    int32_t coolUp;                        // 16
    int32_t cooldown;                      // 20: seconds
    int32_t areaEffect;                    // 24
    int32_t reserved28[15];                // 28
    int32_t altAmount;                     // 88: alternative effect amount
    int32_t reserved92;                    // 92
    float gfCost;                          // 96: casting cost; used instead of the card's when above -1
};
static_assert(sizeof(SpellRank) == 100, "a spell rank entry is 100 bytes");
static_assert(offsetof(SpellRank, altAmount) == 88 && offsetof(SpellRank, gfCost) == 96);

struct CARDDEF
{
    RelPtr<const char> name;               // 0: name key (narrow); key of the name list
    int32_t Type;                          // 4: card type id, index of every per-type list
    int32_t status;                        // 8: kCardStatus*
    uint32_t factions;                     // 12: faction bits in the low 7 bits (Factions.h)
    int32_t category;                      // 16
    int32_t race;                          // 20: 3 Human ... 13 Undead, 14 Hero
    float gfCost;                          // 24: spell: god-favour cost; troop: height, hundreds of world units
    float unitSize;                        // 28: radius, hundreds of world units
    int32_t NumAttacks;                    // 32
    int32_t AttackRating;                  // 36
    int32_t DefenseRating;                 // 40
    int32_t AttackRange;                   // 44
    int32_t Damage[2];                     // 48: minimum, maximum
    int32_t attacks[4];                    // 56: the panel counts the non-zero ones
    int32_t AreaEffect;                    // 72: spell area
    int32_t HitPoints;                     // 76
    int32_t MovementSpeed;                 // 80
    int32_t Fatigue;                       // 84
    int32_t Morale;                        // 88
    int32_t CPCost;                        // 92: command points per troop (spell: per unit)
    int32_t reserved96[3];                 // 96
    int32_t rarity;                        // 108: 3 Common, 4 Uncommon, 5 Rare, 6 Ultra-rare
    int32_t tierCode;                      // 112: two-digit tier code, 0 for none
    int32_t reserved116;                   // 116
    int32_t tradeValue;                    // 120: base market value of a troop card
    int32_t marketSale;                    // 124: 1 = the market sells this card
    int32_t CoolUp;                        // 128
    int32_t cooldown;                      // 132: seconds
    int32_t resurrectCost;                 // 136: gold per resurrected troop
    int32_t Duration;                      // 140
    int32_t repeatCount;                   // 144: spell: times the effect repeats, its duration each
    int32_t buildingDefenseBonus;          // 148: percent, applied by the building AI
    int32_t reserved152[5];                // 152
    int32_t summonCount;                   // 172: units a summoning spell calls
    int32_t reserved176[12];               // 176
    int32_t specialRange;                  // 224: hundreds of world units
    int32_t reserved228[9];                // 228
    int32_t effectAmount;                  // 264
    int32_t reserved268;                   // 268
    RelPtr<const char> battleEffectText;   // 272: effect text shown in battle
    RelPtr<const char> displayEffectText;  // 276: effect text shown on the card
    uint32_t flagsTroops;                  // 280: CARDFLG_* bits
    uint32_t effectFlags;                  // 284
    uint32_t targetFlags;                  // 288: spell target flags
    uint32_t effectFlags2;                 // 292: further effect flags
    uint16_t projectileEvent;              // 296: event-map event id of the card's projectile
    uint16_t reserved298;                  // 298
    int32_t reserved300;                   // 300
    float modelScale;                      // 304: 1.0 leaves the model's size
    int32_t reserved308[6];                // 308
    int32_t scriptID;                      // 332: id in the card script list; 0 = none
    int32_t reserved336[2];                // 336
    int32_t numSpellRanks;                 // 344
    RelPtr<const SpellRank> spellRanks;    // 348: numSpellRanks entries
};
static_assert(sizeof(CARDDEF) == 352, "a card record is 352 bytes");
static_assert(offsetof(CARDDEF, CPCost) == 92 && offsetof(CARDDEF, rarity) == 108);
static_assert(offsetof(CARDDEF, buildingDefenseBonus) == 148 && offsetof(CARDDEF, summonCount) == 172);
static_assert(offsetof(CARDDEF, specialRange) == 224 && offsetof(CARDDEF, effectAmount) == 264);
static_assert(offsetof(CARDDEF, flagsTroops) == 280 && offsetof(CARDDEF, modelScale) == 304);
static_assert(offsetof(CARDDEF, scriptID) == 332 && offsetof(CARDDEF, spellRanks) == 348);

// The root of a card data file: numCards records in a row. The boss file reads numCards as
// unsigned; the bytes are the same.
struct CardListRoot
{
    int32_t numCards;
    RelPtr<CARDDEF> cards;
};
static_assert(sizeof(CardListRoot) == 8, "a card file root is 8 bytes");

inline bool IsSpellCard(const CARDDEF& card)
{
    return (card.flagsTroops & CARDFLG_SPELL) != 0;
}

// The number of troops a unit of this card may hold: 25 / CPCost in whole numbers, kept within
// 1 to 25. A CPCost of 0 or below is bad data that still loads; such a card allows one troop.
inline int32_t CardMaxTroops(const CARDDEF& card)
{
    if (card.CPCost <= 0)
        return 1;
    const int32_t troops = kMaxTroopsPerUnit / card.CPCost;
    return troops < 1 ? 1 : troops;
}
