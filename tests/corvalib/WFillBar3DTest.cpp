/*
 * Checks the 3D fill bar first by its numbers, without a window, and then by the pixels it draws
 * through OpenGL. The fixture tests set a target directly or as a part over a total. The last
 * argument decides whether the current value jumps there at once or waits for Update(), which
 * moves it by gFrameDeltaSeconds. The drawing test shows the same half-filled bar directly and as
 * the model of an object in a group, and expects the same colours both times.
 */
#include "corvalib/Graphics/WFillBar3D.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
class WFillBar3DTest : public testing::Test
{
protected:
    // The value is the last fill, whatever the count. GetFill() gives null from the count upwards,
    // so count - 1 is the highest index that may be dereferenced. On a new bar that is fill 1.
    const WFillBar3D::Fill& Value() const { return *mBar.GetFill(mBar.GetFillCount() - 1); }

    ScopedGlobal<float> mDelta{gFrameDeltaSeconds};
    WFillBar3D mBar;
};
} // namespace

TEST_F(WFillBar3DTest, FillFractionsHonourOverflowAndNegativeSettings)
{
    struct Case
    {
        const char* mName;
        bool mOverflow;
        bool mNegative;
        float mTotal;
        float mPart;
        float mExpected;
    };
    const Case cases[] = {
        {"half", true, true, 100, 50, 0.5f},
        {"overflow refused: full", false, true, 100, 150, 1.0f},
        {"overflow allowed", true, true, 100, 150, 1.5f},
        {"negative refused: empty", true, false, 100, -5, 0.0f},
        {"negative allowed", true, true, 100, -5, -0.05f},
        {"a total of 0: empty", true, true, 0, 5, 0.0f},
    };
    for (const Case& c : cases)
    {
        mBar.SetAllowOverflow(c.mOverflow);
        mBar.SetAllowNegative(c.mNegative);
        // 150 / 100 = 1.5 is cut to 1.0 when overflow is refused, and -5 / 100 = -0.05 is raised
        // to 0 when negatives are. A total of 0 gives 0, not infinity, even with both allowed.
        mBar.SetFillFraction(c.mTotal, c.mPart, false);
        EXPECT_FLOAT_EQ(Value().mTarget, c.mExpected) << c.mName;
        EXPECT_FLOAT_EQ(Value().mCurrent, c.mExpected) << c.mName;
        EXPECT_FLOAT_EQ(mBar.GetFill(0)->mCurrent, 1.0f) << c.mName; // the start fill is whole
    }
    // Keeping the current value leaves it to glide.
    mBar.SetFillFraction(100, 20, true);
    EXPECT_FLOAT_EQ(Value().mTarget, 0.2f);
    // Still 0 from the last case above; a new last case with another result would change this
    // number.
    EXPECT_FLOAT_EQ(Value().mCurrent, 0.0f);
}

TEST_F(WFillBar3DTest, FillsGlideToTheirTargets)
{
    gFrameDeltaSeconds = 0.1f;
    mBar.SetFill(1, 0.5f, nullptr, true);
    mBar.Update(); // threshold 1.0: within it, the fill snaps
    EXPECT_FLOAT_EQ(Value().mCurrent, 0.5f);

    // Threshold 0.01, factor 3: 0.5 × 0.01 × 3 is below 20 × 0.01, so 0.2 a second.
    mBar.SetGlide(0.01f, 3.0f);
    mBar.SetFill(1, 0.0f, nullptr, false);
    mBar.SetFill(1, 0.5f, nullptr, true);
    mBar.Update();
    // 0.2 a second for 0.1 seconds is a step of 0.02.
    EXPECT_NEAR(Value().mCurrent, 0.02f, 1e-6f);
    mBar.SetFill(1, -0.5f, nullptr, true); // downwards likewise
    mBar.Update();
    // From 0.02 to -0.5 the distance is 0.52, and 0.52 × 0.01 × 3 = 0.0156 is again below 0.2, so
    // the step is -0.02.
    EXPECT_NEAR(Value().mCurrent, 0.0f, 1e-6f);
    // A long frame stops at the target instead of passing it.
    gFrameDeltaSeconds = 100.0f;
    mBar.Update();
    // Without the stop, 0.2 a second over 100 seconds would be a step of 20.
    EXPECT_FLOAT_EQ(Value().mCurrent, -0.5f);
}

