// The tree model wrapper: loading, packing its parts into the shared buffers, the billboard
// template and the instances' level-of-detail update.

#include "source/speedtree/CSpeedTreeWrapper.h"

#include "platform/treekit/CSpeedWind.h"
#include "source/graphics/CIdvImmediateModeBuffer.h"
#include "source/speedtree/SForestInstance.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tests/speedtree/TreeTestFiles.h"
#include "tools/writers/WindFileWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Loads small generated trees and checks what the wrapper makes of them: materials, packed branch
// and leaf vertices, the billboard template and an instance's levels of detail. A test loads a
// model first, then calls the Setup methods, which append to a vertex buffer that several models
// may share and record each level's start and count. Those ranges are compared with numbers worked
// out from the tree's description. The fixture's wind has to be loaded beforehand, since Load
// takes its matrix count and the geometry packing takes the wind itself.
class CSpeedTreeWrapperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        WindFileSettings settings;
        ASSERT_TRUE(mWind.LoadFromText(WindFileWriter::Format(settings)));
    }

    // Writes every tree to the same path, so a second call overwrites the first file. Models
    // loaded earlier keep working because their Load has already finished.
    bool Load(CSpeedTreeWrapper& model, const STreeFileDesc& desc, std::string& error)
    {
        return model.Load(error, WriteTree("trees/tree.tree", desc), mWind.GetNumWindMatrices(), 5, -1.0f, -1.0f);
    }

    // The floats of a finished buffer's vertex store.
    static std::vector<float> StoreFloats(const CIdvGeometryBuffer& buffer)
    {
        // The store's size is given in bytes, and each float takes 4 of them.
        std::vector<float> floats(static_cast<size_t>(buffer.GetVertexStoreBytes() / 4));
        // Reads the data back from OpenGL, so the caller must have called FinishVertices first.
        // The binding is reset to 0 so that later code does not use this buffer by accident.
        glBindBuffer(GL_ARRAY_BUFFER, buffer.GetVertexBufferName());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats.size() * 4), floats.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return floats;
    }

    GlTestWindow mWindow{16, 16};
    CSpeedWind mWind;
    ScopedTreeKitState mKit;
};
} // namespace

TEST(CSpeedTreeWrapperMathTest, PackedWindAndFastRoot)
{
    // Four matrices: index bytes 0..3 carry the whole parts 0, 2, 5, 7.
    const float whole[4] = {0, 2, 5, 7};
    for (uint8_t k = 0; k < 4; ++k)
    {
        const float packed = CSpeedTreeWrapper::PackWind(k, 0.5f, 4);
        EXPECT_FLOAT_EQ(std::floor(packed), whole[k]);
        EXPECT_NEAR(packed - whole[k], 0.49f, 1e-5f) << "weight x 0.98";
    }
    // 7 + 0.9999 * 0.98 is about 7.98. Without the factor a weight of 1 would carry into the whole
    // part and select another slot.
    EXPECT_LT(CSpeedTreeWrapper::PackWind(3, 0.9999f, 4), 8.0f) << "a full weight stays below the next slot";

    // The root is exact for the powers of four here but gives 1.5 for 2, where the true value is
    // about 1.414. Other tests call it for their expected values for this reason.
    const struct
    {
        float x;
        float root;
    } roots[] = {{4.0f, 2.0f}, {16.0f, 4.0f}, {2.0f, 1.5f}, {1.0f, 1.0f}};
    for (const auto& r : roots)
        EXPECT_FLOAT_EQ(CSpeedTreeWrapper::FastSqrt(r.x), r.root) << r.x;
}

TEST_F(CSpeedTreeWrapperTest, LoadFailuresGiveTheirTexts)
{
    CSpeedTreeWrapper model;
    std::string error;
    // Calls the model directly, as the helper would write the file that has to be missing.
    EXPECT_FALSE(model.Load(error, "trees/none.tree", 4, 1, 700.0f, 0.0f));
    EXPECT_EQ(error, "Failed to open tree file [trees/none.tree]");

    // The file opens and is read, but without a trunk the geometry cannot be computed, so the
    // failure comes from a later step and has another text.
    STreeFileDesc noTrunk = SmallTreeDesc();
    noTrunk.mHasTrunk = false;
    CSpeedTreeWrapper bare;
    EXPECT_FALSE(Load(bare, noTrunk, error));
    EXPECT_EQ(error, "Internal Error: CSpeedTreeRT::Compute() failed for [trees/tree.tree]");
}

