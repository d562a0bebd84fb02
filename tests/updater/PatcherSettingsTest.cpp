// The main dialog's settings, log and progress texts (headless, no run of the state machine).

#include "tests/updater/PatcherTestKit.h"

#include "platform/mfc/WDialogBackendGtk.h"
#include "platform/mfc/WDialogBackendNull.h"
#include "platform/win32/Win32Profile.h"
#include "tests/kit/TestFiles.h"
#include "updater/CAboutDlg.h"
#include "updater/PatcherIcon.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"


// The empty PatchURL3 ends the list, so PatchURL4 is not read although it has a value. Which of
// the two servers is current is left open; the index and gCurrentServer must only agree.
TEST_F(PatcherTest, ServerListStopsAtTheFirstMissingKey)
{
    WriteWholeFile(Install() / "patchservers.ini",
                   "[GENERAL]\r\nPatchURL1=http://one\r\nPatchURL2=http://two\r\nPatchURL3=\r\nPatchURL4=http://four\r\n");
    StartDialog();
    EXPECT_EQ(gServerList, (std::vector<std::string>{"http://one", "http://two"}));
    // Fatal on failure, because -1 cast to size_t would index far outside the list on the next
    // line.
    ASSERT_GE(gCurrentServerIndex, 0);
    EXPECT_EQ(gCurrentServer, gServerList[static_cast<size_t>(gCurrentServerIndex)]);
}

TEST_F(PatcherTest, MissingSettingsFilesGiveTheDefaults)
{
    // SetUp has already written this file with the loopback server's address, so it must go before
    // the dialog is created.
    std::filesystem::remove(Install() / "patchservers.ini");
    StartDialog();
    EXPECT_FALSE(gAutoLaunch);
    EXPECT_TRUE(gSelfUpdateCheck);
    EXPECT_TRUE(gServerList.empty()); // the built-in server is a setting, empty by default
    EXPECT_EQ(gCurrentServerIndex, -1);

    // With an empty list the run still comes to rest: it reaches state 14 and names the missing
    // key in the log.
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 14);
    EXPECT_TRUE(LogHas("No patch server is set: add PatchURL1 to patchservers.ini"));
}

TEST_F(PatcherTest, DefaultServerSettingStandsInForAMissingServerList)
{
    std::filesystem::remove(Install() / "patchservers.ini");
    // Both flags get the opposite of their defaults (AutoLaunch off, self-update check on), so the
    // checks below cannot pass on default values.
    WriteSettings("DefaultPatchURL=http://fallback.test\r\nAutoLaunch=1\r\nSwapdock=0\r\n");
    StartDialog();
    EXPECT_EQ(gServerList, std::vector<std::string>{"http://fallback.test"});
    EXPECT_TRUE(gAutoLaunch);
    EXPECT_TRUE(mDlg->GetCheck(kIdAutoLaunch));
    EXPECT_FALSE(gSelfUpdateCheck);
}

// Each click has to reach the global and the settings file at once, as the file is read back while
// the dialog is still open. The fallback of -1 tells a missing key apart from a stored 0.
TEST_F(PatcherTest, AutoLaunchCheckBoxIsStoredAndPressingItTwiceLeavesItOff)
{
    StartDialog();
    const std::string settings = (Install() / "patchersettings.ini").string();
    mDlg->Click(kIdAutoLaunch);
    EXPECT_TRUE(gAutoLaunch);
    EXPECT_EQ(win32::GetPrivateProfileIntA("GENERAL", "AutoLaunch", -1, settings.c_str()), 1);
    mDlg->Click(kIdAutoLaunch);
    EXPECT_FALSE(gAutoLaunch);
    EXPECT_FALSE(mDlg->GetCheck(kIdAutoLaunch));
    EXPECT_EQ(win32::GetPrivateProfileIntA("GENERAL", "AutoLaunch", -1, settings.c_str()), 0);
}

