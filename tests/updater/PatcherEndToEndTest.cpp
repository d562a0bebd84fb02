// The updater as a user meets it: a GTK window with WebKitGTK pages under Xvfb against the
// loopback file server, the built VeskPatcher program, and the swapdock helper.

#include "tests/updater/PatcherTestKit.h"

#include "platform/mfc/WDialogBackendGtk.h"
#include "tests/kit/TestFiles.h"
#include "updater/CEulaDialog.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

#include <sys/wait.h>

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
                      // An ended dialog may still be the top one until its loop returns:
                      // a click there would count an Accept that nobody made.
                      else if (dynamic_cast<CEulaDialog*>(top) != nullptr && !top->IsEnded() &&
                               top->IsItemEnabled(IDOK))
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

    // The game is current, so no licence is needed.
    void MakeGameCurrent()
    {
        WriteInstallFile("vesk", ReadWholeFile(ServerRoot() / "vesk"));
        std::filesystem::permissions(Install() / "vesk", std::filesystem::perms(0755));
        TouchLikeListed("vesk");
    }

    // Runs an updater program headless in the installation, on the display when there is one
    // and `pageView` is set, else without a window; its exit status (-1 when it did not end by
    // itself). Its output goes to patcher-out.txt.
    static int RunProgram(const std::string& program, bool pageView = true)
    {
        const std::string command = std::string(pageView ? "" : "env -u DISPLAY -u WAYLAND_DISPLAY ") +
                                    "VESK_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 timeout 60 " + program +
                                    " > patcher-out.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the updater until patcherlog.txt ends with `lastLine` (a run that rests in state 14
    // waits for the user to close it), then ends it. False when the line did not come in time.
    static bool RunProgramUntilLogEndsWith(const std::string& lastLine)
    {
        // Without a display: these runs are about the files, not the page view.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VESK_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 "
                                    "timeout 60 " VESK_BINARY_DIR "/VeskPatcher > patcher-out.txt 2>&1 & "
                                    "echo $! > patcher.pid";
        if (std::system(command.c_str()) != 0)
        {
            return false;
        }
        const std::string log = ReadWhenEndsWith(kPatcherLogName, lastLine + "\r\n", std::chrono::seconds(30));
        std::system("kill $(cat patcher.pid); while kill -0 $(cat patcher.pid) 2>/dev/null; do sleep 0.05; done");
        return log.ends_with(lastLine + "\r\n");
    }

    // The file's text once it ends with `ending`, or as it is after `limit`.
    static std::string ReadWhenEndsWith(const std::filesystem::path& path, const std::string& ending,
                                        std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string text = ReadWholeFile(path);
        while (!text.ends_with(ending) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            text = ReadWholeFile(path);
        }
        return text;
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
    MakeGameCurrent();
    WriteInstallFile("patch.ptc", "from an earlier run");

    ASSERT_EQ(RunProgram(VESK_BINARY_DIR "/VeskPatcher"), 0) << ReadWholeFile("patcher-out.txt");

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

TEST_F(PatcherEndToEndTest, ConnectionDroppedMidFileLeavesTheOldFileWholeAndTheRunFails)
{
    // Used to end with status 0 after "Patch Unsuccessful".
    PublishList();
    MakeGameCurrent();
    WriteInstallFile("data/units.dat", "the old units");
    mServer->DropAfter("/data/units.dat", 50000, 100);

    EXPECT_EQ(RunProgram(VESK_BINARY_DIR "/VeskPatcher", false), 1);

    EXPECT_EQ(mServer->RequestCount("/data/units.dat"), 6U);
    EXPECT_EQ(ReadWholeFile(Install() / "data/units.dat"), "the old units");
    EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName));
    EXPECT_NE(ReadWholeFile("patcher-out.txt").find("Patch Unsuccessful"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Install() / "vesk-args.txt"));
}

TEST_F(PatcherEndToEndTest, TruncatedListLeavesTheOldListAndFilesWhole)
{
    PublishList();
    MakeGameCurrent();
    const std::string oldList = ReadWholeFile(ServerRoot() / "patch.ptc");
    WriteInstallFile("patch.ptc", oldList);
    WriteInstallFile("data/units.dat", "the old units");
    WriteServerFile("data/units.dat", std::string(300000, 'v'));
    PublishList();
    mServer->ServeTruncated("/patch.ptc", std::filesystem::file_size(ServerRoot() / "patch.ptc") - 10);

    ASSERT_TRUE(RunProgramUntilLogEndsWith("Fatal Error, Patchfile not loaded")) << ReadWholeFile(kPatcherLogName);
    EXPECT_EQ(ReadWholeFile(Install() / "patch.ptc"), oldList);
    EXPECT_EQ(ReadWholeFile(Install() / "data/units.dat"), "the old units");
    EXPECT_FALSE(std::filesystem::exists(Install() / kNewListFileName));
    EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName));
}

TEST_F(PatcherEndToEndTest, MissingListIsReportedAsMissing)
{
    // Used to log "Unable to connect to server...".
    ASSERT_TRUE(RunProgramUntilLogEndsWith("You may be offline. Check your connection and try again"));

    const std::string log = ReadWholeFile(Install() / kPatcherLogName);
    EXPECT_NE(log.find("Patch information not found on server...\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to connect to server..."), std::string::npos) << log;
}

TEST_F(PatcherEndToEndTest, RenamedUpdaterReplacesItselfUnderItsOwnName)
{
    // swapdock used to look for "newVeskPatcher" whatever the updater was called.
    std::filesystem::copy_file(VESK_BINARY_DIR "/VeskPatcher", Install() / "MyPatcher");
    std::filesystem::copy_file(VESK_BINARY_DIR "/swapdock", Install() / "swapdock");
    WriteServerFile("MyPatcher", ArgsRecorderScript("MyPatcher"));
    PublishList();

    EXPECT_EQ(RunProgram((Install() / "MyPatcher").string(), false), 0) << ReadWholeFile("patcher-out.txt");

    EXPECT_EQ(ReadWithRetry(Install() / "MyPatcher-args.txt", std::chrono::seconds(20)), "arg1 arg2\n");
    EXPECT_EQ(ReadWholeFile(Install() / "MyPatcher"), ArgsRecorderScript("MyPatcher"));
    EXPECT_FALSE(std::filesystem::exists(Install() / "newMyPatcher"));
}
