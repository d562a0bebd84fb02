/*
 * Queues messages and shows the front one on a screen filled and sized from its record. Enqueue
 * appends a heap copy and lets Update show it when it reaches the front, while ShowModalNow and
 * ShowNow put the copy at the front and call Show directly. Show has the screen manager load the
 * layout, fills in the texts, calls LayOut and, for a modal message, blocks in DoModal until an
 * answer comes. The queue is the test of whether a record is still alive, so code that resumes
 * after a modal run looks the record up there before reading it.
 */
#include "corvalib/Interface/WMessageBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kSmallFont = 0x534D414C; // 'SMAL'
constexpr int kLabelMargin = 64;
constexpr int kBodyGap = 32;
constexpr int kButtonGap = 8;
constexpr int kBottomMargin = 50;
constexpr float kCentrePercent = 50.0f;

// Counts char16_t units before the terminator, so a character stored as a surrogate pair counts as
// two.
size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// Null when the layout has no child with this id or the child is of another type; callers then
// skip that part of the screen.
template <typename T>
T* FindChild(WMenuScreen* screen, int32_t id)
{
    return dynamic_cast<T*>(screen->FindChildByID(id));
}

float LabelWidth(const WFont2d& font, const void* label, bool wide)
{
    return wide ? font.MeasureTextW(static_cast<const char16_t*>(label)) : font.MeasureText(static_cast<const char*>(label));
}

// How many button pairs a record may use: six, or four when pair 4 holds its countdown.
int UsableButtons(const MessageInfo& info)
{
    // Any countdown other than exactly -1, zero included, reserves pair 4: a record asking for 6
    // buttons with a countdown of 10 gets 4, and a negative count becomes 0.
    const int most = info.mCountdown != -1.0f ? kMessageBoxCountdownPair : kMessageBoxMaxButtons;
    return std::clamp(info.mButtonCount, 0, most);
}
} // namespace

WMessageBox::WMessageBox() = default;

WMessageBox::~WMessageBox()
{
    // Each pass must shorten the queue for the loop to end, which holds because only non-null
    // records are ever added.
    while (mQueue.GetCount() > 0)
        RemoveMessage(mQueue.GetCount() - 1);
}

// Overwrites the body pointer without freeing it, so the record must not own a body when it comes
// here.
void WMessageBox::InitMessageInfo(MessageInfo* info)
{
    *info = MessageInfo{};
}

// Set mWide before calling, because it decides how the text is measured. The old body is freed
// before the copy is made, so text must not point into it. A null text or a failed allocation
// leaves the record without a body.
void WMessageBox::SetMessageText(MessageInfo* info, const void* text)
{
    TrackedFree(info->mBody);
    info->mBody = nullptr;
    if (text == nullptr)
        return;
    // The terminator is counted in: a two-letter wide text takes (2 + 1) * 2 = 6 bytes, a narrow
    // one 3.
    const size_t bytes = info->mWide ? (WideLength(static_cast<const char16_t*>(text)) + 1) * sizeof(char16_t)
                                     : std::strlen(static_cast<const char*>(text)) + 1;
    void* copy = TrackedMalloc(bytes);
    if (copy == nullptr)
        return;
    std::memcpy(copy, text, bytes);
    info->mBody = copy;
}

void WMessageBox::FillMessageInfo(const char* subject, const char* body, MessageInfo* info, float countdown,
                                  int32_t value, int32_t textSize)
{
    InitMessageInfo(info);
    WASSERT_TEXT(subject != nullptr, "subject != NULL");
    WASSERT_TEXT(body != nullptr, "body != NULL");
    if (subject != nullptr)
    {
        const size_t length = std::strlen(subject);
        WASSERT_TEXT(length < MESSAGE_BOX_MAX_SUBJECT, "strlen(subject) < MESSAGE_BOX_MAX_SUBJECT");
        // Leaves room for the terminator: of a 300-character subject 255 are kept and the zero
        // goes to index 255.
        const size_t kept = std::min(length, static_cast<size_t>(MESSAGE_BOX_MAX_SUBJECT - 1));
        std::memcpy(info->mSubject, subject, kept);
        info->mSubject[kept] = '\0';
    }
    SetMessageText(info, body);
    info->mCountdown = countdown;
    info->mValue = value;
    info->mTextSize = textSize;
}

