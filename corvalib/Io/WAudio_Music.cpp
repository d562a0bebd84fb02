// The soundtrack: a playlist of Ogg Vorbis tracks streamed one after another.

#include "corvalib/Io/WAudio.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WSoundBuffer.h"
#include "corvalib/Io/WStreamSoundAL.h"

using waudio_local::GetState;
using waudio_local::State;

// Stores the pointer only, so the array and its strings must outlive their use here. A null array
// forces the count to 0, which makes PlayMusic return early. The track index is left as it is.
void WAudio::SetMusicPlaylist(const char* const* names, int count)
{
    State& state = GetState();
    state.mPlaylist = names;
    state.mPlaylistCount = names ? count : 0;
}

void WAudio::SetMusicIndex(int index)
{
    GetState().mTrackIndex = index;
}

int WAudio::GetMusicIndex()
{
    return GetState().mTrackIndex;
}

WSound* WAudio::GetMusicSound()
{
    return GetState().mMusic;
}

// With a track already made, this only plays it again, which is how music paused by FadeOutMusic
// resumes. Otherwise it builds a stream for the track at mTrackIndex. The group is remembered so
// that OnTrackEnded can pass it on for the next track.
void WAudio::PlayMusic(int group)
{
    State& state = GetState();
    if (state.mDisabled || !state.mPlaylist || state.mPlaylistCount <= 0)
        return;
    if (!waudio_local::IsValidGroup(group))
    {
        LogMessage("WAudio::PlayMusic: volume group %d does not exist\n", group);
        return;
    }
    state.mMusicGroup = group;

    if (!state.mMusic)
    {
        if (state.mMusicBuffer)
            Release(state.mMusicBuffer);
        state.mMusicBuffer = nullptr;
        // Checked here and not in SetMusicIndex, because the playlist may be set or replaced after
        // the index.
        if (state.mTrackIndex < 0 || state.mTrackIndex >= state.mPlaylistCount)
        {
            LogMessage("WAudio::PlayMusic: track %d is not in the playlist of %d; track 0 plays\n",
                       state.mTrackIndex, state.mPlaylistCount);
            state.mTrackIndex = 0;
        }
        const char* track = state.mPlaylist[state.mTrackIndex];
        if (!track)
            return;
        char name[MAX_SOUND_FILE_NAME] = {};
        WSoundBuffer* buffer = LoadSound(track, true, false, name);
        if (!buffer)
            return;
        state.mMusicBuffer = buffer;
        WSound* made = CreateSource(buffer, name);
        auto* stream = dynamic_cast<WStreamSoundAL*>(made);
        if (!stream || !stream->IsOpen())
        {
            // The soundtrack stops here; the next PlayMusic tries this track again.
            LogMessage("WAudio::PlayMusic: track \"%s\" cannot be played; the music stops\n", track);
            // The sound goes before its buffer, so Release does not have to detach a stream that
            // is about to die.
            delete made;
            Release(buffer);
            state.mMusicBuffer = nullptr;
            return;
        }
        stream->SetVolumeGroup(static_cast<uint16_t>(group));
        stream->SetPriority(kMusicPriority);
        stream->SetLoop(true);
        state.mActive.push_front(stream);
        state.mMusic = stream;
    }
    state.mMusic->SetVolume(state.mMusic->GetVolume());
    state.mMusic->Play();
}

void WAudio::OnTrackEnded(WSound* sound)
{
    State& state = GetState();
    // A paused track has not ended, and a sound that is not the current music must not advance the
    // playlist.
    if (!sound || sound != state.mMusic || sound->IsPaused())
        return;
    delete sound;
    // Wraps at the end: in a playlist of 3, track 2 leads to (2 + 1) % 3 = 0. PlayMusic makes a
    // new stream only while mMusic is null, so the deletion above has to clear it first.
    state.mTrackIndex = state.mPlaylistCount > 0 ? (state.mTrackIndex + 1) % state.mPlaylistCount : 0;
    PlayMusic(state.mMusicGroup);
}

void WAudio::FadeOutMusic(float seconds)
{
    WSound* music = GetState().mMusic;
    if (!music)
        return;
    music->FadeOut(seconds, WFadeEndAction::Pause);
    // With no time to fade over, the fade step runs now instead of waiting for the next update.
    if (seconds <= 0.0f)
        music->UpdateFade();
}

// Unlike a fade-out, this destroys the stream and releases its buffer. The track index stays, so
// the next PlayMusic starts the same track from a new stream.
void WAudio::StopMusic(float)
{
    State& state = GetState();
    if (WSound* music = state.mMusic)
    {
        music->Stop();
        delete music;
    }
    if (state.mMusicBuffer)
        Release(state.mMusicBuffer);
    state.mMusic = nullptr;
    state.mMusicBuffer = nullptr;
}
