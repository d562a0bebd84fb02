#pragma once
// What the battle simulation calls in the sides built around it: the battle client (sending and
// the locally applied commands), the world display (unit display, mini-map, map events, floating
// texts) and the battle mode with its HUD. The battle world holds one pointer to each
// (CGameClientObject::SetLinks); a null pointer means that side does not exist (a headless run,
// a test, or the time before the battle mode set it up), and the simulation then does exactly
// what it does with a side that ignores the call: nothing is sent, shown or told. Main thread
// only. The links are borrowed: whoever sets them clears them before destroying them.
#include <cstdint>
#include <string>

class CBuildingAI;
class CUnitAI;
class WSpriteButton;
struct BUILDING;
struct ChestRecord;
struct Item;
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

// The effect value of a projectile without a trail effect.
constexpr int32_t kNoProjectileEffect = -1;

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
    // Invisibility: the troop shown or hidden, and drawn translucent while it is shown but
    // invisible (to the enemy, seen by its own player).
    virtual void SetTroopShown(int32_t id, int32_t troop, bool notInvisible, bool shown) = 0;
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
    // A floating text: "$" key (or plain text), four-character style code, position, colour word
    // (alpha low, then red, green, blue).
    virtual void ShowFloatingText(const char* text, uint32_t style, const float* position, uint32_t colour,
                                  float scale) = 0;

    // The troop's graphic wears an equipped item in its weapon or armour slot (the catalogue
    // dresses the model, CItemManager::GetItemImage); `param` is the item's parameter.
    virtual void AttachTroopItem(int32_t /*id*/, int32_t /*troop*/, const Item& /*item*/, uint16_t /*param*/,
                                 bool /*weapon*/) {}
    // A new emitter id of the event particle system, which becomes its current one; ids grow.
    virtual int32_t NewEffectId() { return 0; }

    // Battle buildings and chests. The display keeps its own objects per record; each call names
    // the record. A display without buildings ignores them.
    // A building appeared: its model, the owner's unit model (unless `withUnitModel` is false),
    // and its mini-map icon in `iconColour` with the footprint as layer mask.
    virtual void ShowBuilding(const BUILDING& /*building*/, int32_t /*faction*/, bool /*withUnitModel*/,
                              uint32_t /*iconColour*/) {}
    // Off the map: icon removed, model moved away and its second object hidden.
    virtual void HideBuilding(const BUILDING& /*building*/) {}
    // A damage effect (3010 or 3004) at point `pointIndex` of the variant's point list (-1: every
    // point) with `intensity`.
    virtual void StartBuildingEffect(const BUILDING& /*building*/, int32_t /*effect*/, int32_t /*pointIndex*/,
                                     int32_t /*intensity*/) {}
    // The destruction: emitters killed, icon removed, ruin model `ruin`, second object hidden.
    virtual void ShowBuildingRuin(const BUILDING& /*building*/, int32_t /*ruin*/) {}
    // Gate animation `animation` (0 open, 1 close) of animation set `set`.
    virtual void PlayGateAnimation(const BUILDING& /*building*/, int32_t /*set*/, int32_t /*animation*/) {}
    // A siege's state: the building's troop display (troops of `troopOwner`, -1 none) and its
    // mini-map icon in `iconColour`, blinking 60 s at 0.25 s when `blink`.
    virtual void ShowSiege(const BUILDING& /*building*/, int32_t /*troops*/, int32_t /*troopOwner*/,
                           uint32_t /*iconColour*/, bool /*blink*/) {}
    // A chest's model, event 8100 and blinking icon at world point (x, y); and its removal.
    virtual void ShowChest(const ChestRecord& /*chest*/, const float* /*position*/) {}
    virtual void RemoveChest(const ChestRecord& /*chest*/) {}
};

