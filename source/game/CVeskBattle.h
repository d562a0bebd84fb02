#pragma once
// The game mode of one battle. The application makes it for command 1053 and deletes it when the
// domain mode starts again (command 1052). It owns the battle client (gBattleNetIO), connects it
// and walks it through a ten-state machine from "connecting" to a running battle:
//   0 connecting, 1 logging in, 2 logged in, 3 battle information, 4 buildings,
//   5 building display, 6 waiting for the other players, 7 failed, 8 starting, 9 running.
// It is the battle world's mode link: the world and the battle client tell it about units that
// enter and leave play, picks, surrenders and the end of the battle. It turns mouse, keys and HUD
// buttons into selections and battle requests.
//
// The HUD is reached through IBattleHudLink, the lobby and the end-of-battle dialogs through
// IBattleScreensLink; without one every call to it is skipped. Dialogs go through the protected ShowBox / ShowCountdown, which tests record. Every
// way out (failure, lost connection, time-out, end) goes through the application's deferred
// switch, so nothing is deleted under a dialog or a dispatch. Main thread only.

#include "source/ai/BattleLinks.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CHotkeys.h"
#include "source/game/CVeskGame.h"
#include "source/game/CVoicePlayer.h"
#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDoodad;
class CMap;
class CMsgDialog;
class WScreenManager;
class CUnitAI;
class CBattleWorldDisplay;
class CBlockingDisplay;
class CDirectionMarkers;
class CProjectileDisplay;
class CSpellCircleDisplay;
struct BUILDING;
struct ChestRecord;

// One entry of the program-wide unit lists the HUD shows (in memory only).
struct BattleUnitListEntry
{
    int32_t mCardId = 0;
    int32_t mTroopCount = 0;
    CUnitAI* mUnit = nullptr;
};
// Units on the field, units not yet deployed, units gone.
extern std::vector<BattleUnitListEntry> gActiveUnitList;
extern std::vector<BattleUnitListEntry> gReserveUnitList;
extern std::vector<BattleUnitListEntry> gLostUnitList;

class CVeskBattle : public CVeskGame, public IBattleModeLink
{
public:
    enum ConnectState : int32_t
    {
        kConnecting = 0,
        kLoggingIn = 1,
        kLoggedIn = 2,
        kBattleInfo = 3,
        kBuildings = 4,
        kBuildingDisplay = 5,
        kWaitingPlayers = 6,
        kFailed = 7,
        kStarting = 8,
        kRunning = 9,
    };
    static constexpr int kSelectionSlots = 12;
    static constexpr int kGroupCount = 10;
    static constexpr int kMarkerCount = 250;
    static constexpr int kFlagCount = 128;
    static constexpr float kConnectEvery = 3.0f;
    static constexpr float kLoginEvery = 3.0f;
    static constexpr float kBattleInfoEvery = 10.0f;
    static constexpr float kBuildingsEvery = 5.0f;
    static constexpr float kPlayersEvery = 5.0f;
    static constexpr float kNextStep = 0.1f;
    static constexpr float kProgressStep = 3.0f;
    static constexpr float kBuildingProgress = 9.0f;
    // Tries beyond these give up.
    static constexpr int32_t kMaxConnectTries = 2;
    static constexpr int32_t kMaxBattleInfoTries = 3;
    static constexpr int32_t kMaxBuildingTries = 4;
    static constexpr int32_t kMaxPlayerWaits = 99;
    static constexpr int32_t kDeploymentSeconds = 120;
    static constexpr float kSurrenderTimerMax = 30.0f;
    static constexpr float kSurrenderCountdownShown = 31.0f;
    static constexpr uint8_t kSurrenderDialogSeconds = 10;
    static constexpr int32_t kStartQuadrantCells = 40;
    static constexpr int32_t kRaidInset = 5;

