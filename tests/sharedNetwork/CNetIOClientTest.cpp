#include "source/sharedNetwork/CNetIOClient.h"

#include "corvalib/Net/WNetCon.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Net/WNetProtocol.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "tests/kit/ScriptedNetCon.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The core driven by frame time alone: the server end is a connection that records what the
// client sends and queues what the test feeds it, so no socket and no sleeping is involved.
namespace
{
using SentMessage = ScriptedSent;

class StandInClient final : public CNetIOClient
{
public:
    explicit StandInClient(NetClientKind kind) : CNetIOClient(kind, "127.0.0.1")
    {
        auto connection = std::make_unique<ScriptedNetCon>(mSent);
        mConnection = connection.get();
        GetNode()->AddConnection(std::move(connection));
    }
    void HandlePacket(const uint8_t* body, int32_t length) override
    {
        mHandled.emplace_back(body, body + length);
        if (mOnPacket)
            mOnPacket();
    }
    void ClearLoginResult() override { ++mLoginResultClears; }
    using CNetIOClient::Send;

    int32_t PingsSent() const { return CountSent(mSent, {5, 0, 0, 0}); }

    std::vector<SentMessage> mSent;
    ScriptedNetCon* mConnection = nullptr; // owned by the node
    std::vector<std::vector<uint8_t>> mHandled;
    std::function<void()> mOnPacket;
    int32_t mLoginResultClears = 0;
};

struct Probe final : CNetMessageListener
{
    std::function<void(const uint8_t*, int32_t, int32_t)> mAction;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override
    {
        if (mAction)
            mAction(packet, length, source);
    }
};

constexpr float kFrame = 0.5f; // exact in binary, so frame sums carry no rounding

struct KeepAliveCase
{
    const char* name;
    NetClientKind kind;
    float runFor;                     // seconds of silence from the server
    std::vector<float> pingTimes;     // frame times at which ping 5 goes out (twice: two pings)
    float giveUpAt;                   // first frame time of the idle limit's effect; 0: none
};

// What the idle limit did by now, per kind.
bool GaveUp(const StandInClient& client, uint8_t lostFlag)
{
    switch (client.GetKind())
    {
    case NetClientKind::BattleFinder:
        return client.GetNode()->GetOpenConnection(0) == nullptr;
    case NetClientKind::Chat:
        return lostFlag == 1 && client.GetState() == kNetStateLost;
    case NetClientKind::Domain:
        return lostFlag == 1 && client.GetState() == kNetStateLost &&
               client.GetNode()->GetOpenConnection(0) == nullptr;
    case NetClientKind::Trade:
        return client.mLoginResultClears > 0;
    case NetClientKind::Login:
    case NetClientKind::Battle:
        return lostFlag != 0 || client.GetNode()->GetOpenConnection(0) == nullptr;
    }
    return false;
}
} // namespace

TEST(CNetIOClientKeepAlive, EachKindPingsAndGivesUpOnItsOwnSchedule)
{
    const KeepAliveCase cases[] = {
        // After 10 s of silence a ping every 2 s; the finder closes the slot past 20 s.
        {"finder", NetClientKind::BattleFinder, 25.0f, {12.5f, 15.0f, 17.5f, 20.0f}, 20.5f},
        // The trade client keeps its slot and pings on; it only clears its login result.
        {"trade", NetClientKind::Trade, 25.0f, {12.5f, 15.0f, 17.5f, 20.0f, 22.5f, 25.0f}, 20.5f},
        // Chat: idle pings plus the 20 s timed ping; lost past 30 s.
        {"chat", NetClientKind::Chat, 31.0f,
         {12.5f, 15.0f, 17.5f, 20.0f, 20.0f, 22.5f, 25.0f, 27.5f, 30.0f}, 30.5f},
        {"domain", NetClientKind::Domain, 35.0f, {12.5f, 15.0f, 17.5f, 20.0f, 22.5f, 25.0f, 27.5f, 30.0f}, 30.5f},
        // Login: the timed ping alone, whatever the silence; no limit.
        {"login", NetClientKind::Login, 45.0f, {20.0f, 40.0f}, 0.0f},
        // The battle client keeps its own send clock: the shared poll never pings nor gives up.
        {"battle", NetClientKind::Battle, 45.0f, {}, 0.0f},
    };
    for (const KeepAliveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StandInClient client(c.kind);
        uint8_t lost = 0;
        client.SetLostFlag(&lost);
        std::vector<float> pings;
        float gaveUpAt = 0.0f;
        for (float t = kFrame; t <= c.runFor; t += kFrame)
        {
            const int32_t before = client.PingsSent();
            client.Update(kFrame);
            for (int32_t i = before; i < client.PingsSent(); ++i)
                pings.push_back(t);
            if (gaveUpAt == 0.0f && GaveUp(client, lost))
                gaveUpAt = t;
        }
        EXPECT_EQ(pings, c.pingTimes);
        EXPECT_EQ(gaveUpAt, c.giveUpAt);
        for (const SentMessage& message : client.mSent)
            EXPECT_EQ(message.mChannel, 0);
    }
}

