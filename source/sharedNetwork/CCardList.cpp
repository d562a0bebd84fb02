#include "source/sharedNetwork/CCardList.h"

#include "source/sharedNetwork/Factions.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <utility>

CCardList* gCardList = nullptr;

namespace
{
constexpr const char* kCardFileName = "cards/card_list.slb";
constexpr const char* kBossFileName = "cards/bosscards.slb";
constexpr const char* kScriptFileName = "cards/script_list.slb";
constexpr std::string_view kSpellKind = "spell";
constexpr std::string_view kTroopKind = "troop";
// Display group of the cards not offered, after the eight troop and eight spell groups.
constexpr uint8_t kNotOfferedGroup = 16;

// The bounds of a loaded card file, for the per-record checks (inline: a file holds hundreds of
// cards, each with several texts).
class CardFileBounds
{
public:
    explicit CardFileBounds(const WSlkImage& file)
        : mBegin(reinterpret_cast<uintptr_t>(file.GetData())),
          mEnd(mBegin + static_cast<uintptr_t>(file.IsLoaded() ? file.GetLength() : 0))
    {
    }

    // As TableHoldsText: null, or a start inside the file.
    bool HoldsText(const RelPtr<const char>& text) const
    {
        if (text.IsNull())
            return true;
        const auto at = reinterpret_cast<uintptr_t>(text.Get());
        return at >= mBegin && at < mEnd;
    }

