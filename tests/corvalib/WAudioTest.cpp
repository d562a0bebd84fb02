/*
 * Plays sounds and music through WAudio on a loopback device and checks what comes out. A typical
 * test writes small sound files, loads or streams them, then alternates rendering with
 * WAudio::Update and compares the samples, the source states or the log with worked-out values.
 * Rendering consumes the audio, while Update refills streams, moves the playlist on and retires
 * finished sounds, so the order of the two decides what a block contains. The playlist and its
 * index outlive a device, so the fixture resets them after each test.
 */
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WAudioLoopback.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSound.h"
#include "corvalib/Io/WSoundBuffer.h"
#include "corvalib/Io/WSoundRecord.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/AudioTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/AudioFixtureWriter.h"
#include "tools/writers/BlockArchiveWriter.h"
#include "tools/writers/SoundListWriter.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr float kLeft = 16000.0f / 32768.0f;  // the level of the test wave's left channel
// Half the left level, so swapped or mixed channels would show up in the checks.
constexpr float kRight = 8000.0f / 32768.0f;

class WAudioTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        // The index is kept here and put back in TearDown, since the music tests move it.
        mMusicIndex = WAudio::GetMusicIndex();
    }
    // A check that stops a test leaves its sound lists loaded, and the playlist is the test's
    // own array, gone with it: no later test may read either.
    void TearDown() override
    {
        WAudio::FreeSoundLists();
        WAudio::SetMusicPlaylist(nullptr, 0);
        WAudio::SetMusicIndex(mMusicIndex);
    }

    // A one-second stereo wave of constant (16000, 8000), loaded as a sound.
    static WSoundBuffer* LoadTone(const char* name = "tone")
    {
        // The file gets the extension but the load uses the bare name, so each call also relies on
        // ".wave" being added. A null result means the file was not written or the load gave
        // nothing.
        const std::string path = std::string(name) + ".wave";
        if (!WriteConstantWave(path, 16000, 8000, kTestAudioRate))
            return nullptr;
        return WAudio::LoadSound(name, false, false, nullptr);
    }

    int mMusicIndex = 0;
};
} // namespace

TEST_F(WAudioTest, APlayedSoundSoundsAtGroupVolumeTimesItsVolume)
{
    struct Case
    {
        const char* mName;
        int mGroupVolume;
        int mVolume;
        float mGain;
    };
    // The gain is the product of both percentages: group 40 and volume 50 give 0.4 * 0.5 = 0.2. A
    // group volume of 250 counts as 100, so with volume 50 it gives 0.5, not 1.25.
    const Case cases[] = {
        {"full", 100, 100, 1.0f},     {"half group", 50, 100, 0.5f},       {"half volume", 100, 50, 0.5f},
        {"both", 40, 50, 0.2f},       {"group above 100 is 100", 250, 50, 0.5f}, {"silent group", 0, 100, 0.0f},
    };
    for (const Case& c : cases)
    {
        LoopbackAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        WSoundBuffer* tone = LoadTone();
        ASSERT_NE(tone, nullptr);
        WAudio::SetGroupVolume(3, c.mGroupVolume);
        WAudio::PlaySound(tone, 3, c.mVolume, 10, false, 1.0f, nullptr, 0.0f, 0.0f);
        const std::vector<float> out = audio.Render(512);
        // Output is interleaved, so frame 400 has its left sample at 800 and its right one at 801.
        // A frame well inside the block is read rather than the first.
        EXPECT_NEAR(out[2 * 400], kLeft * c.mGain, 1e-4f) << c.mName;
        EXPECT_NEAR(out[2 * 400 + 1], kRight * c.mGain, 1e-4f) << c.mName;
    }
}

