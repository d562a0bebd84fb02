#pragma once
// The GTK 3 backend: one top-level window per dialog with its controls at fixed places, a
// nested main loop for the modal run, GLib timeouts for timers. The title bar is a header bar
// whose left button, showing the small icon, opens the system menu.

#include "platform/mfc/WDialogBackend.h"

#include <map>
#include <memory>

struct _GtkWidget;
struct _GMainLoop;

class WDialogBackendGtk final : public WDialogBackend
{
public:
    ~WDialogBackendGtk() override;

    // True when GTK could open the display (checked once per process).
    static bool IsAvailable();

    bool Create(CDialog& dialog, const WDialogTemplate& dialogTemplate, CDialog* parent) override;
    void Show() override;
    void Destroy() override;
    void ControlChanged(int32_t controlId) override;
    void ListLineAdded(int32_t controlId) override;
    void TitleChanged() override;
    void IconChanged() override;
    void SystemMenuChanged() override;
    void StartTimer(uint32_t timerId, uint32_t intervalMs) override;
    void StopTimer(uint32_t timerId) override;
    void RunModalLoop() override;
    void QuitModalLoop() override;
    void WakeForPosted() override;
    void BringToFront() override;
    bool IsForeground() const override;
    void Flash() override;
    void MessageBox(std::string_view text, std::string_view caption) override;

    _GtkWidget* Window() const { return mWindow; }
    // The container of a Custom control, or null.
    _GtkWidget* CustomControl(int32_t controlId) const;
    // The system menu (a GtkMenu), or null (tests).
    _GtkWidget* SystemMenuWidget() const { return mSystemMenu; }

private:
    void ApplyControl(int32_t controlId);
    void ScrollToLast(int32_t controlId);

    CDialog* mDialog = nullptr;
    _GtkWidget* mWindow = nullptr;
    _GtkWidget* mHeaderBar = nullptr;
    _GtkWidget* mMenuButton = nullptr;
    _GtkWidget* mMenuImage = nullptr;
    _GtkWidget* mSystemMenu = nullptr;
    std::map<int32_t, _GtkWidget*> mWidgets;    // the control's widget
    std::map<int32_t, _GtkWidget*> mListViews;  // list boxes: the tree view inside the scroller
    std::map<uint32_t, unsigned int> mTimerSources;
    _GMainLoop* mLoop = nullptr;
    bool mQuit = false;
    bool mUpdating = false; // set while our own changes reach the widgets, so no handler runs
    std::shared_ptr<WDialogBackendGtk*> mAlive; // idle callbacks check it before using this
};
