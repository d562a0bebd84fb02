// The 3D viewer pane built from a screen layout: its projection, its gradient, its subject drawn
// at its centre and nothing outside its rectangle, with and without the default model effect.

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WViewerPane.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/graphics/WModelEffect.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/LayoutWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kPaneId = WFourCC("VIEW");
constexpr uint32_t kTopLeft = 0xC04020FF;    // blue-ish
constexpr uint32_t kBottomRight = 0x20C040FF; // green-ish

// A model whose radius is given.
class RadiusModel : public WGraphic3D
{
public:
    explicit RadiusModel(float radius) : mRadius(radius) {}
    float GetRadius() const override { return mRadius; }

private:
    float mRadius;
};

// The camera a game dialog gives its pane: the pane's projection centred on the pane.
class PaneCamera : public WCamera
{
public:
    explicit PaneCamera(WViewerPane& pane) : mPane(pane) {}
    void Apply() override
    {
        ApplyView();
        float eye[3];
        float target[3];
        GetEye(eye);
        GetTarget(target);
        const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        mPane.SetCameraDistance(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        mPane.ApplyProjectionAt(mPane.GetCameraDistance());
    }

private:
    WViewerPane& mPane;
};

// Writes gui/viewer.slb: one 'WV3D' pane at the rectangle, with the four record colours.
std::string SaveLayout(int16_t x, int16_t y, int16_t width, int16_t height, const std::array<uint32_t, 4>& colours)
{
    LayoutWriter writer;
    LayoutPane pane;
    pane.mType = static_cast<uint32_t>(WFourCC("WV3D"));
    pane.mId = kPaneId;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    for (int i = 0; i < 4; ++i)
        pane.mColours[i] = colours[i];
    writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    EXPECT_TRUE(writer.Save("gui/viewer.slb"));
    return "gui/viewer";
}

// One frame of the display tree, read back before the swap (after it the back buffer is
// undefined).
class Frame
{
public:
    explicit Frame(const GlTestWindow& window) : mWidth(window.GetWidth()), mHeight(window.GetHeight())
    {
        mRgba.resize(static_cast<size_t>(mWidth) * mHeight * 4);
        gRenderer->BeginFrame();
        WGraphic::RenderRoot();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, mRgba.data());
        gRenderer->EndFrame();
    }

    // A colour word (alpha low, then red, green, blue); y from the top.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &mRgba[(static_cast<size_t>(mHeight - 1 - y) * mWidth + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[3]) | (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 24);
    }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mRgba;
};

bool IsRed(uint32_t colour)
{
    const int r = static_cast<int>((colour >> 8) & 0xFF);
    const int g = static_cast<int>((colour >> 16) & 0xFF);
    const int b = static_cast<int>((colour >> 24) & 0xFF);
    return r > 100 && r > g + 60 && r > b + 60;
}

class WViewerPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        SearchWorkingFolderOnly();
        ClearPaneFactories();
        RegisterStandardPaneFactories();
        mSystemsBefore = WEventParticles::GetSystemCount();
    }

    void TearDown() override
    {
        mScreen.reset();
        EXPECT_EQ(WEventParticles::GetSystemCount(), mSystemsBefore);
        if (gModelEffect.IsLoaded())
            gModelEffect.Release();
    }

    WViewerPane* Load(int16_t x, int16_t y, int16_t width, int16_t height, const std::array<uint32_t, 4>& colours)
    {
        const std::string name = SaveLayout(x, y, width, height, colours);
        mScreen.reset(WMenuScreen::LoadScreen(name.c_str(), mHarness.GetRoot(), nullptr, false));
        return dynamic_cast<WViewerPane*>(mScreen->FindChildByID(kPaneId));
    }

    ScreenHarness mHarness;
    std::unique_ptr<WMenuScreen> mScreen;
    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
    int mSystemsBefore = 0;
};
} // namespace

