/*
 * Follows particle systems attached to game objects by events: how they are created, move, hide,
 * stop and pass through a stream. Triggering an event on an object runs its map; an attach action
 * opens a new instance, raises a second event to fill it, and the particle service then adds an
 * emitter tagged with that instance's handle. The object keeps one record for an instance, with
 * its handle, key and bone, while the emitters live in the shared WParticleSystem. Emitters follow
 * the object or disappear when that system is updated, so most tests call System().Update() before
 * they look at emitters.
 */
#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventMapRecords.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Particles/WEmitter.h"
#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Particles/WStreamEmitter.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/GameObjectTestSupport.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/EventMapSetWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Kind = WEventActionKind;

constexpr int16_t kAttachHere = 50;
constexpr int16_t kAttachAtTip = 51;
constexpr int16_t kStop = 52;
constexpr int16_t kBindLater = 53;
constexpr int16_t kLater = 54;
constexpr int16_t kFill = 60;  // raised by the attachment: fills the instance
constexpr int16_t kEmpty = 61; // raised by an attachment that makes nothing
// The key names an attachment in the event data, so that a stop event can find it without knowing
// its handle.
constexpr int32_t kKey = 7;

// One real system; a burst adds one lasting emitter to it, tagged with the system's current id.
class TestParticles : public WEventParticleService
{
public:
    int GetSystemCount() const override { return 1; }
    // The interface asks for a const method that returns a system which can be changed, hence the
    // cast.
    WParticleSystem* GetSystem(int) const override { return const_cast<WParticleSystem*>(&mSystem); }
    int FindSystem(const WParticleSystem* system) const override { return system == &mSystem ? 0 : -1; }
    void PrepareSharedEmitter(const WEventEmitterRecord&, int) override {}
    void PreloadGraphic(const char*, WEventPreloadKind) override {}
    void EmitParticle(const float*, const WQuat&, const WEventEmitterRecord&, int) override {}
    // Makes one emitter whatever the burst entry says, which lets the tests count emitters
    // exactly. The persistent flag keeps it from ending by itself, so when it goes, something
    // stopped it.
    void StartBurst(const float* position, const WQuat&, const WEventBurstEntry&, int) override
    {
        auto* emitter = new WEmitter();
        emitter->SetFlags(kEmitterPersistent);
        emitter->SetPosition(position[0], position[1], position[2]);
        mSystem.AddEmitter(emitter);
    }
    void StartStream(const float*, const WQuat&, const WEventStreamSetup&, const WEventEmitterRecord&, int) override {}
    void ReleaseSharedEmitters() override {}
    void ReleasePreloads() override {}

    WParticleSystem mSystem;
};

// A global because the world effect callback is a plain function with no place for test state.
// SetUp empties it.
std::vector<std::vector<float>> gLaterPositions;

void RecordLater(const uint8_t*, int, const WEventDescription& event)
{
    if (event.mEvent == kLater)
        gLaterPositions.push_back({event.mPosition[0], event.mPosition[1], event.mPosition[2]});
}

EventMapDesc Map(int16_t event)
{
    EventMapDesc map;
    map.mEvent = event;
    return map;
}

class WGameObjectParticlesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        WEventMap::SetParticleSystemBase(0);
        WEventMap::SetParticleService(&mParticles);
        WEventMap::SetWorldEffectCallback(RecordLater);
        gLaterPositions.clear();
        gFrameDeltaSeconds = 0.1f;
        gDetailScale = 1.0f;

        const float box[3] = {};
        EventEmitterDesc spark;
        spark.mResource = "fx/spark.tga";
        // The chain to keep in mind: kAttachHere attaches under kKey and raises kFill, whose burst
        // calls StartBurst, which adds the emitter.
        EventMapDesc fill = Map(kFill);
        fill.Add(Kind::ParticleBurst, EventMapSetWriter::ParticleBurst(spark, 1, box, box));
        EventMapDesc here = Map(kAttachHere);
        here.Add(Kind::AttachParticles, EventMapSetWriter::AttachParticles(kKey, kFill, -1, "", -2, -2));
        // No map is loaded for kEmpty, so this second attachment stays without emitters and must
        // leave no record.
        here.Add(Kind::AttachParticles, EventMapSetWriter::AttachParticles(kKey, kEmpty, -1, "", -2, -2));
        EventMapDesc atTip = Map(kAttachAtTip);
        // Uses another key, so that kStop, which names kKey, leaves this attachment alone, and a
        // bone name, so that it needs an object with a skeleton.
        atTip.Add(Kind::AttachParticles, EventMapSetWriter::AttachParticles(kKey + 1, kFill, -1, "tip", -2, -2));
        EventMapDesc stop = Map(kStop);
        stop.Add(Kind::StopParticles, EventMapSetWriter::StopParticles(kKey));
        WEventDelayedEntry delayed{};
        // The flag ties the waiting event to the object that raised it: the place is taken when
        // the event fires, and the object's end cancels it.
        delayed.mFlags = kDelayBindToSource;
        delayed.mEvent = kLater;
        delayed.mDelay = 1.0f;
        EventMapDesc bind = Map(kBindLater);
        bind.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(delayed));
        EventMapDesc later = Map(kLater);
        // Gives kLater an action that reaches RecordLater, which notes where the event took place.
        later.Add(Kind::WorldEffect, EventMapSetWriter::WorldEffect({}));

        ASSERT_GT(LoadEventMaps("objects.slb", {fill, here, atTip, stop, bind, later}), 0);
    }

    WParticleSystem& System() { return mParticles.mSystem; }
    // A stream emitter of "spark" (10 a second, 5 s each) under the system's handle; `resource`
    // must outlive the emitter.
    void AddSparkStream(int32_t handle, WParticleRes& resource)
    {
        resource.resource = "spark";
        WStreamRes setup{};
        setup.rate = 10.0f;
        setup.life = 5.0f;
        auto* streamEmitter = new WStreamEmitter();
        streamEmitter->SetResource("spark", &resource);
        streamEmitter->Setup(setup, resource);
        // AddEmitter tags an emitter with the current id. It is cleared afterwards so that
        // emitters added later do not join this handle.
        System().SetCurrentID(handle);
        System().AddEmitter(streamEmitter);
        System().ClearCurrentID();
    }
    const float* EmitterPosition(int32_t handle)
    {
        // Static so that the returned pointer stays valid; the next call overwrites it. If the
        // emitter is missing the check fails, and the caller gets whatever the buffer held.
        static float position[3];
        WEmitter* emitter = System().FindEmitter(handle, 0);
        EXPECT_NE(emitter, nullptr);
        if (emitter)
            emitter->GetPosition(position);
        return position;
    }

    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    ScopedGlobal<WEventObject*> mSource{gEventSourceObject};
    ScopedGlobal<float> mDetailScale{gDetailScale};
    TestParticles mParticles;
    ScopedEventMap mEventMap; // after the particles it calls into
};
} // namespace

TEST_F(WGameObjectParticlesTest, AnAttachedSystemFollowsItsObjectAndStopsWithIt)
{
    // On the heap because the test deletes it midway to see what becomes of its emitters.
    auto* object = new WGameObject(false);
    object->SetPositionXYZ(1.0f, 2.0f, 3.0f);
    object->TriggerEventHere2(kAttachHere, -1, -1);
    // The instance that the event filled is kept; the one left empty is not.
    ASSERT_EQ(object->GetParticleSystemCount(), 1);
    const int32_t handle = object->GetFirstParticleHandle();
    EXPECT_EQ(System().CountEmitters(handle), 1);
    // Triggering must leave no state behind: the current id is 0 again and the global source
    // object is null.
    EXPECT_EQ(System().GetCurrentID(), 0);
    EXPECT_EQ(gEventSourceObject, nullptr);

    // Moving the object alone does not move the emitter; it reads its source's position at the
    // system's update.
    object->SetPositionXYZ(5.0f, 6.0f, 7.0f);
    System().Update();
    ExpectVecNear(EmitterPosition(handle), 5.0f, 6.0f, 7.0f);

    // Visibility reaches the emitters at once, with no update between.
    object->SetVisible(false);
    EXPECT_FALSE(System().FindEmitter(handle, 0)->GetShow());
    object->SetVisible(true);
    EXPECT_TRUE(System().FindEmitter(handle, 0)->GetShow());

    delete object; // stops its systems: the emitter loses its source and goes at the next update
    EXPECT_EQ(System().FindEmitter(handle, 0)->GetPositionSource(), nullptr);
    System().Update();
    EXPECT_EQ(System().CountEmitters(handle), 0);
}

