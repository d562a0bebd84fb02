/*
 * Loads the card and boss files, checking each record while the bytes arrive, and builds the
 * tables that find cards by type, display position, faction, category, tier, kind and name.
 * CardFileChecker hands every sound card record to GatherKeys, which boils it down to a RecordKeys
 * entry and updates shared counts. BuildTables turns these into the type table and the display
 * order at once; the other lists are filled from the same keys on the first call of
 * BuildLookupListsOnce. The tables point into the loaded card file, so Unload empties them before
 * it frees the file.
 */
#include "source/sharedNetwork/CCardList.h"

#include "source/sharedNetwork/Factions.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

CCardList* gCardList = nullptr;

namespace
{
constexpr const char* kCardFileName = "cards/card_list.slb";
constexpr const char* kBossFileName = "cards/bosscards.slb";
constexpr const char* kScriptFileName = "cards/script_list.slb";
// The kind list stores views of these two texts rather than copies, which works because literals
// live for the whole run.
constexpr std::string_view kSpellKind = "spell";
constexpr std::string_view kTroopKind = "troop";
// Display group of the cards not offered, after the eight troop and eight spell groups.
constexpr uint8_t kNotOfferedGroup = 16;

// The bounds of a loaded card file, for the per-record checks (inline: a file holds hundreds of
// cards, each with several texts).
class CardFileBounds
{
public:
    // Addresses are kept as integers because a bad offset can lead anywhere, and C++ gives no
    // dependable order to pointers into unrelated memory. mEnd is one past the last byte.
    CardFileBounds(const uint8_t* bytes, int32_t length)
        : mBegin(reinterpret_cast<uintptr_t>(bytes)), mEnd(mBegin + static_cast<uintptr_t>(length))
    {
    }

    // The count is 64 bits wide so that the boss file's unsigned 32-bit count fits without turning
    // negative.
    template <typename T>
    bool HoldsRecords(const T* first, int64_t count) const
    {
        return ArrayLiesInside(reinterpret_cast<const void*>(mBegin), mEnd - mBegin, first, count, sizeof(T),
                               alignof(T));
    }

    // As TableHoldsText: null, or a start inside the file.
    bool HoldsText(const RelPtr<const char>& text) const
    {
        if (text.IsNull())
            return true;
        // A start equal to mEnd is refused, since even an empty text needs one byte for its
        // terminator.
        const auto at = reinterpret_cast<uintptr_t>(text.Get());
        return at >= mBegin && at < mEnd;
    }

    bool HoldsSpellRanks(const CARDDEF& card) const
    {
        return HoldsRecords(card.spellRanks.Get(), card.numSpellRanks);
    }

private:
    uintptr_t mBegin;
    uintptr_t mEnd;
};

// Checks a card file as its load settles it (SlkSettledReader), each record while it is still in
// cache: every array and text a record leads to must lie inside the file, as other code reads
// them without knowing the file's length. With `highestType` (the card file), every type must
// also lie in 0 to CCardList::kMaxCardType, and the highest one is kept there. Each record that
// passes is handed to `onRecord` (its position, the record and the file's record count); a spell
// card's rank texts are checked once its ranks are settled too.
template <typename OnRecord>
class CardFileChecker
{
public:
    // The file name and `highestType` are kept as pointers, and `onRecord` may hold references of
    // its own, so all of them must outlive the load.
    CardFileChecker(const char* fileName, bool signedCount, uint32_t* highestType, OnRecord onRecord)
        : mFileName(fileName), mSignedCount(signedCount), mHighestType(highestType), mOnRecord(onRecord)
    {
    }

