/*
 * Shows a dialog as GTK widgets and reports the user's actions back to it. Create builds a widget
 * for each template control, and ApplyControl copies the state that CDialog holds into that
 * widget, both at the start and after each change. In the other direction, signal handlers, timer
 * sources and idle callbacks call the dialog's Dispatch methods and RunPosted. mUpdating separates
 * the two directions, so a change made by the program is not reported as a click. Destroy removes
 * the timers and expires mAlive before the widgets go, because those callbacks hold plain pointers
 * to the dialog.
 */
#include "platform/mfc/WDialogBackendGtk.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/MfcGtkHost.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace
{
// Dialog units to pixels. The 8-point dialog font is about 6 by 13 pixels; GTK's default font is
// larger, so the units are a little wider than that font's.
int ScaleX(int units)
{
    // Multiplies before dividing, and the integer division drops the fraction: 50 units give 350 /
    // 4 = 87 pixels.
    return units * 7 / 4;
}

int ScaleY(int units)
{
    // Heights work the same way: 14 units give 210 / 8 = 26 pixels.
    return units * 15 / 8;
}

// "&Accept" becomes the GTK mnemonic "_Accept"; a literal '_' is doubled.
std::string Mnemonic(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (c == '&')
        {
            out += '_';
        }
        else if (c == '_')
        {
            out += "__";
        }
        else
        {
            out += c;
        }
    }
    return out;
}

// The data of one timeout source; GLib owns it and releases it through FreeTimerData when the
// source is removed.
struct TimerData
{
    CDialog* mDialog;
    uint32_t mTimerId;
};

gboolean OnTimerSource(gpointer data)
{
    const auto* timer = static_cast<TimerData*>(data);
    timer->mDialog->DispatchTimer(timer->mTimerId);
    // Keeps the timeout repeating until StopTimer or Destroy removes the source.
    return G_SOURCE_CONTINUE;
}

void FreeTimerData(gpointer data)
{
    delete static_cast<TimerData*>(data);
}

// The data of one signal connection. mUpdating points at the backend's own flag, so the connection
// must not outlive the backend. For a system menu item, mId holds the command id instead of a
// control id.
struct ControlData
{
    CDialog* mDialog;
    int32_t mId;
    const bool* mUpdating;
};

void OnButtonClicked(GtkButton*, gpointer data)
{
    const auto* control = static_cast<ControlData*>(data);
    control->mDialog->DispatchCommand(control->mId);
}

void OnCheckToggled(GtkToggleButton* button, gpointer data)
{
    const auto* control = static_cast<ControlData*>(data);
    // GTK emits "toggled" for gtk_toggle_button_set_active as well as for a click. Without this
    // test, ApplyControl's own change would come back to the dialog as a user action.
    if (!*control->mUpdating)
    {
        control->mDialog->DispatchCheckFromUser(control->mId, gtk_toggle_button_get_active(button) != FALSE);
    }
}

// GLib calls this when the handler is disconnected, which also happens when its widget is
// destroyed.
void FreeControlData(gpointer data, GClosure*)
{
    delete static_cast<ControlData*>(data);
}

void OnSystemMenuItem(GtkMenuItem*, gpointer data)
{
    const auto* control = static_cast<ControlData*>(data);
    control->mDialog->DispatchSysCommand(static_cast<uint32_t>(control->mId));
}

// A pixbuf over the icon's pixels (which outlive the dialog), or null.
GdkPixbuf* IconPixbuf(const WDialogIcon* icon)
{
    // The pixel buffer must cover the whole picture: 32 by 32 pixels need 32 * 32 * 4 = 4096
    // bytes. The sizes are widened before multiplying so that the product is not computed in int.
    if (icon == nullptr || icon->mWidth <= 0 || icon->mHeight <= 0 ||
        icon->mRgba.size() < static_cast<size_t>(icon->mWidth) * static_cast<size_t>(icon->mHeight) * 4)
    {
        return nullptr;
    }
    // The pixbuf refers to the pixels without copying them and has no function to free them. The
    // caller owns the returned reference and must drop it.
    return gdk_pixbuf_new_from_data(icon->mRgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon->mWidth, icon->mHeight,
                                    icon->mWidth * 4, nullptr, nullptr);
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<CDialog*>(data)->DispatchClose();
    return TRUE; // the dialog decides; GTK destroys nothing by itself
}

