/*
 * Exercises the global gRenderState in a real OpenGL window, comparing its answers with the
 * driver's own state, the log and pixels read back. Two units run through the tests: drawing and
 * scissor rectangles are logical, while the viewport and the pixels read are the window's, and the
 * scale settings link the two. The state object outlives each test, so the fixture puts the scale
 * settings back afterwards. Tests of the camera start with ResetFrame and then need both
 * SetPerspective and LookAt before the frustum follows.
 */
#include "corvalib/Graphics/WRenderState.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kGreen = 0x00FF00FF;

// Asks OpenGL rather than gRenderState, so a test can tell what reached the driver from what is
// merely cached. There is room for one integer, so use it only with names that return a single
// value.
GLint GlInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class WRenderStateTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so no test draws without a
    // window.
    void SetUp() override { ASSERT_TRUE(mWindow.IsReady()); }

    // Scale settings left behind would change the logical size that the next test gets from the
    // same window.
    void TearDown() override
    {
        gRenderState->SetScaling(false);
        gRenderState->SetScaleFactor(0.0f);
        gRenderState->SetReferenceHeight(480);
    }

    GlTestWindow mWindow;
};
} // namespace

TEST_F(WRenderStateTest, SetupProbesTheDriver)
{
    EXPECT_GT(gRenderState->mGLVersion[0], 0);
    EXPECT_EQ(gRenderState->mGLVersion[2], 0);
    EXPECT_STRNE(gRenderState->mRenderer, "");
    EXPECT_STRNE(gRenderState->mVendor, "");
    EXPECT_EQ(gRenderState->mMaxTextureSize, GlInteger(GL_MAX_TEXTURE_SIZE));
    EXPECT_FALSE(gRenderState->mPixelBuffers) << "the window system offers no pixel buffers";
    EXPECT_LE(gRenderState->mAnisotropyLevel, gRenderState->mMaxAnisotropy);
}

TEST_F(WRenderStateTest, LogicalSizeFollowsTheWindowByTheScaleFactor)
{
    struct Case
    {
        const char* name;
        bool scaling;
        float factor;
        int reference;
        int windowWidth;
        int windowHeight;
        int logicalWidth;
        int logicalHeight;
    };
    // The logical size is the window's divided by a scale that factor 0 leaves at 1 and factor 1
    // brings to window height over reference height. For 1920 x 1200 with reference 768 the width
    // is 1920 * 768 / 1200 = 1228.8, cut to 1228. Factor 0.5 with reference 600 takes 1000 to 800,
    // midway between the two. A negative factor leaves the reference out: -0.5 gives 1 / (-0.5 +
    // 1) = 2 times the window.
    const Case cases[] = {
        {"scaling off", false, 1.0f, 768, 1920, 1200, 1920, 1200},
        {"factor 0 keeps the window", true, 0.0f, 768, 1024, 600, 1024, 600},
        {"factor 1 gives the reference height", true, 1.0f, 768, 1920, 1200, 1228, 768},
        {"factor 0.5 goes halfway", true, 0.5f, 600, 1000, 1000, 800, 800},
        {"a negative factor enlarges", true, -0.5f, 768, 800, 600, 1600, 1200},
        // 1 / (s + 1) has no value at -1: the window size stays.
        {"factor -1 is refused", true, -1.0f, 768, 800, 600, 800, 600},
    };
    for (const Case& c : cases)
    {
        gRenderState->SetScaling(c.scaling);
        gRenderState->SetScaleFactor(c.factor);
        gRenderState->SetReferenceHeight(c.reference);
        // The window size is given last, so the sizes read below come after all three settings are
        // in place.
        gRenderState->SetScreenSize(c.windowWidth, c.windowHeight);
        EXPECT_EQ(gRenderState->GetWidth(), c.logicalWidth) << c.name;
        EXPECT_EQ(gRenderState->GetHeight(), c.logicalHeight) << c.name;
        // The viewport stays in window pixels whatever the scaling; the short view rectangle below
        // is in logical units.
        const int* viewport = gRenderState->GetViewport();
        EXPECT_EQ(viewport[2], c.windowWidth) << c.name;
        EXPECT_EQ(viewport[3], c.windowHeight) << c.name;
        int16_t view[4];
        gRenderState->GetViewRectShort(view);
        EXPECT_EQ(view[2], c.logicalWidth) << c.name;
    }
    EXPECT_NE(ReadLog().find("RS SSD: scale factor -1.000000 refused"), std::string::npos);
}

