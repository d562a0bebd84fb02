// A whole shadow frame: white ground and hovering cubes, the light straight above, the volumes
// counted into the stencil buffer and the counted pixels darkened.

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WShadowVolume.h"
#include "corvalib/Utils/WQuat.h"
#include "tests/kit/GlTestWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kSize = 128;
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// White darkened once by black at 0.33.
const uint32_t kShadowed = PackColour(171, 171, 171, 255);

// A cube of side 10 over [x, x + 10] × [-5, 5] × [10, 20], faces counter-clockwise outward.
struct Cube
{
    // Corners 0 to 3 go round the bottom at z = 10, counter-clockwise seen from above, and 4 to 7
    // lie over them in the same order at z = 20. The index list depends on this numbering.
    explicit Cube(float x)
    {
        for (int k = 0; k < 8; ++k)
        {
            const float cx = (k == 1 || k == 2 || k == 5 || k == 6) ? x + 10.0f : x;
            const float cy = (k == 2 || k == 3 || k == 6 || k == 7) ? 5.0f : -5.0f;
            const float cz = k < 4 ? 10.0f : 20.0f;
            vertices.insert(vertices.end(), {cx, cy, cz});
        }
    }

    void Draw() const
    {
        glBegin(GL_TRIANGLES);
        for (uint16_t index : indices)
            glVertex3fv(&vertices[3 * index]);
        glEnd();
    }

    // The caster borrows pointers into this cube's vectors, so the cube must outlive its use.
    // indexCount counts indices, 36 here, not triangles, and vertexSize is the step between
    // vertices in bytes.
    WShadowCaster Caster() const
    {
        WShadowCaster caster;
        caster.position = kOrigin;
        caster.rotation = &kIdentity;
        caster.indices = indices.data();
        caster.indexCount = static_cast<int>(indices.size());
        caster.vertices = vertices.data();
        caster.vertexCount = 8;
        caster.vertexSize = 3 * sizeof(float);
        return caster;
    }

    std::vector<float> vertices;
    // Two triangles per face, in the order bottom, top, y = -5, y = 5, x + 10, x.
    std::vector<uint16_t> indices = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};
    static constexpr float kOrigin[3] = {0, 0, 0};
    static inline const WQuat kIdentity{};
};

class WShadowPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // First: TearDown runs after a failed SetUp too.
        std::memcpy(mSavedLight, gShadowLightDir, sizeof(mSavedLight));
        // Stops before the GL calls below if there is no usable window.
        ASSERT_TRUE(mWindow.IsReady());
        gShadowLightDir[0] = 0;
        gShadowLightDir[1] = 0;
        gShadowLightDir[2] = 1;
        mWindow.Clear(kBlack);
        // The volumes are counted in the stencil buffer, so it has to start at a known 0.
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        // Low enough to see the ground beneath and behind the cube under its lower edge. The sight
        // line to (0, 8, 0) is at y = 8 - 0.1 * 158 = -7.8 when it passes z = 10, still in front
        // of the cube's face at y = -5.
        mCamera.SetEye(0, -150, 100);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(0, 0, 1);
        gRenderState->Begin3D();
        mCamera.Apply();
    }
    void TearDown() override { std::memcpy(gShadowLightDir, mSavedLight, sizeof(mSavedLight)); }

    // The white world: ground over [-50, 50]² at z = 0 and the cubes.
    void DrawWorld(const std::vector<const Cube*>& cubes) const
    {
        gRenderState->DisableLighting();
        gRenderState->DisableTexturing();
        gRenderState->SetColor(kWhite);
        glBegin(GL_QUADS);
        glVertex3f(-50, -50, 0);
        glVertex3f(50, -50, 0);
        glVertex3f(50, 50, 0);
        glVertex3f(-50, 50, 0);
        glEnd();
        for (const Cube* cube : cubes)
            cube->Draw();
    }

    // Projects with the camera now in force, so after a shadow frame it relies on the 3D camera
    // having been set again. The tolerance of 3 per channel absorbs rounding but keeps 171 and 255
    // well apart.
    void ExpectWorldPixel(float x, float y, float z, uint32_t expected) const
    {
        float sx = 0;
        float sy = 0;
        ASSERT_EQ(gRenderState->Project(x, y, z, &sx, &sy), 1);
        const uint32_t actual = mWindow.ReadPixel(static_cast<int>(sx), static_cast<int>(sy));
        EXPECT_TRUE(ColoursNearRgb(actual, expected, 3))
            << "world (" << x << ", " << y << ", " << z << "): " << DescribeColour(actual) << ", expected "
            << DescribeColour(expected);
    }

    // Draw the world first, because the volumes are tested against its depth. All volumes are
    // counted in one pass and the darkening comes once after them, which is what keeps overlapping
    // shadows from adding up.
    void RunShadowFrame(const std::vector<WShadowVolume*>& volumes) const
    {
        WShadowVolume::BeginShadows();
        WShadowVolume::BeginVolumePass();
        for (WShadowVolume* volume : volumes)
            volume->Draw();
        WShadowVolume::DarkenShadowed();
    }

    GlTestWindow mWindow{kSize, kSize};
    WCamera mCamera;
    float mSavedLight[3] = {};
};
} // namespace

