#pragma once
// A loaded sound file: the OpenAL buffers that hold (or, for a stream, take turns holding) its
// samples. Made by WAudio::LoadSound, shared by name, freed by WAudio::Release. Main thread only.

#include <cstdint>

// File names are shorter than this, terminator included.
constexpr int MAX_SOUND_FILE_NAME = 256;
// AL buffers of a streamed sound, each refilled with up to kStreamChunkBytes of samples.
constexpr int kStreamBufferCount = 12;
constexpr int kStreamChunkBytes = 65536;

struct WSoundBuffer
{
    uint32_t mBufferNames[kStreamBufferCount] = {}; // the first mBufferCount are AL buffer names
    const uint32_t* mSource = nullptr; // the source name of the pool slot last bound to it; null before
    int32_t mFormat = 0;              // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16 (ALUT's for wave data)
    uint32_t mSize = 0;               // bytes of decoded data uploaded
    int32_t mFrequency = 0;           // samples per second
    uint8_t mLoop = 0;                // 1: sounds made from it loop
    uint8_t mPositional = 0;          // 1: sounds made from it are placed in the world
    uint16_t mBufferCount = 0;        // 1 for a sound, kStreamBufferCount for a stream
    char mFileName[MAX_SOUND_FILE_NAME] = {}; // as given to LoadSound

    bool IsStream() const { return mBufferCount != 1; }
};
