// The updater's state machine, tick by tick, against a loopback file server, with a scripted
// page view and licence answer. The working folder is the installation.

#include "tests/updater/PatcherTestKit.h"

#include "platform/mfc/WDialogBackendNull.h"
#include "tests/kit/TestFiles.h"
#include "updater/PatchList.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"
#include "updater/PatcherWorkers.h"

#include <sys/stat.h>

#include <algorithm>

namespace
{
// Asks for exactly 0755, so extra or absent permission bits fail as well. A path that does not
// exist gives false because stat fails.
bool IsExecutable(const std::filesystem::path& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & 0777) == 0755;
}

win32::FileTime WriteTimeOf(const std::filesystem::path& path)
{
    win32::FileTime time{};
    // The call also reports the size, which is not needed here.
    uint64_t size = 0;
    win32::FileTimeGetWriteTime(path.string(), time, size);
    return time;
}
} // namespace

TEST_F(PatcherTest, NormalRunFetchesEverythingAcceptsTermsAndLaunchesTheGame)
{
    // The game is a script that writes down its arguments, so vesk-args.txt proves that it was
    // launched and how.
    WriteServerFile("vesk", ArgsRecorderScript("vesk"));
    WriteServerFile("readme.txt", "hello");
    WriteServerFile("data/maps/first.m2b", std::string(3000, 'm'));
    // The list describes the server's files as they are at this moment, so it comes after they are
    // written. Other tests change the server afterwards to make the two disagree.
    PublishList();
    WriteSettings("AutoLaunch=1\r\n");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    // The terms appear because there is something to fetch; a run without downloads leaves this at
    // 0.
    EXPECT_EQ(mDlg->mTermsRuns, 1);
    EXPECT_TRUE(gPatchComplete);
    EXPECT_EQ(mDlg->GetItemText(kIdStatus), "Patch Complete!");
    EXPECT_EQ(mDlg->GetItemText(kIdLaunch), "Launch VESK");
    EXPECT_TRUE(mDlg->IsEnded()); // auto-launch closes the dialog
    EXPECT_EQ(mDlg->Result(), IDOK);
    EXPECT_EQ(ReadWholeFile(Install() / "readme.txt"), "hello");
    EXPECT_EQ(ReadWholeFile(Install() / "data/maps/first.m2b"), std::string(3000, 'm'));
    // A fetched file takes the time from the list, which lets a later quick check accept it by
    // size and time alone.
    EXPECT_EQ(WriteTimeOf(Install() / "data/maps/first.m2b"), ListedTime("data/maps/first.m2b"));
    EXPECT_TRUE(IsExecutable(Install() / "vesk"));
    EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName));
    // The game runs as a process of its own and may write its file after the dialog has ended,
    // hence the wait.
    EXPECT_EQ(ReadWithRetry(Install() / "vesk-args.txt", std::chrono::seconds(10)), "arg1 arg2\n");
    // The patch notes came from the server in use before its list.
    ASSERT_FALSE(mBrowser->mNavigations.empty());
    EXPECT_EQ(mBrowser->mNavigations.front(), mServer->BaseUrl() + "/patchnotes/patchnotes.html");
    EXPECT_EQ(LogLines().back(), "Patch Complete!");

    mDlg->DestroyWindow(); // closes patcherlog.txt
    const std::string log = ReadWholeFile(Install() / kPatcherLogName);
    EXPECT_TRUE(log.starts_with("Patcher version 2.0.5\r\n"));
    EXPECT_TRUE(log.ends_with("Patch Complete!\r\n"));
    // The log writes names with backslashes although the file lies under a path with slashes. 3000
    // / 1024 is 2.93.
    EXPECT_NE(log.find("Downloading: data\\maps\\first.m2b ... 2.93 KB @"), std::string::npos);
}

