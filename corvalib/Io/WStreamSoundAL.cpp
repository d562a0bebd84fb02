#include "corvalib/Io/WStreamSoundAL.h"

#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Io/WSoundBuffer.h"

#include <AL/al.h>

using waudio_local::GetState;

WStreamSoundAL::WStreamSoundAL(WSoundBuffer* buffer, const char* fileName)
{
    SetBuffer(buffer);
    mChunk.resize(kStreamChunkBytes);
    if (buffer && fileName && mOgg.Open(fileName))
    {
        buffer->mFrequency = mOgg.GetRate();
        buffer->mFormat = mOgg.GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    }
}

WStreamSoundAL::~WStreamSoundAL()
{
    if (!GetState().mDisabled && GetSourceName() != 0)
    {
        alSourceStop(GetSourceName());
        UnqueueAll();
    }
    mOgg.Close();
}

bool WStreamSoundAL::SourceLoops() const
{
    return false;
}

void WStreamSoundAL::Play()
{
    if (GetState().mDisabled)
        return;
    mStopRequested = false;
    if (IsPlaying())
        return;
    if (IsPaused())
    {
        // The queue is still in place: carry on where it was paused.
        SetVolume(mVolume);
        alSourcePlay(GetSourceName());
        return;
    }
    StartStream();
}

void WStreamSoundAL::Stop()
{
    mStopRequested = true;
    WSoundAL::Stop();
}

bool WStreamSoundAL::StartStream()
{
    if (IsPlaying())
        return true;
    if (GetState().mDisabled || !mBuffer || !mOgg.IsOpen())
        return false;
    // Buffers still queued (played or not) cannot take new data.
    if (mBound)
        UnqueueAll();

    const int count = mBuffer->mBufferCount;
    int filled = 0;
    while (filled < count && FillBuffer(mBuffer->mBufferNames[filled]))
        ++filled;
    // A track shorter than the whole ring still plays: only the buffers that took data go in.
    if (filled == 0)
        return false;

    if (!mBound)
    {
        waudio_local::SourceSlot* slot = waudio_local::GetFreeSource();
        if (slot->mSource == 0)
            return false;
        BindToSlot(slot);
    }
    const ALuint source = GetSourceName();
    alSourceQueueBuffers(source, filled, mBuffer->mBufferNames);
    SetVolume(mVolume);
    alSourcePlay(source);
    return true;
}

bool WStreamSoundAL::FillBuffer(uint32_t bufferName)
{
    if (mDataEnded || GetState().mDisabled)
        return false;
    const int32_t bytes = mOgg.Read(mChunk.data(), kStreamChunkBytes);
    if (bytes <= 0)
    {
        mDataEnded = true;
        return false;
    }
    alBufferData(bufferName, mOgg.GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, mChunk.data(), bytes,
                 mOgg.GetRate());
    return true;
}

void WStreamSoundAL::UnqueueAll()
{
    const ALuint source = GetSourceName();
    if (source == 0 || GetState().mDisabled)
        return;
    const int32_t state = GetSourceState();
    if (state == AL_PLAYING || state == AL_PAUSED)
        alSourceStop(source);
    // Clearing the buffer of a stopped source empties its whole queue.
    alSourcei(source, AL_BUFFER, 0);
}

bool WStreamSoundAL::Service()
{
    if (!mBound || !mBuffer || GetState().mDisabled)
        return false;
    // Stopped on request: the queue stays as it is until the sound plays again.
    if (mStopRequested)
        return true;

    const ALuint source = GetSourceName();
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint played = 0;
        alSourceUnqueueBuffers(source, 1, &played);
        // A buffer that took no data stays out of the queue, so nothing stale plays again.
        if (FillBuffer(played))
            alSourceQueueBuffers(source, 1, &played);
    }

    const int32_t state = GetSourceState();
    if (state == AL_PLAYING || state == AL_PAUSED)
        return true;
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
    {
        // The queue ran dry before the refill came: start again from what is queued.
        alSourcePlay(source);
        return true;
    }
    // Every queued sample has played and there is no more data.
    return !mDataEnded;
}