gboolean OnFocusIn(GtkWidget* window, GdkEvent*, gpointer)
{
    // Ends the request for attention that Flash made; returning FALSE lets GTK carry on with its
    // own focus handling.
    gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
    return FALSE;
}

} // namespace

// Carries a wake-up from any thread to the dialog's thread. The weak pointer tells OnWake whether
// the backend that queued it is still up.
struct WakeData
{
    std::weak_ptr<WDialogBackendGtk*> mAlive;
    CDialog* mDialog;
};

static gboolean OnWake(gpointer data)
{
    auto* wake = static_cast<WakeData*>(data);
    // Once Destroy has reset mAlive the lock fails, and mDialog, which may be gone by then, is not
    // touched.
    if (wake->mAlive.lock())
    {
        wake->mDialog->RunPosted();
    }
    // g_idle_add takes no destroy function, so the callback frees its data itself; it runs once,
    // as it then removes its source.
    delete wake;
    return G_SOURCE_REMOVE;
}

WDialogBackendGtk::~WDialogBackendGtk()
{
    // Harmless after an earlier Destroy: the timer map is empty and mWindow is null by then.
    Destroy();
}

bool WDialogBackendGtk::IsAvailable()
{
    // gtk_init_check reports a missing display, where gtk_init would end the process. The static
    // keeps the first answer.
    static const bool available = gtk_init_check(nullptr, nullptr) != FALSE;
    return available;
}

