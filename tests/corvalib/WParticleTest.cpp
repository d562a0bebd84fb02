// Emitters and particles without drawing: stream timing, motion, fades, colours, the kind a
// resource name gives, pools, and the limits that keep bad records harmless.

#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WPointParticleEmitter.h"
#include "corvalib/Particles/WSpriteParticle.h"
#include "corvalib/Particles/WStreamEmitter.h"
#include "corvalib/Particles/WTextParticle.h"
#include "corvalib/Particles/WTriangleParticle.h"
#include "tests/corvalib/ParticleTestSupport.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// The tests drive emitters directly, mostly without a system, so each one calls Update itself and
// owns the emitter it made. Stream builds a ready stream emitter and SpawnsPerFrame turns its
// particle counts into spawns for each update. Frame time, performance scale and the random seed
// are globals that Update and Setup work from, so SetUp gives them known values and a test that
// needs others sets them before it updates.
class WParticleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gFrameDeltaSeconds = 0.05f;
        gPerformanceScale = 1.0f;
        // A fixed seed makes random spawn positions and intervals the same in each run.
        RandomSeed(1234);
    }

    // A stream of triangles that live long enough to be counted.
    static std::unique_ptr<WStreamEmitter> Stream(float rate, uint16_t streamFlags = 0)
    {
        auto stream = std::make_unique<WStreamEmitter>();
        // With neither a name nor a record the emitter makes triangles, which need no graphic
        // file.
        stream->SetResource(nullptr, nullptr);
        WStreamRes res = SteadyStream(rate);
        res.flags = streamFlags;
        stream->Setup(res, StillParticles(100.0f));
        return stream;
    }

    // The particles each update spawns, for `frames` updates.
    static std::vector<int> SpawnsPerFrame(WStreamEmitter& stream, int frames)
    {
        std::vector<int> spawns;
        int before = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            stream.Update();
            spawns.push_back(stream.GetParticleCount() - before);
            before = stream.GetParticleCount();
        }
        return spawns;
    }

    ParticleGlobals mGlobals;
};

