/*
 * Builds single units and armies on an open map for tests that do not need more than that. SetUp
 * saves the global random state and card list, seeds the generator with a fixed number, and
 * writes, loads and installs a small card list before it makes the map; TearDown puts the globals
 * back. MakeUnit and MakeArmy hand over ownership, but what they return points into the fixture,
 * to its map above all, so it must not outlive it.
 */
#include "tests/ai/UnitFixture.h"

#include "corvalib/Crypto/WRandom.h"
#include "source/ai/FormationTable.h"
#include "tests/ai/GridMapPicture.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"

#include <algorithm>

namespace
{
CardWriterEntry Card(int32_t type, const char* name, int32_t cpCost, uint32_t flags)
{
    CardWriterEntry card;
    card.mName = name;
    CARDDEF& v = card.Values();
    v.Type = type;
    v.status = kCardStatusOffered;
    v.CPCost = cpCost;
    v.HitPoints = 10;
    v.MovementSpeed = 10;
    v.Morale = 50;
    v.Fatigue = 100;
    v.AttackRating = 8;
    v.DefenseRating = 4;
    v.AttackRange = 1;
    v.flagsTroops = flags;
    v.modelScale = 1.0f;
    return card;
}
} // namespace

void UnitFixture::SetUp()
{
    // The state words and the index belong together, as both are needed to continue the old
    // sequence. They are saved before the first assert, so TearDown has real values even when
    // SetUp stops early.
    mSavedRandom.assign(gRandomState, gRandomState + kRandomStateWords);
    mSavedRandomIndex = gRandomIndex;
    RandomSeed(1234);
    mSavedCards = gCardList;

    SearchWorkingFolderOnly();
    CardListWriter writer;
    writer.AddCard(Card(kFootCard, "Foot", 1, CARDFLG_INFANTRY));
    CardWriterEntry archer = Card(kArcherCard, "Archer", 1, CARDFLG_RANGED);
    archer.Values().AttackRange = 20;
    archer.Values().gfCost = 2.0f;
    writer.AddCard(archer);
    writer.AddCard(Card(kFlyerCard, "Flyer", 1, CARDFLG_FLYING));
    writer.AddCard(Card(kSpellUnitCard, "Spell", 3, CARDFLG_SPELL));
    writer.AddCard(Card(kPairCard, "Pair", 2, CARDFLG_INFANTRY));
    CardWriterEntry ranked = Card(kRankedSpellCard, "Ranked", 3, CARDFLG_SPELL);
    ranked.Values().CoolUp = 7;
    ranked.Values().cooldown = 9;
    // Ranks 1, 3 and 5 get cooldowns of 11, 33 and 55, unlike the card's own 9, so a value shows
    // which row it came from. Ranks 2 and 4 have no row.
    for (int rank : {1, 3, 5})
    {
        CardWriterRank entry;
        entry.Values().rank = rank;
        entry.Values().cooldown = 11 * rank;
        entry.Values().coolUp = rank;
        ranked.mRanks.push_back(entry);
    }
    writer.AddCard(ranked);
    ASSERT_TRUE(writer.Save("cards/card_list.slb"));
    ASSERT_TRUE(mCards.Load());
    gCardList = &mCards;
    InitFormationTables();
    // Each row of the map is a view of this one string, so it has to live at least until UseMap
    // returns.
    static const std::string row(kMapSide, '.');
    std::vector<std::string_view> open(kMapSide, row);
    UseMap(open);
}

void UnitFixture::TearDown()
{
    gCardList = mSavedCards;
    std::copy(mSavedRandom.begin(), mSavedRandom.end(), gRandomState);
    gRandomIndex = mSavedRandomIndex;
}

// Replaces the map. Units and armies made earlier keep a pointer to the old one, so call this
// before making them.
void UnitFixture::UseMap(const std::vector<std::string_view>& rows)
{
    mMap = MakeGridMap(rows);
}

std::unique_ptr<CUnitAI> UnitFixture::MakeUnit(int32_t card, int32_t troops, float x, float y, int32_t army)
{
    CUnitAI::CreateParams params;
    params.cardId = card;
    params.troopCount = troops;
    params.armyIndex = army;
    auto unit = std::make_unique<CUnitAI>(params, CUnitAI::FindCard(card, false), nullptr);
    unit->SetMap(mMap.get());
    unit->SetPathFinder(&mFinder);
    unit->SetPosition(x, y);
    // Set to the same point as the position, so the unit starts with no gap between the two.
    unit->SetServerPos(x, y);
    return unit;
}

std::unique_ptr<CBattleArmy> UnitFixture::MakeArmy(int32_t index, int32_t team)
{
    BattleArmyRecord record;
    record.armyIndex = index;
    record.team = team;
    // Armies made by the same fixture share this list.
    record.allUnits = &mAllUnits;
    auto army = std::make_unique<CBattleArmy>(record, nullptr);
    army->SetMap(mMap.get());
    return army;
}

void UnitFixture::Run(CUnitAI& unit, int count, float dt)
{
    for (int i = 0; i < count; ++i)
        unit.Tick(dt);
}

bool UnitFixture::Logged(const std::string& text)
{
    // Searches the whole log, so a line from an earlier step in the test matches too.
    return ReadLog().find(text) != std::string::npos;
}

std::vector<int> UnitFixture::Codes(const CUnitAI& unit)
{
    std::vector<int> codes;
    for (int i = 0; i < unit.GetActionCount(); ++i)
        codes.push_back(unit.GetActionAt(i)->code);
    return codes;
}