bool WDialogBackendGtk::Create(CDialog& dialog, const WDialogTemplate& dialogTemplate, CDialog* parent)
{
    if (!IsAvailable())
    {
        return false;
    }
    mDialog = &dialog;
    // WakeForPosted takes weak pointers from this object, so a wake-up queued before this line
    // would find nothing alive and do nothing.
    mAlive = std::make_shared<WDialogBackendGtk*>(this);

    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(mWindow);
    gtk_window_set_title(window, dialog.Title().c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_default_size(window, ScaleX(dialogTemplate.mWidth), ScaleY(dialogTemplate.mHeight));
    // The cast gives null when there is no parent or the parent uses another backend; the window
    // is then centred on the screen and is not modal to anything.
    auto* parentBackend = parent != nullptr ? dynamic_cast<WDialogBackendGtk*>(parent->Backend()) : nullptr;
    if (parentBackend != nullptr && parentBackend->Window() != nullptr)
    {
        gtk_window_set_transient_for(window, GTK_WINDOW(parentBackend->Window()));
        gtk_window_set_modal(window, TRUE);
        gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    }
    else
    {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    mHeaderBar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(mHeaderBar), TRUE);
    gtk_header_bar_set_title(GTK_HEADER_BAR(mHeaderBar), dialog.Title().c_str());
    mMenuButton = gtk_menu_button_new();
    // A new menu button already contains an arrow, and a GtkBin holds a single child, so the arrow
    // must go before the image is added.
    if (GtkWidget* arrow = gtk_bin_get_child(GTK_BIN(mMenuButton)); arrow != nullptr)
    {
        gtk_container_remove(GTK_CONTAINER(mMenuButton), arrow);
    }
    mMenuImage = gtk_image_new();
    gtk_container_add(GTK_CONTAINER(mMenuButton), mMenuImage);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(mHeaderBar), mMenuButton);
    gtk_window_set_titlebar(window, mHeaderBar);
    // Both calls need the window, menu button and image made above. mWidgets is still empty here,
    // so Icon controls get their picture from ApplyControl in the loop below.
    IconChanged();
    SystemMenuChanged();
    g_signal_connect(mWindow, "delete-event", G_CALLBACK(OnDeleteEvent), &dialog);
    g_signal_connect(mWindow, "focus-in-event", G_CALLBACK(OnFocusIn), nullptr);

    GtkWidget* area = gtk_fixed_new();
    gtk_widget_set_size_request(area, ScaleX(dialogTemplate.mWidth), ScaleY(dialogTemplate.mHeight));
    gtk_container_add(GTK_CONTAINER(mWindow), area);

    for (const WDialogControl& control : dialogTemplate.mControls)
    {
        GtkWidget* widget = nullptr;
        // Stays null for the kinds that report nothing to the dialog; no handler is connected for
        // them.
        const char* signal = nullptr;
        switch (control.mKind)
        {
        case WControlKind::Static: {
            widget = gtk_label_new("");
            GtkLabel* label = GTK_LABEL(widget);
            gtk_label_set_xalign(label, control.mAlign == WTextAlign::Left     ? 0.0F
                                        : control.mAlign == WTextAlign::Centre ? 0.5F
                                                                               : 1.0F);
            // A long text is cut instead of widening the control.
            gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
            // Keeps the label's natural width small, so that the size request below sets the width
            // instead of the text.
            gtk_label_set_max_width_chars(label, 1);
            break;
        }
        case WControlKind::Edit:
            widget = gtk_entry_new();
            gtk_entry_set_alignment(GTK_ENTRY(widget), control.mAlign == WTextAlign::Right ? 1.0F : 0.0F);
            // The text comes from the dialog's state, and the user cannot type into the field.
            gtk_editable_set_editable(GTK_EDITABLE(widget), FALSE);
            gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
            break;
        case WControlKind::PushButton:
        case WControlKind::DefaultButton:
            widget = gtk_button_new_with_mnemonic("");
            signal = "clicked";
            if (control.mKind == WControlKind::DefaultButton)
            {
                // GTK accepts a widget as the window's default only if it can be one, so this
                // comes first.
                gtk_widget_set_can_default(widget, TRUE);
                gtk_window_set_default(window, widget);
            }
            break;
        case WControlKind::CheckBox:
            widget = gtk_check_button_new_with_mnemonic("");
            signal = "toggled";
            break;
        case WControlKind::ListBox: {
            GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
            GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
            // The tree view holds its own reference to the store, so dropping this one lets the
            // store go with the view.
            g_object_unref(store);
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
            gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", gtk_cell_renderer_text_new(),
                                                        "text", 0, nullptr);
            widget = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(widget), view);
            // mWidgets gets the scroller, which carries the size and visibility; the tree view is
            // kept apart because the rows are reached through it.
            mListViews[control.mId] = view;
            break;
        }
        case WControlKind::ProgressBar:
            widget = gtk_progress_bar_new();
            break;
        case WControlKind::Custom:
            widget = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            break;
        case WControlKind::Icon:
            widget = gtk_image_new();
            break;
        }
        gtk_widget_set_size_request(widget, ScaleX(control.mWidth), ScaleY(control.mHeight));
        gtk_fixed_put(GTK_FIXED(area), widget, ScaleX(control.mX), ScaleY(control.mY));
        if (signal != nullptr)
        {
            // The connection owns the new ControlData and frees it through FreeControlData.
            // G_CALLBACK hides the handlers' differing signatures, so the chosen handler must fit
            // the signal.
            g_signal_connect_data(widget, signal,
                                  control.mKind == WControlKind::CheckBox ? G_CALLBACK(OnCheckToggled)
                                                                          : G_CALLBACK(OnButtonClicked),
                                  new ControlData{&dialog, control.mId, &mUpdating}, FreeControlData,
                                  GConnectFlags(0));
        }
        // ApplyControl looks the widget up in this map, so the entry must be there before the
        // call.
        mWidgets[control.mId] = widget;
        ApplyControl(control.mId);
    }
    return true;
}

