/*
 * Owns a node's connections in numbered slots and turns network activity into changes of those
 * slots. Over the network, Listen or Connect creates an ENet host and Service handles its events;
 * in-process, ListenRAM and ConnectRAM leave requests that ServiceRAM later turns into a linked
 * pair. Both ways end in AddConnection, and a connection keeps its index until its slot is freed
 * or the host is dropped. Connections are made and packets read during the service calls, so the
 * owner must keep calling them.
 */
#include "corvalib/Net/WNetNode.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Net/WNetCon.h"
#include "corvalib/Net/WNetConENet.h"
#include "corvalib/Net/WNetConRAM.h"
#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetProtocol.h"

#include <enet/enet.h>

#include <cstdio>
#include <span>

namespace
{
// The node that is the process's current in-process listener, or null.
WNetNode* sRAMListener = nullptr;
} // namespace

// ENet must be initialized before a node creates a host.
void WNetStartUp()
{
    const int res = enet_initialize();
    WASSERT_TEXT(res == 0, "res == 0");
}

void WNetShutDown()
{
    enet_deinitialize();
}

WNetNode::WNetNode() = default;

WNetNode::~WNetNode()
{
    // Also deletes in-process connections, since they live in the same slots.
    DropHost();
    if (sRAMListener == this)
        sRAMListener = nullptr;
    // Neither end of a pairing that has not happened yet may point at a node that is gone; the
    // listener may no longer be the current one, so the links are followed both ways.
    if (mWaitingOn && mWaitingOn->mRAMListener.mWantsConnection == this)
        mWaitingOn->mRAMListener.mWantsConnection = nullptr;
    // Example: B waits on A, then C calls ListenRAM. sRAMListener now names C, yet B still points
    // at A, so A has to clear that link when it goes.
    if (WNetNode* waiting = mRAMListener.mWantsConnection)
        waiting->mWaitingOn = nullptr;
}

void WNetNode::SetChannelCount(int32_t count)
{
    if (count < 1 || count > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)
    {
        LogMessage("WNetNode: channel count %d refused\n", static_cast<int>(count));
        return;
    }
    // Takes effect at the next Connect, which asks the peer for this many channels; a refused
    // count leaves the old one in place.
    mChannelCount = count;
}

void WNetNode::DropHost()
{
    // Connections refer to the host's peers, so they go first.
    mSlots.clear();
    if (mHost)
    {
        enet_host_destroy(mHost);
        mHost = nullptr;
    }
}

void WNetNode::ListenRAM()
{
    // The record holds a copy of the port, and ConnectRAM compares against that copy. A port
    // changed later is not matched until ListenRAM runs again.
    mRAMListener.mPort = mPort;
    // Replaces an earlier listener for new requests. A node already waiting on the earlier one is
    // still served by that node's ServiceRAM.
    sRAMListener = this;
    mListening = 1;
}

void WNetNode::ConnectRAM()
{
    WNetRAMListener* const record = sRAMListener ? &sRAMListener->mRAMListener : nullptr;
    // The record has room for one waiting node, so a second ConnectRAM fails until the listener's
    // ServiceRAM has taken the first.
    if (!record || record->mPort != mPort || record->mWantsConnection)
    {
        LogMessage("WNetNode: no in-process listener free on port %u\n", static_cast<unsigned>(mPort));
        mAttemptStatus = kConnectFailed;
        return;
    }
    // Both directions are recorded so that whichever node is destroyed first can clear the other's
    // pointer.
    record->mWantsConnection = this;
    mWaitingOn = sRAMListener;
    mAttemptStatus = kConnecting;
}

bool WNetNode::Listen()
{
    return CreateListenHost(nullptr);
}

bool WNetNode::ListenOn(const char* hostName)
{
    if (!hostName)
        return false;
    return CreateListenHost(hostName);
}

