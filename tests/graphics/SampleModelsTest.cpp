// The sample models as the sample data set lays them out, drawn under a scene layer's camera.

#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/SampleDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kBackground = 0x808080FF;

// The models folder copied into the test's working folder; the material list and CAMERA put
// back afterwards.
class SampleModelsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path models = SampleDataFolder() / "models";
        if (SampleDataFolder().empty() || !fs::is_directory(models))
            GTEST_SKIP() << "no sample data: build the sampledata target first";
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        fs::copy(models, fs::current_path() / "models", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        mSavedMaterials = gMaterialList.GetCount();
        mSavedCamera = CAMERA;
        mCamera.SetEye(0, 1, 10);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(0, 1, 0);
        mLayer = mScene.GetLayer(0);
        mLayer->SetCamera(&mCamera, false);
    }
    void TearDown() override
    {
        gMaterialList.TruncateForTest(mSavedMaterials);
        CAMERA = mSavedCamera;
    }

    uint32_t PixelAt(float x, float y, float z) const
    {
        float sx = 0.0f;
        float sy = 0.0f;
        gRenderState->Project(x, y, z, &sx, &sy);
        return mWindow.ReadPixel(static_cast<int>(sx), static_cast<int>(sy));
    }

    GlTestWindow mWindow{128, 128};
    WCamera mCamera;
    WScene mScene;
    WSceneLayer* mLayer = nullptr;
    int mSavedMaterials = 0;
    WCamera* mSavedCamera = nullptr;
};
} // namespace

TEST_F(SampleModelsTest, CubeAndSphereDrawInPlaceTheTranslucentGroupAfterTheOpaqueOne)
{
    std::unique_ptr<WGraphic3D> cube(WGraphic3D::Create("models/cube.glb", 1.0f));
    std::unique_ptr<WGraphic3D> sphere(WGraphic3D::Create("models/sphere", 1.0f));
    ASSERT_NE(dynamic_cast<WMaglob*>(cube.get()), nullptr);
    ASSERT_NE(dynamic_cast<WMaglob*>(sphere.get()), nullptr);
    ASSERT_EQ(cube->GetGroupCount(), 1);
    ASSERT_EQ(sphere->GetGroupCount(), 2);
    ASSERT_NE(cube->GetMaterialImage(0), nullptr);
    const float left[3] = {-2.5f, 0, 0};
    const float right[3] = {2.5f, 0, 0};
    cube->SetPosition(left);
    sphere->SetPosition(right);

    mWindow.Clear(kBackground);
    mLayer->Setup();
    cube->Render();
    sphere->Render();
    EXPECT_EQ(mLayer->GetDeferredCount(), 1);  // the sphere's lower group waits
    mLayer->DrawDeferred();
    EXPECT_EQ(mLayer->GetDeferredCount(), 0);

    EXPECT_FALSE(ColoursNearRgb(PixelAt(-2.5f, 0, 1), kBackground, 8)) << "cube " << DescribeColour(PixelAt(-2.5f, 0, 1));
    EXPECT_FALSE(ColoursNearRgb(PixelAt(2.5f, 0.9f, 1.0f), kBackground, 8)) << "sphere, upper group";
    EXPECT_FALSE(ColoursNearRgb(PixelAt(2.5f, -0.9f, 1.0f), kBackground, 8)) << "sphere, lower group";
    EXPECT_TRUE(ColoursNearRgb(PixelAt(0, 0, 0), kBackground, 8)) << "between them";
}

TEST_F(SampleModelsTest, TubeLoadsOneGroupOfTwoPartsOnItsSkeletonsBones)
{
    std::unique_ptr<WGraphic3D> graphic(WGraphic3D::Create("models/tube.wme", 1.0f));
    auto* tube = dynamic_cast<WMesh*>(graphic.get());
    ASSERT_NE(tube, nullptr);
    ASSERT_EQ(tube->GetGroupCount(), 1);
    EXPECT_EQ(tube->GetGroupPartCount(0), 2);
    EXPECT_TRUE(tube->HasBones());
    WSkeleton skeleton;
    ASSERT_TRUE(skeleton.Load("models/tube.whe"));
    const WMeshGroup& group = tube->GetData().mGroups[0];
    for (int b = 0; b < group.boneCount; ++b)
        EXPECT_GE(skeleton.FindBone(group.boneNames + 32 * b), 0) << "bone " << b;

    mWindow.Clear(kBackground);
    mLayer->Setup();
    tube->Update();
    tube->Render();
    EXPECT_FALSE(ColoursNearRgb(PixelAt(0, 1.0f, 0.5f), kBackground, 8)) << "lower part";
    EXPECT_FALSE(ColoursNearRgb(PixelAt(0, 3.0f, 0.5f), kBackground, 8)) << "upper part";
}
