// The tree kit stand-in: tree files, geometry from file and seed, level-of-detail query, camera
// tables and the wind.

#include "platform/treekit/CSpeedTreeRT.h"
#include "platform/treekit/CSpeedWind.h"
#include "platform/treekit/TreeFile.h"

#include "tests/speedtree/TreeTestFiles.h"
#include "tools/writers/TreeFileWriter.h"
#include "tools/writers/WindFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// The kit's switch for all trees is a global: put back after each test.
class TreeKitTest : public testing::Test
{
protected:
    // Also covers the kit's camera, which the camera test moves and which is shared by all trees
    // too.
    ScopedTreeKitState mKit;
};

// Flattens the branch vertices and then the leaves, level by level, into one list of coordinates.
// Two lists are equal only when the trees have the same points in the same order. The tree must
// have been computed, since the geometry pointers are used without a check.
std::vector<float> Positions(const CSpeedTreeRT& tree)
{
    CSpeedTreeRT::SGeometry g;
    tree.GetGeometry(g, CSpeedTreeRT::kBranches | CSpeedTreeRT::kLeaves);
    std::vector<float> out;
    for (const auto& v : g.mBranches->mVertices)
        out.insert(out.end(), v.mPosition, v.mPosition + 3);
    for (const auto& level : g.mLeaves->mLevels)
        for (const auto& leaf : level)
            out.insert(out.end(), leaf.mPosition, leaf.mPosition + 3);
    return out;
}
} // namespace

TEST_F(TreeKitTest, OneFileAndSeedGiveOneTree)
{
    const std::string path = WriteTree("tree.tree", SmallTreeDesc());
    CSpeedTreeRT a, b, c;
    for (CSpeedTreeRT* tree : {&a, &b, &c})
        ASSERT_TRUE(tree->LoadTree(path.c_str())) << CSpeedTreeRT::GetCurrentError();
    // Seeds 7 and 7 must match exactly, down to the float, while 8 must differ, so both the
    // repeatability and the effect of the seed are covered.
    ASSERT_TRUE(a.Compute(nullptr, 7, true));
    ASSERT_TRUE(b.Compute(nullptr, 7, true));
    ASSERT_TRUE(c.Compute(nullptr, 8, true));
    EXPECT_EQ(Positions(a), Positions(b));
    EXPECT_NE(Positions(a), Positions(c)) << "another seed, another tree";

    float box[6];
    a.GetBoundingBox(box);
    // The box holds the minimum x, y, z and then the maximum, so index 2 is the lowest z, near the
    // ground, and index 5 the highest, above the trunk's 400.
    EXPECT_LT(box[2], 1.0f);
    EXPECT_GT(box[5], 400.0f) << "the crown sits on the trunk top";
    EXPECT_EQ(a.GetBranchLevelCount(), 3);
    EXPECT_EQ(a.GetLeafLevelCount(), 3);
}

TEST_F(TreeKitTest, TreeSizeScalesTheTree)
{
    const std::string path = WriteTree("tree.tree", SmallTreeDesc());
    CSpeedTreeRT plain, sized;
    ASSERT_TRUE(plain.LoadTree(path.c_str()));
    ASSERT_TRUE(sized.LoadTree(path.c_str()));
    // Set before Compute, which applies it. Asking for 1200 where the file gives 600 means a
    // factor of 2.
    sized.SetTreeSize(1200.0f, 0.0f); // the file's trunk top plus crown half height is 600
    // Both trees use the same seed, so scale is the only difference left between them.
    ASSERT_TRUE(plain.Compute(nullptr, 1, true));
    ASSERT_TRUE(sized.Compute(nullptr, 1, true));
    float a[6], b[6];
    plain.GetBoundingBox(a);
    sized.GetBoundingBox(b);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b[i], 2.0f * a[i], 0.01f) << "the same shape twice as large, " << i;
}

