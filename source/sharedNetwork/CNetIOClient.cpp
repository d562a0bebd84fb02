/*
 * Drives a connection to one server per client object, with a constant table choosing how each
 * kind of server is treated. A frame enters through Update, which services the node, lets
 * KeepAlive judge each open slot, then drains that slot's messages into HandlePacket and the
 * listeners. Outgoing traffic, pings included, funnels through Send, which frames the body and
 * picks the plain or the secure path. Because packet handling can destroy the client or drop its
 * node in mid-poll, Update rechecks a shared alive flag and mNode before it goes on.
 */
#include "source/sharedNetwork/CNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetCon.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Net/WNetProtocol.h"
#include "corvalib/Utils/WBytes.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "source/sharedNetwork/PacketNames.h"

#include <array>
#include <cstring>
#include <utility>

uint8_t gPacketBuffer[kPacketBufferSize];
float gIdleTime = 0.0f;

namespace
{
constexpr size_t kKindCount = 6;

// Rows are found by the numeric value of NetClientKind, so their order must match the enum and a
// new kind needs its row at the same position.
constexpr std::array<NetClientRules, kKindCount> kRules = {{
    // port   source                  secure  own    idlePing limit  timed  connectState idleReset
    {19693, kNetSourceLogin,         31,     true,  false,   0.0f,  true,  false,       false}, // login
    {19695, kNetSourceDomain,        15,     false, true,    30.0f, false, true,        true},  // domain
    {19691, kNetSourceChat,          0,      false, true,    30.0f, true,  true,        true},  // chat
    {19697, kNetSourceTrade,         0,      true,  true,    20.0f, false, false,       true},  // trade
    {19701, kNetSourceBattleFinder,  0,      true,  true,    20.0f, false, true,        false}, // battle finder
    {19699, -1,                      0,      false, false,   0.0f,  false, false,       false}, // battle
}};

// Zero means no override, so the zero-filled array leaves every kind on its fixed port.
std::array<uint16_t, kKindCount> gPortOverride{};

size_t KindIndex(NetClientKind kind)
{
    return static_cast<size_t>(kind);
}

// The ids that are only keep-alive traffic, not the player's activity.
bool IsKeepAliveId(uint32_t id)
{
    return id == PACKET_ID_PING || id == PACKET_ID_PONG;
}
} // namespace

const NetClientRules& GetNetClientRules(NetClientKind kind)
{
    return kRules[KindIndex(kind)];
}

void BuildServiceLoginRecord(uint8_t* out, const uint32_t (&cookie)[4], uint32_t nationId)
{
    // The fields fill the 32 bytes exactly: id at 0, cookie words at 4 to 19, version halves at 20
    // to 27, nation id at 28. Anything past that, as in the 36-byte form, is left to the caller.
    std::memset(out, 0, kServiceLoginSize);
    BytesWriteU32(out, PACKET_ID_LOGIN_REQUEST);
    for (int i = 0; i < 4; ++i)
        BytesWriteU32(out + 4 + 4 * i, cookie[i]);
    constexpr uint16_t kVersion[4] = {1, 51, 0, 0};
    for (int i = 0; i < 4; ++i)
        BytesWriteU16(out + 20 + 2 * i, kVersion[i]);
    BytesWriteU32(out + 28, nationId);
}

void BuildServiceLoginFromUser(uint8_t* out)
{
    uint32_t cookie[4] = {};
    uint32_t nationId = 0;
    // Both must exist; if either is missing, the cookie and the nation id both stay zero.
    if (gUserInfo != nullptr && gpCurrNationRef != nullptr)
    {
        std::memcpy(cookie, gUserInfo->mCookie, sizeof(cookie));
        nationId = static_cast<uint32_t>(gpCurrNationRef->mUIDcode);
    }
    BuildServiceLoginRecord(out, cookie, nationId);
    std::memset(cookie, 0, sizeof(cookie));
}

CNetIOClient::CNetIOClient(NetClientKind kind, std::string host)
    : mKind(kind), mHost(std::move(host)), mNode(std::make_unique<WNetNode>()),
      mAlive(std::make_shared<bool>(true))
{
}

CNetIOClient::~CNetIOClient()
{
    *mAlive = false;
}

void CNetIOClient::SetPortOverrideForTest(NetClientKind kind, uint16_t port)
{
    gPortOverride[KindIndex(kind)] = port;
}

uint16_t CNetIOClient::GetPortFor(NetClientKind kind)
{
    const uint16_t port = gPortOverride[KindIndex(kind)];
    return port != 0 ? port : GetNetClientRules(kind).mPort;
}

bool CNetIOClient::Connect()
{
    // Set before the outcome is known, so the state reads connecting even after a false return.
    mState = kNetStateConnecting;
    if (!mNode)
        return false;
    const uint16_t port = GetPortFor(mKind);
    mNode->SetPort(port);
    mNode->SetChannelCount(32);
    return mNode->Connect(mHost.c_str(), port);
}

int32_t CNetIOClient::GetPeerCount() const
{
    return mNode ? mNode->GetConnectionCount() : -1;
}

