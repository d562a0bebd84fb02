// The tree cull engine: its grid, frustum test, levels of detail and billboard buffers.

#include "source/speedtree/CSpeedTreeCullEngine.h"

#include "platform/treekit/CSpeedWind.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/speedtree/TreeTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Places trees by hand and checks how the engine sorts them into grid cells, culls the cells
// against a view, sets levels of detail and fills billboard buffers. A test sets the projection
// and distances where it needs them, calls Init once, then Look, which hands over a camera and
// culls. The trees stay in the test's own vector: the engine writes each level of detail back into
// it, so the vector must outlive the engine's use and must not grow after Init. All trees share
// the fixture's one model unless a test supplies another.
constexpr float kLargest = 3.4028235e38f;
// An inside-out box, with its minimum above its maximum. The first thing added replaces all six
// values, so nothing but the trees decides the result.
const float kEmptyBox[6] = {kLargest, kLargest, kLargest, -kLargest, -kLargest, -kLargest};
// A 4 x 4 grid of 1000-unit cells over (0, 0) .. (4000, 4000).
const float kGridBox[6] = {0, 0, 0, 4000, 4000, 1000};

class CSpeedTreeCullEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        STreeFileDesc desc = SmallTreeDesc();
        // The crown reaches about 80 units where most grids here have cells of 1000 or 2000, so a
        // tree stays within its cell unless a test puts it close to a border.
        desc.mTrunkHeight = 100.0f;
        desc.mCrownRadius = 80.0f;
        desc.mCrownHalfHeight = 60.0f;
        desc.mLeafSize = 20.0f;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test works with a model
        // that did not load.
        ASSERT_TRUE(mModel.Load(error, WriteTree("trees/tree.tree", desc), 4, 1, -1.0f, -1.0f)) << error;
        // The engine uses the key to find the model in its per-model tables, such as
        // mFirstOfModel[0]. A model still at -1 makes Init fail, so the key is set before any test
        // calls it.
        mModel.SetModelKey(0);
        mModel.SetupBillboards(0);
        // Tests that call SetProjection repeat these values, so the engine's numbers and this
        // matrix describe the same view.
        PerspectiveMatrix(40.0f, 1.0f, 1.0f, 20000.0f, mProjection);
    }

    SForestInstance Tree(float x, float y) const
    {
        SForestInstance instance;
        // This method is const but the instance holds a plain pointer, hence the cast. The
        // instance does not own the model, which lives as long as the fixture.
        instance.mModel = const_cast<CSpeedTreeWrapper*>(&mModel);
        instance.mPosition[0] = x;
        instance.mPosition[1] = y;
        instance.mCentreHeight = 80.0f;
        return instance;
    }

    // Sets the camera and culls every time, even for an unchanged view. The choice to skip a cull
    // is the forest's and is not involved here.
    void Look(CSpeedTreeCullEngine& engine, float ex, float ey, float ez, float tx, float ty, float tz)
    {
        const float eye[3] = {ex, ey, ez};
        const float target[3] = {tx, ty, tz};
        float modelview[16];
        LookAtMatrix(eye, target, modelview);
        engine.SetCamera(eye, modelview, mProjection);
        engine.Cull();
    }

    GlTestWindow mWindow{16, 16};
    CSpeedTreeWrapper mModel;
    float mProjection[16] = {};
    ScopedTreeKitState mKit;
};
} // namespace

// Each case breaks one condition and leaves the others valid: at least two rows and two columns,
// some instances, some models, a non-null array, and models whose key belongs to the forest. A
// refused engine must stay empty and still accept Cull.
TEST_F(CSpeedTreeCullEngineTest, InitRefusals)
{
    std::vector<SForestInstance> trees = {Tree(100, 100)};
    CSpeedTreeWrapper foreign; // key -1: not a model of this forest
    SForestInstance stray = Tree(1, 1);
    stray.mModel = &foreign;
    const struct
    {
        const char* name;
        SForestInstance* instances;
        int count;
        int models;
        int rows;
        int columns;
    } cases[] = {
        {"one row", trees.data(), 1, 1, 1, 4},
        {"one column", trees.data(), 1, 1, 4, 1},
        {"no instances", trees.data(), 0, 1, 4, 4},
        {"no models", trees.data(), 1, 0, 4, 4},
        {"null instances", nullptr, 1, 1, 4, 4},
        {"foreign model", &stray, 1, 1, 4, 4},
    };
    for (const auto& c : cases)
    {
        CSpeedTreeCullEngine engine;
        EXPECT_FALSE(engine.Init(c.instances, c.count, c.models, c.rows, c.columns, kGridBox)) << c.name;
        EXPECT_FALSE(engine.IsInitialised());
        engine.Cull(); // culls nothing, without cells
        EXPECT_TRUE(engine.GetVisibleCells().empty());
    }
    CSpeedTreeCullEngine engine;
    ASSERT_TRUE(engine.Init(trees.data(), 1, 1, 4, 4, kGridBox));
    // The arguments are the ones that just succeeded, so the refusal can come only from the
    // earlier Init.
    EXPECT_FALSE(engine.Init(trees.data(), 1, 1, 4, 4, kGridBox)) << "one Init per engine";
}

