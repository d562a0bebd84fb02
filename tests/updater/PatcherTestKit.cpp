#include "tests/updater/PatcherTestKit.h"

#include "updater/PatcherClock.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"

#include <fstream>
#include <iterator>
#include <thread>

void PatcherTest::SetUp()
{
    std::filesystem::create_directories(ServerRoot());
    mServer = std::make_unique<HttpFileServer>(ServerRoot());
    WriteServers({mServer->BaseUrl()});
    SetPatcherClock(nullptr, [this](uint32_t ms) { mSleeps.push_back(ms); });
}

void PatcherTest::TearDown()
{
    if (mDlg)
    {
        mDlg->DestroyWindow();
        mDlg.reset();
    }
    mServer.reset();
    SetPatcherClock(nullptr, nullptr);
}

void PatcherTest::WriteServerFile(const std::string& relative, const std::string& content)
{
    const std::filesystem::path path = ServerRoot() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void PatcherTest::WriteInstallFile(const std::string& relative, const std::string& content)
{
    const std::filesystem::path path = Install() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string PatcherTest::ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string PatcherTest::ArgsRecorderScript(const std::string& name)
{
    return "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/" + name + "-args.txt\"\n";
}

void PatcherTest::PublishList(const std::vector<std::string>& alwaysCrc)
{
    PtcScanOptions options;
    options.mAlwaysCrc.insert(alwaysCrc.begin(), alwaysCrc.end());
    options.mSkip.insert(std::filesystem::weakly_canonical(ServerRoot() / "patch.ptc"));
    std::string error;
    ASSERT_TRUE(PtcScanTree(ServerRoot(), options, mPublished, error)) << error;
    ASSERT_TRUE(PtcWriteFile(ServerRoot() / "patch.ptc", mPublished, error)) << error;
}

win32::FileTime PatcherTest::ListedTime(const std::string& relative) const
{
    win32::FileTime time{};
    uint64_t size = 0;
    EXPECT_TRUE(win32::FileTimeGetWriteTime((ServerRoot() / relative).string(), time, size));
    return time;
}

void PatcherTest::TouchLikeListed(const std::string& relative)
{
    const win32::FileTime time = ListedTime(relative);
    ASSERT_TRUE(win32::FileTimeSetTimes((Install() / relative).string(), time, time, time));
}

void PatcherTest::WriteSettings(const std::string& lines)
{
    std::ofstream(Install() / "patchersettings.ini", std::ios::binary) << "[GENERAL]\r\n" << lines;
}

void PatcherTest::WriteServers(const std::vector<std::string>& urls)
{
    std::ofstream out(Install() / "patchservers.ini", std::ios::binary);
    out << "[GENERAL]\r\n";
    for (size_t i = 0; i < urls.size(); ++i)
    {
        out << "PatchURL" << i + 1 << "=" << urls[i] << "\r\n";
    }
}

void PatcherTest::StartDialog()
{
    auto browser = std::make_unique<FakeBrowser>();
    mBrowser = browser.get();
    mDlg = std::make_unique<TestPatcherDlg>(std::move(browser));
    ASSERT_TRUE(mDlg->CreateHeadless());
    gExeName = "VeskPatcher";
}

void PatcherTest::Tick()
{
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
        if (gWorkerBusy.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return done();
}

bool PatcherTest::RunToRest()
{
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
        const std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n')
        {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(path);
}