// The battle mode and its HUD.
class IBattleModeLink
{
public:
    virtual ~IBattleModeLink() = default;
    // The server started the battle (units may act on their own from then).
    virtual bool HasBattleStarted() const = 0;
    // The end-of-battle step ran: the battle client dispatches nothing more.
    virtual bool HasBattleEnded() const { return false; }
    // The battle client found its server connection gone.
    virtual void ConnectionLost() {}
    // The loading lobby's progress (0..100, the bar's percent); false when there is no lobby.
    virtual bool GetLobbyProgress(float& /*progress*/) const { return false; }
    // Another player's loading progress (0..100) in the lobby; a mode without a lobby ignores it.
    virtual void SetPlayerProgress(int32_t /*player*/, float /*progress*/, const std::string& /*name*/) {}
    // A unit left the field or the player's lists (gone, garrisoned): drop it from the selection.
    virtual void DropUnit(CUnitAI* unit) = 0;
    // A building was destroyed: dropped from the selection when selected.
    virtual void DropBuilding(const BUILDING* /*building*/) {}
    // HUD panels.
    virtual void ShowVictoryPanel(int32_t flag) = 0;
    virtual void ShowSurrenderTimer(float seconds) = 0;                    // 0 hides it
    // Target picks a unit script asks for: origin and range in world units, origin (-1, -1) is
    // the caster; the location pick's radius in world units and whether it needs open ground.
    virtual void BeginLocationPick(CUnitAI* /*caster*/, float /*originX*/, float /*originY*/, float /*range*/,
                                   float /*radius*/, bool /*openGround*/) {}
    virtual void BeginUnitPick(CUnitAI* /*caster*/, float /*originX*/, float /*originY*/, float /*range*/) {}
    virtual void BeginBuildingPick(CUnitAI* /*caster*/, float /*originX*/, float /*originY*/, float /*range*/) {}
    // A HUD client text from a script: kind 0 adds it (timed when seconds > 0), 1 updates it,
    // any other kind removes it. `code` is the id's four-character code.
    virtual void ClientText(uint32_t /*code*/, int32_t /*kind*/, float /*seconds*/, const std::u16string& /*text*/) {}
    // The HUD's loot display, awarded troop cards and loot list. A mode without them ignores them.
    // ShowLoot adds a removed chest's contents to the HUD's loot totals (CBattleHud's
    // AddLootRewards, which keeps no mana shards: the chest's floating text shows them); the
    // item key is the chest's three ids (item, value 2, value 3).
    virtual void ShowLoot(int32_t /*gold*/, int32_t /*wood*/, int32_t /*stone*/, int32_t /*food*/,
                          int32_t /*manaShards*/, const int16_t (& /*itemKey*/)[3]) {}
    virtual void AddAwardedCard(int32_t /*cardType*/) {}
    virtual void SetLootItemWon(int32_t /*item*/, bool /*byOwnPlayer*/) {}
    // The name of a loot item in the HUD's list; empty when unknown.
    virtual std::u16string GetLootItemName(int32_t /*item*/) const { return {}; }
    // A summoned unit became active; the caster's special is shown.
    virtual void AddActiveUnit(CUnitAI* /*unit*/) {}

    // The server's results arrived (gPlayerStats is filled): the battle ends.
    virtual void EndBattle() {}
    // The server's directions during the battle. A mode without the panel, timer, dialog or
    // camera in question ignores them.
    virtual void StartBattle() {}                                          // HUD to its battle layout
    virtual void MarkSurrendering(int32_t /*army*/) {}
    // The server tells the player to deploy (true): the HUD's surrender countdown starts, and the
    // player surrenders when it runs out; false, or a unit of the player's deployed, stops it.
    virtual void ShowSurrenderCountdown(bool /*show*/) {}
    // The wait for the other players timed out (the client is already interrupted).
    virtual void ShowTimedOut() {}
    virtual void SetTimerText(const std::string& /*text*/) {}              // "" clears it
    virtual void SetVictoryBar(float /*own*/, float /*other*/) {}
    virtual void SetShowVictoryCounter(bool /*shown*/) {}
    virtual void RefreshUnitList() {}
    // The server accepted a spell: the caster, the point (world units) and the summoned card type.
    virtual void OnSpellCast(CUnitAI* /*caster*/, float /*x*/, float /*y*/, int32_t /*summonedType*/) {}
    // A special was used: its cooldown starts on the HUD.
    virtual void StartSpecialCooldown(CUnitAI* /*unit*/) {}
    virtual void RefreshCommandPoints() {}
    // A unit left the reserve for the field, or went back.
    virtual void UnitDeployed(CUnitAI* /*unit*/) {}
    virtual void UnitReturnedToReserve(CUnitAI* /*unit*/) {}
    // The tutorial tip of that name (shown once per nation).
    virtual void ShowTip(const char* /*name*/) {}
    // A building changed hands; `toldHud` for the captures of own buildings.
    virtual void BuildingChangedHands(const BUILDING* /*building*/, bool /*toldHud*/) {}
    // The quest dialog: an advisor line (advisor 0: the own faction's), a text, a voice file.
    virtual void QueueAdvisorLine(int32_t /*advisor*/, const std::string& /*text*/) {}
    virtual void ShowObjectiveText(const std::string& /*text*/) {}
    virtual void PlayObjectiveVoice(const std::string& /*fileName*/) {}
    // The server points the player at a cell of the map: the mini-map blinks there for `seconds`.
    virtual void PingMiniMap(int32_t /*cellX*/, int32_t /*cellY*/, int32_t /*layerMask*/, int32_t /*seconds*/) {}
    // The game camera.
    virtual void LockCamera(bool /*locked*/) {}
    virtual void FollowUnit(CUnitAI* /*unit*/, float /*value*/) {}
    virtual void SetCameraDistance(float /*distance*/) {}
    virtual void MoveCamera(float /*x*/, float /*y*/) {}                   // also clears the focus
    // A cell where the client's map differs from the server's, flagged for the map dump.
    virtual void PlaceFightFlag(int32_t /*number*/, float /*x*/, float /*y*/) {}
    // Battle loading (the game-info handler). The lobby's status line ("$" key) and bar (0..100).
    virtual void SetLoadingStatus(const char* /*key*/) {}
    virtual void AddLobbyProgress(float /*amount*/) {}
    virtual void SetLobbyProgress(float /*value*/) {}
    // One whole frame, so the screen stays alive while the battle loads; between frames the
    // audio system's step.
    virtual void RunLoadingFrame() {}
    virtual void UpdateLoadingAudio() {}
    // Releases the terrain display's graphics before a battle loads.
    virtual void ReleaseTerrainGraphics() {}
    // The scenario's text namespace ("" when it names none).
    virtual void KeepTextNamespace(const std::string& /*textNamespace*/) {}
    // The banner of game-info slot 0 to 3 from its 18-byte nation flag record.
    virtual void SetNationFlag(int32_t /*slot*/, const uint8_t* /*record*/) {}
    // Terrain displays: the forest of a map section (255: the whole map) with a faction's
    // trees, one doodad's display and mini-map icon, the skybox of a faction (-1: the last
    // entry), and the view once the terrain is set up.
    virtual void BuildForest(const char* /*mapFileName*/, int32_t /*section*/, int32_t /*factionIndex*/) {}
    virtual void ShowDoodad(int32_t /*index*/, int32_t /*factionFlags*/) {}
    virtual void SetSkybox(int32_t /*factionIndex*/) {}
    virtual void SetUpBattleView() {}
};

