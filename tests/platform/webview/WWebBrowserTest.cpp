// The page view over WebKitGTK in a real GTK dialog (the tests run under Xvfb).

#include "platform/mfc/CDialog.h"
#include "platform/mfc/WDialogBackendGtk.h"
#include "platform/webview/WWebBrowser.h"
#include "tests/kit/HttpFileServer.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


namespace
{
// A loopback port where nobody listens (WebKit blocks well-known ones such as 1 outright).
uint16_t ClosedPort()
{
    // Binding to port 0 lets the system choose a free port, getsockname reads which one it was,
    // and closing the socket leaves that port without a listener.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

constexpr WDialogControl kControls[] = {{7, WControlKind::Custom, "", 0, 0, 200, 150}};
constexpr WDialogTemplate kTemplate = {"view", 200, 150, kControls};
constexpr uint32_t kLimitTicks = 1500; // 15 s at 10 ms

// Navigates once and records the ready states seen until the view completes.
class LoadDialog : public CDialog
{
public:
    explicit LoadDialog(std::string url) : CDialog(kTemplate, nullptr), mUrl(std::move(url)) {}
    bool OnInitDialog() override
    {
        // Ties the view to custom control 7 of the template. The result is kept so that the test
        // can check it after the dialog has closed.
        mAttached = mView.Attach(*this, 7);
        mView.SetSilent(true);
        mView.Navigate(mUrl);
        // The view is polled rather than reporting back, so without this timer nothing would end
        // the modal loop.
        SetTimer(1, 10);
        return true;
    }
    void OnTimer(uint32_t) override
    {
        const int32_t state = mView.GetReadyState();
        // Stores changes only. A state that comes and goes between two ticks is missed, which is
        // why the test relies on the last entry alone.
        if (mStates.empty() || mStates.back() != state)
        {
            mStates.push_back(state);
        }
        // State 4 means the load is complete. The tick limit ends a load that hangs; its last
        // recorded state is then not 4, so the test fails instead of blocking.
        if (state == 4 || ++mTicks > kLimitTicks)
        {
            // Read before the dialog ends, while the view still has its window.
            mLocation = mView.GetLocationURL();
            EndDialog(IDOK);
        }
    }
    WWebBrowser mView;
    std::string mUrl;
    bool mAttached = false;
    std::vector<int32_t> mStates;
    std::string mLocation;
    uint32_t mTicks = 0;
};
} // namespace

TEST(WWebBrowserTest, ReadyStatesAndLocationOfLoadsThatWorkOrFail)
{
    if (!WDialogBackendGtk::IsAvailable())
    {
        GTEST_SKIP() << "no display";
    }
    // The script raises an alert, so this page also checks that a silent view completes without
    // anyone answering a box.
    WriteWholeFile("www/page.html", "<html><body><script>alert('hi')</script>page</body></html>");
    HttpFileServer server("www");
    server.Redirect("/moved.html", "/page.html");

    struct Case
    {
        const char* mWhat;
        std::string mUrl;
        std::string mLocation;
    };
    const Case cases[] = {
        {"page", server.BaseUrl() + "/page.html", server.BaseUrl() + "/page.html"},
        {"redirect ends at its target", server.BaseUrl() + "/moved.html", server.BaseUrl() + "/page.html"},
        {"404 page", server.BaseUrl() + "/missing.html", WWebBrowser::kLoadFailedLocation},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/page.html",
         WWebBrowser::kLoadFailedLocation},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        // Each row gets its own dialog and view, so recorded states and the location cannot carry
        // over from the load before.
        LoadDialog dialog(test.mUrl);
        dialog.DoModal();
        ASSERT_TRUE(dialog.mAttached);
        ASSERT_FALSE(dialog.mStates.empty());
        EXPECT_EQ(dialog.mStates.back(), 4); // a failed load completes too
        // A redirect must report where it ended, while a 404 answer and a refused connection both
        // give the fixed failure location instead of the address asked for.
        EXPECT_EQ(dialog.mLocation, test.mLocation);
        EXPECT_FALSE(dialog.mView.GetOffline());
    }
}

TEST(WWebBrowserTest, WithoutAWindowEveryAddressLoadsAtOnce)
{
    // Never attached to a dialog, so the state goes straight from 0 to 4. The .invalid domain is
    // reserved and never resolves, so reporting this address as loaded shows that no network was
    // involved.
    WWebBrowser view;
    EXPECT_EQ(view.GetReadyState(), 0);
    view.Navigate("http://example.invalid/a.html");
    EXPECT_EQ(view.GetReadyState(), 4);
    EXPECT_EQ(view.GetLocationURL(), "http://example.invalid/a.html");
}
