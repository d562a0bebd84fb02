/*
 * Checks what the particle actions of an event map do to the registered particle systems. Each
 * test describes its events with EventMapDesc, has Load write them out and load them, raises them
 * with TriggerEvent, and then reads the emitters and particles that the systems hold. Shared
 * emitters exist from the load on and wait for triggers, while bursts, streams and attached
 * effects make emitters only when their event fires. The list of systems and the base added to an
 * action's system index are global, so the fixture registers its three systems before each test
 * and takes them out afterwards. Events have to be cleared before the systems they use are
 * removed.
 */
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Events/WEventParticles.h"
#include "corvalib/Particles/WParticle.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Particles/WPointParticleEmitter.h"
#include "corvalib/Particles/WStreamEmitter.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WStdList.h"
#include "tests/corvalib/GameObjectTestSupport.h"
#include "tests/corvalib/ParticleTestSupport.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/EventMapSetWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Kind = WEventActionKind;

// Names without an extension make text particles, which need no file.
constexpr const char* kSpark = "spark";
constexpr const char* kSmoke = "smoke";

// The life of 10 outlasts the checks made right after a trigger. Tests that want the particles
// gone set a frame of 20 seconds, twice that life.
EventEmitterDesc Emitter(const char* name, int16_t systemIndex)
{
    EventEmitterDesc emitter;
    emitter.mResource = name;
    emitter.mSystemIndex = systemIndex;
    emitter.mLife = 10.0f;
    return emitter;
}

// A map of the event with shared emitters of the names for the indexes.
EventMapDesc Singles(int16_t event, const std::vector<std::pair<const char*, int16_t>>& singles)
{
    EventMapDesc map;
    map.mEvent = event;
    // A pair listed twice becomes two actions of the event. They share one emitter, but each
    // spawns its own particle when the event fires.
    for (const auto& single : singles)
        map.Add(Kind::SharedEmitter, EventMapSetWriter::SharedEmitter(Emitter(single.first, single.second)));
    return map;
}

// Copies the positions out in list order, so the result stays valid after the system updates or
// deletes the emitter. An emitter without particles gives an empty vector.
std::vector<std::array<float, 3>> ParticlePositions(const WEmitter& emitter)
{
    std::vector<std::array<float, 3>> positions;
    for (auto* p = emitter.GetFirstParticle(); p; p = static_cast<WParticle*>(p->GetNext()))
        positions.push_back({p->GetPosition()[0], p->GetPosition()[1], p->GetPosition()[2]});
    return positions;
}

// Walks the system's own list, so shared and one-off emitters both count. CountSharedEmitters
// counts the shared ones across all systems, which is why tests compare the two.
int EmitterCount(const WParticleSystem& system)
{
    int count = 0;
    for (WEmitter* e = system.GetFirstEmitter(); e; e = static_cast<WEmitter*>(e->GetNext()))
        ++count;
    return count;
}

class WEventParticlesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // The base is static state of WEventMap and is added to the index in each action. With
        // base 0, index 1 in a test's data means mSystems[1].
        WEventMap::SetParticleSystemBase(0);
        // Registration order gives the index, so mSystems[i] is system i until a test removes one.
        for (auto& system : mSystems)
        {
            system = std::make_unique<WParticleSystem>();
            ASSERT_TRUE(WEventParticles::AddSystem(system.get()));
        }
    }

    // The shared emitters (and delayed events) go before their systems.
    void TearDown() override
    {
        WEventMap::Clear(true);
        // Tests may have destroyed a system through its pointer already; such a slot is null and
        // is passed over. A test that does so has to take the system out of the global list
        // itself.
        for (auto& system : mSystems)
            if (system)
                WEventParticles::RemoveSystem(system.get());
        // A system left in the global list would shift the indexes of the next test's systems and
        // leave a pointer to a destroyed object.
        EXPECT_EQ(WEventParticles::GetSystemCount(), 0);
    }

    // A failed ASSERT here returns from this helper only, so the calling test goes on and fails
    // again at its own checks.
    static void Load(const std::string& name, const std::vector<EventMapDesc>& maps)
    {
        ASSERT_GT(LoadEventMaps(name.c_str(), maps), 0);
    }

    ParticleGlobals mGlobals;
    ScopedGlobal<WEventObject*> mSource{gEventSourceObject};
    // Held by pointer so that a test can destroy one system early and leave the others where they
    // are.
    std::array<std::unique_ptr<WParticleSystem>, 3> mSystems;
    // Declared after the systems, so it is destroyed before them.
    ScopedEventMap mEventMap;
};
} // namespace

