// The licence and terms dialog, tick by tick with a scripted page view.

#include "tests/updater/PatcherTestKit.h"

#include "updater/CEulaDialog.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherState.h"

namespace
{
// Runs the dialog without a real window. The dialog owns the page view, and the tests script it
// through mBrowser, which is valid only as long as mDialog lives.
class EulaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the dialog is made, because the address of the first page is built from it.
        gCurrentServer = "http://files.test";
        OpenPatcherLog("patcherlog.txt");
        auto browser = std::make_unique<FakeBrowser>();
        // Taken before the move below, which leaves the unique_ptr empty.
        mBrowser = browser.get();
        // Keeps a page in the loading state after each navigation until Complete sets 4. It must
        // be set before CreateHeadless, since the first navigation has already happened when SetUp
        // ends.
        mBrowser->mReadyStateAfterNavigate = 1;
        mDialog = std::make_unique<CEulaDialog>(nullptr, std::move(browser));
        ASSERT_TRUE(mDialog->CreateHeadless());
    }
    void TearDown() override
    {
        mDialog->DestroyWindow();
        ClosePatcherLog();
        ResetUpdaterGlobals();
    }

    // The page view finished loading `location`.
    void Complete(const std::string& location)
    {
        // Address and ready state are both set before the tick, because OnTimer judges them
        // together.
        mBrowser->mLocation = location;
        mBrowser->mReadyState = 4;
        mDialog->OnTimer(1);
    }
    bool AcceptEnabled() const { return mDialog->IsItemEnabled(static_cast<int32_t>(IDOK)); }

    FakeBrowser* mBrowser = nullptr;
    std::unique_ptr<CEulaDialog> mDialog;
};
} // namespace

TEST_F(EulaTest, AcceptingBothPagesEndsWithOk)
{
    // The licence page is requested during creation, before any tick.
    EXPECT_EQ(mBrowser->mNavigations, std::vector<std::string>{"http://files.test/vesk_eula.html"});
    mDialog->OnTimer(1);
    EXPECT_FALSE(AcceptEnabled()); // still loading
    mDialog->Click(static_cast<int32_t>(IDOK));
    EXPECT_FALSE(mDialog->ShowingTerms()); // a disabled button does nothing

    Complete("http://files.test/vesk_eula.html");
    ASSERT_TRUE(AcceptEnabled());
    mDialog->Click(static_cast<int32_t>(IDOK));
    EXPECT_EQ(mDialog->Title(), "Terms of Use Agreement");
    // Moving on to the terms starts a new load, so the button is off again until that page is
    // complete too.
    EXPECT_FALSE(AcceptEnabled());
    EXPECT_EQ(mBrowser->mNavigations.back(), "http://files.test/vesk_tos.html");

    mDialog->OnTimer(1); // loading the terms
    EXPECT_FALSE(AcceptEnabled());
    Complete("http://files.test/vesk_tos.html");
    ASSERT_TRUE(AcceptEnabled());
    mDialog->Click(static_cast<int32_t>(IDOK));
    EXPECT_TRUE(mDialog->IsEnded());
    EXPECT_EQ(mDialog->Result(), IDOK);
}

TEST_F(EulaTest, AnyOtherAddressOnceCompleteCancels)
{
    struct Case
    {
        const char* mWhat;
        bool mOnTermsPage;
        std::string mLocation;
    };
    // The address is compared exactly: even the same page with its scheme in capitals cancels the
    // dialog.
    const Case cases[] = {
        {"failed load", false, "about:neterror"},
        {"followed link", false, "http://files.test/other.html"},
        {"other spelling", false, "HTTP://files.test/vesk_eula.html"},
        {"redirect on terms", true, "http://elsewhere.test/vesk_tos.html"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        // An ended dialog can't be used for the next case, so each one gets a fresh fixture. The
        // framework's own SetUp and TearDown cover the first start and the last end.
        TearDown();
        SetUp();
        // The terms page can be reached only by accepting the licence first.
        if (test.mOnTermsPage)
        {
            Complete("http://files.test/vesk_eula.html");
            mDialog->Click(static_cast<int32_t>(IDOK));
        }
        Complete(test.mLocation);
        EXPECT_TRUE(mDialog->IsEnded());
        EXPECT_EQ(mDialog->Result(), IDCANCEL);
    }
}

TEST_F(EulaTest, DenyCancelsAtEitherPageAndTheLogTellsHowFarTheUserGot)
{
    mDialog->Click(static_cast<int32_t>(IDCANCEL));
    EXPECT_EQ(mDialog->Result(), IDCANCEL);
    // Closed before reading so that all lines are in the file. TearDown closes it once more, so
    // closing twice must be harmless.
    ClosePatcherLog();
    EXPECT_EQ(PatcherTest::ReadWithRetry("patcherlog.txt", std::chrono::milliseconds(0)),
              "Waiting for user to accept EULA and TOS...\r\n");

    TearDown();
    SetUp();
    Complete("http://files.test/vesk_eula.html");
    mDialog->Click(static_cast<int32_t>(IDOK));
    mDialog->Click(static_cast<int32_t>(IDCANCEL));
    EXPECT_EQ(mDialog->Result(), IDCANCEL);
    ClosePatcherLog();
    // The whole file is compared: the log starts afresh with each SetUp, and cancelling adds no
    // line of its own.
    EXPECT_EQ(PatcherTest::ReadWithRetry("patcherlog.txt", std::chrono::milliseconds(0)),
              "Waiting for user to accept EULA and TOS...\r\nEULA Accepted...\r\n");
}
