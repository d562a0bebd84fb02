// Particle systems: the program-wide list, owner ids and handles, updates that delete finished
// emitters, and the emitters a save stream carries.

#include "corvalib/Graphics/WScene.h"
#include "corvalib/Particles/WParticle.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Particles/WStreamEmitter.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WStdList.h"
#include "tests/corvalib/ParticleTestSupport.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// These tests build systems on the stack, hand them emitters made with EmitterWith or new, and
// step them with Update. An emitter takes the system's current id when it is added, and later
// calls reach it by that id. The static calls work across systems through a shared list, so a
// system left alive by one test would change the indexes and counts of the next.
class WParticleSystemTest : public testing::Test
{
protected:
    // Lives are chosen against this step: 0.15 s survives one update and ends in the second, and 2
    // s lasts about twenty.
    void SetUp() override { gFrameDeltaSeconds = 0.1f; }

    // A point emitter of still triangles holding `count` particles of the given life.
    static WPointEmitter* EmitterWith(int count, float life)
    {
        // The caller owns the result until it passes it to AddEmitter.
        auto* emitter = new WPointEmitter();
        const WParticleRes res = StillParticles(life);
        const float at[3] = {};
        for (int i = 0; i < count; ++i)
            emitter->CreateParticle(res, at, nullptr);
        return emitter;
    }

    ParticleGlobals mGlobals;
};

// Id 0 marks emitters added with no current id. KillEmitters does not treat it as a wildcard or as
// a group to delete, so clearing the untagged ones needs its own call.
TEST_F(WParticleSystemTest, KillEmittersWithZeroDeletesNothingWhileDeleteUntaggedTakesOnlyIdZero)
{
    WParticleSystem system;
    system.AddEmitter(new WPointEmitter());
    system.SetCurrentID(7);
    system.AddEmitter(new WPointEmitter());
    system.AddEmitter(new WPointEmitter());
    system.ClearCurrentID();
    system.AddEmitter(new WPointEmitter());

    // The list holds ids 0, 7, 7, 0 at this point, and all four must survive.
    system.KillEmitters(0);
    EXPECT_EQ(system.CountEmitters(0), 2);
    EXPECT_EQ(system.CountEmitters(7), 2);

    system.DeleteUntaggedEmitters();
    EXPECT_EQ(system.CountEmitters(0), 0);
    EXPECT_EQ(system.CountEmitters(7), 2);

    system.KillEmitters(7);
    EXPECT_EQ(system.GetFirstEmitter(), nullptr);
}

// The second argument of FindEmitter counts only the emitters with the given id, not places in the
// whole list: the untagged emitter is second in the list but is number 0 of id 0.
TEST_F(WParticleSystemTest, EmittersTakeTheCurrentIdWhenAddedAndAreFoundInListOrder)
{
    WParticleSystem system;
    system.SetCurrentID(7);
    auto* first = new WPointEmitter();
    system.AddEmitter(first);
    system.ClearCurrentID();
    auto* untagged = new WPointEmitter();
    system.AddEmitter(untagged);
    // Clearing the current id does not touch emitters already added; the first keeps 7.
    EXPECT_EQ(system.CountEmitters(7), 1);
    EXPECT_EQ(first->GetOwnerID(), 7);
    EXPECT_EQ(untagged->GetOwnerID(), 0);
    EXPECT_EQ(system.FindEmitter(7, 0), first);
    EXPECT_EQ(system.FindEmitter(7, 1), nullptr);
    EXPECT_EQ(system.FindEmitter(0, 0), untagged);

    system.AddEmitter(nullptr); // refused, logged
    EXPECT_NE(ReadLog().find("ASRT: 'emitter != NULL'"), std::string::npos);
}

TEST_F(WParticleSystemTest, UpdateDeletesFinishedEmittersAndCountsTheRest)
{
    WParticleSystem system;
    system.AddEmitter(EmitterWith(3, 0.15f));
    auto* lasting = EmitterWith(2, 10.0f);
    system.AddEmitter(lasting);
    auto* empty = new WPointEmitter();
    // Without this flag an emitter that has no particles would count as finished and be deleted by
    // the first update.
    empty->SetFlags(kEmitterPersistent);
    system.AddEmitter(empty);

    system.Update();
    EXPECT_EQ(system.GetEmitterCount(), 3);
    // Three short particles with 0.05 s left, two lasting ones and none in the empty emitter make
    // five.
    EXPECT_EQ(system.GetParticleCount(), 5);
    system.Update(); // the short particles reach 0 here and their emitter finishes
    EXPECT_EQ(system.GetEmitterCount(), 2);
    EXPECT_EQ(system.GetParticleCount(), 2);
    EXPECT_EQ(system.CountEmitters(0), 2);
}

