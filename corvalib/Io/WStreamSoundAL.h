#pragma once
// A sound that streams an Ogg Vorbis file through the kStreamBufferCount AL buffers of a music
// record (WSoundBuffer.h): the buffers are filled with kStreamChunkBytes of samples each and
// queued on a pool source; every Service refills the ones the source has played. The samples
// are 16-bit, as the decoder gives them.
//
// The end of the data is not the end of the sound: the buffers already queued play out, and
// only then does Service report the end (so a track is heard to its last sample). A stream
// plays its file once; the loop flag does not repeat it. Main thread only.

#include "corvalib/Io/WOggStream.h"
#include "corvalib/Io/WSoundAL.h"

#include <cstdint>
#include <vector>

class WStreamSoundAL : public WSoundAL
{
public:
    // Opens the file (missing-file reports off); a file that does not open makes a stream that
    // stays silent.
    WStreamSoundAL(WSoundBuffer* buffer, const char* fileName);
    // Stops, unqueues every buffer and closes the file.
    ~WStreamSoundAL() override;

    // Starts the stream when it is not playing.
    void Play() override;
    void Stop() override;
    // Refills and requeues the buffers the source has played. False when the sound has no
    // source, and once the data has ended and the queued samples have all played.
    bool Service() override;

    // Fills the queue and starts the source; true when already playing. False when the file is
    // not open, holds no samples, or no pool source can be had.
    virtual bool StartStream();
    // Decodes up to the frames kStreamChunkBytes of 16-bit samples hold into the AL buffer;
    // false (nothing uploaded) at the end of the data.
    virtual bool FillBuffer(uint32_t bufferName);
    virtual void UnqueueAll();

    bool IsOpen() const { return mOgg.IsOpen(); }
    int GetChannels() const { return mOgg.GetChannels(); }
    int32_t GetRate() const { return mOgg.GetRate(); }

protected:
    bool SourceLoops() const override;

private:
    WOggStream mOgg;
    std::vector<char> mChunk;    // decode space: one buffer's 16-bit samples
    bool mDataEnded = false;     // the decoder has no more samples
    bool mStopRequested = false; // stopped by Stop: not restarted after the queue runs dry
};
