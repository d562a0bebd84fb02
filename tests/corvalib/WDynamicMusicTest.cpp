/*
 * Drives the dynamic music sequencer with small theme files written on the spot, stepping its
 * clock by segments. A recording subclass logs riff starts and supplies the random numbers, so a
 * test can state which riff starts at which boundary and how many draws that took. The timing
 * tests load a theme of one layer, start it and call Update, looking at the action queue and the
 * next table between steps. Others pick riffs directly, feed in malformed files, or listen through
 * a loopback device.
 */
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WDynamicMusic.h"
#include "tests/corvalib/AudioTestSupport.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/MusicThemeWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Dynamic music that notes every riff start (layer id, riff value) instead of playing it, and
// draws its random values from a list.
class RecordingMusic : public WDynamicMusic
{
public:
    RecordingMusic()
    {
        // The lambda holds this object's address, so the draws of each sequencer come from its own
        // list and counter.
        SetRandomSource([this] {
            // Counted before the list is looked at, so a draw from an empty list shows up too.
            ++mDraws;
            // Both returns must have the same type for the lambda's return type to be deduced,
            // hence 0u and not 0.
            if (mRandomValues.empty())
                return 0u;
            const uint32_t value = mRandomValues.front();
            mRandomValues.pop_front();
            return value;
        });
    }

    std::vector<std::pair<int32_t, uint32_t>> mStarted;
    std::deque<uint32_t> mRandomValues;
    int mDraws = 0;

protected:
    void PlayRiff(const LayerSlot& slot) override
    {
        // Noted first and then handed to the base class, so the normal start still runs; the
        // loopback test depends on that to hear the riff.
        mStarted.emplace_back(slot.mLayerId, slot.mRiffValue);
        WDynamicMusic::PlayRiff(slot);
    }
};

// The parameters come as length, weight, flags, but the description is filled as flags, weight,
// length. The file name follows from the value: Riff(0, 1) refers to riffs/r0.
MusicRiffDesc Riff(uint32_t value, uint8_t length, uint8_t weight = 1, uint8_t flags = 0)
{
    return MusicRiffDesc{value, "riffs/r" + std::to_string(value), flags, weight, length};
}

class WDynamicMusicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    // Writes a theme of one layer (id 1) and loads it.
    static bool LoadLayer(WDynamicMusic& music, const MusicLayerDesc& layer, float segmentSeconds = 2.0f)
    {
        // The file is written with its extension and loaded without it. Each call overwrites the
        // same file, and a failed write gives false without trying to load.
        MusicThemeWriter writer(1, segmentSeconds);
        writer.AddLayer(layer);
        return WriteWholeFile("theme.slb", writer.Build()) && music.LoadTheme("theme");
    }

    static int CountQueued(const WDynamicMusic& music)
    {
        int count = 0;
        // A delay of 0 or more marks a slot in use, so an action due with no delay counts as well;
        // a negative delay marks a free slot.
        for (int i = 0; i < WDynamicMusic::kActionQueueSize; ++i)
            count += music.GetAction(i).mSegmentDelay >= 0 ? 1 : 0;
        return count;
    }

    // The queued pick of layer 1 (its action slot), or null.
    static const WDynamicMusic::Action* QueuedPick(const WDynamicMusic& music)
    {
        // The result points into the sequencer's own queue, so read it before the next Update can
        // reuse the slot.
        for (int i = 0; i < WDynamicMusic::kActionQueueSize; ++i)
            if (music.GetAction(i).mSegmentDelay >= 0 && music.GetAction(i).mLayerId == 1)
                return &music.GetAction(i);
        return nullptr;
    }
};
} // namespace

