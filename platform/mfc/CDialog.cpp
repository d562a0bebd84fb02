/*
 * Keeps a dialog's state (controls, timers, title, icons, system menu) in the object and tells a
 * backend, which owns the window, what changed, so the getters also answer without a window.
 * Control and title setters go through Apply, which runs the change at once on the owner thread
 * and otherwise queues it for RunPosted. User input and timer ticks come back through the Dispatch
 * methods, which call the virtual handlers until EndDialog. Start attaches the backend and
 * DestroyWindow detaches it; the queue's raw pointer to the backend is read and changed only under
 * the queue's mutex.
 */
#include "platform/mfc/CDialog.h"

#include "platform/mfc/WDialogBackend.h"
#include "platform/mfc/WDialogBackendGtk.h"
#include "platform/mfc/WDialogBackendNull.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

// Work waiting for the owner thread, with the backend to wake for it. The mutex guards the other
// three members.
struct WPostQueue
{
    std::mutex mMutex;
    std::deque<std::function<void()>> mItems;
    WDialogBackend* mBackend = nullptr; // set while the window exists
    // True from a wake until RunPosted next takes the items, so 100 quick posts from a worker
    // cause one wake, not 100.
    bool mWakePending = false;
};

namespace
{
// Head of the chain of running modal dialogs; each one keeps the next outer dialog in mOuterModal.
CDialog* gActiveModal = nullptr;

bool IsHeadless()
{
    const char* value = std::getenv("VESK_HEADLESS");
    // Only the exact text "1" counts; "true" or "01" leaves message boxes on.
    return value != nullptr && std::strcmp(value, "1") == 0;
}
} // namespace

// The template is kept by reference, so it must outlive the dialog. The building thread is the
// owner until Start names the thread that runs the dialog.
CDialog::CDialog(const WDialogTemplate& dialogTemplate, CDialog* parent)
    : mTemplate(dialogTemplate), mParent(parent), mTitle(dialogTemplate.mTitle != nullptr ? dialogTemplate.mTitle : ""),
      mQueue(std::make_shared<WPostQueue>()), mOwnerThread(std::this_thread::get_id())
{
    for (const WDialogControl& control : dialogTemplate.mControls)
    {
        // Controls that share an id share one entry, and the last of them in the template sets its
        // values.
        ControlState& state = mControls[control.mId];
        state.mKind = control.mKind;
        state.mText = control.mText != nullptr ? control.mText : "";
        state.mVisible = !control.mHidden;
        state.mEnabled = !control.mDisabled;
    }
}

CDialog::~CDialog()
{
    if (mBackend)
    {
        // Too late for the derived OnDestroy; only the window goes.
        {
            // Cleared under the lock before the backend goes, so a Post at this moment cannot wake
            // a dying window.
            const std::lock_guard lock(mQueue->mMutex);
            mQueue->mBackend = nullptr;
        }
        mBackend->Destroy();
    }
    // Takes a dialog destroyed during its own modal run out of the chain, so ActiveModal does not
    // return this object.
    if (gActiveModal == this)
    {
        gActiveModal = mOuterModal;
    }
}

bool CDialog::Start(std::unique_ptr<WDialogBackend> backend)
{
    // Resetting these marks lets the same object run again after DestroyWindow, on another thread
    // if need be.
    mOwnerThread = std::this_thread::get_id();
    mEnded = false;
    mDestroyed = false;
    // On failure mBackend stays null, so the dialog goes on as one without a window.
    if (!backend->Create(*this, mTemplate, mParent))
    {
        return false;
    }
    mBackend = std::move(backend);
    {
        const std::lock_guard lock(mQueue->mMutex);
        mQueue->mBackend = mBackend.get();
        // Work posted before the window existed found no backend to wake, so the wake is made up
        // for here.
        if (!mQueue->mItems.empty())
        {
            mQueue->mWakePending = true;
            mBackend->WakeForPosted();
        }
    }
    // Timers set without a window were only recorded in mTimers; they start now.
    for (const auto& [id, interval] : mTimers)
    {
        mBackend->StartTimer(id, interval);
    }
    return true;
}

