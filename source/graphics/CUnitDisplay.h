#pragma once
// The unit display: the troop models of every unit of a battle, their animations and the
// per-troop-type graphics tables. One object for the whole run (gUnitDisplay): the application
// calls Setup once at start-up and Shutdown once at exit; a game mode only calls Reset when it
// is torn down, before its world goes. Main thread only.
//
// Every operation taking a display id does nothing (or returns -1, false or null) for -1 or an
// unknown id. Display ids start at 111 after every Setup and are never reused within a run.
// Positions are world units; facings are degrees.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/ai/BattleLinks.h"
#include "source/game/GameModeSeams.h"
#include "source/graphics/TroopGfxInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WAnim;
class WAnimList;
class WFillBar3D;
class WGameObject;
class WGraphic3D;
class WImageSPA;
struct OverlayEntry;
struct WQuat;
struct OverlayList;

// One troop of a displayed unit.
struct TroopDisplayInfo
{
    WGameObject* mObject = nullptr;          // holds the model; the world deletes it
    const TroopGfxInfo* mGfxInfo = nullptr;
    int16_t mAction = 31;                    // the action now playing (after remapping)
    uint8_t mLoop = 1;                       // bit 0 of the flags of the entry last played
    uint8_t mHold = 0;                       // last asked for 30 or 131: never returned to idle
    uint8_t mShown = 1;                      // cleared by KillUnit
    WAnimList* mAnimList = nullptr;          // the registry's list of the record's file
    OverlayEntry* mBlob = nullptr;           // the ground blob under it; null without a terrain display
    uint8_t mTranslucent = 0;                // drawn translucent (invisible, seen by its own player)
    std::vector<float> mOwnAlphas;           // while translucent: each material's own alpha
};

// One displayed unit.
struct UnitDisplayInfo
{
    std::vector<TroopDisplayInfo> mTroops;
    // The banner: the faction flag and three fill bars (the world deletes them); null while flags
    // are hidden.
    WGameObject* mFlag = nullptr;
    WGameObject* mTopBar = nullptr;
    WGameObject* mMiddleBar = nullptr;
    WGameObject* mBottomBar = nullptr;
    uint8_t mShown = 1;                      // read by the battle HUD
    int32_t mId = -1;
    CUnitAI* mOwner = nullptr;
};

// Actions with fixed meaning.
constexpr int16_t kUnitActionIdle = 31;
constexpr int16_t kUnitActionHoldA = 30;
constexpr int16_t kUnitActionHoldB = 131;
constexpr int32_t kFirstUnitDisplayId = 111;
constexpr uint32_t kFallbackTroopType = 45;
constexpr float kUnitIdleCheckSeconds = 0.1f;
constexpr float kUnitAnimBlendSeconds = 0.1f;
// Banner bar heights over the middle bar, by the bars' scale.
constexpr float kBannerMiddleLift = 453.5f;
constexpr float kBannerBarStep = 19.0f;
// What an invisible troop's materials keep of their alpha, seen by its own player.
constexpr float kTranslucentTroopAlpha = 0.5f;

// Between Setup and Shutdown it answers the screens' troop pictures (gTroopPictures).
class CUnitDisplay final : public WCycleUpdater, public ITroopPictures
{
public:
    CUnitDisplay() = default;
    ~CUnitDisplay() override;

    // Per frame (gFrameDeltaSeconds): returns finished non-looping, non-holding troops to idle, checking
    // each unit about every 0.1 s of game time. Nothing before Setup or while loading.
    void Update() override;
    // Loads both graphics tables (false, nothing else done, when either is missing), the
    // humanoid animation list and every record's list (the boss records' too) and the blob
    // image; resets the id counter.
    bool Setup();
    void Shutdown();
    // Drops every unit record (their objects go with the world).
    void Reset();
    bool IsSetUp() const { return mSetUp; }

