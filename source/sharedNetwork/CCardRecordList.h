#pragma once
// Working copies of the card records for the battle world: per card type two copies (0 and 1)
// that the battle may change without touching the card table. Built once, on first use after the
// card table is loaded, and kept for the rest of the run. Main thread only.
//
// A copy holds the record's values, with two rules the battle relies on: the copy of a troop card
// has flagsTroops exactly CARDFLG_SPELL, and a card with a script (scriptID not 0) has an
// all-zero copy. The pointer fields of a copy (name, effect texts, spell ranks) are null: a
// pointer field resolves against its own address, so a copied one would lead nowhere. Read those
// through the card table: gCardList->GetCard(copy->Type).

#include "source/sharedNetwork/CardDef.h"

#include <cstdint>
#include <memory>

class CCardList;

class CCardRecordList
{
public:
    static constexpr int kNumCopies = 2;

    CCardRecordList() = default;
    CCardRecordList(const CCardRecordList&) = delete;
    CCardRecordList& operator=(const CCardRecordList&) = delete;

    // Fills the list from a loaded table when it is not built yet: GetNumCardsLoaded() + 1
    // entries (the last stays zero). A table that is not set up leaves the list unbuilt, so a
    // call before the table is loaded does not fix an empty list for the rest of the run.
    void Build(const CCardList& cards);
    bool IsBuilt() const { return mBuilt; }
    // Back to unbuilt and empty; the next use builds again. The program never calls it; tests that
    // load tables of their own in one process do.
    void Clear();
    int32_t GetNumEntries() const { return mNumEntries; }

    // Copy `which` (0 or 1) of a card type; null, after logging
    // "cardType >= 0 && cardType < mNumEntries && which >= 0 && which < kNumCopies", outside those.
    CARDDEF* GetCopy(int32_t cardType, int which);

private:
    struct Entry
    {
        CARDDEF copies[kNumCopies];
    };
    static_assert(sizeof(Entry) == 2 * sizeof(CARDDEF));

    std::unique_ptr<Entry[]> mEntries; // by card type
    int32_t mNumEntries = 0;
    bool mBuilt = false;
};

// The list of the process, created on first call and built from gCardList when that is loaded.
CCardRecordList& GetCardRecordList();
