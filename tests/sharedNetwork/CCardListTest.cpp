#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CCardRecordList.h"
#include "source/sharedNetwork/CardTypeIdentifiers.h"
#include "source/sharedNetwork/Factions.h"

#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/ScriptListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kCardFile = "cards/card_list.slb";

CardWriterEntry MakeCard(int32_t type, const std::string& name, uint32_t factions, bool spell = false)
{
    CardWriterEntry card;
    card.mName = name;
    CARDDEF& values = card.Values();
    values.Type = type;
    values.status = kCardStatusOffered;
    values.factions = factions;
    values.race = 3;
    values.CPCost = 2;
    values.flagsTroops = spell ? CARDFLG_SPELL : CARDFLG_INFANTRY;
    return card;
}

template <typename Key>
std::vector<int32_t> TypesOf(std::span<const typename CCardIndex<Key>::Entry> entries)
{
    std::vector<int32_t> types;
    for (const auto& [key, card] : entries)
        types.push_back(card->Type);
    return types;
}

// The cards under one key, in list order (file order).
template <typename Key>
std::vector<int32_t> TypesUnder(const CCardIndex<Key>& index, const std::type_identity_t<Key>& key)
{
    return TypesOf<Key>(index.EqualRange(key));
}

// Every card of a list, sorted by type.
template <typename Key>
std::vector<int32_t> AllTypes(const CCardIndex<Key>& index)
{
    std::vector<int32_t> types = TypesOf<Key>(index.GetEntries());
    std::sort(types.begin(), types.end());
    return types;
}

class CCardListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    // One card of each kind the display order and the lookup lists tell apart, in file order.
    static CardListWriter SortingFixture()
    {
        CardListWriter writer;
        writer.AddCard(MakeCard(10, "Light Troop", kFactionLight));
        writer.AddCard(MakeCard(11, "Neutral Troop", kFactionNeutral));
        writer.AddCard(MakeCard(12, "Pair Troop", kFactionLight | kFactionNature));
        CardWriterEntry withdrawn = MakeCard(13, "Withdrawn", kFactionLight);
        withdrawn.Values().status = kCardStatusWithdrawn;
        writer.AddCard(withdrawn);
        writer.AddCard(MakeCard(14, "Undead Troop", kFactionUndead | 0x80)); // bits above the seven are ignored
        writer.AddCard(MakeCard(15, "War Spell", kFactionWar, true));
        writer.AddCard(MakeCard(16, "Plain Spell", 0, true));
        CardWriterEntry hidden = MakeCard(17, "Hidden", kFactionMagic, true);
        hidden.Values().status = kCardStatusNotOffered;
        writer.AddCard(hidden);
        CardWriterEntry hero = MakeCard(18, "Hero", kFactionMagic);
        hero.Values().race = kCardRaceHero;
        hero.Values().tierCode = 41;
        writer.AddCard(hero);
        CardWriterEntry unlisted = MakeCard(19, "Unlisted", kFactionNature);
        unlisted.Values().category = kCardCategoryUnlisted;
        unlisted.Values().tierCode = 31;
        writer.AddCard(unlisted);
        CardWriterEntry tiered = MakeCard(20, "Tiered", kFactionMachines);
        tiered.Values().category = 70000; // a category far from the others
        tiered.Values().tierCode = 53;
        writer.AddCard(tiered);
        writer.AddCard(MakeCard(21, "Nature Troop", kFactionNature));
        return writer;
    }

    CCardList mCards;
};

TEST_F(CCardListTest, DisplayOrderGoesTroopsThenSpellsByFactionThenCardsNotOffered)
{
    ASSERT_TRUE(SortingFixture().Save(kCardFile));
    ASSERT_TRUE(mCards.Load());
    ASSERT_TRUE(mCards.IsSetup());
    EXPECT_EQ(mCards.GetNumCardsLoaded(), 22);

    // Troops of no single faction, Light, Nature, Magic, (War), Machines, Undead; spells the
    // same way; then the cards not offered, each group in file order.
    const std::vector<int32_t> expected = {11, 12, 10, 19, 21, 18, 20, 14, 16, 15, 13, 17};
    std::vector<int32_t> order;
    for (int32_t i = 0; i < mCards.GetNumSortedCards(); ++i)
    {
        const CARDDEF* card = mCards.GetSortedCard(i);
        ASSERT_NE(card, nullptr) << "position " << i;
        order.push_back(card->Type);
    }
    EXPECT_EQ(order, expected);

    // A withdrawn card reads as not offered once loaded.
    EXPECT_EQ(mCards.GetCard(13)->status, kCardStatusNotOffered);
}

