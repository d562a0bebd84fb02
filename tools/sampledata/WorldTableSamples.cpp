/*
 * Builds the terrain table with its textures, two border images and the sky table, and returns
 * them as pairs of path and bytes. One loop makes each terrain record together with its texture,
 * using a single name and a single colour for both, so the mini-map colour matches the ground.
 * With 89 textures, the terrain table, two borders and the sky table, the result holds 93 files.
 */
#include "tools/sampledata/WorldTableSamples.h"

#include "tools/writers/SkyboxTableWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TerrainTableWriter.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr int kTerrainRecords = 89;
constexpr int kFactions = 7;
constexpr int16_t kImageSide = 8;
constexpr int16_t kRgba = 2;

// An image file of one kImageSide-square RGBA frame.
std::vector<uint8_t> SquareImage(const std::vector<uint8_t>& pixels)
{
    SpaWriter spa;
    spa.AddSingleImageFrame(kRgba, kImageSide, kImageSide, pixels);
    return spa.Build();
}

std::vector<uint8_t> FlatImage(uint32_t rgb, uint8_t alpha)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kImageSide * kImageSide; ++i)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                     static_cast<uint8_t>(rgb), alpha});
    return SquareImage(pixels);
}

// A border decal: a white line across the middle, clear elsewhere. The decals clamp their
// texture, so a clear edge keeps the line from spreading over the cells around it.
std::vector<uint8_t> BorderLineImage(bool alongX)
{
    // An even side has no single middle pixel, so the line is two pixels thick: 3 and 4 of 0 to 7.
    constexpr int kLineFirst = kImageSide / 2 - 1;
    constexpr int kLineLast = kImageSide / 2;
    std::vector<uint8_t> pixels;
    for (int row = 0; row < kImageSide; ++row)
        for (int column = 0; column < kImageSide; ++column)
        {
            // A line along x keeps its row fixed, so the row is tested; otherwise the column is.
            // Clear pixels stay white and differ in alpha alone, which keeps dark fringes away
            // when the texture is filtered.
            const int across = alongX ? row : column;
            const bool line = across >= kLineFirst && across <= kLineLast;
            pixels.insert(pixels.end(), {255, 255, 255, static_cast<uint8_t>(line ? 255 : 0)});
        }
    return SquareImage(pixels);
}

std::string TerrainName(int index)
{
    return "sample_ground_" + std::to_string(index);
}
} // namespace

// Packs the three channels with red highest. Index 5 gives red 275 & 0xFF = 19, green 465 & 0xFF =
// 209 and blue 40, which is 0x13D128.
uint32_t SampleTerrainColour(int index)
{
    // Blue alone differs for every record; red and green only keep neighbours apart.
    const uint32_t red = static_cast<uint32_t>(40 + 47 * index) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(20 + 89 * index) & 0xFF;
    // Blue is not masked, so it has to stay below 256. The last record, 88, gives 206; from index
    // 113 on it would spill into green and colours could repeat.
    const uint32_t blue = static_cast<uint32_t>(index) * 2 + 30;
    return red << 16 | green << 8 | blue;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> WorldTableFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    TerrainTableWriter terrain;
    for (int i = 0; i < kTerrainRecords; ++i)
    {
        const uint32_t colour = SampleTerrainColour(i);
        TerrainWriterRecord record;
        record.mName = TerrainName(i);
        record.mUScale = 4.0f;
        record.mVScale = 4.0f;
        // Red, green and blue go into elements 1 to 3; element 0 keeps the record's default.
        record.mMiniMapColour[1] = static_cast<uint8_t>(colour >> 16);
        record.mMiniMapColour[2] = static_cast<uint8_t>(colour >> 8);
        record.mMiniMapColour[3] = static_cast<uint8_t>(colour);
        terrain.mRecords.push_back(record);
        files.emplace_back("terrain/textures/" + record.mName + ".spa", FlatImage(colour, 255));
    }
    files.emplace_back("terrain/terrain.slb", terrain.Build());
    files.emplace_back("terrain/textures/territory_horiz.spa", BorderLineImage(true));
    files.emplace_back("terrain/textures/territory_vert.spa", BorderLineImage(false));

    SkyboxTableWriter sky;
    for (int faction = 0; faction < kFactions; ++faction)
    {
        SkyboxWriterEntry entry;
        entry.mModelName = "models/sphere.glb";
        entry.mModelScale = 1000.0f;
        // The shade runs from 60 for faction 0 to 210 for faction 6, so each faction's fog
        // differs. An index above 7 would pass 255 and wrap.
        const uint8_t shade = static_cast<uint8_t>(60 + 25 * faction);
        const uint8_t fog[4] = {255, shade, static_cast<uint8_t>(255 - shade), 160};
        std::copy(std::begin(fog), std::end(fog), entry.mFogColour);
        entry.mFogStartFactor = 0.6f;
        entry.mFogEndFactor = 1.0f;
        SkyboxWriterLight sun;
        // The direction is close to unit length: 0.16 + 0.09 + 0.757 is about 1.007.
        sun.mDirection[0] = -0.4f;
        sun.mDirection[1] = 0.3f;
        sun.mDirection[2] = -0.87f;
        entry.mLights.push_back(sun);
        sky.mEntries.push_back(entry);
    }
    files.emplace_back("general/skybox.slb", sky.Build());
    return files;
}