    // Commands.
    static constexpr int32_t kCommandOk = 900;
    static constexpr int32_t kCommandCancel = 901;
    static constexpr int32_t kCommandNo = 901;
    static constexpr int32_t kCommandYes = 910;
    static constexpr int32_t kCommandDomainMode = 1052;
    static constexpr int32_t kCommandExit = 100;
    static constexpr int32_t kCommandCentreCamera = 800;
    static constexpr int32_t kCommandUnitSlot = 801;
    static constexpr int32_t kCommandActiveList = 2101;
    static constexpr int32_t kCommandReserveList = 2102;
    static constexpr int32_t kCommandStartGame = 2104;
    static constexpr int32_t kCommandSpecial = 2111;
    static constexpr int32_t kCommandRetreatFirst = 2112;
    static constexpr int32_t kCommandSurrender = 2221;
    static constexpr int32_t kCommandFormationFirst = 2231;
    static constexpr int32_t kCommandFormationLast = 2236;
    static constexpr int32_t kCommandBuildingOrder = 2241;
    static constexpr int32_t kCommandCharge = 2242;
    static constexpr int32_t kCommandUseSpecials = 2243;
    static constexpr int32_t kCommandHoldGround = 2244;
    static constexpr int32_t kCommandHalt = 2245;
    static constexpr int32_t kCommandConsumed = 2246;
    static constexpr int32_t kCommandRetreat = 2247;
    static constexpr int32_t kCommandBuildingAction = 2249;
    static constexpr int32_t kCommandCameraTo = 2250;
    static constexpr int32_t kCommandDeactivate = 5106;
    static constexpr int32_t kCommandScrollUp = 1020;
    static constexpr int32_t kCommandScrollDown = 1021;
    // The 'O' key's HUD command and its parameter.
    static constexpr int32_t kCommandHudTool = 1051;
    static constexpr const char* kHudToolName = "TOOL";

    // Engine key codes.
    static constexpr int kKeyReturn = 13;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeySpace = 32;
    static constexpr int kKeyPageUp = 11;
    static constexpr int kKeyPageDown = 12;
    static constexpr int kKeyDelete = 127;
    static constexpr int kKeyF5 = 133;
    static constexpr int kKeyLeftCtrl = 176;
    static constexpr int kKeyRightCtrl = 177;
    static constexpr int kKeyLeftShift = 178;
    static constexpr int kKeyRightShift = 179;

    // Map events.
    static constexpr int16_t kEventUnitLost = 3027;
    static constexpr int16_t kEventReserveActivated = 3032;

    // Army colours (red in the high byte, alpha in the low byte): the world's icon colours.
    static constexpr uint32_t kOwnArmyColour = kOwnArmyIconColour;

    // The HUD's unit-slot click (command 801's parameter).
    struct UnitSlotClick
    {
        int32_t mColumn = 0;
        int32_t mRow = 0;
        int32_t mScrollRow = 0;
    };
    static constexpr int32_t kSlotColumns = 9;
    // The unit hover box's place beside the cursor (logical pixels).
    static constexpr int kHoverOffset = 16;

    // Makes the battle client and becomes gVeskBattle.
    CVeskBattle();
    ~CVeskBattle() override;

    // CVeskGame
    void SetUp() override;
    void TearDown() override;
    void CreateHud() override;
    void DestroyHud() override;
    WCommander* GetHud() const override;
    void CycleUpdate() override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    bool OnMouseUp(int button, int x, int y) override;
    bool OnDoubleClick(int button, int x, int y) override;

