/*
 * Sends the battle finder client's requests and runs its per-frame clocks. Requests write an id
 * and their fields into a packet, on the stack or in the shared gPacketBuffer, and pass it to
 * Send; the answers come back through HandlePacket. Update advances the clocks, then polls the
 * network through the base class, and pings last, since the poll may delete the client. Update and
 * the handlers share the latency, countdown and tournament members: a pong stops the latency
 * timer, and a tournament timer reply sets the countdown. gBattleFinderClient must name this
 * client, or Update stops after the poll.
 */
#include "source/sharedNetwork/CBattleFinderClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"

#include <cstdio>
#include <cstring>
#include <utility>

CBattleFinderClient* gBattleFinderClient = nullptr;

namespace
{
// The 4-byte id plus one 404-byte record.
constexpr int32_t kAddBattleSize = 408;
// Id, battle id and value take 12 bytes and the name field 1,021; the last 3 bytes stay zero.
constexpr int32_t kJoinBattleSize = 1036;
constexpr size_t kJoinNameField = 1021; // at most 1,020 bytes and the NUL
constexpr int32_t kLatencySize = 24;
constexpr float kReadyEvery = 15.0f;     // seconds
constexpr double kLatencyPingEvery = 10.0; // seconds

// Offsets inside a battle record.
constexpr int32_t kRecCreation = 4;
constexpr int32_t kRecPlayersWanted = 8;
constexpr int32_t kRecPlayersPresent = 10;
constexpr int32_t kRecCP = 12;
constexpr int32_t kRecType = 14;
constexpr int32_t kRecValue16 = 16;
constexpr int32_t kRecRaidTime = 18;
constexpr int32_t kRecScrimmage = 20;
constexpr int32_t kRecByteValue = 21;
constexpr int32_t kRecNameFlag = 22;
// The name field ends where the text starts, 23 + 125 = 148, and the text ends at 148 + 253 = 401,
// so the last 3 of the record's 404 bytes stay zero.
constexpr int32_t kRecName = 23;
constexpr int32_t kRecText = 148;
} // namespace

CBattleFinderClient::CBattleFinderClient(std::string host, bool noReadyMessages)
    : CNetIOClient(NetClientKind::BattleFinder, std::move(host)), mNoReadyMessages(noReadyMessages ? 1 : 0)
{
    Connect();
}

CBattleFinderClient::~CBattleFinderClient() = default;

// Turns false once the global is cleared or names another client; Update makes the same test after
// the poll.
bool CBattleFinderClient::ContinuePoll() const
{
    return gBattleFinderClient == this;
}

bool CBattleFinderClient::IsConnected() const
{
    return HasOneOpenPeer();
}

void CBattleFinderClient::Update(float dt)
{
    // One of the two clocks runs at a time. mPingOutstanding starts at 1, so the interval clock
    // stands still, and no periodic ping goes out, until the first pong clears the flag.
    if (mPingOutstanding != 0)
        mLatencyTimer += dt;
    else
        mLatencyInterval += dt;

    if (mNoReadyMessages == 0 && GetState() == kNetStateLoggedIn && gDomainTournamentMark != nullptr &&
        gDomainTournamentMark->IsInTournament() && mFinished == 0)
    {
        mReadyTimer += dt;
        // The timer starts at 15, so the first eligible update with a positive dt passes the limit
        // at once; later messages follow a little over 15 seconds apart.
        if (mReadyTimer > kReadyEvery)
        {
            mReadyTimer = 0.0f;
            // The first message carries 1, the later ones 0.
            SetTournamentReady(mReadySent == 0);
            mReadySent = 1;
        }
    }

    if (mCountdown > 0.0f)
    {
        // The last step can take the countdown below 0; that shows 0:00 once, and then the block
        // stops running. A countdown of 125.4 shows as 2:05.
        mCountdown -= dt;
        // A countdown from a far-off elapsed time can pass the 32-bit range.
        const long long seconds = mCountdown > 0.0f ? static_cast<long long>(mCountdown) : 0;
        char text[32];
        std::snprintf(text, sizeof(text), "%lld:%02lld", seconds / 60, seconds % 60);
        SetHudText(text, 0);
    }

    // The token is copied to the stack because the poll can delete this client: the flag must stay
    // readable and be tested before any member is touched again.
    const std::shared_ptr<bool> alive = GetAliveToken();
    CNetIOClient::Update(dt);
    if (!*alive || gBattleFinderClient != this)
        return;

    if (mLatencyInterval > kLatencyPingEvery)
    {
        // Resetting both clocks and raising the flag starts a new measurement. Until a pong clears
        // the flag the interval stays at 0, so no second ping follows.
        SendInt(PACKET_ID_PING);
        mLatencyTimer = 0.0;
        mPingOutstanding = 1;
        mLatencyInterval = 0.0;
    }
}

void CBattleFinderClient::SetHudText(const char* text, int32_t flag)
{
    if (gDomainHudTournament != nullptr)
        gDomainHudTournament->SetTournamentText(text, flag);
}