TEST_F(PatcherTest, NothingToFetchCompletesWithoutTermsOrDownloads)
{
    WriteServerFile("vesk", "game");
    WriteServerFile("a.txt", "alpha");
    PublishList();
    for (const char* name : {"vesk", "a.txt"})
    {
        WriteInstallFile(name, ReadWholeFile(ServerRoot() / name));
        // Must follow the write, which would otherwise leave the current time on the file.
        TouchLikeListed(name);
    }
    // It matters that a list is there, not what it says: without one the run would compare
    // contents in full.
    WriteInstallFile("patch.ptc", "old list");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    // State 15 is where a completed run comes to rest; a run that is stopped rests in 14.
    EXPECT_EQ(gState, 15);
    EXPECT_EQ(mDlg->mTermsRuns, 0);
    EXPECT_FALSE(LogHas("Downloading Files"));
    EXPECT_TRUE(LogHas("Verifying Files, please wait..."));
    // The list is the only thing requested from the server.
    EXPECT_EQ(mServer->Requests(), std::vector<std::string>{"/patch.ptc"});
    EXPECT_TRUE(mDlg->IsItemVisible(kIdFullVerify));
    EXPECT_FALSE(mDlg->IsEnded()); // no auto-launch: the user decides
}

TEST_F(PatcherTest, EmptyListCompletesAtOnce)
{
    // The length is given because a string_view made from the literal alone would end at the first
    // zero byte.
    WriteWholeFile(ServerRoot() / "patch.ptc", std::string_view("\0\0\0\0\xFF\xFF\xFF\xFF", 8));
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 15);
    EXPECT_EQ(mDlg->GetItemText(kIdCounter), "0/0");
    EXPECT_EQ(mDlg->ProgressPos(kIdProgress), 100); // an empty list is all done, not a division by 0
}

TEST_F(PatcherTest, ServerFailOverReloadsThePatchNotesOfEachNewServer)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    const std::string dead1 = "http://127.0.0.1:1";
    const std::string dead2 = "http://127.0.0.1:9";
    WriteServers({dead1, dead2, mServer->BaseUrl()});
    StartDialog();
    // Set again after StartDialog so that the run begins at a dead server, and at least one
    // failure is certain.
    gServerList = {dead1, dead2, mServer->BaseUrl()};
    gCurrentServerIndex = 0;
    gCurrentServer = dead1;

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 15);
    EXPECT_EQ(gCurrentServer, mServer->BaseUrl());
    const std::vector<std::string> lines = LogLines();
    const auto failures = std::count(lines.begin(), lines.end(), std::string("Unable to connect to server..."));
    // One failure or two are both right, depending on whether the second dead server is tried
    // before the live one.
    EXPECT_GE(failures, 1);
    // One patch-notes load per server tried, each before that server's list download.
    std::vector<std::string> tried;
    for (const std::string& line : lines)
    {
        const std::string prefix = "Downloading patch information from ";
        if (line.starts_with(prefix))
        {
            // A failed download has its result on the same line, which is cut off here. Without
            // that text find gives npos and the whole rest of the line is kept.
            const std::string server = line.substr(prefix.size());
            tried.push_back(server.substr(0, server.find("...Download Failed!")) + "/patchnotes/patchnotes.html");
        }
    }
    EXPECT_EQ(static_cast<int64_t>(tried.size()), failures + 1);
    // Compares order and number too, so a page loaded twice or for the wrong server fails.
    EXPECT_EQ(mBrowser->mNavigations, tried);
}

TEST_F(PatcherTest, NoServerLeftStopsWithMaintenancePage)
{
    // With a single dead server the first failure leaves nothing to turn to; the server is dropped
    // from the list, which ends up empty.
    WriteServers({"http://127.0.0.1:1"});
    WriteSettings("MaintenanceURL=http://127.0.0.1:1/down.html\r\n");
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 14);
    EXPECT_EQ(mBrowser->mNavigations.back(), "http://127.0.0.1:1/down.html");
    EXPECT_TRUE(LogHas("Patch servers unavailable. The servers may be down for maintenance"));
    EXPECT_TRUE(gServerList.empty());
}

TEST_F(PatcherTest, PageStillInteractiveKeepsWaiting)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    StartDialog();
    // Holds the page at 3 after navigating, so the run can't get past waiting for the patch notes.
    mBrowser->mReadyStateAfterNavigate = 3;

    for (int i = 0; i < 50; ++i)
    {
        Tick();
    }
    // State 2 is the wait for the page; the list is not requested until it ends.
    EXPECT_EQ(gState, 2);
    EXPECT_TRUE(mServer->Requests().empty());

    // 2 is accepted although 3 was not, so the test of the ready state is not a plain "at least".
    mBrowser->mReadyState = 2; // "loaded" is enough
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 15);
}

