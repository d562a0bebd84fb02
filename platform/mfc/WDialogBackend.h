#pragma once
// What a dialog needs of a window system. CDialog keeps every control's state itself and tells
// its backend what changed; the GTK backend shows it, the null backend shows nothing and runs
// timers on its own (tests and machines without a display). Backends are called on the
// dialog's thread only.

#include "platform/mfc/MfcTypes.h"

#include <cstdint>
#include <string_view>

class CDialog;

class WDialogBackend
{
public:
    virtual ~WDialogBackend() = default;

    // Builds the window and its controls from the dialog's state; false when it cannot.
    virtual bool Create(CDialog& dialog, const WDialogTemplate& dialogTemplate, CDialog* parent) = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    virtual void ControlChanged(int32_t controlId) = 0;
    // The list box got one new line at its end (cheaper than ControlChanged).
    virtual void ListLineAdded(int32_t controlId) = 0;
    virtual void TitleChanged() = 0;
    // The window icons or the system menu's items changed (CDialog holds them).
    virtual void IconChanged() = 0;
    virtual void SystemMenuChanged() = 0;

    // (Re)starts timer `timerId` at `intervalMs` (at least 10) or stops it.
    virtual void StartTimer(uint32_t timerId, uint32_t intervalMs) = 0;
    virtual void StopTimer(uint32_t timerId) = 0;

    // Runs until QuitModalLoop; returns at once when QuitModalLoop came first.
    virtual void RunModalLoop() = 0;
    virtual void QuitModalLoop() = 0;
    // Another thread queued work for the dialog: run CDialog::RunPosted soon on the dialog's thread.
    // Called from any thread.
    virtual void WakeForPosted() = 0;

    virtual void BringToFront() = 0;
    virtual bool IsForeground() const = 0;
    // Draws the user's attention (task-bar button, caption) until the window is brought up.
    virtual void Flash() = 0;
    // Modal box with an OK button and the stop icon.
    virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
};
