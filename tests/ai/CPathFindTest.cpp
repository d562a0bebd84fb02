#include "source/ai/CPathFind.h"

#include "tests/ai/GridMapPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
using Points = std::vector<std::pair<float, float>>;

Points PointsOf(const PathSearch& search)
{
    Points points;
    for (int i = 0; i < search.mPointCount; ++i)
        points.emplace_back(search.mPoints[i][0], search.mPoints[i][1]);
    return points;
}

// Runs one search with the battle's budget.
int FindPath(const CMap& map, PathSearch& search, float sx, float sy, float gx, float gy, bool smooth,
             bool flying = false)
{
    search.Reset();
    search.mMap = &map;
    search.mFlying = flying ? 1 : 0;
    search.mNoSmoothing = smooth ? 0 : 1;
    const float start[2] = {sx, sy};
    const float goal[2] = {gx, gy};
    CPathFind finder;
    finder.InitSearch(search, start, goal);
    return finder.Solve(search);
}

TEST(CPathFindTest, StraightCorridorVisitsEachCellAndEndsOnTheExactGoal)
{
    const auto map = MakeGridMap({
        "#######",
        "#.....#",
        "#######",
    });
    auto search = std::make_unique<PathSearch>();
    ASSERT_EQ(FindPath(*map, *search, 1000, 1000, 4900, 1000, false), kPathFound);
    EXPECT_EQ(PointsOf(*search),
              (Points{{2000, 1000}, {3000, 1000}, {4000, 1000}, {5000, 1000}, {4900, 1000}}));
}
} // namespace