    // Called repeatedly with a growing `settled`; false refuses the file. Each call resumes at
    // mNext: if the settled bytes end halfway through record 2, records 0 and 1 are handled now
    // and record 2 on a later call. mCards is kept from the call that read the root, so `bytes`
    // must be the same address each time.
    bool operator()(uint8_t* bytes, int32_t settled, int32_t length)
    {
        // ReadRoot also returns true while the header is still incomplete, which is why mCards is
        // tested again right after.
        if (!mCards && !ReadRoot(bytes, settled, length))
            return false;
        if (!mCards)
            return true; // the root is not settled yet
        const CardFileBounds bounds(bytes, length);
        const auto settledEnd = reinterpret_cast<uintptr_t>(bytes) + static_cast<uintptr_t>(settled);
        // Kept in a local: through the pointer, every pass would reload it (it could alias a record).
        uint32_t highest = mHighestType ? *mHighestType : 0;
        // A record is read only once its last byte is settled. The pointer arithmetic stays within
        // the file because ReadRoot has already checked the whole array against it.
        for (; mNext < mCount && reinterpret_cast<uintptr_t>(mCards + mNext + 1) <= settledEnd; ++mNext)
        {
            CARDDEF& card = mCards[mNext];
            if (!bounds.HoldsText(card.name) || !bounds.HoldsText(card.battleEffectText) ||
                !bounds.HoldsText(card.displayEffectText))
                return Refuse("record %lld: a text lies outside the file", mNext);
            if (!bounds.HoldsSpellRanks(card))
                return Refuse("record %lld: %lld spell ranks do not lie inside the file", mNext, card.numSpellRanks);
            if (mHighestType)
            {
                // The unsigned cast lets one comparison catch both ends: a type of -1 becomes
                // 4294967295 and fails like any other type that is too high.
                const auto type = static_cast<uint32_t>(card.Type);
                if (type > static_cast<uint32_t>(CCardList::kMaxCardType))
                    return Refuse("record %lld: card type %lld lies outside 0 to %lld", mNext, card.Type,
                                  CCardList::kMaxCardType);
                highest = std::max(highest, type);
            }
            // The rank array is known to lie inside the file, but its bytes may not be settled
            // yet, so the rank texts are queued for the loop below.
            if (card.numSpellRanks > 0)
                mRankChecks.push_back(mNext);
            // Runs only after the checks on the record itself, and gets it by non-const reference:
            // GatherKeys rewrites the status in place.
            mOnRecord(mNext, card, mCount);
        }
        // A refusal returns before this write, which does no harm because LoadCardFile ignores the
        // value when the load fails.
        if (mHighestType)
            *mHighestType = highest;
        // Ranks wait for their bytes in the order their cards came.
        for (; mNextRankCheck < mRankChecks.size(); ++mNextRankCheck)
        {
            const int64_t index = mRankChecks[mNextRankCheck];
            const CARDDEF& card = mCards[index];
            const SpellRank* ranks = card.spellRanks.Get();
            // Stops without advancing mNextRankCheck, so the next call retries this card. Once
            // `settled` equals the file length the test cannot stop the loop, as the ranks were
            // found inside the file.
            if (reinterpret_cast<uintptr_t>(ranks + card.numSpellRanks) > settledEnd)
                break;
            for (int32_t r = 0; r < card.numSpellRanks; ++r)
                if (!bounds.HoldsText(ranks[r].battleEffectText) || !bounds.HoldsText(ranks[r].displayEffectText))
                    return Refuse("record %lld: a spell rank text lies outside the file", index);
        }
        return true;
    }

    // Null until a complete header has been read. It points into the image's bytes and owns
    // nothing.
    CardListRoot* Root() const { return mRoot; }

private:
    // Returns true both when the root was accepted and when it must wait for more bytes; only a
    // set mCards tells the two apart.
    bool ReadRoot(uint8_t* bytes, int32_t settled, int32_t length)
    {
        // With more bytes still to come this answers true and waits. When the whole file is
        // settled and still shorter than the header, Refuse logs it and supplies the false.
        if (settled < static_cast<int32_t>(sizeof(CardListRoot)))
            return settled < length || Refuse("too short for its header");
        mRoot = reinterpret_cast<CardListRoot*>(bytes);
        // Past this test a signed count is not negative, so the conversion to unsigned in the
        // conditional below cannot change it.
        if (mSignedCount && mRoot->numCards < 0)
            return Refuse("negative card count %lld", mRoot->numCards);
        // The boss file's count is unsigned.
        const int64_t count = mSignedCount ? mRoot->numCards : static_cast<uint32_t>(mRoot->numCards);
        CARDDEF* const cards = mRoot->cards.Get();
        if (!CardFileBounds(bytes, length).HoldsRecords(cards, count))
            return Refuse("%lld records do not lie inside the file", count);
        // mCards must end up non-null even for an empty file, because null means that the root has
        // not been read and would make every call read it again.
        mCount = count;
        // A file of no records needs no pointer; the pass then has nothing to do.
        mCards = count == 0 ? reinterpret_cast<CARDDEF*>(bytes) : cards;
        return true;
    }