bool WNetNode::CreateListenHost(const char* hostName)
{
    // The old host must release its socket first, or binding the same port again could fail.
    DropHost();

    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = mPort;
    // A null name keeps ENET_HOST_ANY, which listens on every local interface.
    if (hostName && enet_address_set_host(&address, hostName) != 0)
    {
        LogMessage("WNetNode: cannot resolve \"%s\" to listen on\n", hostName);
        return false;
    }
    // Channel limit 0: peers may ask for as many channels as the protocol allows.
    mHost = enet_host_create(&address, kListenPeerCount, 0, 0, 0);
    if (!mHost)
    {
        LogMessage("WNetNode: cannot listen on port %u\n", static_cast<unsigned>(mPort));
        return false;
    }
    ENetAddress bound{};
    // With port 0 the system picks a free port; reading it back lets mPort show the real one.
    if (enet_socket_get_address(mHost->socket, &bound) == 0)
        mPort = bound.port;
    mListening = 1;
    return true;
}

bool WNetNode::Connect(const char* hostName, uint16_t port)
{
    if (!hostName)
        return false;

    // Old connections go before the host they refer to; a reconnect then lands in slot 0.
    DropHost();
    // No address makes this a client host that accepts no incoming connections, and its single
    // peer has index 0.
    mHost = enet_host_create(nullptr, 1, 0, 0, 0);
    if (!mHost)
    {
        LogMessage("WNetNode: cannot create a client host\n");
        mAttemptStatus = kConnectFailed;
        return false;
    }

    ENetAddress address{};
    address.port = port;
    if (enet_address_set_host(&address, hostName) != 0)
    {
        LogMessage("WNetNode: cannot resolve \"%s\"\n", hostName);
        mAttemptStatus = kConnectFailed;
        return false;
    }

    // This starts the handshake without waiting for it. Service later reports the outcome as a
    // connect event, or as a disconnect event when the attempt fails.
    ENetPeer* peer = enet_host_connect(mHost, &address, static_cast<std::size_t>(mChannelCount), 0);
    WASSERT_TEXT(peer != nullptr, "peer != NULL");
    if (!peer)
    {
        mAttemptStatus = kConnectFailed;
        return false;
    }
    mAttemptStatus = kConnecting;
    return true;
}

void WNetNode::Service()
{
    if (!mHost)
        return;

    ENetEvent event;
    // Timeout 0 keeps this call from blocking. It does the socket work and returns at most one
    // event.
    int result = enet_host_service(mHost, &event, 0);
    while (result > 0)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            HandleConnect(event);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            HandleDisconnect(event);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            HandleReceive(event);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        // Takes events that are already queued without reading the socket again, so steady traffic
        // cannot hold the loop here; newer packets wait for the next Service.
        result = enet_host_check_events(mHost, &event);
    }
    if (result < 0)
        LogMessage("WNetNode: the network host reported an error\n");
}

int WNetNode::GetSocketHandle() const
{
    return mHost ? static_cast<int>(mHost->socket) : -1;
}

void WNetNode::HandleConnect(const ENetEvent& event)
{
    // The distance from the start of the peer array is the index that WNetConENet uses to find its
    // peer again.
    const std::ptrdiff_t position = event.peer - mHost->peers;
    const bool found = position >= 0 && static_cast<std::size_t>(position) < mHost->peerCount;
    WASSERT_TEXT(found, "myCon->mPeerIndex != -1");
    if (!found)
    {
        std::printf("Uh-oh, we ran out of connections... this person can't connect.\n");
        return;
    }

    auto connection = std::make_unique<WNetConENet>(mHost, static_cast<int32_t>(position));
    // Marks the peer as this connection's. Without it GetOwnPeer would return null and sends would
    // be dropped, and later events could not find the connection. Moving the unique_ptr below does
    // not move the object, so the address stays right.
    event.peer->data = connection.get();
    AddConnection(std::move(connection));
    if (mAttemptStatus == kConnecting)
        mAttemptStatus = kConnected;
}

