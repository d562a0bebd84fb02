#pragma once
// Units on a small drawn map without a battle world: a card table of the unit kinds the unit
// rules tell apart, the formation tables, a path finder, and a seeded random generator. Units
// are made directly (MakeUnit) or through an army whose all-units list the fixture keeps.
// TearDown puts back the card list and the generator's state.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Card types of the fixture's card table.
enum UnitFixtureCard : int32_t
{
    kFootCard = 1,       // melee infantry, CPCost 1 (25 troops possible), speed 10
    kArcherCard = 2,     // ranged, attack range 20, shot height 2
    kFlyerCard = 3,      // flying, CPCost 1
    kSpellUnitCard = 4,  // a spell
    kPairCard = 5,       // melee, CPCost 2 (12 troops possible)
    kRankedSpellCard = 6, // a spell with ranks 1, 3 and 5 (cooldowns 11, 33, 55; cool-ups 1, 3, 5)
    kUnitFixtureCardCount,
};

class UnitFixture : public ::testing::Test
{
protected:
    static constexpr int kMapSide = 40;

    void SetUp() override;
    void TearDown() override;

    // Replaces the open map with a drawn one (GridMapPicture.h).
    void UseMap(const std::vector<std::string_view>& rows);
    // A fielded unit of `card` with `troops` at (x, y), walking with the fixture's path finder.
    std::unique_ptr<CUnitAI> MakeUnit(int32_t card, int32_t troops, float x, float y, int32_t army = 1);
    // An army (no world) whose units share the fixture's all-units list.
    std::unique_ptr<CBattleArmy> MakeArmy(int32_t index, int32_t team = 0);
    // Ticks the unit `count` times by dt.
    static void Run(CUnitAI& unit, int count, float dt = 1.0f / 60.0f);
    static bool Logged(const std::string& text);
    static std::vector<int> Codes(const CUnitAI& unit);

    std::unique_ptr<CMap> mMap;
    CPathFind mFinder;
    CCardList mCards;
    std::vector<CUnitAI*> mAllUnits;

private:
    CCardList* mSavedCards = nullptr;
    std::vector<uint32_t> mSavedRandom;
    int mSavedRandomIndex = 0;
};
