// Drawing of 3D graphics under a real camera: culling, camera-facing sprites, marker spheres.

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic3DSprite.h"
#include "corvalib/Graphics/WGraphicSphere.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/CameraDrawTestSupport.h"
#include "tests/kit/GlTestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Packed as blue, green, red, alpha from the high byte to the low one, which is why red is
// 0x0000FFFF.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr int kSize = 128;

// A box of half size 1 about its origin that counts its draws.
class CountingGraphic : public WGraphic3D
{
public:
    void GetBounds(float* outMin, float* outMax) const override
    {
        for (int k = 0; k < 3; ++k)
        {
            outMin[k] = -1.0f;
            outMax[k] = 1.0f;
        }
    }
    // The corner (1, 1, 1) is as far from the centre as the box reaches, a distance of √3; the
    // reference point is ignored.
    void FarthestVertex(float* outPoint, const float*) const override
    {
        for (int k = 0; k < 3; ++k)
            outPoint[k] = 1.0f;
    }
    int GetTriangleCount() const override { return 12; }
    void Draw() override { ++mDraws; }

    int mDraws = 0;
};

// A 128 x 128 window, a camera applied in 3D mode; CAMERA put back afterwards.
class WGraphic3DDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // window without checking it again.
        ASSERT_TRUE(mWindow.IsReady());
        mSavedCamera = CAMERA;
        mWindow.Clear(kBlack);
    }
    void TearDown() override { CAMERA = mSavedCamera; }

    void LookFrom(float x, float y, float z, const float* up)
    {
        LookAtOrigin(mCamera, x, y, z, up);
    }

    // The window pixel of a world point.
    void Project(float x, float y, float z, float* outX, float* outY) const
    {
        gRenderState->Project(x, y, z, outX, outY);
    }

    void ExpectPixel(float x, float y, uint32_t expected) const { ExpectPixelNear(mWindow, x, y, expected); }

    GlTestWindow mWindow{kSize, kSize};
    WCamera mCamera;
    WCamera* mSavedCamera = nullptr;
};
} // namespace

TEST_F(WGraphic3DDrawTest, CulledGraphicIsNeitherDrawnNorFlashedItsTrianglesCounted)
{
    const float up[3] = {0, 1, 0};
    // The eye is at z = 100 and looks toward the origin, so a graphic at z = 500 lies behind it.
    LookFrom(0, 0, 100, up);
    CountingGraphic inside;
    CountingGraphic behind;
    const float behindPosition[3] = {0, 0, 500};
    behind.SetPosition(behindPosition);
    // Three frames outlast a flash.
    const ScopedGlobal<float> deltaTime(gDeltaTime);
    // Three frames of half a flash add up to 1.5 flash lengths. The drawn graphic's flash runs
    // out, while the culled one's has not advanced and is still on.
    gDeltaTime = WGraphic::kFlashSeconds / 2.0f;
    for (CountingGraphic* graphic : {&inside, &behind})
    {
        graphic->SetSphereCulling(true);
        graphic->Flash();
    }
    // The renderer's count is cumulative, so the test compares the difference: three culled frames
    // of 12 triangles make 36.
    const int culledBefore = gRenderer->GetTrianglesCulled();
    for (int frame = 0; frame < 3; ++frame)
    {
        inside.Render();
        behind.Render();
    }
    EXPECT_EQ(inside.mDraws, 3);
    EXPECT_EQ(behind.mDraws, 0);
    EXPECT_FALSE(inside.IsFlashing());
    EXPECT_TRUE(behind.IsFlashing());
    EXPECT_EQ(gRenderer->GetTrianglesCulled() - culledBefore, 3 * 12);

    // Without sphere culling the same place is drawn.
    behind.SetSphereCulling(false);
    // The graphic has not moved, so this draw shows that the earlier ones were held back by sphere
    // culling alone.
    behind.Render();
    EXPECT_EQ(behind.mDraws, 1);
}

