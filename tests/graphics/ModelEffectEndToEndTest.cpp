// End to end on the laid-out sample data: the default model effect loads as a game mode loads it,
// a ground-textured quad drawn through DefaultLit matches the fixed-function lighting, and the
// application's shut-down leaves no effect, texture or render method behind. The application is
// not set up (a set-up cannot be repeated in one process); its shut-down runs over the test
// window's context.

#include "source/game/CVeskApp.h"

#include "corvalib/Graphics/WMeshData.h"
#include "corvalib/Graphics/WRenderMethodManager.h"

#include "platform/cg/CgRuntime.h"
#include "source/graphics/CIdvEffect.h"
#include "source/graphics/CIdvTexture.h"
#include "source/graphics/WModelEffect.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/SampleDataFolder.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The zero w makes this a direction for both glLightfv and the effect's constant, so the light
// falls alike on the whole quad.
constexpr float kLightDir[4] = {-0.2f, 0.5f, 0.84f, 0.0f};
constexpr float kLightColour[4] = {0.8f, 0.85f, 0.9f, 1.0f};
constexpr float kAmbient[4] = {0.3f, 0.3f, 0.25f, 1.0f};
constexpr float kDiffuse[4] = {0.95f, 0.9f, 0.85f, 1.0f};

class ModelEffectEndToEndTest : public testing::Test
{
protected:
    // A skip here keeps the test body from running, so a machine without the data or a GL context
    // reports a skip and not a failure.
    void SetUp() override
    {
        const fs::path sampleData = SampleDataFolder();
        if (sampleData.empty() || !fs::is_directory(sampleData / "terrain"))
            GTEST_SKIP() << "no sample data: build the sampledata target first";
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        // The test names its files relative to the working folder, such as "./terrain/default.fx",
        // so the data must lie there; overwriting lets a folder filled by an earlier run be used
        // again.
        fs::copy(sampleData, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // The quad over the lower-left 64 x 64 pixels, its normals leaning so the light varies.
    static void DrawQuad()
    {
        const float corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
        // Each normal has a length of about 1 and faces the light: the products with kLightDir run
        // from about 0.48 at the last corner to 0.98 at the second, so no corner falls to ambient
        // light alone.
        const float normals[4][3] = {{-0.5f, 0, 0.866f}, {0, 0.5f, 0.866f}, {0.5f, 0, 0.866f}, {0, -0.5f, 0.866f}};
        const float uvs[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
        {
            glNormal3fv(normals[i]);
            glTexCoord2fv(uvs[i]);
            glVertex2fv(corners[i]);
        }
        glEnd();
    }

    // Sets the whole fixed-function state and clears the last image. It runs before both draws, so
    // the shaded samples can't be pixels left from the first quad, and both draws share the same
    // matrices.
    static void SetUpScene(GLuint texture)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the lower left, as in glReadPixels, so the
        // quad's coordinates and the sample positions agree.
        glOrtho(0, 640, 0, 480, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (GLenum off : {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_FOG, GL_SCISSOR_TEST})
            glDisable(off);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // GL transforms a light's position by the current modelview matrix, so the identity must
        // be loaded before this call for the direction to stay as given.
        glLightfv(GL_LIGHT0, GL_POSITION, kLightDir);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightColour);
        const float none[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
        glEnable(GL_COLOR_MATERIAL);
        // The current colour stands for both ambient and diffuse material. With the light's own
        // ambient and specular at zero, the lit colour is kDiffuse * (kAmbient + kLightColour *
        // N.L), which the texture then modulates.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
        glColor4fv(kDiffuse);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    // Reads an 11 x 11 grid, at 3, 9, ... 63 on each axis, so all 121 points lie inside the quad.
    // Alpha is set to 255, so that only RGB counts in the comparisons.
    static std::vector<uint32_t> Sample()
    {
        std::vector<uint32_t> samples;
        for (int y = 3; y < 64; y += 6)
            for (int x = 3; x < 64; x += 6)
            {
                GLubyte rgba[4] = {};
                glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                samples.push_back(PackColour(rgba[0], rgba[1], rgba[2], 255));
            }
        return samples;
    }

    // Built with the fixture, before SetUp, and destroyed after the test body, so the context is
    // there for the load, the draws and the shut-down.
    GlTestWindow mWindow{640, 480};
};
} // namespace

TEST_F(ModelEffectEndToEndTest, TheDefaultEffectLightsTheGroundAsFixedFunctionAndShutDownReleasesIt)
{
    ASSERT_TRUE(gModelEffect.Load("./terrain/default.fx", {"USE_FOG", "1"})) << gModelEffect.GetLoadError();
    // The index serves as both enum value and name position, so kConstantNames must keep the order
    // of Constant for a failure to name the right one.
    for (size_t i = 0; i < WModelEffect::kConstantNames.size(); ++i)
        EXPECT_TRUE(gModelEffect.GetConstant(static_cast<WModelEffect::Constant>(i)).IsValid())
            << WModelEffect::kConstantNames[i];
    {
        // The block ends this handle's life before ShutDown runs, so the later check that the
        // cache is gone is made with no texture of the test still alive.
        CIdvTexture ground;
        ASSERT_TRUE(ground.Load("terrain/Ground.dds", 1, true));
        EXPECT_EQ(CIdvTexture::GetCacheRefCount("terrain/Ground.dds"), 1);

        SetUpScene(ground.GetTextureName());
        DrawQuad();
        const std::vector<uint32_t> fixed = Sample();

        SetUpScene(ground.GetTextureName());
        const WModelEffect& effect = gModelEffect;
        // The modelview matrix is the identity, so the direction given to the fixed-function light
        // can be passed to the effect unchanged.
        effect.GetConstant(WModelEffect::Constant::LightDir).Set4fv(kLightDir);
        effect.GetConstant(WModelEffect::Constant::LightColor).Set4fv(kLightColour);
        effect.GetConstant(WModelEffect::Constant::AmbientLight).Set4fv(kAmbient);
        effect.GetConstant(WModelEffect::Constant::MaterialColor).Set4fv(kDiffuse);
        // The effect was loaded with USE_FOG, while the fixed-function draw has GL_FOG off. These
        // distances lie far beyond the quad at z = 0, so fog leaves its colours alone and the two
        // images can be compared.
        effect.GetConstant(WModelEffect::Constant::FogParams).Set4f(10000, 20000, 10000, 0);
        effect.GetConstant(WModelEffect::Constant::FogColor).Set4f(0, 0, 0, 1);
        effect.GetConstant(WModelEffect::Constant::Texture).SetTexture(ground);
        gModelEffect.SetTechnique(WModelEffect::Technique::Lit);
        // The technique is chosen before the pass begins, and the matrices are handed over inside
        // it, after the scene has set them and before the quad is drawn.
        ASSERT_TRUE(gModelEffect.BeginPass(0));
        gModelEffect.SetDrawMatrices();
        DrawQuad();
        const std::vector<uint32_t> shaded = Sample();
        gModelEffect.EndPass();
        cg::cgGLDisablePrograms();

        int varied = 0;
        for (size_t i = 0; i < fixed.size(); ++i)
        {
            // Up to 3 steps of difference are allowed, as the two paths need not round alike.
            EXPECT_TRUE(ColoursNearRgb(shaded[i], fixed[i], 3))
                << "sample " << i << ": " << DescribeColour(shaded[i]) << " against " << DescribeColour(fixed[i]);
            varied += fixed[i] != fixed[0];
        }
        // Two blank or evenly coloured images would also match, so more than 4 of the 121 samples
        // must differ from the first, and the first must not be the clear colour.
        EXPECT_GT(varied, 4) << "texture and light vary over the quad";
        EXPECT_NE(fixed[0], PackColour(0, 0, 0, 255)) << "the quad was drawn";
    }
    // Methods loaded models' materials would hold, left for the shut-down to delete.
    WMeshMaterial plain;
    WMeshMaterial shiny;
    // This byte makes the two materials differ, so they get a method each. The count of 2 also
    // shows that the list was empty before.
    shiny.renderBytes[0] = 1;
    WRenderMethodManager::AssignRenderMethod(plain);
    WRenderMethodManager::AssignRenderMethod(shiny);
    ASSERT_EQ(gRenderMethodList.GetCount(), 2);

    // The application was never set up, so all that ShutDown has to release here is what the test
    // itself loaded and assigned through the globals.
    CVeskApp app;
    app.ShutDown();

    EXPECT_EQ(gRenderMethodList.GetCount(), 0);
    EXPECT_EQ(gStandardRenderMethod, nullptr);
    EXPECT_EQ(gEnvMapRenderMethod, nullptr);

    EXPECT_FALSE(gModelEffect.IsLoaded());
    // These counts come from the Cg runtime itself, so they would show an effect or context that
    // gModelEffect had let go of without destroying it.
    EXPECT_EQ(cg::cgGetLiveEffectCount(), 0);
    EXPECT_EQ(CIdvEffect::GetContextRefCount(), 0);
    EXPECT_EQ(cg::cgGetLiveContextCount(), 0);
    EXPECT_FALSE(CIdvTexture::HasCache());
    ExpectNoEffectLeft();
}
