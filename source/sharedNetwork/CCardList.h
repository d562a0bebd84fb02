#pragma once
// The card table: every card of the game, loaded once from "cards/card_list.slb" with the boss
// cards ("cards/bosscards.slb") and the card script list ("cards/script_list.slb"), indexed by
// card type, in a fixed display order and in lookup lists. Records are read in place from the
// loaded files and handed out read-only; every list points into them and lives until Unload.
//
// The one instance is gCardList: the application creates it at start, loads it during set-up and
// unloads it at shut-down. Main thread only.

#include "source/sharedNetwork/CCardIndex.h"
#include "source/sharedNetwork/CScriptList.h"
#include "source/sharedNetwork/CardDef.h"

#include "corvalib/Io/WSlkImage.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class CCardList
{
public:
    // Card types travel as signed 16-bit values; a file whose types lie outside 0 to this would
    // size every per-type table past what any message can address, and is refused.
    static constexpr int32_t kMaxCardType = 32767;
    // numCards outside 1 to this is logged; the records are loaded all the same.
    static constexpr int32_t kMaxCards = 65000;

    CCardList() = default;
    CCardList(const CCardList&) = delete;
    CCardList& operator=(const CCardList&) = delete;
    // Unloads when the card file is still loaded.
    virtual ~CCardList();

    // Loads the three files and builds the tables (anything loaded before is dropped first).
    // A card file that cannot be read safely (missing, shorter than its root, a negative count,
    // records, texts or spell ranks past its end, a type outside 0 to kMaxCardType) is refused
    // with a log line: the tables stay empty and IsSetup stays false. The boss and script files
    // are refused on the same grounds, each on its own. True when the card file was loaded.
    bool Load();
    // Drops the tables and the card and boss files and clears IsSetup. The display order and the
    // script list stay as they are (GetSortedCard then finds no records).
    void Unload();

    bool IsSetup() const { return mIsSetup; }
    // Highest card type + 1 (0 before Load). Callers check it is non-zero and IsSetup holds.
    int32_t GetNumCardsLoaded() const { return static_cast<int32_t>(mCards.size()); }

    // The record of a card type; null for a type without a record, and null after logging
    // "cardIndex >= 0 && cardIndex < mCards.size()" for a type outside the table.
    const CARDDEF* GetCard(int32_t cardType) const;

    int32_t GetNumSortedCards() const { return static_cast<int32_t>(mSortedCardIndices.size()); }
    // The card at a position of the display order: troops of no single faction, then troops of
    // Light, Nature, Magic, War, Machines, Undead, then the spells in the same order, then the
    // cards not offered, each group in file order. Out of range logs
    // "sortedIndex >= 0 && sortedIndex < mSortedCardIndices.size()" and gives null.
    const CARDDEF* GetSortedCard(int32_t position) const;

    // The boss record at a position of the boss file; null after logging
    // "cardIndex >= 0 && cardIndex < mBossList->numCards" when out of range or not loaded.
    const CARDDEF* GetBossCard(uint32_t index) const;

    // The card script list record with this id (CScriptList::GetScript); null when none.
    const ScriptListEntry* GetScript(int32_t scriptID) const;

    // Inserts the card under each of the seven faction bits.
    void AddToFactionLists(const CARDDEF* card);

    // Lookup lists, keyed as the front end and the domain ask for cards. Heroes (race 14) are in
    // none but the name list; category-2 cards are in the category and name lists only; cards
    // not offered are in none.
    using CardIndex = CCardIndex<int32_t>;
    // They are built on the first ask after a load (from keys the load gathered), not by Load.
    const CardIndex& GetFactionCards() const { return BuildLookupListsOnce(), mFactionCards; } // faction bit -> card
    const CardIndex& GetCategoryCards() const { return BuildLookupListsOnce(), mCategoryCards; } // category -> card
    const CardIndex& GetTierCards() const { return BuildLookupListsOnce(), mTierCards; } // tierCode -> card
    // "spell" or "troop" -> card.
    const CCardIndex<std::string_view>& GetKindCards() const { return BuildLookupListsOnce(), mKindCards; }
    // Name key -> card; the first card of a name keeps it.
    const CCardIndex<std::string_view>& GetNameCards() const { return BuildLookupListsOnce(), mNameCards; }

private:
    // What the tables, the lookup lists and the display order need of one record, gathered in
    // the pass that checks the records (the tables are then placed from these rather than from
    // the records).
    struct RecordKeys
    {
        int32_t type = 0;
        int32_t category = 0;
        int32_t tierCode = 0;
        // Display group: troops T0..T7 are 0..7, spells S0..S7 are 8..15 (T7 and S7 stay
        // empty: the order has room for a seventh faction), cards not offered 16.
        uint8_t group = 0;
        uint8_t faction = 0; // bit position of its one faction, or kAllFactions
        uint8_t lists = 0;   // the kIn… bits of the lists it stands in
        bool spell = false;
    };
    // Counts and key ranges of the lists, gathered in the same pass.
    struct ListCounts
    {
        size_t underFaction[8] = {}; // by bit position; [kAllFactions]: under all seven
        size_t spells = 0;
        size_t troops = 0;
        size_t inGroup[17] = {};     // by display group
        size_t inList[2] = {};       // category, tier list
        int32_t low[2] = {INT32_MAX, INT32_MAX};
        int32_t high[2] = {INT32_MIN, INT32_MIN};
    };
    static constexpr uint8_t kAllFactions = 7;
    static constexpr uint8_t kInFactionLists = 1; // faction and kind lists
    static constexpr uint8_t kInCategoryList = 2;
    static constexpr uint8_t kInTierList = 4;
    static constexpr uint8_t kInNameList = 8;

    // Checks the card file's records and gathers their keys and counts in the same pass.
    bool LoadCardFile(std::vector<RecordKeys>& keys, ListCounts& counts);
    bool LoadBossFile();
    // A withdrawn card becomes one not offered, as it is read.
    static void GatherKeys(CARDDEF& card, RecordKeys& key, ListCounts& counts);
    // The card index and the display order; the keys are kept for the lookup lists.
    void BuildTables(std::vector<RecordKeys>&& keys, const ListCounts& counts);
    // The lookup lists from the kept keys, when a load left them to build.
    void BuildLookupListsOnce() const;
    // From the records and the keys and counts gathered from them.
    void BuildLookupLists(const CARDDEF* cards, std::span<const RecordKeys> keys, const ListCounts& counts) const;
    void BuildDisplayOrder(std::span<const RecordKeys> keys, const ListCounts& counts);
    // Fills an integer-keyed list with the cards whose keys carry the list's bit: placed by
    // counting (key order, each key's cards in file order) when the keys span few values, else
    // added and sorted by the list itself.
    static void FillIntegerList(CardIndex& index, const CARDDEF* cards, std::span<const RecordKeys> keys,
                                uint8_t list, int32_t RecordKeys::*field, size_t count, int32_t low, int32_t high);
    // The category and tier lists at once, when both keys span few values: one counting pass and
    // one placement pass over the keys for both.
    void FillCategoryAndTierLists(const CARDDEF* cards, std::span<const RecordKeys> keys,
                                  const ListCounts& counts) const;
    // AddToFactionLists without sorting, while the lists are built.
    void AddToAllFactions(const CARDDEF* card);

    std::vector<CARDDEF*> mCards;                 // by card type; null where no record
    std::vector<int32_t> mSortedCardIndices;      // card types in display order
    // The lookup lists, built on first use (const getters build them).
    mutable CardIndex mFactionCards;
    mutable CardIndex mCategoryCards;
    mutable CardIndex mTierCards;
    mutable CCardIndex<std::string_view> mKindCards; // keys are the two literals
    mutable CCardIndex<std::string_view> mNameCards; // keys point into mCardFile
    mutable std::vector<RecordKeys> mListKeys;       // the load's keys while the lists wait
    mutable ListCounts mListCounts;
    mutable bool mListsPending = false;              // loaded, lists not built yet
    WSlkImage mCardFile;                          // "cards/card_list.slb"
    CardListRoot* mCardList = nullptr;            // its root; null when not loaded
    WSlkImage mBossFile;                          // "cards/bosscards.slb"
    const CardListRoot* mBossList = nullptr;      // its root; null when not loaded
    CScriptList mScripts;                         // "cards/script_list.slb"
    uint32_t mHighestType = 0;                    // highest Type of the card file
    bool mIsSetup = false;                        // between Load and Unload
};

// The card table of the process; null until the application creates it.
extern CCardList* gCardList;