// Stopping ends the emission and cuts the link to the source, but the particles already alive run
// out their time. Only then does an update delete the emitter, so its pointer may be read only
// while CountEmitters still finds it.
TEST_F(WParticleSystemTest, StoppedEmitterStaysUntilItsParticlesAreGone)
{
    WParticleSystem system;
    system.SetCurrentID(20);
    WStreamEmitter* stream = new WStreamEmitter();
    stream->SetResource(nullptr, nullptr);
    stream->Setup(SteadyStream(10.0f), StillParticles(2.0f));
    system.AddEmitter(stream);
    system.ClearCurrentID();
    const float source[3] = {1, 2, 3};
    // The emitter keeps the address and reads it at each update, so the array must stay alive
    // until the stop below clears the source.
    system.SetEmitterSources(20, source, nullptr);

    stream->SetTimer(0.05f); // one particle in the first frame, which ages it to 1.9 s
    gFrameDeltaSeconds = 0.1f;
    system.Update();
    const int spawned = stream->GetParticleCount();
    ASSERT_GT(spawned, 0);

    WParticleSystem::StopEmittersEverywhere(20);
    EXPECT_EQ(stream->GetPositionSource(), nullptr);
    EXPECT_FALSE(stream->TestFlags(kEmitterPersistent | kEmitterEmitting));
    // 2 s of particle life in steps of 0.1 s: listed and counted up to the last living frame.
    int frames = 0;
    // The cap of 40 ends the loop if the emitter is never deleted, and the count check after it
    // then fails.
    while (system.CountEmitters(20) == 1 && frames < 40)
    {
        system.Update();
        ++frames;
        // Update may have deleted the emitter, so the list is asked again before the pointer is
        // used.
        if (system.CountEmitters(20) == 1)
        {
            // An unchanged count shows that nothing new was spawned after the stop.
            EXPECT_EQ(stream->GetParticleCount(), spawned);
        }
    }
    EXPECT_EQ(system.CountEmitters(20), 0);
    // The 1.9 s left take 19 steps of 0.1 s, or 20 when rounding leaves a tiny remainder after the
    // nineteenth.
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 20);
}

TEST_F(WParticleSystemTest, EndlessParticleKeepsItsEmitterUntilKilled)
{
    WParticleSystem system;
    system.SetCurrentID(31);
    system.AddEmitter(EmitterWith(1, kParticleEndless));
    // A hundred frames of 0.1 s are 10 s, during which an ordinary life would have run down.
    for (int frame = 0; frame < 100; ++frame)
        system.Update();
    EXPECT_EQ(system.CountEmitters(31), 1);
    EXPECT_EQ(system.GetParticleCount(), 1);
    WParticleSystem::KillEmittersEverywhere(31);
    EXPECT_EQ(system.CountEmitters(31), 0);
}

// The shared list exists only while there are systems: the first one creates it and the last one
// to go removes it. A system's index is its place in the list, so it drops when an earlier system
// is destroyed and must not be stored.
TEST_F(WParticleSystemTest, TheListFollowsTheSystemsAndRestartsAfterTheLast)
{
    ASSERT_EQ(cSystemList, nullptr) << "no system outlives its test";
    {
        WParticleSystem first;
        // Held by pointer so that the middle system can be destroyed before its neighbours.
        auto second = std::make_unique<WParticleSystem>();
        WParticleSystem third;
        ASSERT_NE(cSystemList, nullptr);
        EXPECT_EQ(WParticleSystem::GetSystemCount(), 3);
        EXPECT_EQ(WParticleSystem::GetSystem(1), second.get());
        EXPECT_EQ(third.GetIndex(), 2);
        second.reset();
        EXPECT_EQ(third.GetIndex(), 1);
        // Two systems remain, so index 5 is out of range: the call logs the failed check and
        // returns null.
        EXPECT_EQ(WParticleSystem::GetSystem(5), nullptr);
        EXPECT_NE(ReadLog().find("index >= 0 && index < cSystemList->GetCount()"), std::string::npos);
    }
    EXPECT_EQ(cSystemList, nullptr);
    EXPECT_EQ(WParticleSystem::GetSystem(0), nullptr);
    EXPECT_NE(ReadLog().find("ASRT: 'cSystemList != NULL'"), std::string::npos);
    // A system made after the list has gone must start a new one from index 0.
    WParticleSystem again;
    EXPECT_EQ(again.GetIndex(), 0);
}

