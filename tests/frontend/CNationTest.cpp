/*
 * Checks that CNation limits the current territory to 0 to 8 when it is read: a stored 9 reads as
 * 8 and a stored -1 as 0.
 */
#include "source/game/CNation.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(CNationTest, CurrentTerritoryIsClampedWhenRead)
{
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {0, 0}, {1, 1}, {5, 5}, {8, 8}, {9, 8}, {12, 8}, {-1, 0}, {-3, 0}, {INT32_MIN, 0}, {INT32_MAX, 8},
    };
    CNation nation;
    EXPECT_EQ(nation.GetCurrentTerritory(), 0);
    for (const auto& [stored, read] : cases)
    {
        nation.SetCurrentTerritory(stored);
        EXPECT_EQ(nation.GetCurrentTerritory(), read) << "stored " << stored;
    }
}
