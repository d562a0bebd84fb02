// The sample models as the sample data set lays them out, drawn under a scene layer's camera and
// lights: in place, translucent groups last, the tube bent by its animation, the cube's shadow,
// and a model drawn through the default model effect as fixed function draws it.

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Graphics/WShadowVolume.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "platform/cg/CgRuntime.h"
#include "source/graphics/WModelEffect.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/SampleDataFolder.h"
#include "tools/writers/GlbWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kBackground = 0x808080FF;

// The models and terrain folders copied into the test's working folder; the material list,
// CAMERA, the shadow light, the frame time and the model effect put back afterwards.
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
        for (const char* folder : {"models", "terrain"})
            fs::copy(SampleDataFolder() / folder, fs::current_path() / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        mSavedMaterials = gMaterialList.GetCount();
        mSavedCamera = CAMERA;
        std::memcpy(mSavedLight, gShadowLightDir, sizeof(mSavedLight));
        mSavedDelta = gFrameDeltaSeconds;
        mSaved = true;
        mCamera.SetEye(0, 1, 10);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(0, 1, 0);
        mLayer = mScene.GetLayer(0);
        mLayer->SetCamera(&mCamera, false);
    }
    void TearDown() override
    {
        if (!mSaved)
            return;
        // A graphic drawn in a pass leaves its rotation in the effect's model matrix.
        float identity[16];
        MatrixIdentity(identity);
        std::memcpy(gModelEffect.GetModelMatrix(), identity, sizeof(identity));
        ExpectNoEffectLeft();
        gMaterialList.TruncateForTest(mSavedMaterials);
        CAMERA = mSavedCamera;
        std::memcpy(gShadowLightDir, mSavedLight, sizeof(mSavedLight));
        gFrameDeltaSeconds = mSavedDelta;
    }

    void Look(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX, float upY,
              float upZ)
    {
        mCamera.SetEye(eyeX, eyeY, eyeZ);
        mCamera.SetTarget(targetX, targetY, targetZ);
        mCamera.SetUp(upX, upY, upZ);
    }

    void ExpectEffectMatchesFixedFunction(WGraphic3D& model);

    // Whether the pixel of the world point differs from the background.
    bool Covered(float x, float y, float z) const { return !ColoursNearRgb(PixelAt(x, y, z), kBackground, 8); }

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
    float mSavedLight[3] = {};
    float mSavedDelta = 0.0f;
    bool mSaved = false;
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
}

TEST_F(SampleModelsTest, TubesPartsGoWhereTheBonesPutThemAtTwoTimes)
{
    std::unique_ptr<WGraphic3D> tube(WGraphic3D::Create("models/tube.wme", 1.0f));
    ASSERT_EQ(tube->GetGroupCount(), 1);
    WAnimSet mixer;
    ASSERT_TRUE(mixer.LoadSkeleton("models/tube.whe"));
    ASSERT_GE(mixer.AddAnimationFile("models/tube_bend.wam", 0), 0);
    mixer.SetSkinning(true);
    tube->SetAnimation(&mixer, false);
    // From the side (+x): y up the screen, the bend about x swings the upper part along z.
    Look(10, 2, 0, 0, 2, 0, 0, 1, 0);

    // At one second the tip's key is a 45-degree turn about x; the mixer's stream negates w, so
    // the upper part, from the tip bone's origin at y = 2, leans toward -z. The lower part stays
    // upright, and at two seconds the tip is back.
    struct Case
    {
        float time;
        bool upright;
    };
    for (const Case& c : {Case{0.0f, true}, Case{1.0f, false}, Case{2.0f, true}})
    {
        SCOPED_TRACE(c.time);
        mixer.SetSourceTime(0, c.time);
        mixer.Update(0.0f);
        mWindow.Clear(kBackground);
        mLayer->Setup();
        tube->Update();
        tube->Render();
        EXPECT_TRUE(Covered(0, 1.0f, 0)) << "lower part";
        EXPECT_EQ(Covered(0, 3.5f, 0), c.upright) << "upper part, upright";
        const float lean = 1.5f * 0.70710678f;
        EXPECT_EQ(Covered(0, 2.0f + lean, -lean), !c.upright) << "upper part, bent toward -z";
        EXPECT_FALSE(Covered(0, 2.0f + lean, lean)) << "nothing bends toward +z";
    }
    tube->SetAnimation(nullptr, false);
}