// CreateInstance makes a fresh handle the current id, and StartInstance sets the current id back
// to 0, so exactly the emitters added between the two calls belong to the handle.
TEST_F(WParticleSystemTest, InstanceHandlesNameTheEmittersAddedWhileCurrent)
{
    // An empty system ahead in the list, so the search by handle has to pass over it to reach the
    // right one.
    WParticleSystem other;
    WParticleSystem system;
    const int handle = system.CreateInstance();
    EXPECT_EQ(system.GetCurrentID(), handle);
    system.AddEmitter(EmitterWith(1, 5.0f));
    system.AddEmitter(EmitterWith(1, 5.0f));
    system.StartInstance(handle);
    EXPECT_EQ(system.GetCurrentID(), 0);
    EXPECT_EQ(WParticleSystem::FindSystemWithEmitters(handle), &system);

    const float position[3] = {4, 5, 6};
    WQuat rotation;
    QuatFromAxisAngle(rotation, 0, 0, 1, 1.0f);
    system.SetEmitterSources(handle, position, &rotation);
    system.SetEmittersShown(handle, false);
    system.SetEmittersScale(handle, 2.0f);
    // The sources are read during an update, so the position and rotation checked below would not
    // be there without it. Hiding an emitter does not stop it from following.
    system.Update();
    for (int n = 0; n < 2; ++n)
    {
        const WEmitter* emitter = system.FindEmitter(handle, n);
        ASSERT_NE(emitter, nullptr);
        EXPECT_FLOAT_EQ(emitter->GetPositionRef()[1], 5.0f) << "follows its source";
        WQuat turned;
        emitter->GetRotation(turned);
        EXPECT_FLOAT_EQ(turned.z, rotation.z);
        EXPECT_FALSE(emitter->GetShow());
        EXPECT_FLOAT_EQ(emitter->GetScale(), 2.0f);
    }
}

TEST_F(WParticleSystemTest, EachSceneLayerUpdatesAndClearsItsOwnSystem)
{
    WScene scene;
    scene.GetLayer(2)->GetParticles()->AddEmitter(EmitterWith(2, 10.0f));
    scene.GetLayer(3)->GetParticles()->AddEmitter(EmitterWith(1, 10.0f));
    // One system for each layer and no others, as the fixture creates none itself.
    EXPECT_EQ(WParticleSystem::GetSystemCount(), WSCENE_MAX_LAYERS);
    // The particles live 10 s, so one step of 0.1 s leaves the counts as they were added, each in
    // its own layer.
    scene.UpdateParticles();
    EXPECT_EQ(scene.GetLayer(0)->GetParticles()->GetParticleCount(), 0);
    EXPECT_EQ(scene.GetLayer(2)->GetParticles()->GetParticleCount(), 2);
    EXPECT_EQ(scene.GetLayer(3)->GetParticles()->GetParticleCount(), 1);
    scene.ClearParticles();
    EXPECT_EQ(scene.GetLayer(2)->GetParticles()->GetFirstEmitter(), nullptr);
    scene.GetLayer(1)->GetParticles()->AddEmitter(EmitterWith(1, 10.0f));
    scene.ClearAll();
    EXPECT_EQ(scene.GetLayer(1)->GetParticles()->GetFirstEmitter(), nullptr);
}

// The first ids of a process: the statement runs in a new process (re-started, not forked).
TEST(WParticleSystemNewIDTest, FirstIdsOfAProcessAre10000Then10001)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code. The inner block ends before std::exit
    // because exit does not run the destructors of local objects, and the system would otherwise
    // still be in the list.
    EXPECT_EXIT(
        {
            int status = 0;
            {
                WParticleSystem system;
                const int first = system.NewID();
                const int second = system.NewID();
                status = (first == 10000 && second == 10001) ? 0 : 1;
            }
            std::exit(status);
        },
        testing::ExitedWithCode(0), "");
    // The flag belongs to the whole process, so it is put back for death tests that run later.
    GTEST_FLAG_SET(death_test_style, "fast");
}

class WParticleStreamTest : public WParticleSystemTest
{
protected:
    // A stream emitter of the named kind, set up, owned by the caller.
    static std::unique_ptr<WStreamEmitter> MakeStream(const char* name, float rate)
    {
        // The fields set here differ from one another and are not zero, so a value lost or read
        // into the wrong field shows up after a round trip.
        auto stream = std::make_unique<WStreamEmitter>();
        WParticleRes res = StillParticles(3.0f);
        res.resource = name;
        res.pointFile = "fx/points.wpo";
        res.deathEvent = 44;
        res.growth = 0.5f;
        res.startColourA = 0x11223344;
        stream->SetResource(name, &res);
        WStreamRes streamRes = SteadyStream(rate);
        streamRes.boxMax[0] = 2.0f;
        stream->Setup(streamRes, res);
        return stream;
    }
};