intptr_t CDialog::DoModal()
{
    std::unique_ptr<WDialogBackend> backend;
    if (WDialogBackendGtk::IsAvailable())
    {
        backend = std::make_unique<WDialogBackendGtk>();
    }
    else
    {
        std::fprintf(stderr, "dialog \"%s\": no display, running without a window\n", mTitle.c_str());
        backend = std::make_unique<WDialogBackendNull>();
    }
    if (!Start(std::move(backend)))
    {
        std::fprintf(stderr, "dialog \"%s\": the window could not be created\n", mTitle.c_str());
        // Creation failed before OnInitDialog, so OnDestroy does not run either.
        return -1;
    }
    mOuterModal = gActiveModal;
    gActiveModal = this;
    // When OnInitDialog returns false the window is not shown, but the loop below still runs. When
    // it calls EndDialog, both are skipped and DestroyWindow still does the cleanup.
    if (OnInitDialog() && !mEnded)
    {
        mBackend->Show();
    }
    if (!mEnded)
    {
        mBackend->RunModalLoop();
    }
    // Restored before DestroyWindow, so OnDestroy already sees the outer dialog as the active one.
    gActiveModal = mOuterModal;
    DestroyWindow();
    return mResult;
}

bool CDialog::CreateHeadless()
{
    if (!Start(std::make_unique<WDialogBackendNull>()))
    {
        return false;
    }
    // The answer is ignored because nothing is shown here, and the dialog does not become the
    // active modal one.
    OnInitDialog();
    return true;
}

void CDialog::DestroyWindow()
{
    if (!mBackend || mDestroyed)
    {
        return;
    }
    // Set before OnDestroy, so a DestroyWindow call from inside that handler returns at once.
    mDestroyed = true;
    OnDestroy();
    // Carries out updates that workers queued up to now, including those made while OnDestroy ran.
    RunPosted();
    {
        // Work that arrived after the last drain is dropped here. Later posts stay in the queue
        // and wake nothing, as there is no backend.
        const std::lock_guard lock(mQueue->mMutex);
        mQueue->mBackend = nullptr;
        mQueue->mItems.clear();
    }
    mBackend->Destroy();
    mBackend.reset();
}

void CDialog::EndDialog(intptr_t result)
{
    // The first result wins: after EndDialog(IDOK), a late EndDialog(IDCANCEL) changes nothing.
    if (mEnded)
    {
        return;
    }
    mEnded = true;
    mResult = result;
    if (mBackend)
    {
        mBackend->QuitModalLoop();
    }
}

bool CDialog::OnOwnerThread() const
{
    return std::this_thread::get_id() == mOwnerThread;
}

void CDialog::Apply(std::function<void()> change)
{
    if (!OnOwnerThread())
    {
        Post(std::move(change));
        return;
    }
    // Older queued updates go first, so a direct change does not overtake them: with lines a and b
    // queued by a worker, adding c here gives a, b, c. Inside a queued item this call does nothing
    // and the change runs at once.
    RunPosted();
    change();
}

// The backend is woken with the mutex held, so WakeForPosted must only signal the owner thread;
// calling Post or RunPosted from within it would lock the same mutex twice.
void CDialog::Post(std::function<void()> work)
{
    const std::lock_guard lock(mQueue->mMutex);
    mQueue->mItems.push_back(std::move(work));
    if (mQueue->mBackend != nullptr && !mQueue->mWakePending)
    {
        mQueue->mWakePending = true;
        mQueue->mBackend->WakeForPosted();
    }
}

void CDialog::RunPosted()
{
    // A queued item may call a setter or open a modal loop that leads back here. The nested call
    // returns, so the items after the current one keep their order.
    if (mRunningPosted)
    {
        return;
    }
    mRunningPosted = true;
    for (;;)
    {
        std::deque<std::function<void()>> items;
        {
            const std::lock_guard lock(mQueue->mMutex);
            // Cleared in the same locked step that takes the items, so a post that comes later
            // wakes the backend again. The items then run without the lock and may post more,
            // which the next pass picks up.
            mQueue->mWakePending = false;
            items.swap(mQueue->mItems);
        }
        if (items.empty())
        {
            break;
        }
        for (auto& item : items)
        {
            item();
        }
    }
    mRunningPosted = false;
}

// Looks up without inserting, so an unknown id adds no control. Entries are made only in the
// constructor, and the pointer stays valid for the dialog's life.
CDialog::ControlState* CDialog::Control(int32_t controlId)
{
    const auto found = mControls.find(controlId);
    return found == mControls.end() ? nullptr : &found->second;
}