    // IBattleModeLink
    bool HasBattleStarted() const override { return mBattleStarted != 0; }
    bool HasBattleEnded() const override { return mBattleEnding || mBattleEnded; }
    void ConnectionLost() override { OnServerDisconnect(); }
    bool GetLobbyProgress(float& progress) const override;
    void SetPlayerProgress(int32_t player, float progress, const std::string& name) override;
    void DropUnit(CUnitAI* unit) override;
    void DropBuilding(const BUILDING* building) override;
    void ShowVictoryPanel(int32_t flag) override;
    void ShowSurrenderTimer(float seconds) override;
    void BeginLocationPick(CUnitAI* caster, float originX, float originY, float range, float radius,
                           bool openGround) override;
    void BeginUnitPick(CUnitAI* caster, float originX, float originY, float range) override;
    void BeginBuildingPick(CUnitAI* caster, float originX, float originY, float range) override;
    void ClientText(uint32_t code, int32_t kind, float seconds, const std::u16string& text) override;
    void AddActiveUnit(CUnitAI* unit) override;
    void EndBattle() override;
    // The server's start: the battle runs and the HUD takes its battle layout.
    void StartBattle() override { OnGameStart(); }
    void MarkSurrendering(int32_t army) override { OnPlayerSurrendered(army); }
    void ShowSurrenderCountdown(bool show) override;
    void PingMiniMap(int32_t cellX, int32_t cellY, int32_t layerMask, int32_t seconds) override;
    void ShowTimedOut() override;
    void SetTimerText(const std::string& text) override;
    void SetVictoryBar(float own, float other) override;
    void SetShowVictoryCounter(bool shown) override { mShowVictoryCounter = shown; }
    void RefreshUnitList() override;
    void OnSpellCast(CUnitAI* caster, float x, float y, int32_t summonedType) override;
    void RefreshCommandPoints() override;
    void UnitDeployed(CUnitAI* unit) override { OnReserveActivated(unit); }
    void UnitReturnedToReserve(CUnitAI* unit) override { RemoveActiveUnit(unit); }
    void ShowTip(const char* name) override;
    void FollowUnit(CUnitAI* unit, float seconds) override { SetFocusTarget(unit, seconds); }
    void LockCamera(bool locked) override;
    void SetCameraDistance(float distance) override;
    void MoveCamera(float x, float y) override;
    void PlaceFightFlag(int32_t index, float x, float y) override;
    void SetLoadingStatus(const char* key) override;
    void AddLobbyProgress(float amount) override { mLobbyProgress += amount; }
    void SetLobbyProgress(float value) override { mLobbyProgress = value; }
    void SetUpBattleView() override;
    void RunLoadingFrame() override;
    void UpdateLoadingAudio() override;
    // A faction's sky; -1 the table's last entry.
    void SetSkybox(int32_t factionIndex) override;
    void ReleaseTerrainGraphics() override;
    // The battle's spoken announcement, one at a time: the previous one stops. A missing file
    // plays nothing.
    void PlayAnnouncement(const std::string& fileName);
    void PlayObjectiveVoice(const std::string& fileName) override { PlayAnnouncement(fileName); }
    // The HUD's loot panel and quest dialog.
    void ShowLoot(int32_t gold, int32_t wood, int32_t stone, int32_t food, int32_t manaShards,
                  const int16_t (&itemKey)[3]) override;
    void AddAwardedCard(int32_t cardType) override;
    void SetLootItemWon(int32_t item, bool byOwnPlayer) override;
    std::u16string GetLootItemName(int32_t item) const override;
    void QueueAdvisorLine(int32_t advisor, const std::string& text) override;
    void ShowObjectiveText(const std::string& text) override;
    const std::string& GetAnnouncementFile() const { return mAnnouncement.GetFile(); }
    // The scenario's text namespace, kept for the battle's own texts ("" when none).
    void KeepTextNamespace(const std::string& textNamespace) override { mTextNamespace = textNamespace; }
    const std::string& GetTextNamespace() const { return mTextNamespace; }
    // Slots 0 to 3 take the record as the nation flag of that army; others are refused.
    void SetNationFlag(int32_t slot, const uint8_t* record) override;
    void BuildForest(const char* mapFileName, int32_t section, int32_t factionIndex) override;
    // The model of the battle map's doodad `index`, in the variant for the faction flags.
    void ShowDoodad(int32_t index, int32_t factionFlags) override;
    size_t GetDoodadCount() const { return mDoodads.size(); }
    void BuildingChangedHands(const BUILDING* building, bool toldHud) override;