// Any received packet restarts the idle clock, whichever clock the kind uses, and puts the
// give-up off with it.
TEST(CNetIOClientKeepAlive, ReceivedPacketsHoldPingsAndGiveUpBack)
{
    for (const NetClientKind kind : {NetClientKind::BattleFinder, NetClientKind::Domain})
    {
        StandInClient client(kind);
        uint8_t lost = 0;
        client.SetLostFlag(&lost);
        for (float t = kFrame; t <= 50.0f; t += kFrame)
        {
            if (t == 9.0f || t == 18.0f)
                client.mConnection->Feed({200, 0, 0, 0});
            const int32_t before = client.PingsSent();
            client.Update(kFrame);
            if (t < 28.0f)
            {
                EXPECT_EQ(client.PingsSent(), before) << "ping at " << t;
                EXPECT_FALSE(GaveUp(client, lost)) << "gave up at " << t;
            }
        }
        EXPECT_GT(client.PingsSent(), 0);
        EXPECT_TRUE(GaveUp(client, lost));
    }
}

// The finder's slot closed at its idle limit is not read in that frame.
TEST(CNetIOClientKeepAlive, FinderReadsNothingFromTheSlotItCloses)
{
    StandInClient client(NetClientKind::BattleFinder);
    for (int frame = 0; frame < 40; ++frame) // 20 s
        client.Update(kFrame);
    client.mConnection->Feed({200, 0, 0, 0}); // resets the connection's clock, not the finder's
    client.Update(kFrame);
    EXPECT_TRUE(client.mHandled.empty());
    EXPECT_EQ(client.GetNode()->GetOpenConnection(0), nullptr);
}

// The player's idle time is what chat, trade and domain traffic says; the battle finder's and
// the login server's packets and every ping and pong leave it running (the finder used to reset it).
TEST(CNetIOClientKeepAlive, OnlyChatTradeAndDomainPacketsResetThePlayersIdleTime)
{
    struct Case
    {
        NetClientKind kind;
        uint8_t id;
        bool resets;
    };
    const Case cases[] = {
        {NetClientKind::Chat, 200, true},          {NetClientKind::Trade, 200, true},
        {NetClientKind::Domain, 200, true},        {NetClientKind::BattleFinder, 200, false},
        {NetClientKind::Login, 200, false},        {NetClientKind::Chat, PACKET_ID_PING, false},
        {NetClientKind::Domain, PACKET_ID_PONG, false},
    };
    const float saved = gIdleTime;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " id " << int(c.id));
        StandInClient client(c.kind);
        gIdleTime = 100.0f;
        client.mConnection->Feed({c.id, 0, 0, 0});
        client.Update(kFrame);
        EXPECT_EQ(client.mHandled.size(), 1u);
        EXPECT_EQ(gIdleTime, c.resets ? 0.0f : 100.0f);
    }
    gIdleTime = saved;
}