// The timer loses the frame time at each update, and each spawn adds one interval until it is
// above zero again. From 0.001 a frame of 0.2 s gives -0.199, and four intervals of 0.05 bring it
// back to 0.001. With the interval doubled to 0.1, a frame of 0.05 leads to -0.049, one spawn and
// 0.051, and the next frame spawns nothing.
TEST_F(WParticleTest, StreamSpawnsAtItsRate)
{
    struct Case
    {
        const char* name;
        float performanceScale;
        uint16_t streamFlags;
        // Just above zero, so that rounding cannot decide whether a spawn falls in this frame or
        // the next.
        float firstTimer;
        float dt;
        std::vector<int> spawns;
    };
    const Case cases[] = {
        {"rate 20: one every 0.05 s", 1.0f, 0, 0.001f, 0.05f, {1, 1, 1, 1}},
        {"a 0.2 s frame from a timer just above 0 spawns four", 1.0f, 0, 0.001f, 0.2f, {4, 4}},
        {"at performance scale 0.5 every 0.1 s", 0.5f, 0, 0.001f, 0.05f, {1, 0, 1, 0, 1, 0}},
        {"a fixed rate ignores the performance scale", 0.5f, kStreamFixedRate, 0.001f, 0.05f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gPerformanceScale = c.performanceScale;
        gFrameDeltaSeconds = c.dt;
        std::unique_ptr<WStreamEmitter> stream = Stream(20.0f, c.streamFlags);
        // The base interval is 1 / 20 in every case: the performance scale does not change it,
        // even at 0.5.
        EXPECT_FLOAT_EQ(stream->GetBaseInterval(), 0.05f);
        stream->SetTimer(c.firstTimer);
        EXPECT_EQ(SpawnsPerFrame(*stream, static_cast<int>(c.spawns.size())), c.spawns);
    }
}

// A rate of a million over a frame of one second asks for a million particles, and the limit cuts
// that off within a single update.
TEST_F(WParticleTest, StreamUpdateSpawnsAtMostAThousand)
{
    gFrameDeltaSeconds = 1.0f;
    std::unique_ptr<WStreamEmitter> stream = Stream(1.0e6f);
    stream->Update();
    EXPECT_EQ(stream->GetParticleCount(), WStreamEmitter::kMaxSpawnsPerUpdate);
    // A variance wider than the interval would never let the timer climb: still bounded.
    WStreamRes wide = SteadyStream(1000.0f);
    wide.rateVariance = 0.5f; // +-2 s around a 1 ms interval
    WStreamEmitter other;
    other.SetResource(nullptr, nullptr);
    other.Setup(wide, StillParticles(100.0f));
    other.Update();
    // The intervals are random here, so the count has an upper bound but no exact value.
    EXPECT_LE(other.GetParticleCount(), WStreamEmitter::kMaxSpawnsPerUpdate);
}

// The interval is one divided by the rate, so a rate of 0 has none. Setup logs the failed check,
// and updates must then leave the emitter empty.
TEST_F(WParticleTest, StreamRateOfZeroIsRefusedAndSpawnsNothing)
{
    std::unique_ptr<WStreamEmitter> stream = Stream(0.0f);
    stream->Update();
    EXPECT_EQ(stream->GetParticleCount(), 0);
    EXPECT_NE(ReadLog().find("ASRT: 'mEmitterRes.rate != 0'"), std::string::npos);
}

// Emission lasts 0.1 s, two frames, and a particle 0.12 s. The emitter is finished only when both
// are over, which Update reports by returning 1.
TEST_F(WParticleTest, EmissionLifeEndsTheStream)
{
    WStreamEmitter stream;
    stream.SetResource(nullptr, nullptr);
    WStreamRes res = SteadyStream(20.0f);
    res.life = 0.1f;
    stream.Setup(res, StillParticles(0.12f));
    EXPECT_TRUE(stream.TestFlags(kEmitterPersistent));
    // Stays -1 if no update reports the end within 20 frames, and then the last check fails.
    int finishedAt = -1;
    for (int frame = 0; frame < 20 && finishedAt < 0; ++frame)
    {
        if (stream.Update() == 1)
            finishedAt = frame;
    }
    EXPECT_FALSE(stream.TestFlags(kEmitterEmitting));
    // Frames count from 0, so 2 is the third update, after the emission time has been used up.
    EXPECT_GE(finishedAt, 2) << "the last particles live on after the emission";
}

TEST_F(WParticleTest, WorldSpaceStreamSpawnsInItsBoxWhereverTheEmitterIsAndTurned)
{
    for (const uint16_t flags : {uint16_t{0}, uint16_t{kStreamWorldSpace}})
    {
        SCOPED_TRACE(flags);
        WStreamEmitter stream;
        stream.SetResource(nullptr, nullptr);
        WStreamRes res = SteadyStream(20.0f);
        res.flags = flags;
        // Equal limits shrink the box to one x, so the spawn point is exact despite the random
        // choice.
        res.boxMin[0] = res.boxMax[0] = 5.0f;
        stream.Setup(res, StillParticles(10.0f));
        stream.SetPosition(100, 0, 0);
        WQuat quarter;
        QuatFromAxisAngle(quarter, 0, 0, 1, std::numbers::pi_v<float> / 2.0f);
        stream.SetRotation(quarter.w, quarter.x, quarter.y, quarter.z);
        // A frame of 0.05 s from here spawns exactly one particle.
        stream.SetTimer(0.001f);
        stream.Update();
        ASSERT_EQ(stream.GetParticleCount(), 1);
        const float* at = stream.GetFirstParticle()->GetPosition();
        // In world space the box point (5, 0, 0) is used as it stands. Otherwise the quarter turn
        // makes it (0, 5, 0), and the emitter's position moves it to (100, 5, 0).
        if (flags & kStreamWorldSpace)
        {
            EXPECT_NEAR(at[0], 5.0f, 1e-4f);
            EXPECT_NEAR(at[1], 0.0f, 1e-4f);
        }
        else
        {
            EXPECT_NEAR(at[0], 100.0f, 1e-4f);
            EXPECT_NEAR(at[1], 5.0f, 1e-4f) << "the box offset turned by the emitter's rotation";
        }
    }
}

// Each update adds to the velocity first and then moves by the new velocity, so after n frames the
// steps sum to n(n + 1) / 2. For n = 5 the velocity is -2.5 and the position -0.375; moving first
// would give -0.25.
TEST_F(WParticleTest, AccelerationGrowsTheVelocityBeforeThePositionMoves)
{
    const float dt = 0.05f;
    gFrameDeltaSeconds = dt;
    for (const int n : {1, 5, 30})
    {
        SCOPED_TRACE(n);
        WPointEmitter emitter;
        WParticleRes res = StillParticles(100.0f);
        res.acceleration[2] = -10.0f;
        const float origin[3] = {};
        WParticle* particle = emitter.CreateParticle(res, origin, nullptr);
        ASSERT_NE(particle, nullptr);
        for (int frame = 0; frame < n; ++frame)
            emitter.Update();
        const auto* point = static_cast<WPointParticle*>(particle);
        EXPECT_NEAR(point->GetGainedVelocity()[2], -10.0f * n * dt, 1e-4f);
        EXPECT_NEAR(point->GetPosition()[2], -10.0f * dt * dt * n * (n + 1) / 2.0f, 1e-4f);
        EXPECT_FLOAT_EQ(point->GetPosition()[0], 0.0f);
    }
}

// The alpha follows a quarter sine up during the first second and down during the last. With 1.5 s
// left it is 255 * sin(45°), about 180, and with 0.5 s left it is 180 again.
TEST_F(WParticleTest, FadeInAndOutRisesAlongASineForOneSecondAndFallsBack)
{
    WParticleRes res = StillParticles(2.0f);
    res.flags = kParticleFadeIn | kParticleFadeOut;
    WPointEmitter emitter;
    const float origin[3] = {};
    auto* particle = static_cast<WPointParticle*>(emitter.CreateParticle(res, origin, nullptr));
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->GetStartColour() & 0xFF, 0u) << "all four alphas 255 and fade-in: starts transparent";
    EXPECT_EQ(particle->GetEndColour() & 0xFF, 255u);

    gFrameDeltaSeconds = 0.0f; // the update reads the alpha at the life set below
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    for (float life = 2.0f; life > 0.0f; life -= 0.1f)
    {
        SCOPED_TRACE(life);
        particle->SetLife(life);
        particle->Update(emitter);
        float expected;
        if (life > 1.0f)
            expected = 255.0f * std::sin((2.0f - life) * kHalfPi);
        else
            expected = 255.0f * std::sin(kHalfPi + (1.0f - life) * kHalfPi);
        const int alpha = static_cast<int>(particle->GetColour() & 0xFF);
        // An alpha below 5 is expected as 0, so the faintest part of the fade is not drawn at all.
        const int want = expected < 5.0f ? 0 : static_cast<int>(expected);
        // One step of slack covers the cut to a whole number and the rounding of the life as the
        // loop counts down.
        EXPECT_NEAR(alpha, want, 1);
    }
}