    int32_t CreateUnit(const UnitDisplaySetup& setup);
    int FindUnit(int32_t id) const;          // index in the unit list, or -1
    const TroopGfxInfo* FindGraphicsInfo(uint32_t type) const;
    const TroopGfxInfo* FindBossGraphicsInfo(uint32_t type) const;
    // The picture of the type's chargraphics record; null without a record or a picture.
    const char* FindTroopPicture(int32_t cardType) const override;
    WGameObject* GetTroopGraphic(int32_t id, int troop) const;
    WGraphic3D* GetTroopGraphic3D(int32_t id, int troop) const;
    void PlaceTroop(int32_t id, int troop, const float* position, float facingDegrees);
    // The mixer's source index, or -1.
    int SetTroopAnimation(int32_t id, int troop, int action);
    // The animation a model of this type plays for the action outside a battle (same remapping
    // and fallback as SetTroopAnimation); null when the list has neither.
    WAnim* GetTroopAnimation(const TroopGfxInfo& gfxInfo, int action) const;
    int16_t GetTroopAction(int32_t id, int troop) const; // -1 for none
    bool GetUnitShownFlag(int32_t id) const;
    bool IsTroopShown(int32_t id, int troop) const;
    // Troops, their blobs and mini-map icons, and the banner.
    void SetUnitVisible(int32_t id, bool visible);
    // One troop: its object, blob and mini-map icon.
    void SetTroopVisible(TroopDisplayInfo& troop, bool visible);
    // A troop's invisibility: the troop as visible says, its blob and the unit's bars as
    // barsVisible says. A killed troop stays down.
    void SetTroopVisibility(int32_t id, int troop, bool visible, bool barsVisible);
    // A troop's invisibility: shown or hidden (its object, blob and mini-map icon), and drawn
    // translucent while shown but invisible (each material's alpha scaled by
    // kTranslucentTroopAlpha; its own alpha comes back with visibility). A killed troop stays down.
    void SetTroopShown(int32_t id, int troop, bool notInvisible, bool shown);
    bool IsTroopTranslucent(int32_t id, int troop) const;
    // Troops down for good: icons removed, effects stopped, objects and blobs hidden; the banner
    // hidden.
    void KillUnit(int32_t id);
    // The flag's visibility and its tint (1, v, v); nothing while flags are hidden.
    void SetFlagVisible(int32_t id, bool visible);
    void SetFlagTint(int32_t id, float value);
    // Places the flag and bars above the point (bars: red and green fractions 0..1, middle and
    // bottom of 100) and returns the bottom bar's height; position height + lift without a flag.
    float UpdateBanner(int32_t id, const float* position, float lift, float green, float red, float middle,
                       float bottom);
    // A new object with the flag model of the first faction bit, the nation's flag image on its
    // "flag_swap" material, at the origin in the world.
    WGameObject* CreateFactionFlag(int32_t nation, int32_t factionBits);
    const UnitDisplayInfo* GetUnit(int32_t id) const;
    int GetUnitCount() const { return static_cast<int>(mUnits.size()); }

    // The animation-list registry: lists by file name (compared without regard to case).
    void LoadAnimList(const char* name);
    WAnimList* FindAnimList(const char* name) const;
    void FreeAnimLists();

    // The banners' orientation across the ground towards the camera's view, and their scale
    // (at least 0.2, growing with the camera's distance); building flags share it.
    static void BannerFacing(WQuat& outOrientation, float& outScale);

    // The action a troop of this type plays for `action`: the record's first matching remap
    // pair, then 50 becomes 12.
    static int16_t RemapAction(const TroopGfxInfo& gfxInfo, int action);

private:
    struct AnimListEntry
    {
        std::unique_ptr<WAnimList> mList;
        std::string mName;
    };

    TroopDisplayInfo* FindTroop(int32_t id, int troop);
    const TroopDisplayInfo* FindTroop(int32_t id, int troop) const;
    bool CreateTroop(const UnitDisplaySetup& setup, const TroopGfxInfo& gfxInfo, int index, TroopDisplayInfo& out);
    int PlayAction(TroopDisplayInfo& troop, int requested);
    static void SetTroopTranslucent(TroopDisplayInfo& troop, bool translucent);
    void CreateBanner(UnitDisplayInfo& unit, const UnitDisplaySetup& setup);
    OverlayList* BlobList();
    static void TurnBanner(UnitDisplayInfo& unit, const WQuat& orientation, float scale);

    bool mSetUp = false;
    std::vector<std::unique_ptr<UnitDisplayInfo>> mUnits;
    std::vector<AnimListEntry> mAnimLists;   // load order
    int32_t mNextId = kFirstUnitDisplayId;
    float mIdleTimer = 0.0f;                 // seconds; shared by every unit
    WImageSPA* mBlobImage = nullptr;         // "characters/blob.spa"
    OverlayList* mBlobList = nullptr;        // the terrain display's; forgotten by Reset
};

// The loaded chargraphics table (empty outside Setup .. Shutdown).
extern TroopGfxTable gTroopGraphicsList;
// Points at the one static unit display.
extern CUnitDisplay* gUnitDisplay;
