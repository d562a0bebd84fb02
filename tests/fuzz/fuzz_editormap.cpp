// The editor's map loading: any bytes as "rip/maps/fuzz.m2b" or "rip/maps/fuzz.raw" (the first
// byte chooses) through the game's loader and the editor's rebuild of buildings, doodads,
// regions, heights and textures; whatever the editor then saves must load again.

#include "source/editor/CVeskEditor.h"
#include "source/editor/EditorMapFile.h"
#include "source/game/CDoodadManager.h"
#include "source/graphics/CBuildingDisplay.h"
#include "source/graphics/CDoodadDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/editor/EditorBuildingTypes.h"
#include "tools/writers/DoodadListWriter.h"

#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
// The editor tests' building types and three doodad types (one large).
void WriteTypes()
{
    // Both type lists go to disk first because the managers in World read them back through their
    // own Load calls.
    WriteEditorBuildingTypes();
    DoodadListWriter doodads;
    // Multi-character literals serve as the ids, so each id is one integer made from four letters.
    for (const uint32_t id : {'Tree', 'Rock', 'Bush'})
    {
        DoodadWriterType type;
        type.mId = id;
        // Only 'Rock' takes the large path: it sets mWholeCell and gets a footprint of 2, while
        // 'Tree' and 'Bush' keep 1.
        type.mWholeCell = id == 'Rock';
        type.mFootprint = id == 'Rock' ? 2 : 1;
        type.mVariants[0] = {0x3F, 0, "models/doodad.wme", ""};
        doodads.AddType(type);
    }
    doodads.Save("doodads/doodad_list.slb");
}

// Owns every object the loader and the editor reach through globals. The globals point straight at
// these members, so a World has to outlive all use of them.
struct World
{
    World()
    {
        // The order matters: files are written before they are loaded, and each global is set
        // before StartEditing runs, so the editor starts with its surroundings in place.
        WriteTypes();
        buildings.Load();
        gBuildingManager = &buildings;
        doodads.Load();
        gDoodadManager = &doodads;
        buildingDisplay.Setup();
        gBuildingDisplayLink = &buildingDisplay;
        doodadDisplay.Setup();
        gDoodadDisplayLink = &doodadDisplay;
        terrain.Flatten(127);
        gTerrain = &terrain;
        gTerrainDisp = &terrainDisplay;
        gMap = &map;
        editor.StartEditing();
    }

    CBuildingManager buildings;
    CDoodadManager doodads;
    CBuildingDisplay buildingDisplay;
    CDoodadDisplay doodadDisplay;
    WTerrain terrain;
    WTerrainDisplay terrainDisplay{6 * CVeskEditor::kLayersPerFaction};
    CMap map;
    CVeskEditor editor;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("rip/maps");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input, after LLVMFuzzerInitialize has prepared the directories, and never
    // freed since the globals point into it. Map and editor state therefore carry over from one
    // input to the next.
    static World* const world = new World();
    // The low bit of the first byte picks the format, and that byte stays in the file: 0x03 gives
    // a .raw file, 0x02 an .m2b. Empty input goes to .m2b.
    const bool raw = size > 0 && (data[0] & 1) != 0;
    const char* const file = raw ? "rip/maps/fuzz.raw" : "rip/maps/fuzz.m2b";
    if (!FuzzWriteInput(file, data, size))
        return 0;
    if (!world->editor.LoadMapFile(raw ? "fuzz.raw" : "fuzz.m2b"))
        return 0;
    // The file builder takes plain info records, so they are copied out of the editor's live
    // objects.
    std::vector<BuildingInfo> buildings;
    for (const CBuilding& building : world->editor.GetBuildings())
        buildings.push_back(building.GetInfo());
    std::vector<MapDoodad> doodads;
    for (const auto& doodad : world->editor.GetDoodads())
        doodads.push_back(doodad->GetInfo());
    std::vector<uint8_t> saved;
    std::string reason;
    // A map that loads may still be refused here, and that is no failure; only a build that
    // succeeds has to load again.
    if (!EditorBuildMapFile(*gMap, buildings, doodads, world->editor.GetRegions(), saved, reason))
        return 0;
    // A second name keeps the input file as it was. A failed write traps as well, since the check
    // after it would have nothing valid to read.
    if (!FuzzWriteInput("rip/maps/again.m2b", saved.data(), saved.size()) ||
        !gMap->CheckMapFile("rip/maps/again.m2b"))
        __builtin_trap(); // what the editor saves always loads
    return 0;
}
