/*
 * Signal handlers turn WebKit's load events into a ready state and a location that callers poll,
 * so the getters ask WebKit nothing. Attach creates the view and connects the handlers; Navigate
 * resets the stored state and starts a load; the handlers then move the state on as events arrive.
 * All of them share one Impl, which the handlers receive as their data pointer. Without a view,
 * Navigate writes the final state itself.
 */
#include "platform/webview/WWebBrowser.h"

#include "platform/mfc/MfcGtkHost.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Its address is the handlers' data pointer, so it must stay in place until they are disconnected.
struct WWebBrowser::Impl
{
    WebKitWebView* mView = nullptr; // null: the null view
    int32_t mReadyState = 0;
    std::string mLocation;
    bool mFailed = false;
    bool mSilent = false;
};

namespace
{
constexpr int32_t kLoading = 1;
constexpr int32_t kInteractive = 3;
constexpr int32_t kComplete = 4;

// WebKit treats a served error page as a normal load, so load-failed does not fire for it and the
// status has to be read here. A missing resource or response counts as no failure.
bool MainResourceFailed(WebKitWebView* view)
{
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
    return response != nullptr && webkit_uri_response_get_status_code(response) >= 400;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* impl = static_cast<WWebBrowser::Impl*>(data);
    switch (event)
    {
    case WEBKIT_LOAD_STARTED:
    case WEBKIT_LOAD_REDIRECTED:
        impl->mReadyState = kLoading;
        break;
    case WEBKIT_LOAD_COMMITTED:
        impl->mReadyState = kInteractive;
        break;
    case WEBKIT_LOAD_FINISHED:
        if (!impl->mFailed && MainResourceFailed(view))
        {
            impl->mFailed = true;
        }
        impl->mReadyState = kComplete;
        break;
    }
    // A page served with 404 shows its own address at commit; at finish the flag set above
    // switches the location to kLoadFailedLocation.
    if (!impl->mFailed)
    {
        const gchar* uri = webkit_web_view_get_uri(view);
        impl->mLocation = uri != nullptr ? uri : "";
    }
    else
    {
        impl->mLocation = WWebBrowser::kLoadFailedLocation;
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
{
    // A load we replaced by navigating again is cancelled; that says nothing about the new one.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    {
        return FALSE;
    }
    auto* impl = static_cast<WWebBrowser::Impl*>(data);
    impl->mFailed = true;
    impl->mLocation = WWebBrowser::kLoadFailedLocation;
    // Handled: no stock error page, whose own load would follow this one's end.
    return TRUE;
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data)
{
    // Silent: the dialog counts as shown and dismissed.
    return static_cast<WWebBrowser::Impl*>(data)->mSilent ? TRUE : FALSE;
}
} // namespace

WWebBrowser::WWebBrowser() : mImpl(std::make_unique<Impl>())
{
}

WWebBrowser::~WWebBrowser()
{
    if (mImpl->mView != nullptr)
    {
        // Disconnect before stopping: stopping a running load emits load-failed, and the dialog's
        // container may keep the view alive after Impl is gone.
        g_signal_handlers_disconnect_by_data(mImpl->mView, mImpl.get());
        webkit_web_view_stop_loading(mImpl->mView);
        g_object_unref(mImpl->mView);
    }
}

bool WWebBrowser::Attach(const CDialog& dialog, int32_t controlId)
{
    GtkWidget* host = MfcGtkCustomControl(dialog, controlId);
    // A second Attach is refused too, and the first view stays.
    if (host == nullptr || mImpl->mView != nullptr)
    {
        return false;
    }
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // Keep our own reference: the dialog's window may go before this object does.
    g_object_ref_sink(view);
    mImpl->mView = view;
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), mImpl.get());
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), mImpl.get());
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), mImpl.get());
    gtk_box_pack_start(GTK_BOX(host), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_widget_show(GTK_WIDGET(view));
    return true;
}

void WWebBrowser::Navigate(std::string_view url)
{
    mImpl->mFailed = false;
    const std::string address(url);
    if (mImpl->mView == nullptr)
    {
        mImpl->mLocation = address;
        mImpl->mReadyState = kComplete;
        return;
    }
    // The state is set before the load starts, so a caller polling right after Navigate reads 1
    // and not the 4 of the previous page.
    mImpl->mLocation = address;
    mImpl->mReadyState = kLoading;
    webkit_web_view_load_uri(mImpl->mView, address.c_str());
}

int32_t WWebBrowser::GetReadyState() const
{
    return mImpl->mReadyState;
}

std::string WWebBrowser::GetLocationURL() const
{
    return mImpl->mLocation;
}

void WWebBrowser::SetSilent(bool silent)
{
    mImpl->mSilent = silent;
}
