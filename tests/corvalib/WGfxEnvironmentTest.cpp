/*
 * Checks the lighting environment from packed colours through lights files to the OpenGL state.
 * Lights files are built by a writer, saved and loaded through a scene layer, both whole and
 * damaged. The drawing test calls Apply in a real window and reads the values back from OpenGL.
 */
#include "corvalib/Graphics/WGfxEnvironment.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WLightsFile.h"
#include "corvalib/Graphics/WSceneLayer.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/LightsFileWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kWarm = 0x4080C0FF;   // red C0, green 80, blue 40
// Grey, with the same value in all three colours.
constexpr uint32_t kDim = 0x202020FF;

// Four records, two of which are lights. Type 7 sits between the lights on purpose: a reader that
// stopped there would lose the point light. The direction has length 4 to show that it is
// normalised on loading.
LightsFileWriter SampleLights()
{
    LightsFileWriter writer;
    const float down[3] = {0, 0, -4};
    const float lamp[3] = {10, 20, 30};
    writer.AddAmbient(kDim);
    writer.AddDirectional(down, kWarm);
    WLightsFileRecord unknown;
    unknown.type = 7;
    writer.AddRecord(unknown);
    writer.AddPoint(lamp, 0xFFFFFF00); // alpha 0 in the file; lights are kept opaque
    return writer;
}
} // namespace

TEST(WColorF, PackedBytesBecomeFloats)
{
    WColorF colour;
    colour.SetPacked(0xFF8000FFu); // blue FF, green 80, red 00, alpha FF
    EXPECT_FLOAT_EQ(colour.r, 0.0f);
    EXPECT_FLOAT_EQ(colour.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 1.0f);
    EXPECT_FLOAT_EQ(colour.a, 1.0f);
}

TEST(WGfxEnvironment, LightsAreCappedAndIndexesChecked)
{
    WGfxEnvironment environment;
    for (int i = 0; i < SUPPORTED_LIGHTS + 2; ++i)
        environment.AddPointLight(static_cast<float>(i), 0, 0, 1, 2, 3);
    EXPECT_EQ(environment.GetLightCount(), SUPPORTED_LIGHTS);
    // One log entry for each of the two lights over the limit.
    EXPECT_EQ(CountOf(ReadLog(), "mLights.GetCount() <= SUPPORTED_LIGHTS"), 2u);
    environment.RemoveLight(0);
    // Each light's x is the number it was added with, so finding 1 at index 0 shows that the rest
    // moved down by one.
    EXPECT_FLOAT_EQ(environment.GetLight(0)->position[0], 1.0f); // the order is kept
    // One light is gone, so this index is past the end. Together with the -1 below it makes the
    // two logged refusals.
    environment.RemoveLight(SUPPORTED_LIGHTS);
    const float point[3] = {1, 1, 1};
    environment.SetLightPosition(-1, point);
    EXPECT_EQ(CountOf(ReadLog(), "lightIndex < mLights.GetCount()"), 2u);
    EXPECT_EQ(environment.GetLight(SUPPORTED_LIGHTS), nullptr);

    // Fits because a light was removed above. The direction (3, 0, 4) has length 5 and is stored
    // as (0.6, 0, 0.8).
    environment.AddDirectionalLight(3, 0, 4, 9, 9, 9);
    const WLight* light = environment.GetLight(environment.GetLightCount() - 1);
    EXPECT_EQ(light->directional, 1);
    ExpectVecNear(light->position, 0.6f, 0, 0.8f);
    environment.ResetLights();
    EXPECT_EQ(environment.GetLightCount(), 0);
    EXPECT_EQ(*environment.GetAmbient(), WGfxEnvironment::kDefaultAmbient);
}

