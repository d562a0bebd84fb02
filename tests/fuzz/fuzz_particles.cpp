// The particle systems a saved game object carries: any bytes after the first as the stream
// WGameObject::ReadParticleSystems reads (records, each with its system's index and its stream
// emitters), with one registered system; a first byte of 0 reads the bytes as one record's
// emitters alone (WParticleSystem::ReadEmitters).
//
// Emitters read must write back and read again to the same bytes, and a few frames of them
// must run (spawning, moving and ageing their particles). Objects' records are read twice
// (their handles are new at every read, so their bytes are not compared).

#include "corvalib/Particles/WParticleSystem.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace
{
constexpr int kHandle = 10000;

std::vector<uint8_t> Bytes(const WDataStream& stream)
{
    if (stream.HasFailed())
        __builtin_trap();
    const std::span<const uint8_t> bytes = stream.GetBytes();
    return {bytes.begin(), bytes.end()};
}

// Each update spawns at most 1,000 particles an emitter: a few emitters keep runs short.
void RunFrames(WParticleSystem& system)
{
    if (system.GetEmitterCount() > 4)
        return;
    gFrameDeltaSeconds = 0.05f;
    for (int frame = 0; frame < 3; ++frame)
        system.Update();
}

void ReadEmitters(std::span<const uint8_t> data)
{
    WDataStream stream(data);
    WParticleSystem system;
    if (!system.ReadEmitters(stream, kHandle))
        return;
    WDataStream written;
    system.WriteEmitters(written, kHandle);
    const std::vector<uint8_t> first = Bytes(written);
    WParticleSystem again;
    WDataStream reader(first);
    WDataStream rewritten;
    if (!again.ReadEmitters(reader, kHandle) || reader.GetRemaining() != 0)
        __builtin_trap();
    again.WriteEmitters(rewritten, kHandle);
    if (Bytes(rewritten) != first)
        __builtin_trap();
    system.Update();
    RunFrames(system);
}

void ReadObject(std::span<const uint8_t> data)
{
    WParticleSystem system;
    WGameObject object(false);
    WDataStream stream(data);
    if (!object.ReadParticleSystems(stream))
        return;
    WDataStream written;
    object.WriteParticleSystems(written);
    const std::vector<uint8_t> first = Bytes(written);
    WGameObject again(false);
    WDataStream reader(first);
    again.ReadParticleSystems(reader);
    system.Update();
    RunFrames(system);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] == 0)
        ReadEmitters(rest);
    else
        ReadObject(rest);
    return 0;
}