void WNetNode::HandleDisconnect(const ENetEvent& event)
{
    // ENet reports a failed or timed-out attempt as a disconnect.
    if (mAttemptStatus == kConnecting)
    {
        // No connect event came for this attempt, so there is no slot to close.
        mAttemptStatus = kConnectFailed;
        return;
    }
    // Null when the connection was deleted or disconnected at once; both clear the field.
    if (auto* connection = static_cast<WNetCon*>(event.peer->data))
    {
        const int32_t index = FindConnection(connection);
        // The slot is closed but keeps its connection, so messages still queued there can be read
        // through GetConnection until it is deleted.
        if (index >= 0)
            mSlots[static_cast<std::size_t>(index)].mState = kSlotClosed;
        event.peer->data = nullptr;
    }
    // A client has lost its one peer, so its status reports failure; a listening node goes on
    // serving others.
    if (!mListening)
        mAttemptStatus = kConnectFailed;
}

void WNetNode::HandleReceive(const ENetEvent& event)
{
    // Packets are ignored until a client is connected, but they still reach the destroy call at
    // the end.
    if (mListening || mAttemptStatus == kConnected)
    {
        auto* connection = static_cast<WNetCon*>(event.peer->data);
        WASSERT_TEXT(connection != nullptr, "connection != NULL");
        WNetMessage message;
        // ReadPacket gets a view of the packet's bytes, so the packet must outlive this step.
        if (connection &&
            WNetProtocol::ReadPacket(std::span<const uint8_t>(event.packet->data, event.packet->dataLength), message))
            connection->Receive(message, event.channelID);
    }
    // A receive event hands the packet to the application, which must destroy it whether or not it
    // was used.
    enet_packet_destroy(event.packet);
}

void WNetNode::ServiceRAM()
{
    // The listener's half of the handshake. If B waits on A, A's call links a pair, keeps one end
    // and leaves the other as B's pending end; B's own next call picks it up. The ends are linked
    // at once, so what A sends in between is queued in B's end.
    if (WNetNode* waiting = mRAMListener.mWantsConnection)
    {
        auto first = std::make_unique<WNetConRAM>();
        auto second = std::make_unique<WNetConRAM>();
        WNetConRAM::Pair(*first, *second);
        // The waiting node's record is a member, so it always exists; a pending end it never
        // picked up is replaced (and unpaired by its destructor).
        waiting->mRAMListener.mPending = std::move(second);
        waiting->mWaitingOn = nullptr;
        mRAMListener.mWantsConnection = nullptr;
        AddConnection(std::move(first));
    }
    // The connecting node's half. The same record serves as request box for a listener and as
    // inbox for a connecting node.
    if (mRAMListener.mPending)
    {
        AddConnection(std::move(mRAMListener.mPending));
        WASSERT_TEXT(mAttemptStatus == kConnecting, "mAttemptStatus == kConnecting");
        mAttemptStatus = kConnected;
    }
    // A node may have in-process and ENet connections together; without a host this returns at
    // once.
    Service();
}

bool WNetNode::IsValidIndex(int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mSlots.size();
}

int32_t WNetNode::AddConnection(std::unique_ptr<WNetCon> connection)
{
    for (std::size_t i = 0; i < mSlots.size(); ++i)
    {
        // The lowest free slot is reused and the others stay put, so their indexes remain valid.
        // With slots open, free, open the new connection gets index 1.
        if (mSlots[i].mState == kSlotFree)
        {
            // The assignment also destroys a connection that ResetConnection left in the free
            // slot.
            mSlots[i].mConnection = std::move(connection);
            mSlots[i].mState = kSlotOpen;
            return static_cast<int32_t>(i);
        }
    }
    mSlots.push_back(Slot{kSlotOpen, std::move(connection)});
    return static_cast<int32_t>(mSlots.size() - 1);
}

int32_t WNetNode::GetConnectionCount() const
{
    // Counts free and closed slots too: it is the bound for looping over indexes, not the number
    // of live peers.
    return static_cast<int32_t>(mSlots.size());
}

WNetCon* WNetNode::GetOpenConnection(int32_t index, bool* outOpen) const
{
    if (outOpen)
        *outOpen = false;
    if (!IsValidIndex(index))
        return nullptr;
    const Slot& slot = mSlots[static_cast<std::size_t>(index)];
    if (slot.mState != kSlotOpen && slot.mState != kSlotClosing)
        return nullptr;
    // A closing connection is still returned, but with outOpen false, so the caller can tell it
    // from an open one.
    if (outOpen)
        *outOpen = slot.mState == kSlotOpen;
    return slot.mConnection.get();
}

