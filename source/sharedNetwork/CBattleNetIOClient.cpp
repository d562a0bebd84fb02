/*
 * Runs the client end of a battle connection, from login to the packets that drive the battle
 * world. Update is the per-frame entry: it advances the clocks, reports loading progress and lets
 * the base client poll, whose packets reach Dispatch through HandlePacket. Dispatch picks a
 * handler by the 32-bit id that opens each body, and bundles feed their entries back into it.
 * Requests write the same leading id and leave through Send, which also keeps the idle clock for
 * pings. A handler can end the battle or destroy the client, so code that runs on after
 * dispatching checks gBattleClientGone and the alive token before it touches members.
 */
#include "source/sharedNetwork/CBattleNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CGameSettings.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattleGameInfo.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/DataPacker.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// gBattleNetIO lives with the domain client's seams, which the game's library below this one reads.
bool gBattleClientGone = false;
// The constructor does not reset this, so the age runs on from one client to the next.
float gPositionsAge = 0.0f;
std::string gBattlePendingText;

void ResetBattleClientGlobals()
{
    gBattleClientGone = false;
    gPositionsAge = 0.0f;
    gBattlePendingText.clear();
    gBattleLoadCallCount = 0;
}

namespace
{
// Bundles inside bundles are unpacked; deeper than this is a lie and refused.
constexpr int32_t kMaxBundleDepth = 8;

std::string BattleHost(std::string host)
{
    // An explicit host wins; the settings only fill an empty one. The settings field is a fixed
    // array that may be full without a terminator, so strnlen bounds the copy.
    if (host.empty() && gGameSettings != nullptr)
        host.assign(gGameSettings->mBattleServerIP,
                    strnlen(gGameSettings->mBattleServerIP, CGameSettings::kHostSize));
    return host;
}
} // namespace

CBattleNetIOClient::CBattleNetIOClient(std::string host)
    : CNetIOClient(NetClientKind::Battle, BattleHost(std::move(host)))
{
    SetState(kBattleStateNew);
    // The destructor of an earlier client leaves this true. Still set, it would hold Update to
    // servicing the node and make ContinuePoll refuse every message.
    gBattleClientGone = false;
}

CBattleNetIOClient::~CBattleNetIOClient()
{
    gBattleClientGone = true;
    // Another sender may have registered since, and its link must survive this client.
    if (gQuestFeedbackSender == this)
        gQuestFeedbackSender = nullptr;
    gBattleTextNamespace = nullptr;
    // Members are destroyed in reverse order of declaration, so mScriptHost goes before mOwnWorld.
    // Clearing the world here does that work while the script host still exists.
    if (mOwnWorld != nullptr)
        mOwnWorld->Clear();
    gBattlePendingText.clear();
    gBattlePendingText.shrink_to_fit();
}

void CBattleNetIOClient::ReleaseOwnWorld()
{
    if (mOwnWorld == nullptr)
        return;
    // Only a link to the own world is cut; a world set from outside through SetWorld stays linked.
    if (mWorld == mOwnWorld.get())
        mWorld = nullptr;
    // The world goes before the map that was made for it.
    mOwnWorld.reset();
    mOwnMap.reset();
}

bool CBattleNetIOClient::Connect()
{
    const bool connected = CNetIOClient::Connect();
    // Set after the base connect, so the state is New whether or not it succeeded. Callers learn
    // of a failure from the return value alone.
    SetState(kBattleStateNew);
    return connected;
}

bool CBattleNetIOClient::HasBuildingInfo(int32_t army) const
{
    // The range test comes first, so an army outside 0 to 7 reads as having no info instead of
    // indexing past the array.
    return army >= 0 && army < kBattleArmySlots && mBuildingInfo[army];
}