// Of three emitters only the stream emitter under the handle is written. It is read back under a
// new id, and its fields are compared with what was set.
TEST_F(WParticleStreamTest, StreamEmittersOfAHandleRoundTripOthersAreNotWritten)
{
    WParticleSystem system;
    const int handle = system.CreateInstance();
    std::unique_ptr<WStreamEmitter> written = MakeStream("Hello", 8.0f);
    written->SetTimer(0.02f);
    written->SetExtraScale(3.0f);
    // Still valid after release, because the system now owns the emitter and outlives the
    // comparison below.
    WStreamEmitter* kept = written.get();
    system.AddEmitter(written.release());
    system.AddEmitter(EmitterWith(1, 5.0f)); // a point emitter: not streamed
    system.StartInstance(handle);
    system.AddEmitter(MakeStream("Other", 2.0f).release()); // another handle: not written

    WDataStream stream;
    system.WriteEmitters(stream, handle);
    // The sum starts with the emitter count and the two fixed records. Each string takes a 4-byte
    // length and its characters with the terminator: 6 for Hello and 14 for fx/points.wpo.
    EXPECT_EQ(stream.GetSize(), 4 + kParticleResStreamSize + sizeof(WStreamRes) + (4 + 6) + (4 + 14) + 4 + 1 + 6 * 4);

    WParticleSystem restored;
    WDataStream reader(stream.GetBytes());
    ASSERT_TRUE(restored.ReadEmitters(reader, 555));
    // Nothing left over means that reading consumed exactly what writing produced.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    ASSERT_EQ(restored.CountEmitters(555), 1);
    auto* read = dynamic_cast<WStreamEmitter*>(restored.FindEmitter(555, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKind(), WParticleKind::Text);
    EXPECT_STREQ(read->GetText(), "Hello");
    EXPECT_STREQ(read->GetParticleRes().pointFile, "fx/points.wpo");
    // A name that was never set must come back as null, not as an empty string.
    EXPECT_EQ(read->GetParticleRes().pointName, nullptr);
    EXPECT_EQ(read->GetParticleRes().startColourA, 0x11223344u);
    EXPECT_EQ(read->GetDeathEvent(), 44);
    EXPECT_FLOAT_EQ(read->GetStreamRes().rate, 8.0f);
    EXPECT_FLOAT_EQ(read->GetStreamRes().boxMax[0], 2.0f);
    EXPECT_FLOAT_EQ(read->GetTimer(), 0.02f);
    EXPECT_FLOAT_EQ(read->GetBaseInterval(), kept->GetBaseInterval());
    EXPECT_FLOAT_EQ(read->GetExtraScale(), 3.0f);
    EXPECT_FLOAT_EQ(read->GetLifeLeft(), -1.0f);
}

TEST_F(WParticleStreamTest, MalformedStreamsAreRefused)
{
    WDataStream good;
    // Writing the count by hand and then one emitter gives the layout WriteEmitters makes, so each
    // case below spoils a single thing in a valid stream.
    good.WriteU32(1);
    MakeStream("Hello", 8.0f)->WriteToStream(good);
    const std::vector<uint8_t> bytes(good.GetBytes().begin(), good.GetBytes().end());
    // Skips the count, the particle record and the first four bytes of the stream record.
    const size_t rateOffset = 4 + kParticleResStreamSize + 4;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Three bytes short, so the last 4-byte value is incomplete.
    cases.push_back({"cut in the values", {bytes.begin(), bytes.end() - 3}});
    cases.push_back({"cut in the record", {bytes.begin(), bytes.begin() + 40}});
    std::vector<uint8_t> tooMany = bytes;
    // The count is stored lowest byte first: FF FF 00 00 reads as 65535, far more than the data
    // holds.
    tooMany[0] = 0xFF;
    tooMany[1] = 0xFF;
    cases.push_back({"65535 emitters", tooMany});
    std::vector<uint8_t> rateZero = bytes;
    std::fill(rateZero.begin() + rateOffset, rateZero.begin() + rateOffset + 4, 0);
    cases.push_back({"rate 0", rateZero});
    std::vector<uint8_t> rateNan = bytes;
    const float nan = std::nanf("");
    std::memcpy(rateNan.data() + rateOffset, &nan, 4);
    cases.push_back({"rate not a number", rateNan});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WParticleSystem system;
        WDataStream reader(c.bytes);
        EXPECT_FALSE(system.ReadEmitters(reader, 9));
        // A refused stream must not leave a partly read emitter in the system.
        EXPECT_EQ(system.CountEmitters(9), 0);
    }
    EXPECT_NE(ReadLog().find("Particle stream refused: 65535 emitters"), std::string::npos);
    EXPECT_NE(ReadLog().find("Stream emitter refused"), std::string::npos);
}

} // namespace