const CDialog::ControlState* CDialog::FindControl(int32_t controlId) const
{
    const auto found = mControls.find(controlId);
    return found == mControls.end() ? nullptr : &found->second;
}

// Passes only the id, so the new state must be stored before this call.
void CDialog::Changed(int32_t controlId)
{
    if (mBackend)
    {
        mBackend->ControlChanged(controlId);
    }
}

void CDialog::SetItemText(int32_t controlId, std::string_view text)
{
    // The text is copied because the change may run after the caller's buffer is gone. An equal
    // value is not reported, which spares the backend needless updates.
    Apply([this, controlId, value = std::string(text)] {
        if (ControlState* control = Control(controlId); control != nullptr && control->mText != value)
        {
            control->mText = value;
            Changed(controlId);
        }
    });
}

// Reads the state as applied so far and does not drain the queue: a worker's text shows only after
// RunPosted. The other getters work the same way.
std::string CDialog::GetItemText(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr ? control->mText : std::string();
}

void CDialog::ShowItem(int32_t controlId, bool visible)
{
    Apply([this, controlId, visible] {
        if (ControlState* control = Control(controlId); control != nullptr && control->mVisible != visible)
        {
            control->mVisible = visible;
            Changed(controlId);
        }
    });
}

bool CDialog::IsItemVisible(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr && control->mVisible;
}

void CDialog::EnableItem(int32_t controlId, bool enabled)
{
    Apply([this, controlId, enabled] {
        if (ControlState* control = Control(controlId); control != nullptr && control->mEnabled != enabled)
        {
            control->mEnabled = enabled;
            Changed(controlId);
        }
    });
}

bool CDialog::IsItemEnabled(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr && control->mEnabled;
}

void CDialog::SetCheck(int32_t controlId, bool checked)
{
    Apply([this, controlId, checked] {
        if (ControlState* control = Control(controlId); control != nullptr && control->mChecked != checked)
        {
            control->mChecked = checked;
            Changed(controlId);
        }
    });
}

bool CDialog::GetCheck(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr && control->mChecked;
}

void CDialog::ListAddLine(int32_t controlId, std::string_view text)
{
    Apply([this, controlId, line = std::string(text)] {
        if (ControlState* control = Control(controlId); control != nullptr)
        {
            control->mLines.push_back(line);
            // Reports one added line instead of a general change to the control.
            if (mBackend)
            {
                mBackend->ListLineAdded(controlId);
            }
        }
    });
}

void CDialog::ListAppendToLast(int32_t controlId, std::string_view text)
{
    Apply([this, controlId, tail = std::string(text)] {
        ControlState* control = Control(controlId);
        if (control == nullptr)
        {
            return;
        }
        // With an empty list, "Copying" becomes the first line; a following " done" then makes it
        // "Copying done", reported as a change because no line was added.
        if (control->mLines.empty())
        {
            control->mLines.push_back(tail);
            if (mBackend)
            {
                mBackend->ListLineAdded(controlId);
            }
            return;
        }
        control->mLines.back() += tail;
        Changed(controlId);
    });
}

std::vector<std::string> CDialog::ListLines(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr ? control->mLines : std::vector<std::string>();
}

// Leaves the position alone, and reports even an unchanged range.
void CDialog::ProgressSetRange(int32_t controlId, int32_t low, int32_t high)
{
    Apply([this, controlId, low, high] {
        if (ControlState* control = Control(controlId); control != nullptr)
        {
            control->mLow = low;
            control->mHigh = high;
            Changed(controlId);
        }
    });
}

void CDialog::ProgressSetPos(int32_t controlId, int32_t position)
{
    Apply([this, controlId, position] {
        if (ControlState* control = Control(controlId); control != nullptr && control->mPosition != position)
        {
            // Stored as given, without clamping to the range.
            control->mPosition = position;
            Changed(controlId);
        }
    });
}

int32_t CDialog::ProgressPos(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr ? control->mPosition : 0;
}

int32_t CDialog::ProgressHigh(int32_t controlId) const
{
    const ControlState* control = FindControl(controlId);
    return control != nullptr ? control->mHigh : 0;
}

void CDialog::SetTitle(std::string_view title)
{
    Apply([this, value = std::string(title)] {
        mTitle = value;
        if (mBackend)
        {
            mBackend->TitleChanged();
        }
    });
}

