// The dialog stand-in on its null backend: control state, queued updates from other threads,
// timers and the modal loop.

#include "platform/mfc/CDialog.h"
#include "platform/mfc/WDialogBackendGtk.h"
#include "platform/mfc/WDialogBackendNull.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>

#include <thread>

namespace
{
// Tests address these controls by the leading id. The two trailing flags of control 14 make it
// start hidden and disabled.
constexpr WDialogControl kControls[] = {
    {10, WControlKind::Static, "status", 0, 0, 10, 10},
    {11, WControlKind::ListBox, "", 0, 20, 80, 40}, // room for its scroll bar, as GTK needs
    {12, WControlKind::ProgressBar, "", 0, 0, 10, 10},
    {13, WControlKind::CheckBox, "check", 0, 0, 10, 10},
    {14, WControlKind::PushButton, "push", 0, 0, 10, 10, WTextAlign::Left, true, true},
};
constexpr WDialogTemplate kTemplate = {"title", 100, 100, kControls};

// Records the callbacks a dialog receives and ends itself on the third timer tick, so a modal run
// stops without outside help.
class CountingDialog : public CDialog
{
public:
    CountingDialog() : CDialog(kTemplate, nullptr) {}
    void OnTimer(uint32_t timerId) override
    {
        ++mTicks;
        if (mTicks == 3)
        {
            // The result carries the timer id: timer 2 gives 2 + 40 = 42, so a DoModal result of
            // 42 shows that the right id arrived here and that the value passed to EndDialog came
            // back out.
            EndDialog(static_cast<intptr_t>(timerId) + 40);
        }
    }
    void OnCommand(int32_t controlId) override { mCommands.push_back(controlId); }
    void OnDestroy() override { ++mDestroyed; }
    int mTicks = 0;
    int mDestroyed = 0;
    std::vector<int32_t> mCommands;
};
} // namespace

TEST(CDialogTest, ControlStateFromTheTemplateAndItsChanges)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    EXPECT_EQ(dialog.GetItemText(10), "status");
    EXPECT_FALSE(dialog.IsItemVisible(14));
    EXPECT_FALSE(dialog.IsItemEnabled(14));

    dialog.ListAppendToLast(11, "first"); // an empty list gets a line
    dialog.ListAppendToLast(11, " more");
    // Adding starts a new line where appending extends the last one, hence "first" and " more"
    // join while "second" stands alone.
    dialog.ListAddLine(11, "second");
    EXPECT_EQ(dialog.ListLines(11), (std::vector<std::string>{"first more", "second"}));

    dialog.SetItemText(99, "unknown"); // ignored
    EXPECT_EQ(dialog.GetItemText(99), "");

    // The exact comparison with {13} below also proves that this click sent no command.
    dialog.Click(14); // disabled: nothing
    dialog.Click(13);
    EXPECT_TRUE(dialog.GetCheck(13));
    EXPECT_EQ(dialog.mCommands, std::vector<int32_t>{13});
    dialog.DestroyWindow();
    // Destroying a second time must do nothing, so OnDestroy is counted once.
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.mDestroyed, 1);
}

TEST(CDialogTest, UpdatesFromOtherThreadsArriveInOrderOnTheDialogsThread)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    constexpr int kLines = 2000;
    // The worker holds the dialog by reference, so it has to be joined before the dialog goes out
    // of scope.
    std::thread worker([&dialog] {
        for (int i = 0; i < kLines; ++i)
        {
            dialog.ListAddLine(11, std::to_string(i));
            dialog.ListAppendToLast(11, "+");
            dialog.ProgressSetPos(12, i);
        }
    });
    // Nothing changes until the dialog's thread runs the queue.
    worker.join();
    EXPECT_TRUE(dialog.ListLines(11).empty());
    // Applies what the worker queued with its three calls in each of 2000 passes, this time on the
    // dialog's own thread.
    dialog.RunPosted();
    const std::vector<std::string> lines = dialog.ListLines(11);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
    {
        ASSERT_EQ(lines[static_cast<size_t>(i)], std::to_string(i) + "+");
    }
    EXPECT_EQ(dialog.ProgressPos(12), kLines - 1);
    dialog.DestroyWindow();
}

