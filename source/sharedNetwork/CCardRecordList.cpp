/*
 * Builds a writable pair of records for each card type out of a loaded CCardList and hands out
 * pointers into that one array. GetCardRecordList tries Build on each call until it succeeds; from
 * then on Build returns at once and GetCopy reads the same array, until Clear drops it.
 */
#include "source/sharedNetwork/CCardRecordList.h"

#include "source/sharedNetwork/CCardList.h"

#include "corvalib/Debug/WLog.h"

#include <cstddef>
#include <cstring>

namespace
{
// Copies the record's bytes and clears its pointer fields (see the header).
void CopyCardValues(CARDDEF& copy, const CARDDEF& card)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&copy);
    std::memcpy(bytes, &card, sizeof(CARDDEF));
    for (const size_t field : {offsetof(CARDDEF, name), offsetof(CARDDEF, battleEffectText),
                               offsetof(CARDDEF, displayEffectText), offsetof(CARDDEF, spellRanks)})
        std::memset(bytes + field, 0, sizeof(int32_t));
}
} // namespace

void CCardRecordList::Clear()
{
    mEntries.reset();
    mNumEntries = 0;
    mBuilt = false;
}

void CCardRecordList::Build(const CCardList& cards)
{
    if (mBuilt || !cards.IsSetup())
        return;
    const int32_t numCards = cards.GetNumCardsLoaded();
    // One entry more than the table has types: with 300 types, GetCopy accepts 0 to 300, and 300
    // gives a zeroed copy.
    mNumEntries = numCards + 1;
    mEntries = std::make_unique<Entry[]>(static_cast<size_t>(mNumEntries)); // zeroed
    for (int32_t type = 0; type < numCards; ++type)
    {
        const CARDDEF* card = cards.GetCard(type);
        // A skipped type keeps the zeroes its entry was allocated with, so GetCopy still returns a
        // pointer for it, not null.
        if (!card || card->scriptID != 0)
            continue;
        for (CARDDEF& copy : mEntries[static_cast<size_t>(type)].copies)
        {
            CopyCardValues(copy, *card);
            if (!IsSpellCard(*card))
                copy.flagsTroops = CARDFLG_SPELL;
        }
    }
    mBuilt = true;
}

CARDDEF* CCardRecordList::GetCopy(int32_t cardType, int which)
{
    if (cardType < 0 || cardType >= mNumEntries || which < 0 || which >= kNumCopies)
    {
        LogAssertFailure("cardType >= 0 && cardType < mNumEntries && which >= 0 && which < kNumCopies", __FILE__,
                         __LINE__);
        return nullptr;
    }
    // The pointer stays valid until Clear, because Build never replaces an array it has built.
    return &mEntries[static_cast<size_t>(cardType)].copies[which];
}

CCardRecordList& GetCardRecordList()
{
    // Never destroyed: the battle may read copies while static objects go.
    static auto* list = new CCardRecordList();
    if (gCardList && !list->IsBuilt())
        list->Build(*gCardList);
    return *list;
}