TEST_F(SampleModelsTest, CubesShadowDarkensTheFloor)
{
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    ASSERT_GE(stencilBits, 1);
    std::unique_ptr<WGraphic3D> cube(WGraphic3D::Create("models/cube.glb", 1.0f));
    const float above[3] = {0, 0, 2};
    cube->SetPosition(above);
    // The sun straight above; the camera looks down on the floor from the south.
    const float up[3] = {0, 0, 1};
    std::memcpy(gShadowLightDir, up, sizeof(up));
    Look(0, -8, 8, 0, 0, 0, 0, 0, 1);

    mWindow.Clear(kBackground);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    mLayer->Setup();
    gRenderState->DisableLighting();
    gRenderState->DisableTexturing();
    gRenderState->DisableBlend();
    gRenderState->SetColor(0xFFFFFFFF);
    glBegin(GL_QUADS);
    glVertex3f(-5, -5, 0);
    glVertex3f(5, -5, 0);
    glVertex3f(5, 5, 0);
    glVertex3f(-5, 5, 0);
    glEnd();
    cube->Render();
    cube->BuildShadowCasters();
    ASSERT_FALSE(cube->IsShadowVolumeEmpty());
    WShadowVolume::BeginShadows();
    WShadowVolume::BeginVolumePass();
    cube->DrawShadowVolume();
    WShadowVolume::DarkenShadowed();

    // White darkened once by black at 0.33; the floor points are in front of the cube.
    const uint32_t shadowed = PackColour(171, 171, 171, 255);
    struct Case
    {
        float x, y;
        bool inShadow;
    };
    const Case cases[] = {{0, -0.8f, true}, {0.8f, -0.8f, true}, {-0.8f, -0.9f, true},
                          {0, -3, false},   {3, 0, false},       {-3, -2, false}};
    for (const Case& c : cases)
    {
        const uint32_t pixel = PixelAt(c.x, c.y, 0);
        EXPECT_TRUE(ColoursNearRgb(pixel, c.inShadow ? shadowed : 0xFFFFFFFF, 4))
            << "floor (" << c.x << ", " << c.y << "): " << DescribeColour(pixel);
    }
}

namespace
{
// Two textured cubes of the sample cube's texture, 1.5 either side of x = 0, saved under models/.
void SaveCubePair(const char* name, const char* first, const char* second)
{
    GlbWriter writer;
    GlbWriter::Material textured;
    textured.textureKind = 2;
    textured.texture = "cube.tga";
    textured.flags = 0x0004;
    std::memset(textured.diffuse, 230, 4);
    writer.AddMaterial(textured);
    GlbWriter::Group left = GlbWriter::Cube(first, 1.0f, 0);
    GlbWriter::Group right = GlbWriter::Cube(second, 1.0f, 0);
    for (GlbWriter::Vertex& vertex : left.vertices)
        vertex.position[0] -= 1.5f;
    for (GlbWriter::Vertex& vertex : right.vertices)
        vertex.position[0] += 1.5f;
    writer.AddGroup(left);
    writer.AddGroup(right);
    ASSERT_TRUE(writer.Save(std::string("models/") + name));
}
} // namespace

