/*
 * Keeps the editor's objects, regions and tool state in step with the shared gMap, terrain and
 * displays. StartEditing prepares a fresh map, and later rebuilds go through LoadMap(false), which
 * starts from what gMap holds. The HUD and mouse code leave a mode, tool, brush size and cell in
 * members, and ApplyBrush turns them into terrain changes. Cursors, placed objects and the arrow
 * are tied to the world, so StopEditing drops them before the base class tears it down. Quest
 * editing works on the HUD and is installed and removed along with it.
 */
#include "source/editor/CVeskEditor.h"

#include "source/editor/CEditorHud.h"
#include "source/editor/CEditorNewMap.h"
#include "source/editor/CEditorQuestHook.h"
#include "source/editor/CEditorQuests.h"
#include "source/editor/CFileBrowser.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/game/CDoodadManager.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMap.h"

#include "source/game/CGameCamera.h"
#include "source/game/DomainFileList.h"
#include "source/graphics/CSkyboxDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>

namespace
{
// Shared by all editor instances and not owned; RemoveQuests clears it before the object it points
// to is destroyed.
CEditorQuestHook* sQuestHook = nullptr;

constexpr float kFreeCameraMaxDistance = 350000.0f;
// The mini-map's square on the screen.
constexpr float kMiniMapLeft = 5.0f;
constexpr float kMiniMapTop = 16.0f;
constexpr float kFreeCameraNear = 250.0f;
constexpr float kFreeCameraFar = 400000.0f;
} // namespace

CVeskEditor::CVeskEditor()
{
    // The nation is bound to its record before ResetState, which already calls into the nation.
    mNation.Bind(&mNationInfo);
    ResetState();
}

CVeskEditor::~CVeskEditor()
{
    RemoveQuests();
    RemoveArrow();
    DestroyBuildingCursor();
    DestroyDoodadCursor();
    ClearPlacedObjects();
}

void CVeskEditor::SetQuestHook(CEditorQuestHook* hook)
{
    sQuestHook = hook;
}

CEditorQuestHook* CVeskEditor::GetQuestHook()
{
    return sQuestHook;
}

std::string CVeskEditor::BuildingTypeName(int type)
{
    // The question marks remain when there is no building manager; otherwise the four-character
    // code replaces them.
    char text[8] = "????";
    if (gBuildingManager)
        FourCCToString(gBuildingManager->GetTypeId(static_cast<int8_t>(type)), text);
    return text;
}

bool CVeskEditor::AskFileName(int flags)
{
    WScreenManager* manager = GetScreenManager();
    if (!manager)
        return false;
    // Leaving the mode comes before the dialog, so the editor is back in picking mode even when
    // the user cancels. The map name, by contrast, changes only on accept.
    SetMode(kEditNone);
    auto* browser = new CFileBrowser(*this, flags);
    return manager->ShowModal(CFileBrowser::kLayout, browser, kNoScreenID) == WMenuScreen::kCmdAccept;
}

void CVeskEditor::ShowNewMapDialog()
{
    WScreenManager* manager = GetScreenManager();
    if (!manager)
        return;
    // The dialog receives the addresses of these locals for its answer. They stay valid because
    // ShowModal returns the result before this method ends, and they are used only after an
    // accept.
    int32_t width = -1;
    int32_t height = -1;
    auto* dialog = new CEditorNewMap(mMapName, &width, &height);
    if (manager->ShowModal(CEditorNewMap::kLayout, dialog, kNoScreenID) == WMenuScreen::kCmdAccept)
        NewMap(width, height);
}

