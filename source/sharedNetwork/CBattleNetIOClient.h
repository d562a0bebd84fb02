#pragma once
// The client of the battle server while a battle runs. The battle mode creates it, connects it,
// drives it once a frame and deletes it. It notifies no listener: every received packet goes to
// its own dispatcher. Main thread only.
#include "source/ai/BattleLinks.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CNetIOClient.h"
#include "source/sharedNetwork/QuestSeams.h"

#include <cstdint>
#include <memory>
#include <string>

class CGameClientObject;
class CBattleArmy;
class CMap;
struct BattleGameInfoArmy;
class CUnitAI;

// Battle client states.
constexpr int32_t kBattleStateNew = 0;
constexpr int32_t kBattleStateLoggedIn = 1;
constexpr int32_t kBattleStateBadVersion = 2;
constexpr int32_t kBattleStateGameNotFound = 3;
constexpr int32_t kBattleStateBadCookie = 4;
constexpr int32_t kBattleStateLoaded = 5;
constexpr int32_t kBattleStateLost = 6;

constexpr uint32_t PACKET_ID_LOGIN_BADVERSION = 2000;
constexpr uint32_t PACKET_ID_LOGIN_BADCOOKIE = 2001;
constexpr uint32_t PACKET_ID_LOGIN_GAMENOTFOUND = 2003;
constexpr uint32_t PACKET_ID_REQGAMEINFO = 2004;

constexpr uint32_t PACKET_ID_REQPLAYERSREADY = 2006;
constexpr uint32_t PACKET_ID_PLAYERSREADY = 2007;
constexpr uint32_t PACKET_ID_PLAYERSNOTREADY = 2008;
constexpr uint32_t PACKET_ID_PLAYERLOAD_UPDATE = 2009;
constexpr uint32_t PACKET_ID_REQBUILDINGINFO = 2010;
constexpr uint32_t PACKET_ID_BUILDINGINFO = 2011;
constexpr uint32_t PACKET_ID_WALLINFO = 2013;
constexpr uint32_t PACKET_ID_QFEEDBACK = 2017;
constexpr uint32_t ID_REQ_CHANGESPAWNPOINT = 2018;
constexpr uint32_t ID_CMD_GAMEPENDING = 2034;
constexpr uint32_t ID_MULTIPACKET = 2110;
constexpr uint32_t ID_REQ_OPEN_GATEHOUSE = 2121;
constexpr uint32_t ID_INFO_PROCESS_QUEST = 2133;

constexpr int32_t kBattleLoginSize = 36;
constexpr int32_t kLoadProgressSize = 32784;
constexpr int32_t kQuestFeedbackSize = 264;
constexpr int32_t kOpenGatehouseSize = 36;
constexpr int32_t kBattleArmySlots = 8;
constexpr int32_t kBuildingInfoHeader = 8;
constexpr int32_t kBuildingInfoRecord = 16;
constexpr int32_t kLoadingPlayers = 3;     // players whose progress a lobby shows

class CBattleNetIOClient final : public CNetIOClient, public IBattleClientLink, public IQuestFeedbackSender
{
public:
    static constexpr float kPingAfterIdle = 20.0f;     // seconds without a send
    static constexpr float kProgressEvery = 2.0f;      // seconds between load reports

    // Connects later to `host` (the settings' BattleServerIP when empty and settings exist).
    explicit CBattleNetIOClient(std::string host);
    ~CBattleNetIOClient() override;

    // State 0, then the node's connect to the battle host on port 19699.
    bool Connect();
    // A single peer, connected.
    bool IsConnected() const { return HasOneOpenPeer(); }
    // The per-frame step; with `noDispatch` only the node is serviced.
    void Update(float dt, bool noDispatch);
    // State 6 and dropped without a connection; else sent and the idle clock reset.
    void Send(const uint8_t* body, int32_t length) override;
    // The dispatcher; also the entry of each bundled packet.
    void Dispatch(const uint8_t* body, int32_t length);

    // Requests.
    void RequestLogin();
    void ExitGame();
    void RequestGameInfo();
    void RequestPlayersReady();
    void SendLoadProgress();
    void RequestBuildingInfo(int32_t army);
    void SendQuestFeedback(const uint8_t (&answers)[4], const std::string& text) override;
    void RequestChangeSpawnPoint(uint32_t spawnObjectId, uint16_t ownArmy);
    void RequestOpenGatehouse(uint32_t gatehouseId, uint16_t ownArmy, bool open);

    // The battle mode (null: none, and nothing is dispatched).
    void SetModeLink(IBattleModeLink* mode) { mMode = mode; }
    IBattleModeLink* GetModeLink() const { return mMode; }
    // The world display a world created by the game info is linked to (null: none).
    void SetDisplayLink(IBattleDisplayLink* display) { mDisplay = display; }
    void SetInterrupted(bool interrupted) { mInterrupted = interrupted; }
    bool IsInterrupted() const { return mInterrupted; }
    bool ArePlayersReady() const { return mPlayersReady; }
    bool HasBuildingInfo(int32_t army) const;
    void SetLoading(bool loading) { mLoading = loading; }
    bool IsLoadingBattle() const { return mLoading; }
    CGameClientObject* GetWorld() const { return mWorld; }
    // Whether `world` is the one the game info created here (the client deletes it).
    bool OwnsWorld(const CGameClientObject* world) const { return world != nullptr && world == mOwnWorld.get(); }
    // The battle world the handlers drive (not owned). Without one the game info creates one on
    // the mode's battle map (gMap, or a map of the client's own without a mode), which the client
    // keeps until it is destroyed or ReleaseOwnWorld.
    void SetWorld(CGameClientObject* world) { mWorld = world; }
    // Deletes the world the game info created; the handlers go on without a world.
    void ReleaseOwnWorld();