// The battle's screens beside its HUD: the loading lobby, shown from the mode's set-up until the
// battle begins, and the end-of-battle dialogs. Without one (null link) the mode runs without
// them and every call is skipped.
class IBattleScreensLink
{
public:
    virtual ~IBattleScreensLink() = default;
    // Lobby: shown over the mode's screens; the step's text key and the own bar (percent,
    // 0..100); another player's bar (index 0..2 for players 2 to 4); closing ends the lobby.
    virtual void OpenLobby() = 0;
    virtual void SetLobbyText(const char* key) = 0;
    virtual void SetLobbyProgress(float percent) = 0;
    virtual void SetPlayerProgress(int32_t index, float percent, const std::string& name) = 0;
    virtual void CloseLobby() = 0;
    // The end-of-battle summary (and the combat details it opens), modal until the player leaves
    // it; gPlayerStats holds the results.
    virtual void RunEndDialogs() = 0;
};

// The battle HUD as the battle mode drives it. Until the HUD screens exist the mode runs without
// one (null link): every call is then skipped.
class IBattleHudLink
{
public:
    virtual ~IBattleHudLink() = default;
    // The HUD as a whole and its panels; a widget is named by its four-character code.
    virtual void ShowHud(bool /*shown*/) {}
    virtual bool IsHudShown() const { return false; }
    virtual void ShowPanels(bool /*shown*/) {}
    virtual void ShowWidget(uint32_t /*code*/, bool /*shown*/) {}
    // The victory panel; the HUD's client texts go with it.
    virtual void ShowVictoryPanel(bool /*shown*/) {}
    virtual void SelectCommandPanel(int32_t /*panel*/) {}
    virtual void CloseMenu() {}
    // The unit rows (hotbar) from the active (false) or reserve (true) list, a row's mark, the
    // list tab, and the text under the rows.
    virtual void RefreshUnitBar(bool /*reserve*/) {}
    virtual void MarkUnit(CUnitAI* /*unit*/, bool /*marked*/) {}
    virtual void SetListTab(bool /*reserve*/) {}
    virtual void SetUnderText(const std::u16string& /*text*/) {}
    // Texts: the battle timer, the command points.
    virtual void SetTimerText(const std::u16string& /*text*/) {}
    virtual void SetCommandPointText(const std::string& /*text*/) {}
    // The surrender timer (0 hides it) and its remaining seconds (0 when hidden).
    virtual void ShowSurrenderTimer(float /*seconds*/) {}
    virtual float GetSurrenderTime() const { return 0.0f; }
    // The victory bar from the own and the other army's points.
    virtual void SetVictoryBar(float /*own*/, float /*other*/) {}
    // The drag-selection box (screen pixels, width and height not negative), shown or hidden.
    virtual void ShowSelectionBox(bool /*shown*/, int16_t /*x*/, int16_t /*y*/, int16_t /*width*/,
                                  int16_t /*height*/) {}
    // The hover box of the unit under the cursor near (x, y); a null unit or false hides it.
    virtual void ShowUnitHover(bool /*shown*/, int /*x*/, int /*y*/, CUnitAI* /*unit*/) {}
    // The cursor is over the HUD's map monitor ("omon").
    virtual bool IsPointerOverMonitor() const { return false; }
    // Slot 0's unit: its hit points (troops alive x hit points per troop), morale and maximum;
    // its special's state (ready, seconds of cool-down left).
    virtual void SetSlotStatistics(int32_t /*hitPoints*/, float /*morale*/, float /*maxMorale*/) {}
    virtual void SetSlotSpecial(bool /*ready*/, int32_t /*secondsLeft*/) {}
    // A script's client text: added (timed when seconds > 0), updated, or removed.
    virtual void AddClientText(uint32_t /*code*/, float /*seconds*/, const std::u16string& /*text*/) {}
    virtual void UpdateClientText(uint32_t /*code*/, const std::u16string& /*text*/) {}
    virtual void RemoveClientText(uint32_t /*code*/) {}
    // The enemy took an own building, or took back one the own army had taken.
    virtual void OnBuildingLost(const BUILDING& /*building*/) {}
    // A text entry of the HUD has the keyboard (Return is its own then, not the chat's).
    virtual bool TakesTextEntry() const { return false; }
    // The loot panel: a chest's resources and item (key: three ids), an awarded troop card, the
    // outcome of a roll for entry `index` (kept by the own player, or lost), and the full name of
    // an entry's item (empty when there is no such entry).
    virtual void AddLootRewards(int32_t /*gold*/, int32_t /*wood*/, int32_t /*stone*/, int32_t /*food*/,
                                const int16_t (& /*itemKey*/)[3]) {}
    virtual void AddAwardedCard(int32_t /*cardType*/) {}
    virtual void SetLootRollState(int32_t /*index*/, bool /*kept*/) {}
    virtual std::u16string GetLootItemName(int32_t /*index*/) const { return {}; }
    // The quest dialog: an advisor line (advisor 0: the own army's) and the objective text.
    virtual void QueueAdvisorLine(int32_t /*advisor*/, const std::string& /*text*/) {}
    virtual void SetQuestText(const std::string& /*text*/) {}
    // The three team texts: the mode empties the first two every frame, then shows all three.
    virtual void ClearTeamTexts(int32_t /*count*/) {}
    virtual void ShowTeamTexts() {}
    // The mini-map in the HUD's map pane, once the battle begins.
    virtual void CreateMiniMap() {}
    // The players panel: one line per player of the battle world.
    virtual void ShowPlayersPanel() {}
    // The selected units' formation (-1 when they differ) and slot 0's stance.
    virtual void SelectFormationButton(int32_t /*formation*/) {}
    virtual void SetHoldGroundButton(int32_t /*stance*/) {}
    // The hovered building's box near (x, y): its health in percent (1-100) and its name.
    virtual void ShowBuildingHover(bool /*shown*/, int /*x*/, int /*y*/, int32_t /*percent*/,
                                   const std::string& /*name*/) {}
};

