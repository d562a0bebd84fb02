/*
 * Drives the event map system end to end: each test describes maps in memory, has Load write them
 * to a set file and load it, fires events with TriggerEvent and then checks what the entries did.
 * Results show up in the shared variable table, in gFirings, in the calls kept by fake particle,
 * camera and object classes, in log text or in rendered audio samples. The variable table, frame
 * time, detail scale, delay manager and registered services are globals, so the fixture sets up a
 * known state, and table-driven tests clear between rows. Fakes are locals, which is why tests
 * unregister them before they go out of scope.
 */
#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Events/WEventCamera.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Events/WEventObject.h"
#include "corvalib/Events/WEventParticleService.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Utils/WBezier.h"
#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMapping.h"
#include "tests/corvalib/AudioTestSupport.h"
#include "tests/kit/ScopedEventMap.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/SoundListWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
using Kind = WEventActionKind;

// A map that sets the variable `name` to 1 when it runs.
EventMapDesc Marker(int16_t event, const std::string& name, std::vector<std::vector<int32_t>> variants = {},
                    uint16_t flags = 0)
{
    EventMapDesc map;
    map.mEvent = event;
    map.mFlags = flags;
    // The outer list goes by variant position and the inner lists hold the accepted values: {{5},
    // {7}} wants 5 as the first variant and 7 as the second. An empty list makes the map generic,
    // so it runs whatever variants the trigger passes.
    map.mVariantLists = std::move(variants);
    map.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, name, 1));
    return map;
}

// The names among `names` that the maps set.
std::set<std::string> Ran(const std::vector<std::string>& names)
{
    // Presence in the table is the evidence, not the value, so a name left over from an earlier
    // trigger would count as a run. Callers clear the variables, or the whole event map, before
    // each case.
    std::set<std::string> ran;
    for (const std::string& name : names)
        if (gEventVariables.Contains(name.c_str()))
            ran.insert(name);
    return ran;
}

// Own copy of the event fields the tests compare, since the callback only gets a reference to the
// description.
struct Firing
{
    int16_t mEvent;
    int32_t mVariants[2];
    float mPosition[3];
};
// Lives at file scope because the callback is a plain function with no access to the fixture. It
// outlasts a single test, hence the clear in SetUp.
std::vector<Firing> gFirings;

void RecordWorldEffect(const uint8_t*, int, const WEventDescription& event)
{
    gFirings.push_back({event.mEvent, {event.mVariants[0], event.mVariants[1]},
                        {event.mPosition[0], event.mPosition[1], event.mPosition[2]}});
}

// A map whose world effect entry records the event.
EventMapDesc Recorder(int16_t event)
{
    // No variant lists, so the map answers any variants, and the recorded values are exactly those
    // the raising event passed on.
    EventMapDesc map;
    map.mEvent = event;
    map.Add(Kind::WorldEffect, EventMapSetWriter::WorldEffect({}));
    return map;
}

// Common ground for the tests: sets are looked up in the working folder, world effects land in
// gFirings and the detail scale starts at 1. Googletest builds a new fixture object per test and
// runs TearDown even after a failed ASSERT, so cleanup that must not be skipped belongs there.
class WEventMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        WEventMap::SetWorldEffectCallback(RecordWorldEffect);
        gFirings.clear();
        gDetailScale = 1.0f;
    }

    void TearDown() override
    {
        WAudio::FreeSoundLists(); // when a check stopped the sound test before it freed them
    }

    ScopedGlobal<float> mDetailScale{gDetailScale}; // SetUp sets it to 1
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    // Declared last, so it is destroyed first, before the two scoped globals above it.
    ScopedEventMap mEventMap;

    // With defer left false the entries can play right after loading. With true, sounds stay
    // silent until ProcessPendingPreloads has run, and the return value is the number of items
    // waiting for it.
    static int Load(const std::string& name, const std::vector<EventMapDesc>& maps, bool defer = false)
    {
        return LoadEventMaps(name.c_str(), maps, defer);
    }
};

// Stands in for the particle engine and writes down each request in order, so a test can check
// which calls came at load time, which at trigger time, and with what position. It claims two
// systems, making 0 and 1 the valid indices.
class FakeParticles : public WEventParticleService
{
public:
    struct Call
    {
        std::string mWhat;
        // For preload calls this holds the preload kind instead of a system index.
        int mSystem;
        float mPosition[3];
        float mVelocity[3];
    };

