#pragma once
// The map editor, the third game mode: it edits the battle map held in gMap (heights, texture
// weights, buildings, doodads and named regions), saves it as two identical map files and loads
// it back, rebuilding its own state from the map (EditorMapFile.h has the layout).
//
// What the editor places lives in three places that it keeps in step: its nation's building list
// and mDoodadList (the objects shown), gMap's working cells and doodad list (what the game reads),
// and gMap's stored cells, from which a rebuild (new map, faction change) makes the buildings
// again. Cells are 1000 world units; doodad positions are half cells. Main thread only.

#include "source/editor/CEditorTerrainTools.h"
#include "source/game/CBuilding.h"
#include "source/game/CDoodad.h"
#include "source/game/CNation.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/MapRecords.h"
#include "source/sharedNetwork/NationInfo.h"

#include "corvalib/Io/WInputEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEditorQuestHook;
class CEditorQuests;
class WGameObject;
struct CARDDEF;

enum EditorMode : uint8_t
{
    kEditNone = 0,          // picking; Delete removes the picked object or the selected region
    kEditPlaceBuilding = 1, // the building cursor follows the mouse; the left button places copies
    kEditMoveBuilding = 2,  // a lifted building follows the mouse until it is dropped
    kEditPlaceDoodad = 3,
    kEditMoveDoodad = 4,
    kEditRegions = 5,       // dragging draws a region
    kEditHeightBrush = 6,
    kEditTextureBrush = 7,
    kEditCardEffect = 8,    // a press plays the selected card's effect
};

// The height tools of mode 6.
enum EditorHeightTool : int32_t
{
    kToolRaise = 0,
    kToolLower = 1,
    kToolLevel = 2,
    kToolNoise = 3,
    kToolSmooth = 4,
};

class CVeskEditor : public CVeskGame
{
public:
    static constexpr int kOccupancySide = 2 * MAX_MAP_SIZE; // half cells per side
    static constexpr int kMapMargin = 30;
    static constexpr int kNewMapSide = 40;
    static constexpr int kMaxBrushSize = 96;
    // Layers of one faction's texture set in the terrain display: base layer f · 12 + 1, the ten
    // paintable ones after it.
    static constexpr int kLayersPerFaction = 12;
    // The event a mode 8 press plays at the mouse, with the card type as its variant.
    static constexpr int16_t kCardEffectEvent = 3000;
    static constexpr int32_t kFirstCardType = 110;
    // The event mapsets the editor loads (those with "audio" in their name are left out).
    static constexpr const char* kMapSetList = "general/em_file_list.slb";
    // A marker model standing at the corner of the playable area.
    static constexpr const char* kArrowModel = "characters/weapons/arrow.glb";

    CVeskEditor();
    ~CVeskEditor() override;

    // The base's world, then StartEditing; StopEditing, then the base's tear-down.
    void SetUp() override;
    void TearDown() override;
    // The editor's own set-up on the world gMap belongs to: a new 40 × 40 map of faction 1.
    void StartEditing();
    // Drops the cursors, the map's contents and everything placed.
    void StopEditing();
    void CycleUpdate() override;
    // The base's camera; the free editor camera (the game-camera flag off) sees far: maximum
    // distance 350000, clip range 250 .. 400000, any fog pushed out past it. Then the camera is
    // kept over the map (its interior only with the flag on).
    void SetUpCamera() override;
    // Key c: between the free editor camera and the battle camera with its limits.
    void ToggleGameCamera();
    bool IsGameCamera() const { return mGameCamera; }
    void CreateHud() override;
    void DestroyHud() override;
    WCommander* GetHud() const override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    void ListenToMessage(int message, void* ioParam) override;

