// The emitters a saved game object carries for one attached particle system: any bytes as the
// stream WParticleSystem::ReadEmitters reads (an emitter count, then stream emitters).
//
// Whatever is read must write back and read again to the same bytes, and a few frames of the
// emitters read must run (spawning, moving and ageing their particles).

#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace
{
constexpr int kHandle = 10000;

std::vector<uint8_t> Written(const WParticleSystem& system)
{
    WDataStream stream;
    system.WriteEmitters(stream, kHandle);
    if (stream.HasFailed())
        __builtin_trap();
    const std::span<const uint8_t> bytes = stream.GetBytes();
    return {bytes.begin(), bytes.end()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WDataStream stream(std::span<const uint8_t>(data, size));
    WParticleSystem system;
    if (!system.ReadEmitters(stream, kHandle))
        return 0;

    const std::vector<uint8_t> first = Written(system);
    WParticleSystem again;
    WDataStream reader(first);
    if (!again.ReadEmitters(reader, kHandle) || reader.GetRemaining() != 0 || Written(again) != first)
        __builtin_trap();

    // Each update spawns at most 1,000 particles an emitter: a few emitters keep runs short.
    if (system.CountEmitters(kHandle) <= 4)
    {
        gFrameDeltaSeconds = 0.05f;
        for (int frame = 0; frame < 3; ++frame)
            system.Update();
    }
    return 0;
}