TEST(WGfxEnvironment, LightsFileSetsAmbientAndAddsLightsByType)
{
    ASSERT_TRUE(SampleLights().Save("scene.lights"));
    WSceneLayer layer;
    ASSERT_TRUE(layer.LoadLights("scene.lights"));
    const WGfxEnvironment* environment = layer.GetEnvironment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(*environment->GetAmbient(), kDim);
    // The ambient record sets a colour and takes no light slot, and the unknown type is skipped,
    // so four records leave two lights.
    ASSERT_EQ(environment->GetLightCount(), 2);
    const WLight* sun = environment->GetLight(0);
    EXPECT_EQ(sun->directional, 1);
    ExpectVecNear(sun->position, 0, 0, -1);
    EXPECT_EQ(sun->colour, kWarm);
    const WLight* lamp = environment->GetLight(1);
    EXPECT_EQ(lamp->directional, 0);
    ExpectVecNear(lamp->position, 10, 20, 30);
    EXPECT_EQ(lamp->colour, 0xFFFFFFFFu);

    // A file without records leaves a layer without environment as it was.
    ASSERT_TRUE(LightsFileWriter().Save("empty.lights"));
    WSceneLayer bare;
    // An empty file is a success, unlike the missing one below, yet no environment is created for
    // it.
    EXPECT_TRUE(bare.LoadLights("empty.lights"));
    EXPECT_EQ(bare.GetEnvironment(), nullptr);
    EXPECT_FALSE(bare.LoadLights("missing.lights"));
}

TEST(WGfxEnvironment, DamagedLightsFilesAreRefusedWhole)
{
    const std::vector<uint8_t> good = SampleLights().Build();
    // Each entry names the place to damage, the value to write and the log text expected. The
    // sample has four records, so a count of 5 is one too many. 0xFFFF is -1 as a 16-bit number.
    // An offset of -4 is huge when taken as unsigned, and adding the table's length would wrap it
    // round to a small end.
    const FileDamage damages[] = {
        {"count past the end", static_cast<size_t>(kLightsCountOffset), 5, "do not fit"},
        {"negative count", static_cast<size_t>(kLightsCountOffset), 0xFFFF, "do not fit"},
        {"table past the end", static_cast<size_t>(kLightsTableOffset), 0x7FFFFFF0, "do not fit"},
        {"table offset wrapping", static_cast<size_t>(kLightsTableOffset), -4, "do not fit"},
        {"last record cut", FileDamage::kCut, static_cast<int32_t>(good.size() - 1), "do not fit"},
        {"header cut", FileDamage::kCut, 50, "too short"},
    };
    for (const FileDamage& damage : damages)
    {
        SCOPED_TRACE(damage.mName);
        // The count's 32-bit write also covers the two unread bytes after it.
        ASSERT_TRUE(WriteWholeFile("damaged.lights", damage.Apply(good)));
        WSceneLayer layer;
        EXPECT_FALSE(layer.LoadLights("damaged.lights"));
        // Must hold even when only the last record is cut: the size is checked before the first
        // record is applied, so a layer never ends up with half the lights.
        EXPECT_EQ(layer.GetEnvironment(), nullptr);
        EXPECT_NE(ReadLog().find(damage.mLogged), std::string::npos);
    }
}

TEST(WGfxEnvironmentDraw, ThreeLightsLeaveTheOthersOff)
{
    GlTestWindow window;
    ASSERT_TRUE(window.IsReady());
    // Switches on all eight lights first, so that those found off later were turned off by Apply.
    for (int i = 0; i < 8; ++i)
        glEnable(GL_LIGHT0 + i);
    // OpenGL transforms a light's position by the current modelview matrix when it is set. With
    // the identity matrix the values read back are those the environment passed in.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    WGfxEnvironment environment;
    environment.SetAmbient(0x40, 0x80, 0xC0);
    environment.AddDirectionalLight(0, 0, 5, 255, 0, 0);
    const float lamp[3] = {1, 2, 3};
    environment.AddPointLight(lamp, kWarm);
    environment.AddPointLight(4, 5, 6, 0, 255, 0);
    environment.SetFog(0x000080FF, 10.0f, 90.0f, 0.5f, 1);
    environment.Apply();

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Lights 0 to 2 are the three added above. Lights 3 to 6 were on before and must be off now.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), i < 3 ? GL_TRUE : GL_FALSE) << "light " << i;
    float position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[2], 1.0f);
    // The fourth component tells OpenGL the kind of light: 0 for a direction, 1 for a point.
    EXPECT_FLOAT_EQ(position[3], 0.0f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[1], 2.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    float diffuse[4];
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    // Red is C0 and blue is 40 in the packed colour, so swapped bytes would fail here.
    EXPECT_NEAR(diffuse[0], 0xC0 / 255.0f, 1e-6f);
    EXPECT_NEAR(diffuse[2], 0x40 / 255.0f, 1e-6f);
    float ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[2], 0xC0 / 255.0f, 1e-6f);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_LINEAR);

    // The second Apply is what brings the change to OpenGL, and it has to switch fog off actively,
    // since the first one left it on.
    environment.DisableFog();
    environment.Apply();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}
