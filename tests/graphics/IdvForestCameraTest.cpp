// The forest camera state and the shader renderers' matrix helpers.

#include "source/graphics/IdvForestCamera.h"

#include "source/graphics/IdvMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class IdvForestCameraTest : public testing::Test
{
protected:
    void TearDown() override { gForestCamera = IdvForestCamera(); }
};

// n . p + d: positive outside.
float Side(const float* plane, float x, float y, float z)
{
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}
} // namespace

TEST(IdvMathTest, MatricesCombineAsOpenGLDoes)
{
    float m[16];
    IdvMatrixIdentity(m);
    float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    IdvMatrixMultiply(m, scale);
    IdvMatrixTranslate(m, 1, 2, 3);
    // Scale then translate post-multiplied: a point is moved first, then scaled.
    EXPECT_EQ(m[12], 2.0f);
    EXPECT_EQ(m[13], 4.0f);
    EXPECT_EQ(m[14], 6.0f);
    float copy[16];
    IdvMatrixCopy(m, copy);
    IdvMatrixTranspose(copy);
    EXPECT_EQ(copy[3], 2.0f);
    EXPECT_EQ(copy[12], 0.0f);

    IdvMatrixArray list;
    EXPECT_EQ(list.Data(), nullptr);
    list.Add(m);
    list.Add(copy);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Data()[16 + 3], 2.0f);
}

TEST(IdvMathTest, RotationsTurnAsTheirFormulaSays)
{
    // v cos t + (v x a) sin t: x turned 90 degrees about z goes to -y.
    float rotation[9];
    IdvRotationZ3(90, rotation);
    const float x[3] = {1, 0, 0};
    float turned[3];
    IdvTransform3(rotation, x, turned);
    EXPECT_NEAR(turned[0], 0, 1e-6);
    EXPECT_NEAR(turned[1], -1, 1e-6);
    const float axis[3] = {1, 0, 0};
    IdvRotationAxis3(180, axis, rotation);
    const float y[3] = {0, 1, 0};
    IdvTransform3(rotation, y, turned);
    EXPECT_NEAR(turned[1], -1, 1e-6);

    float tiny[3] = {0.001f, 0.002f, 0.0f};
    IdvVecNormalize(tiny);
    EXPECT_FLOAT_EQ(tiny[0], 0.1f) << "too short to normalise: divided by 0.01";
    float unit[3] = {3, 0, 4};
    IdvVecNormalize(unit);
    EXPECT_FLOAT_EQ(unit[2], 0.8f);

    IdvBox box;
    EXPECT_FALSE(box.IsExtended());
    EXPECT_EQ(box.mMin[0], 3.4028235e38f);
    box.Extend(unit);
    EXPECT_TRUE(box.IsExtended());
    const IdvPlacement placement;
    EXPECT_EQ(placement.mScale, 1.0f);
    EXPECT_EQ(placement.mSecond[2], 1.0f);
}

TEST_F(IdvForestCameraTest, CullFrustumOfACameraLookingDownMinusZ)
{
    SetCullDistances(60, 40);
    float first = 0;
    float second = 0;
    GetCullDistances(&first, &second);
    EXPECT_EQ(first + second, 100.0f);
    // A = 1, V = 90 / 57.29578: a right angle, so 45 degrees each way.
    SetCullFieldOfView(1.0f, 90.0f);
    const float position[3] = {10, 20, 0};
    float view[16];
    IdvMatrixIdentity(view);
    SetCullCamera(position, view);

    const IdvForestCamera& camera = gForestCamera;
    EXPECT_FLOAT_EQ(camera.mPlanes[0][2], -1.0f) << "far plane faces along the view";
    EXPECT_LT(Side(camera.mPlanes[0], 10, 20, -99), 0.0f);
    EXPECT_GT(Side(camera.mPlanes[0], 10, 20, -101), 0.0f);
    // Inside: straight ahead; outside: beyond each side at 45 degrees.
    for (int plane = 1; plane < 5; ++plane)
        EXPECT_LT(Side(camera.mPlanes[plane], 10, 20, -50), 0.0f) << plane;
    EXPECT_GT(Side(camera.mPlanes[1], 10, 20 - 60, -50), 0.0f);
    EXPECT_GT(Side(camera.mPlanes[3], 10, 20 + 60, -50), 0.0f);
    EXPECT_GT(Side(camera.mPlanes[2], 10 + 60, 20, -50), 0.0f);
    EXPECT_GT(Side(camera.mPlanes[4], 10 - 60, 20, -50), 0.0f);

    // Far corners 100 to each side of (10, 20, -100), and the camera.
    EXPECT_NEAR(camera.mRectMin[0], -90, 1e-3);
    EXPECT_NEAR(camera.mRectMax[0], 110, 1e-3);
    EXPECT_NEAR(camera.mRectMin[1], -80, 1e-3);
    EXPECT_NEAR(camera.mRectMax[1], 120, 1e-3);
}

TEST_F(IdvForestCameraTest, BillboardCornersTurnWithTheCamerasAzimuth)
{
    const float position[3] = {0, 0, 0};
    // Rows: right (0, 1, 0), up (0, 0, 1), forward (1, 0, 0): the camera looks down -x.
    const float view[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    SetCullCamera(position, view);
    EXPECT_FLOAT_EQ(gForestCamera.mForward[0], 1.0f);
    // Azimuth -atan2(0, -1) = -180 degrees: (0, 0.5, 1) turns to (0, -0.5, 1).
    EXPECT_NEAR(gForestCamera.mBillboard[0][0], 0, 1e-5);
    EXPECT_NEAR(gForestCamera.mBillboard[0][1], -0.5f, 1e-5);
    EXPECT_NEAR(gForestCamera.mBillboard[0][2], 1, 1e-5);
    EXPECT_NEAR(gForestCamera.mBillboard[3][1], -0.5f, 1e-5);
    EXPECT_NEAR(gForestCamera.mBillboard[2][1], 0.5f, 1e-5);
}
