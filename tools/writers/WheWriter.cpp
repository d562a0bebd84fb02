/*
 * Stores bones and writes them as fixed-size records behind a header, in the order they were
 * added. The version given to the constructor decides the record size and which of a bone's fields
 * are written.
 */
#include "tools/writers/WheWriter.h"

#include "tools/writers/WriterFiles.h"

#include <cstring>

WheWriter::WheWriter(int16_t version)
    : mVersion(version)
{
}

void WheWriter::AddBone(const Bone& bone)
{
    mBones.push_back(bone);
    // At 31 characters the name leaves a closing zero in its 32 bytes, and the copy in Build
    // cannot run into the parent number at byte 32.
    mBones.back().name = bone.name.substr(0, 31);
}

void WheWriter::SetBoneCountField(int16_t count)
{
    mCountField = count;
}

std::vector<uint8_t> WheWriter::Build() const
{
    const std::size_t recordSize = mVersion == 2 ? kWheBoneSizeV2 : kWheBoneSizeV3;
    std::vector<uint8_t> out(kWheHeaderSize + mBones.size() * recordSize, 0);
    // Any count of 0 or more replaces the real one in the header only; the bones added are still
    // all written.
    const int16_t count = static_cast<int16_t>(mCountField >= 0 ? mCountField : static_cast<int>(mBones.size()));
    std::memcpy(out.data(), &mVersion, 2);
    std::memcpy(out.data() + 2, &count, 2);
    for (std::size_t i = 0; i < mBones.size(); ++i)
    {
        const Bone& bone = mBones[i];
        uint8_t* record = out.data() + kWheHeaderSize + i * recordSize;
        std::memcpy(record, bone.name.data(), bone.name.size());
        std::memcpy(record + 32, &bone.parentNum, 2);
        // Version 2 has the matrix right after the parent field, 36 + 64 = 100 bytes. Any other
        // version puts two vectors of 12 bytes before it, which gives 124.
        if (mVersion == 2)
        {
            std::memcpy(record + 36, bone.matrix, sizeof(bone.matrix));
            continue;
        }
        std::memcpy(record + 36, bone.bindOffset, sizeof(bone.bindOffset));
        std::memcpy(record + 48, bone.vector, sizeof(bone.vector));
        std::memcpy(record + 60, bone.matrix, sizeof(bone.matrix));
    }
    return out;
}

bool WheWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