TEST_F(WViewerPaneTest, ALaidOutPaneKeepsDefaultColoursAndRegistersItsSystem)
{
    WViewerPane* pane = Load(10, 20, 200, 100, {kTopLeft, 0xFFFFFFFF, 0xFFFFFFFF, kBottomRight});
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetColours()[0], kTopLeft);
    EXPECT_EQ(pane->GetColours()[1], 0x6E6E6EFFu); // 0xFFFFFFFF keeps the default
    EXPECT_EQ(pane->GetColours()[2], 0x000000FFu);
    EXPECT_EQ(pane->GetColours()[3], kBottomRight);
    EXPECT_EQ(WEventParticles::GetSystemCount(), mSystemsBefore + 1);
    EXPECT_EQ(WEventParticles::GetSystem(mSystemsBefore), pane->GetScene()->GetLayer(0)->GetParticles());

    // Rotation axes: a non-zero x wins, then y, else z; a quarter turn a second.
    struct Case
    {
        float mAxis[3];
        int mExpected;
    };
    const Case cases[] = {{{0, 0, 1}, WViewerPane::kZAxisRotate},
                          {{0, 1, 0}, WViewerPane::kYAxisRotate},
                          {{0.5f, 1, 0}, WViewerPane::kXAxisRotate},
                          {{0, 0, 0}, WViewerPane::kZAxisRotate}};
    for (const Case& c : cases)
    {
        pane->SetRotation(90.0f, c.mAxis, false);
        EXPECT_EQ(pane->GetRotateAxis(), c.mExpected);
    }
}

