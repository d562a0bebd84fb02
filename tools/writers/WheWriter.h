#pragma once
// Writes .whe skeleton files: the 40-byte header, then the bones (124 bytes each in version 3,
// 100 in version 2), little-endian. Shared by the tests and the sample-data builder.

#include "corvalib/Anim/WSkeleton.h"

#include <cstdint>
#include <string>
#include <vector>

class WheWriter
{
public:
    struct Bone
    {
        std::string name;           // cut to 31 characters
        int16_t parentNum = -1;
        float bindOffset[3] = {};   // version 3 only
        float vector[3] = {};       // version 3 only
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };

    explicit WheWriter(int16_t version = WHE_CUR_VERSION);

    void AddBone(const Bone& bone);
    // Written in the header instead of the number of bones added (for damaged fixtures).
    void SetBoneCountField(int16_t count);

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    int16_t mVersion;
    int mCountField = -1; // -1: the number of bones
    std::vector<Bone> mBones;
};