void CVeskEditor::NewMap(int width, int height)
{
    // When the reset fails, the method leaves before the editor's heights, regions and placed
    // objects are touched.
    if (!gMap || !gMap->Reset(width, height, kMapMargin))
        return;
    LimitCameraToMap();
    std::fill(std::begin(gEditorHeights), std::end(gEditorHeights), 0.0f);
    if (gTerrain)
        gTerrain->Flatten(127);
    if (gTerrainDisplay)
    {
        gTerrainDisplay->ResetTerrainTextures(true);
        gTerrainDisplay->ReleaseGraphics();
        gTerrainDisplay->ShowTerritoryBorders(true);
        gTerrainDisplay->SetMapShown(true);
    }
    // Each faction owns a block of 12 layers and its base layer comes first: faction 0 fills layer
    // 1, faction 2 fills layer 25. The fill is skipped if the display has too few textures.
    const int baseLayer = mFaction * kLayersPerFaction + 1;
    if (gTerrainDisp && baseLayer < gTerrainDisp->GetTextureCount())
        gTerrainDisp->FillTextureLayer(baseLayer, 1.0f);
    RefreshMiniMap();
    ForgetPicked();
    ClearPlacedObjects();
    mRegions.clear();
    mSelectedRegion = -1;
    mTerrainTools.SetTarget({gMap, gEditorHeights, gTerrain, gTerrainDisp});
    mTerrainTools.ClearDirty();
    // Every cell is new: the whole map is rebuilt on the next cycle.
    mTerrainTools.MarkAllDirty();
}

void CVeskEditor::ResetState()
{
    mMode = kEditNone;
    mSelectedType = 0;
    mDoodadPalette = false;
    mMapName[0] = '\0';
    mScenarioName[0] = '\0';
    mFaction = 0;
    mSelectedRegion = -1;
    mRegions.clear();
    // Sizes the grid as well as clearing it. ClearPlacedObjects later only overwrites the existing
    // elements, and GetOccupancy indexes without checking the size.
    mDoodadOccupancy.assign(static_cast<size_t>(kOccupancySide) * kOccupancySide, 0);
    std::fill(std::begin(gEditorHeights), std::end(gEditorHeights), 0.0f);
    mBrushSize = 7;
    mTool = 0;
    mTerrainTools.ClearDirty();
    mNation.ReleaseAll(true);
}

void CVeskEditor::SetUp()
{
    CVeskGame::SetUp();
    StartEditing();
}

void CVeskEditor::StartEditing()
{
    // Without a map nothing further is set up: no mini-map, event sets or arrow.
    if (!gMap)
    {
        LogMessage("Editor: no map to edit\n");
        return;
    }
    gMap->Reset(kNewMapSide, kNewMapSide, kMapMargin);
    if (!gMiniMap)
        gMiniMap = new CMiniMap;
    LimitCameraToMap();
    mTerrainTools.SetTarget({gMap, gEditorHeights, gTerrain, gTerrainDisp});
    mTerrainTools.ClearDirty();
    LoadMap(false);
    // The faction change and its rebuild run with no editing mode active; the earlier mode is then
    // entered again through SetMode.
    const EditorMode mode = mMode;
    SetMode(kEditNone);
    SetFaction(1);
    if (mHud)
        mHud->ShowFaction(1);
    SetMode(mode);
    // The mini-map needs its place and size before its picture is built, and the picture is built
    // after the rebuilds above so that it shows their result.
    gMiniMap->Setup(kMiniMapLeft, kMiniMapTop, kMiniMapImageSize, 1.0f, nullptr);
    RefreshMiniMap();
    LoadEventMapSets();
    CreateArrow();
}

void CVeskEditor::SetUpCamera()
{
    CVeskGame::SetUpCamera();
    CameraSettingsRecord record;
    // The settings file is read only for the free camera, and the record is used only if that read
    // succeeds. Otherwise the base class's camera stays as it is, apart from the limits applied at
    // the end.
    if (!mGameCamera && gGameCamera && LoadCameraSettings(kGameCameraFile, &record))
    {
        record.maxDistance = kFreeCameraMaxDistance;
        gGameCamera->Init(record);
        gGameCamera->SetNearFar(kFreeCameraNear, kFreeCameraFar);
        WGfxEnvironment* environment = GetWorldEnvironment();
        // Fog that is switched on keeps its colour and mode but now starts at the far clip
        // distance, 400000, and ends at 400001, so it hides nothing within view. Mode 0 is left
        // alone.
        if (environment && environment->GetFogMode() != 0)
            environment->SetFog(environment->GetFogColour(), kFreeCameraFar, kFreeCameraFar + 1.0f, 0.0f,
                                environment->GetFogMode());
    }
    LimitCameraToMap();
}