WNetCon* WNetNode::GetConnection(int32_t index) const
{
    // Ignores the state, so a closed slot still gives its connection, and a free one may too.
    return IsValidIndex(index) ? mSlots[static_cast<std::size_t>(index)].mConnection.get() : nullptr;
}

int32_t WNetNode::GetConnectionState(int32_t index) const
{
    return IsValidIndex(index) ? mSlots[static_cast<std::size_t>(index)].mState : kSlotFree;
}

int32_t WNetNode::FindConnection(const WNetCon* connection) const
{
    // Slots emptied by DeleteConnection hold null and would otherwise match a null argument.
    if (!connection)
        return -1;
    for (std::size_t i = 0; i < mSlots.size(); ++i)
    {
        if (mSlots[i].mConnection.get() == connection)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void WNetNode::DeleteConnection(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    Slot& slot = mSlots[static_cast<std::size_t>(index)];
    // The destructor detaches from an ENet peer without telling the other side; close the
    // connection first when the peer should know.
    slot.mConnection.reset();
    slot.mState = kSlotFree;
}

void WNetNode::MarkDisconnected(int32_t index)
{
    if (IsValidIndex(index))
        mSlots[static_cast<std::size_t>(index)].mState = kSlotClosed;
}

void WNetNode::ResetConnection(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    Slot& slot = mSlots[static_cast<std::size_t>(index)];
    if (slot.mConnection)
        slot.mConnection->DisconnectNow();
    // The object stays in the free slot until DeleteConnection, DropHost or the next AddConnection
    // there destroys it, so pointers to it remain usable until then.
    slot.mState = kSlotFree;
}

void WNetNode::MarkClosing(int32_t index)
{
    // The test for open keeps a closed or free slot from coming back as closing, a state that
    // still receives broadcasts.
    if (IsValidIndex(index) && mSlots[static_cast<std::size_t>(index)].mState == kSlotOpen)
        mSlots[static_cast<std::size_t>(index)].mState = kSlotClosing;
}

void WNetNode::CloseConnection(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    Slot& slot = mSlots[static_cast<std::size_t>(index)];
    if (slot.mState == kSlotClosed)
        return;
    // The request is graceful, so for an ENet peer the disconnect event follows later and sets the
    // same closed state again.
    if (slot.mConnection)
        slot.mConnection->Disconnect();
    slot.mState = kSlotClosed;
}

void WNetNode::CloseConnectionNow(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    Slot& slot = mSlots[static_cast<std::size_t>(index)];
    // A free slot must stay free: marked closed, AddConnection would no longer reuse it.
    if (slot.mState == kSlotClosed || slot.mState == kSlotFree)
        return;
    if (slot.mConnection)
        slot.mConnection->DisconnectNow();
    slot.mState = kSlotClosed;
}

void WNetNode::SetConnectionState(int32_t index, int32_t state)
{
    // Stores the value as given and does not contact the peer; the Close calls do both.
    if (IsValidIndex(index))
        mSlots[static_cast<std::size_t>(index)].mState = state;
}

void WNetNode::BroadcastImpl(WNetMessage& message, bool secure)
{
    for (const Slot& slot : mSlots)
    {
        if ((slot.mState != kSlotOpen && slot.mState != kSlotClosing) || !slot.mConnection)
            continue;
        WNetMessage copy;
        // Sending consumes a message, so each recipient needs its own copy; otherwise the first
        // would leave nothing for the next.
        WNetProtocol::CloneMessage(message, copy);
        WNetCon& connection = *slot.mConnection;
        // A connection without a key gets the plain send even in a secure broadcast. Both kinds go
        // out on channel 0.
        if (secure && connection.IsSecure())
            connection.SendSecure(copy, connection.GetKey(), 0);
        else
            connection.Send(copy, 0);
    }
    // Consumes the original as Send does, also when no slot was open to receive it.
    message.Clear();
}

void WNetNode::Broadcast(WNetMessage& message)
{
    BroadcastImpl(message, false);
}

void WNetNode::BroadcastSecure(WNetMessage& message)
{
    BroadcastImpl(message, true);
}
