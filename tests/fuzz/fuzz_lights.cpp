// The lights file reader: any bytes as a scene layer's lights file. A file that is taken gives
// the layer an environment of at most SUPPORTED_LIGHTS lights (none when it has no records);
// one that is refused leaves the layer without.

#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WSceneLayer.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.lights", data, size))
        return 0;

    WSceneLayer layer;
    const bool loaded = layer.LoadLights("fuzz.lights");
    const WGfxEnvironment* environment = layer.GetEnvironment();
    if (!loaded && environment)
        __builtin_trap();
    if (!environment)
        return 0;
    const int count = environment->GetLightCount();
    if (count < 0 || count > SUPPORTED_LIGHTS || environment->GetLight(count) != nullptr)
        __builtin_trap();
    for (int i = 0; i < count; ++i)
    {
        const WLight* light = environment->GetLight(i);
        if (!light || (light->colour & 0xFF) != 0xFF)
            __builtin_trap();
        // Directions are stored normalised (or zero, or not a number, as the file gave them).
        if (light->directional)
        {
            const float length = std::sqrt(light->position[0] * light->position[0] +
                                           light->position[1] * light->position[1] +
                                           light->position[2] * light->position[2]);
            if (std::isfinite(length) && length > 1.001f)
                __builtin_trap();
        }
    }
    return 0;
}