TEST_F(PatcherTest, AppendedTextGrowsTheLastLineOfListAndFile)
{
    StartDialog();
    AddLogLine("Checking Patcher");
    AppendLogLine("...Patcher Up to Date!");
    AddLogLine("Next");
    // The list is compared after the posted work has run, which is how the lines reach it.
    mDlg->RunPosted();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Checking Patcher...Patcher Up to Date!", "Next"}));
    mDlg->DestroyWindow();
    // The file starts with a version line that the list does not show, and its lines end in CR LF.
    // The appended text must have joined its line here too, not started a new one.
    EXPECT_EQ(ReadWholeFile(Install() / kPatcherLogName),
              "Patcher version 2.0.5\r\nChecking Patcher...Patcher Up to Date!\r\nNext\r\n");
}

// The value shown is the mean of the new sample and the previous result, starting from 0: (0 +
// 800) / 2 = 400 KB/s, then (400 + 1800) / 2 = 1100 KB/s, shown as 1100 / 1024 = 1.07 MB/s, then
// (1100 + 0) / 2 = 550 KB/s. The last step shows that the unrounded 1100 is carried on: 1.07 MB/s
// would give about 547.8.
TEST_F(PatcherTest, SpeedIsAveragedWithTheLastValueShown)
{
    StartDialog();
    struct Step
    {
        float mSample;
        const char* mShown;
    };
    const Step steps[] = {{800.0F, "400.00 KB/s"}, {1800.0F, "1.07 MB/s"}, {0.0F, "550.00 KB/s"}};
    for (const Step& step : steps)
    {
        ShowSpeed(step.mSample);
        mDlg->RunPosted();
        EXPECT_EQ(mDlg->GetItemText(kIdSpeed), step.mShown) << step.mSample;
    }
}

TEST_F(PatcherTest, ProgressCounterAndBar)
{
    StartDialog();
    struct Case
    {
        int64_t mDone;
        int64_t mTotal;
        const char* mCounter;
        int32_t mBar;
    };
    // One of three gives 33 percent. A total of zero must not be divided by; it counts as finished
    // and fills the bar.
    const Case cases[] = {{1, 3, "1/3", 33}, {3, 3, "3/3", 100}, {0, 0, "0/0", 100}};
    for (const Case& test : cases)
    {
        ShowProgress(test.mDone, test.mTotal);
        EXPECT_EQ(mDlg->GetItemText(kIdCounter), test.mCounter);
        EXPECT_EQ(mDlg->ProgressPos(kIdProgress), test.mBar);
    }
}

TEST_F(PatcherTest, LaunchButtonBeforeCompletionOnlyCloses)
{
    WriteInstallFile("vesk", ArgsRecorderScript("vesk"));
    // Without the execute bit the script could not be started at all, and the test would pass for
    // the wrong reason.
    std::filesystem::permissions(Install() / "vesk", std::filesystem::perms(0755));
    StartDialog();
    EXPECT_EQ(mDlg->GetItemText(kIdLaunch), "Cancel");
    mDlg->Click(kIdLaunch);
    EXPECT_TRUE(mDlg->IsEnded());
    EXPECT_EQ(mDlg->Result(), IDOK);
    // A program started by mistake runs on its own, so it gets time to write its arguments file;
    // an immediate check could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(Install() / "vesk-args.txt"));
}