    int GetSystemCount() const override { return 2; }
    WParticleSystem* GetSystem(int) const override { return nullptr; }
    int FindSystem(const WParticleSystem*) const override { return -1; }
    void PrepareSharedEmitter(const WEventEmitterRecord& record, int system) override
    {
        mCalls.push_back({std::string("prepare ") + record.mResource.Get(), system, {}, {}});
    }
    void PreloadGraphic(const char* name, WEventPreloadKind kind) override
    {
        mCalls.push_back({std::string("preload ") + name, static_cast<int>(kind), {}, {}});
    }
    void EmitParticle(const float* position, const WQuat&, const WEventEmitterRecord&, int system) override
    {
        mCalls.push_back({"emit", system, {position[0], position[1], position[2]}, {}});
    }
    void StartBurst(const float* position, const WQuat&, const WEventBurstEntry&, int system) override
    {
        mCalls.push_back({"burst", system, {position[0], position[1], position[2]}, {}});
    }
    void StartStream(const float* position, const WQuat&, const WEventStreamSetup& stream, const WEventEmitterRecord&,
                     int system) override
    {
        // Only the lower velocity bound is kept; that is enough to see whether the event's
        // rotation was applied to the stream's velocity.
        mCalls.push_back({"stream", system, {position[0], position[1], position[2]},
                          {stream.mVelocityMin[0], stream.mVelocityMin[1], stream.mVelocityMin[2]}});
    }
    void ReleaseSharedEmitters() override { mCalls.push_back({"release emitters", 0, {}, {}}); }
    void ReleasePreloads() override { mCalls.push_back({"release preloads", 0, {}, {}}); }

    std::vector<Call> mCalls;
};

// Camera with a fixed pose that keeps real curves, so the tests can read back the points the event
// map computed. The user code is plain storage here: the event map itself reads it to decide
// whether a new path may start and writes the priority of the path it started.
class FakeCamera : public WEventCamera
{
public:
    void Shake(float duration, float magnitude) override { mShakes.push_back({duration, magnitude}); }
    int16_t GetUserCode() const override { return mUserCode; }
    void SetUserCode(int16_t code) override { mUserCode = code; }
    void GetEye(float* out) const override { std::memcpy(out, mEye, sizeof(mEye)); }
    void GetTarget(float* out) const override { std::memcpy(out, mTarget, sizeof(mTarget)); }
    void GetRight(float* out) const override { std::memcpy(out, mRight, sizeof(mRight)); }
    void GetViewUp(float* out) const override { std::memcpy(out, mViewUp, sizeof(mViewUp)); }
    void GetForward(float* out) const override { std::memcpy(out, mForward, sizeof(mForward)); }
    void SetPathPoints(const float* eye, int eyeCount, const float* target, int targetCount, float) override
    {
        mEyePath.SetPoints(eye, eyeCount);
        // A path without a target curve empties this one, dropping the points of an earlier path.
        // GetPath then hands out null for the target, which tells the event map to aim at a single
        // goal.
        mTargetPath.SetPoints(target, target ? targetCount : 0);
        ++mPaths;
    }
    void GetPath(WBezier** outEye, WBezier** outTarget) override
    {
        *outEye = &mEyePath;
        *outTarget = mTargetPath.GetNumPoints() > 0 ? &mTargetPath : nullptr;
    }
    void PlayPathFromHere(float, bool) override { mPlaying = true; }
    void PlayPath(bool) override { mPlaying = true; }
    void SetTargetGoal(const float* target) override { std::memcpy(mTargetGoal, target, sizeof(mTargetGoal)); }

    // Below the priority of the paths used here, so it means that no path is holding the camera.
    int16_t mUserCode = -99;
    float mEye[3] = {0, 0, 0};
    float mTarget[3] = {0, 10, 0};
    float mRight[3] = {2, 0, 0};  // normalised by the event map
    float mViewUp[3] = {0, 0, 1};
    float mForward[3] = {0, 1, 0};
    float mTargetGoal[3] = {};
    WBezier mEyePath;
    WBezier mTargetPath;
    std::vector<std::pair<float, float>> mShakes;
    int mPaths = 0;
    bool mPlaying = false;
};

// Node of a small object tree that logs the events raised on it. FindByID searches depth first and
// gives null when the id is nowhere below, which is how a removed object shows up as gone.
class FakeObject : public WEventObject
{
public:
    explicit FakeObject(int32_t id) : mId(id) {}
    int32_t GetID() const override { return mId; }
    WEventObject* FindByID(int32_t id) override
    {
        if (id == mId)
            return this;
        for (FakeObject* child : mChildren)
            if (WEventObject* found = child->FindByID(id))
                return found;
        return nullptr;
    }
    bool TriggerEventHere(int16_t event, int count, const int32_t* variants) override
    {
        // Keeps the first variant only, with -1 when none came along.
        mTriggered.push_back({event, count > 0 ? variants[0] : -1});
        // False means that nothing stopped the event.
        return false;
    }
    int GetBoneIndex(const char*) const override { return 3; }
    void AttachParticleSystem(WParticleSystem*, int16_t, int32_t, int, const int32_t*, int) override {}
    void StopParticleSystemsByKey(int32_t) override {}

