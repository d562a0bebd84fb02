// Treasure chests (spawn spot, removal text) and the loot roll lines.
#include "source/ai/BattleBuilding.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/ai/BattleWorldFixture.h"

#include <cstdint>
#include <string>
#include <utility>

namespace
{
class BattleChestsTest : public BattleWorldFixture
{
};

// Each row blocks a longer prefix of the walk, so the expected cell is the first one on it left
// open. With five cells blocked up to (9, 11), the sixth cell (9, 10) is taken; with seven blocked
// up to (9, 9), the eighth, (10, 9), is.
TEST_F(BattleChestsTest, ABlockedSpotWalksTheSquareSpiral)
{
    // Start cell (10, 10) blocked; then right, up, left twice, down twice, right three times.
    struct Case
    {
        std::vector<std::pair<int, int>> blocked;
        int x;
        int y;
    } cases[] = {
        {{}, 10, 10},
        {{{10, 10}}, 11, 10},
        {{{10, 10}, {11, 10}}, 11, 11},
        {{{10, 10}, {11, 10}, {11, 11}}, 10, 11},
        {{{10, 10}, {11, 10}, {11, 11}, {10, 11}, {9, 11}}, 9, 10},
        {{{10, 10}, {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}, {9, 9}}, 10, 9},
    };
    for (const Case& c : cases)
    {
        // The cases share one map, so cells blocked by the previous row have to be opened again
        // first.
        for (int x = 0; x < kMapSide; ++x)
            for (int y = 0; y < kMapSide; ++y)
                mMap->SetCellBlocked(x, y, false, 0);
        for (const auto& cell : c.blocked)
            mMap->SetCellBlocked(cell.first, cell.second, false, 1);
        const ChestRecord* chest = mWorld->SpawnChest(1, 10, 10, 5, 0, 0, 0, 0, 0, 0, 0);
        // The number of blocked cells differs between the rows and so tells which one failed.
        EXPECT_EQ(chest->mX, c.x) << c.blocked.size();
        EXPECT_EQ(chest->mY, c.y) << c.blocked.size();
    }
}

TEST_F(BattleChestsTest, NoOpenSpotKeepsTheGivenCell)
{
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y)
            mMap->SetCellBlocked(x, y, false, 1);
    // With no open cell the spawn still yields an active chest, placed on the blocked cell it was
    // asked for.
    const ChestRecord* chest = mWorld->SpawnChest(1, 12, 13, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(chest->mX, 12);
    EXPECT_EQ(chest->mY, 13);
    EXPECT_EQ(chest->mActive, 1);
}

TEST_F(BattleChestsTest, ACellFarOffTheGridKeepsTheGivenCell)
{
    // The spiral's search points stay far outside the grid (and the integer range) and find nothing.
    const std::pair<int32_t, int32_t> cells[] = {
        {INT32_MAX, 10}, {INT32_MIN, 10}, {10, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const auto& [x, y] : cells)
    {
        const ChestRecord* chest = mWorld->SpawnChest(1, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(chest->mX, x) << x << "," << y;
        EXPECT_EQ(chest->mY, y) << x << "," << y;
    }
}

TEST_F(BattleChestsTest, RemovalShowsTheContentsOnce)
{
    mWorld->SpawnChest(5, 10, 10, 5, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(mWorld->ChestText(*mWorld->GetChests()[0], false), u"\n\nGeneral.Resources.Gold +5");
    EXPECT_EQ(mWorld->ChestText(*mWorld->GetChests()[0], true), u"\nGeneral.Resources.Gold +5");
    // Clearing here makes the later count of one cover the removals alone.
    mDisplay.mFloatingTexts.clear();
    // RemoveChest takes a position in the chest list, not the chest's id: position 0 holds the
    // chest with id 5. The repeat finds it inactive, and 1 and -1 lie outside the one-chest list,
    // so a single text, loot entry and display removal result.
    mWorld->RemoveChest(0, false);
    mWorld->RemoveChest(0, false);
    mWorld->RemoveChest(1, false);
    mWorld->RemoveChest(-1, false);
    ASSERT_EQ(mDisplay.mFloatingTexts.size(), 1u);
    EXPECT_EQ(mDisplay.mFloatingTexts[0].mStyle, static_cast<uint32_t>('MED2'));
    EXPECT_EQ(mMode.mLoot.size(), 1u);
    EXPECT_EQ(mDisplay.mChestsRemoved, std::vector<int32_t>{5});
    // The record stays in the list, inactive and without its display object, so the positions of
    // other chests do not shift.
    EXPECT_EQ(mWorld->GetChests()[0]->mActive, 0);
    EXPECT_EQ(mWorld->GetChests()[0]->mDisplay, nullptr);
}

TEST_F(BattleChestsTest, RollLinesNameTheOtherPlayerAndSkipUnknownOnes)
{
    mChat.mLines.clear();
    // A roll of 0 reads as a pass. Army 0 is the player's own, and no army 7 exists, so four calls
    // give three lines.
    mWorld->OnItemRoll(1, 3, 0);
    mWorld->OnItemRoll(0, 3, 17);
    mWorld->OnItemRoll(7, 3, 5);
    mWorld->OnItemRollWon(1, 3);
    ASSERT_EQ(mChat.mLines.size(), 3u);
    EXPECT_NE(mChat.mLines[0].find(u"Pass"), std::u16string::npos);
    EXPECT_EQ(mChat.mLines[0].find(u"(You)"), std::u16string::npos);
    EXPECT_NE(mChat.mLines[1].find(u"Roll (You)"), std::u16string::npos);
    EXPECT_NE(mChat.mLines[2].find(u"Won"), std::u16string::npos);
    EXPECT_EQ(mMode.mItemsWon, (std::vector<std::pair<int32_t, bool>>{{3, false}}));
}
} // namespace