    // Every argument is printed as %lld.
    template <typename... Args>
    bool Refuse(const char* what, Args... args) const
    {
        // The file name fills the leading %s. `what` may hold no conversion but %lld, one for each
        // argument, as all arguments are widened to long long.
        const std::string format = std::string("Card file %s: ") + what + "\n";
        LogMessage(format.c_str(), mFileName, static_cast<long long>(args)...);
        return false;
    }

    const char* mFileName;
    bool mSignedCount;
    uint32_t* mHighestType;
    OnRecord mOnRecord;
    CardListRoot* mRoot = nullptr;
    CARDDEF* mCards = nullptr; // set once the root is read and sound
    int64_t mCount = 0;
    // The first record not yet checked; it carries the progress from one call to the next.
    int64_t mNext = 0;
    std::vector<int64_t> mRankChecks; // cards whose rank texts are still to check
    size_t mNextRankCheck = 0;
};

// Loads a card file, checked by `checker` as it loads; false, with a log line, when it is missing
// or refused.
template <typename Checker>
bool LoadCardImage(WSlkImage& file, const char* fileName, Checker& checker)
{
    // Passed by reference because the caller reads the result from its own checker afterwards; a
    // copy would leave that one's Root null.
    if (!file.Load(fileName, true, std::ref(checker)))
    {
        LogMessage("Card file %s could not be loaded\n", fileName);
        return false;
    }
    return true;
}

// Group of the display order: 0 for no single faction (none, Neutral or several bits), 1 to 6
// for Light to Undead.
int FactionGroup(uint32_t factions)
{
    // The mask drops bits that are not factions. A card of two factions, such as Light and Nature,
    // equals no single case and falls to 0.
    switch (factions & kFactionMask)
    {
    case kFactionLight: return 1;
    case kFactionNature: return 2;
    case kFactionMagic: return 3;
    case kFactionWar: return 4;
    case kFactionMachines: return 5;
    case kFactionUndead: return 6;
    default: return 0;
    }
}

// Beyond this many key values a list is sorted rather than counted.
constexpr int64_t kMaxCountedKeys = 4096;
} // namespace

CCardList::~CCardList()
{
    if (mCardList)
        Unload();
}

// Can be called again to reload. The result speaks for the card file alone: the boss file and the
// scripts are loaded whether or not it succeeded, and without a boss file GetBossCard answers
// null.
bool CCardList::Load()
{
    Unload();
    // Unload leaves the display order in place, so it is dropped here; otherwise a failed reload
    // would keep the positions of the previous file.
    mSortedCardIndices.clear();
    std::vector<RecordKeys> keys;
    ListCounts counts;
    const bool cardsLoaded = LoadCardFile(keys, counts);
    LoadBossFile();
    if (cardsLoaded)
    {
        WASSERT_TEXT(mCardList->numCards > 0 && mCardList->numCards <= kMaxCards,
                     "mCardList->numCards > 0 && mCardList->numCards <= 65000");
        mIsSetup = true;
        BuildTables(std::move(keys), counts);
    }
    mScripts.Load(kScriptFileName);
    return cardsLoaded;
}