// The model drawn under one sun by fixed function and then through the default model effect's
// pass (its light constants the same sun, in world space): the faces must agree.
void SampleModelsTest::ExpectEffectMatchesFixedFunction(WGraphic3D& model)
{
    WGfxEnvironment lights;
    const float sun[3] = {0.3f, 0.5f, 0.81f};
    lights.AddDirectionalLight(sun, PackColour(230, 220, 200, 255));
    lights.SetAmbient(60, 50, 70);
    mLayer->SetEnvironment(&lights, false);
    ASSERT_TRUE(gModelEffect.Load("./terrain/default.fx", {"USE_FOG", "1"})) << gModelEffect.GetLoadError();
    WColorF light;
    light.SetPacked(lights.GetLight(0)->colour);
    WColorF ambient;
    ambient.SetPacked(*lights.GetAmbient());
    gModelEffect.GetConstant(WModelEffect::Constant::LightDir).Set4f(sun[0], sun[1], sun[2], 0);
    gModelEffect.GetConstant(WModelEffect::Constant::LightColor).Set4fv(light.Data());
    gModelEffect.GetConstant(WModelEffect::Constant::AmbientLight).Set4fv(ambient.Data());
    gModelEffect.GetConstant(WModelEffect::Constant::CameraDirection).Set4f(0, 0, 1, 0);
    gModelEffect.GetConstant(WModelEffect::Constant::FogParams).Set4f(10000, 20000, 10000, 0);

    const auto draw = [&](bool throughEffect) {
        mWindow.Clear(kBackground);
        mLayer->Setup();
        if (throughEffect)
        {
            EXPECT_TRUE(gModelEffect.BeginPass(0));
        }
        model.Render();
        if (throughEffect)
        {
            EXPECT_EQ(gModelEffect.GetCurrentTechnique()->GetName(), "DefaultLit");
            gModelEffect.EndPass();
            cg::cgGLDisablePrograms();
        }
        std::vector<uint32_t> pixels;
        for (int y = 0; y < mWindow.GetHeight(); ++y)
            for (int x = 0; x < mWindow.GetWidth(); ++x)
                pixels.push_back(mWindow.ReadPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> fixed = draw(false);
    const std::vector<uint32_t> shaded = draw(true);
    mLayer->SetEnvironment(nullptr, false);

    // Edges may fall a pixel either way.
    int covered = 0;
    int differing = 0;
    std::set<uint32_t> shades;
    for (size_t i = 0; i < fixed.size(); ++i)
    {
        if (ColoursNearRgb(fixed[i], kBackground, 0))
            continue;
        ++covered;
        shades.insert(fixed[i]);
        if (!ColoursNearRgb(shaded[i], fixed[i], 4))
            ++differing;
    }
    EXPECT_GT(covered, static_cast<int>(fixed.size()) / 10);
    EXPECT_GT(shades.size(), 10u) << "faces lit differently";
    EXPECT_LE(differing, covered / 50) << differing << " of " << covered << " pixels differ";
}

TEST_F(SampleModelsTest, TurnedModelWithASpinningGroupLooksTheSameThroughTheDefaultEffect)
{
    // The first group spins about its own centre. The second used to be lit with the first
    // one's spin left in the effect's model matrix.
    SaveCubePair("pair.glb", "spinner", "still");
    std::unique_ptr<WGraphic3D> model(WGraphic3D::Create("models/pair.glb", 1.0f));
    ASSERT_EQ(model->GetGroupCount(), 2);
    ASSERT_NE(model->GetMaterialImage(0), nullptr);
    model->SetRotationDegrees(25, 35, 10);
    const float pivot[3] = {-1.5f, 0, 0};
    const float axis[3] = {0.6f, 0.8f, 0};
    model->SetGroupSpin(0, pivot, axis, 90.0f);
    gFrameDeltaSeconds = 0.25f;
    model->Update();
    model->Update();
    Look(0, 0, 8, 0, 0, 0, 0, 1, 0);
    ExpectEffectMatchesFixedFunction(*model);
}

TEST_F(SampleModelsTest, GroupsOnTheTubesBonesLookTheSameThroughTheDefaultEffect)
{
    // Groups named after the tube's bones, the tip bent 45 degrees: the effect used to light the
    // tip's group as if it had not turned.
    SaveCubePair("bones.glb", "root", "tip");
    std::unique_ptr<WGraphic3D> model(WGraphic3D::Create("models/bones.glb", 1.0f));
    WAnimSet mixer;
    ASSERT_TRUE(mixer.LoadSkeleton("models/tube.whe"));
    ASSERT_GE(mixer.AddAnimationFile("models/tube_bend.wam", 0), 0);
    mixer.SetSkinning(true);
    mixer.SetSourceTime(0, 1.0f);
    mixer.Update(0.0f);
    model->SetAnimation(&mixer, false);
    model->BindGroupsToAnimation();
    model->SetRotationDegrees(0, 30, 0);
    Look(0, 1, 9, 0, 1, 0, 0, 1, 0);
    ExpectEffectMatchesFixedFunction(*model);
    model->SetAnimation(nullptr, false);
}