TEST_F(CCardListTest, LookupListsLeaveOutHeroesUnlistedCardsAndCardsNotOffered)
{
    ASSERT_TRUE(SortingFixture().Save(kCardFile));
    ASSERT_TRUE(mCards.Load());

    // Cards of several bits, Neutral or no faction at all stand under every one of the seven.
    // Cards of several bits, Neutral or no faction at all stand under every one of the seven.
    const auto& factions = mCards.GetFactionCards();
    EXPECT_EQ(TypesUnder(factions, kFactionLight), (std::vector<int32_t>{10, 11, 12, 16}));
    EXPECT_EQ(TypesUnder(factions, kFactionNature), (std::vector<int32_t>{11, 12, 16, 21}));
    EXPECT_EQ(TypesUnder(factions, kFactionMagic), (std::vector<int32_t>{11, 12, 16}));
    EXPECT_EQ(TypesUnder(factions, kFactionWar), (std::vector<int32_t>{11, 12, 15, 16}));
    EXPECT_EQ(TypesUnder(factions, kFactionMachines), (std::vector<int32_t>{11, 12, 16, 20}));
    EXPECT_EQ(TypesUnder(factions, kFactionUndead), (std::vector<int32_t>{11, 12, 14, 16}));
    EXPECT_EQ(TypesUnder(factions, kFactionNeutral), (std::vector<int32_t>{11, 12, 16}));
    EXPECT_EQ(factions.Size(), 26u);

    const auto& categories = mCards.GetCategoryCards();
    EXPECT_EQ(TypesUnder(categories, 0), (std::vector<int32_t>{10, 11, 12, 14, 15, 16, 21}));
    EXPECT_EQ(TypesUnder(categories, kCardCategoryUnlisted), (std::vector<int32_t>{19}));
    EXPECT_EQ(TypesUnder(categories, 70000), (std::vector<int32_t>{20}));
    EXPECT_EQ(categories.Size(), 9u);

    EXPECT_EQ(AllTypes(mCards.GetTierCards()), (std::vector<int32_t>{20}));

    const auto& kinds = mCards.GetKindCards();
    EXPECT_EQ(TypesUnder(kinds, std::string_view("spell")), (std::vector<int32_t>{15, 16}));
    EXPECT_EQ(TypesUnder(kinds, std::string_view("troop")), (std::vector<int32_t>{10, 11, 12, 14, 20, 21}));

    const auto& names = mCards.GetNameCards();
    EXPECT_EQ(AllTypes(names), (std::vector<int32_t>{10, 11, 12, 14, 15, 16, 18, 19, 20, 21}));
    ASSERT_NE(names.Find(std::string_view("Hero")), nullptr);
    EXPECT_EQ(names.Find(std::string_view("Hero"))->Type, 18);
    EXPECT_EQ(names.Find(std::string_view("Hidden")), nullptr);

    // Added later, a card goes under all seven bits and the list stays in order.
    CardWriterEntry extra = MakeCard(30, "Extra", 0);
    mCards.AddToFactionLists(&extra.Values());
    EXPECT_EQ(TypesUnder(factions, kFactionLight), (std::vector<int32_t>{10, 11, 12, 16, 30}));
    EXPECT_EQ(TypesUnder(factions, kFactionNeutral), (std::vector<int32_t>{11, 12, 16, 30}));
}

