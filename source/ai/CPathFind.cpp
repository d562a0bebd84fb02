/*
 * Finds walking and flying routes over the map's cells with a best-first grid search that can be
 * spread over many calls. A PathSearch record carries one request: its map and flags must be set
 * and InitSearch called before the first Step, which starts the record's own GridSearch. Each Step
 * expands at most one cell; when the goal is reached, the linked cells are turned into world
 * points, the engine's nodes are released and the points are smoothed. Solve runs the same steps
 * in one go under a step limit. Points are in world units, 1000 to a cell, with cell n centred on
 * n * 1000.
 */
#include "source/ai/CPathFind.h"

#include "corvalib/Debug/WLog.h"
#include "source/sharedNetwork/CMap.h"

#include <algorithm>
#include <cmath>

CPathFind* gPathFind = nullptr;

namespace
{
constexpr const char* kSourceName = "source/ai/CPathFind";
constexpr size_t kChunkNodes = 512;
constexpr size_t kFirstIndexSize = 512; // a power of two
// Half a troop's width to either side of a walked line, in world units.
constexpr float kWalkHalfWidth = 240.0f;
// Samples per cell along a walked line.
constexpr float kWalkSamplesPerCell = 5.0f;

uint64_t CellKey(int32_t x, int32_t y)
{
    // Both halves go through uint32_t first, so a negative y cannot spread its sign bits into x's
    // half: (1, -1) gives 0x00000001FFFFFFFF.
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

bool IsTerminal(GridSearchStatus status)
{
    return status == GridSearchStatus::kSucceeded || status == GridSearchStatus::kFailed;
}
} // namespace

float PathCellCost(const CMap& map, int32_t x, int32_t y, bool flying)
{
    // Cells off the map cost as much as a wall, which keeps the search inside the grid without a
    // separate bounds test in Expand.
    if (x < 0 || y < 0 || x >= map.GetSizeX() || y >= map.GetSizeY())
        return kPathWallCost;
    return IsCellBlocked(map, x, y, flying) ? kPathWallCost : 1.0f;
}

bool IsCellBlocked(const CMap& map, int32_t x, int32_t y, bool flying)
{
    const MapCell* cell = map.GetCell(x, y);
    // A missing cell counts as blocked for walkers and flyers alike.
    if (cell == nullptr)
        return true;
    return (cell->mFlags & (flying ? kMapBlockedFlying : kMapBlockedGround)) != 0;
}

// --- the engine ---

void GridSearch::Reset()
{
    ReleaseAll();
    mStatus = GridSearchStatus::kNotStarted;
    mSteps = 0;
    mCancelled = false;
    mMap = nullptr;
    mFlying = false;
    mGoalNode = GridNode{};
}

// Keeps a pointer to the map, which must therefore outlive the search. The start cell is not
// tested for walls, so a search may begin on a blocked cell and leave it.
void GridSearch::Start(const CMap& map, bool flying, int32_t startX, int32_t startY, int32_t goalX,
                       int32_t goalY)
{
    Reset();
    mMap = &map;
    mFlying = flying;
    mGoalNode.mX = goalX;
    mGoalNode.mY = goalY;
    mStartNode = NewNode(startX, startY);
    mStartNode->mG = 0.0f;
    mStartNode->mH = Estimate(startX, startY);
    mStartNode->mF = mStartNode->mG + mStartNode->mH;
    HeapPush(mStartNode);
    IndexPut(mStartNode);
    mStatus = GridSearchStatus::kSearching;
}

// Handles one open node per call. A blocked goal is never added as a successor, so unless the
// start is already the goal, such a search goes on until the open list is empty and then fails.
GridSearchStatus GridSearch::Step()
{
    if (mStatus != GridSearchStatus::kSearching)
        return mStatus;
    if (mOpen.empty() || mCancelled)
    {
        ReleaseAll();
        mStatus = GridSearchStatus::kFailed;
        return mStatus;
    }
    ++mSteps;
    GridNode* node = HeapPop();
    if (node->mX == mGoalNode.mX && node->mY == mGoalNode.mY)
    {
        LinkSolution(node);
        mStatus = GridSearchStatus::kSucceeded;
        return mStatus;
    }
    Expand(node);
    mClosed.push_back(node);
    return mStatus;
}

std::vector<const GridNode*> GridSearch::GetOpenList() const
{
    std::vector<const GridNode*> nodes;
    for (const OpenEntry& entry : mOpen)
        nodes.push_back(entry.mNode);
    return nodes;
}

// Null after ReleaseSolution too, because that clears mStartNode but leaves the status at
// succeeded. CPathFind::Step uses this pair to recognise a search it has already answered.
const GridNode* GridSearch::GetSolutionStart() const
{
    return mStatus == GridSearchStatus::kSucceeded ? mStartNode : nullptr;
}

void GridSearch::ReleaseSolution()
{
    ReleaseAll();
}

float GridSearch::Estimate(int32_t x, int32_t y) const
{
    const float dx = static_cast<float>(x) - static_cast<float>(mGoalNode.mX);
    const float dy = static_cast<float>(y) - static_cast<float>(mGoalNode.mY);
    // The squared distance, without a root: 3 cells across and 4 down give 25, although 7 steps
    // may be enough. As it can exceed the real cost, the search pulls hard towards the goal and
    // the route need not be the shortest.
    return dx * dx + dy * dy;
}

void GridSearch::Expand(GridNode* node)
{
    const int32_t x = node->mX;
    const int32_t y = node->mY;
    // Four neighbours only; routes have no diagonal steps until smoothing cuts corners.
    const int32_t next[4][2] = {{x - 1, y}, {x, y - 1}, {x + 1, y}, {x, y + 1}};
    int32_t successors[4][2];
    int count = 0;
    for (const auto& cell : next)
    {
        if (PathCellCost(*mMap, cell[0], cell[1], mFlying) >= kPathWallCost)
            continue;
        if (node->mParent != nullptr && node->mParent->mX == cell[0] && node->mParent->mY == cell[1])
            continue;
        successors[count][0] = cell[0];
        successors[count][1] = cell[1];
        ++count;
    }
    // Leaving the expanded cell pays its own cost.
    const float g = node->mG + PathCellCost(*mMap, x, y, mFlying);
    for (int i = 0; i < count; ++i)
    {
        GridNode* old = IndexFind(successors[i][0], successors[i][1]);
        // A cell already reached at the same or a lower cost keeps its node, whether open or
        // closed.
        if (old != nullptr && old->mG <= g)
            continue;
        GridNode* added = NewNode(successors[i][0], successors[i][1]);
        added->mParent = node;
        added->mG = g;
        added->mH = Estimate(added->mX, added->mY);
        added->mF = added->mG + added->mH;
        if (old != nullptr)
            Replace(old);
        HeapPush(added);
        IndexPut(added);
    }
}

void GridSearch::Replace(GridNode* old)
{
    const auto inClosed = std::find(mClosed.begin(), mClosed.end(), old);
    if (inClosed != mClosed.end())
    {
        mClosed.erase(inClosed);
        ReleaseNode(old);
        return;
    }
    const auto inOpen =
        std::find_if(mOpen.begin(), mOpen.end(), [old](const OpenEntry& entry) { return entry.mNode == old; });
    if (inOpen != mOpen.end())
    {
        mOpen.erase(inOpen);
        ReleaseNode(old);
        // Erasing from the middle shifts the later entries to other parents, so the heap order has
        // to be built again.
        HeapRebuild();
    }
}

// Puts mGoalNode in place of the node that reached the goal, then walks the parent links back to
// set the child links the route is read by. If the start is the goal, there is no parent, the
// start keeps a null child and the route has no cells.
void GridSearch::LinkSolution(GridNode* reached)
{
    mGoalNode.mParent = reached->mParent;
    mGoalNode.mG = reached->mG;
    mGoalNode.mChild = nullptr;
    if (reached != mStartNode)
        ReleaseNode(reached);
    for (GridNode* node = &mGoalNode; node->mParent != nullptr; node = node->mParent)
        node->mParent->mChild = node;
    // The other nodes stay in the pool until the solution is released; no list refers to them.
    mOpen.clear();
    mClosed.clear();
}

// --- the open list's heap ---

void GridSearch::HeapPush(GridNode* node)
{
    mOpen.push_back(OpenEntry{node->mF, node});
    HeapRise(mOpen.size() - 1, 0, mOpen.back());
}

GridNode* GridSearch::HeapPop()
{
    GridNode* top = mOpen.front().mNode;
    const OpenEntry last = mOpen.back();
    mOpen.pop_back();
    // With one entry left, the popped top was also the last, and there is no hole to fill.
    if (!mOpen.empty())
        HeapSiftDown(0, 0, mOpen.size(), last);
    return top;
}

void GridSearch::HeapRebuild()
{
    const size_t count = mOpen.size();
    if (count < 2)
        return;
    // Runs from the last entry with a child back to the root, so both subtrees are in order before
    // their parent is sifted. Five entries give parents 1 and 0.
    for (size_t parent = count / 2; parent-- > 0;)
        HeapSiftDown(parent, parent, count, mOpen[parent]);
}

// The value is passed by copy because the moves overwrite the slot it came from. top stops the
// rise at the subtree's root: during a rebuild, the entries above it are not in order yet.
void GridSearch::HeapSiftDown(size_t hole, size_t top, size_t count, OpenEntry value)
{
    // The hole goes all the way to a leaf before the value is placed and rises.
    for (size_t child = 2 * hole + 1; child < count; child = 2 * hole + 1)
    {
        if (child + 1 < count && !(mOpen[child].mF < mOpen[child + 1].mF))
            ++child;
        mOpen[hole] = mOpen[child];
        hole = child;
    }
    HeapRise(hole, top, value);
}

void GridSearch::HeapRise(size_t hole, size_t top, OpenEntry value)
{
    while (hole > top)
    {
        const size_t parent = (hole - 1) / 2;
        // Strictly less, so an entry stops below a parent of equal cost.
        if (!(value.mF < mOpen[parent].mF))
            break;
        mOpen[hole] = mOpen[parent];
        hole = parent;
    }
    mOpen[hole] = value;
}

// --- node storage and the cell index ---

GridNode* GridSearch::NewNode(int32_t x, int32_t y)
{
    GridNode* node;
    if (!mFreeNodes.empty())
    {
        node = mFreeNodes.back();
        mFreeNodes.pop_back();
    }
    else
    {
        const size_t chunk = mNodesUsed / kChunkNodes;
        if (chunk == mChunks.size())
            mChunks.emplace_back(kChunkNodes);
        node = &mChunks[chunk][mNodesUsed % kChunkNodes];
        ++mNodesUsed;
    }
    *node = GridNode{};
    node->mX = x;
    node->mY = y;
    return node;
}

void GridSearch::ReleaseNode(GridNode* node)
{
    mFreeNodes.push_back(node);
}

// Keeps the chunks for the next search and only restarts their count. The free list must be
// emptied along with it, or the same node could be handed out twice. Old index keys may stay,
// since a null node alone marks a slot as empty.
void GridSearch::ReleaseAll()
{
    mOpen.clear();
    mClosed.clear();
    mFreeNodes.clear();
    mNodesUsed = 0;
    mStartNode = nullptr;
    std::fill(mIndexNodes.begin(), mIndexNodes.end(), nullptr);
    mIndexCount = 0;
}

// Returns the slot holding the cell, or the empty slot where it belongs. The mask needs a
// power-of-two size, and the probing ends only because IndexPut keeps at least half the slots
// empty.
size_t GridSearch::IndexSlot(int32_t x, int32_t y) const
{
    const size_t mask = mIndexKeys.size() - 1;
    const uint64_t key = CellKey(x, y);
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    while (mIndexNodes[slot] != nullptr && mIndexKeys[slot] != key)
        slot = (slot + 1) & mask;
    return slot;
}

GridNode* GridSearch::IndexFind(int32_t x, int32_t y) const
{
    if (mIndexKeys.empty())
        return nullptr;
    return mIndexNodes[IndexSlot(x, y)];
}

void GridSearch::IndexPut(GridNode* node)
{
    // Grows before the table is more than half full: 512 slots hold 256 cells, and the next put
    // doubles them. A table of size 0 gets its first slots here as well.
    if ((mIndexCount + 1) * 2 > mIndexKeys.size())
        IndexGrow();
    const size_t slot = IndexSlot(node->mX, node->mY);
    // Only a new cell raises the count; a better node for a known cell overwrites the old pointer
    // in the same slot.
    if (mIndexNodes[slot] == nullptr)
        ++mIndexCount;
    mIndexKeys[slot] = CellKey(node->mX, node->mY);
    mIndexNodes[slot] = node;
}

void GridSearch::IndexGrow()
{
    std::vector<uint64_t> keys = std::move(mIndexKeys);
    std::vector<GridNode*> nodes = std::move(mIndexNodes);
    const size_t size = keys.empty() ? kFirstIndexSize : keys.size() * 2;
    mIndexKeys.assign(size, 0);
    mIndexNodes.assign(size, nullptr);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i] == nullptr)
            continue;
        // The wider mask moves cells to other slots, so each one is looked up again instead of
        // copied across. The count of cells stays the same.
        const size_t slot = IndexSlot(nodes[i]->mX, nodes[i]->mY);
        mIndexKeys[slot] = keys[i];
        mIndexNodes[slot] = nodes[i];
    }
}