void CVeskEditor::ToggleGameCamera()
{
    // The flag must flip before the camera is activated, since SetUpCamera reads it to choose
    // between the two cameras.
    mGameCamera = !mGameCamera;
    // A new camera: the drawing, the input and the events take it.
    ActivateCamera();
    if (gSkyboxDisplay)
        gSkyboxDisplay->SetSkybox(mFaction, true);
}

void CVeskEditor::LoadEventMapSets()
{
    for (const std::string& name : ReadEventMapSetList(kMapSetList))
    {
        if (name.find("audio") == std::string::npos)
            WEventMap::LoadMapSet(name.c_str(), false);
    }
}

void CVeskEditor::CreateArrow()
{
    RemoveArrow();
    WGraphic3D* model = WGraphic3D::Create(kArrowModel, 1.0f);
    WASSERT_TEXT(model != nullptr, "graphic != NULL");
    if (!model || !gWorld)
    {
        // No game object has been given the model yet, so it is deleted here; deleting null does
        // nothing when the load failed.
        delete model;
        return;
    }
    model->SetVisible(true);
    mArrow = std::make_unique<WGameObject>();
    mArrow->SetModel(model, true);
    gWorld->AddSubObject(mArrow.get());
    // The margin is 30 cells of 1000 units, so the first interior cell begins at 30000 on both
    // axes.
    const float corner[3] = {30000.0f, 30000.0f, 200.0f};
    mArrow->SetPosition(corner);
}

void CVeskEditor::RemoveArrow()
{
    // The world was handed a raw pointer, so the arrow is taken out of it before the object is
    // destroyed.
    if (mArrow && gWorld && gWorld->HasSubObject(mArrow.get()))
        gWorld->RemoveSubObject(mArrow.get());
    mArrow.reset();
}

void CVeskEditor::TearDown()
{
    StopEditing();
    CVeskGame::TearDown();
}

void CVeskEditor::StopEditing()
{
    // The cursors and the arrow go with the world they stand in.
    DestroyBuildingCursor();
    DestroyDoodadCursor();
    RemoveArrow();
    if (gMap)
        gMap->Clear(true, true, true);
    ClearPlacedObjects();
    mRegions.clear();
    DestroyMiniMap();
}

void CVeskEditor::CreateHud()
{
    WScreenManager* manager = GetScreenManager();
    if (!manager)
        return;
    // A second call closes the old screens first, so that two HUDs are not stacked.
    if (mHud)
        manager->CloseAllScreens();
    mHud = new CEditorHud(*this);
    manager->PushScreen(CEditorHud::kLayout, mHud);
    // Keys and the map view's mouse stay with the editor; the HUD's controls take their clicks.
    mHud->SetCanBeTarget(false);
    InstallQuests();
}

void CVeskEditor::InstallQuests()
{
    // Taking out the previous quest object first also clears the hook if it still points there.
    // mHud must be set by now, as the new object is built on a reference to it.
    RemoveQuests();
    mQuests = std::make_unique<CEditorQuests>(*mHud);
    SetQuestHook(mQuests.get());
    if (WControl* slider = mQuests->GetChestSlider())
    {
        slider->SetValueMessage(CEditorQuests::kChestScrollMessage);
        // The slider's scroll message reaches the editor through ListenToMessage.
        slider->AddListener(this);
    }
}

void CVeskEditor::RemoveQuests()
{
    // Only the editor's own hook is cleared; one installed by someone else through SetQuestHook
    // stays.
    if (mQuests && GetQuestHook() == mQuests.get())
        SetQuestHook(nullptr);
    mQuests.reset();
}

void CVeskEditor::DestroyHud()
{
    // Quest editing refers to the HUD, so it goes before the screens are closed.
    RemoveQuests();
    if (WScreenManager* manager = GetScreenManager(); manager && mHud)
        manager->CloseAllScreens();
    mHud = nullptr;
}

WCommander* CVeskEditor::GetHud() const
{
    return mHud;
}