    // Mode switch: forgets the picked objects, makes or drops the cursors the mode needs.
    void SetMode(EditorMode mode);
    // A building or doodad type from the HUD's lists (by the palette kind): its place mode.
    void SelectPaletteEntry(int typeIndex);
    void SetDoodadPalette(bool doodads) { mDoodadPalette = doodads; }
    bool IsDoodadPalette() const { return mDoodadPalette; }
    // A button press at a screen point; true when the editor used it.
    bool OnMouseDown(int button, int x, int y);
    // The first placed building, then doodad, that the mouse ray through the screen point meets
    // becomes the picked one. False when none does.
    bool PickAt(int x, int y);
    // The brush size from the HUD's text: its number's low 8 bits, 0 → 1, above 96 → 96.
    void SetBrushFromText(const char* text);
    // The placement cursors follow the mouse cell (buildings) or half cell (doodads).
    void UpdateCursor();
    void CreateBuildingCursor(const CBuilding* source);
    void CreateDoodadCursor(const CDoodad* source);
    void DestroyBuildingCursor();
    void DestroyDoodadCursor();
    CBuilding* GetBuildingCursor() const { return mBuildingCursor.get(); }
    CDoodad* GetDoodadCursor() const { return mDoodadCursor.get(); }
    CBuilding* GetPickedBuilding() const { return mPickedBuilding; }
    CDoodad* GetPickedDoodad() const { return mPickedDoodad; }
    int GetStructureIndex() const { return mStructureIndex; }
    uint8_t GetSelectedType() const { return mSelectedType; }
    int32_t GetCardIndex() const { return mCardIndex; }
    void SetCardIndex(int32_t index) { mCardIndex = index; }
    // The HUD the mode talks to; null: none (its texts and fields are skipped). The HUD screen
    // manager owns it.
    void SetEditorHud(class CEditorHud* hud) { mHud = hud; }
    class CEditorHud* GetEditorHud() const { return mHud; }

    // Where quest editing (commands, the chest list's scroll message, the scenario export) goes;
    // null: none. Not owned. CreateHud installs the editor's own quest editing over its HUD and
    // DestroyHud takes it out again.
    static void SetQuestHook(CEditorQuestHook* hook);
    static CEditorQuestHook* GetQuestHook();

    // Runs the file browser with those flags; true when a name was chosen (it is then the map
    // name).
    bool AskFileName(int flags);
    // What the file browser is asked for.
    static constexpr int kBrowseSave = 1;
    static constexpr int kBrowseScenario = 6;
    static constexpr int kBrowseLoad = 10;

    // Map files. SaveMap asks for a name (the file browser) and writes; LoadMap asks for a file
    // when told to and loads it, or rebuilds from the map already in gMap.
    void SaveMap();
    void LoadMap(bool askForFile);
    // Writes the map under the current map name (both copies); the name keeps no extension.
    // A refused name or a failed write is shown, naming the file; false then.
    bool WriteMapFiles();
    // Loads a map by name from the maps folder and rebuilds. A missing or refused file is shown
    // and leaves the map as it was; false then.
    bool LoadMapFile(const std::string& name);
    // A quest's map: gMap reset, the ground flattened, the map's height file (QuestRawPath)
    // loaded with the margin, then everything rebuilt from it. False (shown) when the file is
    // refused.
    bool LoadQuestMap(const std::string& mapName);
    // Makes the editor's buildings, doodads, regions, heights and textures again from gMap.
    void RebuildFromMap(bool flatten);

    // Asks for a name and interior size and starts a new map on OK.
    void ShowNewMapDialog();
    // An empty map of width × height interior cells (even, 2 .. 68) with the 30-cell margins.
    void NewMap(int width, int height);

    // Takes a faction bit (1 .. 32) and repaints the map in its texture set.
    void SetFaction(uint32_t factionBit);
    // Both blocking bits again from the placed buildings and large doodads.
    void RebuildBlocking();

