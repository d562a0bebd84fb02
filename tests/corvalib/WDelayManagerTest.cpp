#include "corvalib/Utils/WDelayManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
// The callback hands each call to the std::function the test stored in the extra data, or
// just counts calls into an int.
struct Probe
{
    int calls = 0;
    bool answer = true;
    std::function<void(const WDelayEntry&)> action;
};

bool ProbeCallback(const WDelayEntry& entry, void* extra)
{
    Probe* probe = static_cast<Probe*>(extra);
    ++probe->calls;
    if (probe->action)
        probe->action(entry);
    return probe->answer;
}

// Owned data: a tracked block holding a text the callback reads.
std::string sSeen;
WDelayManager* sManagerForCallback = nullptr;
bool ReadOwnedText(const WDelayEntry&, void* extra)
{
    sSeen += static_cast<const char*>(extra);
    return true;
}
bool RemoveAllThenReadOwnedText(const WDelayEntry&, void* extra)
{
    sManagerForCallback->RemoveAll();
    sSeen += static_cast<const char*>(extra);
    return true;
}
bool DeclineAfterReading(const WDelayEntry&, void* extra)
{
    sSeen += static_cast<const char*>(extra);
    return false;
}

char* OwnedText(const char* text)
{
    char* block = static_cast<char*>(TrackedMalloc(std::strlen(text) + 1));
    std::strcpy(block, text);
    return block;
}

class WDelayManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sSeen.clear();
        // Binary fractions keep the countdowns exact.
        SetDelta(1.0f / 32.0f);
    }
    static void SetDelta(float seconds)
    {
        gRealDeltaSeconds = seconds;
        gFrameDeltaSeconds = seconds * gTimeScale;
    }
    static void Frames(WDelayManager& manager, int count)
    {
        for (int i = 0; i < count; ++i)
            manager.Update();
    }

    ScopedGlobal<float> mRealDelta{gRealDeltaSeconds};
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
};
} // namespace