TEST_F(WGameObjectParticlesTest, ASystemAtABoneFollowsTheBone)
{
    TwoBoneModel model;
    WGameObject object(false);
    object.SetModel(model.Take(), true);
    object.SetPositionXYZ(10.0f, 0.0f, 0.0f);
    object.TriggerEventHere2(kAttachAtTip, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 1);
    const WGameObjectParticles* record = object.GetParticleRecord(0);
    // The name "tip" was resolved to bone index 1 when the system was attached.
    EXPECT_EQ(record->bone, 1);
    const int32_t handle = record->handle;

    object.SetPositionXYZ(20.0f, 0.0f, 0.0f);
    object.Update(); // refreshes the bone placement the emitters read
    System().Update();
    // The object stands at x = 20 and the tip bone 2 above it, so the emitter is at (20, 2, 0). At
    // the time of attaching the object was still at 10.
    ExpectVecNear(EmitterPosition(handle), 20.0f, 2.0f, 0.0f);

    // A bone outside the skeleton attaches nothing.
    object.AttachParticleSystem(&System(), kFill, 1, 0, nullptr, 2);
    // The two bones have indexes 0 and 1, so 2 is the first one outside. A null system is refused
    // in the same way, and no record is added.
    object.AttachParticleSystem(nullptr, kFill, 1, 0, nullptr, -1);
    EXPECT_EQ(object.GetParticleSystemCount(), 1);
}

TEST_F(WGameObjectParticlesTest, KindTenStopsTheSystemsOfItsKeyOnTheSource)
{
    TwoBoneModel model;
    WGameObject object(false);
    // The model supplies the bone "tip" that kAttachAtTip asks for.
    object.SetModel(model.Take(), true);
    object.TriggerEventHere2(kAttachHere, -1, -1);
    object.TriggerEventHere2(kAttachAtTip, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 2);
    // The handle is taken before the stop, because the record goes with it and the one behind
    // moves up to index 0.
    const int32_t stopped = object.GetParticleRecord(0)->handle;
    object.TriggerEventHere2(kStop, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 1);
    // The remaining record carries key 8, the tip attachment; the stop for key 7 took just the
    // first.
    EXPECT_EQ(object.GetParticleRecord(0)->key, kKey + 1);
    System().Update();
    EXPECT_EQ(System().CountEmitters(stopped), 0);

    // Without a source object, kinds 9 and 10 do nothing.
    WEventMap::TriggerEvent(kAttachHere, nullptr, nullptr, -1, -1);
    WEventMap::TriggerEvent(kStop, nullptr, nullptr, -1, -1);
    EXPECT_EQ(object.GetParticleSystemCount(), 1);
}

