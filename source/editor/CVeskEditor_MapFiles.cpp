// Saving and loading map files, and rebuilding the editor from gMap.

#include "source/editor/CEditorQuestHook.h"
#include "source/editor/QuestLoading.h"
#include "source/editor/CVeskEditor.h"
#include "source/editor/EditorMapFile.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CGameCamera.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>

namespace
{
// Moves a map between gMap, the files on disk and the editor's own lists. Saving collects the
// placed buildings, doodads and regions into one byte buffer and writes it to two paths. Loading
// checks a file, reads it into gMap, and then RebuildFromMap derives textures, heights, buildings,
// doodads and regions from it, so gMap must be filled before that call. Failures are shown through
// ShowFailure, and a file that fails the check leaves the current map in place.
constexpr uint8_t kFlatLevel = 127;

// False for a null display too, so callers need no test of their own.
bool HasLayer(const WTerrainDisplay* display, int layer)
{
    return display && layer >= 0 && layer < display->GetTextureCount();
}

} // namespace

void CVeskEditor::LimitCameraToMap() const
{
    if (!gGameCamera || !gMap)
        return;
    float low[3];
    float high[3];
    gMap->GetCameraBounds(mGameCamera, low, high);
    gGameCamera->SetBounds(low, high);
}

void CVeskEditor::ShowFailure(const char* format, const char* file) const
{
    ShowDebugMessage(format, file);
}

// A quest scenario is exported without asking for a file name; otherwise cancelling the file
// dialog ends the save before anything is written.
void CVeskEditor::SaveMap()
{
    CEditorQuestHook* hook = GetQuestHook();
    if (hook && hook->HasScenario(*this))
        hook->ExportScenario(*this);
    else if (!AskFileName(kBrowseSave))
        return;
    WriteMapFiles();
}

bool CVeskEditor::WriteMapFiles()
{
    if (!gMap)
        return false;
    std::string first;
    std::string second;
    if (!EditorMapSavePaths(mMapName, first, second))
    {
        ShowFailure("Unable to save the map: \"%s\" is not a map name.", mMapName);
        return false;
    }
    // Blocking is brought up to date first, because the file is built from gMap.
    RebuildBlocking();

    std::vector<BuildingInfo> buildings;
    for (const CBuilding& building : GetBuildings())
        buildings.push_back(building.GetInfo());
    std::vector<MapDoodad> doodads;
    for (const std::unique_ptr<CDoodad>& doodad : mDoodadList)
        doodads.push_back(doodad->GetInfo());
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!EditorBuildMapFile(*gMap, buildings, doodads, mRegions, bytes, reason))
    {
        LogMessage("Editor: map %s not saved: %s\n", first.c_str(), reason.c_str());
        ShowFailure("Unable to save map %s: it holds more objects than a map file can.", first.c_str());
        return false;
    }

    // A failed write does not stop the loop: the second path is still tried, and the result is
    // true only if both writes returned 0.
    bool saved = true;
    for (const std::string& path : {first, second})
    {
        // The folder is the path up to its last slash, widened one char to one UTF-16 unit, so
        // both paths must contain a slash and keep to ASCII.
        const std::u16string folder(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(path.rfind('/')));
        WFile::CreateDirectoryTree(folder.c_str());
        if (WFile::SaveFile(path.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()), true) != 0)
        {
            LogMessage("Editor: could not write %s\n", path.c_str());
            ShowFailure("Unable to save map file %s.", path.c_str());
            saved = false;
        }
    }
    ReplaceExtension(mMapName, "");
    return saved;
}

// With askForFile the chosen file goes through LoadMapFile, which rebuilds the editor itself;
// without it the map already in gMap is shown, as LoadQuestMap needs after reading its file.
void CVeskEditor::LoadMap(bool askForFile)
{
    if (askForFile)
    {
        if (AskFileName(kBrowseLoad))
            LoadMapFile(mMapName);
        return;
    }
    if (gMap)
        gMap->ClearCells();
    RebuildFromMap(false);
}

bool CVeskEditor::LoadMapFile(const std::string& name)
{
    std::string path;
    if (!gMap)
        return false;
    if (!EditorMapLoadPath(name, path))
    {
        ShowFailure("Unable to load the map: \"%s\" is not a map name.", name.c_str());
        return false;
    }
    if (!ReadMapFile(path))
        return false;
    // The quest belonged to the map before; saving this one writes its map files only.
    mScenarioName[0] = '\0';
    if (CEditorQuestHook* hook = GetQuestHook())
        hook->DropScenario(*this);
    RebuildFromMap(true);
    return true;
}

// Needs a non-null gMap, which both callers test. The camera limits are set again because they are
// taken from the map just read.
bool CVeskEditor::ReadMapFile(const std::string& path)
{
    // The map in hand stays when the chosen file would be refused.
    if (!gMap->CheckMapFile(path.c_str()))
    {
        ShowFailure("Unable to load map %s.", path.c_str());
        return false;
    }
    if (gTerrain)
        gTerrain->Flatten(kFlatLevel);
    gMap->LoadMap(path.c_str(), kMapMargin);
    LimitCameraToMap();
    return true;
}