TEST_F(WDelayManagerTest, RepeatCountNFiresNPlusOneTimes)
{
    struct Case
    {
        const char* name;
        float delay;
        int32_t repeat;
        int frames;
        int calls;
        int left;
    };
    // A delay of 0.125 s counted down by 1/32 s frames reaches exactly 0 after four frames,
    // which is not yet due; it fires in the fifth and every fourth frame after that.
    const Case cases[] = {
        {"Once", 0.125f, 0, 32, 1, 0},
        {"RepeatTwice", 0.125f, 2, 32, 3, 0},
        {"TenthOfASecondRepeatTwice", 0.1f, 2, 32, 3, 0},
        {"ZeroIsNotYetDue", 0.125f, 2, 4, 0, 1},
        {"ForEver", 0.125f, -1, 32, 7, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WDelayManager manager;
        Probe probe;
        manager.AddDelay(c.delay, c.repeat, false, ProbeCallback, &probe, false);
        Frames(manager, c.frames);
        EXPECT_EQ(probe.calls, c.calls);
        EXPECT_EQ(manager.GetCount(), c.left);
    }
}

TEST_F(WDelayManagerTest, ALongFrameFiresARepeatingEntryOncePerIntervalItHolds)
{
    WDelayManager manager;
    Probe probe;
    manager.AddDelay(0.1f, -1, false, ProbeCallback, &probe, false);
    SetDelta(0.35f);
    manager.Update();
    EXPECT_EQ(probe.calls, 3);
    WDelayEntry entry;
    ASSERT_TRUE(manager.GetEntry(0, entry));
    EXPECT_NEAR(entry.mRemaining, 0.05f, 1e-5f);
}

TEST_F(WDelayManagerTest, TheRealTimeFlagIgnoresTheTimeScale)
{
    WDelayManager manager;
    Probe scaled;
    Probe real;
    manager.AddDelay(0.125f, 0, false, ProbeCallback, &scaled, false);
    manager.AddDelay(0.125f, 0, true, ProbeCallback, &real, false);
    gRealDeltaSeconds = 0.0625f;
    gFrameDeltaSeconds = 0.0f; // the game's time is stopped
    Frames(manager, 3);
    EXPECT_EQ(real.calls, 1);
    EXPECT_EQ(scaled.calls, 0);
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(WDelayManagerTest, ACallbackAnsweringFalseCancelsARepeatingEntry)
{
    WDelayManager manager;
    Probe probe;
    probe.answer = false;
    manager.AddDelay(0.01f, -1, false, ProbeCallback, &probe, false);
    Frames(manager, 5);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(WDelayManagerTest, OwnedDataIsFreedOnlyAfterTheLastCallbackHasReadIt)
{
    // Regression: a finished entry's data used to be freed before its callback ran.
    // AddressSanitizer reports any read of freed data; LeakSanitizer any block not freed.
    WDelayManager manager;
    sManagerForCallback = &manager;
    manager.AddDelay(0.01f, 0, false, ReadOwnedText, OwnedText("once "), true);
    manager.AddDelay(0.01f, -1, false, DeclineAfterReading, OwnedText("declined "), true);
    manager.AddDelay(0.01f, -1, false, RemoveAllThenReadOwnedText, OwnedText("cleared "), true);
    manager.AddDelay(5.0f, -1, false, ReadOwnedText, OwnedText("never"), true);
    Frames(manager, 2);
    EXPECT_EQ(sSeen, "cleared ");
    EXPECT_EQ(manager.GetCount(), 0);

    manager.AddDelay(0.01f, 0, false, ReadOwnedText, OwnedText("once "), true);
    manager.AddDelay(0.01f, -1, false, DeclineAfterReading, OwnedText("declined"), true);
    Frames(manager, 2);
    EXPECT_EQ(sSeen, "cleared declinedonce ");
    EXPECT_EQ(manager.GetCount(), 0);
    // What is still held when the manager goes is freed by its destructor.
    manager.AddDelay(5.0f, -1, false, ReadOwnedText, OwnedText("held"), true);
}

TEST_F(WDelayManagerTest, EntriesAddedByACallbackStartCountingNextFrame)
{
    WDelayManager manager;
    Probe added;
    Probe adder;
    adder.action = [&](const WDelayEntry&) { manager.AddDelay(0.0f, 0, false, ProbeCallback, &added, false); };
    manager.AddDelay(0.0f, 0, false, ProbeCallback, &adder, false);
    manager.Update();
    EXPECT_EQ(adder.calls, 1);
    EXPECT_EQ(added.calls, 0);
    manager.Update();
    EXPECT_EQ(added.calls, 1);
}

TEST_F(WDelayManagerTest, PausedManagersCountNothingDown)
{
    WDelayManager manager;
    Probe probe;
    manager.AddDelay(0.05f, 0, false, ProbeCallback, &probe, false);
    manager.Pause();
    EXPECT_TRUE(manager.IsPaused());
    Frames(manager, 10);
    EXPECT_EQ(probe.calls, 0);
    manager.Resume();
    Frames(manager, 4);
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(WDelayManagerTest, ARepeatingEntryWithoutIntervalFiresOncePerFrame)
{
    // It used to spin for ever inside one Update.
    WDelayManager manager;
    Probe probe;
    manager.AddDelay(0.0f, -1, false, ProbeCallback, &probe, false);
    Frames(manager, 3);
    EXPECT_EQ(probe.calls, 3);
}

TEST_F(WDelayManagerTest, AnIntervalTooSmallToCatchUpFiresABoundedNumberOfTimes)
{
    // An interval of 1e-30 s never moved the remaining time forward: Update never returned.
    WDelayManager manager;
    Probe probe;
    manager.AddDelay(1e-30f, -1, false, ProbeCallback, &probe, false);
    Frames(manager, 2);
    EXPECT_EQ(probe.calls, 2 * WDelayManager::kMaxRoundsPerUpdate);
}

TEST_F(WDelayManagerTest, ACallbackRunningANestedFrameNeitherLosesNorRepeatsCalls)
{
    // Registered in this order, walked last first: C, B, A.
    Probe a;
    Probe b;
    Probe c;
    int nestedFrames = 0;
    b.action = [&](const WDelayEntry&) {
        if (nestedFrames++ == 0)
            gDelayManager->Update(); // a modal dialog's frame
    };
    gDelayManager->AddDelay(0.03f, 0, false, ProbeCallback, &a, false);
    gDelayManager->AddDelay(0.03f, 1, false, ProbeCallback, &b, false);
    gDelayManager->AddDelay(0.03f, 0, false, ProbeCallback, &c, false);
    Frames(*gDelayManager, 1);
    // C fired in the outer walk, B's call ran the nested frame, which fired A (B is busy and
    // C is gone); the outer walk then finds A gone.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(gDelayManager->GetCount(), 1);
    Frames(*gDelayManager, 2);
    EXPECT_EQ(b.calls, 2); // its one repeat
    EXPECT_EQ(gDelayManager->GetCount(), 0);
}

TEST_F(WDelayManagerTest, ANestedFrameMayRemoveAnEntryTheOuterWalkHasNotReached)
{
    Probe first;
    Probe second;
    second.action = [&](const WDelayEntry&) {
        gDelayManager->RemoveAll();
        gDelayManager->Update();
    };
    gDelayManager->AddDelay(0.01f, -1, false, ProbeCallback, &first, false);
    gDelayManager->AddDelay(0.01f, -1, false, ProbeCallback, &second, false);
    gDelayManager->Update();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(gDelayManager->GetCount(), 0);
}

TEST_F(WDelayManagerTest, TheGlobalManagerIsACycleUpdater)
{
    Probe probe;
    gDelayManager->AddDelay(0.01f, 0, false, ProbeCallback, &probe, false);
    RunCycleUpdaters();
    EXPECT_EQ(probe.calls, 1);
}