TEST_F(TreeKitTest, LoadAndComputeFailures)
{
    CSpeedTreeRT tree;
    EXPECT_FALSE(tree.LoadTree("missing.tree"));
    EXPECT_STREQ(CSpeedTreeRT::GetCurrentError(), "Failed to open tree file [missing.tree]");

    STreeFileDesc noTrunk = SmallTreeDesc();
    noTrunk.mHasTrunk = false;
    // A file without a trunk is well formed and loads. It is Compute that turns it down, so
    // callers must check both results.
    ASSERT_TRUE(tree.LoadTree(WriteTree("bare.tree", noTrunk).c_str()));
    EXPECT_FALSE(tree.Compute(nullptr, 1, true));
    CSpeedTreeRT::SGeometry g;
    tree.GetGeometry(g, 15);
    // After a failed Compute the geometry query reports no branches through a null pointer, which
    // callers have to test before use.
    EXPECT_EQ(g.mBranches, nullptr);
}

TEST_F(TreeKitTest, TreeFileRefusals)
{
    const struct
    {
        const char* name;
        // A view with its own length, because the last case contains a zero byte that would end a
        // plain C string. Its 19 characters are 7 for the header line, 11 for the trunk statement
        // and the zero itself.
        std::string_view text;
        const char* error;
    } cases[] = {
        {"no header", "trunk 1 1 3\n", "line 1: the file must start"},
        {"empty", "", "line 1: the file must start"},
        {"unknown", "tree 1\nroots 3\n", "line 2: unknown statement"},
        {"too few values", "tree 1\ntrunk 1 1\n", "line 2: wrong number of values"},
        {"twice", "tree 1\ntrunk 1 1 3\ntrunk 1 1 3\n", "line 3: statement given twice"},
        {"too many sides", "tree 1\ntrunk 100 1 33\n", "line 2: value out of range"},
        {"not a number", "tree 1\nleaves x 1 1\n", "line 2: value out of range"},
        {"infinite", "tree 1\ncrown inf 1\n", "line 2: value out of range"},
        {"levels", "tree 1\nbranch_levels 9\n", "line 2: value out of range"},
        {"layer", "tree 1\nmap bark x.dds\n", "line 2: unknown map layer"},
        {"zero byte", std::string_view("tree 1\ntrunk 1 1 3\0\n", 19), "line 2: zero byte"},
    };
    for (const auto& c : cases)
    {
        STreeFileDesc desc;
        std::string error;
        EXPECT_FALSE(TreeFileParse(c.text, desc, error)) << c.name;
        // rfind with position 0 matches only at the start, so this is a prefix test and the
        // message may go on with details.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
}

TEST_F(TreeKitTest, WriterAndReaderAgree)
{
    // The optional fields are moved away from what the small tree uses, so that their statements
    // take part in the round trip.
    STreeFileDesc desc = SmallTreeDesc();
    desc.mLeafMeshes = true;
    desc.mSelfShadow = true;
    desc.mBranchStrips = 2;
    desc.mFrondCount = 5;
    desc.mFrondLevels = 2;
    desc.mBranchMaps[2] = "bark_normal.dds";
    desc.mSelfShadowMap = "shadow.dds";
    STreeFileDesc back;
    std::string error;
    // The comment and the blank line come before the header, so the reader must skip both without
    // counting them as a missing header.
    ASSERT_TRUE(TreeFileParse("# comment\n\n" + TreeFileWriter::Format(desc), back, error)) << error;
    // Comparing the formatted text covers whatever the writer emits, but a field the writer
    // dropped would be missing on both sides. The two direct checks below guard against that for
    // their fields.
    EXPECT_EQ(TreeFileWriter::Format(back), TreeFileWriter::Format(desc));
    EXPECT_TRUE(back.mLeafMeshes);
    EXPECT_EQ(back.mBranchMaps[2], "bark_normal.dds");
}

TEST_F(TreeKitTest, LevelOfDetailQuery)
{
    STreeFileDesc desc = SmallTreeDesc();
    // With two levels each takes half of the range from 1 to 0, which is where the 0.5 in the
    // table comes from.
    desc.mLeafLevels = 2;
    desc.mBranchLevels = 2;
    CSpeedTreeRT tree;
    ASSERT_TRUE(tree.LoadTree(WriteTree("tree.tree", desc).c_str()));
    ASSERT_TRUE(tree.Compute(nullptr, 3, true));

    // A level of -1 means that nothing of that kind is drawn. The last leaf level covers 0.5 down
    // to 0, so at 0.25 the billboard is (0.5 - 0.25) / 0.5 = 0.5 faded in. Values below 0 behave
    // like 0.
    const struct
    {
        float x;
        bool drop;
        int branch;
        int leaf1;
        int leaf2;
        float fade;
    } cases[] = {
        {1.0f, true, 0, 0, 1, 0.0f},      // full detail: level 0 fading into level 1
        {0.5f, true, 1, 1, -1, 0.0f},     // the last leaf level, nothing beyond
        {0.25f, true, 1, 1, -1, 0.5f},    // half into the last level: the billboard half in
        {0.25f, false, 1, 1, -1, 0.0f},   // without the transition no billboard
        {0.0f, true, -1, -1, -1, 1.0f},   // billboard only
        {-2.0f, true, -1, -1, -1, 1.0f},
    };
    for (const auto& c : cases)
    {
        // The switch is static and acts on the query, so it must be set before GetLodValues in
        // every case.
        CSpeedTreeRT::SetDropToBillboard(c.drop);
        CSpeedTreeRT::SLodValues values;
        tree.GetLodValues(values, c.x);
        EXPECT_EQ(values.mBranchLevel, c.branch) << c.x;
        EXPECT_EQ(values.mLeafLevels[0], c.leaf1) << c.x;
        EXPECT_EQ(values.mLeafLevels[1], c.leaf2) << c.x;
        EXPECT_FLOAT_EQ(values.mBillboardFade, c.fade) << c.x << " drop " << c.drop;
    }
    CSpeedTreeRT::SLodValues full;
    tree.GetLodValues(full, 1.0f);
    // A larger value hides more of the leaves: the current level starts at 84, while 255 hides the
    // next one completely.
    EXPECT_FLOAT_EQ(full.mLeafAlphas[0], 84.0f);
    EXPECT_FLOAT_EQ(full.mLeafAlphas[1], 255.0f) << "the next level starts invisible";
}

TEST_F(TreeKitTest, CameraAnglesAndBillboardTables)
{
    const float position[3] = {1, 2, 3};
    // Deliberately not of unit length. Pointing along +y gives an azimuth of 90 degrees, measured
    // from +x, and no pitch.
    const float direction[3] = {0, 2, 0};
    CSpeedTreeRT::SetCamera(position, direction);
    float azimuth = 0.0f;
    float pitch = 0.0f;
    CSpeedTreeRT::GetCameraAngles(azimuth, pitch);
    EXPECT_NEAR(azimuth, 90.0f, 1e-4f);
    EXPECT_NEAR(pitch, 0.0f, 1e-4f);
    float stored[3];
    // Null for the position asks for the direction alone.
    CSpeedTreeRT::GetCamera(nullptr, stored);
    EXPECT_FLOAT_EQ(stored[1], 1.0f) << "direction normalised";

    float normals[12], binormals[12], tangents[12];
    // The tables follow the camera set above, so SetCamera has to come first. Each table holds x,
    // y, z for four corners, hence the index corner * 3.
    CSpeedTreeRT::GetBillboardTables(normals, binormals, tangents);
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_FLOAT_EQ(binormals[corner * 3 + 2], 1.0f);
        // The corner normals are turned 30 degrees from the view direction +y, leaving cos(30
        // degrees), about 0.866, on y.
        EXPECT_NEAR(normals[corner * 3 + 1], std::cos(30.0f / 57.29578f), 1e-5f) << corner;
        const float dot = normals[corner * 3] * tangents[corner * 3] + normals[corner * 3 + 1] * tangents[corner * 3 + 1];
        EXPECT_NEAR(dot, 0.0f, 1e-6f);
    }
    // Indices 0 and 3 are the x parts of the first two corners, so a negative product means
    // opposite signs.
    EXPECT_LT(normals[0] * normals[3], 0.0f) << "corners 0 and 1 turn opposite ways";
}