void CBattleFinderClient::SendPair(uint32_t id, uint32_t value)
{
    uint8_t body[8];
    BytesWriteU32(body, id);
    BytesWriteU32(body + 4, value);
    Send(body, sizeof(body));
}

void CBattleFinderClient::SendTriple(uint32_t id, uint32_t first, uint32_t second)
{
    uint8_t body[12];
    BytesWriteU32(body, id);
    BytesWriteU32(body + 4, first);
    BytesWriteU32(body + 8, second);
    Send(body, sizeof(body));
}

void CBattleFinderClient::RequestLogin(bool extraFlag)
{
    uint8_t body[kServiceLoginFinderSize] = {};
    BuildServiceLoginFromUser(body);
    // The flag is a 32-bit word right behind the common login block, so kServiceLoginFinderSize
    // must exceed kServiceLoginSize by at least 4.
    BytesWriteU32(body + kServiceLoginSize, extraFlag ? 1 : 0);
    LogMessage("Request Login (Battle Finder)\n");
    Send(body, sizeof(body));
    std::memset(body, 0, sizeof(body));
}

void CBattleFinderClient::Logout()
{
    SendInt(PACKET_ID_LOGOUT);
}

void CBattleFinderClient::RequestBattleList(int32_t a, int32_t b)
{
    std::memset(gPacketBuffer, 0, 16);
    BytesWriteU32(gPacketBuffer, PACKET_ID_REQUEST_BATTLE_LIST);
    BytesWriteU32(gPacketBuffer + 4, static_cast<uint32_t>(a));
    BytesWriteU32(gPacketBuffer + 8, static_cast<uint32_t>(b));
    // The last word is the current nation's 16-bit value, or 0 when there is no nation. Whole-list
    // and single-battle requests differ just in a and b and in the log line.
    BytesWriteU32(gPacketBuffer + 12, gpCurrNationRef != nullptr ? gpCurrNationRef->mValue16 : 0);
    if (a == -1 && b == -1)
        LogMessage("Requesting Battle List\n");
    else
        LogMessage("Requesting Battle Info: %d %d\n", a, b);
    Send(gPacketBuffer, 16);
}

void CBattleFinderClient::SendBattleRecordRequest(const uint8_t* record)
{
    // The record must hold kBattleRecordSize bytes and lie outside gPacketBuffer, which is cleared
    // before the copy.
    std::memset(gPacketBuffer, 0, kAddBattleSize);
    BytesWriteU32(gPacketBuffer, PACKET_ID_ADD_BATTLE_REQUEST);
    std::memcpy(gPacketBuffer + 4, record, kBattleRecordSize);
    Send(gPacketBuffer, kAddBattleSize);
}

void CBattleFinderClient::AddBattle(uint16_t type, uint16_t players, uint16_t cp, uint16_t value16, uint8_t scrimmage,
                                    uint8_t byteValue, const char16_t* text, const char16_t* name, uint32_t questFlag)
{
    // The record follows the id; its battle id word stays 0 for a new battle.
    uint8_t record[kBattleRecordSize] = {};
    BytesWriteU32(record + kRecCreation, questFlag);
    BytesWriteU16(record + kRecPlayersWanted, players);
    BytesWriteU16(record + kRecPlayersPresent, 1);
    BytesWriteU16(record + kRecCP, cp);
    BytesWriteU16(record + kRecType, type);
    BytesWriteU16(record + kRecValue16, value16);
    record[kRecScrimmage] = scrimmage;
    record[kRecByteValue] = byteValue;
    // The flag follows the pointer, not the content: an empty but non-null name still sets it to
    // 1.
    record[kRecNameFlag] = name != nullptr ? 1 : 0;
    if (name != nullptr)
        NetWriteUtf8(record + kRecName, kBattleRecordNameField, std::u16string_view(name));
    if (text != nullptr)
        NetWriteUtf8(record + kRecText, kBattleRecordTextField, std::u16string_view(text));
    LogMessage("Requesting Battle Registration: type=%d, players=%d, CP=%d %s %s\n", type, players, cp,
               scrimmage != 0 ? "scrimmage" : "", questFlag != 0 ? "quest" : "");
    // HandleCreationReply picks its path by this kind, so it is set before the request goes out.
    // One kind is kept, so a newer request replaces it.
    mCreationKind = type;
    SendBattleRecordRequest(record);
}