TEST_F(WGameObjectParticlesTest, ABoundDelayedEventFiresWhereItsObjectIsThenAndNotAfterIt)
{
    WGameObject world(false);
    auto* unit = new WGameObject(false);
    world.AddSubObjectLast(unit);
    WEventMap::SetWorld(&world);
    // The event is raised at x = 1 and the unit then moves to 4. The recorded place must be 4,
    // since the event is bound to its source.
    unit->SetPositionXYZ(1.0f, 0.0f, 0.0f);
    unit->TriggerEventHere2(kBindLater, -1, -1);
    unit->SetPositionXYZ(4.0f, 0.0f, 0.0f);
    // One frame of 1.5 seconds passes the delay of 1 second in a single update.
    gFrameDeltaSeconds = 1.5f;
    gDelayManager->Update();
    ASSERT_EQ(gLaterPositions.size(), 1u);
    EXPECT_EQ(gLaterPositions[0], (std::vector<float>{4.0f, 0.0f, 0.0f}));

    // A second event is left waiting when its unit is deleted. The update goes past its delay, and
    // the list must still hold the one old position.
    unit->TriggerEventHere2(kBindLater, -1, -1);
    delete unit;
    gDelayManager->Update();
    EXPECT_EQ(gLaterPositions.size(), 1u);
}

TEST_F(WGameObjectParticlesTest, StreamEmittersOfAnAttachedSystemReadBackIntoANewInstance)
{
    WGameObject object(false);
    object.SetPositionXYZ(3.0f, 0.0f, 0.0f);
    object.TriggerEventHere2(kAttachHere, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 1);
    const int32_t handle = object.GetFirstParticleHandle();
    WParticleRes resource;
    // The handle now has two emitters, the one from the burst and this stream emitter.
    AddSparkStream(handle, resource);

    WDataStream written;
    object.WriteParticleSystems(written);

    WGameObject copy(false);
    // Stands elsewhere than the object that was written, so the check for x = 8 shows that the
    // emitter takes its place from its new owner and not from the stream.
    copy.SetPositionXYZ(8.0f, 0.0f, 0.0f);
    WDataStream in(written.GetBytes());
    ASSERT_TRUE(copy.ReadParticleSystems(in));
    // The reader must use up exactly what the writer wrote, or data stored behind it would be read
    // from the wrong place.
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_EQ(copy.GetParticleSystemCount(), 1);
    const int32_t readHandle = copy.GetFirstParticleHandle();
    // The copy gets a handle of its own, so stopping one instance leaves the other running.
    EXPECT_NE(readHandle, handle);
    EXPECT_EQ(copy.GetParticleRecord(0)->key, kKey);
    EXPECT_EQ(System().CountEmitters(readHandle), 1); // only the stream emitter streams
    System().Update();
    ExpectVecNear(EmitterPosition(readHandle), 8.0f, 0.0f, 0.0f);

    // A system index that is not there is refused.
    std::vector<uint8_t> damaged(written.GetBytes().begin(), written.GetBytes().end());
    // The fields before the index add up to 42 bytes. The service has one system, index 0, so a 9
    // there cannot be matched and the read must fail without leaving a record.
    const size_t indexOffset = 4 + 4 + 4 + 2 + 12 + 16;
    damaged[indexOffset] = 9;
    WGameObject refused(false);
    WDataStream bad(damaged);
    EXPECT_FALSE(refused.ReadParticleSystems(bad));
    EXPECT_EQ(refused.GetParticleSystemCount(), 0);
}

TEST_F(WGameObjectParticlesTest, ARecordWhoseEffectHadEndedDoesNotCostTheOthersOnReading)
{
    WGameObject object(false);
    object.TriggerEventHere2(kAttachHere, -1, -1);
    object.TriggerEventHere2(kAttachHere, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 2);
    // Ends the effect behind the object's back: the emitters go, but the object still holds its
    // record and writes both.
    System().KillEmitters(object.GetFirstParticleHandle());

    WDataStream written;
    object.WriteParticleSystems(written);

    WGameObject copy(false);
    WDataStream in(written.GetBytes());
    ASSERT_TRUE(copy.ReadParticleSystems(in));
    EXPECT_EQ(in.GetRemaining(), 0u);
    // The ended record is dropped on reading, and the stream is still consumed to its end, so the
    // live record behind it arrives whole.
    ASSERT_EQ(copy.GetParticleSystemCount(), 1);
    EXPECT_EQ(copy.GetParticleRecord(0)->key, kKey);
}

