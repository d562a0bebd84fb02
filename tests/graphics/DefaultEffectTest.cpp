// The default model effect (data/terrain/default.fx): each technique draws a test graphic as the
// fixed-function pipeline draws it for the same material, light and texture.

#include "source/graphics/WModelEffect.h"

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterial.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "platform/cg/CgRuntime.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// One scene unit is one pixel: this is the window size, the extent of the orthographic view and
// the edge of the test quad.
constexpr int kSide = 32;
// Unit length (0.09 + 0.16 + 0.75 = 1), and the zero w makes it a direction rather than a
// position.
constexpr float kLightDir[4] = {0.3f, 0.4f, 0.866f, 0.0f};
constexpr float kLightColour[4] = {0.9f, 0.8f, 0.7f, 1.0f};
constexpr float kAmbient[4] = {0.25f, 0.2f, 0.3f, 1.0f};

class DefaultEffectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp skips the test body but not TearDown, which then runs with no effect
        // loaded and mImage still null.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        const std::filesystem::path source = std::filesystem::path(VESK_SOURCE_DIR) / "data/terrain/default.fx";
        // The shipped effect is copied into the working folder, so the tests exercise the real
        // shader text through the relative path that Load is given.
        ASSERT_TRUE(WriteWholeFile("terrain/default.fx", ReadWholeFile(source)));
        ASSERT_TRUE(gModelEffect.Load("./terrain/default.fx", {"USE_FOG", "1"})) << gModelEffect.GetLoadError();

        SearchWorkingFolderOnly();
        // A 4 x 4 texture of four coloured quarters.
        std::vector<uint8_t> pixels;
        // Red depends on the column and green on the row: texel (0, 0) is 250, 240, 180 and texel
        // (3, 3) is 120, 90, 180. A swapped or flipped texture axis therefore changes the picture.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.insert(pixels.end(), {static_cast<uint8_t>(x < 2 ? 250 : 120),
                                             static_cast<uint8_t>(y < 2 ? 240 : 90), 180, 255});
        SpaWriter writer;
        writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 4, 4, pixels);
        ASSERT_TRUE(writer.Save("quarters.spa"));
        mImage = WImageSPA::Acquire("quarters.spa", false);
        ASSERT_NE(mImage, nullptr);
        // Without blending between texels, each sample reads exactly one of the four colours.
        mImage->GetFramePixmap(0)->SetFilter(WPixmap::kFilterNearest);
    }
    void TearDown() override
    {
        // Also ends a pass left open when an ASSERT returned from the middle of a test.
        ExpectNoEffectLeft();
        WImageSPA::Release(&mImage);
        WFile::ClearSearchDirs();
        glDisable(GL_LIGHT0);
    }

    // The scene both paths share: an orthographic view down -z, one directional light.
    void SetUpScene() const
    {
        mWindow.Clear(0x000000FFu);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Top-left origin with y growing downwards. The quad at z = 0 lies well inside the depth
        // range.
        glOrtho(0, kSide, kSide, 0, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With y pointing down, the quad's corners run clockwise on screen, which OpenGL takes for
        // a back face by default, so culling has to be off.
        glDisable(GL_CULL_FACE);
        glEnable(GL_LIGHT0);
        // OpenGL transforms the light position by the modelview matrix current at this call, so
        // the identity must be loaded first.
        glLightfv(GL_LIGHT0, GL_POSITION, kLightDir);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightColour);
        glLightfv(GL_LIGHT0, GL_SPECULAR, kLightColour);
        // The light adds no ambient of its own. The light model's ambient is then the only such
        // term, matching the effect's single ambient constant.
        const float none[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
        // A viewer at infinity gives one view direction, (0, 0, 1), for every vertex. The effect
        // gets the same vector as its camera direction.
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
        // Normals are used at the length given, so DrawTestGraphic has to supply unit ones.
        glDisable(GL_NORMALIZE);

        gModelEffect.GetConstant(WModelEffect::Constant::LightDir).Set4fv(kLightDir);
        gModelEffect.GetConstant(WModelEffect::Constant::LightColor).Set4fv(kLightColour);
        gModelEffect.GetConstant(WModelEffect::Constant::AmbientLight).Set4fv(kAmbient);
        gModelEffect.GetConstant(WModelEffect::Constant::CameraDirection).Set4f(0, 0, 1, 0);
        gModelEffect.GetConstant(WModelEffect::Constant::FogParams).Set4f(10000, 20000, 10000, 0);
    }

    // A quad over the window whose unit normals lean four ways, so the light varies across it.
    static void DrawTestGraphic()
    {
        const float lean = 0.6f;
        // 0.6 and 0.8 give length 1. Against the light, the four corner normals yield about 0.51,
        // 0.93, 0.87 and 0.45, all positive, so no corner falls to ambient alone.
        const float z = std::sqrt(1.0f - lean * lean);
        const float corners[4][2] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
        const float normals[4][3] = {{-lean, 0, z}, {0, lean, z}, {lean, 0, z}, {0, -lean, z}};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
        {
            glNormal3fv(normals[i]);
            glTexCoord2fv(uvs[i]);
            glVertex3f(corners[i][0], corners[i][1], 0.0f);
        }
        glEnd();
    }

    std::vector<uint32_t> Sample() const
    {
        // Six positions per axis (2, 7, 12, 17, 22, 27) give 36 samples. None sits on the quad's
        // outer edge or on a pixel next to the texture's middle seam at 16 except 17, which is
        // still wholly on one side.
        std::vector<uint32_t> samples;
        for (int y = 2; y < kSide; y += 5)
            for (int x = 2; x < kSide; x += 5)
                samples.push_back(mWindow.ReadPixel(x, y));
        return samples;
    }

    // The material drawn by fixed function, then through the effect's pass.
    void ExpectShaderMatchesFixedFunction(const WMaterial& material, const char* technique)
    {
        SetUpScene();
        material.Apply();
        DrawTestGraphic();
        const std::vector<uint32_t> fixed = Sample();

        // Setting the scene up again clears the first picture, so the second samples cannot pass
        // by reading leftover pixels.
        SetUpScene();
        ASSERT_TRUE(gModelEffect.BeginPass(0));
        material.Apply();
        // Checked after Apply, because the technique expected here depends on the material just
        // applied.
        ASSERT_EQ(gModelEffect.GetCurrentTechnique()->GetName(), technique);
        gModelEffect.SetDrawMatrices();
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // With no program bound, fixed function would be compared with itself and the test would
        // pass for nothing.
        EXPECT_NE(program, 0) << "the technique's program draws";
        DrawTestGraphic();
        const std::vector<uint32_t> shaded = Sample();
        gModelEffect.EndPass();
        // The next fixed-function drawing must not go through a program left enabled.
        cg::cgGLDisablePrograms();

        ASSERT_EQ(fixed.size(), shaded.size());
        int varied = 0;
        for (size_t i = 0; i < fixed.size(); ++i)
        {
            EXPECT_TRUE(ColoursNearRgb(shaded[i], fixed[i], 3))
                << technique << " sample " << i << ": " << DescribeColour(shaded[i]) << " against "
                << DescribeColour(fixed[i]);
            // Counts samples that differ from the first. A flat picture would agree even if
            // normals or texture coordinates were ignored.
            varied += fixed[i] != fixed[0];
        }
        EXPECT_GT(varied, 0) << "the test graphic is not one flat colour";
    }

    GlTestWindow mWindow{kSide, kSide};
    WImageSPA* mImage = nullptr;
};

