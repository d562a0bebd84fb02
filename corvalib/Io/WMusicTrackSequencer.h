#pragma once
// The clock and layer tables of the layered theme music (WDynamicMusic drives it): themes
// loaded from theme files (WMusicTheme.h), a segment clock, and two tables of layer slots,
// "playing" (what is heard) and "next" (what the actions prepare). At every segment boundary
// the playing table takes the next table's slots, and each active layer whose riff has lasted
// its length in segments starts its riff again (a layer that has just become active starts at
// once).
//
// Riff sounds are made when their theme loads and are deleted, with their buffers released,
// when the sequencer is destroyed. Random picks go through an injectable source (the C
// library's rand by default). Main thread only.

#include "corvalib/Io/WMusicTheme.h"
#include "corvalib/Io/WSlkImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class WSound;
struct WSoundBuffer;

class WMusicTrackSequencer
{
public:
    static constexpr int kMaxThemes = 64;

    struct LayerSlot
    {
        int32_t mLayerId = 0;
        uint32_t mRiffValue = 0;
        const WMusicRiff* mRiff = nullptr; // in the theme file
        WSound* mSound = nullptr;          // the riff's sound (null with audio off)
        bool mActive = false;
        int32_t mSegmentCount = 0;         // boundaries since the riff last started
    };

    struct LayerTable
    {
        std::array<LayerSlot, WMTS_MAX_LAYERS> mSlots;
        const WMusicTheme* mTheme = nullptr;
    };

    using RandomSource = std::function<uint32_t()>;

    WMusicTrackSequencer();
    WMusicTrackSequencer(const WMusicTrackSequencer&) = delete;
    WMusicTrackSequencer& operator=(const WMusicTrackSequencer&) = delete;
    virtual ~WMusicTrackSequencer();

    // Both tables cleared (the next table's slots marked active), clock 0; loaded themes stay.
    void Setup();
    // Loads a theme file into the first free entry of the theme list and makes it current
    // (both tables take it, every slot inactive); loads its riff sounds. The entry, or -1 when
    // the list is full or the file is missing or malformed (layers, riffs and names must lie
    // inside the file; counts within their limits), with a log line.
    int LoadThemeFile(const char* fileName);

    // Whether a slot of the playing table is active with the layer.
    bool IsThemeActive(int32_t layerId) const;

    // The clock grows by the seconds; true when it reached the current theme's segment length,
    // which is a segment boundary (see above; the clock returns to 0).
    bool AdvanceClock(float seconds);

    // Picks the layer's next riff: among those without kRiffNeverRandom, by weight; the first
    // riff when none qualifies.
    const WMusicRiff* PickRiff(const WMusicLayer& layer);

    void SetRandomSource(RandomSource source);
    uint32_t DrawRandom();

    const WMusicTheme* GetCurrentTheme() const;
    const WMusicLayer* FindLayer(int32_t layerId) const; // in the current theme
    static const WMusicRiff* FindRiff(const WMusicLayer& layer, uint32_t value);
    const LayerTable& GetPlayingTable() const { return mPlaying; }
    const LayerTable& GetNextTable() const { return mNext; }
    float GetClock() const { return mClock; }

protected:
    // Puts the riff into the layer's slot of the next table (its own, else the first inactive
    // one) and marks it active. False when the table has no room.
    bool SetNextRiff(const WMusicLayer& layer, const WMusicRiff& riff);
    // Makes the layer's slot of the next table inactive.
    void DeactivateNext(int32_t layerId);
    // Starts the riff of a playing slot; plays its sound.
    virtual void PlayRiff(const LayerSlot& slot);

private:
    struct LoadedTheme;

    WSound* FindRiffSound(const WMusicLayer& layer, const WMusicRiff& riff) const;
    bool CheckTheme(const WSlkImage& image, const char* fileName) const;

    std::array<std::unique_ptr<LoadedTheme>, kMaxThemes> mThemes;
    int16_t mCurrentTheme = -1;
    LayerTable mPlaying;
    LayerTable mNext;
    float mClock = 0.0f; // seconds since the last boundary
    RandomSource mRandom;
};