TEST_F(CSpeedTreeCullEngineTest, GridCellsAndBoxes)
{
    // One tree at the right edge of cell (0, 0): its crown reaches into column 1.
    std::vector<SForestInstance> trees = {Tree(990, 500)};
    CSpeedTreeCullEngine engine;
    ASSERT_TRUE(engine.Init(trees.data(), 1, 1, 4, 4, kGridBox));
    ASSERT_EQ(engine.GetCells().size(), 16u);
    const SCullCell& home = engine.GetCells()[0];
    ASSERT_EQ(home.mInstances.size(), 1u);
    // Position of the model's first tree in this cell's list, or -1 where the cell has none, as
    // the empty cells below show.
    EXPECT_EQ(home.mFirstOfModel[0], 0);
    // The tree belongs to one cell by its position, x = 990, but its crown of 80 reaches past the
    // border at 1000. The box has to grow with it, or the tree would vanish while its crown is
    // still in view.
    EXPECT_GT(home.mBox[3], home.mGrid[3]) << "the crown over the border grows its own cell's box";
    EXPECT_GT(home.mSphere[3], 0.0f);
    for (size_t i = 1; i < engine.GetCells().size(); ++i)
    {
        const SCullCell& cell = engine.GetCells()[i];
        EXPECT_TRUE(cell.mInstances.empty());
        EXPECT_EQ(cell.mBox[2], -1.0f) << i;
        EXPECT_EQ(cell.mBox[5], 100.0f) << i;
        EXPECT_EQ(cell.mFirstOfModel[0], -1);
    }

    // The index is row * 4 + column, with y choosing the row. (9000, 1500) gives row 1 and a
    // column held at 3, so 7; (-500, 2500) gives row 2 and a column held at 0, so 8.
    const struct
    {
        float x, y;
        int cell;
    } lookups[] = {
        {4000, 0, 3},      // u = 1: the last column
        {0, 4000, 12},     // v = 1: the last row
        {4000, 4000, 15},
        {-500, 2500, 8},   // outside: the border cells
        {9000, 1500, 7},
        {1000, 1000, 5},   // on a line: the cell above it
    };
    for (const auto& l : lookups)
        EXPECT_EQ(engine.CellIndexAt(l.x, l.y), l.cell) << l.x << ", " << l.y;
}

TEST_F(CSpeedTreeCullEngineTest, ZeroExtentsDivideNothing)
{
    // A box of no width or depth: every tree in the first cell, no division by zero.
    std::vector<SForestInstance> trees = {Tree(5, 5), Tree(5, 5)};
    const float flat[6] = {5, 5, 0, 5, 5, 0};
    CSpeedTreeCullEngine engine;
    ASSERT_TRUE(engine.Init(trees.data(), 2, 1, 3, 3, flat));
    EXPECT_EQ(engine.GetCells()[0].mInstances.size(), 2u);
    // With no width or depth to divide by, even a point far outside belongs to cell 0.
    EXPECT_EQ(engine.CellIndexAt(1e9f, -1e9f), 0);
    Look(engine, -2000, 5, 300, 5, 5, 0);
    EXPECT_FALSE(engine.GetVisibleCells().empty());
    // Tests for NaN by name, because NaN compares false with everything and could slip through an
    // ordinary range check.
    for (const SCullCell& cell : engine.GetCells())
        EXPECT_FALSE(std::isnan(cell.mSphere[3]));
}

