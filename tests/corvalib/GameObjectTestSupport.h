#pragma once
// A model of two bones for the game object tests: "root" at the origin and "tip" 2 above it,
// posed by a one-key animation. The skeleton and the animation image outlive the model's
// mixer, which owns neither: declare the fixture before the objects that hold the model.

#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WheWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TwoBoneModel
{
public:
    TwoBoneModel()
    {
        WheWriter skeleton;
        skeleton.AddBone({"root", -1, {}, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
        WheWriter::Bone tip;
        tip.name = "tip";
        tip.parentNum = 0;
        tip.bindOffset[1] = 2.0f;
        skeleton.AddBone(tip);
        const std::vector<uint8_t> bones = skeleton.Build();
        mSkeleton = std::make_unique<WSkeleton>();
        EXPECT_TRUE(mSkeleton->LoadFromMemory(bones.data(), static_cast<int32_t>(bones.size()), "two.whe"));

        WamWriter pose(1.0f);
        pose.AddChannel("root", 2, 0, {{0.0f, {0, 0, 0}}});
        pose.AddChannel("root", 3, 0, {{0.0f, {1, 0, 0, 0}}});
        pose.AddChannel("tip", 2, 1, {{0.0f, {0, 2, 0}}});
        pose.AddChannel("tip", 3, 1, {{0.0f, {1, 0, 0, 0}}});
        mImage = pose.Build();
        auto* anim = new WAnimFromWAM();
        EXPECT_TRUE(anim->SetData(mImage.data(), static_cast<int32_t>(mImage.size())));

        auto* set = new WAnimSet();
        set->SetSkeleton(mSkeleton.get());
        set->AddAnimation(anim, 0.0f);
        mModel = new WGraphic3D();
        mModel->SetAnimation(set, true);
    }

    // The model, once; its holder owns it.
    WGraphic3D* Take() { return mModel; }

private:
    std::unique_ptr<WSkeleton> mSkeleton;
    std::vector<uint8_t> mImage;
    WGraphic3D* mModel = nullptr;
};