// Only the body changes owner. Button labels and the icon name are copied as bare pointers, so
// they must stay valid for as long as the record may be shown.
MessageInfo* WMessageBox::Adopt(MessageInfo* info)
{
    auto* copy = new MessageInfo(*info);
    copy->mScreen = nullptr;
    copy->mShown = false;
    // A caller's subject may fill its field: the last unit always ends it, narrow or wide.
    copy->mSubject[MESSAGE_BOX_MAX_SUBJECT - 1] = '\0';
    // The last wide unit spans bytes 254 and 255, so both have to be zero to end a wide subject.
    copy->mSubject[MESSAGE_BOX_MAX_SUBJECT - 2] = '\0';
    info->mBody = nullptr;
    return copy;
}

MessageInfo* WMessageBox::GetQueued(int index) const
{
    // Asking past the end is an ordinary question here (an empty queue each frame), not a fault.
    if (index < 0 || index >= mQueue.GetCount())
        return nullptr;
    // The list stores pointers, so an item's address is a pointer to the record pointer and needs
    // one more dereference.
    const auto* slot = static_cast<MessageInfo* const*>(mQueue.GetItemAddress(index));
    return slot != nullptr ? *slot : nullptr;
}

// Compares addresses and never reads through info, which lets Show ask about a record that may
// already have been deleted.
int WMessageBox::IndexOf(const MessageInfo* info) const
{
    for (int i = 0; i < mQueue.GetCount(); ++i)
        if (GetQueued(i) == info)
            return i;
    return -1;
}

// Show blocks here until the message is closed. A front record already shown holds back those
// behind it until it is removed.
void WMessageBox::Update()
{
    MessageInfo* first = GetQueued(0);
    if (first != nullptr && !first->mShown)
        Show(first, true);
}

// With nothing ahead of it the message is shown inside this call, which returns only after it
// closes; otherwise it returns at once and a later Update shows the message. The caller's
// rectangle is changed too.
void WMessageBox::Enqueue(MessageInfo* info)
{
    info->mScreen = nullptr;
    ScreenCenterThird(info->mRect);
    MessageInfo* record = Adopt(info);
    mQueue.Add(&record);
    Update();
}

void WMessageBox::ShowMessage(const char* subject, const char* body, float countdown, int32_t value,
                              int32_t textSize)
{
    MessageInfo info;
    FillMessageInfo(subject, body, &info, countdown, value, textSize);
    Enqueue(&info);
}

void WMessageBox::ShowAdvice(const char* subject, const char* body, int32_t textSize)
{
    MessageInfo info;
    FillMessageInfo(subject, body, &info, -1.0f, 1, textSize);
    info.mKind = kKindAdvice;
    info.mPause = 1;
    Enqueue(&info);
}

int32_t WMessageBox::ShowModalMessage(const char* subject, const char* body)
{
    MessageInfo info;
    FillMessageInfo(subject, body, &info, -1.0f, 0, 1);
    return ShowModalNow(&info);
}

int32_t WMessageBox::ShowModalNow(MessageInfo* info)
{
    ScreenCenterThird(info->mRect);
    MessageInfo* record = Adopt(info);
    mQueue.AddFirst(&record);
    return Show(record, true);
}

void WMessageBox::ShowNow(MessageInfo* info)
{
    ScreenCenterThird(info->mRect);
    MessageInfo* record = Adopt(info);
    // Being first and marked as shown, this record keeps Update from showing queued messages until
    // RemoveMessage takes it out.
    mQueue.AddFirst(&record);
    Show(record, false);
}