void CBattleNetIOClient::Update(float dt, bool noDispatch)
{
    // The clocks advance ahead of the early returns, so time also counts in frames that dispatch
    // nothing.
    gPositionsAge += dt;
    mProgressSeconds += dt;
    mIdleSeconds += dt;
    float progress = 0.0f;
    // The clock restarts only when a report goes out. With frames of 0.5 s, the fourth reaches
    // 2.0, which is not yet above the limit, and the fifth sends at 2.5. If the mode has no
    // progress to give, the first later frame that has one reports at once.
    if (mLoading && mMode != nullptr && mMode->GetLobbyProgress(progress) && mProgressSeconds > kProgressEvery)
    {
        mProgressSeconds = 0.0f;
        SendLoadProgress();
    }
    if (GetNode() == nullptr)
        return;
    if (noDispatch || mMode == nullptr || mMode->HasBattleEnded() || gBattleClientGone)
    {
        GetNode()->ServiceRAM();
        return;
    }
    // A handler run by the poll may delete this client. The copied token outlives it, so the check
    // below reads no freed member.
    const std::shared_ptr<bool> alive = GetAliveToken();
    CNetIOClient::Update(dt);
    if (!*alive || gBattleClientGone)
        return;
    // The mode is tested again because a handler may have unlinked it during the poll.
    if (mMode != nullptr && mIdleSeconds >= kPingAfterIdle)
    {
        // Send resets the clock only once it has found an open connection. Zeroing it here too
        // keeps a ping that cannot be sent from being tried again every frame.
        mIdleSeconds = 0.0f;
        SendId(PACKET_ID_PING);
    }
}

void CBattleNetIOClient::SlotLost(int32_t slot)
{
    const int32_t state = GetNode()->GetConnectionState(slot);
    // A free or closed slot ends the connection for good as far as the state shows; for other slot
    // states the mode is told and the state stays.
    if (state == WNetNode::kSlotFree || state == WNetNode::kSlotClosed)
        SetState(kBattleStateLost);
    else if (mMode != nullptr)
        mMode->ConnectionLost();
}

bool CBattleNetIOClient::ContinuePoll() const
{
    return !gBattleClientGone && mMode != nullptr;
}

bool CBattleNetIOClient::HoldsMessages() const
{
    // This is not the mLoading flag, which IsLoadingBattle reads and which governs the progress
    // reports in Update.
    return IsLoading();
}

void CBattleNetIOClient::Send(const uint8_t* body, int32_t length)
{
    // The body is dropped, not queued, so a request made before the connection opens must be made
    // again.
    if (GetNode() == nullptr || GetNode()->GetOpenConnection(0) == nullptr)
    {
        SetState(kBattleStateLost);
        return;
    }
    mIdleSeconds = 0.0f;
    CNetIOClient::Send(body, length);
}

void CBattleNetIOClient::SendId(uint32_t id)
{
    uint8_t body[4];
    BytesWriteU32(body, id);
    Send(body, sizeof(body));
}

// The answer comes back through Dispatch, as a login reply or as one of the separate refusal ids,
// and shows in the state. A skipped login leaves the state unchanged.
void CBattleNetIOClient::RequestLogin()
{
    // Without a user or a nation there is nothing to log in with.
    if (gUserInfo == nullptr || gpCurrNationRef == nullptr)
    {
        LogMessage("Battle login skipped: no user or nation\n");
        return;
    }
    LogMessage("Request Login (Battle)\n");
    uint8_t body[kBattleLoginSize] = {};
    BuildServiceLoginFromUser(body);
    Send(body, sizeof(body));
    std::memset(body, 0, sizeof(body));
}

void CBattleNetIOClient::ExitGame() { SendId(PACKET_ID_EXITGAME); }
void CBattleNetIOClient::RequestGameInfo() { SendId(PACKET_ID_REQGAMEINFO); }
void CBattleNetIOClient::RequestPlayersReady() { SendId(PACKET_ID_REQPLAYERSREADY); }

void CBattleNetIOClient::SendLoadProgress()
{
    // Larger than the shared request buffer: its own zeroed one.
    std::vector<uint8_t> body(kLoadProgressSize, 0);
    float progress = 0.0f;
    if (mMode != nullptr)
        mMode->GetLobbyProgress(progress);
    BytesWriteU32(body.data(), PACKET_ID_PLAYERLOAD_UPDATE);
    // Bytes 4 to 7, where an incoming update carries the player index, stay zero. The full size is
    // sent even though only the id and the progress are filled in.
    BytesWriteF32(body.data() + 8, progress);
    Send(body.data(), kLoadProgressSize);
}

