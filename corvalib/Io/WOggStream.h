#pragma once
// An Ogg Vorbis file opened through the virtual file system and decoded by vorbisfile
// (ov_open_callbacks with read, seek and tell over the file), so archive entries (in memory)
// and loose files (on disk) decode alike. Mono and stereo streams only. Main thread only.

#include <cstdint>
#include <memory>

class WOggStream
{
public:
    WOggStream();
    WOggStream(const WOggStream&) = delete;
    WOggStream& operator=(const WOggStream&) = delete;
    ~WOggStream();

    // Opens the file with missing-file reports off. False, with a log line naming the file,
    // when it is missing, not Ogg Vorbis, has no samples or has more than two channels.
    bool Open(const char* fileName);
    void Close();
    bool IsOpen() const;

    int GetChannels() const;        // 1 or 2 once open
    int32_t GetRate() const;        // samples per second once open
    // Sample frames of the first logical stream; -1 when unknown.
    int64_t GetFrameCount() const;

    // Decodes up to `bytes` bytes of 16-bit signed little-endian samples (channels interleaved)
    // into `out`. Decoder errors (a hole in the data) are skipped; a run of them ends the data.
    // Returns the bytes written: below `bytes` only at the end of the data.
    int32_t Read(char* out, int32_t bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// `frames` frames of decoded samples of one or two channels (pcm[channel][frame], 1.0 full
// scale) as interleaved 16-bit samples at `out` (any alignment): the values ov_read gives.
void OggSamplesToInt16(float* const* pcm, int channels, long frames, char* out);
