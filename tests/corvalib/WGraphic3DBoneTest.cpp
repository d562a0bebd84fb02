// Graphics that follow a bone of another graphic's mixer, and the owned mixer's advance.

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/FakeMixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

// gFrameDeltaSeconds put back afterwards.
class WGraphic3DBoneTest : public testing::Test
{
protected:
    void SetUp() override { mSavedDelta = gFrameDeltaSeconds; }
    void TearDown() override { gFrameDeltaSeconds = mSavedDelta; }

    float mSavedDelta = 0.0f;
};

void ExpectRotation(const WQuat& actual, const WQuat& expected)
{
    float a[16];
    float e[16];
    WQuat::ToMatrix(actual, a);
    WQuat::ToMatrix(expected, e);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], e[i], 1e-5f) << "element " << i;
}
} // namespace

TEST_F(WGraphic3DBoneTest, AttachedGraphicFollowsItsBoneThroughTheTargetsUpdate)
{
    WGraphic3D target;
    const float targetPosition[3] = {10, 0, 0};
    target.SetPosition(targetPosition);
    FakeMixer mixer(2);
    mixer.Translate(1, 0, 5, 0);
    target.SetAnimation(&mixer, false);

    WGraphic3D rider;
    const float offset[3] = {1, 0, 0};
    rider.AttachToBone(&target, 1, offset, nullptr);
    rider.Update();  // attached: only the target's update moves it
    EXPECT_FLOAT_EQ(rider.GetAttachedPosition()[1], 0.0f);

    target.Update();
    EXPECT_FLOAT_EQ(rider.GetAttachedPosition()[0], 11.0f);
    EXPECT_FLOAT_EQ(rider.GetAttachedPosition()[1], 5.0f);
    WQuat fix;
    WQuat::FromEuler(-kPi / 2, 0, -kPi, fix);
    ExpectRotation(rider.GetAttachedRotation(), fix);

    // The bone moves and the target turns a quarter about z: the offset turns with it.
    mixer.Translate(1, 0, 8, 0);
    WQuat quarter;
    QuatFromAxisAngle(quarter, 0, 0, 1, kPi / 2);
    target.SetOrientation(quarter);
    target.Update();
    float expected[3] = {1, 8, 0};
    QuatRotateVector(expected, quarter);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rider.GetAttachedPosition()[k], expected[k] + targetPosition[k], 1e-4f) << "axis " << k;

    // A bone past the mixer's matrices is reported and leaves the transform as it was.
    rider.AttachToBone(&target, 7, offset, nullptr);
    target.Update();
    EXPECT_NEAR(rider.GetAttachedPosition()[1], expected[1], 1e-4f);
    rider.Detach();
    target.SetAnimation(nullptr, false);
}

TEST_F(WGraphic3DBoneTest, OwnedMixerAdvancesEachUpdateAndGoesWithTheGraphic)
{
    int deletions = 0;
    auto* owned = new FakeMixer(1, &deletions);
    FakeMixer borrowed(1);
    gFrameDeltaSeconds = 0.25f;
    {
        WGraphic3D graphic;
        graphic.SetAnimation(owned, true);
        graphic.Update();
        graphic.Update();
        EXPECT_FLOAT_EQ(owned->mAdvanced, 0.5f);

        WGraphic3D other;
        other.SetAnimation(&borrowed, false);
        other.Update();
        EXPECT_FLOAT_EQ(borrowed.mAdvanced, 0.0f);  // the owner advances it, not a borrower
        other.SetAnimation(nullptr, false);
    }
    EXPECT_EQ(deletions, 1);
}