TEST_F(WRenderStateTest, BlendPairIsCachedAndBadIndicesAreRefused)
{
    // The arguments are indices into the state's list of blend factors, not OpenGL constants: here
    // 6 stands for GL_SRC_ALPHA and 7 for GL_ONE_MINUS_SRC_ALPHA.
    gRenderState->SetBlendFunc(6, 7);
    EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

    // The same pair again does not reach OpenGL: a change behind the cache's back stays.
    glBlendFunc(GL_ONE, GL_ONE);
    gRenderState->SetBlendFunc(6, 7);
    EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_ONE);

    // The mode switches forget the cache and always set their pair.
    gRenderState->Begin2D();
    // The cache still held 6 and 7 while OpenGL had GL_ONE, so this value shows that Begin2D did
    // not trust the cache.
    EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
    gRenderState->Begin3D();
    EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ZERO);

    struct Case
    {
        int source;
        int dest;
        const char* logged;
    };
    // Each pair has one good index and one bad one, just outside 0 to 9. The good half must not be
    // taken over on its own, or the cache would no longer match OpenGL.
    const Case bad[] = {
        {6, 10, "mDestFactor >= 0 && mDestFactor < kNumValidStates"},
        {-1, 3, "mSourceFactor >= 0 && mSourceFactor < kNumValidStates"},
    };
    for (const Case& c : bad)
    {
        gRenderState->SetBlendFunc(c.source, c.dest);
        // Starting from -2, which is neither a valid index nor one of the bad ones tried, shows
        // that GetBlendFunc really wrote both values.
        int source = -2;
        int dest = -2;
        gRenderState->GetBlendFunc(&source, &dest);
        // Indices 1 and 0 are GL_ONE and GL_ZERO, the pair Begin3D set above.
        EXPECT_EQ(source, 1) << "a refused pair leaves the cache as it was";
        EXPECT_EQ(dest, 0);
        EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_ONE);
        EXPECT_NE(ReadLog().find(c.logged), std::string::npos) << c.logged;
    }
    // The cache still tells the truth: asking for a new pair reaches OpenGL.
    gRenderState->SetBlendFunc(2, 9);
    EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_COLOR);
    EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ONE_MINUS_DST_ALPHA);
}