// When all the alphas are 255 the record says nothing about transparency, so the flag decides
// which end becomes 0. With both flags only the start colour changes.
TEST_F(WParticleTest, OpaqueColoursStartOrEndTransparentByTheFadeFlag)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t startAlpha;
        uint32_t endAlpha;
    };
    const Case cases[] = {
        {"fade in", kParticleFadeIn, 0, 255},
        {"fade out", kParticleFadeOut, 255, 0},
        {"both: fade in wins", kParticleFadeIn | kParticleFadeOut, 0, 255},
        {"neither", 0, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WPointParticle particle;
        WParticleRes res = StillParticles(1.0f);
        res.flags = c.flags;
        particle.Setup(res);
        EXPECT_EQ(particle.GetStartColour() & 0xFF, c.startAlpha);
        EXPECT_EQ(particle.GetEndColour() & 0xFF, c.endAlpha);
        EXPECT_EQ(particle.GetColour(), particle.GetStartColour());
    }
    // One alpha below 255 leaves every colour as given.
    WPointParticle particle;
    WParticleRes res = StillParticles(1.0f);
    res.flags = kParticleFadeIn;
    // Start and end colours each come as a pair of limits; giving both end limits the same value
    // leaves no random spread.
    res.endColourB = 0xFFFFFF80;
    res.endColourA = 0xFFFFFF80;
    particle.Setup(res);
    // The start colour stays opaque although the record asks for a fade-in.
    EXPECT_EQ(particle.GetStartColour(), 0xFFFFFFFFu);
}

