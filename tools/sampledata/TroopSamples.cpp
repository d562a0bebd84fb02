/*
 * Makes the troop files of the sample set entirely in code, with no source folder to read.
 * TroopSampleFiles gives each troop type a graphics record through Troop and a picture through
 * TroopPicture, then adds the models, flags, missiles and shadow that the small builders above it
 * produce. Records and files meet only through path strings, so both sides take them from the same
 * constants and from TroopPictureName.
 */
#include "tools/sampledata/TroopSamples.h"

#include "tools/writers/GlbWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TroopGfxWriter.h"

#include <cmath>

namespace
{
// The two model paths serve both as references in Troop's records and as file names in
// TroopSampleFiles. kSkeleton is a reference only; TroopSampleFiles adds no file for it.
constexpr const char* kDetailedModel = "characters/troop_lod0.glb";
constexpr const char* kPlainModel = "characters/troop_lod1.glb";
constexpr const char* kSkeleton = "animations/humanoid/humanoid.whe";

// A standing box on a ground-level origin; the plain level drops the head.
std::vector<uint8_t> TroopModel(bool detailed)
{
    GlbWriter writer;
    GlbWriter::Material cloth;
    cloth.diffuse[0] = 200;
    cloth.diffuse[1] = 60;
    cloth.diffuse[2] = 40;
    // The material is added before the cubes, because its index is what ties them to it.
    const auto material = static_cast<int16_t>(writer.AddMaterial(cloth));
    GlbWriter::Group body = GlbWriter::Cube("body", 20.0f, material);
    body.origin[2] = 20.0f;
    writer.AddGroup(body);
    if (detailed)
    {
        GlbWriter::Group head = GlbWriter::Cube("head", 8.0f, material);
        // 28 above the body's origin, the sum of the two sizes 20 and 8 given to Cube.
        head.origin[2] = 48.0f;
        writer.AddGroup(head);
    }
    return writer.Build();
}

// A small grey box standing in for every missile.
std::vector<uint8_t> ProjectileModel()
{
    GlbWriter writer;
    writer.AddGroup(GlbWriter::Cube("missile", 4.0f, -1));
    return writer.Build();
}

// A banner cloth: a flat box whose material "flag_swap" takes the nation's flag image.
std::vector<uint8_t> FlagModel(uint8_t red, uint8_t green, uint8_t blue)
{
    GlbWriter writer;
    GlbWriter::Material cloth;
    cloth.diffuse[0] = red;
    cloth.diffuse[1] = green;
    cloth.diffuse[2] = blue;
    cloth.texture = "flag_swap";
    const auto material = static_cast<int16_t>(writer.AddMaterial(cloth));
    GlbWriter::Group banner = GlbWriter::Cube("cloth", 30.0f, material);
    // Squeezes the cube to a tenth along y and leaves x and z as they are, which turns it into a
    // sheet. This has to happen before the group is handed to the writer.
    for (GlbWriter::Vertex& vertex : banner.vertices)
        vertex.position[1] *= 0.1f;
    writer.AddGroup(banner);
    return writer.Build();
}

// The shadow under a troop: black, opaque in the middle and fading to the rim.
std::vector<uint8_t> BlobImage()
{
    constexpr int kSide = 32;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4, 0);
    // 15.5, between the two middle pixels, so the blob is symmetric.
    const double centre = (kSide - 1) / 2.0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // Distance as a share of the radius, so 1.0 is the rim. Pixel (15, 15) has about 0.046
            // and gets alpha 190, the highest in the image; a corner has about 1.41 and gets 0.
            // Without the test for 1.0, corners would turn negative before the cast to a byte.
            const double d = std::hypot(x - centre, y - centre) / centre;
            pixels[(static_cast<size_t>(y) * kSide + x) * 4 + 3] = static_cast<uint8_t>(d >= 1.0 ? 0 : (1.0 - d) * 200.0);
        }
    SpaWriter spa;
    spa.AddSingleImageFrame(2, kSide, kSide, pixels);
    return spa.Build();
}

// The picture the screens show for a troop type, without its archive extension.
std::string TroopPictureName(uint32_t type)
{
    return "characters/icons/troop_" + std::to_string(type);
}