TEST_F(WRenderStateTest, ScissorClipsInLogicalUnitsOverAScaledWindow)
{
    // A 64 x 64 window showing a 32 x 32 logical space: one logical pixel is 2 x 2.
    gRenderState->SetScaling(true);
    // Factor 1 makes the logical height equal the reference height, so 64 window rows become 32.
    gRenderState->SetScaleFactor(1.0f);
    gRenderState->SetReferenceHeight(32);
    gRenderState->SetScreenSize(64, 64);
    ASSERT_EQ(gRenderState->GetWidth(), 32);

    struct Case
    {
        const char* name;
        float rect[4];
        // A negative insideX means that the case has no pixel that should be painted.
        int insideX;
        int insideY;
        int outsideX;
        int outsideY;
    };
    // The pixels tested lie on either side of an edge, so an error of one pixel shows. The rows
    // also test the flip: OpenGL counts scissor rows from the bottom, where rows 8 to 23 from the
    // top are rows 40 to 55.
    const Case cases[] = {
        // Logical (8, 4, 8, 8) is window x 16..31, y 8..23 from the top.
        {"box", {8, 4, 8, 8}, 16, 8, 15, 8},
        {"box bottom edge", {8, 4, 8, 8}, 31, 23, 31, 24},
        {"zero width cuts everything", {8, 4, 0, 8}, -1, -1, 16, 8},
        {"negative height cuts everything", {8, 4, 8, -2}, -1, -1, 16, 8},
    };
    for (const Case& c : cases)
    {
        mWindow.Begin2D(kBlack);
        // The scissor is switched on only after the window has been cleared, since OpenGL's
        // scissor limits clearing as well as drawing.
        gRenderState->EnableScissor();
        gRenderState->SetScissor(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        gRenderState->SetColor(kGreen);
        // The fill covers the whole logical space, so a pixel still black was cut by the scissor
        // and not missed by the rectangle.
        const float all[4] = {0, 0, 32, 32};
        gRenderer->FillRect(all, -1.0f);
        gRenderState->DisableScissor();
        if (c.insideX >= 0)
        {
            EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(c.insideX, c.insideY), kGreen, 0)) << c.name;
        }
        EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(c.outsideX, c.outsideY), kBlack, 0)) << c.name;
    }
}

TEST_F(WRenderStateTest, Begin2DStretchesTheLogicalSpaceOverTheWindow)
{
    gRenderState->SetScaling(true);
    gRenderState->SetScaleFactor(-0.5f); // logical space twice the window: 128 x 128
    gRenderState->SetScreenSize(64, 64);
    mWindow.Begin2D(kBlack);
    gRenderState->SetColor(kGreen);
    const float rect[4] = {64, 32, 64, 32}; // the right half of the second quarter
    gRenderer->FillRect(rect, -1.0f);
    // Halved, the rectangle covers window columns 32 to 63 and rows 16 to 31. The first two reads
    // are its opposite corners; the other two lie one pixel to the left and one row below.
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(32, 16), kGreen, 0));
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(63, 31), kGreen, 0));
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(31, 16), kBlack, 0));
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(32, 32), kBlack, 0));
}