void WDialogBackendGtk::Show()
{
    if (mWindow == nullptr)
    {
        return;
    }
    gtk_widget_show_all(mWindow);
    // gtk_widget_show_all has just made every control visible, so those the dialog hides are
    // hidden again before the window is presented.
    for (const auto& [id, widget] : mWidgets)
    {
        const CDialog::ControlState* state = mDialog->FindControl(id);
        gtk_widget_set_visible(widget, state != nullptr && state->mVisible);
    }
    gtk_window_present(GTK_WINDOW(mWindow));
}

void WDialogBackendGtk::Destroy()
{
    // The sources hold a plain pointer to the dialog and would go on firing after it was gone.
    for (const auto& [id, source] : mTimerSources)
    {
        g_source_remove(source);
    }
    mTimerSources.clear();
    // Done even when no window exists, so that wake-ups already queued find the backend gone.
    mAlive.reset();
    if (mWindow != nullptr)
    {
        // Destroying the window takes its children and their handlers with it. The stored pointers
        // are cleared afterwards, and the null mWindow makes later calls such as Flash do nothing.
        gtk_widget_destroy(mWindow);
        mWindow = nullptr;
        mHeaderBar = nullptr;
        mMenuButton = nullptr;
        mMenuImage = nullptr;
        mSystemMenu = nullptr;
        mWidgets.clear();
        mListViews.clear();
    }
}

// Copies the whole state of one control into its widget. An id unknown to the dialog or without a
// widget is ignored, so the dialog may report changes before Create has made the widgets.
void WDialogBackendGtk::ApplyControl(int32_t controlId)
{
    const CDialog::ControlState* state = mDialog->FindControl(controlId);
    const auto found = mWidgets.find(controlId);
    if (state == nullptr || found == mWidgets.end())
    {
        return;
    }
    GtkWidget* widget = found->second;
    // Held until the end of the method, so OnCheckToggled ignores the "toggled" signal raised
    // below. A return added in between would leave it set and silence the check boxes.
    mUpdating = true;
    switch (state->mKind)
    {
    case WControlKind::Static:
        gtk_label_set_text(GTK_LABEL(widget), state->mText.c_str());
        break;
    case WControlKind::Edit:
        gtk_entry_set_text(GTK_ENTRY(widget), state->mText.c_str());
        break;
    case WControlKind::PushButton:
    case WControlKind::DefaultButton:
        gtk_button_set_label(GTK_BUTTON(widget), Mnemonic(state->mText).c_str());
        break;
    case WControlKind::CheckBox:
        gtk_button_set_label(GTK_BUTTON(widget), Mnemonic(state->mText).c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), state->mChecked ? TRUE : FALSE);
        break;
    case WControlKind::ListBox: {
        GtkTreeView* view = GTK_TREE_VIEW(mListViews[controlId]);
        GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(view));
        // Refills the list from the start, so the cost grows with the number of lines;
        // ListLineAdded avoids this for a single new line.
        gtk_list_store_clear(store);
        for (const std::string& line : state->mLines)
        {
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, line.c_str(), -1);
        }
        ScrollToLast(controlId);
        break;
    }
    case WControlKind::ProgressBar: {
        // Converted to double before subtracting, so a wide range cannot overflow. In a range of 0
        // to 200, position 50 gives 0.25 and position 250 gives 1.25, which is clamped to 1. An
        // empty or reversed range shows 0.
        const double span = static_cast<double>(state->mHigh) - state->mLow;
        const double done = span > 0 ? (static_cast<double>(state->mPosition) - state->mLow) / span : 0.0;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget), std::clamp(done, 0.0, 1.0));
        break;
    }
    case WControlKind::Custom:
        break;
    case WControlKind::Icon:
        if (GdkPixbuf* pixbuf = IconPixbuf(mDialog->GetIcon(true)); pixbuf != nullptr)
        {
            gtk_image_set_from_pixbuf(GTK_IMAGE(widget), pixbuf);
            // The image keeps its own reference to the pixbuf.
            g_object_unref(pixbuf);
        }
        break;
    }
    gtk_widget_set_sensitive(widget, state->mEnabled ? TRUE : FALSE);
    // Before the window is realized, visibility is left to Show, whose gtk_widget_show_all would
    // override it anyway.
    if (gtk_widget_get_realized(mWindow))
    {
        gtk_widget_set_visible(widget, state->mVisible ? TRUE : FALSE);
    }
    mUpdating = false;
}

