/*
 * Runs a dialog without a window: RunModalLoop polls posted work and timers until mQuit is set,
 * and message boxes become text in a list shared by the whole process under a mutex.
 */
#include "platform/mfc/WDialogBackendNull.h"

#include "platform/mfc/CDialog.h"

#include <mutex>
#include <thread>

namespace
{
std::mutex gMessageMutex;
std::vector<std::string> gMessageBoxes;
} // namespace

bool WDialogBackendNull::Create(CDialog& dialog, const WDialogTemplate&, CDialog*)
{
    mDialog = &dialog;
    return true;
}

void WDialogBackendNull::StartTimer(uint32_t timerId, uint32_t intervalMs)
{
    const std::chrono::milliseconds interval(intervalMs);
    // Setting an existing id again replaces its interval and starts the wait afresh.
    mTimers[timerId] = Timer{interval, Clock::now() + interval};
}

void WDialogBackendNull::StopTimer(uint32_t timerId)
{
    mTimers.erase(timerId);
}

void WDialogBackendNull::RunModalLoop()
{
    while (!mQuit)
    {
        mDialog->RunPosted();
        const Clock::time_point now = Clock::now();
        // Copy the due ids first: a handler may set or kill timers.
        std::vector<uint32_t> due;
        for (auto& [id, timer] : mTimers)
        {
            if (timer.mDue <= now)
            {
                // Counted from now, so missed ticks are not made up: a 100 ms timer seen at 350 ms
                // is next due at 450.
                timer.mDue = now + timer.mInterval;
                due.push_back(id);
            }
        }
        for (const uint32_t id : due)
        {
            // A handler may end the dialog; the remaining due timers are then dropped.
            if (mQuit)
            {
                break;
            }
            mDialog->DispatchTimer(id);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void WDialogBackendNull::MessageBox(std::string_view text, std::string_view caption)
{
    RecordMessageBox(text, caption);
}

void WDialogBackendNull::RecordMessageBox(std::string_view text, std::string_view caption)
{
    const std::lock_guard lock(gMessageMutex);
    gMessageBoxes.push_back(std::string(caption) + ": " + std::string(text));
}

std::vector<std::string> WDialogBackendNull::MessageBoxes()
{
    const std::lock_guard lock(gMessageMutex);
    // Returns a copy made under the lock.
    return gMessageBoxes;
}

void WDialogBackendNull::ForgetMessageBoxes()
{
    const std::lock_guard lock(gMessageMutex);
    gMessageBoxes.clear();
}
