#pragma once
// Writes .wam animation files: the 48-byte header, the 44-byte channel records, then each
// channel's keys (20 bytes for types 1 and 2, 24 for rotations), little-endian. Shared by the
// tests (fixtures) and the sample-data builder.

#include "corvalib/Anim/WAnim.h"

#include <cstdint>
#include <string>
#include <vector>

class WamWriter
{
public:
    struct Key
    {
        float time = 0.0f;
        float value[4] = {}; // three floats, or a quaternion w, x, y, z for type 3
    };

    explicit WamWriter(float length, int16_t version = WAM_CUR_VERSION);

    // Returns the channel's index. The name is cut to 31 characters.
    int AddChannel(const std::string& name, int16_t type, int16_t boneNum, const std::vector<Key>& keys);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

    // Offsets, for fixtures that damage a file on purpose.
    static constexpr int kNumChannelsOffset = 2;
    static constexpr int kChannelTableOffset = 48;
    static constexpr int kChannelKeyOffsetOffset = 4; // within a channel record
    static constexpr int kChannelLenOffset = 8;
    static constexpr int kChannelNameOffset = 12;

private:
    struct Channel
    {
        std::string name;
        int16_t type;
        int16_t boneNum;
        std::vector<Key> keys;
    };

    float mLength;
    int16_t mVersion;
    std::vector<Channel> mChannels;
};