void WMessageBox::RemoveRecord(MessageInfo* info)
{
    const int index = IndexOf(info);
    if (index < 0)
        return;
    // The screen must drop its pointer before the record is deleted, or it would go on reading
    // freed memory.
    if (info->mScreen != nullptr)
        info->mScreen->SetMessage(nullptr);
    TrackedFree(info->mBody);
    delete info;
    mQueue.RemoveAt(index);
}

void WMessageBox::RemoveMessage(int index)
{
    MessageInfo* info = GetQueued(index);
    if (info != nullptr)
        RemoveRecord(info);
}

void WMessageBox::SetScreenManager(WScreenManager* manager) { mScreenManager = manager; }
void WMessageBox::SetLayoutName(const char* name) { mLayoutName = name != nullptr ? name : kDefaultLayout; }
void WMessageBox::OnMessageShown(WMessageBoxScreen*, MessageInfo*) {}
void WMessageBox::OnMessageClosed(MessageInfo*) {}
void WMessageBox::OnModal(bool) {}

int32_t WMessageBox::Show(MessageInfo* info, bool modal)
{
    if (IndexOf(info) < 0)
    {
        MessageInfo* record = Adopt(info);
        mQueue.AddFirst(&record);
        info = record;
    }
    // Kept in a local because the record may be gone by the time the closing OnModal(false) has to
    // be decided.
    const bool pause = info->mPause != 0;
    if (modal && pause)
        OnModal(true);

    auto* screen = new WMessageBoxScreen();
    screen->SetRect(info->mRect);
    screen->SetReportAllCommands(true);
    info->mScreen = screen;
    // Set before the modal loop runs, so an Enqueue made during it, which calls Update, does not
    // show this record a second time.
    info->mShown = true;
    screen->SetMessage(info);

    WASSERT_TEXT(mScreenManager != nullptr, "mScreenManager != NULL");
    if (mScreenManager == nullptr)
    {
        delete screen;
        if (modal)
        {
            // Pairs with the OnModal(true) above, so a subclass that paused is released even
            // though nothing was shown.
            if (pause)
                OnModal(false);
            RemoveRecord(info);
        }
        return 0;
    }
    if (modal)
        mScreenManager->ShowDialog(mLayoutName, screen, kNoScreenID);
    else
        mScreenManager->ShowScreen(mLayoutName, WScreenManager::kModeOver, nullptr, screen, true, kNoScreenID);

    WIDStringList& strings = screen->GetCommandStrings();
    strings.Clear();
    strings.AddAll(mCommandStrings);

    // The children can be looked up only from here on, once the manager has been given the layout
    // to build the screen from.
    auto* iconGroup = FindChild<WGraphic2D>(screen, kMessageIconGroupId);
    const bool hasIcon = info->mIcon != nullptr && info->mIcon[0] != '\0';
    if (iconGroup != nullptr)
        iconGroup->SetVisible(hasIcon);
    if (hasIcon)
    {
        if (auto* icon = FindChild<WSprite>(screen, kMessageIconId); icon != nullptr)
        {
            icon->ReleaseImage();
            icon->LoadImage(info->mIcon);
        }
    }

    const bool wide = info->mWide != 0;
    if (auto* body = FindChild<WTextBox>(screen, kMessageBodyId); body != nullptr)
    {
        body->SetText(info->mBody, wide);
        if (info->mTextSize != 1)
            body->SetFont(WFontManager2d::GetInstance()->GetFont(kSmallFont));
    }
    screen->SetTextboxValue(kMessageSubjectId, info->mSubject, wide);
    // Must follow the body's text and font, since the buttons are placed below the measured text.
    LayOut(screen, *info);
    OnMessageShown(screen, info);
    if (!modal)
        return 0;

    const int32_t result = mScreenManager->DoModal();
    // Someone may have removed the record during the run: only a record still queued is read.
    if (IndexOf(info) >= 0)
    {
        OnMessageClosed(info);
        RemoveRecord(info);
    }
    if (pause)
        OnModal(false);
    return result;
}

