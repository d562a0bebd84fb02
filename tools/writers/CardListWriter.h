#pragma once
// Writes card data files: the card table ("cards/card_list.slb") and the boss cards
// ("cards/bosscards.slb"), which share one shape: a root {numCards, pointer to the records} and
// numCards 352-byte card records in a row (CardDef.h), with their texts and spell ranks.

#include "source/sharedNetwork/CardDef.h"

#include <cstdint>
#include <string>
#include <vector>

// One spell rank entry: its values, and its texts (empty: a null field).
class CardWriterRank
{
public:
    CardWriterRank();
    // The record's values; its pointer fields stay 0 and are set from the texts.
    SpellRank& Values();
    const SpellRank& Values() const;

    std::string mBattleEffectText;
    std::string mDisplayEffectText;

private:
    std::vector<uint8_t> mBytes; // sizeof(SpellRank) bytes, zero to start
};

// One card: its values, and its texts and spell ranks.
class CardWriterEntry
{
public:
    CardWriterEntry();
    // The record's values. Its pointer fields stay 0 and are set from the texts; numSpellRanks
    // is written as the number of ranks.
    CARDDEF& Values();
    const CARDDEF& Values() const;

    std::string mName;               // empty: a null name
    std::string mBattleEffectText;   // empty: a null field
    std::string mDisplayEffectText;  // empty: a null field
    std::vector<CardWriterRank> mRanks;

private:
    std::vector<uint8_t> mBytes; // sizeof(CARDDEF) bytes, zero to start
};

class CardListWriter
{
public:
    void AddCard(const CardWriterEntry& card);
    int GetCardCount() const { return static_cast<int>(mCards.size()); }

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

    // Offset of the first card record in a built file, for fixtures that damage one on purpose.
    static constexpr uint32_t kFirstCardOffset = 8;

private:
    std::vector<CardWriterEntry> mCards;
};
