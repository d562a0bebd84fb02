// The .wam reader: any bytes as an animation file. An animation that is taken is evaluated at
// times around its keys, alone and through a mixer of its own streams.

#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WAnimSet.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.wam", data, size))
        return 0;

    auto* anim = new WAnimFromWAM();
    if (!anim->LoadFile("fuzz.wam"))
    {
        if (anim->IsLoaded())
            __builtin_trap();
        delete anim;
        return 0;
    }
    const int count = anim->GetChannelCount();
    std::vector<WAnimValue> values(static_cast<size_t>(count) + 1);
    for (float time : {-1.0f, 0.0f, 0.5f, anim->GetLength(), 1e9f})
    {
        int capacity = count;
        anim->Evaluate(time, values.data(), &capacity);
        if (capacity != count)
            __builtin_trap();
        capacity = count / 2;
        anim->Evaluate(time, values.data(), &capacity); // a short capacity
        if (capacity != count / 2)
            __builtin_trap();
    }
    for (int i = 0; i < count; ++i)
        FuzzTouchText(anim->GetChannelName(i));

    WAnimSet set;
    if (set.AddAnimation(anim, 0.0f) < 0)
    {
        delete anim;
        return 0;
    }
    set.Update(0.25f);
    float value[4];
    for (int s = 0; s < set.GetStreamCount(); ++s)
        for (int slot = -1; slot <= ANIMSTREAM_MAX_CHANNELS; ++slot)
            set.GetStreamQuat(value, s, slot);
    return 0;
}