TEST_F(CSpeedTreeWrapperTest, RadiusMaterialsAndBranchTextures)
{
    STreeFileDesc desc = SmallTreeDesc();
    desc.mBranchMaps[1] = "detail.dds";
    CSpeedTreeWrapper model;
    std::string error;
    ASSERT_TRUE(Load(model, desc, error)) << error;
    EXPECT_TRUE(error.empty());

    float box[6];
    model.GetBoundingBox(box);
    // Only the height is measured from the middle of the box; x and y are measured from the tree's
    // own axis.
    const float c = (box[2] + box[5]) / 2;
    float radius = 0.0f;
    for (float x : {box[0], box[3]})
        for (float y : {box[1], box[4]})
            for (float z : {box[2], box[5]})
                radius = std::max(radius, CSpeedTreeWrapper::FastSqrt(x * x + y * y + (c - z) * (c - z)));
    EXPECT_FLOAT_EQ(model.GetBoundingRadius(), radius) << "the farthest corner by the fast root";

    float kit[CSpeedTreeRT::kMaterialFloats];
    model.GetBranchMaterial(kit);
    // The kit's array holds diffuse from index 0 and ambient from index 3. Ambient is scaled by a
    // light scalar, while diffuse is copied as it is.
    EXPECT_FLOAT_EQ(model.GetBranchMaterialData().mAmbient[0], kit[3] * model.GetLightScalarData()[4])
        << "ambient times light scalar 4";
    EXPECT_FLOAT_EQ(model.GetBranchMaterialData().mDiffuse[0], kit[0]);

    // The helper writes no textures, so the bark map cannot be loaded. Both messages are warnings:
    // Load has already returned true above.
    const std::string log = ReadLog();
    EXPECT_NE(log.find("WARNING: Failed to load branch layer [Diffuse] texture: 'trees/bark.dds' for [trees/tree.tree]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING: This app is configured to ignore the branch detail layer 'trees/detail.dds' for "
                       "[trees/tree.tree]"),
              std::string::npos);
}

TEST_F(CSpeedTreeWrapperTest, BranchPackingWithoutSelfShadowAndWithSeveralStrips)
{
    CSpeedTreeWrapper plain;
    CSpeedTreeWrapper stripped;
    std::string error;
    ASSERT_TRUE(Load(plain, SmallTreeDesc(), error));
    // Three strips in a level is a case the packing does not draw. It must end in empty levels and
    // must not disturb the plain tree that shares the buffer.
    STreeFileDesc several = SmallTreeDesc();
    several.mBranchStrips = 3;
    ASSERT_TRUE(Load(stripped, several, error));

    CIdvImmediateModeBuffer buffer(200);
    plain.SetupBranchGeometry(buffer, mWind);
    const int afterFirst = buffer.GetVertexCount();
    stripped.SetupBranchGeometry(buffer, mWind);
    EXPECT_EQ(stripped.GetBranchBaseVertex(), afterFirst) << "the second model starts after the first";

    EXPECT_TRUE(plain.HasBranches());
    EXPECT_FALSE(plain.HasBranchSelfShadow());
    ASSERT_EQ(plain.GetBranchLevels().size(), 3u);
    EXPECT_EQ(plain.GetBranchLevels()[0].mStart, 0);
    // Two vertices for each step around the trunk, with the first step repeated to close it: 2 * 9
    // = 18. The next level starts at 18.
    EXPECT_EQ(plain.GetBranchLevels()[0].mCount, 2 * (8 + 1)) << "8 sides, closed";
    EXPECT_EQ(plain.GetBranchLevels()[1].mStart, plain.GetBranchLevels()[0].mCount);

    EXPECT_FALSE(stripped.HasBranches()) << "a level of several strips draws nothing";
    for (const auto& level : stripped.GetBranchLevels())
        EXPECT_EQ(level.mCount, 0);

    // The vertices have to be finished before StoreFloats can read them back from the buffer
    // object.
    buffer.FinishVertices();
    ASSERT_EQ(buffer.GetVertexSize(), 76);
    const std::vector<float> floats = StoreFloats(buffer);
    // A vertex of 76 bytes is 19 floats, so value k of vertex v is at v * 19 + k in the loop
    // below.
    ASSERT_EQ(floats.size(), static_cast<size_t>(buffer.GetVertexCount()) * 19);
    // Stops at afterFirst, so the checks cover the plain tree's vertices alone.
    for (int v = 0; v < afterFirst; ++v)
    {
        EXPECT_EQ(floats[v * 19 + 3], 0.0f) << "self-shadow u without coordinates";
        EXPECT_EQ(floats[v * 19 + 7], 0.0f) << "self-shadow v without coordinates";
        // The packed wind value, a slot number plus a weight below 1, which stays under 10 for a
        // valid matrix index.
        const float wind = floats[v * 19 + 10];
        EXPECT_GE(wind, 0.0f);
        EXPECT_LT(wind, 10.0f);
    }
}