    int32_t mId;
    std::vector<FakeObject*> mChildren;
    std::vector<std::pair<int16_t, int32_t>> mTriggered;
};
} // namespace

// A map runs when its lists accept the trigger's variants. For (5, 7) that is "five", which lists
// only the first variant, "fiveSeven", which needs both, "anyFirst", whose -1 accepts any value,
// and "generic". With (5, -1) "fiveSeven" drops out, as -1 does not match its 7. The sets compared
// here show which maps ran, not their order.
TEST_F(WEventMapTest, VariantsChooseTheSpecificMapsThenTheGenericOnes)
{
    Load("set.slb", {Marker(50, "five", {{5}}), Marker(50, "anyFirst", {{-1}}), Marker(50, "six", {{6}}),
                     Marker(50, "generic"), Marker(50, "fiveSeven", {{5}, {7}}), Marker(51, "otherEvent")});
    const std::vector<std::string> names{"five", "anyFirst", "six", "generic", "fiveSeven", "otherEvent"};
    struct Case
    {
        int32_t mFirst;
        int32_t mSecond;
        std::set<std::string> mRan;
    };
    const Case cases[] = {
        {5, -1, {"five", "anyFirst", "generic"}},
        {5, 7, {"five", "anyFirst", "fiveSeven", "generic"}},
        {6, -1, {"six", "anyFirst", "generic"}},
        {9, -1, {"anyFirst", "generic"}},
        {-1, -1, {"five", "anyFirst", "six", "generic", "fiveSeven"}}, // no variant: every map
    };
    for (const Case& c : cases)
    {
        gEventVariables.Clear();
        // False because none of these maps carries a stop flag.
        EXPECT_FALSE(WEventMap::TriggerEvent(50, nullptr, nullptr, c.mFirst, c.mSecond));
        EXPECT_EQ(Ran(names), c.mRan) << c.mFirst << ", " << c.mSecond;
    }
}

// Sets are searched from the newest to the oldest, and a stop flag makes TriggerEvent return true.
// kMapStop ends the search right after the flagged map, so even "generic" in the same set is
// skipped. kMapStopAfterSet lets the rest of that set run and only keeps older sets out.
TEST_F(WEventMapTest, StopFlagsEndTheTrigger)
{
    struct Case
    {
        const char* mName;
        uint16_t mFlags;   // of the newest mapset's first map
        int32_t mVariant;
        bool mStopped;
        std::set<std::string> mRan;
    };
    const Case cases[] = {
        {"no flag", 0, 4, false, {"first", "generic", "older"}},
        {"stop", kMapStop, 4, true, {"first"}},
        {"stop, any pass", kMapStop, -1, true, {"first"}},
        {"stop after the set", kMapStopAfterSet, -1, true, {"first", "generic"}},
    };
    for (const Case& c : cases)
    {
        WEventMap::Clear(true);
        // Loading order matters: the set loaded last is asked first, so "older" can only run when
        // nothing in newer.slb stops the event.
        Load("older.slb", {Marker(60, "older")});
        Load("newer.slb", {Marker(60, "first", {{4}}, c.mFlags), Marker(60, "generic")});
        EXPECT_EQ(WEventMap::TriggerEvent(60, nullptr, nullptr, c.mVariant, -1), c.mStopped) << c.mName;
        EXPECT_EQ(Ran({"first", "generic", "older"}), c.mRan) << c.mName;
    }
}

// All conditions of a map must hold. They can read the variants of the trigger as well as the
// variable table: with level at 2, "level >= 2" passes and "level > 2" fails, and "!missing" holds
// because that variable was never set.
TEST_F(WEventMapTest, ConditionsDecideWhetherAMapRuns)
{
    struct Case
    {
        std::vector<std::string> mConditions;
        int32_t mVariants[2];
        bool mRuns;
    };
    const Case cases[] = {
        {{"VARIANT == 3"}, {2, -1}, false},
        {{"VARIANT == 3"}, {3, -1}, true},
        {{"level >= 2", "VARIANT2 == 9"}, {1, 9}, true},
        {{"level >= 2", "VARIANT2 == 9"}, {1, 8}, false},
        {{"level > 2", "VARIANT2 == 9"}, {1, 9}, false},
        {{"!missing"}, {1, -1}, true},
    };
    for (const Case& c : cases)
    {
        WEventMap::Clear(true);
        EventMapDesc map = Marker(70, "ran");
        map.mConditions = c.mConditions;
        Load("conditions.slb", {map});
        // Has to come after the Clear above, which empties the variable table too.
        gEventVariables.SetValue("level", 2);
        WEventMap::TriggerEvent(70, nullptr, nullptr, c.mVariants[0], c.mVariants[1]);
        EXPECT_EQ(gEventVariables.Contains("ran"), c.mRuns) << c.mConditions[0] << " with " << c.mVariants[0];
    }
}

