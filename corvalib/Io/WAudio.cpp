/*
 * Runs the sound device, its pool of sources and the per-frame care of active sounds, all on one
 * shared State. Init opens device and context and fills the pool; Update first deletes finished
 * one-shot sounds, then services the rest; Shutdown takes everything down in reverse. Sounds may
 * be deleted at almost any point, so ForgetSound clears every reference State holds to one,
 * including those in the snapshots Update is walking.
 */
#include "corvalib/Io/WAudio.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WSound.h"
#include "corvalib/Io/WSoundAL.h"
#include "corvalib/Io/WSoundBuffer.h"

#include <AL/alext.h>
#include <AL/alut.h>

#include <algorithm>

namespace waudio_local
{
State& GetState()
{
    // Built on the first call, so code that runs during static initialisation can use it whatever
    // the order of the source files.
    static State state;
    return state;
}

bool IsValidGroup(int group)
{
    return group >= 0 && group < WAUDIO_MAX_VOLUME_GROUPS;
}

float GroupGain(uint16_t group, uint16_t volume)
{
    if (!IsValidGroup(group))
        return 0.0f;
    // Group volume 50 and sound volume 80 give 0.5 x 0.8 = 0.4. A group out of range is silent.
    return GetState().mGroupVolume[group] / 100.0f * (volume / 100.0f);
}

bool IsBufferListed(const WSoundBuffer* buffer)
{
    if (!buffer)
        return false;
    const auto& buffers = GetState().mBuffers;
    // Pointers are compared and never followed, so a buffer that has already been freed can be
    // asked about.
    return std::find(buffers.begin(), buffers.end(), buffer) != buffers.end();
}

bool IsKnownRecord(const WSoundBuffer* buffer)
{
    if (!buffer)
        return false;
    const auto& records = GetState().mRecords;
    return std::find(records.begin(), records.end(), buffer) != records.end();
}

void RegisterSound(WSound* sound)
{
    GetState().mLiveSounds.push_back(sound);
}

void ForgetSound(WSound* sound)
{
    // Any new place in State that stores a sound pointer must be cleared here too, or it dangles
    // after the delete. Snapshot entries are set to null instead of erased, because erasing would
    // shift the elements under a loop still walking them.
    State& state = GetState();
    std::erase(state.mLiveSounds, sound);
    std::erase(state.mActive, sound);
    for (std::vector<WSound*>* walk : state.mWalks)
        std::replace(walk->begin(), walk->end(), sound, static_cast<WSound*>(nullptr));
    std::erase_if(state.mOwners, [sound](const auto& owner) { return owner.second == sound; });
    if (state.mMusic == sound)
        state.mMusic = nullptr;
    if (state.mLastCreated == sound)
        state.mLastCreated = nullptr;
}

ALenum TakeAlError()
{
    // alGetError also clears the stored error, so a second call in a row does not report the same
    // one.
    return alGetError();
}
} // namespace waudio_local

using waudio_local::GetState;
using waudio_local::State;

namespace
{
// Update walks a snapshot of the active list; a sound deleted meanwhile (by the walk itself or
// by anything it calls, the music moving on for one) turns into null in every snapshot.
class ActiveWalk
{
public:
    template <typename Iterator>
    ActiveWalk(Iterator first, Iterator last) : mSounds(first, last)
    {
        // The address of mSounds is registered, which is why the walk cannot be copied and must
        // unregister itself before it goes.
        GetState().mWalks.push_back(&mSounds);
    }
    ~ActiveWalk() { std::erase(GetState().mWalks, &mSounds); }
    ActiveWalk(const ActiveWalk&) = delete;
    ActiveWalk& operator=(const ActiveWalk&) = delete;

    std::vector<WSound*>& Sounds() { return mSounds; }

private:
    std::vector<WSound*> mSounds;
};

ALCdevice* OpenDevice(State& state)
{
    if (state.mLoopbackFrequency > 0)
    {
        // A loopback device plays nothing itself; the program asks it for rendered samples. The
        // function belongs to an extension and has to be looked up at run time, so it can be
        // absent.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        state.mLoopbackOpen = openLoopback != nullptr;
        return openLoopback ? openLoopback(nullptr) : nullptr;
    }
    state.mLoopbackOpen = false;
    // OpenAL Soft has no "Generic Software" device: the settings' software choice is the
    // default device here, and so is the fallback.
    const char* name = nullptr;
    if (state.mUseDefaultDevice)
        name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    ALCdevice* device = alcOpenDevice(name);
    // Retried only if a name was used; without one, the first attempt already asked for the
    // default device.
    if (!device && name)
        device = alcOpenDevice(nullptr);
    return device;
}
} // namespace

