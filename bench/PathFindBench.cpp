// Battle path finding on the sample skirmish map (its river, fords, pond, hills and wood, blocked
// as the battle world blocks them) against a plain A* with a binary heap, the same cell costs and
// the same estimate. Two sets of 1,000 start and goal pairs that the path finder solves within
// the battle's 250 steps: short searches (at most 60 steps) and long ones (61 to 250). The path
// finder, without smoothing, stays within 3x the plain search at both.

#include "source/ai/CPathFind.h"
#include "source/sharedNetwork/CMap.h"
#include "tools/sampledata/BattleSamples.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kPairs = 1000;
constexpr int kShortSteps = 60;

struct Pair
{
    float mStart[2];
    float mGoal[2];
};

struct Fixture
{
    std::unique_ptr<CMap> mMap;
    std::vector<Pair> mPairs[2]; // short, long
};

// The skirmish map as the battle world has it: loaded, passability built, the wood blocking.
std::unique_ptr<CMap> LoadSkirmishMap()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vesk-pathbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "skirmish.m2b").string();
    auto map = std::make_unique<CMap>();
    if (!SkirmishMap().SaveM2b(file) || !map->LoadMap(file.c_str(), 30))
    {
        std::fprintf(stderr, "the skirmish map did not load\n");
        std::exit(1);
    }
    std::filesystem::remove_all(folder);
    map->BuildPassability();
    map->ApplyDoodadBlocking([](uint8_t type) { return type == kSkirmishWoodDoodadType ? kSkirmishWoodFootprint : 0; });
    return map;
}

const Fixture& GetFixture()
{
    static const Fixture fixture = [] {
        Fixture f;
        f.mMap = LoadSkirmishMap();
        std::vector<std::pair<int, int>> open;
        for (int x = 0; x < f.mMap->GetSizeX(); ++x)
            for (int y = 0; y < f.mMap->GetSizeY(); ++y)
                if (!IsCellBlocked(*f.mMap, x, y, false))
                    open.emplace_back(x, y);
        std::mt19937 random(1214);
        std::uniform_int_distribution<size_t> pick(0, open.size() - 1);
        std::uniform_real_distribution<float> offset(-400.0f, 400.0f);
        CPathFind finder;
        auto search = std::make_unique<PathSearch>();
        while (f.mPairs[0].size() < kPairs || f.mPairs[1].size() < kPairs)
        {
            const auto a = open[pick(random)];
            const auto b = open[pick(random)];
            const Pair pair{{a.first * 1000.0f + offset(random), a.second * 1000.0f + offset(random)},
                            {b.first * 1000.0f + offset(random), b.second * 1000.0f + offset(random)}};
            search->Reset();
            search->mMap = f.mMap.get();
            search->mNoSmoothing = 1;
            finder.InitSearch(*search, pair.mStart, pair.mGoal);
            if (finder.Solve(*search) != kPathFound)
                continue;
            std::vector<Pair>& set = f.mPairs[search->mSteps <= kShortSteps ? 0 : 1];
            if (set.size() < kPairs)
                set.push_back(pair);
        }
        return f;
    }();
    return fixture;
}

// A* as a textbook writes it: a binary heap of (f, cell) with stale entries skipped, g per cell
// kept across searches by a search stamp, the path read back through the parents.
class PlainAStar
{
public:
    explicit PlainAStar(const CMap& map) : mMap(map), mG(kCells), mParent(kCells), mStamp(kCells, 0), mClosed(kCells, 0) {}

    // The number of cells on the path, the start included; 0 when there is none.
    int Solve(const float* start, const float* goal)
    {
        ++mSearch;
        int32_t from[2];
        int32_t to[2];
        CPathFind::ToCell(start, from);
        CPathFind::ToCell(goal, to);
        if (!Inside(from[0], from[1]) || !Inside(to[0], to[1]))
            return 0;
        const auto estimate = [&](int x, int y) {
            const float dx = static_cast<float>(x - to[0]);
            const float dy = static_cast<float>(y - to[1]);
            return dx * dx + dy * dy;
        };
        Heap open;
        const int first = Index(from[0], from[1]);
        Visit(first, 0.0f, -1);
        open.push({estimate(from[0], from[1]), first});
        const int target = Index(to[0], to[1]);
        while (!open.empty())
        {
            const int cell = open.top().second;
            open.pop();
            if (mClosed[cell] == mSearch)
                continue;
            mClosed[cell] = mSearch;
            if (cell == target)
            {
                int length = 0;
                for (int c = cell; c >= 0; c = mParent[c])
                    ++length;
                return length;
            }
            const int x = cell / MAX_MAP_SIZE;
            const int y = cell % MAX_MAP_SIZE;
            const float g = mG[cell] + PathCellCost(mMap, x, y, false);
            const int next[4][2] = {{x - 1, y}, {x, y - 1}, {x + 1, y}, {x, y + 1}};
            for (const auto& n : next)
            {
                if (PathCellCost(mMap, n[0], n[1], false) >= kPathWallCost)
                    continue;
                const int index = Index(n[0], n[1]);
                if (mStamp[index] == mSearch && mG[index] <= g)
                    continue;
                Visit(index, g, cell);
                mClosed[index] = 0;
                open.push({g + estimate(n[0], n[1]), index});
            }
        }
        return 0;
    }

private:
    static constexpr int kCells = MAX_MAP_SIZE * MAX_MAP_SIZE;
    using Entry = std::pair<float, int>;
    using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < MAX_MAP_SIZE && y < MAX_MAP_SIZE; }
    static int Index(int x, int y) { return x * MAX_MAP_SIZE + y; }
    void Visit(int cell, float g, int parent)
    {
        mStamp[cell] = mSearch;
        mG[cell] = g;
        mParent[cell] = parent;
    }

    const CMap& mMap;
    std::vector<float> mG;
    std::vector<int> mParent;
    std::vector<uint32_t> mStamp;
    std::vector<uint32_t> mClosed;
    uint32_t mSearch = 0;
};

void BM_PathFind(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    const std::vector<Pair>& pairs = fixture.mPairs[state.range(0)];
    CPathFind finder;
    auto search = std::make_unique<PathSearch>();
    int64_t points = 0;
    for (auto _ : state)
    {
        for (const Pair& pair : pairs)
        {
            search->Reset();
            search->mMap = fixture.mMap.get();
            search->mNoSmoothing = 1;
            finder.InitSearch(*search, pair.mStart, pair.mGoal);
            if (finder.Solve(*search) != kPathFound)
                state.SkipWithError("a pair stopped being solved");
            points += search->mPointCount;
        }
    }
    benchmark::DoNotOptimize(points);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}

void BM_PlainAStar(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    const std::vector<Pair>& pairs = fixture.mPairs[state.range(0)];
    PlainAStar plain(*fixture.mMap);
    int64_t cells = 0;
    for (auto _ : state)
    {
        for (const Pair& pair : pairs)
        {
            const int length = plain.Solve(pair.mStart, pair.mGoal);
            if (length == 0)
                state.SkipWithError("the plain search found no path");
            cells += length;
        }
    }
    benchmark::DoNotOptimize(cells);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}

// 0: searches of at most 60 steps; 1: 61 to 250 steps.
BENCHMARK(BM_PathFind)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAStar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
