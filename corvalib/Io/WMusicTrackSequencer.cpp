/*
 * Keeps layered music in step: theme files are checked and loaded, riffs are prepared in one
 * table, and the segment clock moves them into the playing table and starts those that are due.
 * LoadThemeFile has to succeed first, since AdvanceClock does nothing without a current theme. A
 * derived class can then choose with PickRiff, place the choice with SetNextRiff and let
 * AdvanceClock bring it in at the following boundary. Slots hold plain pointers into a theme's
 * file image and to its sounds, which mThemes keeps alive until destruction.
 */
#include "corvalib/Io/WMusicTrackSequencer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WSound.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// Owns what the slots point at. It lives on the heap behind a unique_ptr, so moving that pointer
// into mThemes leaves the addresses of the image and its records unchanged.
struct WMusicTrackSequencer::LoadedTheme
{
    WSlkImage mImage;
    std::vector<std::vector<WSound*>> mRiffSounds; // [layer][riff]; null where none was made
    std::vector<WSoundBuffer*> mBuffers;           // each loaded buffer once
};

WMusicTrackSequencer::WMusicTrackSequencer()
    : mRandom([] { return static_cast<uint32_t>(std::rand()); })
{
}

WMusicTrackSequencer::~WMusicTrackSequencer()
{
    for (std::unique_ptr<LoadedTheme>& theme : mThemes)
    {
        if (!theme)
            continue;
        // The sounds were created from the buffers, so they go before the buffers are released.
        // Null entries need no test, as delete ignores them.
        for (const std::vector<WSound*>& layer : theme->mRiffSounds)
            for (WSound* sound : layer)
                delete sound;
        for (WSoundBuffer* buffer : theme->mBuffers)
            WAudio::Release(buffer);
        theme.reset();
    }
}

void WMusicTrackSequencer::Setup()
{
    mPlaying = LayerTable{};
    mNext = LayerTable{};
    for (LayerSlot& slot : mNext.mSlots)
        slot.mActive = true;
    mClock = 0.0f;
}

// LoadThemeFile and the lookups index layers and riffs without further checks, so a theme has to
// pass here before anything else reads it.
bool WMusicTrackSequencer::CheckTheme(const WSlkImage& image, const char* fileName) const
{
    if (image.GetLength() < static_cast<int32_t>(sizeof(WMusicTheme)))
    {
        LogMessage("Music theme %s: too short for its header\n", fileName);
        return false;
    }
    const auto* theme = static_cast<const WMusicTheme*>(image.GetData());
    // The count is held to its range before it is used to measure the records, and the records are
    // known to fit before the loop below reads one.
    if (theme->mLayerCount < 0 || theme->mLayerCount > WMTS_MAX_LAYERS ||
        !image.HoldsRecords(theme->mLayers.Get(), theme->mLayerCount))
    {
        LogMessage("Music theme %s: %d layers (at most %d) do not fit the file\n", fileName, theme->mLayerCount,
                   WMTS_MAX_LAYERS);
        return false;
    }
    for (int32_t l = 0; l < theme->mLayerCount; ++l)
    {
        const WMusicLayer& layer = theme->mLayers[l];
        if (layer.mRiffCount < 1 || layer.mRiffCount > WMTS_MAX_VARIANTS ||
            !image.HoldsRecords(layer.mRiffs.Get(), layer.mRiffCount))
        {
            LogMessage("Music theme %s: layer %d: %d riffs (1 to %d) do not fit the file\n", fileName, layer.mId,
                       layer.mRiffCount, WMTS_MAX_VARIANTS);
            return false;
        }
        for (int32_t r = 0; r < layer.mRiffCount; ++r)
        {
            if (!image.HoldsText(layer.mRiffs[r].mFileName.Get()))
            {
                LogMessage("Music theme %s: layer %d: riff %d has no file name inside the file\n", fileName,
                           layer.mId, r);
                return false;
            }
        }
    }
    return true;
}