bool WAudio::Init()
{
    State& state = GetState();
    WASSERT_TEXT(state.mBuffers.empty(), "gBufferList.empty()");
    // Audio is already running, so a repeated Init keeps the open device and its sources.
    if (!state.mDisabled)
        return true;

    ALCdevice* device = OpenDevice(state);
    if (!device)
    {
        LogMessage("WAudio::Init: no sound device could be opened; sound is off\n");
        state.mDisabled = true;
        return false;
    }
    // Rendered output goes to a test or a measurement, not to a speaker: no limiter or HRTF
    // filtering changes it.
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY,            state.mLoopbackFrequency,
                                         ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                         ALC_HRTF_SOFT,            ALC_FALSE,
                                         0};
    ALCcontext* context = alcCreateContext(device, state.mLoopbackOpen ? loopbackAttributes : nullptr);
    if (!context)
    {
        LogMessage("WAudio::Init: the sound device gave no context; sound is off\n");
        alcCloseDevice(device);
        state.mDisabled = true;
        return false;
    }
    alcMakeContextCurrent(context);
    state.mDevice = device;
    state.mContext = context;
    // This has to be cleared before SetListener below, which does nothing while audio is off.
    state.mDisabled = false;
    // Drops any earlier error so that it is not taken for a failure of the calls that follow.
    alGetError();
    // ALUT is told to make no context of its own and works with the one above. A failure costs
    // wave files only; Init goes on.
    state.mAlutStarted = alutInitWithoutContext(nullptr, nullptr) == AL_TRUE;
    if (!state.mAlutStarted)
        LogMessage("WAudio::Init: ALUT did not start (%s); wave files will not load\n",
                   alutGetErrorString(alutGetError()));

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    // The listener faces +z, where OpenAL's default is -z.
    const float at[3] = {0.0f, 0.0f, 1.0f};
    SetListener(origin, up, at, origin);
    alDopplerFactor(1.5f);

    state.mPool.fill(waudio_local::SourceSlot{});
    int count = 0;
    for (waudio_local::SourceSlot& slot : state.mPool)
    {
        ALuint source = 0;
        alGenSources(1, &source);
        // The device may offer fewer sources than the pool has slots. The first failure ends the
        // loop, so the usable slots are the first mPoolCount ones and the rest keep source 0.
        if (alGetError() != AL_NO_ERROR)
            break;
        slot.mSource = source;
        ++count;
    }
    state.mPoolCount = count;
    state.mOwners.clear();
    // Scale 0 leaves the repeat guard off for each group. Group volumes are not touched, so values
    // set before Init stay.
    state.mGroupScale.fill(0.0f);
    return true;
}

void WAudio::Shutdown()
{
    State& state = GetState();
    while (!state.mActive.empty())
    {
        WSound* sound = state.mActive.front();
        // Taken off the list before the delete, so the loop moves on whatever the destructor does
        // with the list.
        state.mActive.pop_front();
        delete sound;
    }
    if (!state.mDisabled)
    {
        // The records owners kept would hold AL names of a closed device; they go with it.
        const std::vector<WSoundBuffer*> left = state.mRecords;
        if (!left.empty())
            LogMessage("WAudio::Shutdown: %zu sound buffers were still loaded\n", left.size());
        for (WSoundBuffer* buffer : left)
            Release(buffer);
        for (waudio_local::SourceSlot& slot : state.mPool)
        {
            if (slot.mSource != 0 && alIsSource(slot.mSource))
            {
                // Detaches the buffer before the source is deleted.
                alSourcei(slot.mSource, AL_BUFFER, 0);
                alDeleteSources(1, &slot.mSource);
            }
            slot = waudio_local::SourceSlot{};
        }
        for (const auto& owner : state.mOwners)
            owner.second->MarkUnbound();
        state.mOwners.clear();
        // The order matters to OpenAL: a context must not be current when it is destroyed, and a
        // device cannot be closed while it still has a context.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(state.mContext);
        alcCloseDevice(state.mDevice);
        state.mContext = nullptr;
        state.mDevice = nullptr;
        state.mLoopbackOpen = false;
    }
    // Sounds their owners still hold must not reach for slots of the closed device.
    for (WSound* sound : state.mLiveSounds)
        if (auto* soundAL = dynamic_cast<WSoundAL*>(sound))
            soundAL->MarkUnbound();
    state.mPoolCount = 0;
    state.mDisabled = true;
    state.mMusic = nullptr;
    state.mMusicBuffer = nullptr;
    if (state.mAlutStarted)
        alutExit();
    state.mAlutStarted = false;
}