void CBattleFinderClient::RequestTerritoryRaid(const RaidRecord& raid)
{
    uint8_t record[kBattleRecordSize] = {};
    BytesWriteU32(record + kRecCreation, kRaidCreationValue);
    BytesWriteU16(record + kRecPlayersWanted, 1);
    BytesWriteU16(record + kRecPlayersPresent, 1);
    BytesWriteU16(record + kRecCP, raid.mCP);
    BytesWriteU16(record + kRecType, 3);
    BytesWriteU16(record + kRecValue16, raid.mValue);
    BytesWriteU16(record + kRecRaidTime, raid.mTime);
    // strnlen bounds the view by the array, so a target that fills all 125 bytes without a NUL is
    // not read past its end.
    const std::string_view target(raid.mTarget, strnlen(raid.mTarget, sizeof(raid.mTarget)));
    NetWriteUtf8(record + kRecName, kBattleRecordNameField, target);
    NetWriteUtf8(record + kRecText, kBattleRecordTextField, std::string_view("Raid"));
    LogMessage("Request - Territory Raid: time=%d, CP=%d, target=\"%s\"\n", raid.mTime, raid.mCP,
               reinterpret_cast<const char*>(record + kRecName));
    // The wire type is 3, yet the kind kept here is 2; that value sends the reply down the path
    // that skips the battle builder dialog.
    mCreationKind = 2;
    // The record's first word is its battle id, 0 for a new battle.
    SendBattleRecordRequest(record);
}

void CBattleFinderClient::JoinBattle(int32_t battleId, int32_t value, const char16_t* name)
{
    if (gBattleFinderDialog != nullptr && gBattleFinderDialog->IsBusy())
        return;
    uint8_t body[kJoinBattleSize] = {};
    BytesWriteU32(body, PACKET_ID_REQUEST_JOIN_BATTLE);
    BytesWriteU32(body + 4, static_cast<uint32_t>(battleId));
    BytesWriteU32(body + 8, static_cast<uint32_t>(value));
    if (name != nullptr)
        NetWriteUtf8(body + 12, kJoinNameField, std::u16string_view(name));
    LogMessage("Request - Join Battle (%d)\n", battleId);
    Send(body, sizeof(body));
}

void CBattleFinderClient::LeaveBattle(int32_t battleId)
{
    LogMessage("Request - Leave Battle (%d)\n", battleId);
    SendPair(PACKET_ID_REQUEST_LEAVE_BATTLE, static_cast<uint32_t>(battleId));
}

void CBattleFinderClient::BeginBattle(int32_t battleId)
{
    LogMessage("Request - Begin Battle\n");
    SendPair(PACKET_ID_BEGIN_BATTLE_REQUEST, static_cast<uint32_t>(battleId));
}

void CBattleFinderClient::KickPlayer(int32_t battleId, int32_t playerId)
{
    LogMessage("Request - Kick Player (%d)", playerId);
    SendTriple(PACKET_ID_REQ_KICK_PLAYER, static_cast<uint32_t>(battleId), static_cast<uint32_t>(playerId));
}

void CBattleFinderClient::BanPlayer(int32_t battleId, int32_t playerId)
{
    LogMessage("Request - Ban Player (%d)", playerId);
    SendTriple(PACKET_ID_REQ_BAN_PLAYER, static_cast<uint32_t>(battleId), static_cast<uint32_t>(playerId));
}

void CBattleFinderClient::RequestBattleDetails(int32_t battleId)
{
    SendPair(kFinderBattleDetailsRequest, static_cast<uint32_t>(battleId));
}

void CBattleFinderClient::SendLatency(int32_t battleId)
{
    // The layout matches what HandleDetailChange reads: sub-code 4 at +8, a zero word at +12, the
    // key (own nation id) at +16 and the value at +20. The latency is cut to whole milliseconds,
    // so 53.7 goes out as 53.
    std::memset(gPacketBuffer, 0, kLatencySize);
    BytesWriteU32(gPacketBuffer, kFinderDetailChange);
    BytesWriteU32(gPacketBuffer + 4, static_cast<uint32_t>(battleId));
    BytesWriteU32(gPacketBuffer + 8, 4);
    BytesWriteU32(gPacketBuffer + 16, gpCurrNationRef != nullptr ? static_cast<uint32_t>(gpCurrNationRef->mUIDcode) : 0);
    BytesWriteU32(gPacketBuffer + 20, static_cast<uint32_t>(static_cast<int32_t>(mLatency)));
    Send(gPacketBuffer, kLatencySize);
}

void CBattleFinderClient::JoinTournament(int32_t first, int32_t second)
{
    SendTriple(kFinderJoinTournament, static_cast<uint32_t>(first), static_cast<uint32_t>(second));
}

void CBattleFinderClient::SetTournamentReady(bool ready)
{
    SendPair(kFinderTournamentStatus, ready ? 1 : 0);
}

void CBattleFinderClient::SelectTournamentFaction(int32_t a, int32_t b)
{
    // The arguments change places on the wire: b goes at +4 and a at +8.
    SendTriple(kFinderArmyList, static_cast<uint32_t>(b), static_cast<uint32_t>(a));
}

void CBattleFinderClient::LeaveTournament(int32_t value)
{
    SendPair(kFinderLeaveTournament, static_cast<uint32_t>(value));
}

void CBattleFinderClient::RequestTournamentTimer(uint32_t requestValue)
{
    // HandleTournamentStatus passes on the word at +12 of its packet; the reply is handled by
    // HandleTournamentTimer.
    SendPair(kFinderTournamentTimer, requestValue);
}
