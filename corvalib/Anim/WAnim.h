#pragma once
// Keyframe animations: a set of named channels, each yielding one value (three floats, or a
// rotation quaternion w, x, y, z) at any time in seconds. The mixer (WAnimSet) evaluates them and
// binds their channels to streams or skeleton bones. Main thread only.

#include <cstdint>

// Channel and stream names are shorter than this (terminator included).
constexpr int WAM_STR_LEN = 32;
constexpr int16_t WAM_CUR_VERSION = 3;

// Value kinds of a channel, a value and a stream slot.
constexpr int16_t WANIM_TYPE_VECTOR = 1;   // three floats, linear
constexpr int16_t WANIM_TYPE_POSITION = 2; // three floats, linear; a bone's position
constexpr int16_t WANIM_TYPE_ROTATION = 3; // quaternion (w, x, y, z), slerped; a bone's rotation

// The .wam file header as stored (offsets in the comments).
struct WAMHeader
{
    int16_t version;        // 0: WAM_CUR_VERSION
    int16_t numChannels;    // 2
    uint8_t unused0[8];     // 4: not read (the word at 8 is written 0 by CreateFromPointList)
    float length;           // 12: seconds
    uint8_t unused1[32];    // 16: not read
};
static_assert(sizeof(WAMHeader) == 48, ".wam header is 48 bytes");

// One channel as stored, numChannels of them from offset 48.
struct WAMChannel
{
    int16_t boneNum;        // 0: skeleton bone the channel drives
    int16_t type;           // 2: WANIM_TYPE_*
    uint32_t keyOffset;     // 4: first key, from the start of the file
    int16_t len;            // 8: number of keys, at least 1
    int16_t unused;         // 10: not read (-1 from CreateFromPointList)
    char name[WAM_STR_LEN]; // 12: NUL-terminated
};
static_assert(sizeof(WAMChannel) == 44, ".wam channel is 44 bytes");

// Key sizes: time (f32), 4 bytes not read, then three floats, or four for a rotation.
constexpr int kWamVectorKeySize = 20;
constexpr int kWamRotationKeySize = 24;

// One evaluated channel. Types 1 and 2 leave value[3] unwritten.
struct WAnimValue
{
    int16_t type = 0;
    float value[4] = {};
};

class WAnim
{
public:
    WAnim() = default;
    WAnim(const WAnim&) = delete;
    WAnim& operator=(const WAnim&) = delete;
    virtual ~WAnim() = default;

    virtual int GetChannelCount() const = 0;
    // The name inside GetChannel (index), or null; an index out of range logs and gives null.
    virtual const char* GetChannelName(int index) const;
    // The channel record; the index is not checked.
    virtual const WAMChannel* GetChannel(int index) const = 0;
    // Fills values[0 .. n) in channel order, n = min(channel count, *ioCount), and sets *ioCount
    // to n. A capacity below the channel count is logged; nothing past it is written.
    virtual void Evaluate(float time, WAnimValue* values, int* ioCount) const = 0;
    // Seconds.
    virtual float GetLength() const = 0;
    // Told by the mixer whether the animation plays looping.
    virtual void SetLoop(bool loop);
};