void WAudio::Update()
{
    State& state = GetState();
    if (state.mDisabled)
        return;

    {
        // This walk has its own scope so that it ends before the second snapshot is taken, which
        // then holds none of the sounds deleted here.
        ActiveWalk walk(state.mActive.rbegin(), state.mActive.rend());
        for (WSound*& sound : walk.Sounds())
        {
            if (!sound || !sound->IsAutoRelease())
                continue;
            // A sound whose buffer was released goes at once; others once they have stopped.
            if (!waudio_local::IsBufferListed(sound->GetBuffer()) || !sound->IsPlaying())
                delete sound;
        }
    }

    // Sounds added to the active list during this walk are not in the snapshot and wait for the
    // next Update.
    ActiveWalk walk(state.mActive.begin(), state.mActive.end());
    // The reference is essential: ForgetSound nulls the element in the snapshot, and a copied
    // pointer would not show it. That is how the test before Service notices a sound deleted by
    // the calls above it.
    for (WSound*& sound : walk.Sounds())
    {
        if (!sound)
            continue;
        sound->SetVolume(sound->GetVolume());
        if (sound->IsPlaying())
            sound->UpdateFade();
        if (sound && !sound->Service())
            OnTrackEnded(sound);
    }
}

void WAudio::SetUseDefaultDevice(bool useDefault)
{
    // Only stored; a device that is already open stays in use until the next Init.
    GetState().mUseDefaultDevice = useDefault;
}

bool WAudio::IsDisabled()
{
    return GetState().mDisabled;
}

void WAudio::SetGroupVolume(int group, int volume)
{
    WASSERT_TEXT(waudio_local::IsValidGroup(group), "volumeGroup >= 0 && volumeGroup < WAUDIO_MAX_VOLUME_GROUPS");
    if (!waudio_local::IsValidGroup(group))
        return;
    State& state = GetState();
    // Clamped before the cast: -5 becomes 0, whereas casting first would turn it into 65531. 150
    // becomes 100.
    state.mGroupVolume[group] = static_cast<uint16_t>(std::clamp(volume, 0, 100));
    // Walks the live list without a snapshot, so SetVolume must not add or remove active sounds.
    for (auto it = state.mActive.rbegin(); it != state.mActive.rend(); ++it)
        (*it)->SetVolume((*it)->GetVolume());
}

uint16_t WAudio::GetGroupVolume(int group)
{
    WASSERT_TEXT(waudio_local::IsValidGroup(group), "volumeGroup >= 0 && volumeGroup < WAUDIO_MAX_VOLUME_GROUPS");
    return waudio_local::IsValidGroup(group) ? GetState().mGroupVolume[group] : 0;
}

void WAudio::SetGroupScale(int group, float scale)
{
    WASSERT_TEXT(waudio_local::IsValidGroup(group), "volumeGroup >= 0 && volumeGroup < WAUDIO_MAX_VOLUME_GROUPS");
    if (waudio_local::IsValidGroup(group))
        GetState().mGroupScale[group] = scale;
}

float WAudio::GetGroupScale(int group)
{
    WASSERT_TEXT(waudio_local::IsValidGroup(group), "volumeGroup >= 0 && volumeGroup < WAUDIO_MAX_VOLUME_GROUPS");
    return waudio_local::IsValidGroup(group) ? GetState().mGroupScale[group] : 0.0f;
}

void WAudio::SetListener(const float* position, const float* up, const float* at, const float* velocity)
{
    if (GetState().mDisabled || !position || !up || !at)
        return;
    // position[2] is never read, so two floats are enough here, while up, at and velocity need
    // three.
    alListener3f(AL_POSITION, position[0], position[1], 0.0f);
    if (velocity)
        alListenerfv(AL_VELOCITY, velocity);
    // OpenAL wants the at vector first and up second, the reverse of this function's parameters.
    const float orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
}

WSound* WAudio::GetLastCreatedSound()
{
    return GetState().mLastCreated;
}

void WAudio::ClearLastCreatedSound()
{
    GetState().mLastCreated = nullptr;
}

int WAudio::GetSourceCount()
{
    return GetState().mDisabled ? 0 : GetState().mPoolCount;
}

int WAudio::GetActiveSoundCount()
{
    // Counts the list as it stands, whether or not audio is on.
    return static_cast<int>(GetState().mActive.size());
}