TEST_F(CSpeedTreeWrapperTest, MeshedLeavesLeaveNoCards)
{
    STreeFileDesc desc = SmallTreeDesc();
    desc.mLeafMeshes = true;
    CSpeedTreeWrapper model;
    std::string error;
    ASSERT_TRUE(Load(model, desc, error));
    CIdvImmediateModeBuffer cards(200);
    CIdvImmediateModeBuffer meshes(200);
    model.SetupLeafGeometry(cards, mWind);
    model.SetupLeafMeshGeometry(meshes, mWind);

    EXPECT_FALSE(model.HasLeafCards());
    EXPECT_TRUE(model.HasLeafMeshes());
    EXPECT_EQ(cards.GetVertexCount(), 0);
    ASSERT_EQ(model.GetLeafCardLevels().size(), 3u);
    for (const auto& level : model.GetLeafCardLevels())
        EXPECT_EQ(level.mCount, 0) << "every leaf has a mesh: card length 0";
    // With six indices a leaf the levels hold 144, 72 and 36 indices, so they start at 0, 144 and
    // 216 and end at 252, the pending index count.
    const int leaves[3] = {24, 12, 6};
    int start = 0;
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_EQ(model.GetLeafMeshLevels()[level].mStart, start);
        EXPECT_EQ(model.GetLeafMeshLevels()[level].mCount, leaves[level] * 6) << "two triangles a leaf";
        start += leaves[level] * 6;
    }
    EXPECT_EQ(meshes.GetPendingIndexCount(), static_cast<size_t>(start));
}

TEST_F(CSpeedTreeWrapperTest, LeafCardsAndBillboardTemplate)
{
    CSpeedTreeWrapper model;
    std::string error;
    ASSERT_TRUE(Load(model, SmallTreeDesc(), error));
    CIdvImmediateModeBuffer cards(200);
    model.SetupLeafGeometry(cards, mWind);
    ASSERT_TRUE(model.HasLeafCards());
    // A card has four corners, so level 1 begins after 24 * 4 = 96 vertices and holds 12 * 4 = 48.
    EXPECT_EQ(model.GetLeafCardLevels()[1].mStart, 24 * 4);
    EXPECT_EQ(model.GetLeafCardLevels()[1].mCount, 12 * 4);

    // The argument is the model's first image index in the shared set. It comes back in each
    // corner's mUnit1[1], followed by the number of images.
    model.SetupBillboards(3);
    EXPECT_EQ(model.GetBillboardImageCount(), 2);
    const auto* t = model.GetBillboardTemplate();
    for (int corner = 0; corner < 4; ++corner)
    {
        // The fourth position value carries the corner's number and not a coordinate.
        EXPECT_EQ(t[corner].mPosition[3], static_cast<float>(corner));
        EXPECT_EQ(t[corner].mUnit1[1], 3.0f) << "first image index";
        EXPECT_EQ(t[corner].mUnit1[2], 2.0f);
        EXPECT_GT(t[corner].mUnit0[1], 0.0f) << "billboard height";
    }
    // Image i spans u from i / 2 to (i + 1) / 2: (u, v, u - s, v - t) of its first and third pairs.
    const std::vector<float> expected = {0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f};
    // Four values for each image. Image 0 ends at u = 0.5 and image 1 at u = 1, and both are 0.5
    // wide and 1 high.
    EXPECT_EQ(model.GetBillboardTexCoords(), expected);
}

