#pragma once
// The battle finder server's client: the lobby where battles are listed, created, joined and
// started, territory raids are requested and tournaments run. Its handlers feed the battle finder
// dialog, the battle builder and tournament dialogs and the domain mode's tournament state
// (ClientSeams.h); what they need of an absent screen is skipped. Main thread only.
//
// Every reply is checked against its body before anything is read: one that is shorter than its
// fixed part, or whose counts or counted fields run past it, is refused whole with a log line.
#include "source/sharedNetwork/CNetIOClient.h"

#include <cstdint>
#include <string>

class BattleListing;
class NetPacketReader;

constexpr uint32_t PACKET_ID_REQUEST_BATTLE_LIST = 1000;
constexpr uint32_t PACKET_ID_BATTLE_LIST_UPDATE = 1001;
constexpr uint32_t PACKET_ID_ADD_BATTLE_REQUEST = 1002;
constexpr uint32_t PACKET_ID_ADD_BATTLE_RESPONSE = 1003;
constexpr uint32_t PACKET_ID_REQUEST_JOIN_BATTLE = 1004;
constexpr uint32_t PACKET_ID_REQUEST_LEAVE_BATTLE = 1005;
constexpr uint32_t PACKET_ID_JOIN_BATTLE_RESPONSE = 1006;
constexpr uint32_t PACKET_ID_UPDATE_SINGLE_BATTLE = 1007;
constexpr uint32_t PACKET_ID_BEGIN_BATTLE_REQUEST = 1008;
constexpr uint32_t PACKET_ID_BEGIN_BATTLE_COMMAND = 1009;
constexpr uint32_t PACKET_ID_REQ_KICK_PLAYER = 1012;
constexpr uint32_t PACKET_ID_REQ_BAN_PLAYER = 1013;
constexpr uint32_t PACKET_ID_LATENCY_UPDATE = 1015;
constexpr uint32_t kFinderBattleDetailsRequest = 1016;
constexpr uint32_t kFinderBattleDetails = 1017;
constexpr uint32_t kFinderDetailChange = 1018; // also the latency report the client sends
constexpr uint32_t kFinderJoinTournament = 1019;
constexpr uint32_t kFinderTournamentJoined = 1020;
constexpr uint32_t kFinderTournamentStatus = 1021; // also the ready request the client sends
constexpr uint32_t kFinderIgnored1022 = 1022;
constexpr uint32_t kFinderArmyList = 1023; // also the faction request the client sends
constexpr uint32_t kFinderIgnored1024 = 1024;
constexpr uint32_t kFinderLeaveTournament = 1025;
constexpr uint32_t kFinderLeftTournament = 1026;
constexpr uint32_t kFinderTournamentStarting = 1027;
constexpr uint32_t kFinderTournamentReady = 1028;
constexpr uint32_t kFinderTournamentTimer = 1030;

// One battle of the list, 404 bytes on the wire; an AddBattle request carries one after its id
// and a spare word.
constexpr int32_t kBattleRecordSize = 404;
constexpr int32_t kBattleRecordNameField = 125;
constexpr int32_t kBattleRecordTextField = 253;
constexpr uint32_t kRaidCreationValue = 'RAID';

// What the raid dialog asks for; the target stays UTF-8 from here to the wire.
struct RaidRecord
{
    uint16_t mValue = 0;  // the raid's 16-bit value
    uint16_t mTime = 0;
    uint16_t mCP = 0;
    char mTarget[kBattleRecordNameField] = {}; // UTF-8, terminated
};

// Reads the body of a 1017 into `out`: false (logged, `out` as it was) when the announced
// fields do not lie inside the body. A 1017 whose +4 is not above 0 gives an empty listing.
bool ParseBattleDetails(const uint8_t* body, int32_t length, BattleListing& out);

class CBattleFinderClient final : public CNetIOClient
{
public:
    // Connects at once to host (the settings' battle finder server). noReadyMessages stops the
    // periodic tournament-ready messages.
    CBattleFinderClient(std::string host, bool noReadyMessages);
    ~CBattleFinderClient() override;

    // The node has one connection and slot 0 yields it; more than one asserts "count < 2".
    bool IsConnected() const;
    // The poll: latency clocks, tournament-ready messages, countdown, packets, latency ping.
    // Returns at once when a handler or listener deleted the client.
    void Update(float dt);

