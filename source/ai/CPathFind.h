#pragma once
// Grid path finding for battle units: an A* search over the battle map's cells (4-connected,
// a bounded number of expansions) whose route becomes a list of world points, then a
// straight-line smoothing pass.
//
// Units: world points are in world units (1000 per cell, cell (x, y) centred on (1000x, 1000y));
// cell coordinates are map cell indexes. CPathFind holds no state: every search works on a
// caller-owned PathSearch, so searches never share memory. Main thread only.
//
// Costs: a cell outside the used size, a missing cell, or one whose blocking bit for the search's
// movement class is set costs 9 and is a wall (never entered); any other cell costs 1. Moving out
// of a cell pays that cell's cost, so a unit standing in a blocked cell pays 9 for its first step.
// The estimate is the squared cell distance to the goal (neither divided nor rooted).

#include <cstddef>
#include <cstdint>
#include <vector>

class CMap;

// One visited cell of a search.
struct GridNode
{
    GridNode* mParent = nullptr; // the cell the search came from; null for the start
    GridNode* mChild = nullptr;  // next cell of the solution; set only along the solution
    float mG = 0.0f;             // cost from the start
    float mH = 0.0f;             // estimate to the goal
    float mF = 0.0f;             // mG + mH, the heap key
    int32_t mX = 0;              // cell
    int32_t mY = 0;
};

enum class GridSearchStatus : int32_t
{
    kNotStarted = 0,
    kSearching = 1,
    kSucceeded = 2,
    kFailed = 3,
    kOutOfMemory = 4,
};

// The search engine of one PathSearch: the open list (a min-heap on mF with the exact push, pop
// and rebuild rules below, which decide ties), the closed list and the nodes. Nodes live in a
// pool owned by the engine; Reset releases them all and keeps the storage for the next search.
//
// Heap rules (children of index i at 2i + 1 and 2i + 2): a push rises while strictly below its
// parent; a pop takes the last element out, walks the hole from the root to a leaf taking the
// child with the smaller mF (the right one when equal), puts the taken element into the hole and
// lets it rise; a rebuild sifts down from the last parent to the root the same way.
class GridSearch
{
public:
    GridSearch() = default;
    GridSearch(const GridSearch&) = delete;
    GridSearch& operator=(const GridSearch&) = delete;

    // Releases every node; status kNotStarted, steps 0, cancel flag clear.
    void Reset();
    // Pushes the start node (g 0, h the estimate); status kSearching.
    // The map must outlive the search.
    void Start(const CMap& map, bool flying, int32_t startX, int32_t startY, int32_t goalX,
               int32_t goalY);
    // One expansion: kSearching while going on, kSucceeded with the solution linked from the start
    // node's child to the goal node, kFailed when the open list ran empty or the search was
    // cancelled. A finished search answers its status unchanged.
    GridSearchStatus Step();
    // Makes the next Step fail.
    void Cancel() { mCancelled = true; }

    GridSearchStatus GetStatus() const { return mStatus; }
    int32_t GetSteps() const { return mSteps; }
    // After success: the start node, whose mChild chain ends at the goal node. Null otherwise,
    // and after ReleaseSolution.
    const GridNode* GetSolutionStart() const;
    // Releases the solution's nodes once it has been read; the status stays kSucceeded.
    void ReleaseSolution();
    // The open list's nodes in heap order (for tests of the tie rules).
    std::vector<const GridNode*> GetOpenList() const;

private:
    GridNode* NewNode(int32_t x, int32_t y);
    void ReleaseNode(GridNode* node);
    void ReleaseAll();
    float Estimate(int32_t x, int32_t y) const;
    // The node of a cell in either list, or null.
    GridNode* IndexFind(int32_t x, int32_t y) const;
    // Records a node as its cell's node (replacing the one before).
    void IndexPut(GridNode* node);
    void IndexGrow();
    size_t IndexSlot(int32_t x, int32_t y) const;
    // A heap entry keeps its node's key beside it: a node's mF never changes while it is open.
    struct OpenEntry
    {
        float mF;
        GridNode* mNode;
    };
    void HeapPush(GridNode* node);
    GridNode* HeapPop();
    void HeapRebuild();
    void HeapSiftDown(size_t hole, size_t top, size_t count, OpenEntry value);
    void HeapRise(size_t hole, size_t top, OpenEntry value);
    void Expand(GridNode* node);
    void Replace(GridNode* old);
    void LinkSolution(GridNode* reached);

    std::vector<OpenEntry> mOpen;       // min-heap on mF
    std::vector<GridNode*> mClosed;
    GridSearchStatus mStatus = GridSearchStatus::kNotStarted;
    int32_t mSteps = 0;
    GridNode* mStartNode = nullptr;
    GridNode mGoalNode;                 // cell of the goal; parent and g copied on success
    bool mCancelled = false;
    const CMap* mMap = nullptr;
    bool mFlying = false;

    // Node storage: chunks that never move, and the released nodes ready for reuse.
    std::vector<std::vector<GridNode>> mChunks;
    size_t mNodesUsed = 0;              // nodes handed out of the chunks since the last release
    std::vector<GridNode*> mFreeNodes;
    // Cell → node of that cell in the open or closed list (open addressing; keys packed cells).
    std::vector<uint64_t> mIndexKeys;
    std::vector<GridNode*> mIndexNodes;
    size_t mIndexCount = 0;
};

