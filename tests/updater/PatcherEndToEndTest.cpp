// The updater as a user meets it: a GTK window with WebKitGTK pages under Xvfb against the
// loopback file server, the built VeskPatcher program, and the swapdock helper.

#include "tests/updater/PatcherTestKit.h"

#include "platform/mfc/WDialogBackendGtk.h"
#include "tests/kit/TestFiles.h"
#include "updater/CEulaDialog.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
constexpr auto kRunLimit = std::chrono::seconds(60);

// Presses Accept in the licence dialog whenever it is enabled, from the dialog's own thread,
// and gives up the whole run after kRunLimit so a stuck page cannot hang the test.
class LicenceClicker
{
public:
    explicit LicenceClicker(CDialog& mainDialog)
        : mThread([this, &mainDialog] {
              const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
              while (!mStop.load())
              {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  const bool late = std::chrono::steady_clock::now() > deadline;
                  mainDialog.Post([&mainDialog, late, this] {
                      CDialog* top = CDialog::ActiveModal();
                      if (late)
                      {
                          mTimedOut = true;
                          if (top != nullptr && top != &mainDialog)
                          {
                              top->EndDialog(IDCANCEL);
                          }
                          mainDialog.EndDialog(IDCANCEL);
                      }
                      else if (dynamic_cast<CEulaDialog*>(top) != nullptr && top->IsItemEnabled(IDOK))
                      {
                          ++mAccepts;
                          top->Click(IDOK);
                      }
                  });
              }
          })
    {
    }
    ~LicenceClicker()
    {
        mStop = true;
        mThread.join();
    }
    int Accepts() const { return mAccepts; }
    bool TimedOut() const { return mTimedOut; }

private:
    std::atomic<bool> mStop{false};
    int mAccepts = 0;       // the dialog's thread
    bool mTimedOut = false; // the dialog's thread
    std::thread mThread;
};

class PatcherEndToEndTest : public PatcherTest
{
protected:
    void SetUp() override
    {
        PatcherTest::SetUp();
        SetPatcherClock(nullptr, nullptr); // real waits here
        WriteServerFile("patchnotes/patchnotes.html", "<html><body>Notes</body></html>");
        WriteServerFile("vesk_tos.html", "<html><body>Terms of use</body></html>");
        WriteServerFile("vesk", ArgsRecorderScript("vesk"));
        WriteServerFile("data/units.dat", std::string(200000, 'u'));
        WriteSettings("AutoLaunch=1\r\n");
    }
};
} // namespace

TEST_F(PatcherEndToEndTest, LicenceAndTermsAcceptedInWebKitThenTheGameStarts)
{
    if (!WDialogBackendGtk::IsAvailable())
    {
        GTEST_SKIP() << "no display";
    }
    WriteServerFile("vesk_eula.html", "<html><body>Licence</body></html>");
    PublishList();

    CrelaydockDlg dialog;
    intptr_t result = 0;
    int accepts = 0;
    {
        LicenceClicker clicker(dialog);
        result = dialog.DoModal();
        accepts = clicker.Accepts();
        ASSERT_FALSE(clicker.TimedOut());
    }

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(accepts, 2);
    const std::string log = ReadWholeFile(Install() / kPatcherLogName);
    EXPECT_NE(log.find("\r\nEULA Accepted...\r\nTOS Accepted...\r\nDownloading Files\r\n"), std::string::npos);
    EXPECT_TRUE(log.ends_with("Patch Complete!\r\n")) << log;
    EXPECT_EQ(ReadWholeFile(Install() / "data/units.dat"), std::string(200000, 'u'));
    EXPECT_EQ(ReadWithRetry(Install() / "vesk-args.txt", std::chrono::seconds(10)), "arg1 arg2\n");
}

TEST_F(PatcherEndToEndTest, MissingLicencePageCancelsTheRun)
{
    if (!WDialogBackendGtk::IsAvailable())
    {
        GTEST_SKIP() << "no display";
    }
    PublishList(); // no vesk_eula.html: the server answers 404

    CrelaydockDlg dialog;
    intptr_t result = 0;
    {
        LicenceClicker clicker(dialog);
        result = dialog.DoModal();
        ASSERT_FALSE(clicker.TimedOut());
        EXPECT_EQ(clicker.Accepts(), 0);
    }

    EXPECT_EQ(result, 0);
    EXPECT_EQ(mServer->RequestCount("/vesk_eula.html"), 1U);
    EXPECT_EQ(mServer->RequestCount("/vesk"), 0U);
    const std::string log = ReadWholeFile(Install() / kPatcherLogName);
    EXPECT_TRUE(log.ends_with("You must accept the EULA and TOS before downloading VESK\r\n")) << log;
    EXPECT_FALSE(std::filesystem::exists(Install() / "vesk"));
}

TEST_F(PatcherEndToEndTest, VeskPatcherProgramBringsAnInstallUpToDateAndStartsTheGame)
{
    PublishList();
    // The game is current, so no licence is needed; the data file is missing.
    WriteInstallFile("vesk", ReadWholeFile(ServerRoot() / "vesk"));
    std::filesystem::permissions(Install() / "vesk", std::filesystem::perms(0755));
    TouchLikeListed("vesk");
    WriteInstallFile("patch.ptc", "from an earlier run");

    const std::string command = "VESK_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 timeout 60 " VESK_BINARY_DIR
                                "/VeskPatcher > patcher-out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile("patcher-out.txt");

    EXPECT_TRUE(ReadWholeFile(Install() / kPatcherLogName).ends_with("Patch Complete!\r\n"));
    EXPECT_EQ(ReadWholeFile(Install() / "data/units.dat"), std::string(200000, 'u'));
    EXPECT_EQ(ReadWithRetry(Install() / "vesk-args.txt", std::chrono::seconds(10)), "arg1 arg2\n");
}

TEST_F(PatcherEndToEndTest, SwapdockPutsTheNewCopyInPlaceAndStartsIt)
{
    WriteInstallFile("VeskPatcher", "#!/bin/sh\necho old > old-ran.txt\n");
    WriteInstallFile("newVeskPatcher", ArgsRecorderScript("VeskPatcher"));
    // The shell ends at once, as the updater does after starting the helper.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " VESK_BINARY_DIR "/swapdock arg1 arg2 &";
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(ReadWithRetry(Install() / "VeskPatcher-args.txt", std::chrono::seconds(10)), "arg1 arg2\n");
    EXPECT_EQ(ReadWholeFile(Install() / "VeskPatcher"), ArgsRecorderScript("VeskPatcher"));
    EXPECT_FALSE(std::filesystem::exists(Install() / "newVeskPatcher"));
    EXPECT_FALSE(std::filesystem::exists(Install() / "old-ran.txt"));
}
