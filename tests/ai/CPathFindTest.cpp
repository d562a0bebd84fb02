#include "source/ai/CPathFind.h"

#include "corvalib/Debug/WLog.h"
#include "tests/ai/GridMapPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Points = std::vector<std::pair<float, float>>;
using Cells = std::vector<std::pair<int, int>>;

Points PointsOf(const PathSearch& search)
{
    Points points;
    for (int i = 0; i < search.mPointCount; ++i)
        points.emplace_back(search.mPoints[i][0], search.mPoints[i][1]);
    return points;
}

// The unsmoothed route as cells: every point but the exact goal point.
Cells RouteCells(const PathSearch& search)
{
    Cells cells;
    for (int i = 0; i + 1 < search.mPointCount; ++i)
        cells.emplace_back(static_cast<int>(search.mPoints[i][0] / 1000.0f), static_cast<int>(search.mPoints[i][1] / 1000.0f));
    return cells;
}

std::string LogText()
{
    std::ifstream log("log.txt");
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

// A search record set up the way the battle world sets one up.
std::unique_ptr<PathSearch> NewSearch(const CMap* map, float sx, float sy, float gx, float gy, bool smooth,
                                      bool flying = false)
{
    auto search = std::make_unique<PathSearch>();
    search->mMap = map;
    search->mFlying = flying ? 1 : 0;
    search->mNoSmoothing = smooth ? 0 : 1;
    const float start[2] = {sx, sy};
    const float goal[2] = {gx, gy};
    CPathFind().InitSearch(*search, start, goal);
    return search;
}

TEST(CPathFindTest, ToCellRoundsToTheNearestCellWithHalvesDownAndKeepsFarPointsFar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float mWorld;
        int32_t mCell;
    } cases[] = {
        {0.0f, 0},        {499.9f, 0},     {500.0f, 0},          {500.1f, 1},           {1500.0f, 1},
        {2499.0f, 2},     {2500.0f, 2},    {2501.0f, 3},         {-500.0f, -1},         {-499.0f, 0},
        {-1500.0f, -2},   {128000.0f, 128}, {1.0e30f, CPathFind::kFarCell}, {-1.0e30f, -CPathFind::kFarCell},
        {inf, CPathFind::kFarCell}, {-inf, -CPathFind::kFarCell}, {nan, CPathFind::kFarCell},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPathFind::ToCell(c.mWorld), c.mCell) << c.mWorld;
}

TEST(CPathFindTest, CellCostAndBlockingFollowTheMovementClass)
{
    const auto map = MakeGridMap({
        ".~#",
        "...",
    });
    const struct
    {
        int mX;
        int mY;
        bool mFlying;
        float mCost;
        bool mBlocked;
    } cases[] = {
        {0, 0, false, 1.0f, false},
        {1, 0, false, 9.0f, true},   // water: closed to walkers
        {1, 0, true, 1.0f, false},   // open to flyers
        {2, 0, true, 9.0f, true},
        {3, 0, false, 9.0f, false},  // beyond the used size: a wall to the search, yet a cell of the grid
        {0, 2, false, 9.0f, false},
        {-1, 0, false, 9.0f, true},  // no cell at all
        {129, 0, true, 9.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mX << "," << c.mY << (c.mFlying ? " flying" : " walking"));
        EXPECT_EQ(PathCellCost(*map, c.mX, c.mY, c.mFlying), c.mCost);
        EXPECT_EQ(IsCellBlocked(*map, c.mX, c.mY, c.mFlying), c.mBlocked);
    }
    EXPECT_EQ(CPathFind::GetMapWidth(*map), 3);
    EXPECT_EQ(CPathFind::GetMapHeight(*map), 2);
}