TEST(CDialogTest, ModalLoopWithoutWindowRunsTimersUntilEndDialog)
{
    CountingDialog dialog;
    // The timer is set before any window exists and must still fire once DoModal runs.
    dialog.SetTimer(2, 0); // raised to the 10 ms minimum
    EXPECT_EQ(dialog.Timers().at(2), 10U);
    // No display in this process is needed: the null backend takes over when GTK cannot open one,
    // and on a display the GTK loop ends the same way.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_EQ(dialog.mTicks, 3);
    EXPECT_EQ(dialog.mDestroyed, 1);
    // Three ticks at 10 ms take about 30 ms, so 20 ms leaves some slack while a timer really
    // running at 0 ms would finish too early. There is no upper bound, so a slow machine does not
    // fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(CDialogTest, HeadlessMessageBoxDoesNotBlock)
{
    // The recorded boxes are static and outlive a dialog. Clearing them before and after keeps the
    // exact comparison below independent of other tests.
    WDialogBackendNull::ClearMessageBoxes();
    CountingDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    EXPECT_EQ(dialog.MessageBox("Some text", "Caption"), IDOK);
    EXPECT_EQ(WDialogBackendNull::MessageBoxes(), std::vector<std::string>{"Caption: Some text"});
    dialog.DestroyWindow();
    WDialogBackendNull::ClearMessageBoxes();
}

namespace
{
constexpr uint32_t kAboutCommand = 16;
// Holds 4 x 4 pixels of 4 bytes, 64 in total. The small icon reuses the first 16 bytes, which is 2
// x 2 x 4.
constexpr std::array<uint8_t, 4 * 4 * 4> kPixels{};
constexpr WDialogIcon kBig = {4, 4, kPixels};
constexpr WDialogIcon kSmall = {2, 2, std::span<const uint8_t>(kPixels).first(16)};

// Fills its system menu and icons while it is being initialised, and notes each system command
// before the base class acts on it.
class SystemMenuDialog : public CDialog
{
public:
    SystemMenuDialog() : CDialog(kTemplate, nullptr) {}
    bool OnInitDialog() override
    {
        AppendSystemMenuSeparator();
        AppendSystemMenuItem(kAboutCommand, "&About...");
        SetIcon(&kBig, true);
        SetIcon(&kSmall, false);
        return true;
    }
    void OnSysCommand(uint32_t commandId) override
    {
        mSysCommands.push_back(commandId);
        // The base class turns SC_CLOSE into the end of the dialog with IDCANCEL. Without this
        // call, closing from the menu would be recorded but the modal loop would go on.
        CDialog::OnSysCommand(commandId);
    }
    std::vector<uint32_t> mSysCommands;
};
} // namespace

TEST(CDialogTest, SystemMenuHoldsCloseAndTheDialogsOwnCommands)
{
    SystemMenuDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    const std::vector<WSystemMenuItem>& menu = dialog.SystemMenu();
    // Close is there without being asked for; OnInitDialog, already run by CreateHeadless, added
    // the other two entries behind it.
    ASSERT_EQ(menu.size(), 3U);
    EXPECT_EQ(menu[0].mCommandId, SC_CLOSE);
    EXPECT_EQ(menu[1].mCommandId, 0U); // separator
    EXPECT_EQ(menu[2].mCommandId, kAboutCommand);
    EXPECT_EQ(menu[2].mText, "&About...");
    // Compares addresses, not pixels: the dialog hands back the very pointer it was given, so an
    // icon has to outlive the dialog that uses it.
    EXPECT_EQ(dialog.GetIcon(true), &kBig);
    EXPECT_EQ(dialog.GetIcon(false), &kSmall);

    // A command of the dialog's own is reported but must leave the dialog open; SC_CLOSE
    // afterwards ends it.
    dialog.DispatchSysCommand(kAboutCommand);
    EXPECT_FALSE(dialog.IsEnded());
    dialog.DispatchSysCommand(SC_CLOSE);
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), IDCANCEL);
    EXPECT_EQ(dialog.mSysCommands, (std::vector<uint32_t>{kAboutCommand, SC_CLOSE}));
    dialog.DestroyWindow();
}

