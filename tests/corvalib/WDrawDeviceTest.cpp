/*
 * Draws through the global renderer and render state into a small OpenGL window, then reads back
 * pixels, counters, the remembered colour, the mode or the modelview matrix. The fixture enters
 * the 2D mode over black before a test body runs, so black marks places nothing was drawn. Colour
 * travels two ways: FillRect and FrameRect take it from the render state, while FillRectSolid and
 * GradientRect get it with the call. BeginFrame drops the 2D mode, so a test drawing after it
 * calls Begin2D again.
 */
#include "corvalib/Graphics/WDrawDevice.h"

#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace
{
// Colour words hold blue, green, red and alpha from the high byte down, which is why red is
// 0x0000FFFF.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A 64 x 64 window in the 2D mode at scale 1: logical pixel (x, y) is window pixel (x, y).
class WDrawDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is drawn
        // without a window.
        ASSERT_TRUE(mWindow.IsReady());
        mWindow.Begin2D(kBlack);
    }

    void ExpectPixel(int x, int y, uint32_t expected, int tolerance = 0) const
    {
        const uint32_t actual = mWindow.ReadPixel(x, y);
        EXPECT_TRUE(ColoursNearRgb(actual, expected, tolerance))
            << "pixel (" << x << ", " << y << "): " << DescribeColour(actual) << ", expected "
            << DescribeColour(expected);
    }

    GlTestWindow mWindow;
};
} // namespace

TEST_F(WDrawDeviceTest, FilledRectangleLandsInPlaceInItsColour)
{
    // 0x3060C0FF: red 0xC0, green 0x60, blue 0x30, opaque.
    gRenderState->SetColor(0x3060C0FF);
    const float rect[4] = {10, 20, 16, 8};
    gRenderer->FillRect(rect, -1.0f);

    const uint32_t colour = 0x3060C0FF;
    struct Case
    {
        int x;
        int y;
        bool inside;
    };
    // The far edges are exclusive: with x 10 and width 16, column 25 is the last one filled and 26
    // stays black; with y 20 and height 8, row 27 is the last.
    const Case cases[] = {
        {10, 20, true}, {25, 27, true}, {9, 20, false}, {26, 20, false}, {10, 19, false}, {10, 28, false},
    };
    for (const Case& c : cases)
        ExpectPixel(c.x, c.y, c.inside ? colour : kBlack);
}

TEST_F(WDrawDeviceTest, AlphaIsTheLowByteOfTheColourWord)
{
    // Red at alpha 0x80 over black: the 2D mode blends with source alpha.
    const float rect[4] = {0, 0, 8, 8};
    gRenderer->FillRectSolid(rect, 0x0000FF80);
    // 255 * 128 / 255 leaves red at 0x80; the tolerance of 2 absorbs blending and rounding
    // differences.
    ExpectPixel(4, 4, 0x000080FF, 2);
}

TEST_F(WDrawDeviceTest, GradientCornersTakeTheirColours)
{
    // A top left, B bottom left, C top right, D bottom right; a negative depth draws at 0.
    const float rect[4] = {0, 0, 64, 64};
    gRenderer->GradientRect(rect, kRed, kGreen, kBlue, kWhite, -5.0f);
    // Pixel centres lie half a pixel inside the corners, so each already holds a little of its
    // neighbours' colours; hence the tolerance of 8.
    ExpectPixel(0, 0, kRed, 8);
    ExpectPixel(0, 63, kGreen, 8);
    ExpectPixel(63, 0, kBlue, 8);
    ExpectPixel(63, 63, kWhite, 8);
    // Halfway down the left edge: between red and green.
    ExpectPixel(0, 32, 0x008080FF, 8);

    uint32_t remembered = 0;
    gRenderState->GetColor(&remembered);
    // The corner passed last, D, is the colour that stays remembered.
    EXPECT_EQ(remembered, kWhite);
    // OpenGL's current colour agrees with the render state after the per-corner colours.
    gRenderState->SetBlendFunc(1, 0);
    const float small[4] = {40, 40, 2, 2};
    // No colour is set for this fill, so it shows whichever one is current.
    gRenderer->FillRect(small, -1.0f);
    ExpectPixel(40, 40, kWhite);
}

TEST_F(WDrawDeviceTest, FrameRectStripsForThicknessOneAndThree)
{
    // Rectangle (10, 10, 20, 12). Thickness 1: half 0, strips start at the corner.
    // Thickness 3: half 1, strips 3 pixels wide centred one pixel outward.
    struct Case
    {
        float thickness;
        int x;
        int y;
        bool set;
    };
    // Unlike a fill, a frame reaches its far edges: at thickness 1 the right strip is column 10 +
    // 20 = 30 and the bottom one row 10 + 12 = 22. At thickness 3 the side strips cover columns 9
    // to 11 and 29 to 31, so 12 and 28 stay black.
    const Case cases[] = {
        {1, 10, 10, true},  {1, 30, 10, true},  {1, 10, 21, true},  {1, 30, 22, true},  {1, 20, 11, false},
        {1, 9, 10, false},  {1, 31, 10, false}, {1, 20, 23, false}, {1, 11, 15, false}, {1, 29, 15, false},
        {3, 9, 9, true},    {3, 31, 9, true},   {3, 9, 23, true},   {3, 31, 23, true},  {3, 11, 15, true},
        {3, 29, 15, true},  {3, 12, 12, false}, {3, 8, 9, false},   {3, 32, 9, false},  {3, 20, 24, false},
        {3, 28, 15, false}, {3, 20, 8, false},
    };
    for (const float thickness : {1.0f, 3.0f})
    {
        // Starting from black keeps one thickness's strips out of the next one's checks.
        mWindow.Clear(kBlack);
        gRenderState->SetColor(kGreen);
        const float rect[4] = {10, 10, 20, 12};
        gRenderer->FrameRect(rect, thickness);
        for (const Case& c : cases)
        {
            if (c.thickness != thickness)
                continue;
            SCOPED_TRACE(thickness);
            ExpectPixel(c.x, c.y, c.set ? kGreen : kBlack);
        }
    }
}