// --- the search record ---

void PathSearch::Reset()
{
    mMap = nullptr;
    mState = 0;
    std::fill(std::begin(mStartCell), std::end(mStartCell), 0.0f);
    std::fill(std::begin(mGoalCell), std::end(mGoalCell), 0.0f);
    std::fill(std::begin(mGoalPoint), std::end(mGoalPoint), 0.0f);
    std::fill(std::begin(mStartPoint), std::end(mStartPoint), 0.0f);
    mSteps = 0;
    mEngine.Reset();
    std::fill(std::begin(mStartCellIndex), std::end(mStartCellIndex), 0);
    std::fill(std::begin(mGoalCellIndex), std::end(mGoalCellIndex), 0);
    mPointCount = 0;
    mSpare = 0;
    for (auto& point : mPoints)
        point[0] = point[1] = 0.0f;
    mFlying = 0;
    mNoSmoothing = 0;
}

// --- the path finder ---

void CPathFind::InitSearch(PathSearch& search, const float* startPoint, const float* goalPoint) const
{
    // State 0 makes the next Step restart the engine, which drops whatever an earlier search left
    // there. The map and the flags are left as the caller set them.
    search.mState = 0;
    search.mPointCount = 0;
    search.mSteps = 0;
    search.mStartPoint[0] = startPoint[0];
    search.mStartPoint[1] = startPoint[1];
    search.mGoalPoint[0] = goalPoint[0];
    search.mGoalPoint[1] = goalPoint[1];
    ToCell(startPoint, search.mStartCellIndex);
    ToCell(goalPoint, search.mGoalCellIndex);
    for (int i = 0; i < 2; ++i)
    {
        search.mStartCell[i] = static_cast<float>(search.mStartCellIndex[i]);
        search.mGoalCell[i] = static_cast<float>(search.mGoalCellIndex[i]);
    }
}

