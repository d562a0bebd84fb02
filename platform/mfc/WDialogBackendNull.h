#pragma once
// The backend without a window: nothing is shown, the modal loop runs queued work and timers by
// the steady clock. Message boxes do not block and are kept in a list that tests can read.

#include "platform/mfc/WDialogBackend.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

class WDialogBackendNull final : public WDialogBackend
{
public:
    bool Create(CDialog& dialog, const WDialogTemplate& dialogTemplate, CDialog* parent) override;
    void Show() override {}
    void Destroy() override {}
    void ControlChanged(int32_t) override {}
    void ListLineAdded(int32_t) override {}
    void TitleChanged() override {}
    void IconChanged() override {}
    void SystemMenuChanged() override {}
    void StartTimer(uint32_t timerId, uint32_t intervalMs) override;
    void StopTimer(uint32_t timerId) override;
    void RunModalLoop() override;
    void QuitModalLoop() override { mQuit = true; }
    void WakeForPosted() override {}
    void BringToFront() override {}
    bool IsForeground() const override { return true; }
    void Flash() override {}
    void MessageBox(std::string_view text, std::string_view caption) override;

    // Every message box shown without a window in this process, as "caption: text".
    static void RecordMessageBox(std::string_view text, std::string_view caption);
    static std::vector<std::string> MessageBoxes();
    // Empties that record (tests running one after another in one process).
    static void ClearMessageBoxes();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        std::chrono::milliseconds mInterval;
        Clock::time_point mDue;
    };
    CDialog* mDialog = nullptr;
    std::map<uint32_t, Timer> mTimers;
    bool mQuit = false;
};