TEST_F(WGraphic3DDrawTest, RenderAtWithoutRotationUsesTheIdentity)
{
    CountingGraphic graphic;
    WQuat turned;
    QuatFromAxisAngle(turned, 0, 0, 1, 1.0f);
    // Set first so that RenderAt has something to replace: a null rotation must reset the
    // orientation to the identity, not keep this turn of one radian.
    graphic.SetOrientation(turned);
    const float point[3] = {1, 2, 3};
    graphic.RenderAt(point, nullptr);
    WQuat orientation;
    graphic.GetOrientation(orientation);
    EXPECT_FLOAT_EQ(orientation.w, 1.0f);
    EXPECT_FLOAT_EQ(orientation.z, 0.0f);
    EXPECT_EQ(graphic.mDraws, 1);
}

TEST_F(WGraphic3DDrawTest, SpriteIsAScreenAlignedSquareFacingTheCamera)
{
    // Seen from an oblique eye the square still projects as a square with level edges.
    const float up[3] = {0, 0, 1};
    LookFrom(60, 40, 80, up);
    auto* pixmap = new WPixmap();
    const uint8_t green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(pixmap->SetData(green, sizeof(green), 2, 2, WPixmap::kPixelRGBA, false, 1));
    auto* image = new WImageSPA();
    image->MakeFromPixmap(pixmap, 32);

    const float distance = std::sqrt(60.0f * 60.0f + 40.0f * 40.0f + 80.0f * 80.0f);
    // Half the square's side in pixels. The eye is √11600, about 107.7, from the origin, and half
    // the field of view is 22.5 degrees, so 10 units cover 10 / (107.7 x 0.414) x 64, about 14.3
    // pixels.
    const float half = 10.0f / (distance * std::tan(22.5f * 3.14159265f / 180.0f)) * (kSize / 2.0f);
    float cx = 0;
    float cy = 0;
    Project(0, 0, 0, &cx, &cy);

    // Both settings of SetDrawItself have to give the same picture, so the window is cleared and a
    // new sprite made for each pass.
    for (const bool drawItself : {false, true})
    {
        SCOPED_TRACE(drawItself);
        mWindow.Clear(kBlack);
        WGraphic3DSprite sprite;
        sprite.GetSprite()->SetImage(image, false, false);
        sprite.SetDrawItself(drawItself);
        // The sprite turns toward CAMERA, so without one it draws nothing. This render comes
        // first, while the window is still black, because a square drawn earlier would hide the
        // result.
        CAMERA = nullptr;
        sprite.Render();
        ExpectPixel(cx, cy, kBlack); // nothing without a current camera
        CAMERA = &mCamera;
        sprite.Render();
        ExpectLevelSquareAbout(mWindow, cx, cy, half, 0.8f, 1.3f, kGreen, kBlack);
    }
    // The sprites ended with their loop passes, so none of them is left using the image when it is
    // deleted.
    delete image;
}

TEST_F(WGraphic3DDrawTest, SphereGraphicIsASolidBallInItsColour)
{
    const float up[3] = {0, 1, 0};
    LookFrom(0, 0, 200, up);
    // Pixels covered by the default radius of 20 seen from 200 away: 20 / (200 x 0.414) x 64,
    // about 15.5. The samples at 0.8 and 1.2 of that fall about 12.4 and 18.5 pixels from the
    // centre, one inside the ball and one outside.
    const float half = 20.0f / (200.0f * std::tan(22.5f * 3.14159265f / 180.0f)) * (kSize / 2.0f);
    float cx = 0;
    float cy = 0;
    Project(0, 0, 0, &cx, &cy);

    WGraphicSphere sphere;
    EXPECT_EQ(sphere.GetColor(), WGraphicSphere::kDefaultColour);
    sphere.Render();
    ExpectPixel(cx, cy, kRed);
    ExpectPixel(cx + 0.8f * half, cy, kRed);
    ExpectPixel(cx + 1.2f * half, cy, kBlack);

    mWindow.Clear(kBlack);
    sphere.SetColor(kGreen);
    // Half the default radius covers about 7.7 pixels, so the sample at 0.8 x half, about 12.4
    // pixels out, now has to be black.
    sphere.SetRadius(10.0f);
    gRenderState->Begin3D();
    sphere.Render();
    ExpectPixel(cx, cy, kGreen);
    ExpectPixel(cx + 0.8f * half, cy, kBlack);
}
