#pragma once
// The message-box manager: a queue of message descriptions (MessageInfo) shown one at a time
// through the screen manager, each on its own WMessageBoxScreen built from the message layout
// ("gui/gscr_message.slb" unless set otherwise) and sized to its texts and buttons. Messages are
// queued (each shown modally after the one before it is closed), shown at once without waiting
// (ShowNow), or shown at once modally with the pressed button's command returned. The application
// makes one at set-up; the game's subclass pauses its game mode through OnModal. Main thread only.
//
// Queued records live at fixed addresses (the queue holds pointers), so a modal run may queue
// more messages while a screen still points at its record. The queue owns each record and its
// body; the destructor frees whatever is still queued.

#include "corvalib/Utils/WCycleUpdater.h"
#include "corvalib/Utils/WIDStringList.h"
#include "corvalib/Utils/WStdList.h"

#include <cstdint>

class WMessageBoxScreen;
class WScreenManager;

constexpr int MESSAGE_BOX_MAX_SUBJECT = 256; // bytes of the subject field
constexpr int kMessageBoxMaxButtons = 6;
constexpr int kMessageBoxCountdownPair = 4;  // the pair a countdown message uses for itself

struct MessageButton
{
    const void* mLabel = nullptr; // narrow or wide by MessageInfo::mWide; not owned
    int32_t mCommand = 0;
};

// One message. Filled by the caller (InitMessageInfo gives the defaults) and copied whole into
// the queue; the queue's copy takes over the body.
struct MessageInfo
{
    // A narrow text of fewer than 256 characters or a wide one of fewer than 128.
    alignas(char16_t) char mSubject[MESSAGE_BOX_MAX_SUBJECT] = {};
    void* mBody = nullptr;         // tracked allocation owned by the record; narrow or wide
    float mCountdown = -1.0f;      // seconds; -1 = none
    int32_t mValue = 1;            // the caller's; never read here
    int16_t mRect[4] = {0, 0, 330, 380};
    int32_t mTextSize = 1;         // any other value shows the body in the font 'SMAL'
    int32_t mUnused1 = 0;
    const char* mIcon = "";        // image archive name; empty: no icon
    int32_t mUnused2 = 0;
    int32_t mUnused3 = 0;
    int32_t mKind = 0;             // 'Advi' for advice
    int32_t mUnused4 = 0;
    uint8_t mPause = 1;            // OnModal around a modal showing
    int32_t mButtonCount = 0;      // at most 6, at most 4 with a countdown
    // With a countdown, pair 4 is the countdown's: its label the text (a format with one integer
    // placeholder, the whole seconds left; null leaves the body alone), its command the one
    // reported when the countdown runs out.
    MessageButton mButtons[kMessageBoxMaxButtons] = {};
    WMessageBoxScreen* mScreen = nullptr; // the live screen showing it; cleared when it goes
    uint8_t mWide = 0;             // subject, body and labels are wide texts
    uint8_t mUnused5 = 0;
    bool mShown = false;           // a screen was made for it (it is not shown again)
};

class WMessageBox : public WCycleUpdater
{
public:
    static constexpr int32_t kKindAdvice = 0x41647669; // 'Advi'
    static constexpr int32_t kCmdCancel = 901;
    static constexpr const char* kDefaultLayout = "gui/gscr_message.slb";

    WMessageBox();
    // Frees every queued record and its body; screens still showing one forget it.
    ~WMessageBox() override;

    // The defaults listed with MessageInfo.
    static void InitMessageInfo(MessageInfo* info);
    // Copies the text (wide or narrow by the record's flag) into a new tracked allocation that
    // becomes the body; a body the record had is freed.
    static void SetMessageText(MessageInfo* info, const void* text);
    // InitMessageInfo, then narrow subject and body, countdown, value and text size. Asserts
    // "subject != NULL", "body != NULL" and "strlen(subject) < MESSAGE_BOX_MAX_SUBJECT" (a longer
    // subject is cut to 255 characters).
    static void FillMessageInfo(const char* subject, const char* body, MessageInfo* info, float countdown,
                                int32_t value, int32_t textSize);

    // Shows the first queued record (modally) when it has not been shown yet.
    void Update() override;
    // Clears the record's screen, centres its rectangle a third down, appends a copy (which takes
    // the body: the caller's record is left without one) and runs Update at once.
    virtual void Enqueue(MessageInfo* info);
    virtual void ShowMessage(const char* subject, const char* body, float countdown, int32_t value,
                             int32_t textSize);
    // Kind 'Advi', pause on, no countdown, value 1.
    virtual void ShowAdvice(const char* subject, const char* body, int32_t textSize);
    // No buttons: the answer is 901 (cancel) unless a subclass adds some.
    virtual int32_t ShowModalMessage(const char* subject, const char* body);
    // A copy (taking the body) at the front of the queue, shown modally at once; the command of
    // the pressed button, 901 for cancel, or the countdown's command.
    virtual int32_t ShowModalNow(MessageInfo* info);
    // The same without waiting: the record stays first in the queue until RemoveMessage.
    virtual void ShowNow(MessageInfo* info);
    // Frees that record's body and the record; its screen, if still shown, forgets it. Nothing
    // for an index outside the queue.
    virtual void RemoveMessage(int index);
    virtual void SetScreenManager(WScreenManager* manager);
    // The name is not copied: it must outlive the manager (a literal).
    virtual void SetLayoutName(const char* name);
    virtual void OnMessageShown(WMessageBoxScreen* screen, MessageInfo* info);
    virtual void OnMessageClosed(MessageInfo* info);
    // True before a modal message that pauses is shown, false after it closed.
    virtual void OnModal(bool modal);
    // Shows a queued record (one not in the queue is copied to its front first). Not modal: 0 at
    // once. Modal: runs the screen manager's modal loop and removes the record after it.
    virtual int32_t Show(MessageInfo* info, bool modal);

    int GetQueueCount() const { return mQueue.GetCount(); }
    // Null outside the queue.
    MessageInfo* GetQueued(int index) const;
    WIDStringList& GetCommandStrings() { return mCommandStrings; }
    WScreenManager* GetScreenManager() const { return mScreenManager; }
    const char* GetLayoutName() const { return mLayoutName; }

private:
    // A heap copy of the record that takes its body (the caller's is left null).
    static MessageInfo* Adopt(MessageInfo* info);
    int IndexOf(const MessageInfo* info) const;
    void RemoveRecord(MessageInfo* info);
    void LayOut(WMessageBoxScreen* screen, const MessageInfo& info);

    WStdList mQueue{sizeof(MessageInfo*)};  // owned records, first shown first
    WScreenManager* mScreenManager = nullptr;
    const char* mLayoutName = kDefaultLayout;
    WIDStringList mCommandStrings;           // given to every message screen's commander
};
