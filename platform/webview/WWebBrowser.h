#pragma once
// The embedded page view (the WebBrowser control), over WebKitGTK. It lives in a Custom control
// of a dialog; on a dialog without a GTK window it is a null view that "loads" every address at
// once. Dialog's thread only.
//
// Ready states follow the control's: 0 nothing asked yet, 1 loading, 3 interactive (the page's
// content arrives), 4 complete. A load that fails still completes as 4, and so does a page whose
// main resource came with an HTTP status of 400 or more; in both cases the location reads
// kLoadFailedLocation, never the address asked for.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CDialog;

class WWebBrowser
{
public:
    static constexpr const char* kLoadFailedLocation = "about:neterror";

    WWebBrowser();
    ~WWebBrowser();
    WWebBrowser(const WWebBrowser&) = delete;
    WWebBrowser& operator=(const WWebBrowser&) = delete;

    // Puts the view into the dialog's Custom control `controlId`. False when the dialog has no
    // GTK window; the view then works as the null view.
    bool Attach(const CDialog& dialog, int32_t controlId);

    void Navigate(std::string_view url);
    int32_t GetReadyState() const;
    // The address of the page shown (after redirects), kLoadFailedLocation after a failure.
    std::string GetLocationURL() const;
    // This view never works offline.
    bool GetOffline() const { return false; }
    // Silent: the page may open no dialog boxes of its own (alerts, prompts).
    void SetSilent(bool silent);
    // Full-screen presentation has no meaning inside a dialog; kept so callers need not ask.
    void SetTheaterMode(bool) {}

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};
