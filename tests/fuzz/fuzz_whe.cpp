// The .whe reader: any bytes as a skeleton file. A skeleton that is taken has 0 to 128 bones,
// terminated names and parents before children; a mixer builds its matrices.

#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Anim/WSkeleton.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/WamWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Filled once by LLVMFuzzerInitialize and only read afterwards, so every input meets the same
// animation.
std::vector<uint8_t> gAnimation; // channels on bones 0, 1 and 200
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    WamWriter writer(1.0f);
    writer.AddChannel("a", WANIM_TYPE_POSITION, 0, {{0.0f, {1, 2, 3}}, {1.0f, {3, 2, 1}}});
    writer.AddChannel("b", WANIM_TYPE_ROTATION, 1, {{0.0f, {1, 0, 0, 0}}, {1.0f, {0, 1, 0, 0}}});
    // Bone 200 lies past the 128 bones a skeleton may have, so even the largest accepted one
    // leaves this channel without a bone.
    writer.AddChannel("c", WANIM_TYPE_POSITION, 200, {{0.0f, {1, 2, 3}}});
    gAnimation = writer.Build();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.whe", data, size))
        return 0;

    auto* skeleton = new WSkeleton();
    if (!skeleton->Load("fuzz.whe"))
    {
        // A refused file must leave the skeleton empty, not half filled.
        if (skeleton->GetBoneCount() != 0)
            __builtin_trap();
        delete skeleton;
        return 0;
    }
    const int count = skeleton->GetBoneCount();
    if (count < 0 || count > WSKELETON_MAX_BONES)
        __builtin_trap();
    for (int i = 0; i < count; ++i)
    {
        const WSkeletonBone& bone = skeleton->GetBone(i);
        // The terminator is proved before FindBone reads the name as a string. A parent must come
        // earlier or be -1, so bone 0 can only have -1.
        if (std::memchr(bone.name, '\0', sizeof(bone.name)) == nullptr || bone.parentNum < -1 || bone.parentNum >= i)
            __builtin_trap();
        // Names may repeat: if bones 2 and 5 share one, looking up bone 5's name may give 2, but a
        // later bone than the one asked about traps.
        if (skeleton->FindBone(bone.name) > i)
            __builtin_trap();
    }
    skeleton->ComputeInverseBind();

    WAnimSet set;
    if (!set.SetSkeleton(skeleton))
        __builtin_trap();
    set.SetSkinning(true);
    auto* anim = new WAnimFromWAM();
    anim->SetData(gAnimation.data(), static_cast<int32_t>(gAnimation.size()));
    // A negative result means the set did not take the animation, so it is still ours to delete.
    if (set.AddAnimation(anim, 0.0f) < 0)
        delete anim;
    set.Update(0.5f);
    delete skeleton;
    return 0;
}