TEST_F(WShadowPassTest, VolumeDarkensExactlyTheShadowAndLeavesTheStencilClear)
{
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    ASSERT_GE(stencilBits, 2) << "overlapping volumes need more than one stencil bit";
    // Spans -5 to 5 in x and y, and with the light overhead its shadow is that same square on the
    // ground.
    const Cube cube(-5.0f);
    DrawWorld({&cube});
    WShadowVolume volume;
    volume.BuildVolume(cube.Caster());
    ASSERT_GT(volume.GetVertexCount(), 0);
    RunShadowFrame({&volume});

    struct Case
    {
        float x, y, z;
        bool shadowed;
    };
    // Ground points lie 1 inside or 3 outside the shadow's edge, clear of pixel rounding. The last
    // two are on the top and on the side facing the camera, which must not be darkened by the
    // cube's own volume.
    const Case cases[] = {
        {0, 0, 0, true},   {-4, -4, 0, true}, {4, 4, 0, true},    {4, -4, 0, true},   // ground under the cube
        {-8, 0, 0, false}, {8, 0, 0, false},  {0, -8, 0, false},  {0, 8, 0, false},   // ground around it
        {0, 0, 20, false}, {0, -5, 15, false},                                         // the cube itself
    };
    for (const Case& c : cases)
        ExpectWorldPixel(c.x, c.y, c.z, c.shadowed ? kShadowed : kWhite);

    // Afterwards: no stencil test, every stencil value 0, the 3D camera set again.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // Filled with a nonzero value, so a read that delivers nothing cannot pass as a cleared
    // stencil.
    std::vector<GLubyte> stencil(kSize * kSize, 0xFF);
    // Packs the rows tightly, to match a buffer of exactly kSize * kSize bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), kSize * kSize);
    EXPECT_EQ(gRenderState->GetMode(), WRenderState::kMode3D);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean colourWrites[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
    EXPECT_TRUE(colourWrites[0] && colourWrites[3]);
}

TEST_F(WShadowPassTest, OverlappingShadowsAreDarkenedOnce)
{
    const Cube left(-5.0f);
    const Cube right(1.0f); // shadows overlap over x in [1, 5]
    DrawWorld({&left, &right});
    WShadowVolume leftVolume;
    WShadowVolume rightVolume;
    leftVolume.BuildVolume(left.Caster());
    rightVolume.BuildVolume(right.Caster());
    // Both volumes go through the same frame; a frame for each would darken the shared strip
    // twice.
    RunShadowFrame({&leftVolume, &rightVolume});
    // In turn: under the left cube only, under both, under the right cube only, then past either
    // end. The right cube covers x from 1 to 11, so 14 is lit.
    ExpectWorldPixel(-3, 0, 0, kShadowed);
    ExpectWorldPixel(3, 0, 0, kShadowed);
    ExpectWorldPixel(8, 0, 0, kShadowed);
    ExpectWorldPixel(14, 0, 0, kWhite);
    ExpectWorldPixel(-8, 0, 0, kWhite);
}