// Each case makes a fade length zero, negative or huge. A hold of 2 s in a life of 2 s, for
// instance, leaves no time to fade in. The colour must still come out as one of its end values.
TEST_F(WParticleTest, FadesNeverDivideByZeroNorOverflow)
{
    struct Case
    {
        const char* name;
        float life;
        uint32_t flags;
        float fadeTime;
    };
    const Case cases[] = {
        {"endless life, fade in", kParticleEndless, kParticleFadeIn, 0.0f},
        {"endless life, in and out", kParticleEndless, kParticleFadeIn | kParticleFadeOut, 0.0f},
        {"zero life, fade out", 0.0f, kParticleFadeOut, 0.0f},
        {"hold as long as the life", 2.0f, kParticleFadeIn | kParticleFadeOut, 2.0f},
        {"colour lerp over a zero life", 0.0f, kParticleColourLerp, 0.0f},
        {"colour fade over an endless life", kParticleEndless, kParticleColourFadeIn, 0.0f},
        // Used to convert an alpha far below any int to one.
        {"a fade time beyond any frame", 2.0f, 0, 1.0e30f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WPointEmitter emitter;
        WParticleRes res = StillParticles(c.life);
        res.flags = c.flags;
        res.fadeTime = c.fadeTime;
        // The same 0x80 in all four bytes, so the check below can treat the colour channels and
        // alpha alike.
        res.endColourA = res.endColourB = 0x80808080;
        const float origin[3] = {};
        auto* particle = static_cast<WPointParticle*>(emitter.CreateParticle(res, origin, nullptr));
        ASSERT_NE(particle, nullptr);
        particle->Update(emitter); // UndefinedBehaviorSanitizer reports a float-to-int of NaN
        for (int i = 0; i < 4; ++i)
        {
            // The start bytes are 0xFF, or 0 for a faded alpha, and the end bytes are 0x80 or
            // 0xFF. Any other value means the fade computed something in between from a
            // meaningless length.
            const uint32_t byte = (particle->GetColour() >> (8 * i)) & 0xFF;
            EXPECT_TRUE(byte == 0 || byte == 0x80 || byte == 0xFF) << "byte " << i << " = " << byte;
        }
    }
}

// The kind follows from the extension after the last folder, in either case of letters. A hint
// settles the names that would mislead: without it the dot in "3.5 damage" would start an
// extension.
TEST_F(WParticleTest, ResourceNameChoosesTheKind)
{
    WParticleRes textHint;
    textHint.kindHint = kParticleHintText;
    WParticleRes pointHint;
    pointHint.kindHint = kParticleHintPoint;
    struct Case
    {
        const char* name;
        const char* resource;
        const WParticleRes* res;
        WParticleKind kind;
        bool logsZero;
    };
    const Case cases[] = {
        {"a name without extension is the text", "Critical", nullptr, WParticleKind::Text, false},
        {"the text hint takes a name with a dot", "3.5 damage", &textHint, WParticleKind::Text, false},
        {".TGA in capitals", "fx/SPARK.TGA", nullptr, WParticleKind::Sprite, false},
        {".spa", "fx/spark.spa", nullptr, WParticleKind::Sprite, false},
        {".glb", "fx/rock.glb", nullptr, WParticleKind::Object, false},
        {".Obj", "fx/rock.Obj", nullptr, WParticleKind::Object, false},
        {"another extension", "fx/rock.bmp", nullptr, WParticleKind::Triangle, true},
        {"no name, point hint", nullptr, &pointHint, WParticleKind::Point, false},
        {"empty name, point hint", "", &pointHint, WParticleKind::Point, false},
        {"no name, no record", nullptr, nullptr, WParticleKind::Triangle, false},
        {"a dot in a folder only", "fx.old/Critical", nullptr, WParticleKind::Text, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log grows across the cases, so only the lines added by this one are counted.
        const size_t zerosBefore = CountOf(ReadLog(), "ASRT: '0'");
        WPointEmitter emitter;
        emitter.SetResource(c.resource, c.res);
        EXPECT_EQ(emitter.GetKind(), c.kind);
        EXPECT_EQ(CountOf(ReadLog(), "ASRT: '0'") - zerosBefore, c.logsZero ? 1u : 0u);
        if (c.kind == WParticleKind::Text)
        {
            EXPECT_STREQ(emitter.GetText(), c.resource);
        }
    }
}

// The depth test is on by default and its record flag turns it off, while the other two flags
// switch their state on.
TEST_F(WParticleTest, RecordFlagsSetTheEmitterDrawState)
{
    WParticleRes res;
    res.flags = kParticleDepthWrite | kParticleNoDepthTest | kParticleAdditive;
    WPointEmitter emitter;
    EXPECT_TRUE(emitter.TestFlags(kEmitterDepthTest));
    emitter.SetResource(nullptr, &res);
    EXPECT_TRUE(emitter.TestFlags(kEmitterDepthWrite));
    EXPECT_FALSE(emitter.TestFlags(kEmitterDepthTest));
    EXPECT_TRUE(emitter.TestFlags(kEmitterAdditive));
}

// SetResource reports the failure once. CreateParticle then returns null quietly, so a stream that
// spawns in every frame does not fill the log.
TEST_F(WParticleTest, GraphicThatDoesNotLoadLogsOnceAndMakesNoParticles)
{
    for (const char* name : {"fx/missing.tga", "fx/missing.glb"})
    {
        SCOPED_TRACE(name);
        WPointEmitter emitter;
        emitter.SetResource(name, nullptr);
        EXPECT_EQ(CountOf(ReadLog(), "'" + std::string(name) + "' could not be loaded"), 1u);
        const float origin[3] = {};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(emitter.CreateParticle(StillParticles(1.0f), origin, nullptr), nullptr);
        EXPECT_EQ(CountOf(ReadLog(), "'" + std::string(name) + "' could not be loaded"), 1u);
    }
}

TEST_F(WParticleTest, TextsAreCutToTheirBuffers)
{
    WPointEmitter emitter;
    // Longer than the buffer by 100, so the terminator takes the last place and MAX_PARTICLE_TEXT
    // - 1 characters remain.
    const std::string longText(MAX_PARTICLE_TEXT + 100, 'x');
    emitter.SetTextA(longText.c_str());
    EXPECT_EQ(std::string(emitter.GetText()).size(), size_t{MAX_PARTICLE_TEXT - 1});
    EXPECT_NE(ReadLog().find("strlen(text) < MAX_PARTICLE_TEXT"), std::string::npos);

    // The buffer is measured in bytes and a wide character takes two, so this text needs twice the
    // room and half the limit, less the terminator, is kept.
    const std::u16string longWide(MAX_PARTICLE_TEXT, u'y');
    emitter.SetText(longWide.c_str());
    EXPECT_TRUE(emitter.IsWideText());
    const std::u16string kept(reinterpret_cast<const char16_t*>(emitter.GetText()));
    EXPECT_EQ(kept.size(), size_t{MAX_PARTICLE_TEXT / 2 - 1});

    const float origin[3] = {};
    auto* particle = static_cast<WTextParticle*>(emitter.CreateParticle(StillParticles(1.0f), origin, nullptr));
    ASSERT_NE(particle, nullptr);
    EXPECT_TRUE(particle->IsWide());
    // Both strings are read up to their terminator, so the comparison also needs the cut text to
    // end properly in the particle.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(particle->GetText())), kept);
}

// Only the offset from the emitter is turned: (11, 0, 0) lies 1 along x from (10, 0, 0), which
// becomes 1 along y, so the particle starts at (10, 1, 0). Its velocity (3, 0, 0) becomes (0, 3,
// 0).
TEST_F(WParticleTest, RotatedEmitterTurnsSpawnOffsetsAndVelocities)
{
    WPointEmitter emitter;
    emitter.SetPosition(10, 0, 0);
    WQuat quarter;
    QuatFromAxisAngle(quarter, 0, 0, 1, std::numbers::pi_v<float> / 2.0f); // x to y
    emitter.SetRotation(quarter.w, quarter.x, quarter.y, quarter.z);
    WParticleRes res = StillParticles(1.0f);
    // Equal limits take the random choice out of the velocity.
    res.velocityMin[0] = res.velocityMax[0] = 3.0f;
    const float at[3] = {11, 0, 0};
    auto* particle = static_cast<WPointParticle*>(emitter.CreateParticle(res, at, nullptr));
    ASSERT_NE(particle, nullptr);
    EXPECT_NEAR(particle->GetPosition()[0], 10.0f, 1e-5f);
    EXPECT_NEAR(particle->GetPosition()[1], 1.0f, 1e-5f);
    EXPECT_NEAR(particle->GetVelocity()[0], 0.0f, 1e-5f);
    EXPECT_NEAR(particle->GetVelocity()[1], 3.0f, 1e-5f);
}

// The scale widens the box but does not move its centre: limits of 1 doubled to 2 give x from 98
// to 102.
TEST_F(WParticleTest, BurstFillsItsBoxAroundTheEmitterScaled)
{
    WPointParticleEmitter emitter;
    emitter.SetPosition(100, 0, 0);
    emitter.SetScale(2.0f);
    const WBurstBox box{{-1, -1, -1}, {1, 1, 1}};
    emitter.SpawnBurst(box, StillParticles(1.0f), 50);
    int count = 0;
    for (WParticle* p = emitter.GetFirstParticle(); p; p = static_cast<WParticle*>(p->GetNext()))
    {
        ++count;
        EXPECT_LE(std::fabs(p->GetPosition()[0] - 100.0f), 2.0f);
        EXPECT_LE(std::fabs(p->GetPosition()[1]), 2.0f);
    }
    EXPECT_EQ(count, 50);
}

// The emitter keeps the two addresses and reads them at each update, so the sources must outlive
// it or be cleared. The offset (1, 0, 0) turned by a quarter becomes (0, 1, 0), which puts the
// emitter at (5, 1, 0).
TEST_F(WParticleTest, EmitterFollowsItsSourcesWithTheOffsetTurned)
{
    WPointEmitter emitter;
    float position[3] = {5, 0, 0};
    WQuat rotation;
    QuatFromAxisAngle(rotation, 0, 0, 1, std::numbers::pi_v<float> / 2.0f);
    emitter.SetOffset(1, 0, 0);
    emitter.SetPositionSource(position);
    emitter.SetRotationSource(&rotation);
    emitter.Update();
    emitter.Update(); // the rotation read in the first update turns the offset from now on
    EXPECT_NEAR(emitter.GetPositionRef()[0], 5.0f, 1e-5f);
    EXPECT_NEAR(emitter.GetPositionRef()[1], 1.0f, 1e-5f);
    // Only the array changes, with no call to the emitter; the next update must pick the value up.
    position[0] = 7;
    emitter.Update();
    EXPECT_NEAR(emitter.GetPositionRef()[0], 7.0f, 1e-5f);
}

// An attached particle takes its place from the emitter at each update, with its velocity serving
// as a fixed offset: (4, 0, 0) plus (0, 0, 2). A free one stays where it was made until the drag
// flag is set.
TEST_F(WParticleTest, AttachedParticlesAndDraggingEmittersKeepParticlesWithTheEmitter)
{
    WPointEmitter emitter;
    WParticleRes attached = StillParticles(10.0f);
    attached.flags = kParticleAttached;
    attached.velocityMin[2] = attached.velocityMax[2] = 2.0f; // an offset above the emitter
    const float origin[3] = {};
    WParticle* riding = emitter.CreateParticle(attached, origin, nullptr);
    WParticle* free = emitter.CreateParticle(StillParticles(10.0f), origin, nullptr);
    ASSERT_NE(riding, nullptr);
    ASSERT_NE(free, nullptr);
    emitter.SetPosition(4, 0, 0);
    emitter.Update();
    EXPECT_FLOAT_EQ(riding->GetPosition()[0], 4.0f);
    EXPECT_FLOAT_EQ(riding->GetPosition()[2], 2.0f);
    EXPECT_FLOAT_EQ(free->GetPosition()[0], 0.0f);
    // The bound is a box: the largest per-axis distance plus the size.
    EXPECT_FLOAT_EQ(emitter.GetBoundingRadius(), 4.0f + 1.0f);

    emitter.SetFlags(kEmitterDragParticles);
    // No update follows: with the flag set, SetPosition itself moves the particle. It goes from 0
    // to the emitter's new x of -3 and is not shifted by the emitter's step of -7.
    emitter.SetPosition(-3, 1, 0);
    EXPECT_FLOAT_EQ(free->GetPosition()[0], -3.0f);
    EXPECT_FLOAT_EQ(free->GetPosition()[1], 1.0f);
}

TEST_F(WParticleTest, PoolsGrowInBlocksWithoutMovingLiveParticles)
{
    // The pools are shared by the whole process and may already hold particles, so the checks are
    // relative to the sizes found here.
    const int sizeBefore = WSpriteParticle::GetPoolSize();
    WSpriteParticle::Preallocate(sizeBefore + 1000);
    EXPECT_GE(WSpriteParticle::GetPoolSize(), sizeBefore + 1000);
    EXPECT_EQ(WSpriteParticle::GetPoolSize() % WParticlePool<WSpriteParticle>::kBlock, 0);

    const int usedBefore = WTriangleParticle::GetPoolUsed();
    std::vector<WTriangleParticle*> live;
    for (int i = 0; i < 100; ++i)
    {
        // A particle taken straight from the pool has no emitter to give it back, so the test must
        // release each one itself.
        WTriangleParticle* particle = WTriangleParticle::Create();
        // The index as x marks each particle, so a slot that was moved or handed out twice shows a
        // wrong number later.
        const float at[3] = {static_cast<float>(i), 0, 0};
        particle->SetPosition(at);
        live.push_back(particle);
    }
    EXPECT_EQ(WTriangleParticle::GetPoolUsed(), usedBefore + 100);
    // Releasing from the middle swaps pointers only: the others stay where they are, intact.
    for (int i = 0; i < 100; i += 3)
        live[static_cast<size_t>(i)]->Release();
    // These pairs reuse the 34 slots just freed, and would overwrite a survivor if a release had
    // given back the wrong slot.
    for (int i = 0; i < 300; ++i)
        WTriangleParticle::Create()->Release();
    for (int i = 1; i < 100; ++i)
    {
        if (i % 3 != 0)
        {
            EXPECT_FLOAT_EQ(live[static_cast<size_t>(i)]->GetPosition()[0], static_cast<float>(i));
        }
    }
    for (int i = 0; i < 100; ++i)
    {
        if (i % 3 != 0)
            live[static_cast<size_t>(i)]->Release();
    }
    // Every Create above is matched by one Release, so the count returns to where it began.
    EXPECT_EQ(WTriangleParticle::GetPoolUsed(), usedBefore);
}

} // namespace
