/*
 * Hands an address to GTK to open, or prints it to standard error when headless or without a
 * display.
 */
#include "platform/mfc/MfcShell.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/WDialogBackendGtk.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ShellOpenUrl(const std::string& url, const CDialog* owner)
{
    if (url.empty())
    {
        return false;
    }
    const char* headless = std::getenv("VESK_HEADLESS");
    if ((headless != nullptr && std::strcmp(headless, "1") == 0) || !WDialogBackendGtk::IsAvailable())
    {
        std::fprintf(stderr, "open link: %s\n", url.c_str());
        return false;
    }
    // An owner without a GTK backend or window gives a null parent, which GTK accepts.
    const auto* backend = owner != nullptr ? dynamic_cast<const WDialogBackendGtk*>(owner->Backend()) : nullptr;
    GtkWindow* parent = backend != nullptr && backend->Window() != nullptr ? GTK_WINDOW(backend->Window()) : nullptr;
    GError* error = nullptr;
    const bool opened = gtk_show_uri_on_window(parent, url.c_str(), GDK_CURRENT_TIME, &error) != FALSE;
    // GTK allocates the error when it fails, so it is freed here after printing.
    if (error != nullptr)
    {
        std::fprintf(stderr, "open link %s: %s\n", url.c_str(), error->message);
        g_error_free(error);
    }
    return opened;
}