TEST_F(WViewerPaneTest, FittingARadius40ModelLooksFrom60WithTheFarPlaneAt18000)
{
    WViewerPane* pane = Load(220, 190, 200, 100, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    ASSERT_NE(pane, nullptr);
    auto* subject = new WGameObject(false);
    subject->SetModel(new RadiusModel(40.0f), true);
    pane->SetSubject(subject, true, false, true);
    EXPECT_FLOAT_EQ(pane->GetCameraDistance(), 60.0f);

    // A subject without a model is kept and leaves the distance.
    pane->SetCameraDistance(75.0f);
    pane->SetSubject(new WGameObject(false), true, false, true);
    EXPECT_FLOAT_EQ(pane->GetCameraDistance(), 75.0f);
    EXPECT_NE(ReadLog().find("subject->GetGraphics() != NULL"), std::string::npos);
    auto* again = new WGameObject(false);
    again->SetModel(new RadiusModel(40.0f), true);
    pane->SetSubject(again, true, true, true);

    pane->ApplyProjection();
    float modelview[16];
    float projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // The view from (60, 0, 0): the origin lies 60 in front of the eye.
    EXPECT_NEAR(modelview[14], -60.0f, 0.01f);
    // glFrustum: element 10 = -(f + n) / (f - n), 14 = -2 f n / (f - n).
    const float n = 2.0f * 100.0f / 480.0f;
    const float f = 18000.0f;
    EXPECT_NEAR(projection[10], -(f + n) / (f - n), 1e-5f);
    EXPECT_NEAR(projection[14], -2.0f * f * n / (f - n), 1e-3f);
    // The pane's centre is the screen's centre (320, 240): a symmetric frustum.
    EXPECT_NEAR(projection[8], 0.0f, 1e-5f);
    EXPECT_NEAR(projection[9], 0.0f, 1e-5f);
}

TEST_F(WViewerPaneTest, ACameraSetTwiceChangesOnlyItsOwnership)
{
    WViewerPane* pane = Load(0, 0, 100, 100, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    ASSERT_NE(pane, nullptr);
    auto* first = new WCamera();
    pane->SetCamera(first, true);
    pane->SetCamera(first, false); // now layer 0's
    pane->SetCamera(first, true);  // the pane's again
    pane->SetCamera(new WCamera(), true); // the first, the pane's, is deleted
    EXPECT_TRUE(pane->PaneOwnsCamera());
    pane->SetCamera(new WCamera(), false); // the pane's is deleted; layer 0 owns this one
    EXPECT_FALSE(pane->PaneOwnsCamera());
    // Clearing the scene with a new subject deletes the layer's camera: the pane forgets it.
    pane->SetSubject(new WGameObject(false), true, false, false);
    pane->SetSubject(new WGameObject(false), true, true, false);
    EXPECT_EQ(pane->GetCamera(), nullptr);
    // Leak and double-delete checks are the sanitizer's.
}

TEST_F(WViewerPaneTest, APaneDestroyedBeforeTheEventMapIsClearedLeavesNoFreedEmitter)
{
    const ScopedEventMap eventMap; // unloaded and shut however the test ends
    auto* pane = new WViewerPane(nullptr);
    const int index = WEventParticles::FindSystem(pane->GetScene()->GetLayer(0)->GetParticles());
    ASSERT_GE(index, 0);
    EventEmitterDesc spark;
    spark.mResource = "spark";
    spark.mSystemIndex = static_cast<int16_t>(index);
    EventMapDesc map;
    map.mEvent = 70;
    map.Add(WEventActionKind::SharedEmitter, EventMapSetWriter::SharedEmitter(spark));
    ASSERT_GT(LoadEventMaps("pane.slb", {map}), 0);
    ASSERT_NE(WEventParticles::FindEmitter("spark", index), nullptr);

    delete pane;
    EXPECT_EQ(WEventParticles::CountSharedEmitters(), 0);
    WEventMap::TriggerEvent(70, nullptr, nullptr, -1, -1);
}

class WViewerPaneDrawTest : public WViewerPaneTest, public testing::WithParamInterface<bool>
{
};

TEST_P(WViewerPaneDrawTest, ACornerPaneShowsItsGradientItsSubjectAndNothingOutside)
{
    const bool withEffect = GetParam();
    if (withEffect)
    {
        const std::filesystem::path source = std::filesystem::path(VESK_SOURCE_DIR) / "data/terrain/default.fx";
        ASSERT_TRUE(WriteWholeFile("terrain/default.fx", ReadWholeFile(source)));
        ASSERT_TRUE(gModelEffect.Load("./terrain/default.fx", {"USE_FOG", "1"})) << gModelEffect.GetLoadError();
    }
    WViewerPane* pane = Load(0, 0, 200, 160, {kTopLeft, kTopLeft, kBottomRight, kBottomRight});
    ASSERT_NE(pane, nullptr);
    // Nothing, not even the gradient, without a subject.
    mHarness.RunFrames(1);
    EXPECT_FALSE(ColoursNearRgb(Frame(mHarness.GetWindow()).At(2, 2), kTopLeft, 12));

    GlbWriter ball;
    GlbWriter::Material red;
    red.diffuse[1] = 0;
    red.diffuse[2] = 0;
    ball.AddMaterial(red);
    ball.AddGroup(GlbWriter::SphereBand("ball", 60.0f, 8, 8, 0, 8, 0));
    ASSERT_TRUE(ball.Save("ball.glb"));
    auto* subject = new WGameObject(false);
    subject->SetModel(WGraphic3D::Create("ball.glb", 1.0f), true);
    // A new object stands at the engine's unset position; the ball belongs where the camera looks.
    subject->SetPositionXYZ(0.0f, 0.0f, 0.0f);
    pane->SetSubject(subject, true, false, false);
    auto* camera = new PaneCamera(*pane);
    camera->SetEye(100.0f, 0.0f, 0.0f);
    camera->SetTarget(0.0f, 0.0f, 0.0f);
    const float up[3] = {0.0f, 0.0f, 1.0f};
    camera->SetUp(up);
    // The camera glides to its goals each frame: they hold still at the same place.
    camera->SetEyeGoal(100.0f, 0.0f, 0.0f);
    camera->SetTargetGoal(0.0f, 0.0f, 0.0f);
    camera->SetUpGoal(up);
    pane->SetCamera(camera, true);
    auto* lights = new WGfxEnvironment();
    lights->SetAmbient(255, 255, 255);
    pane->GetScene()->GetLayer(0)->SetEnvironment(lights, true);
    mHarness.RunFrames(2);

    const Frame window(mHarness.GetWindow());
    EXPECT_TRUE(ColoursNearRgb(window.At(2, 2), kTopLeft, 12)) << DescribeColour(window.At(2, 2));
    EXPECT_TRUE(ColoursNearRgb(window.At(197, 157), kBottomRight, 12))
        << DescribeColour(window.At(197, 157));
    // The ball fills the middle of the pane, not a dot at its centre.
    for (auto [x, y] : {std::pair{100, 80}, std::pair{70, 80}, std::pair{130, 80}, std::pair{100, 55}, std::pair{100, 105}})
    {
        const uint32_t inside = window.At(x, y);
        EXPECT_TRUE(IsRed(inside)) << x << ", " << y << ": " << DescribeColour(inside);
    }
    // Outside the pane: neither the gradient nor the model.
    for (auto [x, y] : {std::pair{210, 80}, std::pair{100, 170}, std::pair{320, 240}, std::pair{600, 400}})
    {
        const uint32_t outside = window.At(x, y);
        EXPECT_FALSE(IsRed(outside)) << x << ", " << y;
        EXPECT_FALSE(ColoursNearRgb(outside, kTopLeft, 12)) << x << ", " << y;
        EXPECT_FALSE(ColoursNearRgb(outside, kBottomRight, 12)) << x << ", " << y;
    }
    mScreen.reset();
    if (withEffect)
        ExpectNoEffectLeft();
}

INSTANTIATE_TEST_SUITE_P(Effect, WViewerPaneDrawTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "WithModelEffect" : "FixedFunction"; });