void CBattleNetIOClient::RequestBuildingInfo(int32_t army)
{
    // Needs no zeroing, since the two writes below cover all eight bytes.
    uint8_t body[8];
    BytesWriteU32(body, PACKET_ID_REQBUILDINGINFO);
    BytesWriteU32(body + 4, static_cast<uint32_t>(army));
    Send(body, sizeof(body));
}

void CBattleNetIOClient::SendQuestFeedback(const uint8_t (&answers)[4], const std::string& text)
{
    uint8_t body[kQuestFeedbackSize] = {};
    BytesWriteU32(body, PACKET_ID_QFEEDBACK);
    std::memcpy(body + 4, answers, 4);
    // The text field is the last 256 bytes, and copying at most 255 keeps a terminating zero. A
    // text of 300 characters fills bytes 8 to 262 and leaves byte 263 zero.
    std::memcpy(body + 8, text.data(), std::min<size_t>(text.size(), 255));
    Send(body, sizeof(body));
}

void CBattleNetIOClient::RequestChangeSpawnPoint(uint32_t spawnObjectId, uint16_t ownArmy)
{
    uint8_t body[12] = {};
    BytesWriteU32(body, ID_REQ_CHANGESPAWNPOINT);
    BytesWriteU32(body + 4, spawnObjectId);
    BytesWriteU16(body + 8, ownArmy);
    Send(body, sizeof(body));
}

void CBattleNetIOClient::RequestOpenGatehouse(uint32_t gatehouseId, uint16_t ownArmy, bool open)
{
    // Zeroed because the fields leave gaps: bytes 4 to 7, 10 and 11, and everything from 20 on go
    // out as zero.
    uint8_t body[kOpenGatehouseSize] = {};
    BytesWriteU32(body, ID_REQ_OPEN_GATEHOUSE);
    BytesWriteU16(body + 8, ownArmy);
    BytesWriteU32(body + 12, gatehouseId);
    BytesWriteU32(body + 16, open ? 1u : 0u);
    Send(body, sizeof(body));
}

void CBattleNetIOClient::Dispatch(const uint8_t* body, int32_t length)
{
    // Four bytes only cover the id. A handler that reads further fields has to check the length
    // for them itself.
    if (body == nullptr || length < 4)
    {
        LogMessage("Refused a battle packet of %d bytes: too short for a message id\n", length < 0 ? 0 : length);
        return;
    }
    const uint32_t id = BytesReadU32(body);
    switch (id)
    {
    case PACKET_ID_PING:
        SendId(PACKET_ID_PONG);
        break;
    // Accepted without action, which keeps them from being logged as unknown.
    case PACKET_ID_PONG:
    case PACKET_ID_PLAYERSNOTREADY:
    case PACKET_ID_WALLINFO:
    case ID_CMD_GAMEPENDING:
        break;
    case PACKET_ID_LOGIN_REQUEST:
        HandleLoginReply(body, length);
        break;
    // These ids lead to the same states as the refusal codes inside a login reply.
    case PACKET_ID_LOGIN_BADVERSION:
        SetState(kBattleStateBadVersion);
        break;
    case PACKET_ID_LOGIN_BADCOOKIE:
        SetState(kBattleStateBadCookie);
        break;
    case PACKET_ID_LOGIN_GAMENOTFOUND:
        SetState(kBattleStateGameNotFound);
        break;
    case PACKET_ID_GAMEINFO:
        HandleGameInfo(body, length);
        break;
    case PACKET_ID_PLAYERSREADY:
        mPlayersReady = true;
        break;
    case PACKET_ID_PLAYERLOAD_UPDATE:
        HandlePlayerLoadUpdate(body, length);
        break;
    case PACKET_ID_BUILDINGINFO:
        HandleBuildingInfo(body, length);
        break;
    case ID_MULTIPACKET:
        HandleBundle(body, length, 0);
        break;
    case ID_INFO_PROCESS_QUEST:
        HandleProcessQuest(body, length);
        break;
    case 2061: case 2062: case 2063: case 2094: case 2108: case 2126:
        // The final false is the handler's local argument: these orders arrived from the server
        // and were not applied by this client itself.
        HandleMove(id, body, length, false);
        break;
    case 2065: case 2068: case 2071: case 2075: case 2078:
        HandleAttack(id, body, length, false);
        break;
    case 2096: case 2100: case 2104:
        HandleSpecial(id, body, length);
        break;
    case 2087:
        Handle_CMD_Formation(body, length, false);
        break;
    case 2089:
        Handle_CMD_Stance(body, length, false);
        break;
    case 2091:
        Handle_CMD_Halt(body, length, false);
        break;
    case 2109:
        HandlePositions(body, length);
        break;
    case 2080: case 2081:
        HandleTroopDeath(id, body, length);
        break;
    case 2082:
        HandleUnitDeath(body, length);
        break;
    case 2040: case 2041: case 2042: case 2043:
        HandleResults(id, body, length);
        break;
    default:
        // HandleUpdate is tried only when HandleUnitOrder does not know the id, and the packet is
        // logged as unknown only when both decline.
        if (!HandleUnitOrder(id, body, length) && !HandleUpdate(id, body, length))
            LogUnknownPacket(id);
        break;
    }
}