bool CNetIOClient::HasOneOpenPeer() const
{
    if (!mNode)
        return false;
    const int32_t count = mNode->GetConnectionCount();
    WASSERT_TEXT(count < 2, "count < 2");
    // A count of one is not enough, since the slot may exist without an open connection; two or
    // more fail the assertion and give false.
    return count == 1 && mNode->GetOpenConnection(0) != nullptr;
}

int32_t CNetIOClient::GetLoginError() const
{
    if (mState == kNetStateRefused1)
        return 1;
    if (mState == kNetStateRefused2)
        return 2;
    return 0;
}

void CNetIOClient::DropNode()
{
    mNode.reset();
}

void CNetIOClient::ReportLost()
{
    // The flag and the state change together: with no flag registered, mState keeps its value.
    if (mLostFlag == nullptr)
        return;
    *mLostFlag = 1;
    mState = kNetStateLost;
}

void CNetIOClient::Update(float dt)
{
    if (!mNode)
        return;
    // The local copy keeps the flag's storage valid after the client is gone, so *alive can be
    // read without touching a member.
    const std::shared_ptr<bool> alive = mAlive;
    const NetClientRules& rules = GetNetClientRules(mKind);
    mNode->ServiceRAM();
    const int32_t count = mNode->GetConnectionCount();
    // Only a client still connecting is promoted; otherwise each frame would overwrite later
    // states such as logged in.
    if (count > 0 && mState == kNetStateConnecting && rules.mConnectSetsState)
        mState = kNetStateConnected;

    for (int32_t slot = 0; slot < count && mNode; ++slot)
    {
        WNetCon* connection = mNode->GetOpenConnection(slot);
        if (connection == nullptr)
        {
            // Chat and domain raise just the owner's flag here and leave mState alone, unlike
            // ReportLost. The battle finder reports a loss only for a slot that reads as closed,
            // so one that is merely not open is passed over.
            if (mKind == NetClientKind::Chat || mKind == NetClientKind::Domain)
            {
                if (mLostFlag != nullptr)
                    *mLostFlag = 1;
            }
            else if (mKind == NetClientKind::Trade)
                ClearLoginResult();
            else if (mKind == NetClientKind::BattleFinder &&
                     mNode->GetConnectionState(slot) == WNetNode::kSlotClosed)
                ReportLost();
            else if (mKind == NetClientKind::Battle)
            {
                // The battle mode's lost-connection handler may end the battle and the client.
                SlotLost(slot);
                if (!*alive || !ContinuePoll())
                    return;
            }
            continue;
        }
        if (!KeepAlive(slot, *connection, dt))
            continue;
        // KeepAlive has already run for this slot, so idle pings and idle limits stay in force
        // while messages are held back.
        if (HoldsMessages())
        {
            AnswerQueuedPings(*connection);
            continue;
        }

        WNetMessage message;
        // Re-read the slot each time: a handler may have dropped the node or closed the slot.
        while (mNode && (connection = mNode->GetOpenConnection(slot)) != nullptr &&
               connection->ReadMessage(message, -1, true))
        {
            // The first byte is the kind byte; the body follows.
            const int32_t length = message.GetLength() - 1;
            // The kind byte is not counted: a 5-byte message passes with length 4, a 4-byte one is
            // refused with 3, and an empty one gives -1, which is logged as 0.
            if (length < 4)
            {
                LogMessage("Refused a server packet of %d bytes: too short for a message id\n",
                           length < 0 ? 0 : length);
                message.Clear();
                continue;
            }
            const uint8_t* body = message.GetData() + 1;
            // Pings and pongs count here, so for trade and the battle finder an answer to the idle
            // ping restarts the clock. The shared gIdleTime below ignores them.
            if (rules.mOwnIdleClock)
                mIdleTime = 0.0f;
            if (rules.mResetsIdleTime && !IsKeepAliveId(BytesReadU32(body)))
                gIdleTime = 0.0f;
            HandlePacket(body, length);
            // The flag must be tested first, because ContinuePoll is a virtual call on an object
            // that may no longer exist. Returning here also skips the listeners and the timed
            // ping.
            if (!*alive || !ContinuePoll())
                return;
            if (rules.mListenerSource >= 0)
            {
                gNetListeners.Notify(body, length, rules.mListenerSource);
                if (!*alive || !ContinuePoll())
                    return;
            }
            message.Clear();
        }
    }
    if (!*alive || !mNode)
        return;

    if (rules.mTimedPing)
    {
        mTimedPingTime += dt;
        // The remainder is dropped: reaching 20.3 sends one ping and restarts from 0, so a long
        // frame causes no burst.
        if (mTimedPingTime >= kTimedPingEvery)
        {
            SendPing();
            mTimedPingTime = 0.0f;
        }
    }
}