TEST_F(WEventMapTest, AMapMarkedOnceRunsOnceUntilItsMapSetIsReloaded)
{
    EventMapDesc map;
    map.mEvent = 80;
    map.mFlags = kMapOnce;
    // Adds instead of setting, so a second run would show up as 2.
    map.Add(Kind::AddVariable, EventMapSetWriter::Variable(Kind::AddVariable, "count", 1));
    Load("once.slb", {map});
    WEventMap::TriggerEvent(80, nullptr, nullptr, -1, -1);
    WEventMap::TriggerEvent(80, nullptr, nullptr, -1, -1);
    EXPECT_EQ(gEventVariables.GetValue("count"), 1);
    WEventMap::Clear(true);
    Load("once.slb", {map});
    WEventMap::TriggerEvent(80, nullptr, nullptr, -1, -1);
    // Still 1, but a new 1: had the mark of the first run outlived the reload, the third trigger
    // would have added nothing to the emptied table.
    EXPECT_EQ(gEventVariables.GetValue("count"), 1); // Clear emptied the variables
}

TEST_F(WEventMapTest, TheDetailPickRunsOneEntryChosenByTheScale)
{
    EventMapDesc detail;
    detail.mEvent = 90;
    detail.mFlags = kMapDetailPick;
    EventMapDesc random;
    random.mEvent = 91;
    random.mFlags = kMapRandom;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Each entry writes its own index, so the value of "pick" names the entry that was chosen.
        detail.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "pick", i));
        random.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "pick", i));
    }
    detail.Add(Kind::AddVariable, EventMapSetWriter::Variable(Kind::AddVariable, "other", 1));
    Load("detail.slb", {detail, random});

    struct Case
    {
        float mScale;
        int32_t mPick;
    };
    // truncate(4 - (scale - 0.1) / 0.475) between the ends.
    const Case cases[] = {{1.0f, 2}, {0.05f, 3}, {0.1f, 3}, {0.2f, 3}, {1.2f, 1}, {1.9f, 0}, {2.5f, 0}};
    for (const Case& c : cases)
    {
        gDetailScale = c.mScale;
        // Reset to a value no entry writes, so a trigger that picks nothing cannot pass on the
        // result of the previous row.
        gEventVariables.SetValue("pick", -1);
        WEventMap::TriggerEvent(90, nullptr, nullptr, -1, -1);
        EXPECT_EQ(gEventVariables.GetValue("pick"), c.mPick) << "scale " << c.mScale;
    }
    // Each kind picks on its own: the single entry of the other kind runs every time.
    EXPECT_EQ(gEventVariables.GetValue("other"), 7);

    // Draws the number the trigger is going to see, then seeds again so the trigger draws the same
    // one. This holds only while the entry pick is the first random number taken during the
    // trigger; another draw before it would shift the sequence.
    RandomSeed(1234);
    const int32_t expected = static_cast<int32_t>(RandomInt() % 4);
    RandomSeed(1234);
    WEventMap::TriggerEvent(91, nullptr, nullptr, -1, -1);
    EXPECT_EQ(gEventVariables.GetValue("pick"), expected);
}

