// The forest renderer: loading types and instances, the effect's macros, composite maps, the
// camera hand-over, and what it draws under a window.

#include "source/speedtree/CSpeedTreForest.h"

#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tests/speedtree/TreeTestFiles.h"
#include "tools/writers/WindFileWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Runs the forest renderer end to end in a hidden-size 64 x 64 OpenGL window and judges it by its
// log text, its counters and the pixels it leaves. A test writes its tree files first, then makes
// a forest, calls Prepare, then Load, and DrawFrom as often as it needs frames. Files, fog and
// shader paths have to be in place before Load, because the models, the wind and the macros come
// out of that call. Pixel checks work by colour: the test trees have green leaves, brown bark and
// a blue billboard, so a colour tells which part was drawn.
constexpr int kSide = 64;
// This is the fog colour alone. Whether fog is used depends on the two distances given to SetFog,
// so passing this array does not switch it off.
const float kNoFog[4] = {1, 1, 1, 1};

// Each forest is a local of a test body, so it is destroyed before the fixture's members and the
// window is still there when its destructor runs. Keep forests out of the fixture unless they are
// declared after mWindow.
class CSpeedTreForestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test reaches an OpenGL call
        // without a window.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
    }

    // Call this before Load. The default fog distances of -1 leave USE_FOG out of the macros; a
    // test that wants fog has to pass both distances.
    static void Prepare(CSpeedTreForest& forest, float fogStart = -1.0f, float fogEnd = -1.0f)
    {
        forest.SetTreeShaderPath("trees/SpeedTree.fx");
        forest.SetGroundShaderPath("trees/Ground.fx");
        // These numbers repeat the ones DrawFrom gives PerspectiveMatrix, where the first two
        // arguments are in the other order. Change both places together, or the forest's
        // projection values no longer match the matrix it is handed.
        forest.SetProjection(1.0f, 60.0f, 10.0f, 20000.0f);
        forest.SetFog(fogStart, fogEnd, kNoFog);
        // The cameras in the tests rely on these distances: 1400 or 1500 units from a tree is
        // inside 3000 and gives full detail, while 8000 is beyond 6000 and leaves the billboard.
        forest.GetCullEngine().SetLodDistances(3000.0f, 6000.0f);
    }

    static STreeTypeRecord Type(const std::string& file, uint32_t seed = 1)
    {
        STreeTypeRecord type;
        type.mFileName = file;
        type.mSeed = seed;
        type.mSize = -1.0f;
        return type;
    }

    // The type is a position in the array of type records given to Load. It is not checked here,
    // so a test can name a type that does not exist.
    static STreeInstanceRecord At(int type, float x, float y, float rotation = 0.0f)
    {
        STreeInstanceRecord record;
        record.mType = type;
        record.mX = x;
        record.mY = y;
        record.mRotation = rotation;
        return record;
    }

    // Draws the forest seen from `eye` toward `target` into the window's back buffer.
    void DrawFrom(CSpeedTreForest& forest, const float* eye, const float* target, float windTime, bool force = true,
                  uint32_t flags = 15)
    {
        // Starts each frame from the same background, so pixel counts and comparisons see this
        // call's drawing and nothing of an earlier frame.
        mWindow.Clear(0x000000FFu);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        float modelview[16];
        float projection[16];
        LookAtMatrix(eye, target, modelview);
        PerspectiveMatrix(60.0f, 1.0f, 10.0f, 20000.0f, projection);
        const float light[3] = {-0.5f, -0.3f, 0.8f};
        const float white[3] = {1, 1, 1};
        forest.SetLighting(light, white, 1.0f);
        // Light, wind and camera are all set before Draw, so the frame shows the time and view of
        // this call.
        forest.AdvanceWind(windTime);
        // With force false, matrices equal to the last ones keep the earlier cull. The default of
        // true makes a test independent of the frame before.
        forest.SetCamera(eye, modelview, projection, force);
        forest.Draw(flags);
    }

    // Reads row by row, so pixel (x, y) is at index y * 64 + x. Two results can therefore be
    // compared entry by entry.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(mWindow.ReadPixel(x, y));
        return pixels;
    }

    GlTestWindow mWindow{kSide, kSide};
    ScopedTreeKitState mKit;
};
} // namespace

