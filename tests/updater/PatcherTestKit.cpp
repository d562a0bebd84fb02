/*
 * Builds the surroundings of one updater test and drives the dialog by hand in place of an event
 * loop. SetUp clears the globals, starts the server and names it as the patch server; a test then
 * writes its files, calls PublishList once the server files are in place, and calls StartDialog.
 * The run and log helpers use mDlg without a check, so they need StartDialog first. Tick makes one
 * step, and RunUntil and RunToRest repeat it. TearDown undoes this in reverse, the dialog going
 * before the server.
 */
#include "tests/updater/PatcherTestKit.h"

#include "platform/mfc/WDialogBackendNull.h"
#include "tests/kit/TestFiles.h"
#include "updater/PatchList.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"
#include "updater/PatcherWorkers.h"

#include <thread>

void ResetUpdaterGlobals()
{
    // The worker is joined first, since one still running could write to the state being cleared
    // below.
    JoinWorker();
    ResetPatcherState();
    FreePatchList();
    gListBuffer.clear();
    WDialogBackendNull::ClearMessageBoxes();
}

void PatcherTest::SetUp()
{
    ResetUpdaterGlobals();
    std::filesystem::create_directories(ServerRoot());
    mServer = std::make_unique<HttpFileServer>(ServerRoot());
    WriteServers({mServer->BaseUrl()});
    // Pauses are noted in mSleeps and not slept, so waits cost a test no time. The callback holds
    // this fixture's address, so TearDown has to replace it.
    SetPatcherClock(nullptr, [this](uint32_t ms) { mSleeps.push_back(ms); });
}

void PatcherTest::TearDown()
{
    // Null when the test never called StartDialog.
    if (mDlg)
    {
        mDlg->DestroyWindow();
        mDlg.reset();
    }
    mServer.reset();
    SetPatcherClock(nullptr, nullptr);
    ResetUpdaterGlobals();
}

void PatcherTest::WriteServerFile(const std::string& relative, const std::string& content)
{
    WriteWholeFile(ServerRoot() / relative, content);
}

void PatcherTest::WriteInstallFile(const std::string& relative, const std::string& content)
{
    WriteWholeFile(Install() / relative, content);
}

std::string PatcherTest::ArgsRecorderScript(const std::string& name)
{
    return "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/" + name + "-args.txt\"\n";
}

void PatcherTest::PublishList(const std::vector<std::string>& alwaysCrc)
{
    PtcScanOptions options;
    options.mAlwaysCrc.insert(alwaysCrc.begin(), alwaysCrc.end());
    // Keeps the list from naming itself when a test publishes a second time. On the first call the
    // file does not exist yet, which weakly_canonical allows.
    options.mSkip.insert(std::filesystem::weakly_canonical(ServerRoot() / "patch.ptc"));
    std::string error;
    ASSERT_TRUE(PtcScanTree(ServerRoot(), options, mPublished, error)) << error;
    ASSERT_TRUE(PtcWriteFile(ServerRoot() / "patch.ptc", mPublished, error)) << error;
}

win32::FileTime PatcherTest::ListedTime(const std::string& relative) const
{
    win32::FileTime time{};
    uint64_t size = 0;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(win32::FileTimeGetWriteTime((ServerRoot() / relative).string(), time, size));
    return time;
}

// Changes the times only, so the installed file must already have the listed size.
void PatcherTest::TouchLikeListed(const std::string& relative)
{
    const win32::FileTime time = ListedTime(relative);
    ASSERT_TRUE(win32::FileTimeSetTimes((Install() / relative).string(), time, time, time));
}

void PatcherTest::WriteSettings(const std::string& lines)
{
    WriteWholeFile(Install() / "patchersettings.ini", "[GENERAL]\r\n" + lines);
}

void PatcherTest::WriteServers(const std::vector<std::string>& urls)
{
    std::string text = "[GENERAL]\r\n";
    for (size_t i = 0; i < urls.size(); ++i)
    {
        text += "PatchURL" + std::to_string(i + 1) + "=" + urls[i] + "\r\n";
    }
    WriteWholeFile(Install() / "patchservers.ini", text);
}

void PatcherTest::StartDialog()
{
    auto browser = std::make_unique<FakeBrowser>();
    // Taken before the move: the dialog owns the browser, and this pointer is valid only as long
    // as the dialog lives.
    mBrowser = browser.get();
    mDlg = std::make_unique<TestPatcherDlg>(std::move(browser));
    ASSERT_TRUE(mDlg->CreateHeadless());
    gExeName = "VeskPatcher";
}

void PatcherTest::Tick()
{
    // Work already posted is delivered before the state step, and what the step posts is delivered
    // before the caller looks at the result.
    mDlg->RunPosted();
    mDlg->OnTimer(kStateTimer);
    mDlg->RunPosted();
}

bool PatcherTest::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (done() || mDlg->IsEnded())
        {
            return done();
        }
        Tick();
        // Yields to the worker thread while it is busy; otherwise the next tick follows at once.
        if (gWorkerBusy.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return done();
}

bool PatcherTest::RunToRest()
{
    // RunUntil gives false when the dialog ended in some other state, so an ended dialog is
    // accepted separately.
    return RunUntil([] { return gState == 14 || gState == 15; }) || mDlg->IsEnded();
}

std::vector<std::string> PatcherTest::LogLines() const
{
    return mDlg->ListLines(kIdLogList);
}

bool PatcherTest::LogHas(const std::string& line) const
{
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string PatcherTest::ReadWithRetry(const std::filesystem::path& path, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const std::string text = ReadWholeFile(path);
        // The script's echo ends its output with a newline, so text without one may be only half
        // written.
        if (!text.empty() && text.back() == '\n')
        {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadWholeFile(path);
}