// A troop's picture: a standing figure on a ground of the type's own colour, so that screens
// showing two types show two pictures.
std::vector<uint8_t> TroopPicture(uint32_t type)
{
    constexpr int kSide = 64;
    const uint32_t packed = TroopPictureGround(type);
    const uint8_t ground[3] = {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                               static_cast<uint8_t>(packed)};
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // The head is a disc of radius 8 around (32, 16); the body is a block 20 wide and 32
            // high below it.
            const bool head = std::hypot(x - 32.0, y - 16.0) < 8.0;
            const bool body = x >= 22 && x < 42 && y >= 26 && y < 58;
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
            for (int c = 0; c < 3; ++c)
                pixel[c] = head || body ? static_cast<uint8_t>(ground[c] / 3) : ground[c];
            pixel[3] = 255;
        }
    SpaWriter spa;
    spa.AddSingleImageFrame(2, kSide, kSide, pixels);
    return spa.Build();
}

TroopGfxWriterType Troop(uint32_t type)
{
    TroopGfxWriterType troop;
    troop.mTypeIndex = type;
    troop.mPicture = TroopPictureName(type);
    troop.mSkeleton = kSkeleton;
    // The detailed model comes first, then the plain one.
    troop.mLodModels = {kDetailedModel, kPlainModel};
    return troop;
}
} // namespace

// Each channel is 60 plus a remainder below 160, so it stays within 60 to 219 and cannot spill
// into its neighbour when shifted. Type 1 gives 97, 131 and 173, packed as 0x6183AD. As 37 and 160
// share no factor, small type numbers less than 160 apart differ in red.
uint32_t TroopPictureGround(uint32_t type)
{
    return (60 + type * 37 % 160) << 16 | (60 + type * 71 % 160) << 8 | (60 + type * 113 % 160);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> TroopSampleFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    TroopGfxWriter troops;
    // Record and picture are added in the same step, so no type listed here can refer to a picture
    // that is missing from the result.
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 45u})
    {
        troops.AddType(Troop(type));
        pictures.emplace_back(TroopPictureName(type) + ".spa", TroopPicture(type));
    }
    // A second writer, because these types go into their own table, bossgraphics.slb.
    TroopGfxWriter bosses;
    for (uint32_t type : {100u, 101u})
    {
        bosses.AddType(Troop(type));
        pictures.emplace_back(TroopPictureName(type) + ".spa", TroopPicture(type));
    }
    SlbWriter projectileValues;
    projectileValues.AddRecord(4);
    // The tables are built here, so every AddType call has to come before this list.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"characters/chargraphics.slb", troops.Build()},
        {"characters/bossgraphics.slb", bosses.Build()},
        {kDetailedModel, TroopModel(true)},
        {kPlainModel, TroopModel(false)},
        {"general/ProjectileValues.slb", projectileValues.Finish()},
        {"characters/blob.spa", BlobImage()},
        {"flags/flag.glb", FlagModel(200, 200, 200)},
    };
    const struct
    {
        const char* mFile;
        uint8_t mRgb[3];
    } flags[] = {
        {"flags/factions/light/lightflag.glb", {240, 230, 160}}, {"flags/factions/nature/natureflag.glb", {60, 160, 60}},
        {"flags/factions/magic/magicflag.glb", {120, 60, 200}},  {"flags/factions/war/warflag.glb", {190, 40, 40}},
        {"flags/factions/machines/machinesflag.glb", {150, 150, 160}},
        {"flags/factions/undead/undeadflag.glb", {60, 60, 70}},
    };
    for (const auto& flag : flags)
        files.emplace_back(flag.mFile, FlagModel(flag.mRgb[0], flag.mRgb[1], flag.mRgb[2]));
    for (const char* name : {"arrow", "spear_b_02", "giantspear", "bottle_02", "rock_01", "rock_fire_01", "arrow_big",
                             "rocket"})
        files.emplace_back(std::string("characters/weapons/") + name + ".glb", ProjectileModel());
    // The pictures were gathered while the tables were filled, before `files` existed, and join it
    // last.
    files.insert(files.end(), pictures.begin(), pictures.end());
    return files;
}