// A tree without billboard images still loads. SetupBillboards reports it and leaves the
// coordinates empty, so code that reads them has to check the image count first.
TEST_F(CSpeedTreeWrapperTest, NoBillboardImagesIsAWarning)
{
    STreeFileDesc desc = SmallTreeDesc();
    desc.mBillboardImages = 0;
    CSpeedTreeWrapper model;
    std::string error;
    ASSERT_TRUE(Load(model, desc, error));
    model.SetupBillboards(0);
    EXPECT_EQ(model.GetBillboardImageCount(), 0);
    EXPECT_TRUE(model.GetBillboardTexCoords().empty());
    EXPECT_NE(ReadLog().find("WARNING: No billboard images found in [trees/tree.tree]"), std::string::npos);
}

TEST_F(CSpeedTreeWrapperTest, InstanceLevelOfDetail)
{
    CSpeedTreeWrapper model;
    std::string error;
    ASSERT_TRUE(Load(model, SmallTreeDesc(), error)); // Load switches the billboard transition on
    SForestInstance instance;
    instance.mModel = &model;

    // The three calls run on one instance and depend on their order, as the last check looks at a
    // level set by the second call.
    instance.SetLevelOfDetail(1.0f);
    EXPECT_EQ(instance.mLeafLevels[0], 0);
    EXPECT_EQ(instance.mLeafLevels[1], 1);
    EXPECT_FALSE(instance.mBillboardShown);

    instance.SetLevelOfDetail(0.1f);
    EXPECT_EQ(instance.mLeafLevels[0], 2);
    // No second level is blended in once the last leaf level is reached, so the slot holds the
    // marker and must not be used as an index.
    EXPECT_EQ(instance.mLeafLevels[1], SForestInstance::kNoLevel) << "a negative kit level becomes 255";
    EXPECT_TRUE(instance.mBillboardShown) << "the last level fades into the billboard";
    EXPECT_GT(instance.mBillboardFade, 0.0f);
    EXPECT_FLOAT_EQ(instance.mLevelOfDetail, 0.1f);

    // At 0 the billboard stands alone at full strength. The leaf levels are left from the 0.1
    // call, so they say nothing about what to draw now.
    instance.SetLevelOfDetail(0.0f);
    EXPECT_TRUE(instance.mBillboardShown);
    EXPECT_FLOAT_EQ(instance.mBillboardFade, 1.0f);
    EXPECT_EQ(instance.mLeafLevels[0], 2) << "levels stay as they were";
}

TEST(SForestInstanceTest, RotationLandsInOneTurn)
{
    // One turn is not enough for the last case: -7 + 6.2831853 is still negative, and a second
    // turn gives about 5.566. Exactly one negative turn must land at 0.
    const struct
    {
        float given;
        float stored;
    } cases[] = {{0.5f, 0.5f}, {-0.5f, 6.2831853f - 0.5f}, {-6.2831853f, 0.0f}, {-7.0f, 2.0f * 6.2831853f - 7.0f}};
    for (const auto& c : cases)
    {
        SForestInstance instance;
        instance.SetRotation(c.given);
        EXPECT_NEAR(instance.mRotation, c.stored, 1e-5f) << c.given;
        EXPECT_GE(instance.mRotation, 0.0f);
        // The upper limit is excluded, so a full turn is stored as 0 and each direction has one
        // value.
        EXPECT_LT(instance.mRotation, 6.2831853f);
        // Compared with the sine of the given angle, because adding whole turns must not change
        // the direction. The third term is the same sine negated.
        EXPECT_NEAR(instance.mRotationTerms[0], std::sin(c.given), 1e-5f);
        EXPECT_FLOAT_EQ(instance.mRotationTerms[2], -instance.mRotationTerms[0]);
    }
}