int CPathFind::Step(PathSearch& search) const
{
    if (search.mMap == nullptr)
    {
        LogAssertFailure("vars->map", kSourceName, __LINE__);
        return kPathNone;
    }
    GridSearch& engine = search.mEngine;
    if (search.mState == 0)
    {
        engine.Start(*search.mMap, search.mFlying != 0, search.mStartCellIndex[0], search.mStartCellIndex[1],
                     search.mGoalCellIndex[0], search.mGoalCellIndex[1]);
        search.mState = 1;
    }
    else if (IsTerminal(engine.GetStatus()) && engine.GetSolutionStart() == nullptr)
    {
        // Already answered: the route was written (or there was none).
        return engine.GetStatus() == GridSearchStatus::kSucceeded ? kPathFound : kPathNone;
    }

    ++search.mSteps;
    switch (engine.Step())
    {
    case GridSearchStatus::kSucceeded:
        return WriteRoute(search);
    case GridSearchStatus::kFailed:
        return kPathNone;
    case GridSearchStatus::kOutOfMemory:
        LogAssertFailure("0", kSourceName, __LINE__);
        return kPathPending;
    default:
        return kPathPending;
    }
}

// Writes the centre of each cell after the start, then the exact goal point. From cell (0, 0) to
// (2, 0) that is 1000, 2000 and the goal: 3 points, and 4 once smoothing adds the start, which
// matches cells + 2.
int CPathFind::WriteRoute(PathSearch& search) const
{
    GridSearch& engine = search.mEngine;
    const GridNode* start = engine.GetSolutionStart();
    int cells = 0;
    for (const GridNode* node = start->mChild; node != nullptr; node = node->mChild)
        ++cells;
    // Smoothing adds the start point: the route with its goal point leaves room for it.
    if (cells + 2 > PathSearch::kMaxPoints)
    {
        LogMessage("CPathFind: a route of %d cells does not fit the %d path points\n", cells,
                   PathSearch::kMaxPoints);
        engine.ReleaseSolution();
        search.mPointCount = 0;
        return kPathNone;
    }
    int count = 0;
    for (const GridNode* node = start->mChild; node != nullptr; node = node->mChild)
    {
        search.mPoints[count][0] = static_cast<float>(node->mX) * 1000.0f;
        search.mPoints[count][1] = static_cast<float>(node->mY) * 1000.0f;
        ++count;
    }
    search.mPoints[count][0] = search.mGoalPoint[0];
    search.mPoints[count][1] = search.mGoalPoint[1];
    search.mPointCount = count + 1;
    // The nodes are released only after the loop above has copied their cells, since the release
    // lets the next search reuse them.
    engine.ReleaseSolution();
    if (search.mNoSmoothing == 0)
        SmoothPath(search);
    return kPathFound;
}

