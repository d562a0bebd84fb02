/*
 * Builds a small particle image and an event map whose two actions both draw with it. The effects
 * refer to the image by the same path constant under which it is returned, so the name cannot
 * drift apart between the two files.
 */
#include "tools/sampledata/ViewerSamples.h"

#include "corvalib/Events/WEventMapRecords.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/SpaWriter.h"

namespace
{
constexpr int16_t kViewerKeyEvent = 1005;
constexpr int kImageSide = 8;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// A magenta square: a colour neither the viewer's green nor the tube shows.
std::vector<uint8_t> SparkImage()
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kImageSide * kImageSide; ++i)
        pixels.insert(pixels.end(), {255, 0, 255, 255});
    SpaWriter image;
    image.AddSingleImageFrame(2, kImageSide, kImageSide, pixels);
    return image.Build();
}

std::vector<uint8_t> KeyEffects()
{
    // One emitter description serves both the burst and the stream. Its colours are all opaque
    // white, so the magenta comes from the image.
    EventEmitterDesc spark;
    spark.mSystemIndex = 0;
    spark.mResource = kViewerParticleImage;
    spark.mLife = 3.0f;
    spark.mSize = 0.5f;
    for (uint32_t& colour : spark.mColours)
        colour = kOpaqueWhite;
    const float boxMin[3] = {-1.5f, -1.5f, -1.5f};
    const float boxMax[3] = {1.5f, 1.5f, 1.5f};

    WEventStreamSetup rising;
    // Minimum and maximum are equal, so the speed along the third axis has no random spread.
    rising.mVelocityMin[2] = 1.0f;
    rising.mVelocityMax[2] = 1.0f;
    rising.mRate = 10.0f;
    rising.mLife = 1.0f;

    EventMapDesc map;
    map.mEvent = kViewerKeyEvent;
    map.Add(WEventActionKind::ParticleBurst, EventMapSetWriter::ParticleBurst(spark, 40, boxMin, boxMax));
    map.Add(WEventActionKind::StreamEmitter, EventMapSetWriter::StreamEmitter(spark, rising));
    EventMapSetWriter writer;
    writer.AddMap(map);
    return writer.Build();
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> ViewerEffectFiles()
{
    return {{kViewerParticleImage, SparkImage()}, {kViewerMapSet, KeyEffects()}};
}