bool CCardList::LoadCardFile(std::vector<RecordKeys>& keys, ListCounts& counts)
{
    uint32_t highestType = 0;
    // Records arrive in file order without gaps, so keys[i] describes record i. Every table
    // builder relies on this when it pairs keys[i] with cards[i].
    const auto gather = [&keys, &counts](int64_t index, CARDDEF& card, int64_t count) {
        // The count lies inside the file by now.
        if (index == 0)
            keys.reserve(static_cast<size_t>(count));
        GatherKeys(card, keys.emplace_back(), counts);
    };
    CardFileChecker checker(kCardFileName, true, &highestType, gather);
    // Loaded into a local image first, so a refused file leaves the members as Unload set them.
    WSlkImage file;
    if (!LoadCardImage(file, kCardFileName, checker))
        return false;
    mCardFile = std::move(file);
    // The root points into the bytes that the image owned before the move, so this relies on
    // moving a WSlkImage keeping them at the same address.
    mCardList = checker.Root();
    mHighestType = highestType;
    return true;
}

// Boss records get the bounds checks only: there is no limit on their types, no keys are gathered
// and no lookup tables are built.
bool CCardList::LoadBossFile()
{
    CardFileChecker checker(kBossFileName, false, nullptr, [](int64_t, const CARDDEF&, int64_t) {});
    WSlkImage file;
    if (!LoadCardImage(file, kBossFileName, checker))
        return false;
    mBossFile = std::move(file);
    mBossList = checker.Root();
    return true;
}

// Does all per-card sorting work in one visit. The counts must match the flags set here exactly,
// because the builders size their arrays from the counts and place entries by the flags without
// further bounds checks.
void CCardList::GatherKeys(CARDDEF& card, RecordKeys& key, ListCounts& counts)
{
    static_assert(kAllFactions == kNumFactions);
    static_assert(std::size(ListCounts{}.inGroup) == kNotOfferedGroup + 1);
    // Written back into the loaded record, so the test below covers both statuses and later
    // readers see only the one.
    if (card.status == kCardStatusWithdrawn)
        card.status = kCardStatusNotOffered;
    key.type = card.Type;
    key.category = card.category;
    key.tierCode = card.tierCode;
    key.spell = IsSpellCard(card);
    // Returns before any list flag is set: such a card closes the display order and is found by
    // type, but enters none of the lookup lists.
    if (card.status == kCardStatusNotOffered)
    {
        key.group = kNotOfferedGroup;
        ++counts.inGroup[kNotOfferedGroup];
        return;
    }
    const int factionGroup = FactionGroup(card.factions);
    // A Magic spell has faction group 3, so its display group is 8 + 3 = 11 and its faction
    // position 2, which stands for the bit 1 << 2. Group 0 becomes kAllFactions, and the card is
    // then listed under every faction.
    key.group = static_cast<uint8_t>((key.spell ? 8 : 0) + factionGroup);
    ++counts.inGroup[key.group];
    key.faction = factionGroup == 0 ? kAllFactions : static_cast<uint8_t>(factionGroup - 1);
    const bool hero = card.race == kCardRaceHero;
    const bool unlisted = card.category == kCardCategoryUnlisted;
    // Each list is stricter than the one before: a hero is found by name only, an unlisted card by
    // name and category, and a card with tier code 0 by everything but tier.
    key.lists = static_cast<uint8_t>(kInNameList | (!hero ? kInCategoryList : 0) |
                                     (!hero && !unlisted ? kInFactionLists : 0) |
                                     (!hero && !unlisted && card.tierCode != 0 ? kInTierList : 0));
    if (key.lists & kInFactionLists)
    {
        ++counts.underFaction[key.faction];
        ++(key.spell ? counts.spells : counts.troops);
    }
    // Position 0 stands for the category list and 1 for the tier list, here and wherever inList,
    // low and high are read.
    const int32_t listKeys[2] = {key.category, key.tierCode};
    for (int list = 0; list < 2; ++list)
    {
        if ((key.lists & (list == 0 ? kInCategoryList : kInTierList)) == 0)
            continue;
        ++counts.inList[list];
        counts.low[list] = std::min(counts.low[list], listKeys[list]);
        counts.high[list] = std::max(counts.high[list], listKeys[list]);
    }
}