TEST_F(PatcherTest, OutOfDateUpdaterDownloadsNewCopyAndHandsOverToTheHelper)
{
    WriteServerFile("VeskPatcher", "#!/bin/sh\n# new updater\n");
    WriteServerFile("a.txt", "alpha");
    PublishList();
    // Differs from the listed copy, which is what makes this updater out of date.
    WriteInstallFile("VeskPatcher", "#!/bin/sh\n# old updater\n");
    // Stands in for the helper and records its arguments. It needs the execute permission to be
    // started.
    WriteInstallFile("swapdock", ArgsRecorderScript("swapdock"));
    std::filesystem::permissions(Install() / "swapdock", std::filesystem::perms(0755));
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_TRUE(gSelfUpdated);
    EXPECT_TRUE(mDlg->IsEnded());
    EXPECT_EQ(mDlg->Result(), IDOK);
    // The new copy is saved under another name beside the running updater, which is left as it is.
    EXPECT_EQ(ReadWholeFile(Install() / "newVeskPatcher"), "#!/bin/sh\n# new updater\n");
    EXPECT_TRUE(IsExecutable(Install() / "newVeskPatcher"));
    EXPECT_EQ(ReadWholeFile(Install() / "VeskPatcher"), "#!/bin/sh\n# old updater\n"); // the helper's job
    EXPECT_EQ(ReadWithRetry(Install() / "swapdock-args.txt", std::chrono::seconds(10)), "arg1 arg2\n");
    EXPECT_FALSE(std::filesystem::exists(Install() / "a.txt")); // handed over before verifying
}

TEST_F(PatcherTest, SelfUpdateFailingThreeTimesGoesOnWithThisUpdater)
{
    WriteServerFile("VeskPatcher", "new updater");
    WriteServerFile("a.txt", "alpha");
    PublishList();
    // Removed only after publishing, so the list still asks for it and each download fails.
    std::filesystem::remove(ServerRoot() / "VeskPatcher"); // listed, but the server lost it
    WriteInstallFile("VeskPatcher", "old updater");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 15);
    EXPECT_FALSE(gSelfUpdated);
    // Counted across restarts: each of the three failures goes back to fetching the list, and then
    // the run carries on with the normal files.
    EXPECT_EQ(mServer->RequestCount("/VeskPatcher"), 3U);
    EXPECT_EQ(mServer->RequestCount("/patch.ptc"), 3U); // each failure starts the run over
    EXPECT_TRUE(LogHas("The new patcher failed to download 3 times; going on with this one."));
    EXPECT_EQ(ReadWholeFile(Install() / "a.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile(Install() / "VeskPatcher"), "old updater");
}

TEST_F(PatcherTest, RefusedTermsStopTheRunAndFetchNothing)
{
    WriteServerFile("vesk", "game");
    PublishList();
    StartDialog();
    // Set before the first tick, so the answer is in place when the terms come up.
    mDlg->mTermsAnswer = IDCANCEL;

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 14);
    EXPECT_TRUE(mDlg->IsEnded());
    // 0 rather than IDOK or IDCANCEL: the run was stopped, not finished.
    EXPECT_EQ(mDlg->Result(), 0);
    EXPECT_EQ(mDlg->GetItemText(kIdStatus), "Interrupted!");
    EXPECT_TRUE(LogHas("You must accept the EULA and TOS before downloading VESK"));
    EXPECT_EQ(mServer->RequestCount("/vesk"), 0U);
    const auto boxes = WDialogBackendNull::MessageBoxes();
    // The null dialog backend keeps message boxes in a list instead of showing them.
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].starts_with("Patch Cancelled: You must accept"));
}