TEST_F(WDynamicMusicTest, ALayerIsHeardFromTheNextBoundaryAndPicksOneSegmentLater)
{
    RecordingMusic music;
    MusicLayerDesc layer;
    layer.mDefaultRiff = 2;
    layer.mRiffs = {Riff(1, 1), Riff(2, 1, 1, kRiffNeverRandom)};
    ASSERT_TRUE(LoadLayer(music, layer));

    ASSERT_TRUE(music.StartTheme(1, 0));
    // A start with delay 0 goes into the next table at once, while the theme counts as active only
    // after the boundary.
    EXPECT_TRUE(music.GetNextTable().mSlots[0].mActive);
    EXPECT_EQ(music.GetNextTable().mSlots[0].mRiffValue, 2u);
    EXPECT_FALSE(music.IsThemeActive(1));

    // Half of the 2 second segment: no boundary is reached, so nothing may start.
    music.Update(1.0f);
    EXPECT_TRUE(music.mStarted.empty());
    music.Update(1.0f); // first boundary: the default riff starts, the first pick is made
    EXPECT_TRUE(music.IsThemeActive(1));
    music.Update(2.0f);
    music.Update(2.0f);
    // Layer id and riff value: the default riff 2 at 2 seconds, then riff 1 at 4 and 6 seconds, as
    // riff 2 may not be picked at random.
    const std::vector<std::pair<int32_t, uint32_t>> expected{{1, 2}, {1, 1}, {1, 1}};
    EXPECT_EQ(music.mStarted, expected);
}

TEST_F(WDynamicMusicTest, RepeatsOfAPickSetWhenTheNextPickComes)
{
    struct Case
    {
        uint32_t mRandom;
        int32_t mSegments;
    };
    // Two to four plays of a riff two segments long.
    const Case cases[] = {{0, 4}, {1, 6}, {2, 8}, {5, 8}};
    for (const Case& c : cases)
    {
        RecordingMusic music;
        MusicLayerDesc layer;
        layer.mMinRepeats = 2;
        layer.mMaxRepeats = 4;
        layer.mRiffs = {Riff(0, 2)};
        ASSERT_TRUE(LoadLayer(music, layer));
        music.mRandomValues = {c.mRandom};
        ASSERT_TRUE(music.StartTheme(1, 0));
        music.Update(2.0f);
        const WDynamicMusic::Action* pick = QueuedPick(music);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->mType, WDynamicMusic::ActionType::NextRiff);
        EXPECT_EQ(pick->mSegmentDelay, c.mSegments) << "random value " << c.mRandom;
        // With a single riff the choice itself needs no random value, so the one draw is for the
        // repeats.
        EXPECT_EQ(music.mDraws, 1);
    }
}

TEST_F(WDynamicMusicTest, WeightedPicksFollowTheRandomValues)
{
    RecordingMusic music;
    MusicLayerDesc layer;
    // Running totals 1, 4 and 5: the riff never picked at random takes no share.
    layer.mRiffs = {Riff(10, 1, 1), Riff(11, 1, 3), Riff(12, 1, 9, kRiffNeverRandom), Riff(13, 1, 0)};
    ASSERT_TRUE(LoadLayer(music, layer));
    const WMusicLayer* loaded = music.FindLayer(1);
    ASSERT_NE(loaded, nullptr);

    struct Case
    {
        uint32_t mRandom;
        uint32_t mRiff;
    };
    // The value is taken modulo the total of 5: 9 % 5 is 4, which lies past the first two shares
    // and gives riff 13. That riff has a share of 1 although its weight is 0.
    const Case cases[] = {{0, 10}, {1, 11}, {3, 11}, {4, 13}, {5, 10}, {9, 13}};
    for (const Case& c : cases)
    {
        music.mRandomValues = {c.mRandom};
        const WMusicRiff* riff = music.PickRiff(*loaded);
        ASSERT_NE(riff, nullptr);
        EXPECT_EQ(riff->mValue, c.mRiff) << "random value " << c.mRandom;
    }

    // With one candidate, or none (the first riff then), nothing is drawn.
    RecordingMusic single;
    // Riff 22 has the same weight as riff 21, but its flag takes it out of the running, which
    // leaves one candidate.
    layer.mRiffs = {Riff(20, 1, 1, kRiffNeverRandom), Riff(21, 1, 5), Riff(22, 1, 5, kRiffNeverRandom)};
    ASSERT_TRUE(LoadLayer(single, layer));
    EXPECT_EQ(single.PickRiff(*single.FindLayer(1))->mValue, 21u);
    RecordingMusic none;
    layer.mRiffs = {Riff(30, 1, 1, kRiffNeverRandom), Riff(31, 1, 1, kRiffNeverRandom)};
    ASSERT_TRUE(LoadLayer(none, layer));
    EXPECT_EQ(none.PickRiff(*none.FindLayer(1))->mValue, 30u);
    EXPECT_EQ(single.mDraws + none.mDraws, 0);
}