// Categories and tiers close together, as shipped card files have them, are placed by counting:
// each key's cards in file order, the keys ascending, heroes and cards not offered left out.
TEST_F(CCardListTest, NearbyCategoriesAndTiersAreListedInKeyThenFileOrder)
{
    struct Row
    {
        int32_t type;
        uint32_t factions;
        int32_t category;
        int32_t tier;
        bool spell;
        int32_t race;
        int32_t status;
    };
    const Row rows[] = {
        {30, kFactionLight, 1, 3, false, 3, kCardStatusOffered},
        {31, kFactionNature, 4, 1, false, 3, kCardStatusOffered},
        {32, kFactionMagic, 1, 3, false, 3, kCardStatusOffered},
        {33, kFactionWar, kCardCategoryUnlisted, 9, false, 3, kCardStatusOffered}, // no tier list
        {34, kFactionLight, -2, 0, false, 3, kCardStatusOffered},                  // tier 0: no tier list
        {35, kFactionLight, 1, 2, false, kCardRaceHero, kCardStatusOffered},
        {36, kFactionLight, 4, 1, false, 3, kCardStatusNotOffered},
        {37, kFactionUndead, 4, 2, true, 3, kCardStatusOffered},
    };
    CardListWriter writer;
    for (const Row& row : rows)
    {
        CardWriterEntry card = MakeCard(row.type, "Card " + std::to_string(row.type), row.factions, row.spell);
        card.Values().category = row.category;
        card.Values().tierCode = row.tier;
        card.Values().race = row.race;
        card.Values().status = row.status;
        writer.AddCard(card);
    }
    ASSERT_TRUE(writer.Save(kCardFile));
    ASSERT_TRUE(mCards.Load());

    const auto& categories = mCards.GetCategoryCards();
    EXPECT_EQ(TypesOf<int32_t>(categories.GetEntries()), (std::vector<int32_t>{34, 30, 32, 33, 31, 37}));
    EXPECT_EQ(TypesUnder(categories, 1), (std::vector<int32_t>{30, 32}));
    EXPECT_EQ(TypesUnder(categories, 4), (std::vector<int32_t>{31, 37}));
    EXPECT_TRUE(TypesUnder(categories, 3).empty());
    const auto& tiers = mCards.GetTierCards();
    EXPECT_EQ(TypesOf<int32_t>(tiers.GetEntries()), (std::vector<int32_t>{31, 37, 30, 32}));
    EXPECT_EQ(TypesUnder(tiers, 3), (std::vector<int32_t>{30, 32}));
    EXPECT_TRUE(TypesUnder(tiers, 9).empty());
    EXPECT_TRUE(TypesUnder(tiers, 0).empty());
}

TEST_F(CCardListTest, AccessorsGiveNullOutsideTheirRangeAndLogOnlyThere)
{
    CardListWriter writer;
    writer.AddCard(MakeCard(3, "Pikeman", kFactionLight));
    writer.AddCard(MakeCard(6, "Archer", kFactionLight));
    CardWriterEntry replacement = MakeCard(3, "Pikeman", kFactionWar);
    writer.AddCard(replacement);
    ASSERT_TRUE(writer.Save(kCardFile));
    CardListWriter bosses;
    bosses.AddCard(MakeCard(200, "Boss One", kFactionUndead));
    bosses.AddCard(MakeCard(201, "Boss Two", kFactionUndead));
    ASSERT_TRUE(bosses.Save("cards/bosscards.slb"));
    ASSERT_TRUE(mCards.Load());

    ASSERT_EQ(mCards.GetNumCardsLoaded(), 7);
    // A later record of a type replaces the earlier one, but the name list keeps the first name.
    ASSERT_NE(mCards.GetCard(3), nullptr);
    EXPECT_EQ(mCards.GetCard(3)->factions, kFactionWar);
    EXPECT_EQ(mCards.GetNameCards().Find(std::string_view("Pikeman"))->factions, kFactionLight);
    EXPECT_EQ(mCards.GetCard(6)->Type, 6);
    EXPECT_EQ(mCards.GetBossCard(1)->Type, 201);
    // Types without a record inside the table are no error.
    const size_t logged = ReadLog().size();
    EXPECT_EQ(mCards.GetCard(0), nullptr);
    EXPECT_EQ(mCards.GetCard(5), nullptr);
    EXPECT_EQ(ReadLog().size(), logged);

    struct Case
    {
        const char* mName;
        std::function<const CARDDEF*()> mCall;
        const char* mAssertion;
    };
    const Case cases[] = {
        {"type past the table", [&] { return mCards.GetCard(7); }, "cardIndex >= 0 && cardIndex < mCards.size()"},
        {"negative type", [&] { return mCards.GetCard(-1); }, "cardIndex >= 0 && cardIndex < mCards.size()"},
        {"position past the order", [&] { return mCards.GetSortedCard(mCards.GetNumSortedCards()); },
         "sortedIndex >= 0 && sortedIndex < mSortedCardIndices.size()"},
        {"negative position", [&] { return mCards.GetSortedCard(-1); },
         "sortedIndex >= 0 && sortedIndex < mSortedCardIndices.size()"},
        {"boss past the file", [&] { return mCards.GetBossCard(2); },
         "cardIndex >= 0 && cardIndex < mBossList->numCards"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.mCall(), nullptr) << c.mName;
        EXPECT_NE(ReadLog().find(c.mAssertion), std::string::npos) << c.mName;
    }
}