TEST(CPathFindTest, RoutesOverTheGrid)
{
    struct Case
    {
        const char* mName;
        std::vector<std::string_view> mMap;
        float mStart[2];
        float mGoal[2];
        bool mFlying;
        int mResult;
        Cells mCells; // the route after the start cell, without the exact goal point
        int mSteps;
    };
    const Case cases[] = {
        {"same cell: found at the first step, only the goal point", {"...", "...", "..."}, {1000, 1000}, {1200, 900},
         false, kPathFound, {}, 1},
        {"straight corridor", {"#######", "#.....#", "#######"}, {1000, 1000}, {4900, 1000}, false, kPathFound,
         {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 5},
        {"round a corner through the orthogonal cell, never diagonally", {".#", ".."}, {0, 0}, {1000, 1000}, false,
         kPathFound, {{0, 1}, {1, 1}}, 3},
        {"open ground: single axis steps", {"....", "....", "...."}, {0, 0}, {3000, 2000}, false, kPathFound,
         {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}}, 7},
        {"blocked goal cell is never reached", {"...", ".#.", "..."}, {0, 0}, {1000, 1000}, false, kPathNone, {}, 9},
        {"goal behind a wall", {".#.", ".#.", ".#."}, {0, 0}, {2000, 0}, false, kPathNone, {}, 4},
        {"water stops walkers", {".~.", ".~.", ".~."}, {0, 1000}, {2000, 1000}, false, kPathNone, {}, 4},
        {"flyers cross water", {".~.", ".~.", ".~."}, {0, 1000}, {2000, 1000}, true, kPathFound, {{1, 1}, {2, 1}}, 3},
        {"a unit standing in a blocked cell still walks out", {"#..", "...", "..."}, {0, 0}, {2000, 0}, false,
         kPathFound, {{1, 0}, {2, 0}}, 3},
        {"goal off the map", {"...", "..."}, {0, 0}, {90000, 0}, false, kPathNone, {}, 7},
        {"goal half a cell below the low edge rounds off the map", {"...", "..."}, {2000, 1000}, {-500, 0}, false,
         kPathNone, {}, 7},
        // (2, 0) and (1, 1) tie at f 3 and (1, 1) is expanded in between, for nothing.
        {"goal on the far corner cell", {"...", "..."}, {0, 0}, {2400, 1400}, false, kPathFound,
         {{1, 0}, {2, 0}, {2, 1}}, 5},
        {"start beyond every map", {"...", "..."}, {1.0e30f, 0}, {0, 0}, false, kPathNone, {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const auto map = MakeGridMap(c.mMap);
        auto search = NewSearch(map.get(), c.mStart[0], c.mStart[1], c.mGoal[0], c.mGoal[1], false, c.mFlying);
        EXPECT_EQ(CPathFind().Solve(*search), c.mResult);
        EXPECT_EQ(search->mSteps, c.mSteps);
        if (c.mResult != kPathFound)
        {
            EXPECT_EQ(search->mPointCount, 0);
            continue;
        }
        EXPECT_EQ(RouteCells(*search), c.mCells);
        ASSERT_GE(search->mPointCount, 1);
        EXPECT_EQ(PointsOf(*search).back(), std::make_pair(c.mGoal[0], c.mGoal[1]));
    }
}

// Ties between equal f values are decided by the heap's exact push and pop rules; the expected
// open lists below were worked through by hand.
TEST(CPathFindTest, EqualCostsAreOrderedByTheHeapRules)
{
    // 3 × 3 open cells from (1, 1) to (3, 3). Step 1 pushes (2, 1) then (1, 2), both f 6: an equal
    // key does not rise, so (2, 1) stays on top. Step 2 pushes (3, 1) f 6 and (2, 2) f 4, which
    // rises to the root. Step 3 pushes (3, 2) then (2, 3), both f 4: the first one rises to the
    // root, the second stops under it. So (3, 2) is expanded first and the route turns there.
    const auto open = MakeGridMap({"#####", "#...#", "#...#", "#...#", "#####"});
    GridSearch engine;
    engine.Start(*open, false, 1, 1, 3, 3);
    const std::vector<Cells> openAfter = {
        {{2, 1}, {1, 2}},
        {{2, 2}, {3, 1}, {1, 2}},
        {{3, 2}, {2, 3}, {3, 1}, {1, 2}},
        {{2, 3}, {3, 3}, {3, 1}, {1, 2}},
        // Popping (2, 3): the hole takes (3, 3) (f 4 against f 6), (1, 2) goes into it.
        {{3, 3}, {1, 2}, {3, 1}, {1, 3}},
    };
    for (size_t step = 0; step < openAfter.size(); ++step)
    {
        ASSERT_EQ(engine.Step(), GridSearchStatus::kSearching);
        Cells cells;
        for (const GridNode* node : engine.GetOpenList())
            cells.emplace_back(node->mX, node->mY);
        EXPECT_EQ(cells, openAfter[step]) << "after step " << step + 1;
    }
    ASSERT_EQ(engine.Step(), GridSearchStatus::kSucceeded);
    Cells route;
    for (const GridNode* node = engine.GetSolutionStart(); node != nullptr; node = node->mChild)
        route.emplace_back(node->mX, node->mY);
    EXPECT_EQ(route, (Cells{{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}));
    EXPECT_EQ(engine.GetSteps(), 6);

    // A wall with ways round both ends. At step 3 the pop's hole meets (4, 3) and (3, 1), both
    // f 10: the right child (3, 1) moves up, so the north way is expanded first and wins.
    const auto wall = MakeGridMap({"######", "#....#", "#.#..#", "#.#..#", "#.#..#", "#....#", "#....#", "######"});
    engine.Start(*wall, false, 3, 3, 1, 3);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(engine.Step(), GridSearchStatus::kSearching);
    Cells cells;
    for (const GridNode* node : engine.GetOpenList())
        cells.emplace_back(node->mX, node->mY);
    EXPECT_EQ(cells, (Cells{{3, 1}, {4, 3}, {4, 2}, {4, 4}, {3, 5}}));
    auto search = NewSearch(wall.get(), 3000, 3000, 1000, 3000, false);
    ASSERT_EQ(CPathFind().Solve(*search), kPathFound);
    EXPECT_EQ(RouteCells(*search), (Cells{{3, 2}, {3, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(search->mSteps, 8);
}

TEST(CPathFindTest, ACheaperWayToAnOpenCellReplacesIt)
{
    // (3, 4) is first reached over (3, 3) with g 4 (f 13); expanding (2, 4) at step 6 reaches it
    // with g 2, so the node is replaced (f 11) and the route runs along the bottom row.
    const auto map = MakeGridMap({"#######", "##...##", "#.##..#", "#...#.#", "#.....#", "#######"});
    auto search = NewSearch(map.get(), 1000, 4000, 3000, 1000, false);
    ASSERT_EQ(CPathFind().Solve(*search), kPathFound);
    EXPECT_EQ(RouteCells(*search),
              (Cells{{2, 4}, {3, 4}, {4, 4}, {5, 4}, {5, 3}, {5, 2}, {4, 2}, {4, 1}, {3, 1}}));
    EXPECT_EQ(search->mSteps, 14);
}

// A one-cell-wide corridor winding through 251 cells (index 0 the start): the search pops cell i
// at step i + 1, whatever the estimate says.
std::unique_ptr<CMap> MakeWindingCorridor(Cells& outCells)
{
    constexpr int kWidth = 64;
    constexpr int kLanes = 4;
    std::vector<std::string> rows(2 * kLanes + 1, std::string(kWidth, '#'));
    outCells.clear();
    for (int lane = 0; lane < kLanes; ++lane)
    {
        const int y = 1 + 2 * lane;
        const bool eastward = lane % 2 == 0;
        for (int k = 0; k < kWidth - 2; ++k)
        {
            const int x = eastward ? 1 + k : kWidth - 2 - k;
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
            outCells.emplace_back(x, y);
        }
        if (lane + 1 < kLanes)
        {
            const int x = eastward ? kWidth - 2 : 1;
            rows[static_cast<size_t>(y + 1)][static_cast<size_t>(x)] = '.';
            outCells.emplace_back(x, y + 1);
        }
    }
    return MakeGridMap(std::vector<std::string_view>(rows.begin(), rows.end()));
}

TEST(CPathFindTest, TheBudgetAllows250StepsAndNotOneMore)
{
    Cells corridor;
    const auto map = MakeWindingCorridor(corridor);
    ASSERT_EQ(corridor.size(), 251u);
    const auto world = [&](size_t i) { return std::make_pair(corridor[i].first * 1000.0f, corridor[i].second * 1000.0f); };
    const struct
    {
        size_t mGoal;
        int mResult;
        int mSteps;
    } cases[] = {{249, kPathFound, 250}, {250, kPathNone, 251}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mGoal);
        auto search = NewSearch(map.get(), world(0).first, world(0).second, world(c.mGoal).first, world(c.mGoal).second, false);
        EXPECT_EQ(CPathFind().Solve(*search), c.mResult);
        EXPECT_EQ(search->mSteps, c.mSteps);
        EXPECT_EQ(search->mPointCount, c.mResult == kPathFound ? static_cast<int>(c.mGoal) + 1 : 0);
    }
    // Without the budget the goal at step 251 is found: the budget, not the search, refused it.
    auto search = NewSearch(map.get(), world(0).first, world(0).second, world(250).first, world(250).second, false);
    int result = kPathPending;
    CPathFind finder;
    while (result == kPathPending)
        result = finder.Step(*search);
    EXPECT_EQ(result, kPathFound);
    EXPECT_EQ(search->mSteps, 251);
    EXPECT_EQ(search->mPointCount, 251);
}

// Random maps where the search, led by its squared estimate, often finds a cheaper way to a cell
// it has already expanded and outgrows its first cell index: whatever it reworks on the way, a
// route it answers steps between neighbouring open cells from the start to the goal, and it finds
// one whenever one exists.
TEST(CPathFindTest, RoutesOnRandomMapsStepBetweenOpenNeighboursAndExistWhenTheGoalIsReachable)
{
    std::mt19937 random(20261216);
    int found = 0;
    for (int round = 0; round < 150; ++round)
    {
        const int width = 4 + static_cast<int>(random() % 30);
        const int height = 4 + static_cast<int>(random() % 30);
        const int blocked = static_cast<int>(random() % 45); // percent
        std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
        for (std::string& row : rows)
            for (char& cell : row)
                if (static_cast<int>(random() % 100) < blocked)
                    cell = '#';
        const int sx = static_cast<int>(random() % static_cast<unsigned>(width));
        const int sy = static_cast<int>(random() % static_cast<unsigned>(height));
        const int gx = static_cast<int>(random() % static_cast<unsigned>(width));
        const int gy = static_cast<int>(random() % static_cast<unsigned>(height));
        rows[static_cast<size_t>(sy)][static_cast<size_t>(sx)] = '.';
        rows[static_cast<size_t>(gy)][static_cast<size_t>(gx)] = '.';
        const auto open = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height && rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.';
        };
        // Whether the goal is reachable, by a flood fill from the start.
        std::vector<char> seen(static_cast<size_t>(width * height), 0);
        Cells queue = {{sx, sy}};
        seen[static_cast<size_t>(sy * width + sx)] = 1;
        for (size_t k = 0; k < queue.size(); ++k)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            {
                const int x = queue[k].first + dx;
                const int y = queue[k].second + dy;
                if (open(x, y) && !seen[static_cast<size_t>(y * width + x)])
                {
                    seen[static_cast<size_t>(y * width + x)] = 1;
                    queue.emplace_back(x, y);
                }
            }
        const bool reachable = seen[static_cast<size_t>(gy * width + gx)] != 0;

        std::string picture;
        for (const std::string& row : rows)
            picture += row + "\n";
        SCOPED_TRACE(testing::Message() << "round " << round << ", from " << sx << "," << sy << " to " << gx << ","
                                        << gy << "\n" << picture);
        const auto map = MakeGridMap(std::vector<std::string_view>(rows.begin(), rows.end()));
        auto search = NewSearch(map.get(), sx * 1000.0f, sy * 1000.0f, gx * 1000.0f, gy * 1000.0f, false);
        const int result = CPathFind().Solve(*search, 100000);
        ASSERT_EQ(result == kPathFound, reachable);
        if (!reachable)
            continue;
        ++found;
        const Cells route = RouteCells(*search);
        std::pair<int, int> at{sx, sy};
        for (const auto& cell : route)
        {
            ASSERT_EQ(std::abs(cell.first - at.first) + std::abs(cell.second - at.second), 1)
                << "a step from " << at.first << "," << at.second << " to " << cell.first << "," << cell.second;
            ASSERT_TRUE(open(cell.first, cell.second)) << cell.first << "," << cell.second;
            at = cell;
        }
        EXPECT_EQ(at, std::make_pair(gx, gy));
    }
    EXPECT_GT(found, 50) << "too few routes to say much";
}

TEST(CPathFindTest, StraightWalkTestsBothSidesOfTheLine)
{
    // Blocked cells at (5, 3) and (5, 1); walks along row 2 (and along column 2 of the turned map).
    const auto rows = MakeGridMap({"..........", ".....#....", "..........", ".....#....", ".........."});
    const auto columns = MakeGridMap({".....", ".....", ".....", ".....", ".....", ".#.#.", ".....", ".....", ".....", "....."});
    struct Case
    {
        const char* mName;
        float mFrom[2];
        float mTo[2];
        bool mClear;
    };
    const Case alongX[] = {
        {"centre line: 240 units to either side stay in row 2", {1, 2}, {9, 2}, true},
        {"260 units off the cell edge: clear", {1, 2.25f}, {9, 2.25f}, true},
        {"the side point lands exactly on the half: rounds down, clear", {1, 2.26f}, {9, 2.26f}, true},
        {"a graze within 240 units of the blocked cell", {1, 2.3f}, {9, 2.3f}, false},
        {"a graze on the other side", {1, 1.7f}, {9, 1.7f}, false},
        {"a line ending before the blocked column", {1, 2.3f}, {4.4f, 2.3f}, true},
        {"under one sample: clear even into a blocked cell", {5.0f, 3.9f}, {5.0f, 3.0f + 0.81f}, true},
        {"a line leaving the map", {1, 2}, {-3, 2}, false},
        {"not a number", {1, 2}, {std::numeric_limits<float>::quiet_NaN(), 2}, false},
    };
    for (const Case& c : alongX)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(CPathFind::IsStraightWalkClear(*rows, c.mFrom, c.mTo, false), c.mClear);
        const float turnedFrom[2] = {c.mFrom[1], c.mFrom[0]};
        const float turnedTo[2] = {c.mTo[1], c.mTo[0]};
        EXPECT_EQ(CPathFind::IsStraightWalkClear(*columns, turnedFrom, turnedTo, false), c.mClear) << "turned";
    }
    // The record's form reads its float cells unrounded, for its movement class.
    const auto water = MakeGridMap({".....", "..~..", "....."});
    auto search = NewSearch(water.get(), 0, 1000, 4000, 1000, true, false);
    EXPECT_FALSE(CPathFind().IsStraightWalkClear(*search));
    search->mFlying = 1;
    EXPECT_TRUE(CPathFind().IsStraightWalkClear(*search));
    search->mFlying = 0;
    search->mStartCell[1] = search->mGoalCell[1] = 2.0f;
    EXPECT_TRUE(CPathFind().IsStraightWalkClear(*search));
}

TEST(CPathFindTest, SmoothingKeepsTheCornersAWalkNeeds)
{
    struct Case
    {
        const char* mName;
        std::vector<std::string_view> mMap;
        float mStart[2];
        float mGoal[2];
        Points mSmoothed;
    };
    const Case cases[] = {
        {"same cell: the start point then the goal point", {"...", "...", "..."}, {1000, 1000}, {1200, 900},
         {{1000, 1000}, {1200, 900}}},
        {"a clear corridor collapses to one leg", {"#######", "#.....#", "#######"}, {1000, 1000}, {5000, 1200},
         {{1000, 1000}, {5000, 1200}}},
        // The last leg would graze the wall below row 1: the path ends at its last anchor, the goal
        // cell's centre, without the goal point.
        {"a blocked last leg ends at its anchor", {"#######", "#.....#", "#######"}, {1000, 1000}, {5000, 1300},
         {{1000, 1000}, {5000, 1000}}},
        // The diagonal from (1, 1) to (3, 2) clips (2, 2): the corner (3, 1) becomes an anchor.
        {"a bend keeps its corner", {"#####", "#...#", "###.#", "###.#", "#####"}, {1000, 1000}, {3000, 3000},
         {{1000, 1000}, {3000, 1000}, {3000, 3000}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const auto map = MakeGridMap(c.mMap);
        auto search = NewSearch(map.get(), c.mStart[0], c.mStart[1], c.mGoal[0], c.mGoal[1], true);
        ASSERT_EQ(CPathFind().Solve(*search), kPathFound);
        EXPECT_EQ(PointsOf(*search), c.mSmoothed);
    }
}

TEST(CPathFindTest, RecordsWithoutAMapOrAlreadyAnsweredAreHandledSafely)
{
    // No map: the caller's error is logged and the search answers "no path".
    auto orphan = NewSearch(nullptr, 0, 0, 1000, 0, false);
    CPathFind finder;
    EXPECT_EQ(finder.Step(*orphan), kPathNone);
    EXPECT_FALSE(finder.IsStraightWalkClear(*orphan));
    EXPECT_NE(LogText().find("ASRT: 'vars->map', source/ai/CPathFind line "), std::string::npos) << LogText();

    // A record that has answered answers again without touching its points.
    const auto map = MakeGridMap({"....."});
    auto search = NewSearch(map.get(), 0, 0, 4000, 0, false);
    ASSERT_EQ(finder.Solve(*search), kPathFound);
    const Points points = PointsOf(*search);
    const int steps = search->mSteps;
    EXPECT_EQ(finder.Step(*search), kPathFound);
    EXPECT_EQ(PointsOf(*search), points);
    EXPECT_EQ(search->mSteps, steps);

    // Reset readies the same record for the next search.
    search->Reset();
    EXPECT_EQ(search->mMap, nullptr);
    EXPECT_EQ(search->mPointCount, 0);
    search->mMap = map.get();
    const float start[2] = {4000, 0};
    const float goal[2] = {0, 0};
    finder.InitSearch(*search, start, goal);
    search->mNoSmoothing = 1;
    ASSERT_EQ(finder.Solve(*search), kPathFound);
    EXPECT_EQ(RouteCells(*search), (Cells{{3, 0}, {2, 0}, {1, 0}, {0, 0}}));

    // A cancelled search fails at its next step.
    GridSearch engine;
    engine.Start(*map, false, 0, 0, 4, 0);
    engine.Cancel();
    EXPECT_EQ(engine.Step(), GridSearchStatus::kFailed);
    EXPECT_EQ(engine.GetSolutionStart(), nullptr);
}

TEST(CPathFindTest, SmoothingRefusesAPointCountOutsideTheRecord)
{
    const auto map = MakeGridMap({"..."});
    auto search = NewSearch(map.get(), 0, 0, 2000, 0, true);
    for (const int count : {-1, PathSearch::kMaxPoints})
    {
        search->mPointCount = count;
        CPathFind().SmoothPath(*search);
        EXPECT_EQ(search->mPointCount, count);
    }
    EXPECT_NE(LogText().find("path points cannot be smoothed"), std::string::npos);
}
} // namespace