// The grid box starts empty, so Init builds it from the trees. The second tree's scale of 3 does
// not enter the bounds, which end at 3000 + box[3], but it does enter the frustum margin.
TEST_F(CSpeedTreeCullEngineTest, GrownBoxAndMargin)
{
    std::vector<SForestInstance> trees = {Tree(0, 0), Tree(3000, 2000)};
    trees[1].mScale = 3.0f;
    CSpeedTreeCullEngine engine;
    ASSERT_TRUE(engine.Init(trees.data(), 2, 1, 2, 2, kEmptyBox));
    float box[6];
    mModel.GetBoundingBox(box);
    EXPECT_FLOAT_EQ(engine.GetBounds()[0], box[0]) << "grown by the unscaled model box";
    EXPECT_FLOAT_EQ(engine.GetBounds()[3], 3000 + box[3]);
    // The farthest corner measured in the ground plane from the tree's own origin, so it holds for
    // a tree turned to any angle.
    float reach = 0.0f;
    for (float x : {box[0], box[3]})
        for (float y : {box[1], box[4]})
            reach = std::max(reach, std::sqrt(x * x + y * y));
    EXPECT_NEAR(engine.GetFrustumMargin(), 3.0f * reach, 0.01f) << "the margin covers the largest tree";
}

TEST_F(CSpeedTreeCullEngineTest, LevelsOfDetailByDistance)
{
    // A 2 x 2 grid: both cells along the view are near; within them the trees' own distances
    // count.
    std::vector<SForestInstance> trees = {Tree(500, 2100), Tree(1500, 2100), Tree(2100, 2100), Tree(3900, 2100)};
    CSpeedTreeCullEngine engine;
    engine.SetProjection(1.0f, 40.0f, 1.0f, 20000.0f);
    engine.SetLodDistances(1000.0f, 2500.0f);
    ASSERT_TRUE(engine.Init(trees.data(), 4, 1, 2, 2, kGridBox));
    Look(engine, 0, 2100, 100, 4000, 2100, 100);
    // Trees at x 2100 and 3900 are in column 1, row 1, so cell 1 * 2 + 1 = 3. As this cell is
    // near, the last tree's level 0 comes from its own distance of 3900 and not from the cell.
    ASSERT_EQ(engine.GetCells()[3].mNear, 1);
    EXPECT_FLOAT_EQ(trees[0].mLevelOfDetail, 1.0f) << "inside the near distance";
    // The fast root is coarse, 1.5 for an input of 2, so the expected value goes through it as
    // well; an exact root could miss the tolerance. The divisor 1500 below is the span 2500 -
    // 1000.
    const float d = CSpeedTreeWrapper::FastSqrt(1500.0f * 1500.0f + 100.0f * 100.0f);
    EXPECT_NEAR(trees[1].mLevelOfDetail, 1.0f - (d - 1000.0f) / 1500.0f, 1e-5f) << "by the fast root";
    EXPECT_GT(trees[2].mLevelOfDetail, 0.0f);
    EXPECT_FLOAT_EQ(trees[3].mLevelOfDetail, 0.0f) << "from the far distance";
    EXPECT_TRUE(trees[3].mBillboardShown);

    // Visible instances skip level 0.
    std::vector<SForestInstance*> visible;
    // NextVisibleInstance takes no argument, so the engine remembers where the walk is. Finish one
    // walk before starting another.
    for (SForestInstance* t = engine.FirstVisibleInstance(0); t; t = engine.NextVisibleInstance())
        visible.push_back(t);
    EXPECT_EQ(visible, (std::vector<SForestInstance*>{&trees[0], &trees[1], &trees[2]}));
    EXPECT_EQ(engine.FirstVisibleInstance(1), nullptr) << "no such model";

    // Far equal to near divides nothing: a step at the distance.
    CSpeedTreeCullEngine step;
    step.SetProjection(1.0f, 40.0f, 1.0f, 20000.0f);
    // The span between the distances is 0 here. The tree 2100 ahead must get full detail and the
    // one 3500 ahead none, with nothing in between.
    step.SetLodDistances(3000.0f, 3000.0f);
    std::vector<SForestInstance> more = {Tree(2100, 2100), Tree(3500, 2100)};
    ASSERT_TRUE(step.Init(more.data(), 2, 1, 2, 2, kGridBox));
    Look(step, 0, 2100, 100, 4000, 2100, 100);
    EXPECT_FLOAT_EQ(more[0].mLevelOfDetail, 1.0f);
    EXPECT_FLOAT_EQ(more[1].mLevelOfDetail, 0.0f);
}