TEST_F(CCardListTest, ScriptsAreFoundByIdNotByPosition)
{
    ASSERT_TRUE(SortingFixture().Save(kCardFile));
    ScriptListWriter scripts;
    scripts.AddScript(9, "scripts/nine.lua");
    scripts.AddScript(0, "scripts/zero.lua");
    scripts.AddScript(2, "scripts/two.lua");
    ASSERT_TRUE(scripts.Save("cards/script_list.slb"));
    ASSERT_TRUE(mCards.Load());

    const size_t logged = ReadLog().size();
    ASSERT_NE(mCards.GetScript(0), nullptr);
    EXPECT_STREQ(mCards.GetScript(0)->fileName.Get(), "scripts/zero.lua");
    EXPECT_STREQ(mCards.GetScript(2)->fileName.Get(), "scripts/two.lua");
    EXPECT_EQ(mCards.GetScript(1), nullptr);
    EXPECT_EQ(ReadLog().size(), logged);

    // An id not below the list's size (three records and the trailing null) is logged, and
    // still found: the id is never used as an index.
    ASSERT_NE(mCards.GetScript(9), nullptr);
    EXPECT_STREQ(mCards.GetScript(9)->fileName.Get(), "scripts/nine.lua");
    EXPECT_NE(ReadLog().find("scriptIDX < mScripts.size()"), std::string::npos);
    EXPECT_EQ(mCards.GetScript(-4), nullptr);
    EXPECT_NE(ReadLog().find("scriptIDX >= 0"), std::string::npos);
}

// Each damaged copy of `good` is refused with its log line and leaves no table.
void ExpectEachDamageRefused(std::span<const uint8_t> good, std::span<const FileDamage> cases)
{
    for (const FileDamage& c : cases)
    {
        ASSERT_TRUE(WriteWholeFile(kCardFile, c.Apply(good)));
        const size_t logged = ReadLog().size();
        CCardList cards;
        EXPECT_FALSE(cards.Load()) << c.mName;
        EXPECT_NE(ReadLog().find(c.mLogged, logged), std::string::npos) << c.mName;
        EXPECT_FALSE(cards.IsSetup()) << c.mName;
        EXPECT_EQ(cards.GetNumCardsLoaded(), 0) << c.mName;
        EXPECT_EQ(cards.GetNumSortedCards(), 0) << c.mName;
    }
}