// Neither tree file is written, so both types fail and Load returns false. The forest must still
// accept a camera and a Draw afterwards, with no draw call and no instances.
TEST_F(CSpeedTreForestTest, EveryTypeFailingDrawsNothing)
{
    CSpeedTreForest forest;
    Prepare(forest);
    const STreeTypeRecord types[2] = {Type("trees/a.tree"), Type("trees/b.tree")};
    const STreeInstanceRecord instances[1] = {At(0, 0, 0)};
    EXPECT_FALSE(forest.Load(types, 2, instances, 1, nullptr));
    const std::string log = ReadLog();
    // The text stops at the folder both names share, so one count covers both failures.
    EXPECT_EQ(CountOf(log, "SPT load failure - Failed to open tree file [trees/"), 2u) << log;
    EXPECT_NE(log.find("No SPT files loaded"), std::string::npos);
    // The summary has to follow the last type's failure. Were that failure missing, find would
    // give npos, the largest value, and the comparison would fail too.
    EXPECT_LT(log.find("[trees/b.tree]"), log.find("No SPT files loaded"));
    // A missing wind file gets a warning of its own, separate from the tree failures.
    EXPECT_NE(log.find("WARNING: Failed to load SpeedWind file: [trees/SpeedWind.ini]"), std::string::npos);
    const float eye[3] = {-1000, 0, 300};
    const float target[3] = {0, 0, 300};
    DrawFrom(forest, eye, target, 0.0f);
    EXPECT_EQ(forest.GetCounters().mDrawCalls, 0);
    EXPECT_TRUE(forest.GetInstances().empty());
}

// Types are numbered by their record, models by what loaded: type 0 fails, so type 1 becomes model
// 0. Of the four instance records, 0 goes with its failed type, 2 is refused for naming type 5 of
// 2, and 1 and 3 remain in their order.
TEST_F(CSpeedTreForestTest, InstancesFollowTheirTypes)
{
    WriteDrawableTree("trees/", SmallTreeDesc());
    CSpeedTreForest forest;
    Prepare(forest);
    // Type 0 fails; type 1 loads. Type 5 does not exist.
    const STreeTypeRecord types[2] = {Type("trees/none.tree"), Type("trees/tree.tree")};
    const STreeInstanceRecord instances[4] = {At(0, 0, 0), At(1, 100, 0, -0.5f), At(5, 0, 0), At(1, 300, 0)};
    ASSERT_TRUE(forest.Load(types, 2, instances, 4, nullptr));
    ASSERT_EQ(forest.GetModels().size(), 1u);
    ASSERT_EQ(forest.GetInstances().size(), 2u) << "the failed type's tree dropped, the stray one refused";
    const SForestInstance& first = forest.GetInstances()[0];
    EXPECT_EQ(first.mModel, forest.GetModels()[0].get());
    EXPECT_FLOAT_EQ(first.mPosition[0], 100.0f);
    // The record's -0.5 gains one full turn: 6.2831853 - 0.5 = 5.7831853.
    EXPECT_NEAR(first.mRotation, 6.2831853f - 0.5f, 1e-5f) << "a negative rotation lands in [0, 2 pi)";
    for (const SForestInstance& instance : forest.GetInstances())
    {
        // The offset may differ from tree to tree, so the test checks its range and not a value.
        // Being equal to its own floor makes it a whole number, here from 0 to 9.
        EXPECT_GE(instance.mWindOffset, 0.0f);
        EXPECT_LE(instance.mWindOffset, 9.0f);
        EXPECT_EQ(instance.mWindOffset, std::floor(instance.mWindOffset));
    }
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Forest: tree instance 2 names type 5 of 2; refused"), std::string::npos) << log;
    EXPECT_NE(log.find("[trees/SpeedWind.ini] speedwind file successfully loaded"), std::string::npos);
    EXPECT_TRUE(forest.IsGraphicsReady()) << log;
    EXPECT_TRUE(forest.GetCullEngine().IsInitialised());
}

