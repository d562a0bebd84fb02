/*
 * Turns login server packets into the queue text and, at position 0, into the end of the dialog.
 * OnNetMessage filters by state, source and id, then by length, and only then reads the other two
 * words. The text box is looked up once, when the screen loads.
 */
#include "source/frontend/CLoginQueueDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"

#include <cstdio>
#include <cstring>

namespace
{
int32_t ReadWord(const uint8_t* packet, int index)
{
    int32_t word = 0;
    // Copied byte by byte because a packet need not be aligned for a 32-bit read.
    std::memcpy(&word, packet + index * sizeof(int32_t), sizeof(word));
    return word;
}
} // namespace

CLoginQueueDialog::CLoginQueueDialog(WGraphicGroup* superGroup) : WMenuScreen(superGroup) {}

void CLoginQueueDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mQueuePosText = dynamic_cast<WTextBox*>(FindChildByID(static_cast<int>(kQueuePosTextId)));
    WASSERT_TEXT(mQueuePosText != nullptr, "queuePosText");
}

void CLoginQueueDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // Only the login server speaks for the queue, and only to a dialog that is still up.
    if (IsCleared() || mFinished || source != kNetSourceLogin || packet == nullptr ||
        length < static_cast<int32_t>(sizeof(int32_t)) || ReadWord(packet, 0) != kMsgQueuePosition)
        return;
    if (length < kQueueMessageBytes)
    {
        LogMessage("Login queue: message 5050 of %d bytes refused (needs %d)\n", length, kQueueMessageBytes);
        return;
    }
    const int32_t position = ReadWord(packet, 1);
    const int32_t queueLength = ReadWord(packet, 2);
    if (position != 0)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Position %d out of %d", position, queueLength);
        // Without the box positions go unshown, but position 0 still ends the dialog.
        if (mQueuePosText != nullptr)
            mQueuePosText->SetText(text, false);
        return;
    }
    gLoginQueued = 0;
    // Set before the report, so a message arriving during it is ignored.
    mFinished = true;
    ReportToSuper(kCmdAccept);
}