int WMusicTrackSequencer::LoadThemeFile(const char* fileName)
{
    int entry = -1;
    // The first free entry ends the search. Entries are emptied only by the destructor, so loading
    // the same file twice uses up two of them.
    for (int i = 0; i < kMaxThemes && entry < 0; ++i)
        if (!mThemes[i])
            entry = i;
    WASSERT_TEXT(entry >= 0, "themeNumber>=0");
    if (entry < 0)
        return -1;

    // The theme is built aside and stored only at the end; a failed load or check returns with the
    // current theme and both tables as they were.
    auto loaded = std::make_unique<LoadedTheme>();
    if (!loaded->mImage.Load(fileName, true))
    {
        LogMessage("Music theme %s could not be loaded\n", fileName ? fileName : "(null)");
        return -1;
    }
    if (!CheckTheme(loaded->mImage, fileName))
        return -1;
    const auto* theme = static_cast<const WMusicTheme*>(loaded->mImage.GetData());
    WASSERT_TEXT(theme->mDuration > 0.0f, "themeList[themeNumber]->duration > 0.0f");
    WASSERT_TEXT(theme->mId > 0, "themeList[themeNumber]->id > 0");

    loaded->mRiffSounds.resize(static_cast<size_t>(theme->mLayerCount));
    for (int32_t l = 0; l < theme->mLayerCount; ++l)
    {
        const WMusicLayer& layer = theme->mLayers[l];
        for (int32_t r = 0; r < layer.mRiffCount; ++r)
        {
            WSoundBuffer* buffer = WAudio::LoadSound(layer.mRiffs[r].mFileName.Get(), false, false, nullptr);
            WSound* sound = buffer ? WAudio::CreateSource(buffer, nullptr) : nullptr;
            if (buffer && std::find(loaded->mBuffers.begin(), loaded->mBuffers.end(), buffer) == loaded->mBuffers.end())
                loaded->mBuffers.push_back(buffer);
            if (sound)
            {
                sound->SetAutoRelease(false);
                sound->SetLoop(false);
                sound->SetVolume(100);
                sound->SetPriority(0);
            }
            // A null is stored too when the buffer or sound could not be made. This keeps index r
            // the same in the file and in the sound list, which FindRiffSound relies on, and one
            // missing sound does not fail the theme.
            loaded->mRiffSounds[l].push_back(sound);
        }
    }

    mThemes[entry] = std::move(loaded);
    mCurrentTheme = static_cast<int16_t>(entry);
    for (LayerTable* table : {&mPlaying, &mNext})
    {
        table->mTheme = theme;
        for (LayerSlot& slot : table->mSlots)
            slot.mActive = false;
    }
    return entry;
}

const WMusicTheme* WMusicTrackSequencer::GetCurrentTheme() const
{
    if (mCurrentTheme < 0 || !mThemes[mCurrentTheme])
        return nullptr;
    return static_cast<const WMusicTheme*>(mThemes[mCurrentTheme]->mImage.GetData());
}

const WMusicLayer* WMusicTrackSequencer::FindLayer(int32_t layerId) const
{
    const WMusicTheme* theme = GetCurrentTheme();
    if (!theme)
        return nullptr;
    for (int32_t l = 0; l < theme->mLayerCount; ++l)
        if (theme->mLayers[l].mId == layerId)
            return &theme->mLayers[l];
    return nullptr;
}

const WMusicRiff* WMusicTrackSequencer::FindRiff(const WMusicLayer& layer, uint32_t value)
{
    for (int32_t r = 0; r < layer.mRiffCount; ++r)
        if (layer.mRiffs[r].mValue == value)
            return &layer.mRiffs[r];
    return nullptr;
}

// Finds the sound by position: the distance of each record from the start of its array is its
// index. Both references must therefore be to the records inside the current theme's image, not to
// copies.
WSound* WMusicTrackSequencer::FindRiffSound(const WMusicLayer& layer, const WMusicRiff& riff) const
{
    const WMusicTheme* theme = GetCurrentTheme();
    if (!theme)
        return nullptr;
    const ptrdiff_t l = &layer - theme->mLayers.Get();
    const ptrdiff_t r = &riff - layer.mRiffs.Get();
    const auto& sounds = mThemes[mCurrentTheme]->mRiffSounds;
    if (l < 0 || l >= static_cast<ptrdiff_t>(sounds.size()) || r < 0 ||
        r >= static_cast<ptrdiff_t>(sounds[l].size()))
        return nullptr;
    return sounds[l][r];
}

bool WMusicTrackSequencer::IsThemeActive(int32_t layerId) const
{
    return std::any_of(mPlaying.mSlots.begin(), mPlaying.mSlots.end(),
                       [layerId](const LayerSlot& slot) { return slot.mActive && slot.mLayerId == layerId; });
}

