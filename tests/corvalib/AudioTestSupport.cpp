/*
 * Runs the audio system on a loopback device whose mix a test pulls by hand, and writes and
 * decodes sound files. LoopbackAudio opens the device for its lifetime, Render pulls interleaved
 * stereo frames from it, and ChannelPeak measures one side of such frames. The writers build a
 * whole file in memory before saving it.
 */
#include "tests/corvalib/AudioTestSupport.h"

#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WAudioLoopback.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/AudioFixtureWriter.h"

#include <vorbis/vorbisfile.h>

#include <cmath>

LoopbackAudio::LoopbackAudio(int32_t rate) : mFrameDelta(gFrameDeltaSeconds)
{
    gFrameDeltaSeconds = 1.0f / 60.0f;
    // Loopback is enabled first so that Init runs with it in place; if Enable fails, Init is not
    // called and IsOpen stays false.
    mOpen = WAudioLoopback::Enable(rate) && WAudio::Init();
    for (int group = 0; group < WAUDIO_MAX_VOLUME_GROUPS; ++group)
        WAudio::SetGroupVolume(group, 100);
}

LoopbackAudio::~LoopbackAudio()
{
    WAudio::Shutdown();
    WAudioLoopback::Disable();
}

std::vector<float> LoopbackAudio::Render(int32_t frames) const
{
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    WAudioLoopback::Render(out.data(), frames);
    return out;
}

bool WriteConstantWave(const std::string& path, int16_t left, int16_t right, int32_t frames, int32_t rate)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int32_t f = 0; f < frames; ++f)
    {
        samples[2 * f] = left;
        samples[2 * f + 1] = right;
    }
    return WriteWholeFile(path, AudioFixtureWave(2, rate, samples));
}

bool WriteSineOgg(const std::string& path, int32_t frames, float frequency, int amplitude, int32_t rate, int channels)
{
    const std::vector<uint8_t> bytes =
        AudioFixtureOgg(channels, rate, AudioFixtureSine(channels, rate, frames, frequency, amplitude));
    return !bytes.empty() && WriteWholeFile(path, bytes);
}

std::vector<int16_t> DecodeOggFile(const std::string& path)
{
    std::vector<int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return samples;
    char chunk[4096];
    int section = 0;
    long got = 0;
    // ov_read returns a byte count, 0 at the end, or a negative code for bad data, which adds no
    // samples. A full chunk of 4096 bytes gives 2048 samples.
    while ((got = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section)) != 0)
    {
        if (got < 0)
            continue;
        const auto* values = reinterpret_cast<const int16_t*>(chunk);
        samples.insert(samples.end(), values, values + got / 2);
    }
    ov_clear(&file);
    return samples;
}

float ChannelPeak(std::span<const float> frames, int channel)
{
    float peak = 0.0f;
    // Channel 1 visits elements 1, 3, 5 and so on; an empty span gives 0.
    for (size_t i = static_cast<size_t>(channel); i < frames.size(); i += 2)
        peak = std::max(peak, std::fabs(frames[i]));
    return peak;
}
