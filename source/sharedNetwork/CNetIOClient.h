#pragma once
// What the server clients share: one owned network node whose only peer (slot 0) is the server,
// the connection state, the per-frame poll with its keep-alive, the send path, the shared request
// buffer and idle timer, and the unhandled-packet log line. Main thread only.
//
// The poll hands every received body to HandlePacket and then to gNetListeners. A body shorter
// than 4 bytes is refused before anything reads it. A handler or listener may delete the client:
// the poll notices and touches nothing of it afterwards.
#include <cstdint>
#include <memory>
#include <string>

class WNetCon;
class WNetNode;

// Which server a client talks to; picks the port, listener source, send rule and keep-alive.
enum class NetClientKind : uint8_t
{
    Login,
    Domain,
    Chat,
    Trade,
    BattleFinder,
    Battle,
};

// Connection states of the clients that keep one.
constexpr int32_t kNetStateIdle = 0;
constexpr int32_t kNetStateConnected = 1;
constexpr int32_t kNetStateConnecting = 2;
constexpr int32_t kNetStateLost = 3;
constexpr int32_t kNetStateLoggedIn = 4;
constexpr int32_t kNetStateRefused1 = 5;
constexpr int32_t kNetStateRefused2 = 6;

constexpr uint32_t PACKET_ID_PING = 5;
constexpr uint32_t PACKET_ID_PONG = 6;
constexpr uint32_t PACKET_ID_LOGIN_REQUEST = 7;
constexpr uint32_t PACKET_ID_LOGOUT = 8; // a service server's logout

// Requests are built here and sent at once; each request zeroes what it uses first.
constexpr int32_t kPacketBufferSize = 32776;
extern uint8_t gPacketBuffer[kPacketBufferSize];
// Seconds since the player's last network activity.
extern float gIdleTime;

// Per-kind constants and keep-alive rules.
struct NetClientRules
{
    uint16_t mPort;
    int32_t mListenerSource;   // -1: no listener hears this kind
    int32_t mSecureFromBody;   // bodies of this many bytes or more go through the secure send; 0 never
    bool mOwnIdleClock;        // false: the connection's idle time, advanced by the poll
    bool mPingWhenIdle;        // after 10 s idle, ping 5 every 2 s
    float mIdleLimit;          // seconds; 0: none
    bool mTimedPing;           // ping 5 every 20 s regardless of traffic
    bool mConnectSetsState;    // the poll moves connecting (2) to connected (1)
    bool mResetsIdleTime;      // a received packet other than ping or pong clears gIdleTime
};
const NetClientRules& GetNetClientRules(NetClientKind kind);

// The 32-byte service login record (36 with the battle finder's flag), message 7: cookie, client
// version 1.51.0.0 and nation id, all zero where the caller has none.
constexpr int32_t kServiceLoginSize = 32;
constexpr int32_t kServiceLoginFinderSize = 36;
void BuildServiceLoginRecord(uint8_t* out, const uint32_t (&cookie)[4], uint32_t nationId);
// The same with the cookie of gUserInfo and the nation id of gpCurrNationRef when both exist.
void BuildServiceLoginFromUser(uint8_t* out);

class CNetIOClient
{
public:
    static constexpr float kIdlePingAfter = 10.0f; // seconds
    static constexpr float kIdlePingEvery = 2.0f;
    static constexpr float kTimedPingEvery = 20.0f;

    // Creates the node; nothing is connected until Connect.
    CNetIOClient(NetClientKind kind, std::string host);
    virtual ~CNetIOClient();
    CNetIOClient(const CNetIOClient&) = delete;
    CNetIOClient& operator=(const CNetIOClient&) = delete;

    // Tests only: the port every client of this kind uses from now on instead of its fixed one;
    // 0 brings the fixed port back.
    static void SetPortOverrideForTest(NetClientKind kind, uint16_t port);
    static uint16_t GetPortFor(NetClientKind kind);

    // State 2, port, 32 channels, connect to the host. The node's result; false without a node.
    bool Connect();
    // The per-frame poll; dt is the frame time in seconds.
    void Update(float dt);
    // Frames body (kind byte 3) and sends it on channel 0 of slot 0, securely where the rules
    // say; dropped silently when the slot has no open connection.
    void Send(const void* body, int32_t length);
    // A 4-byte request holding only the id.
    void SendInt(uint32_t id);

    // The node's connection count, -1 without a node.
    int32_t GetPeerCount() const;
    // The node has exactly one connection and slot 0 yields it ("count < 2" logged for more).
    bool HasOneOpenPeer() const;
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }
    // State 5 gives 1, state 6 gives 2, anything else 0.
    int32_t GetLoginError() const;
    bool IsLoggedIn() const { return mState == kNetStateLoggedIn; }
    // The owner's lost flag: 1 is written there when the connection is found lost.
    void SetLostFlag(uint8_t* flag) { mLostFlag = flag; }
    NetClientKind GetKind() const { return mKind; }
    WNetNode* GetNode() const { return mNode.get(); }
    float GetIdleTime() const { return mIdleTime; }

protected:
    // The dispatcher: body starts with the 32-bit id; length >= 4.
    virtual void HandlePacket(const uint8_t* body, int32_t length) = 0;
    // The trade client's login-result byte is cleared on a missing slot and at its idle limit.
    virtual void ClearLoginResult() {}
    // A slot without an open connection (the battle client's lost connection).
    virtual void SlotLost(int32_t /*slot*/) {}
    // Deletes the node (the login client's early drop).
    void DropNode();
    // Answers a ping with the 4 bytes of id 6.
    void AnswerPing();
    // "UNKNOWN PACKET TYPE %d \"%s\"\n" and its kin, by kind.
    void LogUnknownPacket(uint32_t id) const;
    void ReportLost();
    // False once this client must stop reading in the current poll (checked after each packet's
    // handler and listeners); the battle finder stops when it is no longer the global client.
    virtual bool ContinuePoll() const { return true; }
    // While true the poll dispatches nothing: it answers each queued ping in place, removing it,
    // and leaves every other message queued in its order (the domain client inside a loading
    // section).
    virtual bool HoldsMessages() const { return false; }
    // Turns false when the client is destroyed: a subclass poll that runs its own steps after
    // Update checks it before touching itself again.
    const std::shared_ptr<bool>& GetAliveToken() const { return mAlive; }

private:
    // The keep-alive of one open slot; false when the slot was closed and is not read this frame
    // (the battle finder's idle close alone).
    bool KeepAlive(int32_t slot, WNetCon& connection, float dt);
    void AnswerQueuedPings(WNetCon& connection);
    void SendPing();

    NetClientKind mKind;
    std::string mHost;
    std::unique_ptr<WNetNode> mNode;
    std::shared_ptr<bool> mAlive;  // false once destroyed: a poll in progress checks it
    uint8_t* mLostFlag = nullptr;  // owner's; not owned
    int32_t mState = kNetStateConnecting;
    float mIdleTime = 0.0f;        // seconds, for kinds with their own idle clock
    float mPingTime = 0.0f;        // seconds since the last idle ping
    float mTimedPingTime = 0.0f;   // seconds since the last timed ping
};
