#pragma once
// One network endpoint: an ENet host that either connects to one server or listens for peers,
// and a table of connection slots. Driven by one ServiceRAM (or Service) call per frame on the
// main thread; neither ever waits.
//
// A client: SetPort, SetChannelCount, Connect (host name, port), then each frame ServiceRAM and
// read its connection from slot 0 while that slot is open or closing.

#include <cstdint>
#include <memory>
#include <vector>

class WNetCon;
class WNetConRAM;
class WNetMessage;
class WNetNode;
struct _ENetHost;
struct _ENetEvent;

// Initialises the network layer; asserts "res == 0". Once, at the application's set-up.
void WNetStartUp();
// Shuts the network layer down, at the application's shut-down.
void WNetShutDown();

// The in-process listening record of a node: the process has at most one current listener.
struct WNetRAMListener
{
    uint16_t mPort = 0;
    WNetNode* mWantsConnection = nullptr; // a node waiting to be paired with the listener
    std::unique_ptr<WNetConRAM> mPending; // this node's end of a pair, not yet in a slot
};

class WNetNode final
{
public:
    static constexpr uint16_t kDefaultPort = 17431;
    static constexpr int32_t kDefaultChannelCount = 32;
    static constexpr int32_t kListenPeerCount = 4;

    // Slot states.
    static constexpr int32_t kSlotFree = 0;
    static constexpr int32_t kSlotOpen = 2;
    static constexpr int32_t kSlotClosing = 3;
    static constexpr int32_t kSlotClosed = 4;

    // Attempt states (GetAttemptStatus).
    static constexpr int32_t kNeverTried = 0;
    static constexpr int32_t kConnecting = 1;
    static constexpr int32_t kConnected = 2;
    static constexpr int32_t kConnectFailed = 4; // the attempt failed or the server went away

    WNetNode();
    // Deletes every slot's connection, then the listening record and the ENet host.
    ~WNetNode();

    WNetNode(const WNetNode&) = delete;
    WNetNode& operator=(const WNetNode&) = delete;

    void SetPort(uint16_t port) { mPort = port; }
    // After Listen on port 0, the port the system chose.
    uint16_t GetPort() const { return mPort; }
    // Channels asked for by Connect (1 to 255).
    void SetChannelCount(int32_t count);

    // Becomes the process's in-process listener on the node's port; sets the listening flag.
    void ListenRAM();
    // Waits to be paired with the current in-process listener when it has the node's port and
    // nobody is waiting yet (status kConnecting); otherwise logs and fails (kConnectFailed).
    void ConnectRAM();

    // Creates an ENet host for 4 peers on any address and the node's port and sets the listening
    // flag. False (logged) when the host cannot be created.
    bool Listen();
    // The same bound to one address only ("127.0.0.1"); the port 0 picks a free one (GetPort).
    bool ListenOn(const char* hostName);

    // Deletes every slot's connection and the old host, creates a one-peer client host and starts
    // connecting to hostName:port with the channel count (status kConnecting). The connection
    // appears in slot 0 when the server accepts. False (logged, status kConnectFailed) when the
    // host, the address or the peer cannot be had; false without change for a null name.
    bool Connect(const char* hostName, uint16_t port);

    // Handles every pending ENet event once, without waiting.
    void Service();
    // The socket of the node's ENet host, -1 without one: for a caller that waits on several
    // nodes at once for traffic before servicing them again.
    int GetSocketHandle() const;
    // Pairs pending in-process connections, then Service.
    void ServiceRAM();

    void SetListening(bool listening) { mListening = listening ? 1 : 0; }
    bool IsListening() const { return mListening != 0; }
    int32_t GetAttemptStatus() const { return mAttemptStatus; }

    // Takes the connection into the first free slot (or a new one) and opens it; returns the slot.
    int32_t AddConnection(std::unique_ptr<WNetCon> connection);
    // The number of slots, free ones included.
    int32_t GetConnectionCount() const;
    // The slot's connection when the slot is open or closing, else null; outOpen (when given)
    // tells whether it is open.
    WNetCon* GetOpenConnection(int32_t index, bool* outOpen = nullptr) const;
    // The slot's connection whatever its state.
    WNetCon* GetConnection(int32_t index) const;
    // kSlotFree for an index out of range.
    int32_t GetConnectionState(int32_t index) const;
    int32_t FindConnection(const WNetCon* connection) const;

    // Every index-taking operation ignores an index out of range.
    void DeleteConnection(int32_t index);
    void MarkDisconnected(int32_t index);
    // DisconnectNow and free the slot; the object stays until the slot is reused.
    void ResetConnection(int32_t index);
    void MarkClosing(int32_t index);
    // Unless closed: graceful disconnect, state closed.
    void CloseConnection(int32_t index);
    // Unless closed or free: immediate disconnect, state closed.
    void CloseConnectionNow(int32_t index);
    void SetConnectionState(int32_t index, int32_t state);

    // Sends a copy of the message on channel 0 to every open or closing slot, then clears it.
    void Broadcast(WNetMessage& message);
    // The same through SendSecure with each connection's own key where its key flag is set.
    void BroadcastSecure(WNetMessage& message);

private:
    struct Slot
    {
        int32_t mState = kSlotFree;
        std::unique_ptr<WNetCon> mConnection;
    };

    bool IsValidIndex(int32_t index) const;
    // Deletes every connection and the slots themselves, then the ENet host.
    void DropHost();
    bool CreateListenHost(const char* hostName);
    void HandleConnect(const _ENetEvent& event);
    void HandleDisconnect(const _ENetEvent& event);
    void HandleReceive(const _ENetEvent& event);
    void BroadcastImpl(WNetMessage& message, bool secure);

    std::vector<Slot> mSlots;
    WNetRAMListener mRAMListener;
    _ENetHost* mHost = nullptr;   // owned; none until Listen or Connect
    WNetNode* mWaitingOn = nullptr; // the in-process listener this node waits to be paired with
    uint8_t mListening = 0;
    int32_t mAttemptStatus = kNeverTried;
    uint16_t mPort = kDefaultPort;
    int32_t mChannelCount = kDefaultChannelCount;
};