TEST_F(CCardListTest, UnsafeCardFilesAreRefusedAndLeaveNoTable)
{
    // Two cards, the first with one spell rank; each case damages one field.
    CardListWriter writer;
    CardWriterEntry spell = MakeCard(4, "Bolt", kFactionMagic, true);
    spell.mRanks.emplace_back();
    spell.mRanks.back().Values().rank = 1;
    writer.AddCard(spell);
    writer.AddCard(MakeCard(5, "Pikeman", kFactionLight));
    const std::vector<uint8_t> good = writer.Build();
    const size_t first = CardListWriter::kFirstCardOffset;

    const FileDamage cases[] = {
        {"cut in half", FileDamage::kCut, static_cast<int32_t>(good.size() / 2), "could not be loaded"},
        {"negative count", offsetof(CardListRoot, numCards), -1, "negative card count -1"},
        {"count past the end", offsetof(CardListRoot, numCards), 1000, "1000 records do not lie inside"},
        {"type past the cap", first + sizeof(CARDDEF) + offsetof(CARDDEF, Type), CCardList::kMaxCardType + 1,
         "record 1: card type 32768 lies outside"},
        {"negative type", first + offsetof(CARDDEF, Type), -3, "record 0: card type -3 lies outside"},
        {"spell ranks past the end", first + offsetof(CARDDEF, numSpellRanks), 50, "50 spell ranks do not lie"},
        {"negative spell ranks", first + offsetof(CARDDEF, numSpellRanks), -2, "-2 spell ranks do not lie"},
        // A pointer field the patch table does not list resolves wherever its bytes say.
        {"text after the file", first + sizeof(CARDDEF) + offsetof(CARDDEF, battleEffectText), 0x40000000,
         "record 1: a text lies outside the file"},
        {"text before the file", first + sizeof(CARDDEF) + offsetof(CARDDEF, displayEffectText), -0x4000,
         "record 1: a text lies outside the file"},
    };
    ExpectEachDamageRefused(good, cases);
    // The undamaged file loads.
    ASSERT_TRUE(WriteWholeFile(kCardFile, good));
    EXPECT_TRUE(mCards.Load());
    EXPECT_EQ(mCards.GetCard(4)->spellRanks[0].rank, 1);
}

TEST_F(CCardListTest, ALargeCardFileIsCheckedWhereverItsFaultLies)
{
    // Enough cards for the file to outgrow a core's cache, so that its records are checked piece
    // by piece as it loads; every seventh a spell with two ranks, whose ranks lie after the
    // records, pieces later.
    constexpr int32_t kCards = 12000;
    CardListWriter writer;
    for (int32_t type = 0; type < kCards; ++type)
    {
        const bool spell = type % 7 == 0;
        CardWriterEntry card = MakeCard(type, "Card " + std::to_string(type), kFactionLight, spell);
        for (int rank = 1; spell && rank <= 2; ++rank)
        {
            card.mRanks.emplace_back();
            card.mRanks.back().Values().rank = rank;
            card.mRanks.back().mDisplayEffectText = "Rank " + std::to_string(rank);
        }
        writer.AddCard(card);
    }
    const std::vector<uint8_t> good = writer.Build();
    ASSERT_GT(good.size(), 4u << 20);
    const size_t first = CardListWriter::kFirstCardOffset;
    const auto recordAt = [first](int32_t index) { return first + static_cast<size_t>(index) * sizeof(CARDDEF); };
    // In the file as written, a pointer field holds its target's offset.
    const auto targetOf = [&good](size_t slot) {
        uint32_t target;
        std::memcpy(&target, good.data() + slot, sizeof(target));
        return static_cast<size_t>(target);
    };
    constexpr int32_t kLastSpell = (kCards - 1) / 7 * 7;
    const size_t lastRanks = targetOf(recordAt(kLastSpell) + offsetof(CARDDEF, spellRanks));
    ASSERT_GT(lastRanks, recordAt(kCards));

    const FileDamage cases[] = {
        {"a text in the last record", recordAt(kCards - 1) + offsetof(CARDDEF, battleEffectText), 0x40000000,
         "record 11999: a text lies outside the file"},
        {"a type in the middle", recordAt(6000) + offsetof(CARDDEF, Type), -1, "record 6000: card type -1"},
        {"a rank text of the last spell", lastRanks + sizeof(SpellRank) + offsetof(SpellRank, battleEffectText),
         0x40000000, "record 11998: a spell rank text lies outside the file"},
    };
    ExpectEachDamageRefused(good, cases);

    ASSERT_TRUE(WriteWholeFile(kCardFile, good));
    ASSERT_TRUE(mCards.Load());
    EXPECT_EQ(mCards.GetNumCardsLoaded(), kCards);
    const CARDDEF* spell = mCards.GetCard(kLastSpell);
    ASSERT_NE(spell, nullptr);
    ASSERT_EQ(spell->numSpellRanks, 2);
    EXPECT_EQ(spell->spellRanks[1].rank, 2);
    EXPECT_STREQ(spell->spellRanks[1].displayEffectText.Get(), "Rank 2");
    EXPECT_STREQ(mCards.GetCard(kCards - 1)->name.Get(), "Card 11999");
}