void CBattleNetIOClient::HandleLoginReply(const uint8_t* body, int32_t length)
{
    if (length < 8)
    {
        LogMessage("Refused a battle login reply of %d bytes\n", length);
        return;
    }
    // Reply codes are not state numbers: code 1 becomes state 2, code 2 becomes state 4 and code 9
    // becomes state 3. An unlisted code leaves the state as it was.
    switch (BytesReadU32(body + 4))
    {
    case 0: SetState(kBattleStateLoggedIn); break;
    case 1: SetState(kBattleStateBadVersion); break;
    case 2: SetState(kBattleStateBadCookie); break;
    case 9: SetState(kBattleStateGameNotFound); break;
    default: break;
    }
}

void CBattleNetIOClient::HandleBundle(const uint8_t* body, int32_t length, int32_t depth)
{
    if (length < 8 || depth >= kMaxBundleDepth)
    {
        LogMessage("Refused a battle bundle of %d bytes\n", length);
        return;
    }
    const uint32_t count = BytesReadU32(body + 4);
    // Check every entry lies inside before handling any: a lying bundle is refused whole.
    int32_t offset = 8;
    // An entry is a 16-bit size followed by that many bytes. With a length of 20, a first entry of
    // size 4 moves the offset from 8 to 14; 6 bytes remain, so the second may hold up to 4 and a
    // size of 5 is refused. The two-byte test must come first, as it guards the read of the size.
    // Each entry takes at least two bytes, so an inflated count fails as soon as the body is used
    // up.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (length - offset < 2 || length - offset - 2 < BytesReadU16(body + offset))
        {
            LogMessage("Refused a battle bundle: entry %u runs past its %d bytes\n", i, length);
            return;
        }
        offset += 2 + BytesReadU16(body + offset);
    }
    // An entry may delete this client, so the loop condition must test the token before it reads
    // mMode.
    const std::shared_ptr<bool> alive = GetAliveToken();
    offset = 8;
    // The end of the battle or of the client stops the rest of the bundle.
    for (uint32_t i = 0; i < count && !gBattleClientGone && *alive && mMode != nullptr && !mMode->HasBattleEnded(); ++i)
    {
        const int32_t entryLength = BytesReadU16(body + offset);
        const uint8_t* entry = body + offset + 2;
        offset += 2 + entryLength;
        // Inner bundles are caught here because Dispatch would start them at depth 0 again and the
        // limit would never be reached. Depths 0 to 7 are unpacked. Entries under four bytes go to
        // Dispatch, which logs and skips them.
        if (entryLength >= 4 && BytesReadU32(entry) == ID_MULTIPACKET)
            HandleBundle(entry, entryLength, depth + 1);
        else
            Dispatch(entry, entryLength);
    }
}