TEST_F(WDynamicMusicTest, AChainedRiffIsFollowedByTheNextValueWithoutADraw)
{
    RecordingMusic music;
    MusicLayerDesc layer;
    layer.mDefaultRiff = 7;
    layer.mMinRepeats = 1;
    layer.mMaxRepeats = 3;
    layer.mRiffs = {Riff(7, 2, 1, kRiffChained), Riff(8, 2, 1, kRiffNeverRandom)};
    ASSERT_TRUE(LoadLayer(music, layer));
    ASSERT_TRUE(music.StartTheme(1, 0));
    std::vector<std::pair<int, uint32_t>> heard; // (boundary, riff)
    for (int boundary = 1; boundary <= 8; ++boundary)
    {
        const size_t before = music.mStarted.size();
        music.Update(2.0f);
        for (size_t i = before; i < music.mStarted.size(); ++i)
            heard.emplace_back(boundary, music.mStarted[i].second);
    }
    // Riffs of two segments start on odd boundaries. The first pick can only be 7, since 8 is
    // barred from random picks, so 7 is heard twice before its chain leads to 8. After 8, which
    // has no chain flag, 7 is the sole candidate again.
    const std::vector<std::pair<int, uint32_t>> expected{{1, 7}, {3, 7}, {5, 8}, {7, 7}};
    EXPECT_EQ(heard, expected);
    // The repeat range of 1 to 3 would cost an ordinary pick a draw, as in the repeats test; a
    // chained riff and its follower use none.
    EXPECT_EQ(music.mDraws, 0);
}

TEST_F(WDynamicMusicTest, StartingAPlayingLayerOrStoppingASilentOneQueuesNothing)
{
    RecordingMusic music;
    MusicLayerDesc layer;
    layer.mStopMode = 1;
    layer.mRiffs = {Riff(0, 1)};
    ASSERT_TRUE(LoadLayer(music, layer));

    EXPECT_FALSE(music.StopTheme(1, 2));
    EXPECT_EQ(CountQueued(music), 0);
    ASSERT_TRUE(music.StartTheme(1, 0));
    music.Update(2.0f);
    ASSERT_TRUE(music.IsThemeActive(1));
    // The first boundary has queued the next pick, so the refused start is compared with this
    // count and not with zero.
    const int queued = CountQueued(music);
    EXPECT_FALSE(music.StartTheme(1, 0));
    EXPECT_EQ(CountQueued(music), queued);

    // A delayed stop with a stop mode is queued twice; the first to run takes the layer out of the
    // next table, and it goes silent at the boundary after.
    ASSERT_TRUE(music.StopTheme(1, 1));
    EXPECT_EQ(CountQueued(music), queued + 2);
    music.Update(2.0f);
    EXPECT_FALSE(music.GetNextTable().mSlots[0].mActive);
    EXPECT_TRUE(music.IsThemeActive(1));
    // Both copies of the stop and the pending pick have left the queue at this one boundary.
    EXPECT_EQ(CountQueued(music), 0);
    music.Update(2.0f);
    EXPECT_FALSE(music.IsThemeActive(1));
}