    // What CreateHud uses to make the HUD screen on the mode's screen manager (the program sets
    // the battle interface's); without one the mode runs without its screens.
    using HudFactory = IBattleHudLink* (*)(CVeskBattle& mode, WScreenManager& manager);
    static void SetHudFactory(HudFactory factory) { sHudFactory = factory; }
    static HudFactory GetHudFactory() { return sHudFactory; }
    // The HUD the mode talks to (not owned); null skips every HUD call.
    void SetHudLink(IBattleHudLink* hud) { mHud = hud; }
    IBattleHudLink* GetHudLink() const { return mHud; }
    // The lobby and end-of-battle dialogs (not owned); null skips them. Without one at set-up the
    // mode makes its own from the program's factory (none: the battle runs without them).
    void SetScreensLink(IBattleScreensLink* screens) { mScreens = screens; }
    IBattleScreensLink* GetScreensLink() const { return mScreens; }
    using ScreensFactory = std::unique_ptr<IBattleScreensLink> (*)();
    static void SetScreensFactory(ScreensFactory factory);
    // The end-of-battle flag: set by EndBattle and again by the end-of-battle dialogs, cleared
    // when EndBattle is done with them. The HUD passes no commands on while it is set.
    void SetBattleEnding() { mBattleEnding = true; }
    bool IsBattleEnding() const { return mBattleEnding; }

    // Connection. Returns true when the cycle must stop here this frame. `dt` is the frame time.
    bool UpdateConnection(float dt);
    void LeaveForDomain();
    void OnServerDisconnect();
    void OnOthersTimedOut();
    void OnGameStart();
    CGameClientObject* GetClientObject() const { return mWorld; }
    int32_t GetConnectState() const { return mConnectState; }
    int32_t GetConnectTries() const { return mConnectTries; }
    float GetConnectTimer() const { return mConnectTimer; }
    float GetLobbyPercent() const { return mLobbyProgress; }
    // The own start area outlined at the start (cells); valid once the battle started.
    const MapArea& GetStartArea() const { return mStartArea; }
    // The start area for a battle: scenario code, own army index and its start slot, the map.
    static MapArea ChooseStartArea(uint32_t scenario, int32_t ownArmy, int32_t slot, const CMap& map);
    uint32_t GetArmyColour(int32_t army) const;

    // Grid helpers. Each coordinate is the nearest cell, an exact half rounding down.
    static void WorldToMapCell(float x, float y, int16_t& outX, int16_t& outY);
    // The ground under a screen position (packed: x low 16 bits, y high 16 bits).
    void PickGroundAt(int x, int y, float* outPoint) const;
    void GroundPointAt(uint32_t screenPoint, float* outPoint) const;
    // The packed cell (y high, x low) of the ground under a screen position, halves rounding up.
    uint32_t PickCellAt(uint32_t screenPoint) const;

    // The frame's pointer work: ground point and cell, the drag box, the hovered unit, building
    // and chest, the rotation. The cursor position is in logical pixels.
    void UpdatePointer();
    // What lies under a ground point: the nearest unit (spells excluded) with a living troop
    // within 350 world units or its position within its card radius / 0.7 x 100; the building
    // whose footprint holds the point; the nearest chest within 150 world units.
    CUnitAI* PickUnitAt(const float* ground) const;
    BUILDING* PickBuildingAt(const float* ground) const;
    ChestRecord* PickChestAt(const float* ground, int32_t& outIndex) const;
    // The drag box alone: a drag starts when the left button goes down away from the map
    // monitor and the mini-map, and on release selects a box when it lasted more than 0.1 s and
    // moved more than 2 pixels. True while a drag runs.
    bool UpdateDrag(int x, int y, bool leftHeld, bool onMiniMap, float dt);
    float GetDragTime() const { return mDragTime; }
    // The cursor the pointer asks for: 12 over a chest, 3 over an own building that takes a
    // garrison while Shift is held, 1 over an enemy unit or another team's building, 2 during a
    // pick, 0 otherwise.
    int32_t ChooseCursor(bool shiftHeld) const;