int CPathFind::Solve(PathSearch& search, int maxSteps) const
{
    for (;;)
    {
        const int result = Step(search);
        // Checked before the result, so an answer that arrives on a step past the limit is dropped
        // along with its points. The count runs from InitSearch and includes steps taken before
        // this call.
        if (search.mSteps > maxSteps)
        {
            search.mPointCount = 0;
            return kPathNone;
        }
        if (result != kPathPending)
            return result;
    }
}

int32_t CPathFind::ToCell(float worldCoordinate)
{
    // Exact in double for every float, so a half stays a half.
    const double cells = static_cast<double>(worldCoordinate) / 1000.0;
    // Clamped before the cast, because converting a value outside int32_t's range is undefined.
    // The negated test also catches NaN, which comes out as kFarCell.
    if (!(cells > -kFarCell && cells < kFarCell))
        return cells < 0.0 ? -kFarCell : kFarCell;
    // Rounds to the nearest cell, halves downwards: 1500 gives cell 1, 1501 gives cell 2 and -500
    // gives cell -1.
    return static_cast<int32_t>(std::ceil(cells - 0.5));
}

void CPathFind::ToCell(const float* worldPoint, int32_t* outCell)
{
    outCell[0] = ToCell(worldPoint[0]);
    outCell[1] = ToCell(worldPoint[1]);
}