TEST_F(WEventMapTest, ADelayedEventFiresAfterItsDelayStepByStepAlongTheTurnedOffset)
{
    WEventDelayedEntry delayed{};
    // Repeats come on top of the first firing, so 3 gives four firings in all.
    delayed.mRepeatCount = 3;
    delayed.mEvent = 11;
    // Inherit passes on the variant of the trigger, here 42, while the fixed 77 replaces the
    // trigger's 43.
    delayed.mVariants[0] = kVariantInherit;
    delayed.mVariants[1] = 77;
    delayed.mDelay = 0.5f;
    delayed.mOffset[0] = 10.0f;
    EventMapDesc source;
    source.mEvent = 10;
    source.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(delayed));
    // The entry added above keeps its own copy, so the same struct can be changed for the second
    // one. Although it carries the same repeat count, the immediate entry fires once, within
    // TriggerEvent itself.
    delayed.mFlags = kDelayImmediate;
    delayed.mEvent = 12;
    source.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(delayed));
    Load("delay.slb", {source, Recorder(11), Recorder(12)});

    const float position[3] = {100.0f, 200.0f, 0.0f};
    WQuat quarterTurn; // x turns into y
    QuatFromAxisAngle(quarterTurn, 0.0f, 0.0f, 1.0f, std::numbers::pi_v<float> / 2.0f);
    WEventMap::TriggerEvent(10, position, &quarterTurn, 42, 43);
    ASSERT_EQ(gFirings.size(), 1u); // the immediate one
    EXPECT_EQ(gFirings[0].mEvent, 12);

    // An eighth is exact in binary, so after 4 steps the 0.5 s are exactly used up and the event
    // still waits. Step 5 leaves -0.125, and that overshoot is carried into the next wait: 0.5 -
    // 0.125 = 0.375, below 0 again 4 steps later.
    gFrameDeltaSeconds = 0.125f;
    std::vector<int> firedAt;
    // Runs well past frame 17, so a fifth firing would be caught.
    for (int frame = 1; frame <= 24; ++frame)
    {
        const size_t before = gFirings.size();
        gDelayManager->Update();
        if (gFirings.size() > before)
            firedAt.push_back(frame);
    }
    // The delay manager fires once the time left drops below 0: after 5 steps of 0.125 s, then every 4.
    EXPECT_EQ(firedAt, (std::vector<int>{5, 9, 13, 17}));
    ASSERT_EQ(gFirings.size(), 5u);
    for (int k = 1; k <= 4; ++k)
    {
        const Firing& firing = gFirings[static_cast<size_t>(k)];
        EXPECT_EQ(firing.mEvent, 11);
        EXPECT_EQ(firing.mVariants[0], 42);
        EXPECT_EQ(firing.mVariants[1], 77);
        // The offset (10, 0, 0) is turned onto y and added once per firing, starting with the
        // first: y is 210, 220, 230 and 240.
        ExpectVecNear(firing.mPosition, 100.0f, 200.0f + 10.0f * k, 0.0f, 1e-3f);
    }
    EXPECT_EQ(gDelayManager->GetCount(), 0);
}

// A bound event is raised on the object that caused it, not at a place in the world. Before each
// firing the object is looked up again through the world tree, so an endless event ends by itself
// once its source has left that tree.
TEST_F(WEventMapTest, ADelayedEventBoundToItsSourceFiresOnItWhileItExists)
{
    WEventDelayedEntry delayed{};
    delayed.mFlags = kDelayBindToSource;
    // Negative means repeat without end; only the loss of the source can stop this one.
    delayed.mRepeatCount = -1;
    delayed.mEvent = 31;
    delayed.mVariants[0] = 5;
    delayed.mDelay = 1.0f;
    EventMapDesc source;
    source.mEvent = 30;
    source.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(delayed));
    Load("bound.slb", {source});

    FakeObject world(-1);
    FakeObject unit(-7);
    world.mChildren.push_back(&unit);
    WEventMap::SetWorld(&world);
    gEventSourceObject = &unit;
    WEventMap::TriggerEvent(30, nullptr, nullptr, -1, -1);
    // The source counts only at the time of the trigger. With the global cleared, the updates
    // below can reach the unit only through the world.
    gEventSourceObject = nullptr;

    // Longer than the 1 s delay, so each update fires exactly once.
    gFrameDeltaSeconds = 1.25f;
    gDelayManager->Update();
    gDelayManager->Update();
    EXPECT_EQ(unit.mTriggered, (std::vector<std::pair<int16_t, int32_t>>{{31, 5}, {31, 5}}));
    world.mChildren.clear(); // the unit is gone: the endless delayed event is dropped
    gDelayManager->Update();
    EXPECT_EQ(unit.mTriggered.size(), 2u);
    EXPECT_EQ(gDelayManager->GetCount(), 0);

    // The world object is a local, so the event map must let go of it before the test returns.
    EXPECT_TRUE(WEventMap::RemoveWorld(&world));
    EXPECT_EQ(WEventMap::GetWorld(), nullptr);
}

// Events whose maps raise each other at once used to recurse without end.
TEST_F(WEventMapTest, EventsRaisedByEventsStopAtTheDepthLimit)
{
    WEventDelayedEntry again{};
    again.mFlags = kDelayImmediate;
    again.mEvent = 20;
    again.mVariants[0] = -1;
    again.mVariants[1] = -1;
    EventMapDesc loop;
    loop.mEvent = 20;
    loop.Add(Kind::DelayedEvent, EventMapSetWriter::DelayedEvent(again));
    // Adds 1 for each level that plays, so the variable ends up as the number of levels allowed:
    // 16 run, and the next one is refused with the log line below.
    loop.Add(Kind::AddVariable, EventMapSetWriter::Variable(Kind::AddVariable, "depth", 1));
    Load("loop.slb", {loop});
    WEventMap::TriggerEvent(20, nullptr, nullptr, -1, -1);
    EXPECT_EQ(gEventVariables.GetValue("depth"), 16);
    EXPECT_NE(ReadLog().find("WEventMap: event 20 raised 16 events deep; it does not play\n"), std::string::npos);
}