TEST_F(WAudioTest, ANewGroupVolumeReachesPlayingSoundsAtOnce)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    WSoundBuffer* tone = LoadTone();
    // Looping keeps the sound going through both renders, so a drop in level can only come from
    // the new group volume.
    WAudio::PlaySound(tone, 2, 100, 10, true, 1.0f, nullptr, 0.0f, 0.0f);
    EXPECT_NEAR(audio.Render(256)[2 * 200], kLeft, 1e-4f);

    WAudio::SetGroupVolume(2, 25);
    EXPECT_EQ(WAudio::GetGroupVolume(2), 25);
    // The mixer glides to a new gain over a short stretch.
    const std::vector<float> out = audio.Render(8192);
    // Read at frame 8000 of 8192, after the glide: 0.488 * 0.25 is about 0.122.
    EXPECT_NEAR(out[2 * 8000], kLeft * 0.25f, 1e-4f);
}

// Each fading-out sound keeps its own fraction of a volume unit (they once shared one, which
// slowed simultaneous fades), and fade-outs take the time asked at any frame rate. A fade-in
// climbs at least one unit a frame: 80 units over 2 s take 80 frames at 60 frames a second.
TEST_F(WAudioTest, FadesKeepTheirOwnPace)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    WSoundBuffer* tone = LoadTone();
    WSound* first = WAudio::CreateSource(tone, nullptr);
    WSound* second = WAudio::CreateSource(tone, nullptr);
    WSound* rising = WAudio::CreateSource(tone, nullptr);
    // All three sources play one buffer but fade separately. Falling from 60 over one second is
    // one unit a frame at 60 frames a second, so the two fade-outs should end at about frame 60.
    for (WSound* sound : {first, second, rising})
    {
        sound->SetLoop(true);
        sound->SetVolume(60);
        sound->Play();
    }
    first->FadeOut(1.0f, WFadeEndAction::Stop);
    second->FadeOut(1.0f, WFadeEndAction::Stop);
    // The volume set before the fade is the level it climbs back to; starting the fade drops the
    // current volume to 0 at once.
    rising->SetVolume(80);
    rising->FadeInFromSilence(2.0f);
    EXPECT_EQ(rising->GetVolume(), 0);

    int maxRising = 0;
    // 125 frames run past the two seconds asked of the fade-in, so a climb beyond 80 would be
    // caught by maxRising.
    for (int frame = 1; frame <= 125; ++frame)
    {
        for (WSound* sound : {first, second, rising})
            sound->UpdateFade();
        maxRising = std::max<int>(maxRising, rising->GetVolume());
        // The fade-outs are checked a little before and after their ideal end at frame 60, which
        // leaves room for rounding but not for fades that slow each other down.
        if (frame == 57)
        {
            EXPECT_GT(first->GetVolume(), 0);
            EXPECT_GT(second->GetVolume(), 0);
        }
        if (frame == 60)
        {
            EXPECT_EQ(rising->GetVolume(), 60);
        }
        if (frame == 62)
        {
            EXPECT_EQ(first->GetVolume(), 0);
            EXPECT_EQ(second->GetVolume(), 0);
            EXPECT_FALSE(first->IsPlaying());
            EXPECT_FALSE(second->IsPlaying());
        }
    }
    EXPECT_EQ(maxRising, 80);
    EXPECT_EQ(rising->GetVolume(), 80);
    EXPECT_FALSE(rising->IsFading());
    // Sources from CreateSource belong to the caller, so the test deletes them while the device is
    // still open.
    delete first;
    delete second;
    delete rising;
}