TEST_F(WFillBar3DTest, CountsIndexesAndSizesAreChecked)
{
    const uint32_t red = 0x0000FFFF;
    mBar.SetFillCount(3);
    mBar.SetFill(2, 0.5f, &red, false);
    for (int bad : {1, 11, 0, -1})
    {
        // A refused count leaves the old one in force. WFillBar differs here: it accepts a count
        // of 1.
        mBar.SetFillCount(bad);
        EXPECT_EQ(mBar.GetFillCount(), 3) << bad;
    }
    mBar.SetFill(3, 0.7f, nullptr, false);
    mBar.SetFill(-1, 0.7f, nullptr, false);
    mBar.SetFillFlag(3, 1);
    EXPECT_EQ(mBar.GetFill(3), nullptr);
    EXPECT_FLOAT_EQ(mBar.GetFill(2)->mCurrent, 0.5f);
    // A refused index logs the text of the failed condition, so rewording that check breaks this
    // line.
    EXPECT_NE(ReadLog().find("index >= 0 && index < mFillCount"), std::string::npos);
    uint32_t start = 0;
    uint32_t value = 0;
    mBar.GetColors(&start, &value);
    EXPECT_EQ(start, WFillBar3D::kDefaultFillColour);
    // The value colour is that of the last fill, index 2 here, not of fill 1.
    EXPECT_EQ(value, red);

    // Whole sizes in, halves kept: the unit display's 90 × 12 bar is 90 wide.
    mBar.SetSize(90.0f, 12.0f);
    EXPECT_FLOAT_EQ(mBar.GetHalfWidth(), 45.0f);
    EXPECT_FLOAT_EQ(mBar.GetHalfHeight(), 6.0f);
    EXPECT_TRUE(mBar.ToggleFlag());
    EXPECT_FALSE(mBar.ToggleFlag());
}

// Drawn by itself or as a banner in the world's object group: the same pixels, and the group's
// next parts find blending off and colour material on.
TEST(WFillBar3DDrawTest, AHalfFilledBarShowsTheValueLeftAndTheStartFillRight)
{
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.IsReady());
    for (const bool inGroup : {false, true})
    {
        SCOPED_TRACE(inGroup ? "in an object group" : "alone");
        window.Clear(0x000000FF);
        // The bar spans the whole view: x and y in -1 .. 1 map onto the window.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);

        WFillBar3D bar;
        bar.SetSize(2.0f, 2.0f);
        const uint32_t blue = 0xFF0000FF;
        const uint32_t green = 0x00FF00FF;
        bar.SetColors(&blue, &green);
        // With false the half shows at once, which matters because no Update() runs before the
        // drawing.
        bar.SetFillFraction(100, 50, false);
        if (inGroup)
        {
            WGameObjectGroup world;
            auto* banner = new WGameObject;
            banner->SetPositionXYZ(0.0f, 0.0f, 0.0f);
            // The bar is a local object that outlives the group, so nothing may delete it along
            // with the banner.
            banner->SetModel(&bar, false);
            world.AddSubObject(banner);
            world.Draw();
            EXPECT_EQ(world.GetPartsDrawn(), 1);
            world.DeleteSubObjects();
        }
        else
        {
            bar.Draw();
            // Drawn alone, the bar needs this call after Draw() before blending is checked; the
            // group branch makes no such call itself.
            bar.PopAttributes();
        }
        EXPECT_FALSE(glIsEnabled(GL_BLEND));

        // Half of 64 pixels puts the edge at x = 32; 16 and 48 are the middles of the two halves,
        // well clear of it.
        const uint32_t left = window.ReadPixel(16, 32);
        const uint32_t right = window.ReadPixel(48, 32);
        EXPECT_TRUE(ColoursNearRgb(left, green, 8)) << DescribeColour(left);
        EXPECT_TRUE(ColoursNearRgb(right, blue, 8)) << DescribeColour(right);
    }
}
