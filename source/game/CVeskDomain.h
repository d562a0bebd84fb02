#pragma once
// The domain mode: the world map of the nation's territories with their buildings, seen from the
// game camera. It owns the domain client (made at construction, polled every frame) and the
// battle finder client (made by the finder login beside it), loads the nation and its territories
// through the domain server, loads a territory's map into the terrain, places buildings, and picks,
// turns, demolishes and repairs them.
//
// Its connection cycle (CycleUpdate) runs these states, ticking every 5 s:
//   0 start, 1 connecting (7 tries), 2 lost, 3/4 connected, 5 waiting for the login (7 ticks),
//   6 login failed, 7/8 logged in (asks for what is not loaded yet), 9 loading (7 ticks),
//   10 set-up failed, 11 back to 2, 12 running, 13 login refused, 14 ended.
// Once the domain has loaded, a lost connection reconnects and logs in again; before that (and
// the second time) the mode shows the lost connection and goes back to the front end. Every way
// out goes through the application's deferred switch, so the mode is never deleted under itself.
//
// The HUD is reached through IDomainModeHud; without one every HUD call is skipped. Dialogs, chat
// texts, tips, events and frames go through the protected operations below, which tests record.
// Main thread only.

#include "source/game/CHotkeys.h"
#include "source/game/CNation.h"
#include "source/game/CNationHost.h"
#include "source/game/CVeskGame.h"
#include "source/game/DomainRules.h"
#include "source/game/GameModeSeams.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DomainClientSeams.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBattleFinderClient;
class CBuilding;
class CDoodad;
class CDomainNetIOClient;
class CMsgDialog;
class CVeskApp;
class CNation;
class IDomainModeHud;
struct BuildingInfo;
struct GiftRecord;
struct UnitInfo;