    // Selection, groups and picks.
    void SelectUnit(CUnitAI* unit, bool additive);
    void Deselect(CUnitAI* unit);
    void SelectAll();
    void SelectSameType(const CUnitAI& unit);
    // Selects the own units with troops whose position projects strictly inside the box.
    void BoxSelect(int x1, int y1, int x2, int y2);
    void StoreGroup(int group);
    void RecallGroup(int group);
    void ShowUnitList(bool reserve, bool keepText);
    CUnitAI* GetSelected(int slot) const;
    int GetSelectionCount() const;
    CUnitAI* GetGroupUnit(int group, int slot) const;
    void EndPick();
    // Within the pick's range (of its origin, or of the caster when the origin x is -1; range 0
    // is unlimited), and for a pick that needs it on ground open to ground units.
    bool IsPickInRange(float x, float y) const;
    bool IsPickTargetRefused(const float* point) const;
    // The spell circle follows the pick's target point, in the refusal colour where refused.
    void UpdatePickCircle();
    bool IsPickActive() const { return mPickActive != 0; }
    int32_t GetPickKind() const { return mPickKind; }
    CUnitAI* GetPickCaster() const { return mPickCaster; }
    void UseSpecials();
    // A spell or special pick with `caster`, the spell circle of that radius (cells) shown.
    void BeginSpecialPick(CUnitAI& caster, float circleRadius);

    // Pointer state that the frame's pointer work sets (tests set it directly).
    void SetPointer(const float* ground, CUnitAI* hoverUnit, const BUILDING* hoverBuilding);
    // The HUD's box for the building under the cursor near (x, y): its health (1-100 percent)
    // and name; hidden without a building.
    void ShowBuildingHover(const BUILDING* building, int x, int y);
    void SetHoverChest(ChestRecord* chest, int32_t index);
    void SetSelectedBuilding(BUILDING* building) { mSelectedBuilding = building; }
    BUILDING* GetSelectedBuilding() const { return mSelectedBuilding; }
    bool IsGuardFlagSet() const { return mGuardFlag; }
    bool IsChargeFlagSet() const { return mChargeFlag; }
    bool IsAdditive() const { return mAdditive; }
    bool IsRotateMode() const { return mRotateMode; }
    // Rotation during deployment: the cursor x and the viewport width (logical pixels).
    void UpdateRotation(int cursorX, int viewportWidth);
    float GetRotationAngle() const { return mRotationAngle; }
    // The left and right button releases as the click handler runs them.
    void HandleMouseClick(int button, int x, int y);

    // A flag of the queued-move display: its number, kind and world point.
    struct QueuedFlag
    {
        int32_t mIndex = 0;
        bool mMove = true;   // false: a fight flag
        float mX = 0.0f;
        float mY = 0.0f;
    };
    // The flags of an own unit's action stack, from the current action down to the first.
    static std::vector<QueuedFlag> QueuedMoveFlags(const CUnitAI& unit);
    // A direction marker under a selected troop.
    struct TroopMarker
    {
        float mX = 0.0f;
        float mY = 0.0f;
        float mSize = 0.0f;
        uint32_t mColour = 0;
        bool mFlying = false;
    };
    // The markers of the selected units that are not spells (at most 250) and whether the range
    // ring shows, with its radius, around slot 0's first unit.
    std::vector<TroopMarker> CollectSelectionMarkers(float& outRingRadius) const;
    // The ring's radius around a unit: (its attack range when ranged, else 5) x 100 + 100.
    static float RangeRingRadius(const CUnitAI& unit);
    // The ring around a building: half its footprint x 1000 + 100.
    static float BuildingRingRadius(int32_t footprint);
    void UpdateSelectionMarkers();
    // The range ring: around a building (half its footprint x 1000 + 100, the army's colour with
    // alpha 128), recoloured for an army (alpha 196), and its state.
    void ShowBuildingRange(const BUILDING& building, int32_t army);
    void SetRangeRingColour(int32_t army);
    struct RangeRing
    {
        bool mShown = false;
        float mCentre[2] = {};
        float mRadius = 0.0f;
        uint32_t mColour = 0;   // red high, alpha low
    };
    const RangeRing& GetRangeRing() const { return mRing; }
    // The ring's colour for the unit in slot 0: own team (255, 90, 64), else (20, 20, 255).
    static constexpr uint32_t kOwnRingColour = 0xFF5A40FF;
    static constexpr uint32_t kOtherRingColour = 0x1414FFFF;
    void HideTroopMarkers();
    void OnSpellCast(CUnitAI* caster, const float* point, int32_t variant);