bool CVeskEditor::LoadQuestMap(const std::string& mapName)
{
    if (!gMap)
        return false;
    if (!ReadMapFile(QuestRawPath(mapName)))
        return false;
    SetMapName(EditorMapNameFromListName(mapName).c_str());
    LoadMap(false);
    return true;
}

// The order matters: old objects go before RebuildCells adds buildings, and normals and vertices
// are computed only after it has set the heights.
void CVeskEditor::RebuildFromMap(bool flatten)
{
    if (!gMap)
        return;
    if (gTerrainDisplay)
    {
        gTerrainDisplay->ResetTerrainTextures(flatten);
        gTerrainDisplay->ReleaseGraphics();
        gTerrainDisplay->ShowTerritoryBorders(true);
        gTerrainDisplay->SetMapShown(true);
    }
    // The faction's sky brings the lights, the fog and the ground's far colour the view is drawn with.
    if (gSkyboxDisplay)
        gSkyboxDisplay->SetSkybox(mFaction, false);
    // Each faction has its own run of kLayersPerFaction layers. The base layer at offset 1 is
    // filled at full weight, and RebuildCells writes the stored weights from offset 2 on.
    const int baseLayer = mFaction * kLayersPerFaction + 1;
    if (HasLayer(gTerrainDisp, baseLayer))
        gTerrainDisp->FillTextureLayer(baseLayer, 1.0f);
    if (gTerrainDisplay)
        gTerrainDisplay->LoadTerrainTexture(baseLayer);

    ClearPlacedObjects();
    mRegions.clear();
    mSelectedRegion = -1;
    RebuildCells();

    for (const MapDoodad& record : gMap->GetDoodads())
    {
        auto doodad = std::make_unique<CDoodad>();
        doodad->SetInfo(record);
        if (doodad->CreateGameObject(1u << mFaction))
        {
            AddDoodadIcon(*doodad);
            mDoodadList.push_back(std::move(doodad));
        }
    }
    RebuildBlocking();
    if (gTerrain)
    {
        gTerrain->ComputeNormals();
        gTerrain->BuildVertices();
    }
    RefreshMiniMap();
    for (const std::unique_ptr<CDoodad>& doodad : mDoodadList)
        MarkOccupancy(doodad->GetInfo(), 1);
    mRegions = gMap->GetAreas();

    // RebuildCells adds each building while the cells after it still wait for their terrain
    // height, so the models are positioned again now that the whole terrain is set.
    for (CBuilding& building : GetBuildings())
    {
        const BuildingInfo& info = building.GetInfo();
        float position[3];
        GetBuildingWorldPosition(info.cellX, info.cellY, GetBuildingFootprint(info.type), position);
        if (WGameObject* model = building.GetGameObject())
            model->SetPosition(position);
    }
}

void CVeskEditor::RebuildCells()
{
    const int numTypes = gBuildingManager ? gBuildingManager->GetNumBuildingTypes() : 0;
    const int firstStored = mFaction * kLayersPerFaction + 2;
    for (int y = 0; y < gMap->GetSizeY() && y < MAX_MAP_SIZE; ++y)
    {
        for (int x = 0; x < gMap->GetSizeX() && x < MAX_MAP_SIZE; ++x)
        {
            const MapCell* stored = gMap->GetCellAt(x, y);
            gEditorHeights[x * MAX_MAP_SIZE + y] = stored->mHeight;
            // Stored heights are relative to the flat level: 0 becomes 127 and -27 becomes 100.
            if (gTerrain)
                gTerrain->SetHeight(x, y, static_cast<uint8_t>(stored->mHeight + 127));
            const int type = stored->mBuilding;
            if (type != kMapNoBuilding && type < 128 && type < numTypes)
            {
                const int n = GetBuildingFootprint(type);
                // A footprint runs from its cell toward larger x and smaller y. With n = 3 at (10,
                // 2) it covers x 10 to 12 and y 2 to 0 and stays on the grid; at y 1 it would
                // reach -1 and is skipped.
                if (x + n - 1 < MAX_MAP_SIZE && y - n + 1 >= 0 && !gMap->IsAreaBlocked(n, x, y))
                {
                    BuildingInfo info{};
                    info.type = static_cast<uint8_t>(type);
                    info.cellX = static_cast<uint8_t>(x);
                    info.cellY = static_cast<uint8_t>(y);
                    // The faction sits above the low three bits: faction 2 with stored flags 3
                    // gives 2 * 8 | 3 = 19.
                    info.flags = static_cast<uint8_t>(mFaction * 8 | (stored->mFlags & 7));
                    if (!AddToNation(info))
                        LogMessage("Error, failed to build %s.\n", BuildingTypeName(type).c_str());
                }
            }
            for (int k = 0; k < kMapTextureCount; ++k)
            {
                if (HasLayer(gTerrainDisp, firstStored + k))
                    gTerrainDisp->SetTextureWeightByte(x, y, firstStored + k, stored->mTextureWeights[k]);
            }
        }
    }
}
