// Drawing a tree of game objects under a real camera: models where the objects stand, sub-objects
// inside their parent's render attributes, hidden objects hiding their sub-objects.

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGraphicSphere.h"
#include "corvalib/Graphics/WRenderAttributes.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Structure/WGameObject.h"
#include "tests/kit/GlTestWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Alpha is the lowest byte, followed by red, green and blue going up: 0x00FF00FF is full green and
// full alpha, and 0x0000FFFF is full red and full alpha.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr int kSize = 128;

// Lets only green through while the graphic that owns it (and what it encloses) draws.
class GreenOnly : public WRenderAttributes
{
public:
    // Under this mask white comes out green, and red leaves the black background as it was.
    void Apply() override { glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE); }
};

WGameObject* SphereObject(float x, uint32_t colour, WRenderAttributes* attributes = nullptr)
{
    auto* sphere = new WGraphicSphere();
    sphere->SetRadius(12.0f);
    sphere->SetColor(colour);
    sphere->SetRenderAttributes(attributes);
    auto* object = new WGameObject(false);
    object->SetModel(sphere, true);
    object->SetPositionXYZ(x, 0.0f, 0.0f);
    return object;
}

class WGameObjectDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        // CAMERA is a global, while mCamera dies with the fixture, so the old value is kept here
        // and put back in TearDown.
        mSavedCamera = CAMERA;
        const float up[3] = {0, 1, 0};
        // Looking down the z axis at the origin puts the objects, which differ in x alone, side by
        // side in the picture.
        mCamera.SetEye(0, 0, 200);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(up);
    }
    void TearDown() override { CAMERA = mSavedCamera; }

    // Clearing first keeps the previous picture out of the pixel checks; the camera is applied
    // after Begin3D and before anything is drawn.
    void DrawFresh(WGameObject& root)
    {
        mWindow.Clear(kBlack);
        gRenderState->Begin3D();
        mCamera.Apply();
        root.Draw();
    }

    // Projects a point on the x axis through the camera last applied, so it must follow DrawFresh.
    // A difference of up to 8 is accepted.
    void ExpectAt(float worldX, uint32_t expected, const char* what) const
    {
        float x = 0;
        float y = 0;
        gRenderState->Project(worldX, 0, 0, &x, &y);
        const uint32_t actual = mWindow.ReadPixel(static_cast<int>(x), static_cast<int>(y));
        EXPECT_TRUE(ColoursNearRgb(actual, expected, 8))
            << what << ": " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
    }

    GlTestWindow mWindow{kSize, kSize};
    WCamera mCamera;
    WCamera* mSavedCamera = nullptr;
};
} // namespace

TEST_F(WGameObjectDrawTest, SubObjectsDrawInsideTheirParentsAttributesAndHideWithIt)
{
    WGameObject root(false);
    WGameObject* masked = SphereObject(-50.0f, kRed, new GreenOnly());
    WGameObject* inner = SphereObject(0.0f, kWhite);
    WGameObject* after = SphereObject(50.0f, kWhite);
    // The masked object encloses inner, while after is its sibling and must be free of the mask.
    root.AddSubObjectLast(masked);
    masked->AddSubObjectLast(inner);
    root.AddSubObjectLast(after);

    DrawFresh(root);
    ExpectAt(-50.0f, kBlack, "red under a green-only mask");
    ExpectAt(0.0f, kGreen, "white sub-object under its parent's mask");
    ExpectAt(50.0f, kWhite, "the next object after the mask is popped");
    // With a radius of 12 the neighbouring spheres end at x = 12 and begin at x = 38, so 25 lies
    // in the gap.
    ExpectAt(25.0f, kBlack, "between the objects");

    masked->SetVisible(false);
    DrawFresh(root);
    ExpectAt(-50.0f, kBlack, "hidden object");
    ExpectAt(0.0f, kBlack, "sub-object of a hidden object");
    ExpectAt(50.0f, kWhite, "visible sibling");

    masked->SetVisible(true);
    // The position is in world space, not relative to the parent: with the parent at -50, the
    // sphere is expected at -25 and not at -75.
    inner->SetPositionXYZ(-25.0f, 0.0f, 0.0f);
    root.SetVisible(false);
    DrawFresh(root);
    ExpectAt(50.0f, kBlack, "everything under a hidden root");
    root.SetVisible(true);
    DrawFresh(root);
    ExpectAt(-25.0f, kGreen, "a sub-object drawn where it stands now");
    ExpectAt(0.0f, kBlack, "not where it stood");
}