    // Per-frame cycle parts and the server's events.
    void OnReserveActivated(CUnitAI* unit);
    void RemoveActiveUnit(CUnitAI* unit);
    void OnUnitLost(CUnitAI* unit);
    void OnPlayerSurrendered(int32_t army);
    void SetTimerText(int32_t seconds);
    void SetFocusTarget(CUnitAI* unit, float seconds);
    CUnitAI* GetFocusUnit() const { return mFocusUnit; }
    // Moves dead, departed and emptied units from the active to the lost list.
    bool PruneActiveList();
    void Surrender();
    bool IsEndPending() const { return mEndPending; }
    bool IsDialogOpen() const { return mDialogShowing; }
    bool IsReserveListShown() const { return mShowReserveList != 0; }
    // The command-point text of the HUD.
    std::string CommandPointText() const;

protected:
    // A message box of the mode's own dialog (key texts; a null second button shows one): the
    // pressed button's command. The dialog counts as open meanwhile.
    int32_t ShowBox(const char* subject, const char* body, const char* button1, int32_t command1,
                    const char* button2 = nullptr, int32_t command2 = 0);
    // A countdown box that ends with `countdownCommand` when the seconds run out.
    int32_t ShowCountdown(const char* subject, const char* body, uint8_t seconds, int32_t countdownCommand,
                          const char* button, int32_t command);
    // A one-button box whose body key has a "name" parameter.
    int32_t ShowNamedBox(const char* subject, const char* body, const std::u16string& name, const char* button,
                         int32_t command);
    // The boxes themselves, run modally.
    virtual int32_t RunMessageBox(const char* subject, const char* body, const char* button1, int32_t command1,
                                  const char* button2, int32_t command2);
    virtual int32_t RunNamedBox(const char* subject, const char* body, const std::u16string& name, const char* button,
                                int32_t command);
    virtual int32_t RunCountdownBox(const char* subject, const char* body, uint8_t seconds, int32_t countdownCommand,
                                    const char* button, int32_t command);
    // The screen point (logical pixels) of a world point; false when it is behind the eye.
    virtual bool ProjectToScreen(const float* world, int& outX, int& outY) const;
    // The end-of-battle dialog (and, for quests, the feedback dialog); the HUD comes with them.
    virtual void RunEndDialogs();
    // Sends a command to the application (the mode's super commander).
    void SendToApp(int32_t command);

private:
    // Runs a box with the mode's dialog counted as open.
    template <typename RunBox>
    int32_t AsDialog(RunBox run);
    // The world being set up: the battle client's while the game information loads, else the mode's.
    CGameClientObject* LoadingWorld() const;
    void ReleaseDoodads();
    bool Fail(const char* subject, const char* body);
    // Clears the world and lets it go (deleted unless the battle client owns it).
    void DropWorld();
    void StepState();
    void PrepareBuildings();
    void OpenBattlefield();
    void BlockInput(bool blocked);
    void CloseLobby();
    void FillArmyColours();
    bool IsOwnUnit(const CUnitAI* unit) const;
    bool CanTakeOrders(const CUnitAI* unit) const;
    void ClearSelection();
    void AfterSelectionChange();
    // The HUD's formation and hold-ground buttons for the selection.
    void ShowSelectionStance();
    void ClearWorldPointers();
    void RightClick();
    void LeftClick();
    void HandleUnitSlot(const UnitSlotClick& click);
    void LogUnitLists() const;
    void ShowQueuedFlags(const CUnitAI& unit);
    // The HUD's slot-0 statistics, name and special state.
    void ShowSlotZero();
    // The attack lines of the selected units, and of the selected building, to what the cursor
    // is over (drawn while the line-of-sight setting is on).
    void PlotTrajectories();