void CCardList::BuildTables(std::vector<RecordKeys>&& keys, const ListCounts& counts)
{
    CARDDEF* const cards = mCardList->cards.Get();
    // One slot per type up to the highest: a highest type of 7 gives 8 slots, and types without a
    // card stay null. If two records share a type, the later one wins.
    mCards.assign(static_cast<size_t>(mHighestType) + 1, nullptr);
    for (size_t i = 0; i < keys.size(); ++i)
        mCards[static_cast<size_t>(keys[i].type)] = &cards[i];
    // Must come before the keys are moved away below.
    BuildDisplayOrder(keys, counts);
    // Most runs ask for few lists, if any, and some never: they wait for their first use.
    mListKeys = std::move(keys);
    mListCounts = counts;
    mListsPending = true;
}

// Const, yet the first call fills the lists, so two threads must not make it at the same time.
void CCardList::BuildLookupListsOnce() const
{
    // The flag is set only by BuildTables and cleared by Unload, so past this point mCardList is
    // not null.
    if (!mListsPending)
        return;
    mListsPending = false;
    BuildLookupLists(mCardList->cards.Get(), mListKeys, mListCounts);
    mListKeys = {};
}

void CCardList::BuildLookupLists(const CARDDEF* cards, std::span<const RecordKeys> keys,
                                 const ListCounts& counts) const
{
    // Faction and kind lists: their keys are known, so each is one counting placement.
    const auto& underFaction = counts.underFaction;
    const size_t spells = counts.spells;
    const size_t troops = counts.troops;
    // Where each faction's run begins. Cards of all factions take a slot in every run: with 3
    // cards of the first faction and 2 of all factions, the second run starts at 5.
    std::array<size_t, kNumFactions> factionStarts{};
    size_t factionEntries = 0;
    for (int bit = 0; bit < kNumFactions; ++bit)
    {
        factionStarts[static_cast<size_t>(bit)] = factionEntries;
        factionEntries += underFaction[static_cast<size_t>(bit)] + underFaction[kAllFactions];
    }
    std::vector<CardIndex::Entry> factions(factionEntries);
    // Spells first: "spell" < "troop".
    static_assert(kSpellKind < kTroopKind);
    std::vector<CCardIndex<std::string_view>::Entry> kinds(spells + troops);
    size_t nextSpell = 0;
    size_t nextTroop = spells;
    mNameCards.Reserve(keys.size());
    // Walking in file order keeps the cards under one key in file order, and the runs ascend by
    // bit value, which together is what AssignSorted requires.
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const RecordKeys& key = keys[i];
        const CARDDEF* card = &cards[i];
        if (key.lists & kInFactionLists)
        {
            if (key.faction == kAllFactions)
            {
                for (int bit = 0; bit < kNumFactions; ++bit)
                    factions[factionStarts[static_cast<size_t>(bit)]++] = {static_cast<int32_t>(1u << bit), card};
            }
            else
                factions[factionStarts[key.faction]++] = {static_cast<int32_t>(1u << key.faction), card};
            if (key.spell)
                kinds[nextSpell++] = {kSpellKind, card};
            else
                kinds[nextTroop++] = {kTroopKind, card};
        }
        if (key.lists & kInNameList)
        {
            // A string_view cannot be made from a null pointer, hence the replacement. The keys
            // are views into the card file, valid only while it stays loaded.
            const char* name = card->name.Get();
            mNameCards.Add(std::string_view(name ? name : ""), card);
        }
    }
    mFactionCards.AssignSorted(std::move(factions));
    mKindCards.AssignSorted(std::move(kinds));
    // A list without entries has no meaningful low and high, so the count is tested first. The
    // difference is taken in 64 bits because extreme keys could overflow 32.
    const auto countable = [&counts](int list) {
        return counts.inList[list] > 0 && static_cast<int64_t>(counts.high[list]) - counts.low[list] < kMaxCountedKeys;
    };
    if (countable(0) && countable(1))
        FillCategoryAndTierLists(cards, keys, counts);
    else
    {
        FillIntegerList(mCategoryCards, cards, keys, kInCategoryList, &RecordKeys::category, counts.inList[0],
                        counts.low[0], counts.high[0]);
        FillIntegerList(mTierCards, cards, keys, kInTierList, &RecordKeys::tierCode, counts.inList[1], counts.low[1],
                        counts.high[1]);
    }
    // When two cards share a name the first in the file is kept, unlike the type table, where the
    // last one wins.
    mNameCards.SortKeepingFirst();
}

