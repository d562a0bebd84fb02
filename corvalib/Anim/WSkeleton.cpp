/*
 * Holds a bone hierarchy read from a .whe image. Load fetches the file, LoadFromMemory checks and
 * copies it, and the getters then serve bones by index or name. A refused image leaves a skeleton
 * with no bones. Accepted bones are stored parents first, so that one forward pass can build
 * matrices, as ComputeInverseBind does.
 */
#include "corvalib/Anim/WSkeleton.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WMatrixMath.h"

#include <cstddef>
#include <cstring>

namespace
{
int16_t ReadS16(const uint8_t* at)
{
    int16_t value = 0;
    // Copied bytewise because the field may sit at an unaligned address; the value is taken in the
    // machine's byte order.
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void ReadFloats(const uint8_t* at, float* out, int count)
{
    std::memcpy(out, at, static_cast<std::size_t>(count) * sizeof(float));
}
} // namespace

bool WSkeleton::Load(const char* fileName)
{
    const void* data = nullptr;
    int32_t length = 0;
    if (fileName == nullptr || WFile::LoadFile(fileName, &data, &length) != 0 || data == nullptr)
    {
        LogMessage("WSkeleton: can't load %s\n", fileName ? fileName : "(null)");
        mBoneCount = 0;
        return false;
    }
    const bool loaded = LoadFromMemory(static_cast<const uint8_t*>(data), length, fileName);
    WFile::FreeFile(data);
    return loaded;
}

bool WSkeleton::LoadFromMemory(const uint8_t* data, int32_t length, const char* fileName)
{
    mBoneCount = 0;
    if (data == nullptr || length < kWheHeaderSize)
    {
        LogMessage("WSkeleton: %s refused: no header\n", fileName);
        return false;
    }
    const int16_t version = ReadS16(data);
    const int16_t boneCount = ReadS16(data + 2);
    if (version == 2)
    {
        LogMessage("WARNING: Version 2 whe.  Probably has bogus backrotates.\n");
    }
    else if (version != WHE_CUR_VERSION)
    {
        WASSERT(version == WHE_CUR_VERSION || version == 2);
    }
    const int recordSize = version == 2 ? kWheBoneSizeV2 : kWheBoneSizeV3;
    // Widened to 64 bits so the product cannot overflow. Zero bones and extra bytes at the end are
    // accepted.
    if (boneCount < 0 || boneCount > WSKELETON_MAX_BONES ||
        kWheHeaderSize + int64_t{boneCount} * recordSize > length)
    {
        LogMessage("WSkeleton: %s refused: %d bones (at most %d) in %d bytes\n", fileName, boneCount,
                   WSKELETON_MAX_BONES, static_cast<int>(length));
        return false;
    }
    // Parsed into a local array so that a bad record leaves mBones as it was; the count, already
    // 0, is set only at the end.
    WSkeletonBone bones[WSKELETON_MAX_BONES];
    for (int i = 0; i < boneCount; ++i)
    {
        const uint8_t* record = data + kWheHeaderSize + static_cast<std::size_t>(i) * recordSize;
        WSkeletonBone& bone = bones[i];
        // FindBone compares with strcmp, which needs the terminator.
        if (std::memchr(record, 0, sizeof(bone.name)) == nullptr)
        {
            LogMessage("WSkeleton: %s refused: bone %d's name has no terminator\n", fileName, i);
            return false;
        }
        std::memcpy(bone.name, record, sizeof(bone.name));
        // -1 marks a root, and bone 0 can have no other value.
        bone.parentNum = ReadS16(record + 32);
        // A parent comes before its child: the matrix builders rely on it.
        if (bone.parentNum < -1 || bone.parentNum >= i)
        {
            LogMessage("WSkeleton: %s refused: bone %d has parent %d\n", fileName, i, bone.parentNum);
            return false;
        }
        // In version 2 the matrix follows the parent number at byte 36 and ends at 100. Otherwise
        // two vectors of three floats come first and it runs from 60 to 124.
        if (version == 2)
        {
            ReadFloats(record + 36, bone.matrix, 16);
        }
        else
        {
            ReadFloats(record + 36, bone.bindOffset, 3);
            ReadFloats(record + 48, bone.vector, 3);
            ReadFloats(record + 60, bone.matrix, 16);
        }
    }
    std::memcpy(mBones, bones, sizeof(bones));
    mBoneCount = boneCount;
    return true;
}

// Overwrites the loaded matrices with ones computed from the bind offsets, which are pure
// translations. A root offset of y = 1 and a child offset of y = 2 put the child's bind at y = 3,
// so its matrix moves by -3.
void WSkeleton::ComputeInverseBind()
{
    float bind[WSKELETON_MAX_BONES][16];
    for (int i = 0; i < mBoneCount; ++i)
    {
        float offset[16];
        MatrixIdentity(offset);
        offset[3] = mBones[i].bindOffset[0];
        offset[7] = mBones[i].bindOffset[1];
        offset[11] = mBones[i].bindOffset[2];
        const int parent = mBones[i].parentNum;
        if (parent >= 0)
            MatrixConcat(offset, bind[parent], bind[i]); // B(parent) · T
        else
            std::memcpy(bind[i], offset, sizeof(offset));
    }
    for (int i = 0; i < mBoneCount; ++i)
        MatrixInvertRigid(bind[i], mBones[i].matrix);
}

// The match is exact and case-sensitive; of bones with equal names the lowest index wins.
int WSkeleton::FindBone(const char* boneName) const
{
    WASSERT(boneName != nullptr);
    if (boneName == nullptr)
        return -1;
    for (int i = 0; i < mBoneCount; ++i)
    {
        if (std::strcmp(mBones[i].name, boneName) == 0)
            return i;
    }
    LogMessage("Bone %s not found", boneName);
    return -1;
}

// No range check, unlike GetBoneName: index must lie between 0 and GetBoneCount() - 1.
const WSkeletonBone& WSkeleton::GetBone(int index) const
{
    return mBones[index];
}

const char* WSkeleton::GetBoneName(int index) const
{
    if (!(index >= 0 && index < mBoneCount))
    {
        WASSERT(index >= 0 && index < mBoneCount);
        return nullptr;
    }
    return mBones[index].name;
}

int WSkeleton::GetBoneCount() const
{
    return mBoneCount;
}