TEST_F(CCardListTest, AnEmptyCardFileIsLoggedAndStillLoads)
{
    ASSERT_TRUE(CardListWriter().Save(kCardFile));
    EXPECT_TRUE(mCards.Load());
    EXPECT_TRUE(mCards.IsSetup());
    EXPECT_EQ(mCards.GetNumCardsLoaded(), 1);
    EXPECT_EQ(mCards.GetCard(0), nullptr);
    EXPECT_NE(ReadLog().find("mCardList->numCards > 0 && mCardList->numCards <= 65000"), std::string::npos);
}

TEST_F(CCardListTest, UnloadDropsTheTable)
{
    ASSERT_TRUE(SortingFixture().Save(kCardFile));
    ASSERT_TRUE(mCards.Load());
    mCards.Unload();
    EXPECT_FALSE(mCards.IsSetup());
    EXPECT_EQ(mCards.GetNumCardsLoaded(), 0);
    // The display order outlives Unload, but finds no records any more.
    EXPECT_EQ(mCards.GetNumSortedCards(), 12);
    EXPECT_EQ(mCards.GetSortedCard(0), nullptr);
    EXPECT_TRUE(mCards.GetFactionCards().Empty());
    EXPECT_TRUE(mCards.GetNameCards().Empty());
}

TEST_F(CCardListTest, ListsFirstAskedForAfterALoadHoldThatLoadsCards)
{
    ASSERT_TRUE(SortingFixture().Save(kCardFile));
    ASSERT_TRUE(mCards.Load());
    // A card added before any list was read joins the loaded ones.
    CardWriterEntry extra = MakeCard(30, "Extra", 0);
    mCards.AddToFactionLists(&extra.Values());
    EXPECT_EQ(TypesUnder(mCards.GetFactionCards(), kFactionLight), (std::vector<int32_t>{10, 11, 12, 16, 30}));

    // Loaded again from another file before its lists were read: they hold the new cards only.
    CardListWriter other;
    other.AddCard(MakeCard(40, "Other", kFactionWar));
    other.AddCard(MakeCard(41, "Other Spell", kFactionWar, true));
    ASSERT_TRUE(other.Save(kCardFile));
    ASSERT_TRUE(mCards.Load());
    ASSERT_TRUE(SortingFixture().Save(kCardFile));
    EXPECT_EQ(AllTypes(mCards.GetNameCards()), (std::vector<int32_t>{40, 41}));
    EXPECT_EQ(AllTypes(mCards.GetFactionCards()), (std::vector<int32_t>{40, 41}));
    EXPECT_EQ(TypesUnder(mCards.GetKindCards(), std::string_view("spell")), (std::vector<int32_t>{41}));

    // Unloaded before its lists were read: they stay empty.
    ASSERT_TRUE(mCards.Load());
    mCards.Unload();
    EXPECT_TRUE(mCards.GetNameCards().Empty());
    EXPECT_TRUE(mCards.GetCategoryCards().Empty());
}