// The entries build on one another: "gold" is set to the largest int32 before 1 is added, "fresh"
// starts from nothing and so becomes 3, and the log line reads "fresh" after that addition.
TEST_F(WEventMapTest, VariablesAndLogLines)
{
    EventMapDesc map;
    map.mEvent = 40;
    map.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "gold", 2147483647));
    map.Add(Kind::AddVariable, EventMapSetWriter::Variable(Kind::AddVariable, "gold", 1));
    map.Add(Kind::AddVariable, EventMapSetWriter::Variable(Kind::AddVariable, "fresh", 3));
    map.Add(Kind::RemoveVariable, EventMapSetWriter::Variable(Kind::RemoveVariable, "gone"));
    map.Add(Kind::LogLine, EventMapSetWriter::LogLine("hello", "fresh"));
    Load("vars.slb", {map});
    gEventVariables.SetValue("gone", 1);
    // The four letters pack into one integer, 0x41424344 = 1094861636. The log prints a variant
    // both as a number and as its four bytes, with dots for those that are not printable, as in
    // the 7.
    WEventMap::TriggerEvent(40, nullptr, nullptr, 'ABCD', 7);
    EXPECT_EQ(gEventVariables.GetValue("gold"), INT32_MIN); // wraps instead of overflowing
    EXPECT_EQ(gEventVariables.GetValue("fresh"), 3);
    EXPECT_FALSE(gEventVariables.Contains("gone"));
    EXPECT_NE(ReadLog().find("ELog: 40, hello\n    variant 1094861636 (ABCD)\n    variant 7 (....)\n    fresh == 3\n"),
              std::string::npos);
}

// One bad count or entry rejects the file as a whole: LoadMapSet returns 0, the log names the map
// and the reason, and nothing of the set can be triggered later. The first three rows damage a
// well-formed file after it is built, the last two describe a map that is already invalid.
TEST_F(WEventMapTest, MalformedMapSetsAreRefusedWhole)
{
    struct Case
    {
        const char* mName;
        EventMapDesc mMap;
        // Byte offset of an int32 to overwrite in the built file. Offset 0 can mean "none" because
        // no row needs to patch the very start of the header.
        size_t mPatchAt;    // 0: none
        int32_t mPatch;
        const char* mLog;
    };
    EventMapDesc plain = Marker(1, "x");
    EventMapDesc unnamed;
    unnamed.Add(Kind::SetVariable, EventMapSetWriter::Variable(Kind::SetVariable, "", 1));
    EventMapDesc noGraphic;
    noGraphic.Add(Kind::SharedEmitter, EventMapSetWriter::SharedEmitter(EventEmitterDesc{}));
    constexpr size_t kMaps = sizeof(WEventMapSetHeader);
    // Map records follow the header directly, and the action lists are indexed from kind 1, so
    // kind 13 sits at index 12. The patched int32 at the start of that list is its entry count.
    const size_t kindThirteen = kMaps + offsetof(WEventMapRecord, mActions) + 12 * sizeof(WEventActionList);
    const Case cases[] = {
        {"maps past the end", plain, offsetof(WEventMapSetHeader, mMapCount), 1000,
         "1000 maps do not lie inside the file"},
        {"entries past the end", plain, kindThirteen, 5000,
         "map 0: 5000 entries of action kind 13 do not lie inside the file"},
        {"negative count", plain, kMaps + offsetof(WEventMapRecord, mConditionCount), -1,
         "map 0: -1 conditions do not lie inside the file"},
        {"unnamed variable", unnamed, 0, 0, "map 0: variable action 0 has no variable name"},
        {"emitter without a graphic", noGraphic, 0, 0, "map 0: an emitter of action kind 7 has no graphic name"},
    };
    for (const Case& c : cases)
    {
        EventMapSetWriter writer;
        writer.AddMap(c.mMap);
        std::vector<uint8_t> bytes = writer.Build();
        if (c.mPatchAt != 0)
            std::memcpy(bytes.data() + c.mPatchAt, &c.mPatch, 4);
        ASSERT_TRUE(WriteWholeFile("bad.slb", bytes));
        EXPECT_EQ(WEventMap::LoadMapSet("bad.slb", false), 0) << c.mName;
        EXPECT_NE(ReadLog().find(std::string("Mapset bad.slb refused: ") + c.mLog), std::string::npos) << c.mName;
    }
    // Event 1 belongs to the plain map used in the first three rows; had any of them been loaded,
    // "x" would now exist.
    EXPECT_FALSE(WEventMap::TriggerEvent(1, nullptr, nullptr, -1, -1));
    EXPECT_FALSE(gEventVariables.Contains("x"));
}

