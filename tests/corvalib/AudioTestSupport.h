#pragma once
// Helpers of the audio tests: the audio system on OpenAL Soft's loopback device, rendered by
// hand between updates, and sound files written for the test.

#include "tests/kit/ScopedGlobals.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr int32_t kTestAudioRate = 44100;

// Audio on the loopback device for the life of the object, every volume group at 100 and one
// frame of 1/60 s. Shuts the audio system down and puts the volumes and frame back at the end.
class LoopbackAudio
{
public:
    explicit LoopbackAudio(int32_t rate = kTestAudioRate);
    ~LoopbackAudio();
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    bool IsOpen() const { return mOpen; }
    // `frames` stereo frames of the mix (left, right interleaved).
    std::vector<float> Render(int32_t frames) const;

private:
    ScopedGlobal<float> mFrameDelta;
    ScopedSoundGroupVolumes mVolumes; // put back after the shutdown, as members go last
    bool mOpen = false;
};

// A stereo wave file whose every frame is (left, right).
bool WriteConstantWave(const std::string& path, int16_t left, int16_t right, int32_t frames,
                       int32_t rate = kTestAudioRate);
// A stereo Ogg Vorbis file of a sine (AudioFixtureSine); false when it could not be written.
bool WriteSineOgg(const std::string& path, int32_t frames, float frequency, int amplitude,
                  int32_t rate = kTestAudioRate, int channels = 2);
// The file decoded straight through vorbisfile, as 16-bit samples.
std::vector<int16_t> DecodeOggFile(const std::string& path);

// The largest magnitude on one channel (0 left, 1 right) of interleaved stereo frames.
float ChannelPeak(std::span<const float> frames, int channel);