TEST_F(CCardListTest, WorkingCopiesFollowTheirRulesAndWaitForTheLoadedTable)
{
    CardListWriter writer;
    CardWriterEntry troop = MakeCard(2, "Rider", kFactionWar);
    troop.Values().flagsTroops = CARDFLG_MOUNTED | CARDFLG_RANGED;
    troop.Values().CPCost = 3;
    troop.mDisplayEffectText = "$Cards.Rider.Effect";
    writer.AddCard(troop);
    CardWriterEntry spell = MakeCard(3, "Heal", kFactionLight, true);
    spell.Values().flagsTroops = CARDFLG_SPELL | 0x10;
    spell.Values().Duration = 30;
    writer.AddCard(spell);
    CardWriterEntry scripted = MakeCard(4, "Golem", kFactionMachines);
    scripted.Values().scriptID = 7;
    writer.AddCard(scripted);
    writer.AddCard(MakeCard(6, "Last", kFactionUndead));
    ASSERT_TRUE(writer.Save(kCardFile));

    // The process's copies are built once: this test builds them from its own table.
    const ScopedGlobal<CCardList*> cardList(gCardList);
    gCardList = nullptr;
    GetCardRecordList().Clear();

    // Asked before the table is loaded, the list stays unbuilt instead of empty for good.
    CCardList cards;
    gCardList = &cards;
    EXPECT_FALSE(GetCardRecordList().IsBuilt());
    ASSERT_TRUE(cards.Load());
    CCardRecordList& copies = GetCardRecordList();
    ASSERT_TRUE(copies.IsBuilt());
    ASSERT_EQ(copies.GetNumEntries(), 8);

    for (int which = 0; which < CCardRecordList::kNumCopies; ++which)
    {
        const CARDDEF* troopCopy = copies.GetCopy(2, which);
        ASSERT_NE(troopCopy, nullptr);
        EXPECT_EQ(troopCopy->flagsTroops, CARDFLG_SPELL);
        EXPECT_EQ(troopCopy->CPCost, 3);
        EXPECT_EQ(troopCopy->Type, 2);
        // Pointer fields do not survive a copy; texts are read through the table.
        EXPECT_TRUE(troopCopy->name.IsNull());
        EXPECT_TRUE(troopCopy->displayEffectText.IsNull());
        EXPECT_STREQ(gCardList->GetCard(troopCopy->Type)->displayEffectText.Get(), "$Cards.Rider.Effect");

        EXPECT_EQ(copies.GetCopy(3, which)->flagsTroops, CARDFLG_SPELL | 0x10);
        EXPECT_EQ(copies.GetCopy(3, which)->Duration, 30);
        EXPECT_EQ(copies.GetCopy(6, which)->Type, 6);

        // A scripted card, a type without a record and the entry past the highest type are zero.
        for (const int32_t type : {4, 5, 7})
        {
            const auto* bytes = reinterpret_cast<const uint8_t*>(copies.GetCopy(type, which));
            EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(CARDDEF), [](uint8_t b) { return b == 0; }))
                << "type " << type;
        }
    }
    // A copy belongs to the battle: changing it leaves the table alone.
    copies.GetCopy(3, 0)->Duration = 99;
    EXPECT_EQ(copies.GetCopy(3, 1)->Duration, 30);
    EXPECT_EQ(cards.GetCard(3)->Duration, 30);

    EXPECT_EQ(copies.GetCopy(8, 0), nullptr);
    EXPECT_EQ(copies.GetCopy(2, 2), nullptr);
    copies.Clear();
}

TEST(CardMaxTroops, DividesTwentyFiveByTheCostAndNeverByZero)
{
    struct Case
    {
        int32_t mCPCost;
        int32_t mTroops;
    };
    const Case cases[] = {{1, 25}, {2, 12}, {3, 8}, {12, 2}, {13, 1}, {25, 1}, {30, 1}, {0, 1}, {-4, 1}};
    for (const Case& c : cases)
    {
        CardWriterEntry card;
        card.Values().CPCost = c.mCPCost;
        EXPECT_EQ(CardMaxTroops(card.Values()), c.mTroops) << "CPCost " << c.mCPCost;
    }
}

TEST(CardTypeIdentifiers, IndexPairsHoldAcrossTheEmptyRun)
{
    struct Case
    {
        int mType;
        const char* mIdentifier;
    };
    const Case cases[] = {{0, "PLACEHOLDER_0"},    {3, "HUMAN_PIKEMAN"},     {79, "DARK_ELF_SUMMONER"},
                          {239, "SWIFTYSPELL"},    {240, ""},                {255, ""},
                          {256, "PROMO_WARG_RIDER"}, {264, "PROMO_OLVIR_JEZREK"}, {265, ""},
                          {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(GetCardTypeIdentifier(c.mType), c.mIdentifier) << "type " << c.mType;
}
} // namespace