TEST_F(CSpeedTreeCullEngineTest, BillboardBuffersFollowTheFrustum)
{
    std::vector<SForestInstance> trees;
    // Trees at x = 250, 750 and so on to 3750, two for each 1000-unit column. At y = 2000 they lie
    // on a grid line and fall into row 2, which gives four cells of two trees.
    for (int i = 0; i < 8; ++i)
        trees.push_back(Tree(250.0f + 500.0f * static_cast<float>(i), 2000.0f));
    CSpeedTreeCullEngine engine;
    engine.SetProjection(1.0f, 40.0f, 1.0f, 20000.0f);
    engine.SetLodDistances(10.0f, 20.0f); // every tree is far: billboards only
    ASSERT_TRUE(engine.Init(trees.data(), 8, 1, 4, 4, kGridBox));

    Look(engine, -2000, 2000, 300, 4000, 2000, 0);
    const size_t inUse = engine.GetBuffersInUse();
    EXPECT_EQ(inUse, 4u) << "one buffer per visible cell holding trees";
    int billboards = 0;
    int count = 0;
    // Both calls write the size of the returned buffer into count, so it is added once for each
    // buffer.
    for (auto* b = engine.FirstBillboardBuffer(count); b; b = engine.NextBillboardBuffer(count))
        billboards += count;
    EXPECT_EQ(billboards, 8);

    // The eye stays and the view turns around, so the cells leave the view. Their buffers go to
    // the free list, ready to be used again.
    Look(engine, -2000, 2000, 300, -8000, 2000, 0);
    EXPECT_TRUE(engine.GetVisibleCells().empty()) << "looking away";
    EXPECT_EQ(engine.GetBuffersInUse(), 0u);
    EXPECT_EQ(engine.GetFreeBuffers(), inUse) << "every buffer back in the free list";
    EXPECT_EQ(engine.FirstBillboardBuffer(count), nullptr);

    Look(engine, -2000, 2000, 300, 4000, 2000, 0);
    EXPECT_EQ(engine.GetBuffersInUse(), inUse) << "re-entering cells are filled again";
    EXPECT_EQ(engine.GetFreeBuffers(), 0u) << "from the free list";
    for (const SCullCell* cell : engine.GetVisibleCells())
    {
        // All trees are beyond the far distance of 20, so each cell must show as many billboards
        // as it holds trees, here two.
        const int expected = static_cast<int>(cell->mInstances.size());
        EXPECT_EQ(cell->mBillboardCount, expected);
    }
}

// The cell stays in view through both culls, so its buffer cannot rely on being filled when a cell
// enters. Turning from near to far has to trigger the filling too.
TEST_F(CSpeedTreeCullEngineTest, NearCellTurningFarIsRefilled)
{
    std::vector<SForestInstance> trees = {Tree(1250, 2250), Tree(1750, 2250)};
    CSpeedTreeCullEngine engine;
    engine.SetProjection(1.0f, 40.0f, 1.0f, 20000.0f);
    engine.SetLodDistances(5000.0f, 6000.0f); // near, full detail: no billboards
    ASSERT_TRUE(engine.Init(trees.data(), 2, 1, 4, 4, kGridBox));
    Look(engine, -2000, 2250, 300, 4000, 2250, 0);
    // Column 1, row 2: 2 * 4 + 1 = 9. The reference is read again after the second cull, which
    // works because the cells are not rebuilt after Init.
    const SCullCell& cell = engine.GetCells()[9];
    ASSERT_EQ(cell.mInstances.size(), 2u);
    EXPECT_EQ(cell.mNear, 1);
    EXPECT_EQ(cell.mBillboardCount, 0) << "near trees drawn as models: no billboards yet";

    engine.SetLodDistances(10.0f, 20.0f);
    Look(engine, -2000, 2250, 301, 4000, 2250, 0);
    EXPECT_EQ(cell.mNear, 0);
    EXPECT_EQ(cell.mBillboardCount, 2) << "the far cell shows every tree as a billboard";
}