// A null image leaves the material without layers, the case for which DefaultNoTexture is
// expected.
WMaterial MaterialWith(WImageSPA* image)
{
    WMaterial material;
    material.SetDiffuse(0.9f, 0.7f, 0.8f, 1.0f);
    material.SetBlend(6, 7);
    if (image)
    {
        material.Layers().emplace_back();
        material.Layers().back().SetImage(image, false);
    }
    return material;
}
} // namespace

TEST_F(DefaultEffectTest, DefaultLit)
{
    ExpectShaderMatchesFixedFunction(MaterialWith(mImage), "DefaultLit");
}

TEST_F(DefaultEffectTest, DefaultNoTexture)
{
    ExpectShaderMatchesFixedFunction(MaterialWith(nullptr), "DefaultNoTexture");
}

TEST_F(DefaultEffectTest, DefaultPrelit)
{
    WMaterial material = MaterialWith(mImage);
    // Full emission drives every lit channel to the clamp at 1, so light and ambient drop out and
    // the texture alone gives the colour.
    material.SetEmission(1, 1, 1, 1);
    ExpectShaderMatchesFixedFunction(material, "DefaultPrelit");
}

TEST_F(DefaultEffectTest, DefaultSpecular)
{
    WMaterial material = MaterialWith(mImage);
    material.SetSpecular(0.995f, 0.8f, 0.6f, 1);
    // A low exponent keeps the highlight broad: corner normals at about 0.90 and 0.65 to the half
    // vector give 0.42 and 0.03, so it varies across the quad.
    material.SetShininess(8);
    ExpectShaderMatchesFixedFunction(material, "DefaultSpecular");
}

TEST_F(DefaultEffectTest, TheModelMatrixTurnsNormalsIntoTheWorld)
{
    // The graphic turned half a turn about y faces away from the light: only ambient is left.
    WMaterial material = MaterialWith(nullptr);
    SetUpScene();
    ASSERT_TRUE(gModelEffect.BeginPass(0));
    material.Apply();
    // Negates x and z, so the normal (0, 0, 1) becomes (0, 0, -1) and its product with the light,
    // -0.866, clamps to zero. The OpenGL matrices stay as they were, and the quad is still
    // expected to cover the pixel read.
    const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    std::copy(turned, turned + 16, gModelEffect.GetModelMatrix());
    gModelEffect.SetDrawMatrices();
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex2f(0, 0);
    glVertex2f(kSide, 0);
    glVertex2f(kSide, kSide);
    glVertex2f(0, kSide);
    glEnd();
    gModelEffect.EndPass();
    cg::cgGLDisablePrograms();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The model matrix belongs to the global effect, so it is put back before another test draws
    // with it.
    std::copy(identity, identity + 16, gModelEffect.GetModelMatrix());
    // Material diffuse times ambient, rounded to the nearest byte: 57, 36 and 61.
    const uint32_t ambientOnly = PackColour(static_cast<int>(0.9f * kAmbient[0] * 255 + 0.5f),
                                            static_cast<int>(0.7f * kAmbient[1] * 255 + 0.5f),
                                            static_cast<int>(0.8f * kAmbient[2] * 255 + 0.5f), 255);
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(16, 16), ambientOnly, 2))
        << DescribeColour(mWindow.ReadPixel(16, 16));
}