void CDialog::SetIcon(const WDialogIcon* icon, bool big)
{
    (big ? mBigIcon : mSmallIcon) = icon;
    if (mBackend)
    {
        mBackend->IconChanged();
    }
}

void CDialog::AppendSystemMenuItem(uint32_t commandId, std::string_view text)
{
    mSystemMenu.push_back({commandId, std::string(text)});
    if (mBackend)
    {
        mBackend->SystemMenuChanged();
    }
}

void CDialog::AppendSystemMenuSeparator()
{
    // A separator sits in the same list as the commands, as an entry with id 0.
    AppendSystemMenuItem(0, "");
}

void CDialog::SetTimer(uint32_t timerId, uint32_t intervalMs)
{
    constexpr uint32_t kMinimumIntervalMs = 10;
    const uint32_t interval = intervalMs < kMinimumIntervalMs ? kMinimumIntervalMs : intervalMs;
    // Without a window the interval is only recorded, and Start passes it to the backend.
    mTimers[timerId] = interval;
    if (mBackend)
    {
        mBackend->StartTimer(timerId, interval);
    }
}

void CDialog::KillTimer(uint32_t timerId)
{
    if (mTimers.erase(timerId) != 0 && mBackend)
    {
        mBackend->StopTimer(timerId);
    }
}

void CDialog::BringToFront()
{
    if (mBackend)
    {
        mBackend->BringToFront();
    }
}

bool CDialog::IsForeground() const
{
    return mBackend && mBackend->IsForeground();
}

void CDialog::Flash()
{
    if (mBackend)
    {
        mBackend->Flash();
    }
}

intptr_t CDialog::MessageBox(std::string_view text, std::string_view caption)
{
    if (IsHeadless() || !mBackend)
    {
        // A string_view need not end in a null, so the lengths are passed along with the text.
        std::fprintf(stderr, "message box \"%.*s\": %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        WDialogBackendNull::RecordMessageBox(text, caption);
        return IDOK;
    }
    mBackend->MessageBox(text, caption);
    return IDOK;
}

void CDialog::Click(int32_t controlId)
{
    const ControlState* control = FindControl(controlId);
    // A disabled control ignores the press, as it would from a user; visibility is not checked.
    if (control == nullptr || !control->mEnabled)
    {
        return;
    }
    if (control->mKind == WControlKind::CheckBox)
    {
        DispatchCheckFromUser(controlId, !control->mChecked);
        return;
    }
    DispatchCommand(controlId);
}

CDialog* CDialog::ActiveModal()
{
    return gActiveModal;
}

void CDialog::DispatchTimer(uint32_t timerId)
{
    // Drops a tick that still arrives after KillTimer or EndDialog.
    if (!mEnded && mTimers.contains(timerId))
    {
        // Queued updates go first, so the handler sees what workers changed before it.
        RunPosted();
        OnTimer(timerId);
    }
}

void CDialog::DispatchCommand(int32_t controlId)
{
    if (!mEnded)
    {
        RunPosted();
        OnCommand(controlId);
    }
}

void CDialog::DispatchCheckFromUser(int32_t controlId, bool checked)
{
    if (ControlState* control = Control(controlId); control != nullptr && control->mChecked != checked)
    {
        // Stored before the command is sent, so GetCheck inside OnCommand gives the new value.
        control->mChecked = checked;
        Changed(controlId);
    }
    DispatchCommand(controlId);
}

void CDialog::DispatchClose()
{
    if (!mEnded)
    {
        // Goes to OnCancel, so an override that does not call EndDialog keeps the dialog open.
        OnCancel();
    }
}

void CDialog::DispatchSysCommand(uint32_t commandId)
{
    if (!mEnded)
    {
        RunPosted();
        OnSysCommand(commandId);
    }
}

void CDialog::OnSysCommand(uint32_t commandId)
{
    if (commandId == SC_CLOSE)
    {
        OnCancel();
    }
}

bool CDialog::OnInitDialog()
{
    return true;
}

void CDialog::OnTimer(uint32_t)
{
}

// The control's id becomes the result of DoModal. An override that does not call this one must end
// the dialog itself.
void CDialog::OnCommand(int32_t controlId)
{
    if (controlId == IDOK || controlId == IDCANCEL)
    {
        EndDialog(controlId);
    }
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnDestroy()
{
}