TEST_F(WAudioTest, TheMusicFadesToSilenceAndPauses)
{
    struct Case
    {
        const char* mName;
        float mSeconds;
        int mSilentBy; // frames after the fade starts
    };
    // Half a second is 30 frames, with two more allowed before silence is required. A fade of 0
    // seconds must be silent by the second frame.
    const Case cases[] = {{"half a second", 0.5f, 32}, {"at once", 0.0f, 2}};
    for (const Case& c : cases)
    {
        LoopbackAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        // Three seconds of music outlast the ten warm-up frames and the fade, so the silence
        // cannot be the end of the track.
        ASSERT_TRUE(WriteSineOgg("music.ogg", kTestAudioRate * 3, 440.0f, 20000));
        const char* const playlist[] = {"music.ogg"};
        WAudio::SetMusicPlaylist(playlist, 1);
        WAudio::SetMusicIndex(0);
        WAudio::PlayMusic(1);
        ASSERT_NE(WAudio::GetMusicSound(), nullptr);

        const int framesPerUpdate = kTestAudioRate / 60;
        for (int frame = 0; frame < 10; ++frame)
        {
            audio.Render(framesPerUpdate);
            WAudio::Update();
        }
        const float before = ChannelPeak(audio.Render(framesPerUpdate), 0);
        EXPECT_GT(before, 0.5f) << c.mName;
        WAudio::FadeOutMusic(c.mSeconds);

        float last = before;
        for (int frame = 1; frame <= c.mSilentBy + 3; ++frame)
        {
            // The update comes before the render, so each block is heard at the volume this
            // frame's fade step has set.
            WAudio::Update();
            const float peak = ChannelPeak(audio.Render(framesPerUpdate), 0);
            // The small allowance is for the peak of a sine, which differs slightly from block to
            // block even at a steady volume.
            EXPECT_LE(peak, last + 0.01f) << c.mName << " frame " << frame;
            // With silence due by frame 32, frames 1 to 25 must still sound, which catches a fade
            // that ends too early. For the fade at once the limit is negative and the check never
            // applies.
            if (frame < c.mSilentBy - 6)
            {
                EXPECT_GT(peak, 0.0f) << c.mName << " frame " << frame;
            }
            if (frame >= c.mSilentBy)
            {
                EXPECT_EQ(peak, 0.0f) << c.mName << " frame " << frame;
            }
            last = peak;
        }
        ASSERT_NE(WAudio::GetMusicSound(), nullptr);
        // A faded-out track is kept and paused, not ended, so GetMusicSound still returns it.
        EXPECT_TRUE(WAudio::GetMusicSound()->IsPaused()) << c.mName;
        WAudio::StopMusic(0.0f);
    }
}

// Used to end at the first refill that found no data, cutting off the buffers still queued.
TEST_F(WAudioTest, AStreamedTrackPlaysToItsLastSampleBeforeTheNextStarts)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    const int32_t frames = 16384 * 20 + 1234; // 20 and a bit stream buffers of 64 KB
    ASSERT_TRUE(WriteSineOgg("long.ogg", frames, 330.0f, 24000));
    // The expected samples are decoded from the file, not taken from the sine, because Ogg Vorbis
    // is lossy and the two differ.
    const std::vector<int16_t> expected = DecodeOggFile("long.ogg");
    ASSERT_EQ(expected.size(), static_cast<size_t>(frames) * 2);

    const char* const playlist[] = {"long.ogg"};
    WAudio::SetMusicPlaylist(playlist, 1);
    WAudio::PlayMusic(1);
    const WSound* firstTrack = WAudio::GetMusicSound();
    ASSERT_NE(firstTrack, nullptr);

    constexpr int32_t kChunk = 4096;
    std::vector<float> heard;
    int32_t restartedAt = -1;
    // The three extra chunks leave room for the restart, at most one chunk after the end, and for
    // the 1000 frames compared after it.
    while (static_cast<int32_t>(heard.size() / 2) < frames + 3 * kChunk)
    {
        const std::vector<float> out = audio.Render(kChunk);
        heard.insert(heard.end(), out.begin(), out.end());
        WAudio::Update();
        // The first track may be gone by now, so its pointer is only compared, never followed. The
        // length heard so far is where the new track's first frame will land in the next render.
        if (restartedAt < 0 && WAudio::GetMusicSound() != firstTrack)
            restartedAt = static_cast<int32_t>(heard.size() / 2);
    }

    int mismatches = 0;
    // Every sample of both channels is compared, but only the first four differences are printed,
    // so a shifted stream does not flood the output.
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::fabs(heard[i] - expected[i] / 32768.0f) > 1e-4f && ++mismatches < 5)
            ADD_FAILURE() << "sample " << i << ": heard " << heard[i] << ", file " << expected[i] / 32768.0f;
    EXPECT_EQ(mismatches, 0);

    // Silence from the end of the track to the update that started it again, then its first samples.
    ASSERT_GT(restartedAt, frames);
    // The track is 328914 frames long and ends inside the 81st chunk, so the restart is due after
    // 331776 frames, with 2862 frames of silence before it.
    EXPECT_LE(restartedAt, frames + kChunk);
    for (int32_t f = frames; f < restartedAt; ++f)
        EXPECT_EQ(heard[2 * f], 0.0f) << "frame " << f;
    for (int32_t f = 0; f < 1000; ++f)
        EXPECT_NEAR(heard[2 * (restartedAt + f)], expected[2 * f] / 32768.0f, 1e-4f) << "frame " << f;
    EXPECT_EQ(WAudio::GetMusicIndex(), 0);
}