    // Placement. The fit tests say whether a building of `type` may stand anchored at cell
    // (x, y), and a doodad of `type` at half cell (x, y).
    bool BuildingFits(int type, int x, int y) const;
    bool DoodadFits(int type, int x, int y) const;
    // Places a building like `info` (rotation 0 becomes 4 except for type 0; a fresh id; full hit
    // points). Null when it does not fit or a building stands on the very spot.
    CBuilding* PlaceBuilding(const BuildingInfo& info);
    void RemoveBuilding(const CBuilding& building);
    // One quarter turn: rotation 1 → 2 → 3 → 4 → 5 → 2; the map's cell records follow.
    void TurnBuilding(CBuilding& building);
    // Places a doodad like `record`, of the editor's faction; null when it does not fit or its
    // object cannot be made.
    CDoodad* PlaceDoodad(const MapDoodad& record);
    void RemoveDoodad(const CDoodad& doodad);
    // One quarter turn: 4 → 1.
    void TurnDoodad(CDoodad& doodad);
    // The half cell a doodad of `type` stands on for the half cell under the mouse: large types
    // go to the even half cell at or below it.
    static void SnapDoodadCell(int type, int* ioX, int* ioY);

    // The tool of the current mode at the mouse cell for one frame of `frameSeconds`.
    void ApplyBrush(float frameSeconds);
    // The tile information box's text for the mouse cell.
    std::string TileInfoText() const;

    // Regions: a region appended at the mouse cell, its second corner dragged, and finished.
    void AddRegionAt(int x, int y);
    void DragLastRegion(int x, int y);
    void FinishLastRegion(int x, int y, uint32_t code);
    void DeleteRegion(int index);

    // State the HUD, the dialogs and the tests read and set.
    EditorMode GetMode() const { return mMode; }
    void SetModeValue(EditorMode mode) { mMode = mode; }
    int32_t GetTool() const { return mTool; }
    void SetTool(int32_t tool) { mTool = tool; }
    uint8_t GetFaction() const { return mFaction; }
    uint8_t GetBrushSize() const { return mBrushSize; }
    void SetBrushSize(int size);
    void SetMouseCell(int x, int y);
    // Where the mouse is on screen (the left-button-held flag goes when it leaves the view).
    void SetMousePoint(int x, int y) { mMousePoint[0] = x; mMousePoint[1] = y; }
    bool IsLeftButtonHeld() const { return mLeftHeld; }
    void SetPressHeight(float height) { mPressHeight = height; }
    const char* GetMapName() const { return mMapName; }
    void SetMapName(const char* name);
    // The loaded quest's file name; it names the scenario export.
    const char* GetScenarioName() const { return mScenarioName; }
    void SetScenarioName(const char* name);
    CNation& GetNation() { return mNation; }
    std::deque<CBuilding>& GetBuildings();
    const std::vector<std::unique_ptr<CDoodad>>& GetDoodads() const { return mDoodadList; }
    const std::vector<MapArea>& GetRegions() const { return mRegions; }
    int32_t GetSelectedRegion() const { return mSelectedRegion; }
    uint8_t GetOccupancy(int x, int y) const;
    CEditorTerrainTools& GetTerrainTools() { return mTerrainTools; }
    // The arrow marker's object in the world; null when its model is missing.
    const WGameObject* GetArrow() const { return mArrow.get(); }

private:
    void ResetState();
    void InstallQuests();
    // Loads a map or height file into gMap over flattened ground; a refused file is shown and
    // leaves the map as it was (false).
    bool ReadMapFile(const std::string& path);
    void RemoveQuests();
    void ClearPlacedObjects();
    // The mini-map's picture of the interior, rebuilt from the map and terrain as they are now.
    void RefreshMiniMap() const;
    // Marks (value 1) or clears (0) the doodad's square in mDoodadOccupancy, clipped to the grid.
    void MarkOccupancy(const MapDoodad& record, uint8_t value);
    // Writes the building's anchor into the stored cells, or clears it there.
    void StoreAnchor(const BuildingInfo& info, bool present);
    CBuilding* AddToNation(BuildingInfo info);
    // Mini-map icons that follow a placed object's position.
    static void AddDoodadIcon(const CDoodad& doodad);
    static void RemoveIconOf(const WGameObject* object);
    CDoodad* MakeDoodad(const MapDoodad& record);
    void RebuildCells();
    // The type's four-character code as text, for log lines.
    static std::string BuildingTypeName(int type);
    void ShowFailure(const char* format, const char* file) const;
    void HandleKeyDown(int key, bool* outPassOn);
    void OnMouseMove(int x, int y);
    void OnButtonRelease(int button);
    void StepStructure(bool backwards);
    void StepCard(bool backwards);
    void DeletePicked();
    void ShowCardName();
    // The record of the card mode 8 shows; null when its type has none.
    const CARDDEF* SelectedCard() const;
    void PlayCardEffect();
    // F6: the forest of the named map in the faction's trees, or with Shift its release.
    void SwitchForest(bool release);
    void LoadEventMapSets();
    void CreateArrow();
    void RemoveArrow();
    void LimitCameraToMap() const;
    // Whether a screen point lies in the map view (the viewport, not over the HUD's panels).
    bool IsOverMapView(int x, int y) const;
    void PickBuilding(CBuilding* building);
    void PickDoodad(CDoodad* doodad);
    void ForgetPicked();
    void ApplyPlaceTool();
    void UpdateMouseCell();