    // As WSlkImage::HoldsRecords.
    bool HoldsSpellRanks(const CARDDEF& card) const
    {
        const int32_t count = card.numSpellRanks;
        if (count == 0)
            return true;
        const auto at = reinterpret_cast<uintptr_t>(card.spellRanks.Get());
        return count > 0 && at >= mBegin && at < mEnd && at % alignof(SpellRank) == 0 &&
               static_cast<uint64_t>(count) <= (mEnd - at) / sizeof(SpellRank);
    }

private:
    uintptr_t mBegin;
    uintptr_t mEnd;
};

// Every array and text a card record leads to must lie inside the file: other code reads them
// without knowing the file's length. With highestType (the card file), every type must also lie
// in 0 to CCardList::kMaxCardType, and the highest one is kept there. Each record that passes is
// then handed to `onRecord` (with its position) while it is in cache: one pass over the records.
template <typename Card, typename OnRecord>
bool CheckCards(const WSlkImage& file, Card* cards, int64_t count, const char* fileName, uint32_t* highestType,
                OnRecord&& onRecord)
{
    if (!file.HoldsRecords(cards, count))
    {
        LogMessage("Card file %s: %lld records do not lie inside the file\n", fileName,
                   static_cast<long long>(count));
        return false;
    }
    const CardFileBounds bounds(file);
    // Kept in a local: through the pointer, every pass would reload it (it could alias a record).
    uint32_t highest = highestType ? *highestType : 0;
    for (int64_t i = 0; i < count; ++i)
    {
        const CARDDEF& card = cards[i];
        if (!bounds.HoldsText(card.name) || !bounds.HoldsText(card.battleEffectText) ||
            !bounds.HoldsText(card.displayEffectText))
        {
            LogMessage("Card file %s: record %lld: a text lies outside the file\n", fileName,
                       static_cast<long long>(i));
            return false;
        }
        if (!bounds.HoldsSpellRanks(card))
        {
            LogMessage("Card file %s: record %lld: %d spell ranks do not lie inside the file\n", fileName,
                       static_cast<long long>(i), card.numSpellRanks);
            return false;
        }
        for (int32_t r = 0; r < card.numSpellRanks; ++r)
        {
            const SpellRank& rank = card.spellRanks[r];
            if (!bounds.HoldsText(rank.battleEffectText) || !bounds.HoldsText(rank.displayEffectText))
            {
                LogMessage("Card file %s: record %lld: a spell rank text lies outside the file\n", fileName,
                           static_cast<long long>(i));
                return false;
            }
        }
        if (highestType)
        {
            const auto type = static_cast<uint32_t>(card.Type);
            if (type > static_cast<uint32_t>(CCardList::kMaxCardType))
            {
                LogMessage("Card file %s: record %lld: card type %d lies outside 0 to %d\n", fileName,
                           static_cast<long long>(i), card.Type, CCardList::kMaxCardType);
                return false;
            }
            highest = std::max(highest, type);
        }
        onRecord(i, cards[i]);
    }
    if (highestType)
        *highestType = highest;
    return true;
}

bool LoadCardImage(WSlkImage& file, const char* fileName)
{
    if (!file.Load(fileName, true))
    {
        LogMessage("Card file %s could not be loaded\n", fileName);
        return false;
    }
    if (file.GetLength() < static_cast<int32_t>(sizeof(CardListRoot)))
    {
        LogMessage("Card file %s: too short for its header\n", fileName);
        file.Free();
        return false;
    }
    return true;
}

// Group of the display order: 0 for no single faction (none, Neutral or several bits), 1 to 6
// for Light to Undead.
int FactionGroup(uint32_t factions)
{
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

bool CCardList::Load()
{
    Unload();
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
    WSlkImage file;
    if (!LoadCardImage(file, kCardFileName))
        return false;
    auto* root = static_cast<CardListRoot*>(file.GetData());
    if (root->numCards < 0)
    {
        LogMessage("Card file %s: negative card count %d\n", kCardFileName, root->numCards);
        return false;
    }
    // No more records than the file holds, whatever its count says.
    keys.reserve(std::min<size_t>(static_cast<size_t>(root->numCards), static_cast<size_t>(file.GetLength()) / sizeof(CARDDEF)));
    uint32_t highestType = 0;
    const auto gather = [&keys, &counts](int64_t, CARDDEF& card) { GatherKeys(card, keys.emplace_back(), counts); };
    if (!CheckCards(file, root->cards.Get(), root->numCards, kCardFileName, &highestType, gather))
        return false;
    mCardFile = std::move(file);
    mCardList = root;
    mHighestType = highestType;
    return true;
}

bool CCardList::LoadBossFile()
{
    WSlkImage file;
    if (!LoadCardImage(file, kBossFileName))
        return false;
    const auto* root = static_cast<const CardListRoot*>(file.GetData());
    // The boss file's count is unsigned.
    if (!CheckCards(file, root->cards.Get(), static_cast<uint32_t>(root->numCards), kBossFileName, nullptr,
                    [](int64_t, const CARDDEF&) {}))
        return false;
    mBossFile = std::move(file);
    mBossList = root;
    return true;
}

void CCardList::GatherKeys(CARDDEF& card, RecordKeys& key, ListCounts& counts)
{
    static_assert(kAllFactions == kNumFactions);
    static_assert(std::size(ListCounts{}.inGroup) == kNotOfferedGroup + 1);
    if (card.status == kCardStatusWithdrawn)
        card.status = kCardStatusNotOffered;
    key.type = card.Type;
    key.category = card.category;
    key.tierCode = card.tierCode;
    key.spell = IsSpellCard(card);
    if (card.status == kCardStatusNotOffered)
    {
        key.group = kNotOfferedGroup;
        ++counts.inGroup[kNotOfferedGroup];
        return;
    }
    const int factionGroup = FactionGroup(card.factions);
    key.group = static_cast<uint8_t>((key.spell ? 8 : 0) + factionGroup);
    ++counts.inGroup[key.group];
    key.faction = factionGroup == 0 ? kAllFactions : static_cast<uint8_t>(factionGroup - 1);
    const bool hero = card.race == kCardRaceHero;
    const bool unlisted = card.category == kCardCategoryUnlisted;
    key.lists = static_cast<uint8_t>(kInNameList | (!hero ? kInCategoryList : 0) |
                                     (!hero && !unlisted ? kInFactionLists : 0) |
                                     (!hero && !unlisted && card.tierCode != 0 ? kInTierList : 0));
    if (key.lists & kInFactionLists)
    {
        ++counts.underFaction[key.faction];
        ++(key.spell ? counts.spells : counts.troops);
    }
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
    mCards.assign(static_cast<size_t>(mHighestType) + 1, nullptr);
    for (size_t i = 0; i < keys.size(); ++i)
        mCards[static_cast<size_t>(keys[i].type)] = &cards[i];
    BuildDisplayOrder(keys, counts);
    // Most runs ask for few lists, if any, and some never: they wait for their first use.
    mListKeys = std::move(keys);
    mListCounts = counts;
    mListsPending = true;
}

void CCardList::BuildLookupListsOnce() const
{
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
            const char* name = card->name.Get();
            mNameCards.Add(std::string_view(name ? name : ""), card);
        }
    }
    mFactionCards.AssignSorted(std::move(factions));
    mKindCards.AssignSorted(std::move(kinds));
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
    mNameCards.SortKeepingFirst();
}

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
    for (const RecordKeys& key : keys)
    {
        if (key.lists & kInCategoryList)
            ++categoryStarts[static_cast<size_t>(key.category - categoryLow) + 1];
        if (key.lists & kInTierList)
            ++tierStarts[static_cast<size_t>(key.tierCode - tierLow) + 1];
    }
    for (size_t k = 1; k <= categoryKeys; ++k)
        categoryStarts[k] += categoryStarts[k - 1];
    for (size_t k = 1; k <= tierKeys; ++k)
        tierStarts[k] += tierStarts[k - 1];
    std::vector<CardIndex::Entry> categories(counts.inList[0]);
    std::vector<CardIndex::Entry> tiers(counts.inList[1]);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const RecordKeys& key = keys[i];
        if (key.lists & kInCategoryList)
            categories[categoryStarts[static_cast<size_t>(key.category - categoryLow)]++] = {key.category, &cards[i]};
        if (key.lists & kInTierList)
            tiers[tierStarts[static_cast<size_t>(key.tierCode - tierLow)]++] = {key.tierCode, &cards[i]};
    }
    mCategoryCards.AssignSorted(std::move(categories));
    mTierCards.AssignSorted(std::move(tiers));
}