TEST_F(WAudioTest, APlaylistPlaysItsTracksInTurnAndRoundAgain)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    // Tracks shorter than the ring of stream buffers (they used to fail to start).
    ASSERT_TRUE(WriteSineOgg("a.ogg", 6000, 300.0f, 20000));
    ASSERT_TRUE(WriteSineOgg("b.ogg", 6000, 500.0f, 20000));
    const char* const playlist[] = {"a.ogg", "b.ogg"};
    WAudio::SetMusicPlaylist(playlist, 2);
    WAudio::SetMusicIndex(0);
    WAudio::PlayMusic(1);

    // One peak is kept for each index in order, starting with the track that is already playing.
    std::vector<int> order{WAudio::GetMusicIndex()};
    std::vector<float> peaks{0.0f};
    // A track of 6000 frames needs three renders of 2048, so two tracks fit well within 12
    // updates. The cap ends the loop if the playlist never moves on.
    for (int update = 0; update < 12 && order.size() < 3; ++update)
    {
        // The peak is taken before the update, so a block is credited to the track that was
        // current while it was rendered.
        peaks.back() = std::max(peaks.back(), ChannelPeak(audio.Render(2048), 0));
        WAudio::Update();
        if (WAudio::GetMusicIndex() != order.back())
        {
            order.push_back(WAudio::GetMusicIndex());
            peaks.push_back(0.0f);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0}));
    // The last entry is skipped: the loop stops as soon as the third track starts, before any of
    // it is rendered.
    for (size_t track = 0; track + 1 < peaks.size(); ++track)
        EXPECT_GT(peaks[track], 0.3f) << "track " << track << " was not heard";
}

TEST_F(WAudioTest, OnlyAnUnpausedMusicTrackMovesOnWhenItEnds)
{
    struct Case
    {
        const char* mName;
        bool mPaused;
        int mIndexAfter;
    };
    const Case cases[] = {{"playing", false, 1}, {"paused", true, 0}};
    for (const Case& c : cases)
    {
        LoopbackAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        ASSERT_TRUE(WriteSineOgg("a.ogg", 30000, 300.0f, 20000));
        ASSERT_TRUE(WriteSineOgg("b.ogg", 30000, 500.0f, 20000));
        const char* const playlist[] = {"a.ogg", "b.ogg"};
        WAudio::SetMusicPlaylist(playlist, 2);
        WAudio::SetMusicIndex(0);
        WAudio::PlayMusic(1);
        WSound* music = WAudio::GetMusicSound();
        ASSERT_NE(music, nullptr);
        audio.Render(1024);
        // A fade of 0 seconds pauses the music within the call; no update is needed before the
        // check below.
        if (c.mPaused)
            WAudio::FadeOutMusic(0.0f);
        EXPECT_EQ(music->IsPaused(), c.mPaused) << c.mName;

        // The end of the track is reported by hand. Only 1024 of its 30000 frames have been
        // rendered, so it cannot have ended by itself.
        WAudio::OnTrackEnded(music);
        EXPECT_EQ(WAudio::GetMusicIndex(), c.mIndexAfter) << c.mName;
        // A paused track stays the current sound; otherwise the next track has replaced it with a
        // sound of its own.
        EXPECT_EQ(WAudio::GetMusicSound() == music, c.mPaused) << c.mName;
    }
}