// Counts and places both lists in shared passes over the keys. Both key ranges must have passed
// `countable`, which also keeps the 32-bit subtractions below from overflowing.
void CCardList::FillCategoryAndTierLists(const CARDDEF* cards, std::span<const RecordKeys> keys,
                                         const ListCounts& counts) const
{
    const int32_t categoryLow = counts.low[0];
    const int32_t tierLow = counts.low[1];
    const auto categoryKeys = static_cast<size_t>(static_cast<int64_t>(counts.high[0]) - categoryLow + 1);
    const auto tierKeys = static_cast<size_t>(static_cast<int64_t>(counts.high[1]) - tierLow + 1);
    // One table: the tier list's starts follow the category list's.
    std::vector<size_t> starts(categoryKeys + tierKeys + 2, 0);
    size_t* const categoryStarts = starts.data();
    size_t* const tierStarts = starts.data() + categoryKeys + 1;
    // Each key is counted one slot above its own, so that the running sums give starts. Categories
    // 3, 5, 3 with a low of 3 count as 0, 2, 0, 1 and sum to 0, 2, 2, 3: category 3 starts at 0
    // and category 5 at 2.
    for (const RecordKeys& key : keys)
    {
        if (key.lists & kInCategoryList)
            ++categoryStarts[static_cast<size_t>(key.category - categoryLow) + 1];
        if (key.lists & kInTierList)
            ++tierStarts[static_cast<size_t>(key.tierCode - tierLow) + 1];
    }
    // Summed separately from the tiers, whose starts must begin again at 0 because they index an
    // array of their own.
    for (size_t k = 1; k <= categoryKeys; ++k)
        categoryStarts[k] += categoryStarts[k - 1];
    for (size_t k = 1; k <= tierKeys; ++k)
        tierStarts[k] += tierStarts[k - 1];
    std::vector<CardIndex::Entry> categories(counts.inList[0]);
    std::vector<CardIndex::Entry> tiers(counts.inList[1]);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const RecordKeys& key = keys[i];
        // Using a start also advances it, so the next card of the same category lands right behind
        // this one.
        if (key.lists & kInCategoryList)
            categories[categoryStarts[static_cast<size_t>(key.category - categoryLow)]++] = {key.category, &cards[i]};
        if (key.lists & kInTierList)
            tiers[tierStarts[static_cast<size_t>(key.tierCode - tierLow)]++] = {key.tierCode, &cards[i]};
    }
    mCategoryCards.AssignSorted(std::move(categories));
    mTierCards.AssignSorted(std::move(tiers));
}

// Builds one list, chosen by its flag and the key field to read. `count` must be the number of
// keys carrying that flag, as the placement writes that many entries unchecked.
void CCardList::FillIntegerList(CardIndex& index, const CARDDEF* cards, std::span<const RecordKeys> keys, uint8_t list,
                                int32_t RecordKeys::*field, size_t count, int32_t low, int32_t high)
{
    index.Clear();
    if (count == 0)
        return;
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    // Widely spread keys would need a huge table of starts, so the index sorts them itself; that
    // keeps file order under equal keys, giving the same result as counting.
    if (span > kMaxCountedKeys)
    {
        index.Reserve(count);
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].lists & list)
                index.Add(keys[i].*field, &cards[i]);
        index.Sort();
        return;
    }
    std::vector<size_t> starts(static_cast<size_t>(span) + 1, 0);
    for (const RecordKeys& key : keys)
        if (key.lists & list)
            ++starts[static_cast<size_t>(key.*field - low) + 1];
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    std::vector<CardIndex::Entry> entries(count);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].lists & list)
            entries[starts[static_cast<size_t>(keys[i].*field - low)]++] = {keys[i].*field, &cards[i]};
    index.AssignSorted(std::move(entries));
}

