#pragma once
// A bone hierarchy read from a .whe file. Layout (little-endian): a 40-byte header (s16 version
// 3 or 2 at 0, s16 bone count at 2), then the bones from offset 40: 124 bytes each in version 3
// (name, s16 parent at 32, bind offset at 36, a vector at 48, a 4x4 matrix at 60), 100 bytes in
// version 2 (name, parent, matrix at 36; both vectors zero). A parent always precedes its child.
//
// A file is refused (log line, skeleton empty) when it is short, holds more than 128 bones or a
// negative count, a parent outside -1 .. its child's index - 1, or a name without terminator.
// A version other than 2 or 3 is logged and read with the version 3 layout.

#include <cstdint>

constexpr int WSKELETON_MAX_BONES = 128;
constexpr int16_t WHE_CUR_VERSION = 3;

constexpr int kWheHeaderSize = 40;
constexpr int kWheBoneSizeV3 = 124;
constexpr int kWheBoneSizeV2 = 100;

struct WSkeletonBone
{
    char name[32] = {};         // NUL-terminated
    int16_t parentNum = -1;     // -1 for a root
    float vector[3] = {};       // from the file; not used by the engine
    float bindOffset[3] = {};   // offset from the parent in the bind pose
    float matrix[16] = {};      // row-major; the inverse bind matrix once ComputeInverseBind ran
};

class WSkeleton
{
public:
    WSkeleton() = default;
    WSkeleton(const WSkeleton&) = delete;
    WSkeleton& operator=(const WSkeleton&) = delete;
    virtual ~WSkeleton() = default;

    // Reads the file through WFile::LoadFile. False (skeleton empty) when missing or refused.
    virtual bool Load(const char* fileName);
    // Reads a whole file image; the same checks as Load.
    virtual bool LoadFromMemory(const uint8_t* data, int32_t length, const char* fileName);
    // Each bone's matrix becomes MatrixInvertRigid (B(i)), B(i) = B(parent) · T(bind offset).
    // As that routine reads the translation from elements 12 to 14 (0 here), every stored
    // inverse bind is B's transposed rotation block without translation.
    virtual void ComputeInverseBind();
    // The first bone named exactly so (case-sensitive), else -1 with a log line.
    virtual int FindBone(const char* boneName) const;
    // Unchecked.
    virtual const WSkeletonBone& GetBone(int index) const;
    // Null, with a log line, for an index out of range.
    virtual const char* GetBoneName(int index) const;
    virtual int GetBoneCount() const;

private:
    int mBoneCount = 0;
    WSkeletonBone mBones[WSKELETON_MAX_BONES];
};