// The search record: one per search, owned by the caller, reset (Reset) before each search.
struct PathSearch
{
    static constexpr int kMaxPoints = 256;

    // Everything zero, the engine's nodes released (its storage is kept).
    void Reset();

    const CMap* mMap = nullptr;     // the map searched; required by every operation
    int32_t mState = 0;             // 0 not started, 1 searching
    float mStartCell[2] = {};       // cells as floats; the straight-walk test reads these
    float mGoalCell[2] = {};
    float mGoalPoint[2] = {};       // exact destination, world units
    float mStartPoint[2] = {};      // world units
    int32_t mSteps = 0;             // search steps made
    GridSearch mEngine;
    int32_t mStartCellIndex[2] = {}; // the rounded cells the search runs between
    int32_t mGoalCellIndex[2] = {};
    int32_t mPointCount = 0;        // points written to mPoints
    int32_t mSpare = 0;
    float mPoints[kMaxPoints][2] = {}; // the result, world units
    uint8_t mFlying = 0;            // non-zero: flying class (cell bit 6), else ground (bit 7)
    uint8_t mNoSmoothing = 0;       // non-zero: the points stay as the search found them
};

// Results of CPathFind::Step.
enum PathStepResult : int
{
    kPathPending = 0,  // not finished (or a status that should not occur)
    kPathFound = 1,    // the points are written
    kPathNone = 2,     // no path: no points written
};

class CPathFind
{
public:
    // The step budget of a battle path: a search still going after this many steps fails.
    static constexpr int kMaxSearchSteps = 250;

    // Stores both world points and their ToCell cells (as floats and as integers); state, steps
    // and point count 0. The record's map and flying byte are set by the caller beforehand.
    void InitSearch(PathSearch& search, const float* startPoint, const float* goalPoint) const;
    // One search step (the first call also starts the search), adding 1 to mSteps. On success
    // writes the route: each cell after the start as (1000x, 1000y), then the exact goal point,
    // then smooths unless mNoSmoothing. Without a map: the assertion "vars->map" and kPathNone.
    // A record that already finished answers its result again without touching the points. A
    // route too long for the record (only possible past the battle's budget) is refused with a
    // log line as kPathNone.
    int Step(PathSearch& search) const;
    // The battle driver (the battle world's path request calls it on gPathFind after zeroing
    // the record, setting its map and flying byte and InitSearch): Step until it answers or
    // mSteps passes maxSteps. The budget is tested before each step's answer, so a step that
    // takes mSteps to maxSteps + 1 gives kPathNone even when it found the goal (the record then
    // holds no points). Returns kPathFound or kPathNone.
    int Solve(PathSearch& search, int maxSteps = kMaxSearchSteps) const;

    // World point → cell: x · 0.001 and y · 0.001 to the nearest whole number, an exact half
    // rounding down. A coordinate that is not a number or lies beyond kFarCell cells gives
    // kFarCell (or −kFarCell): far off every map, never an overflowing cast.
    static constexpr int32_t kFarCell = 1 << 20;
    static void ToCell(const float* worldPoint, int32_t* outCell);
    static int32_t ToCell(float worldCoordinate);

    // Whether a unit can walk the straight segment between the record's mStartCell and mGoalCell
    // (float cells, used unrounded): samples every 0.2 cells along the longer axis (the start
    // itself not sampled), each with two test points 240 world units to either side across that
    // axis; a test point in a missing or blocked cell blocks the walk. Under 0.2 cells: clear.
    // Without a map: the assertion "vars->map" and false.
    bool IsStraightWalkClear(const PathSearch& search) const;
    // The same test between two float cells, for callers without a record.
    static bool IsStraightWalkClear(const CMap& map, const float* fromCell, const float* toCell,
                                    bool flying);

    // Smooths the record's points in place. The start point is the first anchor; each point is
    // tested by a straight walk from the last anchor. A blocked walk makes the point before it
    // (when there is one) the next anchor, and the blocked point is not tested again; a clear
    // walk to the last point appends it. So the path keeps only the corners a walk needs, and
    // when the last leg to the goal is blocked it ends at its last anchor, without the goal.
    // A point count outside 0 .. kMaxPoints − 1 is refused with a log line.
    void SmoothPath(PathSearch& search) const;

    static int GetMapWidth(const CMap& map);
    static int GetMapHeight(const CMap& map);

private:
    // Writes the found route into the record and releases the solution.
    int WriteRoute(PathSearch& search) const;
};

// The cost of leaving cell (x, y): 9 (a wall) outside 0 .. size − 1, for a missing cell or one
// blocked for the class, else 1.
constexpr float kPathWallCost = 9.0f;
float PathCellCost(const CMap& map, int32_t x, int32_t y, bool flying);

// True when cell (x, y) is missing or blocked for the movement class.
bool IsCellBlocked(const CMap& map, int32_t x, int32_t y, bool flying);

// The battle's one path finder: created by the battle world's constructor, deleted (and nulled)
// by its Clear; null outside a battle.
extern CPathFind* gPathFind;