TEST_F(WRenderStateTest, FrustumComesFromTheSecondCameraCallOfAFrame)
{
    const float behind[3] = {0, 0, 20};
    const float centre[3] = {0, 0, 0};
    gRenderState->ResetFrame();
    EXPECT_EQ(gRenderState->TestPoint(behind), 2) << "no frustum yet: everything is inside";
    gRenderState->SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_FALSE(gRenderState->IsFrustumValid());
    gRenderState->LookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    ASSERT_TRUE(gRenderState->IsFrustumValid());

    // The camera at z = 10 looks down -z; the view is 60 degrees wide, 1 to 100 deep.
    struct Case
    {
        const char* name;
        float p[3];
        int expected;
    };
    // At z = 0, ten units from the eye, the half width is 10 * tan(30°), about 5.77, so 5.5 is in
    // and 6.0 is out; the aspect of 1 gives the same limit upwards. The near plane is at z = 10 -
    // 1 = 9 and the far plane at z = 10 - 100 = -90.
    const Case cases[] = {
        {"centre", {0, 0, 0}, 2},
        {"behind the eye", {0, 0, 20}, 0},
        {"closer than the near plane", {0, 0, 9.5f}, 0},
        {"deep inside", {0, 0, -80}, 2},
        {"beyond the far plane", {0, 0, -95}, 0},
        {"inside the right edge", {5.5f, 0, 0}, 2},
        {"outside the right edge", {6.0f, 0, 0}, 0},
        {"above the top", {0, 6.0f, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gRenderState->TestPoint(c.p), c.expected) << c.name;

    // The centre lies almost on the right-hand plane, so the sphere is cut by it and gives 1,
    // between 0 for outside and 2 for wholly inside.
    const float edge[3] = {5.77f, 0, 0};
    EXPECT_EQ(gRenderState->TestSphere(edge, 1.0f), 1);
    EXPECT_EQ(gRenderState->TestSphere(centre, 1.0f), 2);
    EXPECT_EQ(gRenderState->TestCube(0, 0, 0, 1.0f), 2);
    EXPECT_EQ(gRenderState->TestCube(30, 0, 0, 1.0f), 0);
    // Both ends are far outside the half width of 5.77, so testing the end points alone would miss
    // this segment.
    const float farLeft[3] = {-30, 0, 0};
    const float farRight[3] = {30, 0, 0};
    EXPECT_EQ(gRenderState->TestSegment(farLeft, farRight, true), 2) << "crosses the view";

    // A new frame starts a new pair: one call alone does not rebuild the frustum.
    gRenderState->ResetFrame();
    gRenderState->LookAt(0, 0, -10, 0, 0, -20, 0, 1, 0);
    EXPECT_EQ(gRenderState->TestPoint(centre), 2) << "still the old frustum";
    // This time the perspective comes second, so either order of the two calls completes the pair.
    gRenderState->SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    EXPECT_EQ(gRenderState->TestPoint(centre), 0) << "the camera now looks away from the origin";
}

TEST_F(WRenderStateTest, ProjectAndUnprojectThroughTheCamera)
{
    gRenderState->ResetFrame();
    gRenderState->SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    gRenderState->LookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);

    float x = 0;
    float y = 0;
    float depth = -1;
    // The origin is on the view's axis and so lands in the middle of the 64 x 64 window. The
    // result is 1 for a point in view and 0 for one outside; the depth pointer may be left out, as
    // the calls below do.
    EXPECT_EQ(gRenderState->Project(0, 0, 0, &x, &y, &depth), 1);
    EXPECT_NEAR(x, 32.0f, 0.01f);
    EXPECT_NEAR(y, 32.0f, 0.01f);
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 1.0f);

    // Up in the world is up on the screen (y grows downward).
    EXPECT_EQ(gRenderState->Project(1, 1, 0, &x, &y), 1);
    EXPECT_GT(x, 32.0f);
    EXPECT_LT(y, 32.0f);
    EXPECT_EQ(gRenderState->Project(100, 0, 0, &x, &y), 0) << "far off to the side";

    // A point behind the eye lands where its mirror in front of the eye does (nearly: the eye
    // sits 0.001 off the axis).
    float frontX = 0;
    float frontY = 0;
    gRenderState->Project(2, 1, 0, &frontX, &frontY);
    // This point is ten units behind the eye, where w is negative. A plain divide by w would flip
    // it through the middle of the window.
    gRenderState->Project(2, 1, 20, &x, &y);
    EXPECT_NEAR(x, frontX, 0.05f);
    EXPECT_NEAR(y, frontY, 0.05f);

    // Window (32, 31) is the centre of the view in OpenGL's rows: the ray runs along the axis.
    float nearPoint[3];
    float farPoint[3];
    ASSERT_TRUE(gRenderState->Unproject(32, 31, nearPoint, farPoint, 0.0f, 1.0f));
    EXPECT_NEAR(nearPoint[0], 0.0f, 1e-3f);
    EXPECT_NEAR(nearPoint[1], 0.0f, 1e-3f);
    // Depths 0 and 1 ask for the near and far planes, at z = 10 - 1 = 9 and z = 10 - 100 = -90.
    EXPECT_NEAR(nearPoint[2], 9.0f, 1e-3f);
    EXPECT_NEAR(farPoint[2], -90.0f, 0.05f);
    EXPECT_FALSE(gRenderState->Unproject(64, 10, nearPoint, farPoint, 0.0f, 1.0f)) << "on the viewport's edge";

    // Used for both matrices, the identity leaves only the viewport step: 0.5 maps to (0.5 + 1) /
    // 2 = 0.75 of the width, -0.5 to 0.25 of the height, and depth 0 to 0.5.
    const float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int16_t viewport[4] = {10, 20, 100, 50};
    float out[3];
    ASSERT_TRUE(gRenderState->ProjectWith(0.5f, -0.5f, 0.0f, out, modelview, modelview, viewport));
    EXPECT_FLOAT_EQ(out[0], 10 + 0.75f * 100);
    EXPECT_FLOAT_EQ(out[1], 20 + 0.25f * 50) << "y up, not flipped";
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    const float zero[16] = {};
    EXPECT_FALSE(gRenderState->ProjectWith(1, 2, 3, out, modelview, zero, viewport)) << "w = 0";
}

