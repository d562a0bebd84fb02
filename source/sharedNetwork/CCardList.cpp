#include "source/sharedNetwork/CCardList.h"

#include "source/sharedNetwork/Factions.h"

#include "corvalib/Debug/WLog.h"

#include <array>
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
// without knowing the file's length.
bool CheckCards(const WSlkImage& file, const CARDDEF* cards, int64_t count, const char* fileName)
{
    if (!file.HoldsRecords(cards, count))
    {
        LogMessage("Card file %s: %lld records do not lie inside the file\n", fileName,
                   static_cast<long long>(count));
        return false;
    }
    const CardFileBounds bounds(file);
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
    }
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
    const bool cardsLoaded = LoadCardFile();
    LoadBossFile();
    if (cardsLoaded)
    {
        WASSERT_TEXT(mCardList->numCards > 0 && mCardList->numCards <= kMaxCards,
                     "mCardList->numCards > 0 && mCardList->numCards <= 65000");
        mIsSetup = true;
        BuildTables();
    }
    mScripts.Load(kScriptFileName);
    return cardsLoaded;
}

bool CCardList::LoadCardFile()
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
    if (!CheckCards(file, root->cards.Get(), root->numCards, kCardFileName))
        return false;
    for (int32_t i = 0; i < root->numCards; ++i)
    {
        if (static_cast<uint32_t>(root->cards[i].Type) > static_cast<uint32_t>(kMaxCardType))
        {
            LogMessage("Card file %s: record %d: card type %d lies outside 0 to %d\n", kCardFileName, i,
                       root->cards[i].Type, kMaxCardType);
            return false;
        }
    }
    mCardFile = std::move(file);
    mCardList = root;
    return true;
}

bool CCardList::LoadBossFile()
{
    WSlkImage file;
    if (!LoadCardImage(file, kBossFileName))
        return false;
    const auto* root = static_cast<const CardListRoot*>(file.GetData());
    // The boss file's count is unsigned.
    if (!CheckCards(file, root->cards.Get(), static_cast<uint32_t>(root->numCards), kBossFileName))
        return false;
    mBossFile = std::move(file);
    mBossList = root;
    return true;
}

void CCardList::BuildTables()
{
    const int32_t count = mCardList->numCards;
    CARDDEF* const cards = mCardList->cards.Get();

    mHighestType = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (static_cast<uint32_t>(cards[i].Type) > mHighestType)
            mHighestType = static_cast<uint32_t>(cards[i].Type);
    }
    mCards.assign(static_cast<size_t>(mHighestType) + 1, nullptr);

    // Display group of each record: troops T0..T7 are 0..7, spells S0..S7 are 8..15 (T7 and S7
    // stay empty: the order has room for a seventh faction), cards not offered 16.
    std::vector<uint8_t> groups(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        CARDDEF& card = cards[i];
        mCards[static_cast<size_t>(card.Type)] = &card;
        if (card.status == kCardStatusWithdrawn)
            card.status = kCardStatusNotOffered;
        groups[static_cast<size_t>(i)] =
            card.status == kCardStatusNotOffered
                ? kNotOfferedGroup
                : static_cast<uint8_t>((IsSpellCard(card) ? 8 : 0) + FactionGroup(card.factions));
    }
    BuildLookupLists(cards, groups);
    BuildDisplayOrder(cards, groups);
}

void CCardList::BuildLookupLists(const CARDDEF* cards, const std::vector<uint8_t>& groups)
{
    const size_t count = groups.size();
    mFactionCards.Reserve(count * 2);
    mCategoryCards.Reserve(count);
    mTierCards.Reserve(count);
    mKindCards.Reserve(count);
    mNameCards.Reserve(count);
    // The kind list holds two keys only: gathered apart, it needs no sorting.
    std::vector<const CARDDEF*> spellKinds;
    std::vector<const CARDDEF*> troopKinds;

    for (size_t i = 0; i < count; ++i)
    {
        const CARDDEF& card = cards[i];
        if (groups[i] == kNotOfferedGroup)
            continue;
        const bool hero = card.race == kCardRaceHero;
        if (card.category != kCardCategoryUnlisted && !hero)
        {
            if (FactionGroup(card.factions) != 0)
                mFactionCards.Add(static_cast<int32_t>(card.factions & kFactionMask), &card);
            else
                AddToAllFactions(&card);
            (IsSpellCard(card) ? spellKinds : troopKinds).push_back(&card);
        }
        if (!hero)
            mCategoryCards.Add(card.category, &card);
        if (card.tierCode != 0 && !hero && card.category != kCardCategoryUnlisted)
            mTierCards.Add(card.tierCode, &card);
        const char* name = card.name.Get();
        mNameCards.Add(std::string_view(name ? name : ""), &card);
    }

    mFactionCards.Sort();
    mCategoryCards.Sort();
    mTierCards.Sort();
    static_assert(kSpellKind < kTroopKind);
    for (const CARDDEF* card : spellKinds)
        mKindCards.Add(kSpellKind, card);
    for (const CARDDEF* card : troopKinds)
        mKindCards.Add(kTroopKind, card);
    mKindCards.Sort();
    mNameCards.SortKeepingFirst();
}

void CCardList::BuildDisplayOrder(const CARDDEF* cards, const std::vector<uint8_t>& groups)
{
    // Groups in order, each in file order: a counting placement.
    std::array<size_t, kNotOfferedGroup + 2> starts{};
    for (const uint8_t group : groups)
        ++starts[group + 1u];
    for (size_t g = 1; g < starts.size(); ++g)
        starts[g] += starts[g - 1];
    mSortedCardIndices.assign(groups.size(), 0);
    for (size_t i = 0; i < groups.size(); ++i)
        mSortedCardIndices[starts[groups[i]]++] = cards[i].Type;
}

void CCardList::Unload()
{
    mCards.clear();
    mFactionCards.Clear();
    mCategoryCards.Clear();
    mTierCards.Clear();
    mKindCards.Clear();
    mNameCards.Clear();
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
    AddToAllFactions(card);
    mFactionCards.Sort();
}

void CCardList::AddToAllFactions(const CARDDEF* card)
{
    for (uint32_t bit = kFactionLight; bit <= kFactionNeutral; bit <<= 1)
        mFactionCards.Add(static_cast<int32_t>(bit), card);
}