    CGameClientObject* mWorld = nullptr;     // owned once taken from the battle client
    IBattleHudLink* mHud = nullptr;          // not owned
    bool mHudMade = false;                   // mHud is the screen CreateHud made
    static HudFactory sHudFactory;
    IBattleScreensLink* mScreens = nullptr;  // not owned, or mOwnedScreens
    std::unique_ptr<IBattleScreensLink> mOwnedScreens;
    static ScreensFactory sScreensFactory;
    int32_t mConnectState = kConnecting;
    int32_t mBattleStarted = 0;
    int32_t mShowReserveList = 1;
    CUnitAI* mPickCaster = nullptr;
    CUnitAI* mSelection[kSelectionSlots] = {};
    CUnitAI* mGroups[kGroupCount][kSelectionSlots] = {};
    CUnitAI* mHoverUnit = nullptr;
    const BUILDING* mHoverBuilding = nullptr;
    BUILDING* mSelectedBuilding = nullptr;
    ChestRecord* mHoverChest = nullptr;
    int32_t mHoverChestIndex = -1;
    float mMouseGround[3] = {};
    int16_t mMouseCell[2] = {};
    int16_t mDragStart[2] = {};
    int16_t mDragExtent[2] = {};
    float mDragTime = 0.0f;
    CHotkeys mHotkeys;
    bool mPickActive = false;
    bool mScriptPick = false;
    float mPickOrigin[2] = {-1.0f, -1.0f};
    int32_t mPickRange = 0;
    int32_t mPickKind = 0;
    bool mPickNeedsOpenGround = false;
    bool mGuardFlag = false;
    bool mBuildingOrderFlag = false;
    bool mChargeFlag = false;
    bool mAdditive = false;
    bool mOverMonitor = false;
    bool mRotateMode = false;
    bool mReleaseEndsDoubleClick = false;
    bool mRotating = false;
    int mRotationStartX = 0;
    float mRotationStartFacing = 0.0f;
    float mRotationAngle = 0.0f;
    std::unique_ptr<CMsgDialog> mMessageDialog;
    bool mDialogShowing = false;
    int32_t mConnectTries = 0;
    float mConnectTimer = 1.0f;
    bool mEndPending = false;
    bool mBattleEnding = false;
    bool mBattleEnded = false;               // EndBattle ran to its end
    bool mDisconnectSeen = false;
    uint32_t mArmyColours[4] = {};
    CUnitAI* mFocusUnit = nullptr;
    float mFocusTime = 0.0f;
    bool mShowVictoryCounter = false;
    bool mLobbyOpen = false;
    float mLobbyProgress = 0.0f;             // percent
    uint8_t mClientLost = 0;
    float mUnitBarTimer = 0.0f;
    MapArea mStartArea{};
    RangeRing mRing;
    std::string mTextNamespace;
    CVoicePlayer mAnnouncement;
    std::vector<std::unique_ptr<CDoodad>> mDoodads;   // the battle map's, until tear-down
    std::unique_ptr<CProjectileDisplay> mProjectiles;
    std::unique_ptr<CDirectionMarkers> mMarkers;
    std::unique_ptr<CBlockingDisplay> mBlocking;
    std::unique_ptr<CSpellCircleDisplay> mSpellCircle;
    std::unique_ptr<CBattleWorldDisplay> mWorldDisplay;
};

// The battle mode while one exists.
extern CVeskBattle* gVeskBattle;
