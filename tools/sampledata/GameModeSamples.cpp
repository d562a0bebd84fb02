#include "tools/sampledata/GameModeSamples.h"

#include "corvalib/Interface/WScreenLayout.h"
#include "tools/writers/DoodadListWriter.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/sampledata/ItemLayouts.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/ViewerLightsWriter.h"

namespace
{
constexpr uint32_t kAllFactions = 0x3F;

DoodadWriterType Doodad(int32_t code, bool wholeCell, uint8_t footprint, const char* model)
{
    DoodadWriterType type;
    type.mId = static_cast<uint32_t>(code);
    type.mWholeCell = wholeCell;
    type.mFootprint = footprint;
    type.mVariants[0].mFactionMask = kAllFactions;
    type.mVariants[0].mModelFile = model;
    return type;
}

std::vector<uint8_t> DoodadList()
{
    DoodadListWriter list;
    // A rock on half cells, a crate that blocks its cell, a two-cell boulder.
    list.AddType(Doodad(WFourCC("rock"), false, 1, "doodads/rock.glb"));
    list.AddType(Doodad(WFourCC("crat"), true, 1, "doodads/crate.glb"));
    DoodadWriterType boulder = Doodad(WFourCC("bldr"), true, 2, "doodads/boulder.glb");
    // The undead show a crate in its place: the second row answers their faction bit only.
    boulder.mVariants[0].mFactionMask = kAllFactions & ~0x20u;
    boulder.mVariants[1].mFactionMask = 0x20;
    boulder.mVariants[1].mModelFile = "doodads/crate.glb";
    list.AddType(boulder);
    // The battles' treasure chest.
    list.AddType(Doodad(WFourCC("trc1"), true, 1, "doodads/chest.glb"));
    return list.Build();
}

// A resource name without an extension gives text particles.
std::vector<uint8_t> FloatiesMapSet()
{
    EventEmitterDesc text;
    text.mSystemIndex = 0;
    text.mResource = "floaty";
    text.mLife = 2.0f;
    text.mSize = 1.0f;
    for (uint32_t& colour : text.mColours)
        colour = 0xFFFFFFFF;
    EventMapDesc map;
    map.mEvent = kFloatingTextEvent;
    map.Add(WEventActionKind::SharedEmitter, EventMapSetWriter::SharedEmitter(text));
    EventMapSetWriter writer;
    writer.AddMap(map);
    return writer.Build();
}
std::vector<uint8_t> ItemList()
{
    return BuildSampleItemList();
}

// The card viewer's light: a grey ambient, a warm key light in front and a cool fill behind.
std::vector<uint8_t> ViewerLights()
{
    ViewerLightsWriter writer;
    writer.SetAmbient(96, 96, 96);
    writer.SetLight(0, {-1000.0f, -2000.0f, 2000.0f}, 255, 240, 220);
    writer.SetLight(1, {1500.0f, 1500.0f, 1000.0f}, 120, 130, 160);
    return writer.Build();
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> GameModeFiles()
{
    return {{"doodads/doodad_list.slb", DoodadList()},
            {kSampleFloatiesMapSet, FloatiesMapSet()},
            {"cards/item_list.slb", ItemList()},
            {kViewerLightsFile, ViewerLights()}};
}