    CNation mNation;                  // the editor's own nation; its current territory holds the buildings
    NationInfo mNationInfo{};         // the record the nation is bound to
    EditorMode mMode = kEditNone;
    uint8_t mSelectedType = 0;        // building or doodad type index; 255 = none
    bool mDoodadPalette = false;      // which cursor Space makes
    char mMapName[256] = {};          // file name, no folder
    char mScenarioName[256] = {};
    int16_t mMouseCell[2] = {};
    uint8_t mFaction = 0;             // 0 .. 5
    int32_t mSelectedRegion = -1;
    std::vector<MapArea> mRegions;
    std::vector<uint8_t> mDoodadOccupancy; // kOccupancySide², index x · 258 + y; non-zero = taken
    std::vector<std::unique_ptr<CDoodad>> mDoodadList;
    uint8_t mBrushSize = 7;           // cells, 1 .. 96
    float mPressHeight = 0.0f;        // height steps, at the last left press
    int32_t mTool = 0;                // height tool in mode 6, texture row in mode 7
    int32_t mNextBuildingId = 1;
    int mStructureIndex = 0;          // position in the structure code table, 0 .. 11
    int32_t mCardIndex = 154;         // card shown in mode 8: card type = index + 110
    int32_t mCardCount = 154;
    std::unique_ptr<CBuilding> mBuildingCursor; // follows the mouse in modes 1 and 2
    std::unique_ptr<CDoodad> mDoodadCursor;     // follows the mouse in modes 3 and 4
    CBuilding* mPickedBuilding = nullptr; // in the nation, or the cursor
    CDoodad* mPickedDoodad = nullptr;     // in mDoodadList, or the cursor
    class CEditorHud* mHud = nullptr;
    std::unique_ptr<CEditorQuests> mQuests; // quest editing over the HUD, the installed hook while it lives
    std::unique_ptr<WGameObject> mArrow;    // in gWorld while the editor runs
    bool mLeftHeld = false;
    bool mShiftHeld = false;          // the editor's own, from Shift's key down and up
    bool mGameCamera = false;         // the battle camera with its limits, not the free one
    int mMousePoint[2] = {};
    int32_t mDraggedRegion = -1;      // the region the current press appended
    float mRebuildCountdown = 0.0f;   // seconds until the next deferred display rebuild
    float mBlockingTimer = 0.0f;      // seconds since blocking was last rebuilt
    float mCurrentHeight = 0.0f;      // ground height under the mouse, height steps
    CEditorTerrainTools mTerrainTools;
};