// Covers both ways to name a sound: one entry describes it in full, the other carries the id 9 of
// a sound in the master list. Constant waves make the mix easy to predict, as a sample is just the
// sum of wave level times volume.
TEST_F(WEventMapTest, SoundsPlayOnceTheirMapSetIsPreloaded)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    ASSERT_TRUE(WriteConstantWave("click.wave", 10000, 10000, kTestAudioRate));
    ASSERT_TRUE(WriteConstantWave("listed.wave", 20000, 20000, kTestAudioRate));
    SoundListWriter list;
    list.AddSound({9, 0, 5, 100, 0, 1.0f, 1.0f, 10.0f, "listed"});
    ASSERT_TRUE(WriteWholeFile("audio/master_sounds.slb", list.Build()));
    // The list must be known before the set is loaded, so that the entry with id 9 has something
    // to refer to.
    ASSERT_TRUE(WAudio::AddSoundList("audio/master_sounds.slb"));

    EventMapDesc click;
    click.mEvent = 1004;
    click.Add(Kind::Sound, EventMapSetWriter::Sound({0, 0, 5, 50, 0, 1.0f, 1.0f, 10.0f, "click"}));
    EventMapDesc byId;
    byId.mEvent = 1005;
    byId.Add(Kind::Sound, EventMapSetWriter::Sound({9, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, ""}));

    int items = 0;
    // Static, so the lambda below can count in it without a capture. The reset after it matters
    // when the test runs more than once in one process.
    static int sCallbacks = 0;
    sCallbacks = 0;
    items = Load("em_audio_test.slb", {click, byId}, true);
    EXPECT_EQ(items, 2);
    WEventMap::TriggerEvent(1004, nullptr, nullptr, -1, -1);
    EXPECT_EQ(ChannelPeak(audio.Render(512), 0), 0.0f); // not preloaded yet

    WEventMap::ProcessPendingPreloads([] { ++sCallbacks; });
    EXPECT_EQ(sCallbacks, items);
    WEventMap::TriggerEvent(1004, nullptr, nullptr, -1, -1);
    // Index 2 * 400 is the left sample of frame 400 in interleaved stereo. Volume 50 halves the
    // wave: 0.5 * 10000 / 32768 = 0.153.
    EXPECT_NEAR(audio.Render(512)[2 * 400], 0.5f * 10000.0f / 32768.0f, 1e-4f);
    WAudio::Update();
    WEventMap::TriggerEvent(1005, nullptr, nullptr, -1, -1);
    // The click is still playing, so both waves add up: (5000 + 20000) / 32768 = 0.763.
    EXPECT_NEAR(audio.Render(512)[2 * 400], (0.5f * 10000.0f + 20000.0f) / 32768.0f, 1e-4f);

    WEventMap::Clear(true);
    WAudio::Update();
    EXPECT_EQ(WAudio::GetActiveSoundCount(), 0);
    EXPECT_NE(ReadLog().find("WAudio::Release released sound buffer: listed\n"), std::string::npos);
    WAudio::FreeSoundLists();
}

// Loading a set prepares emitters and preloads graphics, triggering it plays them. The system
// index of an entry is added to the base set below: "spark" ends up in system 1, while "outside"
// gets 1 + 1 = 2, beyond the two systems, and leaves no call at either stage.
TEST_F(WEventMapTest, ParticleEntriesGoThroughTheParticleService)
{
    EventEmitterDesc spark;
    spark.mResource = "fx/spark.spa";
    spark.mOffset[0] = 1.0f;
    EventEmitterDesc outside = spark;
    outside.mSystemIndex = 1; // plus the base of 1: past the two systems
    EventEmitterDesc smoke = spark;
    smoke.mResource = "fx/smoke.glb";
    WEventStreamSetup stream;
    stream.mVelocityMin[0] = 3.0f;
    stream.mRate = 10.0f;
    const float box[3] = {};
    EventMapDesc map;
    map.mEvent = 100;
    map.Add(Kind::SharedEmitter, EventMapSetWriter::SharedEmitter(spark));
    map.Add(Kind::SharedEmitter, EventMapSetWriter::SharedEmitter(outside));
    map.Add(Kind::ParticleBurst, EventMapSetWriter::ParticleBurst(smoke, 5, box, box));
    map.Add(Kind::StreamEmitter, EventMapSetWriter::StreamEmitter(spark, stream));

    // Without the service the entries are only reported.
    WEventMap::SetParticleService(nullptr);
    Load("particles.slb", {map});
    EXPECT_NE(ReadLog().find("Mapset particles.slb: 4 particle or interface graphic entries cannot play here\n"),
              std::string::npos);
    WEventMap::TriggerEvent(100, nullptr, nullptr, -1, -1);
    WEventMap::Clear(true);

    FakeParticles particles;
    WEventMap::SetParticleService(&particles);
    WEventMap::SetParticleSystemBase(1);
    Load("particles.slb", {map});
    const float position[3] = {10.0f, 20.0f, 30.0f};
    WQuat quarterTurn; // x turns into y
    QuatFromAxisAngle(quarterTurn, 0.0f, 0.0f, 1.0f, std::numbers::pi_v<float> / 2.0f);
    WEventMap::TriggerEvent(100, position, &quarterTurn, -1, -1);

    std::vector<std::string> what;
    for (const FakeParticles::Call& call : particles.mCalls)
        what.push_back(call.mWhat);
    EXPECT_EQ(what, (std::vector<std::string>{"prepare fx/spark.spa", "preload fx/smoke.glb", "preload fx/spark.spa",
                                              "burst", "emit", "stream"}));
    // The first three calls came from loading, so the played ones start at index 3.
    for (size_t i = 3; i < particles.mCalls.size(); ++i)
    {
        EXPECT_EQ(particles.mCalls[i].mSystem, 1);
        ExpectVecNear(particles.mCalls[i].mPosition, 10.0f, 21.0f, 30.0f, 1e-4f); // offset turned onto y
    }
    ExpectVecNear(particles.mCalls.back().mVelocity, 0.0f, 3.0f, 0.0f, 1e-4f);

    WEventMap::Clear(true);
    EXPECT_EQ(particles.mCalls.back().mWhat, "release emitters");
    // The fake is about to go out of scope, so the pointer to it must not stay registered.
    WEventMap::SetParticleService(nullptr);
}