class CVeskDomain : public CVeskGame,
                    public IDomainMode,
                    public CNationHost,
                    public IDomainTournamentMark,
                    public IDomainWorld
{
public:
    // Connection states.
    enum State : int32_t
    {
        kStart = 0,
        kConnecting = 1,
        kLost = 2,
        kConnected = 3,
        kConnectedToo = 4,
        kWaitingLogin = 5,
        kLoginFailed = 6,
        kLoggedIn = 7,
        kLoggedInToo = 8,
        kLoading = 9,
        kSetUpFailed = 10,
        kBackToLost = 11,
        kRunning = 12,
        kLoginRefused = 13,
        kEnded = 14,
    };
    static constexpr float kTickSeconds = 5.0f;
    static constexpr int32_t kMaxTries = 6;       // more than this gives up
    static constexpr int32_t kTerritoryCount = 9;
    static constexpr int32_t kCommandOk = 900;
    static constexpr int32_t kCommandCancel = 901;
    static constexpr int32_t kCommandBack = 901;
    static constexpr int32_t kCommandStartBattle = 1053;
    static constexpr int32_t kCommandDemolish = 1103;
    static constexpr int32_t kCommandRepair = 1106;
    static constexpr int32_t kCommandChat = 1109;
    static constexpr int32_t kCommandChatToo = 1110;
    // Engine key codes.
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyReturn = 13;
    static constexpr int kKeyDelete = 127;
    static constexpr int kKeyF2 = 130;
    static constexpr int kKeyF10 = 138;
    static constexpr int kKeyLeftCtrl = 176;
    static constexpr int kKeyRightCtrl = 177;
    static constexpr int kKeyLeftShift = 178;
    static constexpr int kKeyRightShift = 179;
    // Input event types and the selection event.
    static constexpr int kEventKeyDown = 5;
    static constexpr int kEventKeyUp = 6;
    static constexpr int kEventMouseMove = 8;
    static constexpr int kEventCharacter = 13;
    static constexpr int16_t kEventSelected = 7064;
    static constexpr int16_t kEventRefused = 3040;
    static constexpr int16_t kEventDamage = 3010;
    static constexpr int16_t kEventReservedSpot = 13000;
    // Placement overlay colours, alpha-red-green-blue words.
    static constexpr uint32_t kColourAllowed = 0x4000FF00;
    static constexpr uint32_t kColourRefused = 0x40FF0000;
    static constexpr uint32_t kColourSelected = 0x6000FF00;

    CVeskDomain();
    ~CVeskDomain() override;
    // The running mode when it is the domain mode; null in any other mode or none.
    static CVeskDomain* Current() { return dynamic_cast<CVeskDomain*>(gVeskGame); }

    // CVeskGame
    void SetUp() override;
    void TearDown() override;
    void CreateHud() override;
    void DestroyHud() override;
    WCommander* GetHud() const override;
    void CycleUpdate() override;
    // The mode's own part of the cycle: the finder login, the domain connection and the pointer.
    void StepConnections();
    int HandleInputEvent(int type, WInputEventData data) override;
    // The chat keys: Enter opens or sends the chat line, 'r' answers the last whisper, '/' starts
    // a command, Escape drops what is typed. True when the key was the chat's.
    bool HandleChatKey(int type, int key);
    int HandleCommand(int command, void* ioParam) override;
    bool OnMouseUp(int button, int x, int y) override;

    // IDomainMode
    // Either Shift key is down.
    bool IsShiftHeld() const;
    CNation* GetNation() override { return mNation.get(); }
    void LoadDomainEffects() override;
    void OnTerritoryReceived(int32_t territory, bool changed) override;
    void ShowNationInfoFailed() override;
    void ReplaceBuildingType(int32_t buildingId, int32_t type) override;
    bool IsPlacingGift() const override { return mGiftFlag; }
    int32_t GetGiftIndex() const override { return mGiftIndex; }
    int32_t GetGiftCount() const override;
    void SelectBuildType(int32_t type, bool fromGift, int32_t giftIndex) override;
    CBuilding* GetSelectedBuilding() const override { return mSelected; }
    void SelectBuilding(CBuilding* building) override { SelectBuilding(building, true); }
    void ShowDamage(CBuilding& building) override;
    void RedrawBuilding(CBuilding& building) override;
    void AddAlertMail(const DomainMail& mail) override;
    void RefreshAfterClear() override;
    void DrawFrame() override { RunFrame(); }

    // CNationHost: the HUD's progress bar and info line.
    float GetProgress() const override { return mProgress; }
    void SetProgress(float percent) override;
    std::u16string SetInfoText(const char* key) override;
    // The selected and hovered buildings follow the list.
    void OnBuildingRemoving(CBuilding& removed, const CBuilding& last) override;

    // The HUD the mode talks to (not owned); null skips every HUD call.
    void SetHud(IDomainModeHud* hud) { mHud = hud; }
    IDomainModeHud* GetDomainHud() const override { return mHud; }

    // The finder client marks the mode while its nation is in a tournament.
    void SetInTournament(bool on) override { mInTournament = on; }
    bool IsInTournament() const override { return mInTournament; }
    void ChangeTerritory(int32_t territory, bool force);
    bool ReloadTerritory(int32_t territory);
    bool LoadMap(bool placeBuildings);
    // The options changed the trees or the grass: the shown map's forest grows again with them.
    void RebuildWorld() override;

    // Placement.
    void SetBuildMode(bool on);
    bool IsBuildMode() const { return mBuildMode; }
    int32_t GetBuildType() const { return mBuildType; }
    void StartPlacement();
    void CancelPlacement();
    // Whether the type may stand with its anchor at the cell; the code is kept (LastPlacementResult).
    bool CanPlace(int32_t type, int x, int y, int rotation);
    int32_t GetLastPlacementResult() const { return mPlacementResult; }
    void RotatePlacement(int step);
    void SnapWallPiece();
    void UpdatePointer();
    void PlaceBuilding();
    CBuilding* GetPlacementBuilding() const { return mPlacement.get(); }
    void SetPointerCell(int16_t x, int16_t y);
    // 3 over a building, else 0.
    int GetRequestedCursor() const override { return mRequestedCursor; }

    // Selection and commands.
    CBuilding* PickBuilding(int x, int y) const;
    // Lets go of the selected building (gone from its list) without reading it or telling the server.
    void DropSelection();
    void SelectBuilding(CBuilding* building, bool feedback);
    CBuilding* GetHoveredBuilding() const { return mHovered; }
    void FocusBuilding(CBuilding* building, bool select);
    bool FocusBuildingOfKind(uint32_t typeId, bool select);
    void RotateBuilding(CBuilding& building, int step);
    void DemolishBuilding(const BuildingInfo& building);
    void RepairBuilding();
    bool ClearNation();
    // The refund of the territory's resource buildings, then the move request.
    void MoveTerritoryToSafeLands(int32_t territory, int32_t& outGold, int32_t& outWood, int32_t& outStone);
    void DisbandUnit(const UnitInfo& unit);
    void TransferUnit(const UnitInfo& unit, int32_t territory);
    void ResurrectCards(const std::vector<std::pair<int32_t, int32_t>>& cards);
    void SendPeasantValue(int32_t value);
    void SendPeasantJobs(const int32_t (&jobs)[6]);
    bool HandleDomainHotkey(int key);
    CHotkeys& GetHotkeys() { return mHotkeys; }

    // What repairing costs at the nation's happiness, by the domain rule values' labour steps.
    domain::Costs RepairCostOf(const BuildingInfo& building) const;
    bool IsPointerInWorld() const;

    int32_t GetState() const { return mState; }
    int32_t GetFinderState() const { return mFinderState; }
    int32_t GetRequestedTerritory() const { return mRequestedTerritory; }
    bool IsTerritoryLoaded(int32_t territory) const;
    bool AreEffectsLoaded() const { return mEffectsLoaded; }
    size_t GetAlertMailCount() const { return mAlertMails.size(); }

    // A marker over a reserved building spot of the loaded map (shown outside build mode).
    struct SpotMarker
    {
        float position[3] = {};
        float size = 0.0f;
        uint32_t colour = 0;  // alpha, red, green, blue
        uint8_t type = 0;
    };
    const std::vector<SpotMarker>& GetSpotMarkers() const { return mSpotMarkers; }
    bool AreSpotMarkersShown() const { return !mBuildMode; }
    // The placement overlays: the square around a building and its range circle. Entries of the
    // terrain display's ground overlays once a map has loaded; the mode's own until then.
    bool IsSquareShown() const { return mSquare->mHidden == 0; }
    uint32_t GetSquareColour() const;
    float GetSquareSize() const { return mSquare->mSize; }
    int GetSquareTurns() const { return mSquare->mRotation; }
    bool IsCircleShown() const { return mCircle->mHidden == 0; }
    float GetCircleRadius() const { return mCircle->mSize; }
    const OverlayEntry& GetSquare() const { return *mSquare; }
    const OverlayEntry& GetCircle() const { return *mCircle; }
    // The ground overlay of the spot markers, or null before the first map.
    const OverlayList* GetMarkerOverlay() const { return mMarkerList; }

protected:
    // A message box with one or two buttons (key texts; a null second button shows one): the
    // pressed button's command.
    virtual int32_t ShowBox(const char* subject, const char* body, const char* button1, int32_t command1,
                            const char* button2 = nullptr, int32_t command2 = 0);
    virtual int32_t ShowBoxWide(const std::u16string& subject, const std::u16string& body, const std::u16string& button1,
                                int32_t command1, const std::u16string& button2 = {}, int32_t command2 = 0);
    // A building type's gold, wood and stone costs.
    virtual domain::Costs CostsOfType(int32_t type) const;
    // A system line in the chat box.
    virtual void ShowChatText(const char* key);
    virtual void ShowTip(const char* name);
    virtual void TriggerEvent(int16_t event, const float* position, int32_t value);
    // Runs one whole frame of the program.
    void RunFrame() override;
    // The application (the mode's super commander), or null.
    CVeskApp* App() const;
    // Sends a command to the application through the deferred switch.
    void BackToFrontEnd();

private:
    void MakeDomainClient();
    void DomainStep(bool tick);
    void FinderStep();
    void ShowAlertMails();
    void RaiseInputBlock(bool raised);
    void ReleaseDoodads();
    // The ground overlays of the square, the circle and the spot markers: made with the first
    // map, emptied (markers) on later ones, handed back before the terrain display goes.
    void CreateOverlays();
    void ReleaseOverlays();
    void HideRange();
    // Alpha, red, green and blue bytes of an overlay entry from an alpha-red-green-blue word.
    static void SetOverlayColour(OverlayEntry& entry, uint32_t colour);
    void ShowRange(const CBuilding& building, uint32_t colour);
    void RefreshRange(const CBuilding* building, uint32_t colour);
    void RequestTerritory(int32_t territory);
    std::deque<CBuilding>* CurrentBuildings() const;
    int32_t CurrentTerritory() const;
    uint8_t FactionByte() const;
    // The forest and grass of the map in the file, with the nation's textures, as the settings ask.
    void GrowForest(const std::string& mapFileName);
    bool IsInCurrentTerritory(const CBuilding* building) const;
    // The gift of the chosen type's family, or -1.
    int32_t FindGiftForType(int32_t type) const;
    std::optional<GiftRecord> GiftAt(int32_t index) const;

    IDomainModeHud* mHud = nullptr;
    int32_t mRequestedTerritory = -1;
    bool mBuildMode = false;
    int32_t mBuildType = -1;
    bool mGiftFlag = false;
    int32_t mGiftIndex = -1;
    std::unique_ptr<CBuilding> mPlacement;
    CBuilding* mSelected = nullptr;
    CBuilding* mHovered = nullptr;
    std::unique_ptr<CNation> mNation;
    bool mEffectsLoaded = false;
    bool mTerritoryLoaded[kTerritoryCount] = {};
    std::string mForestMapFile;  // the shown map's file, whose forest stands; empty while none
    bool mReconnect = false;
    int32_t mState = kStart;
    float mTimer = kTickSeconds;
    int32_t mTries = 0;
    bool mLostShown = false;
    int32_t mFinderState = 0;
    float mFinderTimer = 100.0f;
    int32_t mFinderTries = 0;
    int32_t mPlacementResult = 0;
    std::unique_ptr<CMsgDialog> mDialog;
    bool mDialogShowing = false;
    uint8_t mClientLost = 0;
    CHotkeys mHotkeys;
    int16_t mPointerCell[2] = {};
    int16_t mPreviousCell[2] = {};
    float mGroundPoint[3] = {};
    float mPreviousGround[3] = {};
    int mSelectedRotation = 0;
    int32_t mSelectedType = -1;
    bool mInTournament = false;
    std::vector<DomainMail> mAlertMails;
    size_t mAlertIndex = 0;
    float mProgress = 0.0f;
    int mRequestedCursor = 0;
    std::vector<SpotMarker> mSpotMarkers;
    std::vector<std::unique_ptr<CDoodad>> mDoodads;
    OverlayEntry mSquareAlone;
    OverlayEntry mCircleAlone;
    OverlayEntry* mSquare = &mSquareAlone;
    OverlayEntry* mCircle = &mCircleAlone;
    OverlayList* mOverlayLists[2] = {};   // square, circle
    OverlayList* mMarkerList = nullptr;
    WImageSPA* mOverlayImages[3] = {};    // square, circle, marker
    bool mOwnsClient = false;
    bool mOwnsFinder = false;
};