void CVeskEditor::RefreshMiniMap() const
{
    if (!gMiniMap)
        return;
    // The scene's environment is replaced with the camera: the mini-map keeps no hold on it.
    gMiniMap->SetLightSource(GetWorldEnvironment());
    gMiniMap->BuildImage(true);
    gMiniMap->SetLightSource(nullptr);
}

void CVeskEditor::ClearPlacedObjects()
{
    // The icons follow the objects' positions, which go now.
    if (gMiniMap)
        gMiniMap->ClearIcons();
    // A picked pointer may refer to a placed object about to be destroyed, so it is dropped. One
    // that refers to the cursor is kept, because the cursors survive this method.
    if (mPickedBuilding != mBuildingCursor.get())
        mPickedBuilding = nullptr;
    if (mPickedDoodad != mDoodadCursor.get())
        mPickedDoodad = nullptr;
    for (const std::unique_ptr<CDoodad>& doodad : mDoodadList)
        doodad->ReleaseGameObject();
    mDoodadList.clear();
    std::fill(mDoodadOccupancy.begin(), mDoodadOccupancy.end(), 0);
    mNation.ReleaseAll(true);
}

std::deque<CBuilding>& CVeskEditor::GetBuildings()
{
    return *mNation.GetTerritoryBuildings(true, 0);
}

void CVeskEditor::SetBrushSize(int size)
{
    // The low byte is taken before clamping, so 200 gives 96, but 256 becomes 0 and then 1, and
    // 300 gives 44.
    mBrushSize = static_cast<uint8_t>(std::clamp(size & 0xFF, 1, kMaxBrushSize));
}

void CVeskEditor::SetMouseCell(int x, int y)
{
    mMouseCell[0] = static_cast<int16_t>(x);
    mMouseCell[1] = static_cast<int16_t>(y);
}

void CVeskEditor::SetMapName(const char* name)
{
    // Longer names are cut to 255 characters plus the terminator, and null gives an empty name.
    std::snprintf(mMapName, sizeof(mMapName), "%s", name ? name : "");
}

void CVeskEditor::SetScenarioName(const char* name)
{
    std::snprintf(mScenarioName, sizeof(mScenarioName), "%s", name ? name : "");
}

uint8_t CVeskEditor::GetOccupancy(int x, int y) const
{
    // Cells outside the grid read as free, so a caller that cares about the map edge has to test
    // for it separately.
    if (x < 0 || y < 0 || x >= kOccupancySide || y >= kOccupancySide)
        return 0;
    return mDoodadOccupancy[static_cast<size_t>(x) * kOccupancySide + y];
}

void CVeskEditor::SetFaction(uint32_t factionBit)
{
    const EditorMode mode = mMode;
    // The mode is set directly, not through SetMode, so the cursors and the picked object are not
    // touched by the switch itself.
    mMode = kEditNone;
    mNationInfo.mValue16 = static_cast<decltype(mNationInfo.mValue16)>(factionBit);
    int faction = 0;
    // Counts the shifts needed to bring the bit down to 1: bit 1 gives faction 0, bit 4 gives 2
    // and bit 32 gives 5. Larger values stop at 5, and 0 gives 0.
    for (uint32_t bit = factionBit; bit > 1 && faction < 5; bit >>= 1)
        ++faction;
    mFaction = static_cast<uint8_t>(faction);
    // The rebuild starts from gMap: what was drawn since the last load goes there first.
    if (gMap)
        gMap->GetAreas() = mRegions;
    LoadMap(false);
    mMode = mode;
}

void CVeskEditor::RebuildBlocking()
{
    if (!gMap)
        return;
    for (const CBuilding& building : GetBuildings())
    {
        const BuildingInfo& info = building.GetInfo();
        const int n = GetBuildingFootprint(info.type);
        gMap->FillSquare(info.cellX, info.cellY, n, false, 1);
        const BuildingStats* stats = GetBuildingTypeStats(info.type);
        // A type with a launch height of 21 fills the square a second time with the other flag;
        // one with exactly 20 does not.
        if (stats && stats->launchHeight > 20)
            gMap->FillSquare(info.cellX, info.cellY, n, true, 1);
    }
    for (const std::unique_ptr<CDoodad>& doodad : mDoodadList)
    {
        const MapDoodad& record = doodad->GetInfo();
        const DoodadType* type = gDoodadManager ? gDoodadManager->GetType(record.mType) : nullptr;
        // Doodad positions are half cells and blocking works in whole cells, so half cell 60
        // becomes cell 30. Types that do not fill whole cells block nothing here.
        if (type && type->IsWholeCell())
            gMap->FillSquare(record.mX / 2, record.mY / 2, type->footprint, false, 1);
    }
}