TEST_F(WEventParticlesTest, SharedEmittersAreOnePerGraphicAndSystemIndex)
{
    // Four entries make three emitters: the second spark for system 0 finds the first one's
    // emitter, while the other index and the other graphic each need their own.
    Load("singles.slb", {Singles(10, {{kSpark, 0}, {kSpark, 0}, {kSpark, 1}, {kSmoke, 0}})});
    WPointEmitter* spark0 = WEventParticles::FindEmitter(kSpark, 0);
    WPointEmitter* spark1 = WEventParticles::FindEmitter(kSpark, 1);
    WPointEmitter* smoke0 = WEventParticles::FindEmitter(kSmoke, 0);
    ASSERT_NE(spark0, nullptr);
    ASSERT_NE(spark1, nullptr);
    ASSERT_NE(smoke0, nullptr);
    EXPECT_NE(spark0, spark1);
    EXPECT_EQ(WEventParticles::FindEmitter("Spark", 0), nullptr); // case matters
    EXPECT_EQ(WEventParticles::CountSharedEmitters(), 3);
    EXPECT_EQ(EmitterCount(*mSystems[0]), 2);
    EXPECT_EQ(EmitterCount(*mSystems[1]), 1);
    // Persistent and never culled: they wait for the events with no particle.
    EXPECT_TRUE(spark0->TestFlags(kEmitterPersistent));
    EXPECT_FALSE(spark0->TestFlags(kEmitterCulled));
    // An update removes a one-off emitter that has no particles, as the burst test shows. The
    // shared ones have none yet either and must still be there.
    mSystems[0]->Update();
    EXPECT_EQ(EmitterCount(*mSystems[0]), 2);

    // Each trigger spawns one particle per entry from the shared emitter at the position.
    const float at[3] = {1.0f, 2.0f, 3.0f};
    WEventMap::TriggerEvent(10, at, nullptr, -1, -1);
    // Both entries for spark in system 0 fire, so its one emitter gets two particles, and the
    // other two emitters get one each.
    ASSERT_EQ(ParticlePositions(*spark0).size(), 2u);
    ExpectVecNear(ParticlePositions(*spark0)[0].data(), 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(ParticlePositions(*spark1).size(), 1u);
    EXPECT_EQ(ParticlePositions(*smoke0).size(), 1u);
}

TEST_F(WEventParticlesTest, RemovingASystemMovesTheLaterOnesDownWithTheirEmitters)
{
    Load("singles.slb", {Singles(10, {{kSpark, 0}, {kSpark, 1}, {kSmoke, 2}})});
    WPointEmitter* spark1 = WEventParticles::FindEmitter(kSpark, 1);
    WPointEmitter* smoke2 = WEventParticles::FindEmitter(kSmoke, 2);

    // The first call succeeds and the second finds nothing to remove, so a repeated removal
    // returns false and leaves the remaining systems where they are.
    EXPECT_TRUE(WEventParticles::RemoveSystem(mSystems[0].get()));
    EXPECT_FALSE(WEventParticles::RemoveSystem(mSystems[0].get()));
    EXPECT_EQ(EmitterCount(*mSystems[0]), 0); // its shared emitter went with it
    mSystems[0].reset();
    ASSERT_EQ(WEventParticles::GetSystemCount(), 2);
    EXPECT_EQ(WEventParticles::GetSystem(0), mSystems[1].get());
    EXPECT_EQ(WEventParticles::GetSystem(1), mSystems[2].get());
    // The same pointers come back under an index one lower: spark moves from 1 to 0 and smoke from
    // 2 to 1. The emitters were renumbered, not made anew.
    EXPECT_EQ(WEventParticles::FindEmitter(kSpark, 0), spark1);
    EXPECT_EQ(WEventParticles::FindEmitter(kSmoke, 1), smoke2);
    EXPECT_EQ(WEventParticles::FindEmitter(kSpark, 1), nullptr);
    EXPECT_EQ(WEventParticles::CountSharedEmitters(), 2);

    // Released emitters leave their systems; the next preload makes them again.
    WEventMap::Clear(true);
    EXPECT_EQ(WEventParticles::CountSharedEmitters(), 0);
    EXPECT_EQ(EmitterCount(*mSystems[1]), 0);
    EXPECT_EQ(EmitterCount(*mSystems[2]), 0);
    // Indexes 0 and 1 now mean mSystems[1] and mSystems[2], because the removal above closed the
    // gap.
    Load("singles.slb", {Singles(10, {{kSpark, 0}, {kSpark, 1}})});
    EXPECT_NE(WEventParticles::FindEmitter(kSpark, 0), nullptr);
    EXPECT_EQ(EmitterCount(*mSystems[1]), 1);
    EXPECT_EQ(EmitterCount(*mSystems[2]), 1);
}

TEST_F(WEventParticlesTest, AnEmitterItsSystemDeletesLeavesItsList)
{
    Load("singles.slb", {Singles(10, {{kSpark, 0}, {kSpark, 1}, {kSmoke, 2}})});
    mSystems[0]->DeleteAllEmitters();
    mSystems[1]->KillEmitters(0); // id 0: nothing
    // Shared emitters carry no tag, so this deletes the spark of system 1. Only the smoke in
    // system 2 is left for the count below.
    mSystems[1]->DeleteUntaggedEmitters();
    EXPECT_EQ(WEventParticles::FindEmitter(kSpark, 0), nullptr);
    EXPECT_EQ(WEventParticles::FindEmitter(kSpark, 1), nullptr);
    EXPECT_EQ(WEventParticles::CountSharedEmitters(), 1);

    // A system deleted while still registered (its owner's fault) takes its emitters' items
    // with it; the trigger then finds no shared emitter, and Clear touches no freed emitter.
    WEventMap::Clear(true);
    Load("singles.slb", {Singles(10, {{kSmoke, 0}})});
    // The address is kept only as the key for RemoveSystem at the end; the object behind it is
    // destroyed on the next line.
    WParticleSystem* gone = mSystems[0].get();
    mSystems[0].reset();
    EXPECT_EQ(WEventParticles::CountSharedEmitters(), 0);
    WEventMap::TriggerEvent(10, nullptr, nullptr, -1, -1);
    WEventMap::Clear(true);
    // Destroying a system does not unregister it. TearDown skips the empty slot, so without this
    // call its final count would be 1 and not 0.
    EXPECT_TRUE(WEventParticles::RemoveSystem(gone));
}

TEST_F(WEventParticlesTest, IndexesOutOfRangeAndAnEleventhSystemAreRefused)
{
    std::vector<std::unique_ptr<WParticleSystem>> more;
    // Starts at 3 because the fixture has already registered three, and fills the list exactly to
    // its limit.
    for (int i = 3; i < MAX_PARTICLE_SYSTEMS; ++i)
    {
        more.push_back(std::make_unique<WParticleSystem>());
        EXPECT_TRUE(WEventParticles::AddSystem(more.back().get()));
    }
    WParticleSystem eleventh;
    EXPECT_FALSE(WEventParticles::AddSystem(&eleventh));
    // The refusal is also reported: the failed condition is in the log, word for word.
    EXPECT_NE(ReadLog().find("gEPSystems.GetCount() < MAX_PARTICLE_SYSTEMS"), std::string::npos);
    EXPECT_EQ(WEventParticles::GetSystemCount(), MAX_PARTICLE_SYSTEMS);
    EXPECT_EQ(WEventParticles::FindSystem(&eleventh), -1);

    const WParticleRes res = StillParticles(1.0f);
    // One below the range, the first index past it, and one far outside. All three look-ups must
    // answer null without reading the list there.
    for (int index : {-1, MAX_PARTICLE_SYSTEMS, 1000})
    {
        EXPECT_EQ(WEventParticles::GetSystem(index), nullptr) << index;
        EXPECT_EQ(WEventParticles::FindEmitter(kSpark, index), nullptr) << index;
        EXPECT_EQ(WEventParticles::GetEmitter(kEventEmitterPoint, kSpark, index, res), nullptr) << index;
    }
    EXPECT_EQ(WEventParticles::GetEmitter(kEventEmitterPoint, "", 0, res), nullptr);
    EXPECT_EQ(WEventParticles::GetEmitter(2, kSpark, 0, res), nullptr); // another kind: listed, none made
    // None of the refused requests may leave a half-made emitter behind in a valid system.
    EXPECT_EQ(EmitterCount(*mSystems[0]), 0);
    const float at[3] = {};
    WEventParticles::EmitParticle(at, WQuat{}, res, kSmoke, 0); // no shared emitter: nothing
    EXPECT_EQ(mSystems[0]->GetFirstEmitter(), nullptr);

    // These systems belong to this test and are destroyed when it returns, before TearDown runs,
    // so they have to leave the global list here.
    for (auto& system : more)
        WEventParticles::RemoveSystem(system.get());
}

TEST_F(WEventParticlesTest, BurstsAndStreamsStartOneOffEmittersAtTheEvent)
{
    EventEmitterDesc burst = Emitter(kSpark, 1);
    // The offset is in the event's own space. The quarter turn carries (1, 0, 0) to (0, 1, 0), and
    // added to (10, 20, 30) that puts the emitter at (10, 21, 30).
    burst.mOffset[0] = 1.0f;
    const float boxMin[3] = {-1.0f, -2.0f, 0.0f};
    const float boxMax[3] = {1.0f, 2.0f, 0.5f};
    WEventStreamSetup stream;
    // Minimum and maximum are equal, so the random range shrinks to one value and the velocity can
    // be checked exactly.
    stream.mVelocityMin[0] = 3.0f;
    stream.mVelocityMax[0] = 3.0f;
    stream.mRate = 10.0f;
    stream.mLife = 1.0f;
    EventMapDesc map;
    map.mEvent = 20;
    map.Add(Kind::ParticleBurst, EventMapSetWriter::ParticleBurst(burst, 7, boxMin, boxMax));
    map.Add(Kind::StreamEmitter, EventMapSetWriter::StreamEmitter(Emitter(kSmoke, 2), stream));
    Load("oneoff.slb", {map});

    const float at[3] = {10.0f, 20.0f, 30.0f};
    WQuat quarterTurn; // x turns into y
    QuatFromAxisAngle(quarterTurn, 0.0f, 0.0f, 1.0f, std::numbers::pi_v<float> / 2.0f);
    WEventMap::TriggerEvent(20, at, &quarterTurn, -1, -1);

    auto* burstEmitter = dynamic_cast<WPointParticleEmitter*>(mSystems[1]->GetFirstEmitter());
    ASSERT_NE(burstEmitter, nullptr);
    const auto positions = ParticlePositions(*burstEmitter);
    ASSERT_EQ(positions.size(), 7u);
    // The emitter sits at the turned offset; its box turns with it.
    float centre[3];
    burstEmitter->GetPosition(centre);
    ExpectVecNear(centre, 10.0f, 21.0f, 30.0f, 1e-4f);
    for (const auto& p : positions)
    {
        // The box reaches 1 along x and 2 along y before the turn. Afterwards the reaches are
        // swapped, 2 along x and 1 along y, while z still runs from 0 to 0.5.
        EXPECT_LE(std::abs(p[0] - centre[0]), 2.0f + 1e-3f);
        EXPECT_LE(std::abs(p[1] - centre[1]), 1.0f + 1e-3f);
        EXPECT_GE(p[2], centre[2] - 1e-3f);
        EXPECT_LE(p[2], centre[2] + 0.5f + 1e-3f);
    }
    EXPECT_FALSE(burstEmitter->TestFlags(kEmitterPersistent));

    auto* streamEmitter = dynamic_cast<WStreamEmitter*>(mSystems[2]->GetFirstEmitter());
    ASSERT_NE(streamEmitter, nullptr);
    // A velocity of 3 along x is turned to 3 along y, so the event's rotation applies to the
    // stream's direction as well as to its position.
    ExpectVecNear(streamEmitter->GetVelocity(), 0.0f, 3.0f, 0.0f, 1e-4f);
    // The emitter's life is the stream's 1.0, not the 10.0 that Emitter gives its particles.
    EXPECT_FLOAT_EQ(streamEmitter->GetLifeLeft(), 1.0f);

    // Both go once their particles are gone.
    gFrameDeltaSeconds = 20.0f;
    // One frame of 20 seconds outlives the particles and the stream alike. The extra passes allow
    // an emitter to be dropped in a later update than its last particle.
    for (int i = 0; i < 3; ++i)
    {
        mSystems[1]->Update();
        mSystems[2]->Update();
    }
    EXPECT_EQ(mSystems[1]->GetFirstEmitter(), nullptr);
    EXPECT_EQ(mSystems[2]->GetFirstEmitter(), nullptr);
}

TEST_F(WEventParticlesTest, TheBaseChoosesTheSystemAlsoForDelayedEvents)
{
    WEventDelayedEntry delayed{};
    delayed.mEvent = 31;
    delayed.mDelay = 1.0f;
    EventMapDesc later;
    later.mEvent = 30;
    later.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(delayed));
    EventMapDesc burst;
    burst.mEvent = 31;
    const float box[3] = {};
    // A box of zero size and a count of 1 make each firing add exactly one emitter at the event,
    // so counting emitters counts firings.
    burst.Add(Kind::ParticleBurst, EventMapSetWriter::ParticleBurst(Emitter(kSpark, 0), 1, box, box));
    Load("base.slb", {later, burst});

    EXPECT_TRUE(WEventMap::UseParticleSystem(mSystems[2].get()));
    EXPECT_EQ(WEventMap::GetParticleSystemBase(), 2);
    WParticleSystem unregistered;
    // A system that is not registered has no index, so the call fails and the base stays 2.
    EXPECT_FALSE(WEventMap::UseParticleSystem(&unregistered));
    EXPECT_EQ(WEventMap::GetParticleSystemBase(), 2);
    WEventMap::TriggerEvent(31, nullptr, nullptr, -1, -1);
    // The action says index 0; base 2 plus 0 is system 2.
    EXPECT_EQ(EmitterCount(*mSystems[2]), 1);

    // Raised under base 1, fired under base 0: the recorded base is used.
    WEventMap::UseParticleSystem(mSystems[1].get());
    WEventMap::TriggerEvent(30, nullptr, nullptr, -1, -1);
    WEventMap::SetParticleSystemBase(0);
    // The delay is 1.0 second, so a single step of 1.5 makes the event due in the next update of
    // the delay manager.
    gFrameDeltaSeconds = 1.5f;
    gDelayManager->Update();
    EXPECT_EQ(EmitterCount(*mSystems[1]), 1);
    EXPECT_EQ(EmitterCount(*mSystems[0]), 0);
    // The recorded base applies only while the delayed event fires; the current base is 0 again
    // afterwards.
    EXPECT_EQ(WEventMap::GetParticleSystemBase(), 0);

    // An index past the registered systems plays nothing.
    WEventMap::SetParticleSystemBase(3);
    WEventMap::TriggerEvent(31, nullptr, nullptr, -1, -1);
    // Base 3 plus index 0 is one past the last system. The total stays at 2: one emitter from the
    // direct trigger and one from the delayed event.
    EXPECT_EQ(EmitterCount(*mSystems[0]) + EmitterCount(*mSystems[1]) + EmitterCount(*mSystems[2]), 2);
}