// USE_FOG needs both distances, and a -1 in either one removes it. SUPPORT_360_BILLBOARDS appears
// with two billboard images and not with one. Fog and images vary independently, so one macro
// cannot pass by following the other.
TEST_F(CSpeedTreForestTest, MacrosFollowFogAndBillboardImages)
{
    const struct
    {
        const char* name;
        float fogStart;
        float fogEnd;
        int images;
        bool fog;
        bool support360;
    } cases[] = {
        {"fog, two images", 100.0f, 5000.0f, 2, true, true},
        {"no fog start", -1.0f, 5000.0f, 2, false, true},
        {"no fog end", 100.0f, -1.0f, 1, false, false},
        {"one image", 100.0f, 5000.0f, 1, true, false},
    };
    for (const auto& c : cases)
    {
        STreeFileDesc desc = SmallTreeDesc();
        desc.mBillboardImages = c.images;
        // Each round overwrites the same tree file and loads it into a new forest, so no macro is
        // left from the case before.
        WriteDrawableTree("trees/", desc);
        CSpeedTreForest forest;
        Prepare(forest, c.fogStart, c.fogEnd);
        const STreeTypeRecord types[1] = {Type("trees/tree.tree")};
        const STreeInstanceRecord instances[1] = {At(0, 0, 0)};
        ASSERT_TRUE(forest.Load(types, 1, instances, 1, nullptr)) << c.name;
        const auto& m = forest.GetMacros();
        const auto has = [&m](const char* name) { return std::find(m.begin(), m.end(), name) != m.end(); };
        EXPECT_EQ(has("USE_FOG"), c.fog) << c.name;
        EXPECT_EQ(has("SUPPORT_360_BILLBOARDS"), c.support360) << c.name;
        EXPECT_EQ(forest.Uses360Billboards(), c.support360) << c.name;
        EXPECT_EQ(forest.Get360ImageCount(), c.images) << c.name;
        // Names and values sit one after the other in a flat list, so the entry after the name is
        // its value. The assertion comes first because stepping past the end iterator would be
        // undefined.
        const auto images = std::find(m.begin(), m.end(), "NUM_360_IMAGES");
        ASSERT_NE(images, m.end());
        EXPECT_EQ(*(images + 1), std::to_string(c.images));
        // The macros must also lead to usable graphics, so each combination is tried and the log
        // is shown if one fails.
        EXPECT_TRUE(forest.IsGraphicsReady()) << c.name << ": " << ReadLog();
    }
}