void CNetIOClient::AnswerQueuedPings(WNetCon& connection)
{
    WNetMessage message;
    // The index moves only past messages that stay. With A, ping, B queued, it steps to 1, removes
    // the ping, finds B now at 1, steps to 2 and ends. A ping needs at least 5 bytes: the kind
    // byte and the id.
    for (int32_t index = 0; index < connection.GetMessageCount();)
    {
        if (!connection.PeekMessageAt(index, message))
            break;
        // The kind byte comes first, then the body.
        const bool ping = message.GetLength() >= 5 && BytesReadU32(message.GetData() + 1) == PACKET_ID_PING;
        message.Clear();
        if (!ping)
        {
            ++index;
            continue;
        }
        LogMessage("Handled ping in single loop\n");
        AnswerPing();
        connection.RemoveMessageAt(index);
    }
}

// Advances the idle clock first, then sends a due ping, then applies the limit, so the same frame
// can ping and still find the connection lost.
bool CNetIOClient::KeepAlive(int32_t slot, WNetCon& connection, float dt)
{
    const NetClientRules& rules = GetNetClientRules(mKind);
    float idle = 0.0f;
    if (rules.mOwnIdleClock)
    {
        mIdleTime += dt;
        idle = mIdleTime;
    }
    else
    {
        connection.SetIdleTime(connection.GetIdleTime() + dt);
        idle = connection.GetIdleTime();
    }
    // Kinds without the idle ping leave here and never reach the limit check below.
    if (!rules.mPingWhenIdle)
        return true;
    // In a first silence the ping goes out just after 12 s: 10 to pass the threshold, then more
    // than 2 on mPingTime. That timer keeps its value when traffic returns, so a later silence may
    // ping sooner.
    if (idle > kIdlePingAfter)
    {
        mPingTime += dt;
        if (mPingTime > kIdlePingEvery)
        {
            SendPing();
            mPingTime = 0.0f;
        }
    }
    // A silence of exactly the limit still passes. Beyond it, the switch runs again on each poll
    // until the clock is reset or the slot is no longer open.
    if (rules.mIdleLimit <= 0.0f || idle <= rules.mIdleLimit)
        return true;
    switch (mKind)
    {
    case NetClientKind::BattleFinder:
        // The state is not touched here; a later poll reports the loss once it sees the slot
        // closed.
        mNode->CloseConnection(slot);
        return false;
    case NetClientKind::Chat:
        ReportLost();
        return true;
    case NetClientKind::Trade:
        ClearLoginResult();
        return true;
    case NetClientKind::Domain:
        // Unlike the finder it goes on to its read; the closed slot yields nothing more.
        mNode->CloseConnection(slot);
        ReportLost();
        return true;
    // Neither kind gets this far, as both have mPingWhenIdle off; the cases complete the switch.
    case NetClientKind::Login:
    case NetClientKind::Battle:
        break;
    }
    return true;
}

void CNetIOClient::Send(const void* body, int32_t length)
{
    if (!mNode || body == nullptr || length < 0)
        return;
    WNetCon* const connection = mNode->GetOpenConnection(0);
    if (connection == nullptr)
        return;
    WNetMessage message;
    // A body that cannot be framed is dropped without a log line.
    if (!WNetProtocol::PackMessage(&message, WNetProtocol::kKindRequest, body, length))
        return;
    // All three conditions must hold. For the login kind, with its threshold of 31, a 32-byte body
    // goes secure on a secure connection, while a 4-byte ping goes plain.
    const int32_t secureFrom = GetNetClientRules(mKind).mSecureFromBody;
    if (secureFrom > 0 && length >= secureFrom && connection->IsSecure())
        connection->SendSecure(message, connection->GetKey(), 0);
    else
        connection->Send(message, 0);
    message.Clear();
}

void CNetIOClient::SendInt(uint32_t id)
{
    uint8_t body[4];
    BytesWriteU32(body, id);
    Send(body, sizeof(body));
}

void CNetIOClient::SendPing()
{
    SendInt(PACKET_ID_PING);
}

void CNetIOClient::AnswerPing()
{
    SendInt(PACKET_ID_PONG);
}

void CNetIOClient::LogUnknownPacket(uint32_t id) const
{
    // Chat prints the id unsigned and the others signed: 0xFFFFFFFF shows as 4294967295 there and
    // as -1 elsewhere.
    const int32_t signedId = static_cast<int32_t>(id);
    switch (mKind)
    {
    case NetClientKind::Trade:
        LogMessage("UNKNOWN PACKET TYPE %d  - \"%s\"\n", signedId, GetPacketName(signedId));
        break;
    case NetClientKind::Chat:
        LogMessage("ERROR - Unknown Packet Type: %u '%s'\n", id, GetPacketName(signedId));
        break;
    case NetClientKind::BattleFinder:
    case NetClientKind::Battle:
        LogMessage("UNKNOWN PACKET TYPE %d \"%s\"\n", signedId, GetPacketName(signedId));
        WASSERT_TEXT(false, "0");
        break;
    case NetClientKind::Login:
    case NetClientKind::Domain:
        LogMessage("UNKNOWN PACKET TYPE %d \"%s\"\n", signedId, GetPacketName(signedId));
        break;
    }
}
