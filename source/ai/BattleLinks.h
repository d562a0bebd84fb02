#pragma once
// What the battle simulation calls in the sides built around it: the battle client (sending and
// the locally applied commands), the world display (unit display, mini-map, map events, floating
// texts) and the battle mode with its HUD. The battle world holds one pointer to each
// (CGameClientObject::SetLinks); a null pointer means that side does not exist (a headless run,
// a test, or the time before the battle mode set it up), and the simulation then does exactly
// what it does with a side that ignores the call: nothing is sent, shown or told. Main thread
// only. The links are borrowed: whoever sets them clears them before destroying them.
#include <cstdint>

class CUnitAI;
struct BUILDING;
struct WQuat;

// The battle client (CBattleNetIOClient while a battle runs).
class IBattleClientLink
{
public:
    virtual ~IBattleClientLink() = default;
    // Sends a finished message of `length` bytes (first word its id).
    virtual void Send(const uint8_t* body, int32_t length) = 0;

    // The command handlers that the requests apply at once, with the local flag set. `message`
    // is the request just sent, `length` its bytes; for every entry but the move family the id
    // word has already been rewritten to the command id.
    // Move family: the request id (2055, 2093, 2095, 2107, ...) is mapped to its command.
    virtual void HandleCommand2058Family(const uint8_t* message, int32_t length) = 0;
    virtual void Handle_CMD_UnitAttack(const uint8_t* message, int32_t length, bool local) = 0;     // 2065
    virtual void Handle_CMD_BuildingAttack(const uint8_t* message, int32_t length, bool local) = 0; // 2071
    virtual void Handle_CMD_ChestPickup(const uint8_t* message, int32_t length, bool local) = 0;    // 2078
    virtual void Handle_CMD_Formation(const uint8_t* message, int32_t length, bool local) = 0;      // 2087
    virtual void Handle_CMD_Stance(const uint8_t* message, int32_t length, bool local) = 0;         // 2089
    virtual void Handle_CMD_Halt(const uint8_t* message, int32_t length, bool local) = 0;           // 2091

    // Seconds since the last server position record was applied.
    virtual float GetPositionsAge() const = 0;
};

// The argument of IBattleDisplayLink::CreateUnit.
struct UnitDisplaySetup
{
    int32_t mTroopType = 0;     // card type
    int32_t mTroopCount = 0;
    CUnitAI* mOwner = nullptr;  // the unit shown; the display reads its ground position
    int32_t mArmyIndex = 0;
    int32_t mUnitIndex = 0;
    int32_t mNationIndex = 0;   // selects the nation flag texture
    int32_t mFactionBits = 0;
    bool mBoss = false;         // use the boss graphics tables
    bool mAddToWorld = false;
};

// The world display of the battle: unit display, projectiles, mini-map, map events and floating
// texts. Display ids come from CreateUnit; -1 or an unknown id makes an operation do nothing.
// Positions are world units (x, y, z); colours are red-green-blue-alpha words.
class IBattleDisplayLink
{
public:
    virtual ~IBattleDisplayLink() = default;

    // Unit display.
    virtual int32_t CreateUnit(const UnitDisplaySetup& setup) = 0;         // display id
    virtual void PlaceTroop(int32_t id, int32_t troop, const float* position, float facingDegrees) = 0;
    // The animation mixer's result, or -1.
    virtual int32_t SetTroopAnimation(int32_t id, int32_t troop, int32_t action) = 0;
    // Places the unit's banner and bars (fractions 0..1; middle and bottom 0..100); returns the
    // height used.
    virtual float UpdateBanner(int32_t id, const float* position, float lift, float green, float red,
                               float middle, float bottom) = 0;
    virtual void SetFlagTint(int32_t id, float value) = 0;                 // 1.0: no tint
    virtual void KillUnit(int32_t id) = 0;                                 // hides troops and banner
    virtual void SetUnitVisible(int32_t id, bool visible) = 0;
    virtual void SetTroopVisibility(int32_t id, int32_t troop, bool visible, bool barsVisible) = 0;
    // The troop's graphic: a display event, its visibility, its model scale, a bone's position.
    virtual bool TriggerTroopEvent(int32_t id, int32_t troop, int16_t event, int32_t first, int32_t second) = 0;
    virtual void SetTroopGraphicVisible(int32_t id, int32_t troop, bool visible) = 0;
    virtual float GetTroopScale(int32_t id, int32_t troop) const = 0;       // 0 when none
    virtual void SetTroopScale(int32_t id, int32_t troop, float scale) = 0;
    virtual bool GetTroopBonePosition(int32_t id, int32_t troop, const char* bone, float* outPosition) const = 0;
    // A projectile flying from one point to another: speed in hundreds of world units a second,
    // delay in seconds before it shows, the arc's curvature, and the value its impact effect
    // carries (-1: none).
    virtual void LaunchProjectile(const float* from, const float* to, int32_t projectileType, float speed,
                                  float delay, float curvature, const BUILDING* targetBuilding,
                                  int32_t effectValue) = 0;

    // Mini-map icons. A troop's icon follows its graphic; a position icon follows the float pair
    // it is given, which must outlive the icon.
    virtual void AddTroopIcon(int32_t id, int32_t troop, int32_t layerMask, uint32_t colour) = 0;
    virtual void RemoveTroopIcon(int32_t id, int32_t troop) = 0;
    virtual void AddPositionIcon(const float* position, int32_t layerMask, uint32_t colour) = 0;
    virtual void BlinkPositionIcon(const float* position, uint32_t colour, float seconds) = 0;

    // Terrain texture layers (weights 0..1 for a whole layer, 0-255 for one cell) and loading a
    // layer's texture once.
    virtual void FillTextureLayer(int32_t layer, float weight) = 0;
    virtual void SetTextureWeight(int32_t x, int32_t y, int32_t layer, uint8_t weight) = 0;
    virtual void LoadTerrainTexture(int32_t layer) = 0;

    // A map event (null position: none; null orientation: the identity).
    virtual void TriggerEvent(int16_t event, const float* position, const WQuat* orientation, int32_t first,
                              int32_t second) = 0;
    // A floating text: "$" key (or plain text), four-character style code, position, colour.
    virtual void ShowFloatingText(const char* text, uint32_t style, const float* position, uint32_t colour,
                                  float scale) = 0;
};

// The battle mode and its HUD.
class IBattleModeLink
{
public:
    virtual ~IBattleModeLink() = default;
    // The server started the battle (units may act on their own from then).
    virtual bool HasBattleStarted() const = 0;
    // A unit left the field or the player's lists (gone, garrisoned): drop it from the selection.
    virtual void DropUnit(CUnitAI* unit) = 0;
    // HUD panels.
    virtual void ShowVictoryPanel(int32_t flag) = 0;
    virtual void ShowSurrenderTimer(float seconds) = 0;                    // 0 hides it
};

// The three links of one battle world; any may be null.
struct BattleLinks
{
    IBattleClientLink* mClient = nullptr;
    IBattleDisplayLink* mDisplay = nullptr;
    IBattleModeLink* mMode = nullptr;
};