// Stacks the labelled buttons under the body text, then fits the screen's height to them. The
// first button serves as the template for width, height and label font; without it no button is
// widened.
void WMessageBox::LayOut(WMessageBoxScreen* screen, const MessageInfo& info)
{
    const bool wide = info.mWide != 0;
    const int count = UsableButtons(info);
    auto* templateButton = FindChild<WTextButton>(screen, kMessageButton0Id);
    int16_t templateWidth = 0;
    int16_t templateHeight = 0;
    if (templateButton != nullptr)
        templateButton->GetSize(&templateWidth, &templateHeight);
    int buttonWidth = templateWidth;
    const WFont2d* labelFont = templateButton != nullptr ? templateButton->GetTextBox().GetFont() : nullptr;
    for (int i = 0; i < count && labelFont != nullptr; ++i)
    {
        if (info.mButtons[i].mLabel != nullptr)
            buttonWidth = std::max(buttonWidth,
                                   static_cast<int>(LabelWidth(*labelFont, info.mButtons[i].mLabel, wide)) + kLabelMargin);
    }

    int runningY = 0;
    if (auto* body = FindChild<WTextBox>(screen, kMessageBodyId); body != nullptr)
    {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        body->GetTextRect(&x, &y, &width, &height);
        runningY = static_cast<int>(y + height);
    }
    runningY += kBodyGap;
    const auto* group = FindChild<WGraphic2D>(screen, kMessageButtonGroupId);
    const int groupY = group != nullptr ? static_cast<int>(group->GetYf()) : 0;

    // Stops at the first pair without a label, so pairs must be filled from 0 without gaps.
    for (int i = 0; i < count && info.mButtons[i].mLabel != nullptr; ++i)
    {
        auto* button = FindChild<WTextButton>(screen, kMessageButton0Id + i);
        WASSERT_TEXT(button != nullptr, "button != NULL");
        // A button the layout lacks takes up no vertical space.
        if (button == nullptr)
            continue;
        button->SetText(info.mButtons[i].mLabel, wide);
        button->SetVisible(true);
        button->SetActive(true);
        // Command 0 keeps whatever command the button already has.
        if (info.mButtons[i].mCommand != 0)
            button->SetCommand(info.mButtons[i].mCommand);
        if (buttonWidth > templateWidth)
        {
            // Moves the left edge by half the extra width to keep the button centred: growing from
            // 100 to 154 shifts it 27 to the left.
            const int x = button->GetX() - (buttonWidth - templateWidth) / 2;
            button->SetRect(static_cast<float>(static_cast<int16_t>(x)), button->GetYf(),
                            static_cast<float>(static_cast<int16_t>(buttonWidth)), static_cast<float>(templateHeight));
        }
        // runningY counts from the screen's top and the button's position from its group's. With
        // text ending at 120 and the group at 100, the first button goes to 152 - 100 = 52; if it
        // is 40 high, the next goes to 200 - 100 = 100.
        button->SetPosition(static_cast<float>(static_cast<int16_t>(button->GetX())),
                            static_cast<float>(static_cast<int16_t>(runningY - groupY)));
        runningY += button->GetHeight() + kButtonGap;
        screen->AddInputMap(button);
    }

    // The gap after the last button is still included: two such buttons leave runningY at 248,
    // giving a height of 298. Centring and the window's fill below depend on this size, so it is
    // set first.
    screen->SetSize(screen->GetWidthf(), static_cast<float>(runningY + kBottomMargin));
    screen->CenterOnScreen(kCentrePercent);

    auto* window = FindChild<WGraphic2D>(screen, kMessageWindowId);
    WASSERT_TEXT(window != nullptr, "windowContainer != NULL");
    if (window != nullptr)
    {
        window->FillOwner();
        if (auto* corner = FindChild<WGraphic2D>(screen, kMessageCornerId); corner != nullptr)
            corner->SetPosition(window->GetWidthf() - corner->GetWidthf(), window->GetHeightf() - corner->GetHeightf());
    }
    screen->ResetInputMaps();
    // When no control can take the focus, as in a message without buttons, the screen itself
    // becomes the command target.
    if (!screen->FocusFirstEnabled())
        WCommander::SwitchTarget(screen);
}
