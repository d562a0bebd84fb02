/*
 * Flattens a theme, its layers and their riffs into one relocatable file. AddLayer gathers
 * descriptions in order, and Build walks them from the top down: each parent array is reserved
 * first, then its children are added and linked back by pointer. Build leaves the descriptions
 * untouched, so it can be called again after more layers are added.
 */
#include "tools/writers/MusicThemeWriter.h"

#include "corvalib/Io/WMusicTheme.h"
#include "tools/writers/SlbWriter.h"

#include <cstddef>

MusicThemeWriter::MusicThemeWriter(uint32_t id, float segmentSeconds) : mId(id), mDuration(segmentSeconds)
{
}

void MusicThemeWriter::AddLayer(const MusicLayerDesc& layer)
{
    mLayers.push_back(layer);
}

std::vector<uint8_t> MusicThemeWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(WMusicTheme));
    writer.WriteValue(root + offsetof(WMusicTheme, mId), mId);
    writer.WriteValue(root + offsetof(WMusicTheme, mDuration), mDuration);
    writer.WriteValue(root + offsetof(WMusicTheme, mLayerCount), static_cast<int32_t>(mLayers.size()));
    // Without layers the file is the root alone, with a count of 0 and its layer pointer not set.
    if (mLayers.empty())
        return writer.Finish();

    // All layers are reserved as one block before any riff or string is added, since each layer is
    // found by its index times the record size.
    const uint32_t layers = writer.AddRecord(sizeof(WMusicLayer) * mLayers.size());
    writer.SetPointer(root + offsetof(WMusicTheme, mLayers), layers);
    for (size_t l = 0; l < mLayers.size(); ++l)
    {
        const MusicLayerDesc& desc = mLayers[l];
        // This is an offset into the file, not a memory address, so it stays usable while riffs
        // and names are added to the writer.
        const uint32_t layer = layers + static_cast<uint32_t>(l * sizeof(WMusicLayer));
        writer.WriteValue(layer + offsetof(WMusicLayer, mId), desc.mId);
        writer.WriteValue(layer + offsetof(WMusicLayer, mDefaultRiff), desc.mDefaultRiff);
        writer.WriteValue(layer + offsetof(WMusicLayer, mStopMode), desc.mStopMode);
        writer.WriteValue(layer + offsetof(WMusicLayer, mMinRepeats), desc.mMinRepeats);
        writer.WriteValue(layer + offsetof(WMusicLayer, mMaxRepeats), desc.mMaxRepeats);
        writer.WriteValue(layer + offsetof(WMusicLayer, mRiffCount), static_cast<int32_t>(desc.mRiffs.size()));
        // The count of 0 is already written; the layer pointer to riffs is left unset.
        if (desc.mRiffs.empty())
            continue;
        const uint32_t riffs = writer.AddRecord(sizeof(WMusicRiff) * desc.mRiffs.size());
        writer.SetPointer(layer + offsetof(WMusicLayer, mRiffs), riffs);
        for (size_t r = 0; r < desc.mRiffs.size(); ++r)
        {
            const MusicRiffDesc& riffDesc = desc.mRiffs[r];
            const uint32_t riff = riffs + static_cast<uint32_t>(r * sizeof(WMusicRiff));
            writer.WriteValue(riff + offsetof(WMusicRiff, mValue), riffDesc.mValue);
            writer.WriteValue(riff + offsetof(WMusicRiff, mFlags), riffDesc.mFlags);
            writer.WriteValue(riff + offsetof(WMusicRiff, mWeight), riffDesc.mWeight);
            writer.WriteValue(riff + offsetof(WMusicRiff, mLength), riffDesc.mLength);
            // A riff without a sound file gets no string and no pointer.
            if (!riffDesc.mFileName.empty())
                writer.SetPointer(riff + offsetof(WMusicRiff, mFileName), writer.AddString(riffDesc.mFileName));
        }
    }
    return writer.Finish();
}
