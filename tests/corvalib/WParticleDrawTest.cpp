// Particles drawn under a real camera: camera-facing sprites, additive and normal blending,
// screen-placed texts, and nothing at all without a current camera.

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WObjectParticle.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "tests/corvalib/CameraDrawTestSupport.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/corvalib/ParticleTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace
{
// Packed colours hold blue in the top byte, then green, red and alpha in the lowest, so opaque red
// is 0x0000FFFF.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr int kSize = 128;
constexpr float kHalfFovTan = 0.41421356f; // tan 22.5°, the camera's default 45° field

// The drawing tests aim the camera with LookFrom, put particles into a system through Emit, draw,
// and read pixels back from the window. The frame time is zero, so a particle is still at its
// starting point when it is drawn.
class WParticleDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test draws into a
        // window that is not ready.
        ASSERT_TRUE(mWindow.IsReady());
        WFile::Init();
        WFile::ClearSearchDirs();
        std::filesystem::create_directories("fx");
        SpaWriter writer;
        std::vector<uint8_t> green;
        // Four opaque green pixels of four bytes each fill the 2 by 2 image, so a sprite takes its
        // whole colour from green times the particle's colour.
        for (int i = 0; i < 4; ++i)
            green.insert(green.end(), {0, 255, 0, 255});
        writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 2, 2, green);
        ASSERT_TRUE(writer.Save("fx/spark.spa"));
        gFrameDeltaSeconds = 0.0f;
        mWindow.Clear(kBlack);
    }

    // CAMERA keeps a plain pointer to the fixture's camera, which lives as long as the test does.
    void LookFrom(float x, float y, float z, const float* up)
    {
        LookAtOrigin(mCamera, x, y, z, up);
        CAMERA = &mCamera;
    }

    // One emitter of the resource in the system holding one particle at the point.
    WPointEmitter* Emit(WParticleSystem& system, const char* resource, const WParticleRes& res, const float* at)
    {
        // The system owns the emitter from AddEmitter on; the pointer returned here is only
        // borrowed and must not be used after the system is gone.
        auto* emitter = new WPointEmitter();
        emitter->SetResource(resource, &res);
        system.AddEmitter(emitter);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_NE(emitter->CreateParticle(res, at, nullptr), nullptr);
        system.Update();
        return emitter;
    }

    void ExpectPixel(float x, float y, uint32_t expected, int tolerance = 8) const
    {
        ExpectPixelNear(mWindow, x, y, expected, tolerance);
    }

    // Members are built in this order and destroyed in reverse, so the window goes before the two
    // guards above it.
    ParticleGlobals mGlobals;
    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{kSize, kSize};
    WCamera mCamera;
};

TEST_F(WParticleDrawTest, SpriteParticleFacesTheCameraAtItsProjectedPoint)
{
    const float up[3] = {0, 0, 1};
    LookFrom(60, 40, 80, up);
    WParticleSystem system;
    WParticleRes res = StillParticles(10.0f);
    res.size = 4.0f;
    const float at[3] = {3, -2, 1};
    // The file on disk is fx/spark.spa: the particle is created only if the loader finds it under
    // this other case and extension.
    Emit(system, "fx/SPARK.TGA", res, at);

    float cx = 0;
    float cy = 0;
    gRenderState->Project(at[0], at[1], at[2], &cx, &cy);
    const float ex = 60 - at[0];
    const float ey = 40 - at[1];
    const float ez = 80 - at[2];
    const float distance = std::sqrt(ex * ex + ey * ey + ez * ez);
    // Distance times the tangent is half the height of the view at the particle. Here the distance
    // is about 106.1, half the view about 43.9, and 4 / 43.9 * 64 gives an edge about 5.8 pixels
    // from the centre.
    const float half = res.size / (distance * kHalfFovTan) * (kSize / 2.0f);

    // The same particle is drawn with and without a camera, so the black pixel cannot come from a
    // particle that was missing.
    CAMERA = nullptr;
    system.Draw();
    ExpectPixel(cx, cy, kBlack); // nothing without a current camera
    CAMERA = &mCamera;
    system.Draw();
    // A square with level edges around the projected point, whatever the eye's angle.
    ExpectLevelSquareAbout(mWindow, cx, cy, half, 0.7f, 1.4f, kGreen, kBlack);
}

