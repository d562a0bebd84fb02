#pragma once
// Records of a music theme file: a relocatable data file (RelPtr.h) read in place. A theme is a
// segment length and layers; each layer is a set of alternative riffs, short sounds that last a
// whole number of segments.

#include "corvalib/Io/RelPtr.h"

#include <cstdint>

// Riffs of one layer: at least 1, at most this many.
constexpr int WMTS_MAX_VARIANTS = 32;
// Layers of one theme, at most (the sequencer's layer tables have this many slots).
constexpr int WMTS_MAX_LAYERS = 16;

// Flags of a riff.
constexpr uint8_t kRiffNeverRandom = 0x01; // never picked at random
constexpr uint8_t kRiffChained = 0x02;     // the riff with value + 1 follows it

struct WMusicRiff
{
    uint32_t mValue;               // 0: identifies the riff in its layer; value + 1 follows a chained one
    uint8_t mReserved0[4];         // 4
    RelPtr<const char> mFileName;  // 8: sound file (a plain sound)
    uint8_t mFlags;                // 12: kRiff* bits
    uint8_t mReserved1;            // 13
    uint8_t mWeight;               // 14: weight of the random pick; 0 counts as 1
    uint8_t mLength;               // 15: length in segments
    uint32_t mSoundSlot;           // 16: 0 in the file; the loaded sound lives in the sequencer's table
};
static_assert(sizeof(WMusicRiff) == 20, "a riff record is 20 bytes");

struct WMusicLayer
{
    int32_t mId;                   // 0: layer id (the model viewer uses 1 to 10)
    uint32_t mDefaultRiff;         // 4: the riff value the layer starts with (no match: the first riff)
    int32_t mStopMode;             // 8: not 0: a delayed stop is queued twice
    uint8_t mReserved[4];          // 12
    uint16_t mMinRepeats;          // 16: plays of a picked riff, at least
    uint16_t mMaxRepeats;          // 18: plays of a picked riff, at most (when above the minimum)
    int32_t mRiffCount;            // 20: 1 to WMTS_MAX_VARIANTS
    RelPtr<const WMusicRiff> mRiffs; // 24
};
static_assert(sizeof(WMusicLayer) == 28, "a layer record is 28 bytes");

struct WMusicTheme
{
    uint32_t mId;                  // 0: above 0
    float mDuration;               // 4: seconds of one segment; above 0
    int32_t mLayerCount;           // 8: 0 to WMTS_MAX_LAYERS
    RelPtr<const WMusicLayer> mLayers; // 12
};
static_assert(sizeof(WMusicTheme) == 16, "a theme record is 16 bytes");