TEST_F(WDynamicMusicTest, MalformedThemesAreRefused)
{
    struct Case
    {
        const char* mName;
        int mLayers;
        int mRiffs;
        bool mNamed;
        int32_t mPatchedRiffCount; // 0: left as written
        const char* mLog;
    };
    const Case cases[] = {
        {"too many layers", 17, 1, true, 0, "17 layers (at most 16) do not fit the file"},
        {"no riffs", 1, 0, true, 0, "layer 1: 0 riffs (1 to 32) do not fit the file"},
        {"too many riffs", 1, 33, true, 0, "layer 1: 33 riffs (1 to 32) do not fit the file"},
        {"riffs past the end", 1, 1, true, 1000, "layer 1: 1000 riffs (1 to 32) do not fit the file"},
        {"a riff without a file", 1, 1, false, 0, "layer 1: riff 0 has no file name inside the file"},
    };
    for (const Case& c : cases)
    {
        MusicThemeWriter writer(1, 1.0f);
        for (int l = 0; l < c.mLayers; ++l)
        {
            MusicLayerDesc layer;
            layer.mId = l + 1;
            for (int r = 0; r < c.mRiffs; ++r)
                layer.mRiffs.push_back(Riff(static_cast<uint32_t>(r), 1));
            // Needs at least one riff in the case, since it empties the name of the first.
            if (!c.mNamed)
                layer.mRiffs[0].mFileName.clear();
            writer.AddLayer(layer);
        }
        std::vector<uint8_t> bytes = writer.Build();
        if (c.mPatchedRiffCount != 0)
        {
            // The first layer record follows the theme header directly, so its riff count lies at
            // the header size plus the field's offset.
            const size_t riffCount = sizeof(WMusicTheme) + offsetof(WMusicLayer, mRiffCount);
            std::memcpy(bytes.data() + riffCount, &c.mPatchedRiffCount, 4);
        }
        ASSERT_TRUE(WriteWholeFile("bad.slb", bytes));
        // A new sequencer for each case, so that the null check below cannot be affected by an
        // earlier load.
        RecordingMusic music;
        EXPECT_FALSE(music.LoadTheme("bad")) << c.mName;
        EXPECT_EQ(music.GetCurrentTheme(), nullptr) << c.mName;
        // The whole log is searched, which works because each case expects a different message.
        EXPECT_NE(ReadLog().find(std::string("Music theme bad: ") + c.mLog), std::string::npos) << c.mName;
    }

    // The theme list holds 64.
    RecordingMusic music;
    MusicLayerDesc layer;
    layer.mRiffs = {Riff(0, 1)};
    // Loading the same file again still takes a place in the list, so 64 loads fill it and the
    // next one is refused.
    for (int i = 0; i < WMusicTrackSequencer::kMaxThemes; ++i)
        ASSERT_TRUE(LoadLayer(music, layer));
    EXPECT_FALSE(LoadLayer(music, layer));
    EXPECT_NE(ReadLog().find("ASRT: 'themeNumber>=0'"), std::string::npos);
}

TEST_F(WDynamicMusicTest, RiffsAreLoadedWithTheThemeAndHeardAtTheBoundary)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    ASSERT_TRUE(WriteConstantWave("riffs/r0.wave", 12000, 12000, kTestAudioRate / 2));
    {
        // The inner scope destroys the sequencer while the audio device is still open, so the
        // checks after it can hear that the sound has ended.
        RecordingMusic music;
        MusicLayerDesc layer;
        layer.mRiffs = {Riff(0, 1)};
        ASSERT_TRUE(LoadLayer(music, layer, 0.5f));
        ASSERT_TRUE(music.StartTheme(1, 0));
        EXPECT_EQ(ChannelPeak(audio.Render(1024), 0), 0.0f);
        music.Update(0.5f);
        // The peak is the wave's sample value on a full scale of 32768, about 0.366.
        EXPECT_NEAR(ChannelPeak(audio.Render(1024), 0), 12000.0f / 32768.0f, 1e-4f);
    }
    // The sequencer took its sounds and buffers with it.
    WAudio::Update();
    EXPECT_EQ(ChannelPeak(audio.Render(1024), 0), 0.0f);
    EXPECT_NE(ReadLog().find("WAudio::Release released sound buffer: riffs/r0\n"), std::string::npos);
}