TEST_F(PatcherTest, FullVerifyAfterCompletionComparesByCrcAndShowsTermsOnlyOnce)
{
    WriteServerFile("vesk", "game v2");
    WriteServerFile("a.txt", "alpha");
    PublishList();
    StartDialog();
    // The full check is offered only after a completed run, so one has to come first.
    ASSERT_TRUE(RunToRest());
    ASSERT_EQ(gState, 15);
    ASSERT_EQ(mDlg->mTermsRuns, 1);

    // Same size and time as listed, other content: only a CRC comparison finds them.
    for (const char* name : {"vesk", "a.txt"})
    {
        std::string content = ReadWholeFile(Install() / name);
        // Flips the case of the first letter, g to G and a to A, so the size stays the same.
        content[0] ^= 0x20;
        WriteInstallFile(name, content);
        TouchLikeListed(name);
    }
    // The first run already fetched the file, so only the increase shows what the full check did.
    const size_t fetchedBefore = mServer->RequestCount("/a.txt");
    mDlg->Click(kIdFullVerify);
    EXPECT_FALSE(mDlg->IsItemVisible(kIdFullVerify));
    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 15);
    EXPECT_TRUE(LogHas("Verifying Files (Full), this may take several minutes..."));
    EXPECT_EQ(mServer->RequestCount("/a.txt"), fetchedBefore + 1);
    EXPECT_EQ(ReadWholeFile(Install() / "vesk"), "game v2");
    // The second run downloads again, yet the earlier acceptance still holds.
    EXPECT_EQ(mDlg->mTermsRuns, 1);
}

TEST_F(PatcherTest, VerificationRules)
{
    WriteServerFile("same.txt", "listed content");
    WriteServerFile("always.txt", "listed always");
    WriteServerFile("VeskPatcher", "listed updater");
    WriteServerFile("deep/er/nested.txt", "nested");
    // The names passed here are flagged in the list, so their content is compared even when size
    // and time agree.
    PublishList({"always.txt"});
    // Size and time match the list, content does not: accepted without reading, unless flagged.
    WriteInstallFile("same.txt", "LISTED CONTENT");
    TouchLikeListed("same.txt");
    WriteInstallFile("always.txt", "LISTED ALWAYS");
    TouchLikeListed("always.txt");
    WriteInstallFile("VeskPatcher", "this updater");
    // Its presence selects the quick check; without it same.txt would be read and replaced.
    WriteInstallFile("patch.ptc", "the list of an earlier run");
    // Turns off the check of the updater, so a different VeskPatcher neither triggers a
    // self-update nor gets replaced.
    WriteSettings("Swapdock=0\r\n");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 15);
    EXPECT_TRUE(LogHas("NOT Checking Patcher, manual override."));
    EXPECT_EQ(ReadWholeFile(Install() / "same.txt"), "LISTED CONTENT");
    EXPECT_EQ(ReadWholeFile(Install() / "always.txt"), "listed always");
    EXPECT_EQ(ReadWholeFile(Install() / "VeskPatcher"), "this updater"); // own program never fetched
    EXPECT_EQ(mServer->RequestCount("/VeskPatcher"), 0U);
    EXPECT_EQ(ReadWholeFile(Install() / "deep/er/nested.txt"), "nested");
    EXPECT_EQ(WriteTimeOf(Install() / "always.txt"), ListedTime("always.txt"));
}

TEST_F(PatcherTest, ListedNamesMatchFilesAndFoldersInAnyCase)
{
    WriteServerFile("Data/Map.txt", "map");
    PublishList();
    // There is no patch.ptc, so the content is compared and the stale file is found despite its
    // matching size.
    WriteInstallFile("data/map.txt", "MAP"); // same size, other case, stale content
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(ReadWholeFile(Install() / "data/map.txt"), "map");
    // The download goes into the existing data folder; a second one in the listed spelling would
    // split the installation on a case-sensitive file system.
    EXPECT_FALSE(std::filesystem::exists(Install() / "Data"));
}

TEST_F(PatcherTest, FullVerifyWithoutListGivesMatchingFilesTheListedTime)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    // Taking over the listed time spares this file a full comparison in later runs.
    WriteInstallFile("a.txt", "alpha"); // right content, today's time, no patch.ptc yet
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_TRUE(gFullVerifyNoList);
    EXPECT_EQ(mServer->RequestCount("/a.txt"), 0U);
    EXPECT_EQ(WriteTimeOf(Install() / "a.txt"), ListedTime("a.txt"));
}