TEST_F(WDrawDeviceTest, RectanglesAfterASpriteAreUntextured)
{
    // A border drawn after a sprite used to pick up the sprite's texture.
    WPixmap pixmap;
    // Pixel bytes run red, green, blue, alpha, the reverse of the colour part of a colour word, so
    // this is opaque blue.
    const uint8_t blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(pixmap.SetData(blue, sizeof(blue), 2, 2, WPixmap::kPixelRGBA, false, 1));
    pixmap.BeginDraw(false);
    pixmap.Draw(0, 0);
    // Shows that the texture really was in use; otherwise the checks below would prove nothing.
    ExpectPixel(1, 1, kBlue);

    gRenderState->SetColor(kRed);
    const float rect[4] = {20, 20, 10, 10};
    gRenderer->FrameRect(rect, 1.0f);
    gRenderer->FillRect(rect, -1.0f);
    ExpectPixel(20, 20, kRed);
    ExpectPixel(25, 25, kRed);

    pixmap.BeginDraw(false);
    const float gradient[4] = {40, 40, 10, 10};
    // Four equal corners give a flat colour, so the comparison can be exact.
    gRenderer->GradientRect(gradient, kGreen, kGreen, kGreen, kGreen, -1.0f);
    ExpectPixel(45, 45, kGreen);
}

TEST_F(WDrawDeviceTest, BeginFrameClearsColourOnlyWhenAsked)
{
    mWindow.Clear(kRed);
    // Differs from the red on screen, so a clear that should not happen would show.
    gRenderState->SetClearColor(kBlue);
    gRenderState->SetClearColorEachFrame(false);
    gRenderer->BeginFrame();
    ExpectPixel(5, 5, kRed);
    EXPECT_EQ(gRenderState->GetMode(), WRenderState::kModeNone);

    gRenderState->SetClearColorEachFrame(true);
    gRenderer->BeginFrame();
    ExpectPixel(5, 5, kBlue);
}

TEST_F(WDrawDeviceTest, FrameCountersCountBindsAndBatchesOfOneFrame)
{
    // Two textures drawn in turn, so each draw binds its own.
    WPixmap pixmap;
    WPixmap other;
    const uint8_t pixels[4] = {1, 2, 3, 255};
    ASSERT_TRUE(pixmap.SetData(pixels, sizeof(pixels), 1, 1, WPixmap::kPixelRGBA, false, 1));
    ASSERT_TRUE(other.SetData(pixels, sizeof(pixels), 1, 1, WPixmap::kPixelRGBA, false, 1));
    // Uploading before BeginFrame resets the counters keeps the upload's own work out of this
    // frame's numbers.
    pixmap.Upload();
    other.Upload();

    gRenderer->BeginFrame();
    EXPECT_EQ(gRenderer->GetBatches(), 0);
    EXPECT_EQ(gRenderer->GetTextureBinds(), 0);
    gRenderState->Begin2D();
    const float rect[4] = {0, 0, 4, 4};
    gRenderer->FillRect(rect, -1.0f);
    gRenderer->FrameRect(rect, 1.0f); // four strips
    pixmap.BeginDraw(false);
    pixmap.Draw(10, 10);
    other.Draw(20, 10);
    gRenderer->AddTrianglesDrawn(12);
    const int frames = gRenderer->GetFrameCount();
    gRenderer->EndFrame();

    // One fill, four frame strips and two sprites make 7 batches. The totals stay readable after
    // EndFrame, until the next BeginFrame sets them to 0.
    EXPECT_EQ(gRenderer->GetBatches(), 1 + 4 + 2);
    EXPECT_GE(gRenderer->GetTextureBinds(), 2);
    EXPECT_EQ(gRenderer->GetTrianglesDrawn(), 12);
    EXPECT_EQ(gRenderer->GetFrameCount(), frames + 1);

    gRenderer->BeginFrame();
    EXPECT_EQ(gRenderer->GetBatches(), 0);
    EXPECT_EQ(gRenderer->GetTextureBinds(), 0);
    EXPECT_EQ(gRenderer->GetTrianglesDrawn(), 0);
}

TEST_F(WDrawDeviceTest, SphereLeavesTheModelviewAsFound)
{
    float before[16];
    float after[16];
    gRenderState->GetModelviewMatrix(before);
    // A centre away from the origin makes a translation left behind by either call visible in the
    // matrix.
    const float centre[3] = {32, 32, 0};
    gRenderer->Sphere(centre, 5.0f, true);
    gRenderer->Sphere(centre, 5.0f, false);
    gRenderState->GetModelviewMatrix(after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], before[i]) << i;
}
