#include "tools/sampledata/TroopSamples.h"

#include "tools/writers/GlbWriter.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TroopGfxWriter.h"

namespace
{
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
    const auto material = static_cast<int16_t>(writer.AddMaterial(cloth));
    GlbWriter::Group body = GlbWriter::Cube("body", 20.0f, material);
    body.origin[2] = 20.0f;
    writer.AddGroup(body);
    if (detailed)
    {
        GlbWriter::Group head = GlbWriter::Cube("head", 8.0f, material);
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

TroopGfxWriterType Troop(uint32_t type)
{
    TroopGfxWriterType troop;
    troop.mTypeIndex = type;
    troop.mPicture = "troop_" + std::to_string(type);
    troop.mSkeleton = kSkeleton;
    troop.mLodModels = {kDetailedModel, kPlainModel};
    return troop;
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> TroopSampleFiles()
{
    TroopGfxWriter troops;
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 45u})
        troops.AddType(Troop(type));
    TroopGfxWriter bosses;
    for (uint32_t type : {100u, 101u})
        bosses.AddType(Troop(type));
    SlbWriter projectileValues;
    projectileValues.AddRecord(4);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"characters/chargraphics.slb", troops.Build()},
        {"characters/bossgraphics.slb", bosses.Build()},
        {kDetailedModel, TroopModel(true)},
        {kPlainModel, TroopModel(false)},
        {"general/ProjectileValues.slb", projectileValues.Finish()},
    };
    for (const char* name : {"arrow", "spear_b_02", "giantspear", "bottle_02", "rock_01", "rock_fire_01", "arrow_big",
                             "rocket"})
        files.emplace_back(std::string("characters/weapons/") + name + ".glb", ProjectileModel());
    return files;
}
