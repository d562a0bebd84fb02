#pragma once
// A sound being played: a loaded sound buffer with its own volume, volume group, priority,
// fade and 3D state. The concrete sounds are WSoundAL (one buffer on a source of the audio
// system's pool) and WStreamSoundAL (an Ogg Vorbis file streamed through a ring of buffers).
//
// Sounds come from WAudio::CreateSource (the caller owns them) or WAudio::PlaySound (the audio
// system deletes them once they stop). The audio system's per-frame update re-applies the volume
// of, fades and services the sounds of its active list. Main thread only.

#include <cstdint>

struct WSoundBuffer;

// What a fade-out does once the volume reaches 0.
enum class WFadeEndAction : int32_t
{
    Pause = 1,
    Stop = 2,
};

class WSound
{
public:
    WSound();
    WSound(const WSound&) = delete;
    WSound& operator=(const WSound&) = delete;
    // Leaves the audio system's active list and forgets the sound wherever the audio system
    // remembers it (the music, the last created sound).
    virtual ~WSound();

    // 0 to 100; more is taken as 100. The gain is group volume / 100 x volume / 100.
    virtual void SetVolume(uint16_t volume) = 0;
    virtual uint16_t GetVolume() const;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The per-frame step; false once the sound has run out of data.
    virtual bool Service() = 0;
    // True places the sound in the world, false at the listener.
    virtual void SetPositional(bool positional) = 0;
    virtual void SetLoop(bool loop);
    // 0 to WAUDIO_MAX_VOLUME_GROUPS - 1; any other group is refused (assertion logged).
    virtual void SetVolumeGroup(uint16_t group);
    virtual void SetReferenceDistance(float distance) = 0; // world units
    virtual void SetMaxDistance(float distance) = 0;       // world units
    // Three floats each; velocity and direction may be null.
    virtual void SetPosition(const float* position, const float* velocity, const float* direction) = 0;
    virtual void GetPosition(float* outPosition, float* outVelocity, float* outDirection) const = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPaused() const = 0;
    // An auto-release sound is deleted by the audio system's update once it has stopped.
    virtual void SetAutoRelease(bool autoRelease);

    // Fades change the volume by the time each frame takes (gFrameDeltaSeconds), so a fade
    // lasts the time asked whatever the frame rate. 0 seconds is a fade that ends in one step.
    // Only while playing. The volume reached at the start of a fade-out is kept as the volume a
    // later fade-in climbs back to.
    virtual void FadeOut(float seconds, WFadeEndAction endAction);
    // Only while playing and not paused: climbs to the kept volume.
    virtual void FadeIn(float seconds);
    // Keeps the volume, starts from silence and climbs back to it.
    virtual void FadeInFromSilence(float seconds);
    // One frame of the running fade; the audio system's update calls it for playing sounds.
    virtual void UpdateFade();

    virtual void SetPriority(uint16_t priority) = 0;
    virtual uint16_t GetPriority() const = 0;
    // The buffer's file name; empty without a buffer.
    virtual const char* GetName() const = 0;

    // The buffer played; null once WAudio::Release has freed it.
    WSoundBuffer* GetBuffer() const { return mBuffer; }
    virtual void SetBuffer(WSoundBuffer* buffer) { mBuffer = buffer; }
    uint16_t GetVolumeGroup() const { return mVolumeGroup; }
    bool GetLoop() const { return mLoop; }
    bool IsAutoRelease() const { return mAutoRelease; }
    bool IsFading() const { return mFadeRate != 0.0f; }
    uint16_t GetSavedVolume() const { return mSavedVolume; }

protected:
    uint16_t mVolume = 100;          // 0 to 100
    bool mLoop = false;
    WSoundBuffer* mBuffer = nullptr;
    uint16_t mVolumeGroup = 0;       // 0 to 9
    bool mAutoRelease = false;
    bool mRelative = false;          // at the listener instead of in the world
    float mFadeRate = 0.0f;          // volume units per second; > 0 in, < 0 out, 0 none
    WFadeEndAction mFadeEndAction = WFadeEndAction::Stop;
    uint16_t mSavedVolume = 0;       // the volume a fade-in climbs to
    float mFadeCarry = 0.0f;         // part of a volume unit the fade-out has not applied yet
};