TEST_F(WAudioTest, AFullPoolCutsTheLastSourceOfTheLowestPriority)
{
    struct Case
    {
        const char* mName;
        uint16_t mLowPriority;   // of sounds 10 and 200; the rest have 50
        int mCut;                // the sound that stops, or -1
    };
    // Sounds 10 and 200 tie for the lowest priority in the first case, and the later one is cut.
    // In the second, every sound gets 300 and none may be cut, so the new sound finds no source.
    const Case cases[] = {{"lowest priority", 5, 200}, {"every priority above 255", 300, -1}};
    for (const Case& c : cases)
    {
        LoopbackAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        WSoundBuffer* tone = LoadTone();
        const int sources = WAudio::GetSourceCount();
        // Sound 200 must exist for the first case to mean anything.
        ASSERT_GT(sources, 200);
        std::vector<WSound*> sounds;
        for (int i = 0; i < sources; ++i)
        {
            WSound* sound = WAudio::CreateSource(tone, nullptr);
            const bool low = i == 10 || i == 200;
            sound->SetPriority(c.mCut < 0 ? 300 : (low ? c.mLowPriority : 50));
            sound->SetLoop(true);
            sound->Play();
            sounds.push_back(sound);
        }
        audio.Render(64);
        // Every source is taken by a looping sound, so this one can play only if another is
        // stopped for it.
        WAudio::PlaySound(tone, 0, 100, 20, false, 1.0f, nullptr, 0.0f, 0.0f);
        WAudio::Update();

        // The sounds made with CreateSource are not part of GetActiveSoundCount, which is why one
        // is expected below while hundreds play.
        for (int i = 0; i < sources; ++i)
            EXPECT_EQ(sounds[i]->IsPlaying(), i != c.mCut) << c.mName << ": sound " << i;
        // The one-shot sound plays on the cut source, or is dropped with no source to play on.
        EXPECT_EQ(WAudio::GetActiveSoundCount(), c.mCut < 0 ? 0 : 1) << c.mName;
        for (WSound* sound : sounds)
            delete sound;
    }
}

TEST_F(WAudioTest, TheRepeatGuardDropsARestartWithinATenthOfASecond)
{
    struct Case
    {
        const char* mName;
        float mScale;         // of group 0
        int32_t mGapFrames;   // rendered between the two plays
        int mPlaying;
    };
    // A group scale above 0 turns the guard on and 0 turns it off. The gaps of 0.05 s and 0.15 s
    // lie on either side of the tenth of a second.
    const Case cases[] = {
        {"guarded, at once", 0.25f, 0, 1},
        {"guarded, after 0.05 s", 0.25f, kTestAudioRate / 20, 1},
        {"guarded, after 0.15 s", 0.25f, kTestAudioRate * 15 / 100, 2},
        {"no guard", 0.0f, 0, 2},
    };
    for (const Case& c : cases)
    {
        LoopbackAudio audio;
        ASSERT_TRUE(audio.IsOpen());
        WSoundBuffer* tone = LoadTone();
        WAudio::SetGroupScale(0, c.mScale);
        WAudio::PlaySound(tone, 0, 100, 10, false, 1.0f, nullptr, 0.0f, 0.0f);
        if (c.mGapFrames > 0)
            audio.Render(c.mGapFrames);
        WAudio::PlaySound(tone, 0, 100, 10, false, 1.0f, nullptr, 0.0f, 0.0f);
        // The tone lasts a second, so the first play is still sounding after the longest gap and a
        // count of 2 means that both were accepted.
        WAudio::Update();
        EXPECT_EQ(WAudio::GetActiveSoundCount(), c.mPlaying) << c.mName;
    }
}