void WDialogBackendGtk::ControlChanged(int32_t controlId)
{
    ApplyControl(controlId);
}

// Appends just the last line of the state, so it must be called once for each added line, after
// the dialog has stored it; otherwise the rows and the state drift apart.
void WDialogBackendGtk::ListLineAdded(int32_t controlId)
{
    const auto found = mListViews.find(controlId);
    const CDialog::ControlState* state = mDialog->FindControl(controlId);
    if (found == mListViews.end() || state == nullptr || state->mLines.empty())
    {
        return;
    }
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(found->second)));
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, state->mLines.back().c_str(), -1);
    ScrollToLast(controlId);
}

void WDialogBackendGtk::ScrollToLast(int32_t controlId)
{
    const auto found = mListViews.find(controlId);
    const CDialog::ControlState* state = mDialog->FindControl(controlId);
    if (found == mListViews.end() || state == nullptr || state->mLines.empty())
    {
        return;
    }
    // The last line is the anchor: the list shows it.
    GtkTreePath* last = gtk_tree_path_new_from_indices(static_cast<int>(state->mLines.size()) - 1, -1);
    // Without alignment GTK scrolls as little as needed to bring the row into view. With three
    // lines the path is index 2, and the -1 ends the index list.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(found->second), last, nullptr, FALSE, 0.0F, 0.0F);
    gtk_tree_path_free(last);
}

void WDialogBackendGtk::TitleChanged()
{
    if (mWindow != nullptr)
    {
        gtk_window_set_title(GTK_WINDOW(mWindow), mDialog->Title().c_str());
        // The header bar draws its own title, so both it and the window's title are set.
        gtk_header_bar_set_title(GTK_HEADER_BAR(mHeaderBar), mDialog->Title().c_str());
    }
}

void WDialogBackendGtk::IconChanged()
{
    if (mWindow == nullptr)
    {
        return;
    }
    GList* icons = nullptr;
    for (const bool big : {true, false})
    {
        if (GdkPixbuf* pixbuf = IconPixbuf(mDialog->GetIcon(big)); pixbuf != nullptr)
        {
            icons = g_list_append(icons, pixbuf);
        }
    }
    gtk_window_set_icon_list(GTK_WINDOW(mWindow), icons);
    // The window takes its own references to the icons, so the list is freed together with the
    // references made here.
    g_list_free_full(icons, g_object_unref);

    // The system menu's button shows the small icon, as a title bar does.
    GdkPixbuf* small = IconPixbuf(mDialog->GetIcon(false));
    if (small != nullptr)
    {
        gtk_image_set_from_pixbuf(GTK_IMAGE(mMenuImage), small);
        g_object_unref(small);
    }
    else
    {
        gtk_image_set_from_icon_name(GTK_IMAGE(mMenuImage), "open-menu-symbolic", GTK_ICON_SIZE_BUTTON);
    }
    // Icon controls show the big icon, so they are refreshed as well.
    for (const auto& [id, widget] : mWidgets)
    {
        const CDialog::ControlState* state = mDialog->FindControl(id);
        if (state != nullptr && state->mKind == WControlKind::Icon)
        {
            ApplyControl(id);
        }
    }
}

void WDialogBackendGtk::SystemMenuChanged()
{
    // There is no button before Create or after Destroy; Create calls this itself once the button
    // exists.
    if (mMenuButton == nullptr)
    {
        return;
    }
    mSystemMenu = gtk_menu_new();
    for (const WSystemMenuItem& item : mDialog->SystemMenu())
    {
        GtkWidget* line = nullptr;
        if (item.mCommandId == 0)
        {
            line = gtk_separator_menu_item_new();
        }
        else
        {
            line = gtk_menu_item_new_with_mnemonic(Mnemonic(item.mText).c_str());
            g_signal_connect_data(line, "activate", G_CALLBACK(OnSystemMenuItem),
                                  new ControlData{mDialog, static_cast<int32_t>(item.mCommandId), &mUpdating},
                                  FreeControlData, GConnectFlags(0));
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(mSystemMenu), line);
    }
    // New menu items are hidden until shown; the menu itself still opens from the button.
    gtk_widget_show_all(mSystemMenu);
    // The button owns the menu; an earlier one goes with it.
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(mMenuButton), mSystemMenu);
}