TEST_F(PatcherTest, FileFailingSixTimesIsSkippedAndTheRunReportsIt)
{
    WriteServerFile("a.txt", "alpha");
    WriteServerFile("b.txt", "beta");
    PublishList();
    // Far more failures than the run has attempts, so this file never arrives.
    mServer->FailTimes("/a.txt", 100);
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(mServer->RequestCount("/a.txt"), 6U);
    // A pause of 500 follows each of the six failures, the last one included.
    EXPECT_EQ(mSleeps, std::vector<uint32_t>(6, 500));
    EXPECT_EQ(gFailedFiles.load(), 1);
    EXPECT_EQ(ReadWholeFile(Install() / "b.txt"), "beta"); // the next file still came
    EXPECT_FALSE(std::filesystem::exists(Install() / "a.txt"));
    EXPECT_TRUE(mDlg->IsEnded());
    // One skipped file is enough for the run to count as unsuccessful, though the rest was
    // installed.
    EXPECT_EQ(mDlg->Result(), 0);
    const auto boxes = WDialogBackendNull::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].starts_with("Patch Unsuccessful: Some files did not download correctly."));
}

TEST_F(PatcherTest, FileFailingTwiceIsFetchedOnTheThirdAttempt)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    // Fails with status 404 twice, so the third request is the first to succeed.
    mServer->FailTimes("/a.txt", 2, 404);
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 15);
    EXPECT_EQ(mServer->RequestCount("/a.txt"), 3U);
    EXPECT_EQ(ReadWholeFile(Install() / "a.txt"), "alpha");
}

TEST_F(PatcherTest, CorruptedDownloadIsRefusedByTheCrcCheck)
{
    WriteServerFile("vesk", "#!/bin/sh\necho good\n");
    PublishList();
    // Written after publishing: the list keeps the size and CRC of the first version, so the size
    // check passes and only the CRC can tell them apart.
    WriteServerFile("vesk", "#!/bin/sh\necho evil\n"); // same size, other bytes
    WriteInstallFile("vesk", "old game");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(mServer->RequestCount("/vesk"), 6U);
    // The installed file is replaced only after the CRC agrees, so six refused downloads leave the
    // old one in place.
    EXPECT_EQ(ReadWholeFile(Install() / "vesk"), "old game");
    EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName));
    EXPECT_EQ(mDlg->Result(), 0);
}

TEST_F(PatcherTest, UnsafeListStopsWithFatalError)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    // As a name, ".." means the parent folder. The list is otherwise well formed and can be
    // written, so it is the loading that has to refuse it.
    mPublished[0].mFiles[0].mName = "..";
    std::string error;
    ASSERT_TRUE(PtcWriteFile(ServerRoot() / "patch.ptc", mPublished, error));
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 14);
    EXPECT_EQ(LogLines().back(), "Fatal Error, Patchfile not loaded");
    // Nothing from a refused list is kept, not even its valid entries.
    EXPECT_TRUE(gFolders.empty());
}

TEST_F(PatcherTest, OversizedListStopsWithFatalError)
{
    // One byte over the limit of 2 * 1048576 = 2097152 bytes, so the size alone is enough to
    // refuse it.
    WriteWholeFile(ServerRoot() / "patch.ptc", std::string(kListBufferSize + 1, '\0'));
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 14);
    EXPECT_TRUE(LogHas("patch.ptc is larger than 2097152 bytes"));
    EXPECT_EQ(LogLines().back(), "Fatal Error, Patchfile not loaded");
}

TEST_F(PatcherTest, ClosingDuringADownloadStopsTheTransferAndJoinsTheWorker)
{
    WriteServerFile("big.bin", std::string(4 << 20, 'b'));
    PublishList();
    // 4194304 bytes in pieces of 16384 make 256 pieces, and 256 * 20 ms is 5.12 seconds.
    mServer->Throttle("/big.bin", 16384, std::chrono::milliseconds(20)); // about 5 seconds
    StartDialog();

    // Waits until the server has seen the request, so the dialog is closed while the transfer is
    // under way and not before it.
    ASSERT_TRUE(RunUntil([this] { return mServer->RequestCount("/big.bin") == 1; }));
    const auto start = std::chrono::steady_clock::now();
    mDlg->DestroyWindow();
    const auto took = std::chrono::steady_clock::now() - start;

    // Well under the five seconds of a full transfer, so passing means that the download was cut
    // short and not waited out.
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_TRUE(gAbort);
    EXPECT_TRUE(gFolders.empty()); // freed only after the worker ended
    // A part of a file must not be left behind, neither under its own name nor under the temporary
    // one.
    EXPECT_FALSE(std::filesystem::exists(Install() / "big.bin"));
    EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName));
}