TEST(CNetIOClientSend, SecureSendStartsAtTheKindsThreshold)
{
    struct Case
    {
        NetClientKind kind;
        int32_t length;
        bool secure;
    };
    const Case cases[] = {
        {NetClientKind::Login, 31, true},   {NetClientKind::Login, 30, false},
        {NetClientKind::Login, 4, false},   {NetClientKind::Domain, 15, true},
        {NetClientKind::Domain, 14, false}, {NetClientKind::Chat, 400, false},
        {NetClientKind::Trade, 400, false}, {NetClientKind::BattleFinder, 400, false},
    };
    for (const Case& c : cases)
    {
        StandInClient client(c.kind);
        std::vector<uint8_t> body(static_cast<size_t>(c.length), 0x5A);
        client.Send(body.data(), c.length);
        ASSERT_EQ(client.mSent.size(), 1u);
        EXPECT_EQ(client.mSent[0].mSecure, c.secure) << static_cast<int>(c.kind) << " " << c.length;
        EXPECT_EQ(client.mSent[0].mBody, body);
        EXPECT_EQ(client.mSent[0].mChannel, 0);
    }
}

TEST(CNetIOClientSend, WithoutAnOpenSlotNothingIsSent)
{
    StandInClient client(NetClientKind::Chat);
    client.GetNode()->CloseConnection(0);
    const uint8_t body[4] = {1, 2, 3, 4};
    client.Send(body, 4);
    client.SendInt(7);
    EXPECT_TRUE(client.mSent.empty());
}

// A handler or a listener that deletes the client ends the poll: the rest of the queue is not
// read and nothing of the client is touched afterwards (the sanitizer sees any such access).
TEST(CNetIOClientUpdate, ClientDeletedDuringThePollIsLeftAlone)
{
    for (const bool byListener : {false, true})
    {
        SCOPED_TRACE(byListener ? "listener" : "handler");
        auto client = std::make_unique<StandInClient>(NetClientKind::Chat);
        int32_t handled = 0;
        client->mOnPacket = [&] {
            ++handled;
            if (!byListener)
                client.reset();
        };
        int32_t seenAfter = 0;
        Probe deleter;
        deleter.mAction = [&](const uint8_t*, int32_t, int32_t) {
            if (byListener)
                client.reset();
        };
        Probe later;
        later.mAction = [&](const uint8_t*, int32_t, int32_t) { ++seenAfter; };
        client->mConnection->Feed({100, 0, 0, 0});
        client->mConnection->Feed({101, 0, 0, 0});
        client->Update(kFrame);
        EXPECT_FALSE(client);
        EXPECT_EQ(handled, 1);
        // The listeners are not the client's: when a listener deletes it, the others still see
        // that packet; after the handler deleted it, none does.
        EXPECT_EQ(seenAfter, byListener ? 1 : 0);
    }
}

TEST(CNetIOClientUpdate, PacketsReachHandlerThenListenersWithTheSource)
{
    struct Case
    {
        NetClientKind kind;
        int32_t source;
    };
    const Case cases[] = {{NetClientKind::Login, 0},
                          {NetClientKind::Domain, 1},
                          {NetClientKind::Chat, 2},
                          {NetClientKind::Trade, 3},
                          {NetClientKind::BattleFinder, 5}};
    for (const Case& c : cases)
    {
        StandInClient client(c.kind);
        std::vector<std::pair<std::vector<uint8_t>, int32_t>> seen;
        Probe probe;
        probe.mAction = [&](const uint8_t* packet, int32_t length, int32_t source) {
            EXPECT_EQ(client.mHandled.size(), seen.size() + 1) << "the handler runs first";
            seen.emplace_back(std::vector<uint8_t>(packet, packet + length), source);
        };
        const std::vector<uint8_t> body = {0xBA, 0x13, 0, 0, 3, 0, 0, 0};
        client.mConnection->Feed(body);
        client.mConnection->Feed({1, 2}); // too short for an id: refused before anyone reads it
        client.Update(kFrame);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, body);
        EXPECT_EQ(seen[0].second, c.source);
        EXPECT_EQ(client.mHandled.size(), 1u);
    }
}
