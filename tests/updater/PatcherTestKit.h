#pragma once
// A test installation for the updater: the test's working folder is the installation, a
// loopback file server serves "srv/", and the main dialog runs headless with a scripted page
// view and licence answer, driven tick by tick.

#include "platform/mfc/CDialog.h"
#include "platform/win32/Win32FileTime.h"
#include "tests/kit/HttpFileServer.h"
#include "tools/make_ptc/PtcWriter.h"
#include "updater/CBrowser.h"
#include "updater/CrelaydockDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A page view that "loads" every page at once, or stays at a chosen ready state.
class FakeBrowser : public CBrowser
{
public:
    bool Create(const CDialog&, int32_t) override { return true; }
    void Navigate(std::string_view url) override
    {
        mNavigations.emplace_back(url);
        mLocation = url;
        mReadyState = mReadyStateAfterNavigate;
        if (mDuringNavigate)
        {
            mDuringNavigate();
        }
    }
    int32_t GetReadyState() const override { return mReadyState; }
    std::string GetLocationURL() const override { return mLocation; }
    bool GetOffline() const override { return mOffline; }
    void SetSilent(bool) override {}
    void SetTheaterMode(bool) override {}

    std::vector<std::string> mNavigations;
    std::string mLocation;
    int32_t mReadyState = 0;
    int32_t mReadyStateAfterNavigate = 4;
    bool mOffline = false; // the system says it has no connection
    std::function<void()> mDuringNavigate; // what the window system's loop runs inside a load
};

// The main dialog with the licence dialog's answer scripted.
class TestPatcherDlg : public CrelaydockDlg
{
public:
    explicit TestPatcherDlg(std::unique_ptr<FakeBrowser> browser) : CrelaydockDlg(std::move(browser)) {}
    intptr_t RunTermsDialog() override
    {
        ++mTermsRuns;
        return mTermsAnswer;
    }
    intptr_t RunAboutDialog() override
    {
        ++mAboutRuns;
        return IDOK;
    }
    int mTermsRuns = 0;
    intptr_t mTermsAnswer = IDOK;
    int mAboutRuns = 0;
};

// Puts every updater global back to its value at program start (fixtures call it on both ends,
// so tests pass in any order in one process).
void ResetUpdaterGlobals();

class PatcherTest : public testing::Test
{
public:
    // The file's text once it ends with a newline (a started program writes it), or as it is.
    static std::string ReadWithRetry(const std::filesystem::path& path, std::chrono::milliseconds limit);

protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Install() const { return std::filesystem::current_path(); }
    std::filesystem::path ServerRoot() const { return Install() / "srv"; }

    // Files on the server side ("data/a.txt") and in the installation.
    void WriteServerFile(const std::string& relative, const std::string& content);
    void WriteInstallFile(const std::string& relative, const std::string& content);
    // A stand-in program that writes its arguments to "<name>-args.txt" beside itself.
    static std::string ArgsRecorderScript(const std::string& name);

    // Writes srv/patch.ptc for the files in srv (flagging `alwaysCrc` names).
    void PublishList(const std::vector<std::string>& alwaysCrc = {});
    // The listed write time of a published file.
    win32::FileTime ListedTime(const std::string& relative) const;
    // Gives an installation file the size-and-time identity of its listed record.
    void TouchLikeListed(const std::string& relative);

    void WriteSettings(const std::string& lines); // patchersettings.ini, section GENERAL
    void WriteServers(const std::vector<std::string>& urls);

    // Creates the headless dialog (gExeName becomes "VeskPatcher").
    void StartDialog();
    void Tick();
    // Ticks until `done` holds or the dialog ended; false after `limit`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool RunToRest(); // until state 14 or 15, or the dialog ended
    std::vector<std::string> LogLines() const;
    bool LogHas(const std::string& line) const;

    std::unique_ptr<HttpFileServer> mServer;
    std::unique_ptr<TestPatcherDlg> mDlg;
    FakeBrowser* mBrowser = nullptr;
    std::vector<uint32_t> mSleeps; // pauses asked of the clock
    std::vector<PtcFolderEntry> mPublished;
};
