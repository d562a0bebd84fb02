#pragma once
// The login queue: shown modally by the login screen when the server queues the account. Shows
// the place in the queue from each 5050 message of the login server and closes itself with 900
// (clearing gLoginQueued) when the position reaches 0. The player leaves the queue with the
// layout's cancel (901); the login screen then tells the server (5051). Layout
// "gui/HUD/scr_login_queue.slb" with the position text 'qpos'. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>

class WTextBox;

class CLoginQueueDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_login_queue.slb";
    static constexpr int32_t kMsgQueuePosition = 5050; // {id, position, length}, 32-bit each
    static constexpr int32_t kMsgLeaveQueue = 5051;    // the 4-byte message sent on cancel
    static constexpr uint32_t kQueuePosTextId = 'qpos';
    static constexpr int32_t kQueueMessageBytes = 12;

    explicit CLoginQueueDialog(WGraphicGroup* superGroup);
    ~CLoginQueueDialog() override = default;

    // Finds 'qpos' (logs "queuePosText" when missing).
    void OnScreenLoaded(ScreenData* data) override;
    // Only 5050 from the login connection counts, and only while the dialog is up: a position
    // shows as "Position %d out of %d", position 0 ends the dialog with 900 (once). A message too
    // short for its three words is refused with a log line.
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source);

    WTextBox* GetQueuePosText() const { return mQueuePosText; }

private:
    // Forwards packets to the dialog; registered while the dialog exists.
    class Listener : public CNetMessageListener
    {
    public:
        explicit Listener(CLoginQueueDialog& owner) : mOwner(owner) {}
        void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override
        {
            mOwner.OnNetMessage(packet, length, source);
        }

    private:
        CLoginQueueDialog& mOwner;
    };

    Listener mListener{*this};
    WTextBox* mQueuePosText = nullptr; // 'qpos', owned by the screen's group
    bool mFinished = false;            // 900 was reported: later messages are not for us
};
