#pragma once
// Writes music theme files (WMusicTheme.h): a theme record, its layers and their riffs, each
// riff naming its sound file.

#include <cstdint>
#include <string>
#include <vector>

struct MusicRiffDesc
{
    uint32_t mValue = 0;
    std::string mFileName;
    uint8_t mFlags = 0;       // kRiff* bits
    uint8_t mWeight = 1;
    uint8_t mLength = 1;      // segments
};

struct MusicLayerDesc
{
    int32_t mId = 1;
    uint32_t mDefaultRiff = 0;
    int32_t mStopMode = 0;
    uint16_t mMinRepeats = 1;
    uint16_t mMaxRepeats = 1;
    std::vector<MusicRiffDesc> mRiffs;
};

class MusicThemeWriter
{
public:
    MusicThemeWriter(uint32_t id, float segmentSeconds);

    void AddLayer(const MusicLayerDesc& layer);
    // The whole file.
    std::vector<uint8_t> Build() const;

private:
    uint32_t mId;
    float mDuration;
    std::vector<MusicLayerDesc> mLayers;
};
