/*
 * Turns cards, each a raw record with its texts and spell ranks, into a single relocatable file
 * image. Build copies a raw record into its place and then sets the pointers and rank count over
 * it, doing the same one level down for the ranks. Cards are copied when added, so later changes
 * to the caller's object do not reach the file.
 */
#include "tools/writers/CardListWriter.h"

#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

namespace
{
// Sets the pointer field at `slot` to a copy of the text; an empty text leaves it null.
void PutText(SlbWriter& writer, uint32_t slot, const std::string& text)
{
    if (!text.empty())
        writer.SetPointer(slot, writer.AddString(text));
}
} // namespace

// The zeroed buffer means that values left unset are written as zeros.
CardWriterRank::CardWriterRank() : mBytes(sizeof(SpellRank), 0)
{
}

// The reference is a view of mBytes and is valid only while this object and its buffer live.
SpellRank& CardWriterRank::Values()
{
    return *reinterpret_cast<SpellRank*>(mBytes.data());
}

const SpellRank& CardWriterRank::Values() const
{
    return *reinterpret_cast<const SpellRank*>(mBytes.data());
}

CardWriterEntry::CardWriterEntry() : mBytes(sizeof(CARDDEF), 0)
{
}

CARDDEF& CardWriterEntry::Values()
{
    return *reinterpret_cast<CARDDEF*>(mBytes.data());
}

const CARDDEF& CardWriterEntry::Values() const
{
    return *reinterpret_cast<const CARDDEF*>(mBytes.data());
}

void CardListWriter::AddCard(const CardWriterEntry& card)
{
    mCards.push_back(card);
}

std::vector<uint8_t> CardListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(CardListRoot));
    writer.WriteValue(root + offsetof(CardListRoot, numCards), static_cast<int32_t>(mCards.size()));
    if (mCards.empty())
        return writer.Finish();

    // One run for all cards lets a reader step from card to card by record size.
    const uint32_t records = writer.AddRecord(sizeof(CARDDEF) * mCards.size());
    writer.SetPointer(root + offsetof(CardListRoot, cards), records);
    for (size_t i = 0; i < mCards.size(); ++i)
    {
        const CardWriterEntry& card = mCards[i];
        const uint32_t at = records + static_cast<uint32_t>(i * sizeof(CARDDEF));
        // This copy must come before the texts and rank fields below, or it would wipe them.
        writer.Write(at, &card.Values(), sizeof(CARDDEF));
        PutText(writer, at + offsetof(CARDDEF, name), card.mName);
        PutText(writer, at + offsetof(CARDDEF, battleEffectText), card.mBattleEffectText);
        PutText(writer, at + offsetof(CARDDEF, displayEffectText), card.mDisplayEffectText);
        // Overrides any numSpellRanks set through Values(), so the count always matches the ranks
        // written.
        writer.WriteValue(at + offsetof(CARDDEF, numSpellRanks), static_cast<int32_t>(card.mRanks.size()));
        if (card.mRanks.empty())
            continue;
        // Each card's ranks form their own run, reached through the card's spellRanks pointer.
        const uint32_t ranks = writer.AddRecord(sizeof(SpellRank) * card.mRanks.size());
        writer.SetPointer(at + offsetof(CARDDEF, spellRanks), ranks);
        for (size_t r = 0; r < card.mRanks.size(); ++r)
        {
            const CardWriterRank& rank = card.mRanks[r];
            const uint32_t rankAt = ranks + static_cast<uint32_t>(r * sizeof(SpellRank));
            // As with the card, the raw rank goes in before its text pointers.
            writer.Write(rankAt, &rank.Values(), sizeof(SpellRank));
            PutText(writer, rankAt + offsetof(SpellRank, battleEffectText), rank.mBattleEffectText);
            PutText(writer, rankAt + offsetof(SpellRank, displayEffectText), rank.mDisplayEffectText);
        }
    }
    return writer.Finish();
}

bool CardListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
