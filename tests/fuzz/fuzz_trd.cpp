// The terrain data block reader: any bytes as a .trd file, taken in place and as a copy. A block
// that is taken gives 0-86 texture and 0-8 decal materials and is never written while in place;
// one that is refused leaves the display without data. The same bytes go to the display's stream
// reader, which takes 0-86 tiling pairs without a 0.

#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDataStream.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

namespace
{
void CheckBlock(const uint8_t* data, size_t size, float flag)
{
    WTerrainDisplay display(2);
    if (display.LoadFromFile("fuzz.trd", flag) != 0)
    {
        if (display.GetData() != nullptr || display.GetMaterialCount() != 0 || display.GetDecalMaterialCount() != 0)
            __builtin_trap();
        return;
    }
    const int materials = display.GetMaterialCount();
    const int decals = display.GetDecalMaterialCount();
    if (size < sizeof(WTerrainDataHeader) || materials < 0 || materials > MAXROAMTEXTURES || decals < 0 ||
        decals > MAXROAMDECALS)
        __builtin_trap();
    display.SetMaterialColour(-1, 1, 2, 3, 4);
    display.SetMaterialImage(materials - 1, nullptr, 0, false);
    display.SetDecalImage(decals - 1, nullptr, 0, false);
    display.SetTextureCount(MAXROAMTEXTURES - materials);
    display.SetDecalCount(MAXROAMDECALS - decals);
    const bool inPlace = flag == 1.0f;
    if (inPlace && std::memcmp(display.GetData(), data, sizeof(WTerrainDataHeader)) != 0)
        __builtin_trap();
    if (display.GetMaterialCount() != MAXROAMTEXTURES - materials)
        __builtin_trap();
}

void CheckStream(const uint8_t* data, size_t size)
{
    WTerrainDisplay display(3);
    WDataStream stream(std::span<const uint8_t>(data, size));
    if (!display.ReadFromStream(stream))
    {
        if (display.GetTextureCount() != 3 || display.GetTilingU(2) != 1.0f)
            __builtin_trap();
        return;
    }
    if (display.GetTextureCount() != data[0])
        __builtin_trap();
    for (int t = 0; t < display.GetTextureCount(); ++t)
        if (display.GetTilingU(t) == 0.0f || display.GetTilingV(t) == 0.0f)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckStream(data, size);
    if (!FuzzWriteInput("fuzz.trd", data, size))
        return 0;
    CheckBlock(data, size, 1.0f);
    CheckBlock(data, size, 0.0f);
    return 0;
}