// The script host: every call from the simulation into unit and building scripts. Without a
// host (null link) no script runs and each call leaves its values as they are.
class IBattleScriptLink
{
public:
    virtual ~IBattleScriptLink() = default;
    // The building's tick scripts, in list order.
    virtual void TickBuildingScripts(CBuildingAI& building, float dt) = 0;
    // The damage scripts' say on one attack: may change `damage`; returns the hit flag.
    virtual bool BuildingDamage(CBuildingAI& building, float& damage, bool hit, CUnitAI& target) = 0;
    // Adds the building script file to the building's AI; false when refused.
    virtual bool AddBuildingScript(CBuildingAI& building, const char* fileName) = 0;
    // The unit's tick scripts, before its spell effects run.
    virtual void TickUnitScripts(CUnitAI& unit, float dt) = 0;
    // Appends each script's hover line (UTF-16) to `text`.
    virtual void AppendUnitHoverText(CUnitAI& unit, std::u16string& text) = 0;
    // The building's interface script sets up one of the HUD's building buttons (slot 0 to 5);
    // false when it has none or it failed.
    virtual bool SetupBuildingButton(CBuildingAI& /*building*/, WSpriteButton& /*button*/, int32_t /*slot*/)
    {
        return false;
    }
};

// The three links of one battle world; any may be null.
struct BattleLinks
{
    IBattleClientLink* mClient = nullptr;
    IBattleDisplayLink* mDisplay = nullptr;
    IBattleModeLink* mMode = nullptr;
    IBattleScriptLink* mScripts = nullptr;
};