// Shows that shake and path are decided separately: a running path of higher priority keeps a new
// path out, yet the shake of the same event still plays.
TEST_F(WEventMapTest, CameraEntriesShakeAndMoveTheEventCamera)
{
    EventMapDesc map;
    map.mEvent = 110;
    // Magnitude comes first here and duration second, the other way round from Shake, so the fake
    // sees 1.5 and then 10.
    map.Add(Kind::CameraShake, EventMapSetWriter::CameraShake(10.0f, 1.5f));
    map.Add(Kind::CameraPath, EventMapSetWriter::CameraPath(0, 2, 3.0f, 0.0f, {0, 0, 0, 1, 2, 3}, {}));
    EventMapDesc framed;
    framed.mEvent = 111;
    framed.Add(Kind::CameraPath, EventMapSetWriter::CameraPath(kPathCameraFrame, 2, 3.0f, 0.0f, {1, 2, 3}, {4, 5, 6}));
    Load("camera.slb", {map, framed});

    FakeCamera camera;
    WEventMap::SetEventCamera(&camera);
    const float position[3] = {100.0f, 0.0f, 0.0f};

    camera.mUserCode = 5; // a path of priority 5 runs: this one (2) is refused
    WEventMap::TriggerEvent(110, position, nullptr, -1, -1);
    EXPECT_EQ(camera.mShakes, (std::vector<std::pair<float, float>>{{1.5f, 10.0f}}));
    EXPECT_EQ(camera.mPaths, 0);

    camera.mUserCode = -99;
    WEventMap::TriggerEvent(110, position, nullptr, -1, -1);
    ASSERT_EQ(camera.mPaths, 1);
    ExpectVecNear(camera.mEyePath.GetPoint(1), 101.0f, 2.0f, 3.0f); // relative to the event
    ExpectVecNear(camera.mTargetGoal, 100.0f, 0.0f, 0.0f);          // no target curve: look at the event
    EXPECT_EQ(camera.mUserCode, 2);
    EXPECT_TRUE(camera.mPlaying);

    // In the camera's frame: (x, y, z) lands at x right + y view-up + z forward from the eye.
    camera.mUserCode = -99;
    camera.mEye[0] = 50.0f;
    WEventMap::TriggerEvent(111, position, nullptr, -1, -1);
    // The right vector of length 2 is normalised first, so x moves the point by 1: eye (50, 0, 0)
    // plus 1 right, 2 up and 3 forward is (51, 3, 2). The event's position plays no part in this
    // mode.
    ExpectVecNear(camera.mEyePath.GetPoint(0), 51.0f, 3.0f, 2.0f);
    // Target points start from the camera's target (0, 10, 0) instead of its eye: 4 right, 5 up
    // and 6 forward give (4, 16, 5).
    ExpectVecNear(camera.mTargetPath.GetPoint(0), 4.0f, 16.0f, 5.0f);

    WEventMap::SetEventCamera(nullptr);
    // Without a camera the trigger still returns, and the log carries the failed check.
    WEventMap::TriggerEvent(110, position, nullptr, -1, -1);
    EXPECT_NE(ReadLog().find("ASRT: 'gEventCamera != NULL'"), std::string::npos);
}