// Leaf maps are shared by the whole forest, one per slot. The second tree names another diffuse
// map, which loses to the first tree's and is logged. It is also the only one to name a normal
// map, so that map takes the empty slot 2 without a message.
TEST_F(CSpeedTreForestTest, ConflictingLeafMapsKeepTheFirst)
{
    WriteDrawableTree("trees/", SmallTreeDesc());
    STreeFileDesc other = SmallTreeDesc();
    other.mLeafDiffuseMap = "other_leaves.dds";
    other.mLeafNormalMap = "leaf_normal.dds";
    WriteTree("trees/other.tree", other);
    WriteSolidDds("trees/other_leaves.dds", 0xFF0000);
    WriteSolidDds("trees/leaf_normal.dds", 0x8080FF);
    CSpeedTreForest forest;
    Prepare(forest);
    const STreeTypeRecord types[2] = {Type("trees/tree.tree"), Type("trees/other.tree")};
    const STreeInstanceRecord instances[2] = {At(0, 0, 0), At(1, 500, 0)};
    ASSERT_TRUE(forest.Load(types, 2, instances, 2, nullptr));
    EXPECT_EQ(forest.GetLeafComposite(0).GetName(), "trees/leaves.dds");
    EXPECT_EQ(forest.GetLeafComposite(2).GetName(), "trees/leaf_normal.dds") << "the normal leaf map in slot 2";
    const std::string log = ReadLog();
    EXPECT_EQ(CountOf(log, "Conflicting diffuse leaf map reported:"), 1u);
    // The rejected map and its tree come first in the message, then the map that is kept with the
    // tree that brought it.
    EXPECT_NE(log.find("Conflicting diffuse leaf map reported:\n\t[trees/other_leaves.dds] by [trees/other.tree]\n"
                       "\t[trees/leaves.dds] by [trees/tree.tree]\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(CountOf(log, "Conflicting normal leaf map"), 0u) << "a map only one model names is no conflict";
}

// The lens distances change between frames while eye and target stay put. Only a forced frame may
// notice: the tree at 1500 units is near under 3000 and far once the limits are 10 and 20.
TEST_F(CSpeedTreForestTest, UnchangedCameraKeepsTheCull)
{
    WriteDrawableTree("trees/", SmallTreeDesc());
    CSpeedTreForest forest;
    Prepare(forest);
    const STreeTypeRecord types[1] = {Type("trees/tree.tree")};
    const STreeInstanceRecord instances[1] = {At(0, 0, 0)};
    ASSERT_TRUE(forest.Load(types, 1, instances, 1, nullptr));
    const float eye[3] = {-1500, 0, 300};
    const float target[3] = {0, 0, 300};
    // Even unforced, the first frame has to cull, since there is no earlier view to keep. The
    // visible cells checked below depend on it.
    DrawFrom(forest, eye, target, 0.0f, false);
    EXPECT_FLOAT_EQ(forest.GetInstances()[0].mLevelOfDetail, 1.0f);

    forest.GetCullEngine().SetLodDistances(10.0f, 20.0f);
    DrawFrom(forest, eye, target, 0.0f, false);
    EXPECT_FLOAT_EQ(forest.GetInstances()[0].mLevelOfDetail, 1.0f) << "same matrices, not forced: no new cull";
    ASSERT_FALSE(forest.GetCullEngine().GetVisibleCells().empty());
    EXPECT_EQ(forest.GetCullEngine().GetVisibleCells()[0]->mNear, 1);
    DrawFrom(forest, eye, target, 0.0f, true);
    ASSERT_FALSE(forest.GetCullEngine().GetVisibleCells().empty());
    EXPECT_EQ(forest.GetCullEngine().GetVisibleCells()[0]->mNear, 0) << "forced: culled again with the new distances";
}

// The trees stand 20000 units apart and each camera looks along x at one of them, which leaves the
// other outside the 60 degree view. Each picture therefore shows one tree, the first from 1400
// units and the second from 8000.
TEST_F(CSpeedTreForestTest, NearTreesShowLeavesAndBarkFarOnesTheirBillboard)
{
    WriteDrawableTree("trees/", SmallTreeDesc());
    CSpeedTreForest forest;
    Prepare(forest);
    const STreeTypeRecord types[1] = {Type("trees/tree.tree")};
    const STreeInstanceRecord instances[2] = {At(0, 0, 0), At(0, 0, 20000)};
    ASSERT_TRUE(forest.Load(types, 1, instances, 2, nullptr));
    ASSERT_TRUE(forest.IsGraphicsReady()) << ReadLog();

    const float eye[3] = {-1400, 0, 250};
    const float target[3] = {0, 0, 250};
    DrawFrom(forest, eye, target, 0.0f);
    const PixelCensus near = CountPixels(mWindow);
    EXPECT_GT(near.mGreen, 20) << "leaf colour of the near tree";
    EXPECT_GT(near.mBrown, 3) << "bark colour of its trunk";
    // In full detail the billboard must not be drawn along with the model.
    EXPECT_EQ(near.mBlue, 0);
    EXPECT_GT(forest.GetCounters().mBranchDraws, 0);

    // The far tree, beyond the level-of-detail far distance: its billboard only.
    const float farEye[3] = {-8000, 20000, 300};
    const float farTarget[3] = {0, 20000, 300};
    DrawFrom(forest, farEye, farTarget, 0.0f);
    const PixelCensus far = CountPixels(mWindow);
    EXPECT_GT(far.mBlue, 3) << "billboard colour of the far tree";
    EXPECT_EQ(far.mGreen, 0);
    // Exactly one, because the first tree is out of view and must not be counted.
    EXPECT_EQ(forest.GetCounters().mBillboards, 1);
}

// The self-shadow sampler stays in the effect for both kinds of tree, so a tree without shadow
// coordinates needs white there. Drawing branches alone leaves the sampler as that pass set it.
TEST_F(CSpeedTreForestTest, BranchesWithoutSelfShadowBindWhite)
{
    for (const bool selfShadow : {false, true})
    {
        STreeFileDesc desc = SmallTreeDesc();
        desc.mSelfShadow = selfShadow;
        WriteDrawableTree("trees/", desc);
        CSpeedTreForest forest;
        Prepare(forest);
        const STreeTypeRecord types[1] = {Type("trees/tree.tree")};
        const STreeInstanceRecord instances[1] = {At(0, 0, 0)};
        ASSERT_TRUE(forest.Load(types, 1, instances, 1, nullptr));
        const float eye[3] = {-1400, 0, 250};
        const float target[3] = {0, 0, 250};
        DrawFrom(forest, eye, target, 0.0f, true, CSpeedTreForest::kDrawBranches);
        EXPECT_EQ(forest.IsSelfShadowBound(), selfShadow) << "without coordinates the sampler holds white";
        EXPECT_GT(forest.GetCounters().mBranchDraws, 0);
    }
}

TEST_F(CSpeedTreForestTest, LeavesMoveWithTheWind)
{
    WriteDrawableTree("trees/", SmallTreeDesc());
    WindFileSettings gale;
    gale.mBend = 60.0f;
    gale.mGust = 1.0f;
    // Has to be written before Load, which reads the wind file. The strong bend and gust make the
    // movement large enough to show at 64 x 64.
    WindFileWriter::Save("trees/SpeedWind.ini", gale);
    CSpeedTreForest forest;
    Prepare(forest);
    const STreeTypeRecord types[1] = {Type("trees/tree.tree")};
    const STreeInstanceRecord instances[1] = {At(0, 0, 0)};
    ASSERT_TRUE(forest.Load(types, 1, instances, 1, nullptr));
    const float eye[3] = {-1400, 0, 250};
    const float target[3] = {0, 0, 250};
    DrawFrom(forest, eye, target, 0.0f);
    const std::vector<uint32_t> calm = Pixels();
    // Drawing the same time twice shows that the picture is repeatable. Without this, pixels that
    // differ later could not be put down to the wind.
    DrawFrom(forest, eye, target, 0.0f);
    EXPECT_EQ(Pixels(), calm) << "the same time draws the same picture";
    DrawFrom(forest, eye, target, 1.3f);
    const std::vector<uint32_t> windy = Pixels();
    int moved = 0;
    for (size_t i = 0; i < calm.size(); ++i)
        moved += calm[i] != windy[i] ? 1 : 0;
    // The count is out of 64 x 64 = 4096 pixels. A low limit is enough, as it asks for visible
    // movement and not for a certain amount.
    EXPECT_GT(moved, 10) << "leaf pixels move between two wind times";
}

// Fronds and leaf meshes are drawn with the leaf map, each by its own pass: a tree with only
// that part shows leaf colour through that pass alone, and nothing through the others.
TEST_F(CSpeedTreForestTest, FrondsAndLeafMeshesDrawInLeafColourThroughTheirOwnPass)
{
    const struct
    {
        const char* mName;
        bool mFronds;
        uint32_t mPass;
    } cases[] = {
        {"fronds", true, CSpeedTreForest::kDrawFronds},
        {"leaf meshes", false, CSpeedTreForest::kDrawLeaves},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        STreeFileDesc desc = SmallTreeDesc();
        if (c.mFronds)
        {
            // With the leaves removed, green can come from the fronds alone. The other case turns
            // the leaves into meshes instead, so neither tree has leaf cards.
            desc.mLeafCount = 0;
            desc.mFrondCount = 8;
            desc.mFrondLevels = 2;
        }
        else
            desc.mLeafMeshes = true;
        WriteDrawableTree("trees/", desc);
        CSpeedTreForest forest;
        Prepare(forest);
        const STreeTypeRecord types[1] = {Type("trees/tree.tree")};
        const STreeInstanceRecord instances[1] = {At(0, 0, 0)};
        ASSERT_TRUE(forest.Load(types, 1, instances, 1, nullptr));
        ASSERT_TRUE(forest.IsGraphicsReady()) << ReadLog();
        const CSpeedTreeWrapper& model = *forest.GetModels()[0];
        EXPECT_EQ(model.HasFronds(), c.mFronds);
        EXPECT_EQ(model.HasLeafMeshes(), !c.mFronds);
        EXPECT_FALSE(model.HasLeafCards());
        const float eye[3] = {-1400, 0, 250};
        const float target[3] = {0, 0, 250};

        DrawFrom(forest, eye, target, 0.0f, true, c.mPass);
        const PixelCensus shown = CountPixels(mWindow);
        EXPECT_GT(shown.mGreen, 20) << "leaf colour";
        EXPECT_EQ(shown.mBrown, 0) << "no bark through this pass";
        EXPECT_GT(forest.GetCounters().mDrawCalls, 0);

        // Masks out the pass under test: for fronds this leaves kDrawLeaves, for leaf meshes
        // kDrawFronds. Branches are in neither mask.
        const uint32_t others = (CSpeedTreForest::kDrawFronds | CSpeedTreForest::kDrawLeaves) & ~c.mPass;
        DrawFrom(forest, eye, target, 0.0f, true, others);
        EXPECT_EQ(CountPixels(mWindow).mGreen, 0) << "the other pass has nothing of this tree";
    }
}