    // The locally applied commands; their handlers come with the battle world's command set.
    void HandleCommand2058Family(const uint8_t* message, int32_t length) override;
    void Handle_CMD_UnitAttack(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_BuildingAttack(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_ChestPickup(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_Formation(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_Stance(const uint8_t* message, int32_t length, bool local) override;
    void Handle_CMD_Halt(const uint8_t* message, int32_t length, bool local) override;
    float GetPositionsAge() const override;

protected:
    void HandlePacket(const uint8_t* body, int32_t length) override { Dispatch(body, length); }
    void SlotLost(int32_t slot) override;
    bool ContinuePoll() const override;
    bool HoldsMessages() const override;

private:
    void HandleLoginReply(const uint8_t* body, int32_t length);
    void HandleGameInfo(const uint8_t* body, int32_t length);
    // Commands.
    CUnitAI* FindUnit(int32_t army, int32_t unit) const;
    // The server's echo of an order this client applied when it was requested.
    bool IsOwnEcho(int32_t army, bool local, bool forced) const;
    void Unblock(const char* by);
    void UnitEvent(const CUnitAI& unit, int16_t event, int32_t value);
    bool RefuseCommand(const uint8_t* body, int32_t length);
    void HandleMove(uint32_t id, const uint8_t* body, int32_t length, bool local);
    void HandleAttack(uint32_t id, const uint8_t* body, int32_t length, bool local);
    void HandleSpecial(uint32_t id, const uint8_t* body, int32_t length);
    // The unit of a formation, stance or halt order (these have no forced bit), or null when the
    // order is refused, names no unit or is the echo of an own order; `outFirst` its parameter.
    CUnitAI* UnitOfUnforcedOrder(const uint8_t* message, int32_t length, bool local, uint32_t& outFirst);
    bool HandleUnitOrder(uint32_t id, const uint8_t* body, int32_t length);
    void HandlePositions(const uint8_t* body, int32_t length);
    void HandleTroopDeath(uint32_t id, const uint8_t* body, int32_t length);
    void HandleUnitDeath(const uint8_t* body, int32_t length);
    // The own army's experience for a kill: its floating text (none in a tournament) at the
    // position and the god favour it brings.
    void ShowExperience(int32_t experience, const float* position, float favour);
    void HandleResults(uint32_t id, const uint8_t* body, int32_t length);
    // The updates besides unit orders; false when the id is not one of them.
    bool HandleUpdate(uint32_t id, const uint8_t* body, int32_t length);
    void HandleSiege(const uint8_t* body);
    void HandleSpellReply(uint32_t id, const uint8_t* body);
    void HandleScriptInfo(const uint8_t* body);
    void HandleSpawn(uint32_t id, const uint8_t* body);
    void HandleReserveDeployed(int32_t army, int32_t unit, float x, float y);
    void HandleReserveReturned(int32_t army, int32_t unit);
    void HandleObjective(const std::string& text);
    void HandleStackDump(const uint8_t* body, int32_t length);
    void HandleMapDump(const uint8_t* body);
    // False, with the loading section left and its warning logged, when the battle was
    // interrupted or its mode or world went while it loaded.
    bool LoadingGoesOn();
    void LoadingFrame();
    void AddProgress(float amount);
    void CreateOwnWorld();
    // The weapon and armour items of the army's units; spells stay unequipped.
    void EquipUnits(CBattleArmy& army, const BattleGameInfoArmy& source);
    // Displays of the map's doodads from `handled` on; each adds its share of `progressForAll`.
    // Stops when a loading frame ended the client (`alive` false).
    int32_t ShowDoodads(size_t& handled, int32_t factionFlags, float progressForAll, const std::shared_ptr<bool>& alive);
    void HandleBundle(const uint8_t* body, int32_t length, int32_t depth);
    void HandleProcessQuest(const uint8_t* body, int32_t length);
    void HandleBuildingInfo(const uint8_t* body, int32_t length);
    void HandlePlayerLoadUpdate(const uint8_t* body, int32_t length);
    void SendId(uint32_t id);

    IBattleModeLink* mMode = nullptr;  // borrowed
    IBattleDisplayLink* mDisplay = nullptr;  // borrowed
    std::unique_ptr<CMap> mOwnMap;               // of a world the game info created
    std::unique_ptr<CGameClientObject> mOwnWorld;
    ScriptBattleHost mScriptHost;  // the own world's unit and building scripts, as the server runs them
    CGameClientObject* mWorld = nullptr;  // not owned
    bool mInterrupted = false;
    bool mBuildingInfo[kBattleArmySlots] = {};
    bool mPlayersReady = false;
    bool mLoading = false;
    float mIdleSeconds = 0.0f;      // since the last send
    float mProgressSeconds = 0.0f;  // since the last load report
    std::string mTextNamespace;     // the scenario's, for the unit chatter ("" for none)
};

extern CBattleNetIOClient* gBattleNetIO;
// Set when the battle client is destroyed; a poll or bundle in progress stops on it.
extern bool gBattleClientGone;
// Seconds since the last server position record was applied.
extern float gPositionsAge;
// The last objective text received.
extern std::string gBattlePendingText;
// Calls of the loading-progress callback since the last loading frame; lives from battle to
// battle.
extern int32_t gBattleLoadCallCount;
// The loading-progress callback of the battle set-up (event preloads and model loads).
void BattleLoadingProgress();
// The HUD timer text "m:ss" for the server's seconds; before the start the deployment time left.
// Empty for 0 or less.
std::string BattleTimerText(int32_t seconds, bool started);
// Every global of the battle client back to its start value (tests).
void ResetBattleClientGlobals();