bool CPathFind::IsStraightWalkClear(const PathSearch& search) const
{
    if (search.mMap == nullptr)
    {
        LogAssertFailure("vars->map", kSourceName, __LINE__);
        return false;
    }
    return IsStraightWalkClear(*search.mMap, search.mStartCell, search.mGoalCell, search.mFlying != 0);
}

// Samples the line five times per cell along its longer axis and tests a point 240 units to either
// side, across that axis. From (0, 0) to (2, 1) there are 10 samples, moving 0.2 in x and 0.1 in
// y, each tested at y plus and minus 240.
bool CPathFind::IsStraightWalkClear(const CMap& map, const float* fromCell, const float* toCell, bool flying)
{
    const float dx = toCell[0] - fromCell[0];
    const float dy = toCell[1] - fromCell[1];
    // toCell needs no test of its own: with a finite start, a bad target shows up in dx or dy.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(fromCell[0]) || !std::isfinite(fromCell[1]))
        return false;
    const bool alongX = std::fabs(dx) > std::fabs(dy);
    const float length = alongX ? std::fabs(dx) : std::fabs(dy);
    // A sample off the map blocks the walk, so a longer count than the grid holds never runs out.
    const double wanted = std::floor(static_cast<double>(kWalkSamplesPerCell) * length);
    const int samples = static_cast<int>(std::min(wanted, 16.0 * MAX_MAP_SIZE * kWalkSamplesPerCell));
    // Less than a fifth of a cell counts as clear without looking at the map.
    if (samples < 1)
        return true;
    const float step = 1.0f / kWalkSamplesPerCell;
    const float stepX = alongX ? std::copysign(step, dx) : dx / static_cast<float>(samples);
    const float stepY = alongX ? dy / static_cast<float>(samples) : std::copysign(step, dy);
    const float sideX = alongX ? 0.0f : kWalkHalfWidth;
    const float sideY = alongX ? kWalkHalfWidth : 0.0f;
    float x = fromCell[0];
    float y = fromCell[1];
    for (int i = 0; i < samples; ++i)
    {
        x += stepX;
        y += stepY;
        const float wx = x * 1000.0f;
        const float wy = y * 1000.0f;
        // At y = 300 the two sides are 540 and 60, in cells 1 and 0, so a wall in either one
        // blocks the walk.
        if (IsCellBlocked(map, ToCell(wx + sideX), ToCell(wy + sideY), flying)
            || IsCellBlocked(map, ToCell(wx - sideX), ToCell(wy - sideY), flying))
            return false;
    }
    return true;
}