TEST_F(WAudioTest, LoadingChoosesTheDecoderByExtensionAndSharesByName)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    ASSERT_TRUE(WriteConstantWave("hit.wave", 100, 100, 1000));
    ASSERT_TRUE(WriteConstantWave("riff.wav", 100, 100, 1000)); // a wave file by another name
    ASSERT_TRUE(WriteSineOgg("song.ogg", 4000, 300.0f, 10000));
    ASSERT_TRUE(WriteSineOgg("mono.ogg", 4000, 300.0f, 10000, kTestAudioRate, 1));
    ASSERT_TRUE(WriteSineOgg("surround.ogg", 4000, 300.0f, 10000, kTestAudioRate, 3));

    struct Case
    {
        const char* mName;
        bool mAsMusic;
        bool mListed;       // decoded and shared
        uint32_t mSize;     // bytes uploaded
        int mBufferCount;
    };
    // Sizes are frames times channels times 2 bytes: 1000 stereo frames make 4000, 4000 stereo
    // frames 16000 and 4000 mono frames 8000. Music reports 0 because its data is streamed through
    // the ring.
    const Case cases[] = {
        {"hit", false, true, 4000, 1},            // no extension: hit.wave
        {"hit.wave", false, true, 4000, 1},
        {"riff.wav", false, false, 0, 1},         // ".wav" is read as Ogg Vorbis, and fails
        {"song.ogg", false, true, 16000, 1},
        {"mono.ogg", false, true, 8000, 1},
        {"surround.ogg", false, false, 0, 1},     // more than two channels
        {"song.ogg", true, true, 0, 12},          // music: no data, a ring of buffers
    };
    for (const Case& c : cases)
    {
        char handedOut[MAX_SOUND_FILE_NAME] = {};
        WSoundBuffer* buffer = WAudio::LoadSound(c.mName, c.mAsMusic, false, handedOut);
        ASSERT_NE(buffer, nullptr) << c.mName;
        // The name comes back as it was asked for, without the extension that was added to find
        // the file.
        EXPECT_STREQ(handedOut, c.mName);
        EXPECT_EQ(buffer->mSize, c.mSize) << c.mName;
        EXPECT_EQ(buffer->mBufferCount, c.mBufferCount) << c.mName;
        WSoundBuffer* again = WAudio::LoadSound(c.mName, c.mAsMusic, false, nullptr);
        // A second load returns the same record only if the first one succeeded; a refused file
        // gives a new record each time.
        EXPECT_EQ(again == buffer, c.mListed) << c.mName;
        if (again != buffer)
            WAudio::Release(again);
        // A shared load gave the same pointer twice and is released once here; a separate second
        // record has been released above.
        WAudio::Release(buffer);
    }
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Loading Sound: \"hit\"......Duplicate! (success)\n"), std::string::npos);
    EXPECT_NE(log.find("Loading Sound: \"riff.wav\"...Ogg Vorbis: \"riff.wav\" is not an Ogg Vorbis file\n"
                       "...FAILED!\n"),
              std::string::npos);
    EXPECT_NE(log.find("\"surround.ogg\" has 3 channels"), std::string::npos);

    // A name that cannot be used gives a null pointer, unlike a file that cannot be decoded, which
    // gives an empty record.
    EXPECT_EQ(WAudio::LoadSound("", false, false, nullptr), nullptr);
    // A name of MAX_SOUND_FILE_NAME characters is one too long, as a buffer of that size also has
    // to hold the ending zero.
    EXPECT_EQ(WAudio::LoadSound(std::string(MAX_SOUND_FILE_NAME, 'x').c_str(), false, false, nullptr), nullptr);
    EXPECT_NE(ReadLog().find("...FAILED: the name is longer than 255 characters\n"), std::string::npos);
}

TEST_F(WAudioTest, SoundsAndMusicPlayFromArchives)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    BlockArchiveWriter archive;
    const std::vector<uint8_t> song =
        AudioFixtureOgg(2, kTestAudioRate, AudioFixtureSine(2, kTestAudioRate, 20000, 300.0f, 20000));
    // The song is written only into the archive, never as a loose file, so a load that succeeds
    // must have read it from there.
    ASSERT_TRUE(archive.AddEntry("music/song.ogg", song));
    ASSERT_TRUE(archive.Save("sounds.blk"));
    ASSERT_EQ(LoadBlockFile("sounds.blk"), 0);

    WSoundBuffer* sound = WAudio::LoadSound("music/song.ogg", false, false, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->mSize, 20000u * 4);

    const char* const playlist[] = {"music/song.ogg"};
    WAudio::SetMusicPlaylist(playlist, 1);
    WAudio::PlayMusic(1);
    EXPECT_GT(ChannelPeak(audio.Render(4096), 0), 0.3f);
    // The music is stopped and the sound released before the archive is unloaded, so that no
    // stream is left reading from it.
    WAudio::StopMusic(0.0f);
    WAudio::Release(sound);
    UnloadBlockFile("sounds.blk");
}