TEST(CDialogTest, GtkWindowShowsTheIconsAndItsIconButtonOpensTheSystemMenu)
{
    if (!WDialogBackendGtk::IsAvailable())
    {
        GTEST_SKIP() << "no display";
    }
    SystemMenuDialog dialog;
    int iconCount = 0;
    std::vector<std::string> labels;
    // Posted before DoModal, so it runs inside the modal loop, when the window and its menu exist.
    // The captured locals stay valid because DoModal returns before they go out of scope.
    dialog.Post([&] {
        const auto* backend = dynamic_cast<WDialogBackendGtk*>(dialog.Backend());
        ASSERT_NE(backend, nullptr);
        GList* icons = gtk_window_get_icon_list(GTK_WINDOW(backend->Window()));
        iconCount = static_cast<int>(g_list_length(icons));
        // Frees the list alone. GTK does not add references to the icons in it, so they must not
        // be unreferenced here.
        g_list_free(icons);
        GList* items = gtk_container_get_children(GTK_CONTAINER(backend->SystemMenuWidget()));
        for (GList* item = items; item != nullptr; item = item->next)
        {
            const gchar* label =
                GTK_IS_SEPARATOR_MENU_ITEM(item->data) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
            labels.emplace_back(label != nullptr ? label : "");
        }
        // The user picks About, then Close.
        gtk_menu_item_activate(GTK_MENU_ITEM(g_list_last(items)->data));
        // Closing comes second because it ends the dialog, and the About command has to be
        // recorded before that.
        gtk_menu_item_activate(GTK_MENU_ITEM(items->data));
        g_list_free(items);
    });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(iconCount, 2);
    // GTK marks the shortcut letter with '_' where the template uses '&', so "&About..." has to
    // arrive as "_About...".
    EXPECT_EQ(labels, (std::vector<std::string>{"_Close", "-", "_About..."}));
    EXPECT_EQ(dialog.mSysCommands, (std::vector<uint32_t>{kAboutCommand, SC_CLOSE}));
}

namespace
{
// The first label mixes a literal '_' with the '&' marker. The literal one must be doubled for GTK
// and the marker becomes a single '_', so "Save_&As" turns into "Save___As".
constexpr WDialogControl kUserControls[] = {
    {20, WControlKind::PushButton, "Save_&As", 0, 0, 40, 10},
    {21, WControlKind::CheckBox, "&Loud", 0, 20, 40, 10},
};
constexpr WDialogTemplate kUserTemplate = {"user", 100, 100, kUserControls};

// Unlike the counting dialog it has no timer that ends it, so the test has to close the window
// itself.
class UserDialog : public CDialog
{
public:
    UserDialog() : CDialog(kUserTemplate, nullptr) {}
    void OnCommand(int32_t controlId) override { mCommands.push_back(controlId); }
    std::vector<int32_t> mCommands;
};

// The dialog's widgets in template order.
std::vector<GtkWidget*> ControlWidgets(CDialog& dialog)
{
    const auto* backend = dynamic_cast<WDialogBackendGtk*>(dialog.Backend());
    // On another backend there are no widgets; the empty result then fails the caller's size check
    // before an element is read.
    if (backend == nullptr)
        return {};
    // The window has a single child, the container whose direct children are the control widgets.
    GtkWidget* area = gtk_bin_get_child(GTK_BIN(backend->Window()));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    std::vector<GtkWidget*> widgets;
    for (GList* child = children; child != nullptr; child = child->next)
        widgets.push_back(GTK_WIDGET(child->data));
    g_list_free(children);
    return widgets;
}
} // namespace

// What the player does in the window reaches the dialog; what the dialog sets itself does not
// come back to it as if the player had done it.
TEST(CDialogTest, GtkButtonsAndChecksTellTheDialogOnlyWhatThePlayerDid)
{
    if (!WDialogBackendGtk::IsAvailable())
    {
        GTEST_SKIP() << "no display";
    }
    UserDialog dialog;
    std::vector<std::string> labels;
    std::vector<int32_t> commandsBeforeClose;
    bool checkedByPlayer = false;
    dialog.Post([&] {
        const std::vector<GtkWidget*> widgets = ControlWidgets(dialog);
        ASSERT_EQ(widgets.size(), 2U);
        // A GTK check button is also a GtkButton, so the same label call serves both controls.
        labels = {gtk_button_get_label(GTK_BUTTON(widgets[0])), gtk_button_get_label(GTK_BUTTON(widgets[1]))};

        gtk_button_clicked(GTK_BUTTON(widgets[0]));
        // GTK emits "toggled" for a change made by code just as for a mouse click, which lets the
        // test play the user. For the same reason the dialog has to tell its own changes apart.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widgets[1]), TRUE); // the player ticks it
        checkedByPlayer = dialog.GetCheck(21);
        dialog.SetCheck(21, false); // the dialog clears it itself
        // Runs the queue so that the cleared check has reached the widget before the widget is
        // read.
        dialog.RunPosted();
        EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgets[1])));
        // Taken before the window closes. The expected {20, 21} holds one 21, for the player's
        // tick; a second one would mean that SetCheck had been reported as a click.
        commandsBeforeClose = dialog.mCommands;

        // The window's close button.
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(widgets[0])));
    });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(labels, (std::vector<std::string>{"Save___As", "_Loud"})) << "'&' marks the key, '_' is shown";
    EXPECT_TRUE(checkedByPlayer);
    EXPECT_EQ(commandsBeforeClose, (std::vector<int32_t>{20, 21}));
}