void CVeskEditor::ApplyBrush(float frameSeconds)
{
    const EditorTerrainTarget target{gMap, gEditorHeights, gTerrain, gTerrainDisp};
    if (!gMap)
        return;
    // The target is passed again on each call so that the tools work on the current global map and
    // displays.
    mTerrainTools.SetTarget(target);
    const int x = mMouseCell[0];
    const int y = mMouseCell[1];
    const float radius = mBrushSize;
    if (mMode == kEditHeightBrush)
    {
        switch (mTool)
        {
        // Raising and lowering scale with time, 35 height steps a second: a frame of 0.1 s asks
        // for 3.5. Noise and smoothing use a fixed strength per call instead.
        case kToolRaise: mTerrainTools.Raise(x, y, radius, 35.0f * frameSeconds); break;
        case kToolLower: mTerrainTools.Raise(x, y, radius, -35.0f * frameSeconds); break;
        case kToolLevel: mTerrainTools.Level(x, y, radius, mPressHeight, frameSeconds); break;
        case kToolNoise: mTerrainTools.Noise(x, y, radius, 0.5f); break;
        case kToolSmooth: mTerrainTools.Smooth(x, y, radius, 0.1f); break;
        default: break;
        }
    }
    else if (mMode == kEditTextureBrush)
    {
        // Tool 255 selects layer 0, outside the faction blocks. Any other row counts from the
        // faction's base layer: row 3 of faction 2 is 3 + 24 + 1 = 28.
        const int layer = mTool == 255 ? 0 : mTool + mFaction * kLayersPerFaction + 1;
        mTerrainTools.Paint(x, y, radius * 0.9f, layer, mFaction);
    }
}

std::string CVeskEditor::TileInfoText() const
{
    // A temporary tools object lets this method stay const and leaves mTerrainTools and its
    // pending changes alone.
    CEditorTerrainTools tools({gMap, gEditorHeights, gTerrain, gTerrainDisp});
    return tools.TileInfoText(mMouseCell[0], mMouseCell[1], mFaction);
}

void CVeskEditor::AddRegionAt(int x, int y)
{
    const int16_t cx = static_cast<int16_t>(x);
    const int16_t cy = static_cast<int16_t>(y);
    // Both corners start on the same cell and the id is 0 until FinishLastRegion sets it.
    mRegions.push_back(MapArea{cx, cy, cx, cy, 0});
}

void CVeskEditor::DragLastRegion(int x, int y)
{
    if (mRegions.empty())
        return;
    mRegions.back().mX2 = static_cast<int16_t>(x);
    mRegions.back().mY2 = static_cast<int16_t>(y);
}

void CVeskEditor::FinishLastRegion(int x, int y, uint32_t code)
{
    if (mRegions.empty())
        return;
    DragLastRegion(x, y);
    MapArea& region = mRegions.back();
    // A drag may run in any direction, so each axis is sorted on its own: from (40, 50) to (35,
    // 60) becomes 35 to 40 by 50 to 60. Until then the first corner can be the larger one.
    if (region.mX1 > region.mX2)
        std::swap(region.mX1, region.mX2);
    if (region.mY1 > region.mY2)
        std::swap(region.mY1, region.mY2);
    region.mId = code;
}

void CVeskEditor::DeleteRegion(int index)
{
    if (index < 0 || index >= static_cast<int>(mRegions.size()))
        return;
    mRegions.erase(mRegions.begin() + index);
    // Erasing moves every later region down one index, so an old selection could name a different
    // region; it is cleared.
    mSelectedRegion = -1;
}