TEST_F(PatcherTest, SystemMenuOpensTheAboutBoxAndTheWindowHasItsIcons)
{
    StartDialog();
    const std::vector<WSystemMenuItem>& menu = mDlg->SystemMenu();
    // Fatal on failure, because the lines below index into the menu.
    ASSERT_EQ(menu.size(), 3U); // Close, a separator, About
    EXPECT_EQ(menu[1].mCommandId, 0U);
    EXPECT_EQ(menu[2].mCommandId, kIdmAboutBox);
    EXPECT_EQ(menu[2].mText, "&About relaydock...");
    ASSERT_NE(mDlg->GetIcon(true), nullptr);
    ASSERT_NE(mDlg->GetIcon(false), nullptr);
    EXPECT_EQ(mDlg->GetIcon(true)->mWidth, 32);
    EXPECT_EQ(mDlg->GetIcon(false)->mWidth, 16);

    // TestPatcherDlg counts this call and opens no dialog. The main dialog must stay open after
    // it, whereas SC_CLOSE ends it with IDCANCEL.
    mDlg->DispatchSysCommand(kIdmAboutBox);
    EXPECT_EQ(mDlg->mAboutRuns, 1);
    EXPECT_FALSE(mDlg->IsEnded());
    mDlg->DispatchSysCommand(SC_CLOSE);
    EXPECT_TRUE(mDlg->IsEnded());
    EXPECT_EQ(mDlg->Result(), IDCANCEL);
}

TEST(AboutDialogTest, ShowsTheIconNameAndVersionAndOkCloses)
{
    {
        CAboutDlg dialog(nullptr);
        ASSERT_TRUE(dialog.CreateHeadless());
        EXPECT_EQ(dialog.Title(), "About relaydock");
        EXPECT_EQ(dialog.GetItemText(kIdAboutText), "relaydock Version 1.0");
        // Compares addresses, so the dialog has to hand out the shared icon itself, not a copy
        // with the same pixels.
        EXPECT_EQ(dialog.GetIcon(true), &PatcherIcon(true));
        dialog.Click(static_cast<int32_t>(IDOK));
        EXPECT_EQ(dialog.Result(), IDOK);
        dialog.DestroyWindow();
    }
    if (WDialogBackendGtk::IsAvailable())
    {
        // As the user meets it: a modal GTK window that OK closes.
        CAboutDlg dialog(nullptr);
        // Posted before DoModal, because DoModal does not return until the dialog ends; the click
        // has to run inside its loop.
        dialog.Post([&dialog] { dialog.Click(static_cast<int32_t>(IDOK)); });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
}

// A file and its list are published, so a run that ignored the offline state would have something
// to fetch and would leave traces in the server's requests or the installation.
TEST_F(PatcherTest, OfflineSystemStopsTheRunBeforeAnyRequest)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    StartDialog();
    // Set after StartDialog, which creates the fake browser that mBrowser points to.
    mBrowser->mOffline = true;

    ASSERT_TRUE(RunToRest());
    EXPECT_TRUE(mDlg->IsEnded());
    EXPECT_EQ(mDlg->Result(), 0);
    EXPECT_FALSE(PatchSucceeded());
    EXPECT_TRUE(mServer->Requests().empty());
    EXPECT_TRUE(mBrowser->mNavigations.empty());
    EXPECT_FALSE(std::filesystem::exists(Install() / "a.txt"));
    const auto boxes = WDialogBackendNull::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].starts_with("Offline: You must be online to patch!"));
}

TEST_F(PatcherTest, EachHelpLinkOpensItsOwnAddress)
{
    WriteSettings("IssuesURL=http://help.test/issues\r\nSupportURL=http://help.test/support\r\n"
                  "DirectDownloadURL=http://help.test/direct\r\nCommunityURL=http://help.test/community\r\n");
    StartDialog();
    const std::pair<int32_t, const char*> links[] = {{kIdIssuesLink, "http://help.test/issues"},
                                                     {kIdSupportLink, "http://help.test/support"},
                                                     {kIdDirectDownloadLink, "http://help.test/direct"},
                                                     {kIdCommunityLink, "http://help.test/community"}};
    for (const auto& [id, url] : links)
    {
        // Opening a link here prints its address to stderr. Capturing each click separately keeps
        // one link's output from satisfying the check for another, and the exact comparison also
        // catches a link opened twice.
        testing::internal::CaptureStderr();
        mDlg->Click(id);
        const std::string opened = testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened, std::string("open link: ") + url + "\n") << id;
    }
    EXPECT_FALSE(mDlg->IsEnded());
}