void CCardList::FillIntegerList(CardIndex& index, const CARDDEF* cards, std::span<const RecordKeys> keys, uint8_t list,
                                int32_t RecordKeys::*field, size_t count, int32_t low, int32_t high)
{
    index.Clear();
    if (count == 0)
        return;
    const int64_t span = static_cast<int64_t>(high) - low + 1;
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
    for (size_t g = 1; g < starts.size(); ++g)
        starts[g] = starts[g - 1] + counts.inGroup[g - 1];
    mSortedCardIndices.assign(keys.size(), 0);
    for (size_t i = 0; i < keys.size(); ++i)
        mSortedCardIndices[starts[keys[i].group]++] = keys[i].type;
}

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

const CARDDEF* CCardList::GetCard(int32_t cardType) const
{
    if (cardType < 0 || static_cast<size_t>(cardType) >= mCards.size())
    {
        LogAssertFailure("cardIndex >= 0 && cardIndex < mCards.size()", __FILE__, __LINE__);
        return nullptr;
    }
    return mCards[static_cast<size_t>(cardType)];
}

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

void CCardList::AddToFactionLists(const CARDDEF* card)
{
    BuildLookupListsOnce();
    AddToAllFactions(card);
    mFactionCards.Sort();
}

void CCardList::AddToAllFactions(const CARDDEF* card)
{
    for (uint32_t bit = kFactionLight; bit <= kFactionNeutral; bit <<= 1)
        mFactionCards.Add(static_cast<int32_t>(bit), card);
}
