// The music theme reader: any bytes as a theme file, then every layer started, the clock run
// over a number of segment boundaries (riff picks, chains, repeats) and every layer stopped.
// Audio stays off, so riffs have no sounds and nothing needs a device.

#include "corvalib/Io/WDynamicMusic.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
volatile size_t sSink;

void CheckTable(const WMusicTrackSequencer::LayerTable& table, const WMusicTheme& theme)
{
    for (const WMusicTrackSequencer::LayerSlot& slot : table.mSlots)
    {
        if (!slot.mActive || !slot.mRiff)
            continue;
        // A slot's riff is one of the riffs of a layer of the theme.
        bool found = false;
        for (int32_t l = 0; l < theme.mLayerCount && !found; ++l)
        {
            const WMusicLayer& layer = theme.mLayers[l];
            const WMusicRiff* first = layer.mRiffs.Get();
            found = slot.mRiff >= first && slot.mRiff < first + layer.mRiffCount;
        }
        if (!found)
            __builtin_trap();
        sSink = sSink + std::strlen(slot.mRiff->mFileName.Get());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.slb", data, size))
        return 0;

    WDynamicMusic music;
    uint32_t draws = static_cast<uint32_t>(size);
    music.SetRandomSource([&draws] { return draws = draws * 1103515245u + 12345u; });
    if (!music.LoadTheme("fuzz"))
    {
        if (music.GetCurrentTheme() != nullptr)
            __builtin_trap();
        return 0;
    }
    const WMusicTheme* theme = music.GetCurrentTheme();
    if (!theme || theme->mLayerCount < 0 || theme->mLayerCount > WMTS_MAX_LAYERS)
        __builtin_trap();

    for (int32_t l = 0; l < theme->mLayerCount; ++l)
        music.StartTheme(theme->mLayers[l].mId, l % 3);
    // The segment length may be anything the file says; a step of it, or of 1 s when it is not
    // a usable number, crosses a boundary each time.
    const float step = theme->mDuration > 0.0f && theme->mDuration < 1.0e6f ? theme->mDuration : 1.0f;
    for (int boundary = 0; boundary < 24; ++boundary)
    {
        music.Update(step);
        CheckTable(music.GetPlayingTable(), *theme);
        CheckTable(music.GetNextTable(), *theme);
        if (boundary == 12)
            for (int32_t l = 0; l < theme->mLayerCount; ++l)
                music.StopTheme(theme->mLayers[l].mId, l % 2);
    }
    return 0;
}