TEST_F(WAudioTest, ReleasingABufferSilencesTheSoundsThatPlayIt)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    WSoundBuffer* tone = LoadTone();
    // Two kinds of sound share the buffer: this one is held by the test, while the one started by
    // PlaySound is managed by WAudio.
    WSound* held = WAudio::CreateSource(tone, nullptr);
    held->SetLoop(true);
    held->Play();
    WAudio::PlaySound(tone, 0, 100, 10, true, 1.0f, nullptr, 0.0f, 0.0f);
    EXPECT_GT(ChannelPeak(audio.Render(256), 0), 0.0f);

    // Releasing the buffer detaches it from the held sound at once, but the sound object itself
    // stays valid and is still the test's to delete.
    WAudio::Release(tone);
    EXPECT_EQ(held->GetBuffer(), nullptr);
    EXPECT_FALSE(held->IsPlaying());
    WAudio::Update();
    EXPECT_EQ(WAudio::GetActiveSoundCount(), 0);
    EXPECT_EQ(ChannelPeak(audio.Render(256), 0), 0.0f);
    held->Play(); // no buffer: stays silent
    EXPECT_FALSE(held->IsPlaying());
    delete held;
}

TEST_F(WAudioTest, SoundListsAreSearchedFromTheLastLoaded)
{
    SoundListWriter first;
    first.AddSound({7, 0, 0, 100, 0, 1.0f, 1.0f, 10.0f, "first/seven"});
    first.AddSound({8, 0, 0, 100, 0, 1.0f, 1.0f, 10.0f, "first/eight"});
    SoundListWriter second;
    second.AddSound({7, 0, 0, 100, 0, 1.0f, 1.0f, 10.0f, "second/seven"});
    ASSERT_TRUE(WriteWholeFile("audio/first.slb", first.Build()));
    ASSERT_TRUE(WriteWholeFile("audio/second.slb", second.Build()));
    // The extension may be left out or given; both forms are used here.
    ASSERT_TRUE(WAudio::AddSoundList("audio/first"));
    ASSERT_TRUE(WAudio::AddSoundList("audio/second.slb"));

    ASSERT_NE(WAudio::FindSoundRecord(7), nullptr);
    // Number 7 is in both lists and the one loaded last wins. Number 8 is missing from that list,
    // so the search goes on to the earlier one.
    EXPECT_STREQ(WAudio::FindSoundRecord(7)->mFileName.Get(), "second/seven");
    EXPECT_STREQ(WAudio::FindSoundRecord(8)->mFileName.Get(), "first/eight");
    EXPECT_EQ(WAudio::FindSoundRecord(9), nullptr);

    // A list whose records run past the end of the file is refused.
    std::vector<uint8_t> bad = first.Build();
    // The first byte belongs to the record count, so the list now claims 200 records while holding
    // the data of two.
    bad[0] = 200;
    ASSERT_TRUE(WriteWholeFile("audio/bad.slb", bad));
    EXPECT_FALSE(WAudio::AddSoundList("audio/bad"));
    EXPECT_NE(ReadLog().find("Sound list audio/bad: 200 records do not lie inside the file\n"), std::string::npos);

    WAudio::FreeSoundLists();
    EXPECT_EQ(WAudio::FindSoundRecord(8), nullptr);
}