// Drops points that can be walked past in a straight line. With start S and points A, B and G, if
// S to A is clear, S to B is blocked and A to G is clear, the path becomes S, A, G.
void CPathFind::SmoothPath(PathSearch& search) const
{
    if (search.mMap == nullptr)
    {
        LogAssertFailure("vars->map", kSourceName, __LINE__);
        return;
    }
    const int count = search.mPointCount;
    // Every input point may become an anchor after the start point.
    if (count < 0 || count + 1 > PathSearch::kMaxPoints)
    {
        LogMessage("CPathFind: %d path points cannot be smoothed\n", count);
        return;
    }
    float input[PathSearch::kMaxPoints][2];
    // The output overwrites mPoints from its first entry, so the points still to be read must be
    // copied out first.
    std::copy(&search.mPoints[0][0], &search.mPoints[0][0] + 2 * count, &input[0][0]);
    int out = 0;
    const auto append = [&](const float* point) {
        search.mPoints[out][0] = point[0];
        search.mPoints[out][1] = point[1];
        ++out;
    };
    append(search.mStartPoint);
    const bool flying = search.mFlying != 0;
    // The anchor is always the last point written out; the input is read from the copy.
    for (int i = 0; i < count; ++i)
    {
        // The walk test takes cells, while the points are in world units.
        const float anchor[2] = {search.mPoints[out - 1][0] * 0.001f, search.mPoints[out - 1][1] * 0.001f};
        const float target[2] = {input[i][0] * 0.001f, input[i][1] * 0.001f};
        const bool clear = IsStraightWalkClear(*search.mMap, anchor, target, flying);
        if (!clear)
        {
            // If the very first point is blocked, there is no earlier one to turn at, and the
            // start stays the anchor.
            if (i > 0)
                append(input[i - 1]);
        }
        else if (i == count - 1)
        {
            // Also when the route is the goal point alone: start and goal make the path.
            append(input[i]);
        }
    }
    // Each pass appends at most one point, so the result never exceeds the count + 1 checked at
    // the top. With no input points, the start point alone remains.
    search.mPointCount = out;
}

int CPathFind::GetMapWidth(const CMap& map)
{
    return map.GetSizeX();
}

int CPathFind::GetMapHeight(const CMap& map)
{
    return map.GetSizeY();
}