void CBattleNetIOClient::HandleProcessQuest(const uint8_t* body, int32_t length)
{
    // The text starts at byte 8 and need not be terminated. A body of 6 bytes gives 0 available
    // and a pointer to its end, so the line is empty and nothing is read.
    const int32_t available = std::max(0, length - 8);
    const char* text = reinterpret_cast<const char*>(body + std::min(length, 8));
    const std::string line(text, strnlen(text, static_cast<size_t>(available)));
    LogMessage("Server ... [%s]\n", line.c_str());
}

void CBattleNetIOClient::HandleBuildingInfo(const uint8_t* body, int32_t length)
{
    if (length < kBuildingInfoHeader)
    {
        LogMessage("Refused building info of %d bytes\n", length);
        return;
    }
    // Both are unsigned 16-bit values and cannot be negative, so the army needs only upper bounds
    // below: one for the player list and one for mBuildingInfo.
    const int32_t army = BytesReadU16(body + 4);
    const int32_t count = BytesReadU16(body + 6);
    // Three records need 8 + 16 * 3 = 56 bytes. The largest count gives 1048568, well within
    // int32_t. Extra bytes at the end are ignored.
    if (length < kBuildingInfoHeader + kBuildingInfoRecord * count)
    {
        LogMessage("Refused building info: %d records in %d bytes\n", count, length);
        return;
    }
    // The team comes from the army's player record: an army the world does not have is refused.
    if (mWorld == nullptr || army >= static_cast<int32_t>(mWorld->GetPlayers().size()) ||
        army >= kBattleArmySlots)
    {
        LogMessage("Refused building info for army %d: no such army\n", army);
        return;
    }
    std::vector<std::unique_ptr<BUILDING>>* list = mWorld->GetArmyBuildingList(army);
    if (list == nullptr)
        return;
    // Set only once the packet can no longer be refused. A count of zero still marks the army, so
    // HasBuildingInfo means that an answer came, not that there are buildings.
    mBuildingInfo[army] = true;
    const uint32_t team = mWorld->GetPlayers()[static_cast<size_t>(army)].mTeam;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = body + kBuildingInfoHeader + kBuildingInfoRecord * i;
        auto building = std::make_unique<BUILDING>();
        building->PLAYERIDX = static_cast<uint32_t>(army);
        building->TEAMID = team;
        building->UID = BytesReadU32(record + 12);
        building->TYPE = record[0];
        building->POSX = record[1];
        building->POSY = record[2];
        building->mPlacement = record[3];
        building->HITPOINTS = BytesReadU32(record + 4);
        building->DAMAGE = BytesReadU32(record + 8);
        building->possessedBy = static_cast<int16_t>(army);
        list->push_back(std::move(building));
    }
    // Runs after the whole list is filled, so the new buildings are all in place when their AIs
    // are created.
    mWorld->CreateBuildingAIs();
}

void CBattleNetIOClient::HandlePlayerLoadUpdate(const uint8_t* body, int32_t length)
{
    constexpr int32_t kNameBytes = 128;
    char name[kNameBytes] = {};
    // A body too short for the 12-byte header gives -1 here and below, so one test refuses it. An
    // index of 2^31 or more also turns negative and is refused.
    const int32_t player = length >= 12 ? static_cast<int32_t>(BytesReadU32(body + 4)) : -1;
    const int32_t copied =
        length >= 12 ? DataPacker_UnpackBounded(body + 12, length - 12, 0, name, kNameBytes - 1) : -1;
    if (player < 0 || player >= kLoadingPlayers || copied < 0)
    {
        LogMessage("Refused a load progress of %d bytes for player %d\n", length, player);
        return;
    }
    const float progress = BytesReadF32(body + 8);
    // The name is cut at its first zero, or at the buffer's end if there is none.
    if (mMode != nullptr)
        mMode->SetPlayerProgress(player, progress, std::string(name, strnlen(name, kNameBytes)));
}

float CBattleNetIOClient::GetPositionsAge() const
{
    return gPositionsAge;
}