bool WMusicTrackSequencer::AdvanceClock(float seconds)
{
    const WMusicTheme* theme = GetCurrentTheme();
    if (!theme)
        return false;
    // Time past the boundary is dropped, and one call passes one boundary at most: with a 2 second
    // segment, 1.9 + 0.3 gives 2.2, one boundary, and a clock of 0.
    mClock += seconds;
    if (!(theme->mDuration <= mClock))
        return false;

    for (size_t i = 0; i < mPlaying.mSlots.size(); ++i)
    {
        LayerSlot& playing = mPlaying.mSlots[i];
        const LayerSlot& next = mNext.mSlots[i];
        // A slot that has just taken a layer (none before, or another one) starts its riff at once.
        const bool started = !playing.mActive || playing.mLayerId != next.mLayerId;
        // Copied field by field because mSegmentCount belongs to the playing slot and has to
        // survive the copy.
        playing.mLayerId = next.mLayerId;
        playing.mRiffValue = next.mRiffValue;
        playing.mRiff = next.mRiff;
        playing.mSound = next.mSound;
        playing.mActive = next.mActive;
        ++playing.mSegmentCount;
        // A riff of length 3 starts with its count set to 0, counts 1 and 2 at the next two
        // boundaries and starts again at the third. The length is that of the riff just copied in.
        if (playing.mActive && playing.mRiff && (started || playing.mSegmentCount >= playing.mRiff->mLength))
        {
            PlayRiff(playing);
            playing.mSegmentCount = 0;
        }
    }
    mPlaying.mTheme = mNext.mTheme;
    mClock = 0.0f;
    return true;
}

// Called before the slot's segment count returns to 0 and before later slots are updated, which an
// override reading the playing table will see.
void WMusicTrackSequencer::PlayRiff(const LayerSlot& slot)
{
    if (slot.mSound)
        slot.mSound->Play();
}

const WMusicRiff* WMusicTrackSequencer::PickRiff(const WMusicLayer& layer)
{
    WASSERT_TEXT(layer.mRiffCount <= WMTS_MAX_VARIANTS, "layer->riffList.numRiffs <= WMTS_MAX_VARIANTS");
    if (layer.mRiffCount < 1)
        return nullptr;
    std::array<const WMusicRiff*, WMTS_MAX_VARIANTS> candidates{};
    std::array<uint32_t, WMTS_MAX_VARIANTS> runningTotal{};
    int count = 0;
    uint32_t total = 0;
    const int32_t riffs = std::min(layer.mRiffCount, WMTS_MAX_VARIANTS);
    for (int32_t r = 0; r < riffs; ++r)
    {
        const WMusicRiff& riff = layer.mRiffs[r];
        if (riff.mFlags & kRiffNeverRandom)
            continue;
        // Weights 0, 3 and 2 count as 1, 3 and 2, giving running totals 1, 4 and 6. A roll of 0
        // takes the first riff, 1 to 3 the second, 4 or 5 the third.
        total += std::max<uint32_t>(riff.mWeight, 1);
        candidates[count] = &riff;
        runningTotal[count] = total;
        ++count;
    }
    if (count == 0)
        return &layer.mRiffs[0];
    // A single candidate is returned without drawing, so the random source does not advance.
    if (count == 1)
        return candidates[0];
    const uint32_t roll = DrawRandom() % total;
    for (int i = 0; i < count; ++i)
        if (runningTotal[i] > roll)
            return candidates[i];
    // The last running total equals the total and the roll is below it, so the loop has already
    // returned by here.
    return candidates[count - 1];
}

void WMusicTrackSequencer::SetRandomSource(RandomSource source)
{
    // An empty function is ignored, so mRandom stays callable; calling an empty std::function
    // would throw.
    if (source)
        mRandom = std::move(source);
}

uint32_t WMusicTrackSequencer::DrawRandom()
{
    return mRandom();
}

bool WMusicTrackSequencer::SetNextRiff(const WMusicLayer& layer, const WMusicRiff& riff)
{
    LayerSlot* slot = nullptr;
    // The layer's own active slot is sought first, so that a layer does not take up two slots and
    // its riff keeps its segment count when replaced.
    for (LayerSlot& candidate : mNext.mSlots)
    {
        if (candidate.mActive && candidate.mLayerId == layer.mId)
        {
            slot = &candidate;
            break;
        }
    }
    if (!slot)
    {
        // A layer deactivated and set again may land in another slot. If that playing slot was
        // inactive or held another layer, AdvanceClock starts the riff at once.
        for (LayerSlot& candidate : mNext.mSlots)
        {
            if (!candidate.mActive)
            {
                slot = &candidate;
                break;
            }
        }
    }
    if (!slot)
    {
        LogMessage("Music: no room in the layer table for layer %d\n", layer.mId);
        return false;
    }
    slot->mLayerId = layer.mId;
    slot->mRiffValue = riff.mValue;
    slot->mRiff = &riff;
    slot->mSound = FindRiffSound(layer, riff);
    slot->mActive = true;
    return true;
}

// Takes effect when AdvanceClock copies the flag at the next boundary: the riff is then not
// started again, but a sound already begun is not stopped here.
void WMusicTrackSequencer::DeactivateNext(int32_t layerId)
{
    for (LayerSlot& slot : mNext.mSlots)
        if (slot.mLayerId == layerId)
            slot.mActive = false;
}