TEST_F(WAudioTest, WithoutADeviceAudioIsOffAndEveryCallIsSafe)
{
    // No output backend at all: the device cannot open.
    const ScopedEnvironmentVariable drivers("ALSOFT_DRIVERS");
    // This has to be set before Init, because OpenAL Soft reads its list of backends from the
    // environment when it starts.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    EXPECT_FALSE(WAudio::Init());
    EXPECT_TRUE(WAudio::IsDisabled());
    EXPECT_NE(ReadLog().find("WAudio::Init: no sound device could be opened; sound is off\n"), std::string::npos);

    ASSERT_TRUE(WriteConstantWave("hit.wave", 100, 100, 100));
    // The file exists and could be decoded, so the null pointer comes from audio being off.
    EXPECT_EQ(WAudio::LoadSound("hit", false, false, nullptr), nullptr);
    EXPECT_EQ(WAudio::CreateSource(nullptr, nullptr), nullptr);
    // From here on, calls are made with null pointers, a playlist whose file was never written and
    // no device; each has to return without doing anything.
    WAudio::PlaySound(nullptr, 0, 100, 1, false, 1.0f, nullptr, 1.0f, 1.0f);
    const char* const playlist[] = {"song.ogg"};
    WAudio::SetMusicPlaylist(playlist, 1);
    WAudio::PlayMusic(1);
    WAudio::FadeOutMusic(1.0f);
    WAudio::StopMusic(1.0f);
    const float zero[3] = {};
    WAudio::SetListener(zero, zero, zero, zero);
    WAudio::Update();
    EXPECT_EQ(WAudio::GetSourceCount(), 0);
    EXPECT_EQ(WAudio::GetMusicSound(), nullptr);
    WAudio::Shutdown();
}

// A stream's buffers hold 64 KB of 16-bit samples each, whatever sample formats the device
// takes besides (the loopback device takes floats too).
TEST_F(WAudioTest, StreamBuffersHoldSixtyFourKilobytesOfSixteenBitSamples)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    // The extra 500 frames make sure that every buffer in the ring is filled to the end and none
    // holds a short last piece.
    const int32_t frames = 16384 * kStreamBufferCount + 500; // a full ring and a bit
    ASSERT_TRUE(WriteSineOgg("long.ogg", frames, 330.0f, 24000));
    const char* const playlist[] = {"long.ogg"};
    WAudio::SetMusicPlaylist(playlist, 1);
    WAudio::PlayMusic(1);
    const WSound* track = WAudio::GetMusicSound();
    ASSERT_NE(track, nullptr);
    const WSoundBuffer* record = track->GetBuffer();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->mBufferCount, kStreamBufferCount);
    // The buffers are read straight after PlayMusic, before any render or update, so this is the
    // first fill of the ring.
    for (int i = 0; i < kStreamBufferCount; ++i)
    {
        ALint bits = 0;
        ALint size = 0;
        alGetBufferi(record->mBufferNames[i], AL_BITS, &bits);
        alGetBufferi(record->mBufferNames[i], AL_SIZE, &size);
        EXPECT_EQ(bits, 16) << "buffer " << i;
        // 16384 stereo frames of 16-bit samples are 65536 bytes; float samples would take twice
        // that.
        EXPECT_EQ(size, kStreamChunkBytes) << "buffer " << i;
    }
    WAudio::StopMusic(0.0f);
}

// A fade-in climbs at least one volume unit every frame, and at most its rate's share of one.
TEST_F(WAudioTest, AFadeInClimbsAtLeastOneUnitAFrame)
{
    LoopbackAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    WSoundBuffer* tone = LoadTone();
    ASSERT_NE(tone, nullptr);
    struct Case
    {
        const char* mName;
        float mSeconds;
        std::vector<int> mVolumes; // after each of the first frames (1/60 s each)
    };
    // The slow fade would add 80 / 600 = 0.13 units a frame and is raised to 1. The fast one adds
    // 80 / 6 = 13.3, of which 13 whole units count, and its seventh step stops at 80 instead of
    // 91.
    const Case cases[] = {{"slow: 80 in 10 s", 10.0f, {1, 2, 3, 4}},
                          {"fast: 80 in 0.1 s", 0.1f, {13, 26, 39, 52, 65, 78, 80, 80}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WSound* sound = WAudio::CreateSource(tone, nullptr);
        ASSERT_NE(sound, nullptr);
        sound->SetLoop(true);
        sound->SetVolume(80);
        sound->Play();
        sound->FadeInFromSilence(c.mSeconds);
        std::vector<int> volumes;
        for (size_t frame = 0; frame < c.mVolumes.size(); ++frame)
        {
            // The volume is read after each step, so the list starts with the first climb and not
            // with the 0 that the fade starts from.
            sound->UpdateFade();
            volumes.push_back(sound->GetVolume());
        }
        EXPECT_EQ(volumes, c.mVolumes);
        delete sound;
    }
}