    void RequestLogin(bool extraFlag);
    void Logout();
    // a = b = -1: the whole list.
    void RequestBattleList(int32_t a, int32_t b);
    // name and text are optional (null: empty); name is the battle's name, never logged.
    void AddBattle(uint16_t type, uint16_t players, uint16_t cp, uint16_t value16, uint8_t scrimmage,
                   uint8_t byteValue, const char16_t* text, const char16_t* name, uint32_t questFlag);
    void RequestTerritoryRaid(const RaidRecord& raid);
    // Not sent while the finder dialog is busy.
    void JoinBattle(int32_t battleId, int32_t value, const char16_t* name);
    void LeaveBattle(int32_t battleId);
    void BeginBattle(int32_t battleId);
    void KickPlayer(int32_t battleId, int32_t playerId);
    void BanPlayer(int32_t battleId, int32_t playerId);
    void RequestBattleDetails(int32_t battleId);
    void SendLatency(int32_t battleId);
    void JoinTournament(int32_t first, int32_t second);
    void SetTournamentReady(bool ready);
    void SelectTournamentFaction(int32_t a, int32_t b);
    void LeaveTournament(int32_t value);
    void RequestTournamentTimer(uint32_t requestValue);

    uint32_t GetLastId() const { return mLastId; }
    int32_t GetCreationKind() const { return mCreationKind; }
    double GetLatency() const { return mLatency; } // milliseconds
    float GetTournamentCountdown() const { return mCountdown; }
    bool GetAutoJoin() const { return mAutoJoin != 0; }
    // While a dialog drives the client it sends no tournament-ready messages of its own.
    void SetDrivenByDialog(bool driven) { mNoReadyMessages = driven ? 1 : 0; }
    // The army-chosen flag, which the tournament dialog sets from the server's answer.
    void SetArmyChosen(bool chosen) { mAutoJoin = chosen ? 1 : 0; }
    bool IsTournamentWaiting() const { return mWaiting != 0; }
    bool IsTournamentFinished() const { return mFinished != 0; }

    // Public so that tests and fuzzers reach the dispatcher without a connection.
    void HandlePacket(const uint8_t* body, int32_t length) override;

protected:
    bool ContinuePoll() const override;

private:
    void SendBattleRecordRequest(const uint8_t* record);
    void SendPair(uint32_t id, uint32_t value);
    void SendTriple(uint32_t id, uint32_t first, uint32_t second);
    void HandlePong();
    void HandleLoginReply(NetPacketReader& in);
    void HandleBattleList(const uint8_t* body, int32_t length);
    void HandleCreationReply(NetPacketReader& in);
    void HandleJoinReply(NetPacketReader& in);
    void HandleBattleUpdate(const uint8_t* body, int32_t length);
    void HandleBeginBattle(NetPacketReader& in);
    void HandleLatency(NetPacketReader& in);
    void HandleDetails(const uint8_t* body, int32_t length);
    void HandleDetailChange(const uint8_t* body, int32_t length);
    void HandleTournamentStatus(const uint8_t* body, int32_t length);
    void HandleArmyList();
    void HandleLeftTournament(NetPacketReader& in);
    void HandleTournamentMessage(uint32_t id, NetPacketReader& in);
    void HandleTournamentTimer(NetPacketReader& in);
    void SetHudText(const char* text, int32_t flag);
    void ClearTournament();

    float mCountdown = 0.0f;        // seconds the HUD counts down; runs while above 0
    uint32_t mLastId = 0;
    int32_t mCreationKind = 0;      // the type of the last AddBattle; 2 after a raid
    double mLatency = 0.0;          // milliseconds
    double mLatencyTimer = 0.0;     // seconds, while a latency ping is outstanding
    double mLatencyInterval = 0.0;  // seconds, while none is
    float mReadyTimer = 15.0f;      // seconds since the last tournament-ready message
    uint8_t mPingOutstanding = 1;
    uint8_t mNoReadyMessages = 0;
    uint8_t mAutoJoin = 0;
    uint8_t mWaiting = 0;
    uint8_t mReadySent = 0;
    uint8_t mFinished = 0;
};

extern CBattleFinderClient* gBattleFinderClient;
