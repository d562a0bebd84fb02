// A group of 3D graphics drawn as one: the group's transform once, then every sub's own drawing.

#include "corvalib/Graphics/WGraphic3DGroup.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGraphicSphere.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0x0000FFFF;

// Counts its draws.
class CountingGraphic : public WGraphic3D
{
public:
    void Draw() override { ++mDraws; }

    int mDraws = 0;
};
} // namespace

TEST(WGraphic3DGroupDrawTest, RenderDrawsEverySubOnceAtTheGroupsPlace)
{
    GlTestWindow window(128, 128);
    ASSERT_TRUE(window.IsReady());
    const ScopedGlobal<WCamera*> savedCamera(CAMERA);
    window.Clear(kBlack);
    WCamera camera;
    camera.SetEye(0, 0, 200);
    camera.SetTarget(0, 0, 0);
    camera.SetUp(0, 1, 0);
    gRenderState->Begin3D();
    camera.Apply();

    // A red ball of radius 20 and a sub that counts.
    WGraphic3DGroup group;
    auto* counting = new CountingGraphic();
    group.AddSub(new WGraphicSphere(), 0.0f);
    group.AddSub(counting, 0.0f);
    // Every sub is told the place too; drawn under the group's transform, none is moved twice.
    const float place[3] = {40, 0, 0};
    group.SetPosition(place);
    group.Render();
    EXPECT_EQ(counting->mDraws, 1);

    const auto expectPixel = [&](float x, uint32_t expected) {
        float sx = 0;
        float sy = 0;
        gRenderState->Project(x, 0, 0, &sx, &sy);
        const uint32_t actual = window.ReadPixel(static_cast<int>(sx), static_cast<int>(sy));
        EXPECT_TRUE(ColoursNearRgb(actual, expected, 8))
            << "x " << x << ": " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
    };
    expectPixel(40, kRed);
    expectPixel(55, kRed);
    expectPixel(0, kBlack);
    expectPixel(70, kBlack);
}

TEST(WGraphic3DGroupDrawTest, SpinAndPartDrawsReachEverySub)
{
    WGraphic3DGroup group;
    auto* a = new CountingGraphic();
    auto* b = new CountingGraphic();
    group.AddSub(a, 0.0f);
    group.AddSub(b, 0.0f);

    // Filed as one part: that part is the whole group, any other draws nothing.
    group.DrawGroupByIndex(0, 0);
    group.DrawGroupByIndex(0, 1);
    group.DrawGroupByIndex(1, 0);
    EXPECT_EQ(a->mDraws, 1);
    EXPECT_EQ(b->mDraws, 1);
    EXPECT_EQ(group.GetGroupWMaterial(0, 0), nullptr);

    // A quarter turn about z in one second's frame, for the group and each sub alike.
    const ScopedGlobal<float> deltaSeconds(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 1.0f;
    group.Spin(0.25f, 0, 0, 1);
    WQuat turned;
    group.GetOrientation(turned);
    EXPECT_NEAR(turned.w, 0.70710678f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.70710678f, 1e-5f);
    for (const CountingGraphic* sub : {a, b})
    {
        WQuat orientation;
        sub->GetOrientation(orientation);
        EXPECT_NEAR(orientation.w, turned.w, 1e-6f);
        EXPECT_NEAR(orientation.x, turned.x, 1e-6f);
        EXPECT_NEAR(orientation.y, turned.y, 1e-6f);
        EXPECT_NEAR(orientation.z, turned.z, 1e-6f);
    }
}