void CCardList::BuildDisplayOrder(std::span<const RecordKeys> keys, const ListCounts& counts)
{
    // Groups in order, each in file order: a counting placement.
    std::array<size_t, kNotOfferedGroup + 1> starts{};
    // With 2 cards in group 0 and 3 in group 1, group 2 starts at position 5.
    for (size_t g = 1; g < starts.size(); ++g)
        starts[g] = starts[g - 1] + counts.inGroup[g - 1];
    mSortedCardIndices.assign(keys.size(), 0);
    // The order stores card types, not record positions, so GetSortedCard goes on through the type
    // table.
    for (size_t i = 0; i < keys.size(); ++i)
        mSortedCardIndices[starts[keys[i].group]++] = keys[i].type;
}

// The lists hold pointers and name views into the card file, so they are emptied before it is
// freed. The script list is not touched.
void CCardList::Unload()
{
    mCards.clear();
    mFactionCards.Clear();
    mCategoryCards.Clear();
    mTierCards.Clear();
    mKindCards.Clear();
    mNameCards.Clear();
    mListKeys = {};
    mListsPending = false;
    mCardList = nullptr;
    mCardFile.Free();
    mBossList = nullptr;
    mBossFile.Free();
    mHighestType = 0;
    mIsSetup = false;
}

// A type outside the table is logged; a type inside it that no card uses gives null silently, so
// callers must handle null in both cases.
const CARDDEF* CCardList::GetCard(int32_t cardType) const
{
    if (cardType < 0 || static_cast<size_t>(cardType) >= mCards.size())
    {
        LogAssertFailure("cardIndex >= 0 && cardIndex < mCards.size()", __FILE__, __LINE__);
        return nullptr;
    }
    return mCards[static_cast<size_t>(cardType)];
}

// After Unload the positions still exist but the type table is empty, so GetCard logs and answers
// null.
const CARDDEF* CCardList::GetSortedCard(int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= mSortedCardIndices.size())
    {
        LogAssertFailure("sortedIndex >= 0 && sortedIndex < mSortedCardIndices.size()", __FILE__, __LINE__);
        return nullptr;
    }
    return GetCard(mSortedCardIndices[static_cast<size_t>(position)]);
}

const CARDDEF* CCardList::GetBossCard(uint32_t index) const
{
    // The count is read as unsigned, the same way the checker read it for the boss file.
    if (!mBossList || index >= static_cast<uint32_t>(mBossList->numCards))
    {
        LogAssertFailure("cardIndex >= 0 && cardIndex < mBossList->numCards", __FILE__, __LINE__);
        return nullptr;
    }
    return &mBossList->cards[index];
}

const ScriptListEntry* CCardList::GetScript(int32_t scriptID) const
{
    return mScripts.GetScript(scriptID);
}

// The card is appended behind those already under each faction, whatever its own faction bits say.
// Only the pointer is stored, so the card must outlive the list; Unload drops the entry.
void CCardList::AddToFactionLists(const CARDDEF* card)
{
    // The lists must exist first: building them later would replace the faction list and lose this
    // card.
    BuildLookupListsOnce();
    AddToAllFactions(card);
    // Add marks the list unsorted, and until Sort runs EqualRange answers every faction with
    // nothing.
    mFactionCards.Sort();
}

// Adds one entry per faction bit and leaves the list unsorted; the caller has to sort it.
void CCardList::AddToAllFactions(const CARDDEF* card)
{
    for (uint32_t bit = kFactionLight; bit <= kFactionNeutral; bit <<= 1)
        mFactionCards.Add(static_cast<int32_t>(bit), card);
}
