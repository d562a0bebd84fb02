// The troop count drawn in a window: white segments of its digits on a black plate, facing the
// camera wherever it looks from.

#include "source/graphics/CTroopCountLabel.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
constexpr int kSize = 128;
const uint32_t kGrey = PackColour(90, 90, 90, 255);
const uint32_t kWhite = PackColour(255, 255, 255, 255);
const uint32_t kBlack = PackColour(0, 0, 0, 255);

class CTroopCountLabelDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        CAMERA = &mCamera;
    }

    // Draws the label at the origin seen from the eye, and answers the colour at a point of the
    // label's plane (u along the camera's right, v along its view-up, from the label's foot).
    void DrawFrom(CTroopCountLabel& label, float eyeX, float eyeY)
    {
        mWindow.Clear(kGrey);
        mCamera.SetEye(eyeX, eyeY, 50.0f);
        mCamera.SetTarget(0.0f, 0.0f, 50.0f);
        mCamera.SetUp(0.0f, 0.0f, 1.0f);
        gRenderState->Begin3D();
        mCamera.Apply();
        label.Render();
    }
    uint32_t ColourAt(float u, float v) const
    {
        float right[3];
        float up[3];
        mCamera.GetRight(right);
        mCamera.GetViewUp(up);
        float sx = 0.0f;
        float sy = 0.0f;
        EXPECT_EQ(gRenderState->Project(right[0] * u + up[0] * v, right[1] * u + up[1] * v,
                                        right[2] * u + up[2] * v, &sx, &sy),
                  1);
        return mWindow.ReadPixel(static_cast<int>(sx), static_cast<int>(sy));
    }

    GlTestWindow mWindow{kSize, kSize};
    WCamera mCamera;
    ScopedGlobal<WCamera*> mSavedCamera{CAMERA};
};
} // namespace

// One digit 60 wide and 100 high centred on the foot: its middle bar lit for an 8, the plate's
// black there for a 1; the plate ends 20 beyond the digit; a negative count draws nothing.
TEST_F(CTroopCountLabelDrawTest, TheDigitsSegmentsShowOnThePlateFacingTheCamera)
{
    const struct
    {
        int32_t mCount;
        float mEyeX, mEyeY;
        uint32_t mMiddle;       // at the digit's centre
        uint32_t mRightBar;     // on its upper right bar
        uint32_t mBeyond;       // past the plate's edge
    } cases[] = {
        {8, 0.0f, -600.0f, kWhite, kWhite, kGrey},
        {8, 600.0f, 0.0f, kWhite, kWhite, kGrey},   // from the side it still faces the camera
        {1, 0.0f, -600.0f, kBlack, kWhite, kGrey},
        {-1, 0.0f, -600.0f, kGrey, kGrey, kGrey},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.mCount << " eye " << c.mEyeX << ", " << c.mEyeY);
        CTroopCountLabel label(c.mCount);
        DrawFrom(label, c.mEyeX, c.mEyeY);
        for (const auto& [u, v, expected] : {std::tuple{0.0f, 50.0f, c.mMiddle}, std::tuple{24.0f, 75.0f, c.mRightBar},
                                             std::tuple{60.0f, 50.0f, c.mBeyond}})
        {
            const uint32_t actual = ColourAt(u, v);
            EXPECT_TRUE(ColoursNearRgb(actual, expected, 3))
                << "at (" << u << ", " << v << "): " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
        }
    }
}