TEST_F(WEventParticlesTest, AnAttachedSystemFollowsItsBoneAndStopsByKey)
{
    constexpr int16_t kAttach = 40;
    constexpr int16_t kFill = 41;
    constexpr int16_t kStop = 42;
    constexpr int32_t kKey = 9;
    const float box[3] = {};
    EventMapDesc fill;
    fill.mEvent = kFill;
    fill.Add(Kind::ParticleBurst, EventMapSetWriter::ParticleBurst(Emitter(kSpark, 1), 1, box, box));
    EventMapDesc attach;
    attach.mEvent = kAttach;
    // This action holds no emitter itself. It names the event kFill, whose burst supplies the
    // particles, and the key by which kStop finds the effect again.
    attach.Add(Kind::AttachParticles, EventMapSetWriter::AttachParticles(kKey, kFill, 1, "tip", -2, -2));
    EventMapDesc stop;
    stop.mEvent = kStop;
    stop.Add(Kind::StopParticles, EventMapSetWriter::StopParticles(kKey));
    Load("attach.slb", {fill, attach, stop});

    TwoBoneModel model;
    WGameObject object(false);
    object.SetModel(model.Take(), true);
    object.SetPositionXYZ(5.0f, 0.0f, 0.0f);
    object.TriggerEventHere2(kAttach, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 1);
    const WGameObjectParticles* record = object.GetParticleRecord(0);
    EXPECT_EQ(record->bone, 1);
    // Copied out now because the stop event removes the record, and the handle is still needed
    // afterwards to look for the emitters.
    const int32_t handle = record->handle;
    ASSERT_EQ(mSystems[1]->CountEmitters(handle), 1);

    // The object goes first so that the emitter has its bone's new place when the system updates.
    // The object stands at x = 5 and the bone adds 2 along y, which gives (5, 2, 0).
    object.Update();
    mSystems[1]->Update();
    float position[3];
    mSystems[1]->FindEmitter(handle, 0)->GetPosition(position);
    ExpectVecNear(position, 5.0f, 2.0f, 0.0f, 1e-4f);

    object.TriggerEventHere2(kStop, -1, -1);
    // The object drops its record at once. The emitters are checked only after a frame longer than
    // their particles' life.
    EXPECT_EQ(object.GetParticleSystemCount(), 0);
    gFrameDeltaSeconds = 20.0f;
    mSystems[1]->Update();
    EXPECT_EQ(mSystems[1]->CountEmitters(handle), 0);
}
