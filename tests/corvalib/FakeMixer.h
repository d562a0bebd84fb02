#pragma once
// A mixer whose bone and skinning matrices the test sets, over a skeleton of named bones: for
// the graphics that follow bones (meshes, models, attached graphics) without animation files.

#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"

#include <cstring>
#include <string>
#include <vector>

class FakeSkeleton : public WSkeleton
{
public:
    // Bone i is named names[i].
    void SetNames(const std::vector<std::string>& names)
    {
        mBones.assign(names.size(), WSkeletonBone());
        for (size_t i = 0; i < names.size(); ++i)
            std::strncpy(mBones[i].name, names[i].c_str(), sizeof(mBones[i].name) - 1);
    }
    int FindBone(const char* name) const override
    {
        for (size_t i = 0; i < mBones.size(); ++i)
            if (std::strcmp(mBones[i].name, name) == 0)
                return static_cast<int>(i);
        return -1;
    }
    int GetBoneCount() const override { return static_cast<int>(mBones.size()); }
    const WSkeletonBone& GetBone(int index) const override { return mBones[static_cast<size_t>(index)]; }

private:
    std::vector<WSkeletonBone> mBones;
};

// GetMatrices and GetSkinMatrices answer the same `count` matrices, identities at first.
class FakeMixer : public WAnimSet
{
public:
    explicit FakeMixer(int count, int* deletions = nullptr)
        : mMatrices(static_cast<size_t>(count) * 16, 0.0f), mCount(count), mDeletions(deletions)
    {
        for (int b = 0; b < count; ++b)
            Translate(b, 0, 0, 0);
    }
    ~FakeMixer() override
    {
        if (mDeletions)
            ++*mDeletions;
    }
    WSkeleton* GetSkeleton() const override { return const_cast<FakeSkeleton*>(&mSkeleton); }
    const float* GetMatrices() const override { return mMatrices.data(); }
    const float* GetSkinMatrices() const override { return mMatrices.data(); }
    int GetMatCount() const override { return mCount; }
    void Update(float dt) override { mAdvanced += dt; }

    // Bone b becomes a translation (rows of four, translation in elements 3, 7 and 11).
    void Translate(int bone, float x, float y, float z)
    {
        const float matrix[16] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
        std::memcpy(&mMatrices[static_cast<size_t>(bone) * 16], matrix, sizeof(matrix));
    }

    FakeSkeleton mSkeleton;
    std::vector<float> mMatrices;
    int mCount;
    float mAdvanced = 0.0f;  // seconds handed to Update

private:
    int* mDeletions;
};