TEST_F(WRenderStateTest, EyeStraightAboveTheCentreStillGivesAView)
{
    // Up parallel to the view direction would leave no side vector; the eye moves by 0.001.
    gRenderState->ResetFrame();
    gRenderState->SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    gRenderState->LookAt(0, 10, 0, 0, 0, 0, 0, 1, 0);
    float modelview[16];
    gRenderState->GetModelviewMatrix(modelview);
    // Normalising a side vector of length zero would put NaN into the matrix, and every later
    // projection would inherit it.
    for (const float value : modelview)
        EXPECT_TRUE(std::isfinite(value));
    float x = 0;
    float y = 0;
    EXPECT_EQ(gRenderState->Project(0, 0, 0, &x, &y), 1);
    EXPECT_NEAR(x, 32.0f, 0.5f);
    EXPECT_NEAR(y, 32.0f, 0.5f);
}

TEST_F(WRenderStateTest, MatrixWrappersTakeEngineMatricesRowByRow)
{
    // An engine matrix keeps its translation in elements 3, 7 and 11; OpenGL reads it transposed.
    const float translate[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    gRenderState->LoadIdentity();
    gRenderState->MultMatrix(translate);
    float gl[16];
    gRenderState->GetModelviewMatrix(gl);
    EXPECT_FLOAT_EQ(gl[12], 5.0f);
    EXPECT_FLOAT_EQ(gl[13], 6.0f);
    EXPECT_FLOAT_EQ(gl[14], 7.0f);

    gRenderState->PushModelview();
    // The turn changes element 0, so finding 1 there after the pop shows that the saved matrix
    // came back.
    gRenderState->Rotate(3.1415927f / 2, 0, 0, 1);
    gRenderState->PopModelview();
    gRenderState->GetModelviewMatrix(gl);
    EXPECT_FLOAT_EQ(gl[0], 1.0f) << "the push and pop restore the matrix";

    // Unlike MultMatrix, this call does not transpose: the 5 stays in element 3. It must also
    // leave the modelview matrix selected, or later matrix calls would change the projection
    // instead.
    gRenderState->LoadProjectionMatrix(translate);
    EXPECT_EQ(GlInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    gRenderState->GetProjectionMatrix(gl);
    EXPECT_FLOAT_EQ(gl[3], 5.0f) << "loaded unchanged";
}

TEST_F(WRenderStateTest, Begin2DSwitchesTexturingOffOnEveryUnitAndLeavesUnitZeroActive)
{
    ASSERT_TRUE(gRenderState->mMultitexture);
    // Texturing is switched and queried for the active unit alone, so each unit has to be selected
    // in turn, both here and in the checks after Begin2D.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    gRenderState->Begin2D();
    EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gRenderState->GetMode(), WRenderState::kMode2D);
}

TEST_F(WRenderStateTest, DisplayModesByIndex)
{
    int width = 0;
    int height = 0;
    int bits = 0;
    ASSERT_TRUE(gRenderState->EnumDisplayMode(0, &width, &height, &bits));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GT(bits, 0);
    // Modes are counted from 0, and an index far past the end of the list gives false, which is
    // how a caller stepping through the modes knows to stop.
    EXPECT_FALSE(gRenderState->EnumDisplayMode(100000, &width, &height, &bits));
    EXPECT_FALSE(gRenderState->EnumDisplayMode(-1, &width, &height, &bits)) << "not the current mode's request";
}