TEST_F(TreeKitTest, WindQuantitiesAndMatrices)
{
    CSpeedWind wind;
    // Strength is held between 0 and 1, and NaN counts as 0. The direction is normalised: (3, 4,
    // 0) has length 5 and becomes (0.6, 0.8, 0). A zero or NaN direction becomes +x instead of
    // keeping the one from the case before, which shows because a single wind object runs through
    // the table.
    const struct
    {
        float strength;
        float direction[3];
        float expectedStrength;
        float expectedDirection[3];
    } cases[] = {
        {0.5f, {0, 3, 0}, 0.5f, {0, 1, 0}},
        {2.0f, {3, 4, 0}, 1.0f, {0.6f, 0.8f, 0}},
        {-1.0f, {0, 0, 0}, 0.0f, {1, 0, 0}},
        {NAN, {NAN, 1, 0}, 0.0f, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        wind.SetQuantities(c.strength, c.direction[0], c.direction[1], c.direction[2]);
        EXPECT_FLOAT_EQ(wind.GetStrength(), c.expectedStrength);
        float direction[3];
        wind.GetDirection(direction);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(direction[i], c.expectedDirection[i], 1e-6f) << c.strength;
    }

    // No wind file has been loaded yet, so 4 is the count a new object starts with, and 3 is its
    // last valid index.
    EXPECT_EQ(wind.GetNumWindMatrices(), 4);
    EXPECT_NE(wind.GetWindMatrix(3), nullptr);
    EXPECT_EQ(wind.GetWindMatrix(4), nullptr) << "a matrix past the count is none";
    EXPECT_EQ(wind.GetWindMatrix(-1), nullptr);

    // Full strength along +x: the tree top (0, 0, 1) leans toward +x, more at one time than
    // another.
    wind.SetQuantities(1.0f, 1, 0, 0);
    wind.Advance(0.0f, true, true, 0, 0, 1);
    const float* m = wind.GetWindMatrix(0);
    const float topX0 = m[2]; // row 0 times (0, 0, 1)
    EXPECT_GT(topX0, 0.0f);
    // Only the time changes between the two calls, so a different entry can come only from the
    // sway.
    wind.Advance(1.3f, true, true, 0, 0, 1);
    EXPECT_NE(wind.GetWindMatrix(0)[2], topX0) << "the matrices sway with time";
    float first[4], second[4];
    wind.GetLeafAngles(first, second);
    EXPECT_NE(first[0], 0.0f);

    wind.SetQuantities(0.0f, 1, 0, 0);
    wind.Advance(2.0f, true, true, 0, 0, 1);
    // A diagonal entry of 1 is what an unbent matrix has. Matrix 1 is checked here, so the calm
    // must reach past the first one.
    EXPECT_FLOAT_EQ(wind.GetWindMatrix(1)[0], 1.0f) << "no strength, no sway";
}

TEST_F(TreeKitTest, WindFiles)
{
    WindFileSettings settings;
    // Differs from the 4 a new object starts with, so the checks after each refusal can tell
    // values that were kept from values reset to the default.
    settings.mMatrices = 6;
    settings.mLeafAngles = 9;
    CSpeedWind wind;
    ASSERT_TRUE(wind.LoadFromText(WindFileWriter::Format(settings))) << wind.GetError();
    EXPECT_EQ(wind.GetNumWindMatrices(), 6);
    EXPECT_EQ(wind.GetNumLeafAngles(), 9);

    // Covers a key before any section, a count above the limit, a count that is not whole, a
    // negative value, unknown names, and a key without a value.
    const struct
    {
        const char* text;
        const char* error;
    } refused[] = {
        {"matrices = 4\n", "line 1: expected"},
        {"[wind]\nmatrices = 17\n", "line 2: value out of range"},
        {"[wind]\nmatrices = 2.5\n", "line 2: value out of range"},
        {"[wind]\nbend = -1\n", "line 2: value out of range"},
        {"[wind]\nstorm = 1\n", "line 2: unknown key"},
        {"[gale]\n", "line 1: unknown section"},
        {"[wind]\nbend\n", "line 2: expected"},
    };
    for (const auto& c : refused)
    {
        // The same object is reused on purpose: each refused text meets the settings of the good
        // file, and none of them may be altered before the error is found.
        EXPECT_FALSE(wind.LoadFromText(c.text)) << c.text;
        EXPECT_EQ(wind.GetError().rfind(c.error, 0), 0u) << c.text << ": " << wind.GetError();
        EXPECT_EQ(wind.GetNumWindMatrices(), 6) << "a refused file changes nothing";
    }
    EXPECT_FALSE(wind.Load("missing.ini"));
}
