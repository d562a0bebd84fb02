#pragma once
// A dialog window built from a template: the stand-in for a modal MFC dialog.
//
// Threads: the dialog belongs to the thread that runs it (DoModal or CreateHeadless). Control
// updates (texts, visibility, list lines, progress) may come from any thread: off the dialog's
// thread they are queued and carried out on the dialog's thread in the order they were made,
// so worker threads never touch the window system. Getters and every other call belong to the
// dialog's thread.
//
// Handlers run on the dialog's thread. A modal call made inside a handler (a message box, a
// child dialog) keeps dispatching this dialog's timers, so a handler can be entered again.

#include "platform/mfc/MfcTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class WDialogBackend;
struct WPostQueue;

class CDialog
{
public:
    CDialog(const WDialogTemplate& dialogTemplate, CDialog* parent);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Shows the dialog on a GTK window (or, with no display, the null backend), runs
    // OnInitDialog, then dispatches until EndDialog; then OnDestroy runs and the window goes.
    // Returns the EndDialog result.
    intptr_t DoModal();
    // Sets the dialog up on the null backend without running a loop: OnInitDialog runs and the
    // caller drives timers and posted updates itself (tests). DestroyWindow ends it.
    bool CreateHeadless();
    // Runs OnDestroy and removes the window, once. DoModal does this itself.
    void DestroyWindow();
    bool HasWindow() const { return mBackend != nullptr; }

    // Ends the modal loop with `result`; handlers already running finish first.
    void EndDialog(intptr_t result);
    bool IsEnded() const { return mEnded; }
    intptr_t Result() const { return mResult; }

    // Control state. An unknown id is ignored (setters) or answers empty (getters).
    void SetItemText(int32_t controlId, std::string_view text);
    std::string GetItemText(int32_t controlId) const;
    void ShowItem(int32_t controlId, bool visible);
    bool IsItemVisible(int32_t controlId) const;
    void EnableItem(int32_t controlId, bool enabled);
    bool IsItemEnabled(int32_t controlId) const;
    void SetCheck(int32_t controlId, bool checked);
    bool GetCheck(int32_t controlId) const;
    // A new last line, which the list scrolls to.
    void ListAddLine(int32_t controlId, std::string_view text);
    // Text added to the end of the last line (a new line when the list is empty).
    void ListAppendToLast(int32_t controlId, std::string_view text);
    std::vector<std::string> ListLines(int32_t controlId) const;
    void ProgressSetRange(int32_t controlId, int32_t low, int32_t high);
    void ProgressSetPos(int32_t controlId, int32_t position);
    int32_t ProgressPos(int32_t controlId) const;
    int32_t ProgressHigh(int32_t controlId) const;

    void SetTitle(std::string_view title);
    const std::string& Title() const { return mTitle; }

    // The window's big (task switcher, Icon controls) or small (title bar) icon; null for none.
    // `icon` must outlive the dialog. The dialog's thread.
    void SetIcon(const WDialogIcon* icon, bool big);
    const WDialogIcon* GetIcon(bool big) const { return big ? mBigIcon : mSmallIcon; }

    // The system menu (the window icon's menu) holds Close; a dialog appends its own commands,
    // which reach OnSysCommand. The dialog's thread.
    void AppendSystemMenuItem(uint32_t commandId, std::string_view text);
    void AppendSystemMenuSeparator();
    const std::vector<WSystemMenuItem>& SystemMenu() const { return mSystemMenu; }

    // Timer `timerId` calls OnTimer every `intervalMs` milliseconds (0 and anything below 10
    // become 10, the system's minimum); setting it again restarts it with the new interval.
    void SetTimer(uint32_t timerId, uint32_t intervalMs);
    void KillTimer(uint32_t timerId);
    bool IsTimerSet(uint32_t timerId) const { return mTimers.contains(timerId); }

    void BringToFront();
    bool IsForeground() const;
    void Flash();
    // A modal box with OK and the stop icon; returns IDOK. With VESK_HEADLESS=1 it does not
    // block: it writes caption and text to the standard error and returns IDOK.
    intptr_t MessageBox(std::string_view text, std::string_view caption);

    // Runs `work` on the dialog's thread after the updates queued before it. Any thread.
    void Post(std::function<void()> work);
    // Carries out queued work now (the dialog's thread; tests driving a headless dialog).
    void RunPosted();
    // Presses a button or check box as the user would (the dialog's thread).
    void Click(int32_t controlId);

    // The innermost dialog that runs modally, or null. The dialog's thread.
    static CDialog* ActiveModal();

    // For the stand-ins under platform/ only (the page view needs its host control).
    WDialogBackend* Backend() const { return mBackend.get(); }
    CDialog* Parent() const { return mParent; }

    struct ControlState
    {
        WControlKind mKind = WControlKind::Static;
        std::string mText;
        bool mVisible = true;
        bool mEnabled = true;
        bool mChecked = false;
        std::vector<std::string> mLines;
        int32_t mLow = 0;
        int32_t mHigh = 100;
        int32_t mPosition = 0;
    };
    const ControlState* FindControl(int32_t controlId) const;
    const std::map<uint32_t, uint32_t>& Timers() const { return mTimers; }

    // Called by backends on the dialog's thread.
    void DispatchTimer(uint32_t timerId);
    void DispatchCommand(int32_t controlId);
    void DispatchCheckFromUser(int32_t controlId, bool checked);
    void DispatchClose();
    void DispatchSysCommand(uint32_t commandId);

protected:
    virtual bool OnInitDialog();
    virtual void OnTimer(uint32_t timerId);
    // A button or check box was clicked.
    virtual void OnCommand(int32_t controlId);
    // The window's close command: ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // A system menu command; SC_CLOSE closes as the close box does, others do nothing.
    virtual void OnSysCommand(uint32_t commandId);
    virtual void OnDestroy();

private:
    bool OnOwnerThread() const;
    // Runs `change` now on the dialog's thread (after queued work), else queues it.
    void Apply(std::function<void()> change);
    ControlState* Control(int32_t controlId);
    void Changed(int32_t controlId);
    bool Start(std::unique_ptr<WDialogBackend> backend);

    const WDialogTemplate& mTemplate;
    CDialog* mParent;
    std::map<int32_t, ControlState> mControls;
    std::map<uint32_t, uint32_t> mTimers; // id -> interval in ms
    std::string mTitle;
    const WDialogIcon* mBigIcon = nullptr;
    const WDialogIcon* mSmallIcon = nullptr;
    std::vector<WSystemMenuItem> mSystemMenu{{SC_CLOSE, "&Close"}};
    std::unique_ptr<WDialogBackend> mBackend;
    std::shared_ptr<WPostQueue> mQueue;
    std::thread::id mOwnerThread;
    CDialog* mOuterModal = nullptr;
    bool mRunningPosted = false;
    bool mEnded = false;
    bool mDestroyed = false;
    intptr_t mResult = 0;
};