void WDialogBackendGtk::StartTimer(uint32_t timerId, uint32_t intervalMs)
{
    // Restarting an id must first remove its old source. Otherwise the map would lose that
    // source's number, and it would keep firing beside the new one.
    StopTimer(timerId);
    mTimerSources[timerId] =
        g_timeout_add_full(G_PRIORITY_DEFAULT, intervalMs, OnTimerSource, new TimerData{mDialog, timerId}, FreeTimerData);
}

void WDialogBackendGtk::StopTimer(uint32_t timerId)
{
    const auto found = mTimerSources.find(timerId);
    if (found != mTimerSources.end())
    {
        g_source_remove(found->second);
        mTimerSources.erase(found);
    }
}

void WDialogBackendGtk::RunModalLoop()
{
    if (mQuit)
    {
        return;
    }
    // The loop runs on the default context, so GTK events, timers and posted wake-ups are all
    // handled while this call waits.
    mLoop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(mLoop);
    g_main_loop_unref(mLoop);
    mLoop = nullptr;
}

void WDialogBackendGtk::QuitModalLoop()
{
    // Remembers a quit that comes before the loop starts. Nothing sets it back to false, so one
    // backend serves one modal run.
    mQuit = true;
    if (mLoop != nullptr)
    {
        g_main_loop_quit(mLoop);
    }
}

// Queues OnWake for the thread that runs the main loop; the dialog is not touched here.
void WDialogBackendGtk::WakeForPosted()
{
    // Any thread: g_idle_add is the one GLib call made off the dialog's thread.
    g_idle_add(OnWake, new WakeData{mAlive, mDialog});
}

void WDialogBackendGtk::BringToFront()
{
    if (mWindow != nullptr)
    {
        gtk_window_present(GTK_WINDOW(mWindow));
    }
}

bool WDialogBackendGtk::IsForeground() const
{
    return mWindow != nullptr && gtk_window_is_active(GTK_WINDOW(mWindow)) != FALSE;
}

void WDialogBackendGtk::Flash()
{
    // A window that is already active would get no focus event to clear the hint again.
    if (mWindow != nullptr && !IsForeground())
    {
        gtk_window_set_urgency_hint(GTK_WINDOW(mWindow), TRUE);
    }
}

// Waits in a nested loop until the box is answered, so timers and posted work can still reach the
// dialog meanwhile. The views are copied into strings because GTK needs a terminating null, and
// the "%s" keeps percent signs in the text from being read as a format.
void WDialogBackendGtk::MessageBox(std::string_view text, std::string_view caption)
{
    GtkWidget* box = gtk_message_dialog_new(mWindow != nullptr ? GTK_WINDOW(mWindow) : nullptr,
                                            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", std::string(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), std::string(caption).c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// Checks the control's kind, so the widgets of other controls are not handed out. Before Create
// there is no dialog, and after Destroy no widget, and both give null.
GtkWidget* WDialogBackendGtk::CustomControl(int32_t controlId) const
{
    const CDialog::ControlState* state = mDialog != nullptr ? mDialog->FindControl(controlId) : nullptr;
    const auto found = mWidgets.find(controlId);
    if (state == nullptr || state->mKind != WControlKind::Custom || found == mWidgets.end())
    {
        return nullptr;
    }
    return found->second;
}

GtkWidget* MfcGtkCustomControl(const CDialog& dialog, int32_t controlId)
{
    // A dialog on the null backend fails this cast and gives null.
    const auto* backend = dynamic_cast<const WDialogBackendGtk*>(dialog.Backend());
    return backend != nullptr ? backend->CustomControl(controlId) : nullptr;
}
