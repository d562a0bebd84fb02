#pragma once
// Short sound files for tests and the sample data: RIFF wave files (16-bit PCM) and Ogg Vorbis
// files encoded with libvorbis. Samples are 16-bit signed, channels interleaved.

#include <cstdint>
#include <span>
#include <vector>

// A PCM wave file ("RIFF"/"WAVE", a "fmt " chunk and a "data" chunk).
std::vector<uint8_t> AudioFixtureWave(int channels, int32_t rate, std::span<const int16_t> samples);

// An Ogg Vorbis file of the samples, variable bit rate at the quality (-0.1 to 1.0). The
// encoder is seeded the same way every time, so the same input gives the same file. Empty when
// the encoder refuses the layout.
std::vector<uint8_t> AudioFixtureOgg(int channels, int32_t rate, std::span<const int16_t> samples,
                                     float quality = 0.4f);

// `frames` frames of a sine of the frequency (Hz) at the amplitude (0 to 32767), the same on
// every channel except that channel c is scaled by 1 / (c + 1), so channels tell apart.
std::vector<int16_t> AudioFixtureSine(int channels, int32_t rate, int32_t frames, float frequency, int amplitude);