TEST_F(WGameObjectParticlesTest, AStreamCutAnywhereIsRefusedAndLeavesNoEmitterBehind)
{
    // Two records: the first with a stream emitter that writes its own data, the second ended.
    WGameObject object(false);
    object.TriggerEventHere2(kAttachHere, -1, -1);
    object.TriggerEventHere2(kAttachHere, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 2);
    const int32_t handle = object.GetFirstParticleHandle();
    WParticleRes resource;
    AddSparkStream(handle, resource);
    System().KillEmitters(object.GetParticleRecord(1)->handle);

    WDataStream written;
    object.WriteParticleSystems(written);
    const std::vector<uint8_t> whole(written.GetBytes().begin(), written.GetBytes().end());
    {
        // The uncut stream must read well first; otherwise the refusals below would prove nothing
        // about the cuts.
        WGameObject copy(false);
        WDataStream in(whole);
        ASSERT_TRUE(copy.ReadParticleSystems(in));
        EXPECT_EQ(in.GetRemaining(), 0u);
        ASSERT_EQ(copy.GetParticleSystemCount(), 1);
    }
    // Handles are handed out in rising order, so this id and the one taken after the loop enclose
    // every instance that the refused reads started.
    const int32_t firstFree = System().NewID();
    // Tries every shorter length, from an empty stream up to one byte less than the whole.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
        WGameObject copy(false);
        WDataStream in(cut);
        EXPECT_FALSE(copy.ReadParticleSystems(in)) << length;
        // The first record may have been complete before the cut, so one may remain. The copy's
        // destructor stops it at the end of the pass.
        EXPECT_LE(copy.GetParticleSystemCount(), 1) << length;
    }
    // Whatever a refused read had started is gone by the next update.
    System().Update();
    const int32_t lastUsed = System().NewID();
    for (int32_t id = firstFree; id <= lastUsed; ++id)
        EXPECT_EQ(System().CountEmitters(id), 0) << id;
}

TEST_F(WGameObjectParticlesTest, SystemsStopByHandleRangeAndTheirEmittersGoAtTheNextUpdate)
{
    WGameObject object(false);
    for (int i = 0; i < 3; ++i)
        object.TriggerEventHere2(kAttachHere, -1, -1);
    ASSERT_EQ(object.GetParticleSystemCount(), 3);
    const int32_t handles[3] = {object.GetParticleRecord(0)->handle, object.GetParticleRecord(1)->handle,
                                object.GetParticleRecord(2)->handle};
    // The range calls below depend on rising handles, so the order is checked first.
    ASSERT_LT(handles[0], handles[1]);
    ASSERT_LT(handles[1], handles[2]);

    object.StopParticleSystemsInRange(handles[1], -1); // -1: the first handle alone
    ASSERT_EQ(object.GetParticleSystemCount(), 2);
    // The outer records keep their order when the middle one is removed.
    EXPECT_EQ(object.GetParticleRecord(0)->handle, handles[0]);
    EXPECT_EQ(object.GetParticleRecord(1)->handle, handles[2]);
    System().Update();
    // Stopping one handle must leave the emitters of its neighbours alone, although they share one
    // system.
    EXPECT_EQ(System().CountEmitters(handles[0]), 1);
    EXPECT_EQ(System().CountEmitters(handles[1]), 0);
    EXPECT_EQ(System().CountEmitters(handles[2]), 1);

    // The range starts just past the last handle, so nothing matches and both records stay.
    object.StopParticleSystemsInRange(handles[2] + 1, handles[2] + 100);
    EXPECT_EQ(object.GetParticleSystemCount(), 2);
    // Both ends belong to the range, and the middle handle, already gone, does no harm.
    object.StopParticleSystemsInRange(handles[0], handles[2]);
    EXPECT_EQ(object.GetParticleSystemCount(), 0);
    System().Update();
    EXPECT_EQ(System().CountEmitters(handles[0]), 0);
    EXPECT_EQ(System().CountEmitters(handles[2]), 0);
}