// The sprite contributes green at alpha 128 of 255, about one half. Normal blending also halves
// the red background, giving 128, 128; additive blending keeps red at 255 and adds 128 of green.
TEST_F(WParticleDrawTest, AdditiveBlendingBrightensWhileNormalBlendingMixes)
{
    // The eye is on the z axis, so up must be another axis: a look-at has no sideways direction
    // when up runs along the view.
    const float up[3] = {0, 1, 0};
    LookFrom(0, 0, 100, up);
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t expected;
    };
    const Case cases[] = {
        {"normal", 0, PackColour(128, 128, 0, 255)},
        {"additive", kParticleAdditive, PackColour(255, 128, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mWindow.Clear(kRed);
        gRenderState->Begin3D();
        mCamera.Apply();
        WParticleSystem system;
        WParticleRes res = StillParticles(10.0f);
        res.flags = c.flags;
        // At distance 100 this reaches about 15 pixels from the middle of the window, well past
        // the one pixel checked.
        res.size = 10.0f;
        res.startColourA = res.startColourB = 0xFFFFFF80; // white, half transparent
        const float at[3] = {};
        Emit(system, "fx/spark.spa", res, at);
        system.Draw();
        ExpectPixel(kSize / 2.0f, kSize / 2.0f, c.expected, 10);
    }
}

TEST_F(WParticleDrawTest, ScreenTextIsCentredOnItsX)
{
    std::filesystem::create_directories("fonts");
    ASSERT_TRUE(WriteFixtureFont("fonts/small.FON"));
    // The manager is the process's: it goes with this test's font whatever the checks find.
    struct FontsGone
    {
        // Declared before the particle system, so the system and its text emitter are destroyed
        // before the manager.
        ~FontsGone() { delete WFontManager2d::GetInstance(); }
    } fontsGone;
    WFontManager2d* fonts = WFontManager2d::GetInstance();
    fonts->Init(2);
    ASSERT_NE(fonts->LoadFont(nullptr, "fonts/small.FON", 'SMAL', 0), WFONT_HANDLE_NULL);

    const float up[3] = {0, 1, 0};
    LookFrom(0, 0, 100, up);
    WParticleSystem system;
    WParticleRes res = StillParticles(10.0f);
    res.flags = kParticleScreenText;
    // For a screen text x and y are window pixels, not world units, so the camera does not move
    // them.
    const float at[3] = {40, 60, 0};
    Emit(system, "WWWW", res, at);
    system.Draw();

    // The range starts out empty: if no pixel differs from black, right stays below left and the
    // assertion after the scan fails.
    int left = kSize;
    int right = -1;
    for (int y = 40; y < 70; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            if (!ColoursNearRgb(mWindow.ReadPixel(x, y), kBlack, 8))
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, left) << "the text is drawn";
    // Both ends are inclusive pixel indices, hence the added one: a text from 20 to 59 has its
    // centre at 40.
    EXPECT_NEAR((left + right + 1) / 2.0f, at[0], 2.0f);
    EXPECT_NEAR(right + 1 - left, 4 * 9 + 3, 4) << "four W of 9 pixels and their gaps";
}

TEST_F(WParticleDrawTest, ObjectParticleDrawsItsModelWhereItIsAndReachesByTheModelsRadius)
{
    constexpr uint32_t kBlue = 0xFF0000FF;
    GlbWriter writer;
    writer.AddGroup(GlbWriter::Cube("box", 5.0f, -1));
    ASSERT_TRUE(writer.Save("fx/box.glb"));
    const float up[3] = {0, 1, 0};
    mWindow.Clear(kBlue);
    LookFrom(0, 0, 100, up);
    WParticleSystem system;
    WParticleRes res = StillParticles(10.0f);
    res.size = 2.0f;
    const float at[3] = {-15, 10, 0};
    WPointEmitter* emitter = Emit(system, "fx/box.glb", res, at);
    ASSERT_EQ(emitter->GetKind(), WParticleKind::Object);
    ASSERT_NE(emitter->GetObject(), nullptr);
    // The cast relies on the kind asserted above, since an emitter's particles are of the type its
    // kind names.
    const auto* particle = static_cast<const WObjectParticle*>(emitter->GetFirstParticle());
    EXPECT_FLOAT_EQ(particle->GetSize(), 2.0f * emitter->GetObject()->GetRadius());

    system.Draw();
    float x = 0;
    float y = 0;
    gRenderState->Project(at[0], at[1], at[2], &x, &y);
    // The model's shaded colour is not known here, so the check is only that the background has
    // been covered.
    EXPECT_FALSE(ColoursNearRgb(mWindow.ReadPixel(static_cast<int>(x), static_cast<int>(y)), kBlue, 8));
    // The point mirrored through the origin, (15, -10, 0), must keep the background, which rules
    // out a model drawn in the wrong quadrant.
    gRenderState->Project(-at[0], -at[1], at[2], &x, &y);
    ExpectPixel(x, y, kBlue);
}

TEST_F(WParticleDrawTest, SetResourceReleasesTheEarlierSprite)
{
    // Sprites are shared across the program, so the checks compare against this starting count and
    // not against zero.
    const int sharedBefore = WImageSPA::GetSharedCount();
    {
        WPointEmitter emitter;
        emitter.SetResource("fx/spark.spa", nullptr);
        WImageSPA* sprite = emitter.GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(WImageSPA::GetRefCount(sprite), 1);
        const float at[3] = {};
        ASSERT_NE(emitter.CreateParticle(StillParticles(1.0f), at, nullptr), nullptr);

        // A name without an extension turns the emitter into a text emitter, which has to drop
        // both the sprite and the particles that point to it.
        emitter.SetResource("Now a text", nullptr);
        EXPECT_EQ(emitter.GetSprite(), nullptr);
        EXPECT_EQ(WImageSPA::GetSharedCount(), sharedBefore) << "the only holder let go";
        EXPECT_EQ(emitter.GetFirstParticle(), nullptr) << "no particle is left drawing with it";

        emitter.SetResource("fx/spark.spa", nullptr);
        EXPECT_EQ(WImageSPA::GetSharedCount(), sharedBefore + 1);
    }
    EXPECT_EQ(WImageSPA::GetSharedCount(), sharedBefore) << "the emitter's destructor releases it";
}

} // namespace
