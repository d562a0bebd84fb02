/*
 * Sets up and tears down the main window and handles its buttons, while OnTimer carries the update
 * forward. OnInitDialog fixes gBasePath and then calls LoadSettings, which finds the INI files
 * under it, fills the server list and has PickServer draw one. The handlers steer the update
 * through shared globals such as gState and gFullVerifyRequested. OnDestroy raises gAbort and
 * joins the worker before it frees the lists.
 */
#include "updater/CrelaydockDlg.h"

#include "platform/mfc/MfcShell.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Profile.h"
#include "updater/CAboutDlg.h"
#include "updater/CBrowser.h"
#include "updater/CEulaDialog.h"
#include "updater/PatchList.h"
#include "updater/PatcherIcon.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherPaths.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"
#include "updater/PatcherWorkers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
constexpr WDialogControl kMainControls[] = {
    {kIdBrowser, WControlKind::Custom, "", 1, 16, 369, 237},
    {kIdStatus, WControlKind::Static, "", 8, 255, 216, 8},
    {kIdSpeed, WControlKind::Static, "", 230, 255, 76, 8, WTextAlign::Centre},
    {kIdCounter, WControlKind::Static, "", 311, 255, 53, 8, WTextAlign::Right},
    {kIdProgress, WControlKind::ProgressBar, "", 7, 265, 357, 14},
    {kIdLogList, WControlKind::ListBox, "", 7, 283, 357, 27},
    {kIdLaunch, WControlKind::DefaultButton, "Cancel", 160, 313, 50, 15},
    {kIdAutoLaunch, WControlKind::CheckBox, "Launch Automatically", 7, 316, 83, 10},
    {kIdFullVerify, WControlKind::PushButton, "Full &Verify", 273, 314, 50, 14, WTextAlign::Left, true},
    {kIdVersion, WControlKind::Edit, "", 324, 318, 40, 12, WTextAlign::Right, false, true},
    {kIdIssuesLink, WControlKind::PushButton, "Common Patching and Launching Issues", 2, 1, 138, 14},
    {kIdSupportLink, WControlKind::PushButton, "Technical Support", 140, 1, 65, 14},
    {kIdDirectDownloadLink, WControlKind::PushButton, "Download Patches Directly", 205, 1, 94, 14},
    {kIdCommunityLink, WControlKind::PushButton, "Community Website", 299, 1, 71, 14},
};
constexpr WDialogTemplate kMainTemplate = {"relaydock", 372, 330, kMainControls};

std::string IniPath(const char* fileName)
{
    return (std::filesystem::path(gBasePath) / fileName).string();
}

std::string ReadIniString(const std::string& file, const char* key)
{
    // Holds 255 characters and the terminator, so a longer value is cut. A missing key gives an
    // empty string, which LoadSettings treats as not set.
    char value[256] = {};
    win32::GetPrivateProfileStringA("GENERAL", key, "", value, sizeof(value), file.c_str());
    return value;
}
} // namespace

CrelaydockDlg::CrelaydockDlg() : CrelaydockDlg(std::make_unique<CBrowser>())
{
}

CrelaydockDlg::CrelaydockDlg(std::unique_ptr<CBrowser> browser)
    : CDialog(kMainTemplate, nullptr), m_browser(browser ? std::move(browser) : std::make_unique<CBrowser>())
{
}

CrelaydockDlg::~CrelaydockDlg()
{
    // OnDestroy clears the pointer too; this covers a dialog destroyed without reaching it. The
    // comparison leaves alone a pointer that belongs to another dialog.
    if (gDlg == this)
    {
        gDlg = nullptr;
    }
}

bool CrelaydockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    BringToFront();
    AppendSystemMenuSeparator();
    AppendSystemMenuItem(kIdmAboutBox, kAboutMenuText);
    SetIcon(&PatcherIcon(true), true);
    SetIcon(&PatcherIcon(false), false);
    SetTimer(kStateTimer, kStateTimerMs);

    if (!OpenPatcherLog(kPatcherLogName))
    {
        std::fprintf(stderr, "cannot create %s; logging to the window only\n", kPatcherLogName);
    }
    gListBuffer.assign(kListBufferSize, 0);

    ProgressSetRange(kIdProgress, 1, 100);
    ProgressSetPos(kIdProgress, 1);
    SetTitle("VESK Patcher");
    SetItemText(kIdCounter, "");
    WritePatcherLogFileLine(std::string("Patcher version ") + kPatcherVersion);
    SetItemText(kIdVersion, kPatcherVersion);

    std::error_code error;
    // Has to precede LoadSettings, which builds its paths from it. With the error_code overload a
    // failure gives an empty path instead of an exception, and the INI names are then relative
    // ones.
    gBasePath = std::filesystem::current_path(error).string();
    LoadSettings();

    m_browser->Create(*this, kIdBrowser);
    m_browser->SetSilent(true);
    m_browser->SetTheaterMode(true);
    SetCheck(kIdAutoLaunch, gAutoLaunch);
    // Set once the controls and the page view exist, because CDownloadCallback draws through this
    // pointer as soon as it is not null.
    gDlg = this;
    return true;
}

void CrelaydockDlg::LoadSettings()
{
    gExeName = win32::ModuleName();

    const std::string settings = IniPath(kSettingsIniName);
    std::error_code error;
    const bool haveSettings = std::filesystem::exists(settings, error);
    if (haveSettings)
    {
        gAutoLaunch = win32::GetPrivateProfileIntA("GENERAL", "AutoLaunch", 0, settings.c_str()) != 0;
        gSelfUpdateCheck = win32::GetPrivateProfileIntA("GENERAL", "Swapdock", 1, settings.c_str()) != 0;
        gDefaultServer = ReadIniString(settings, "DefaultPatchURL");
        gMaintenanceUrl = ReadIniString(settings, "MaintenanceURL");
        // Keep this order in step with the link button ids: OnCommand picks the address by the
        // id's distance from kIdIssuesLink.
        gHelpUrls = {ReadIniString(settings, "IssuesURL"), ReadIniString(settings, "SupportURL"),
                     ReadIniString(settings, "DirectDownloadURL"), ReadIniString(settings, "CommunityURL")};
    }

    gServerList.clear();
    const std::string servers = IniPath(kServersIniName);
    if (std::filesystem::exists(servers, error))
    {
        // Reads PatchURL1, PatchURL2 and so on up to the first missing or empty key: with 1, 2 and
        // 4 set, number 4 is not read.
        for (uint32_t n = 1;; ++n)
        {
            const std::string key = "PatchURL" + std::to_string(n);
            std::string url = ReadIniString(servers, key.c_str());
            if (url.empty())
            {
                break;
            }
            gServerList.push_back(std::move(url));
        }
    }
    // The default server is used only when no other was listed. As an ordinary entry it can be
    // dropped like the rest when it fails.
    if (gServerList.empty() && !gDefaultServer.empty())
    {
        gServerList.push_back(gDefaultServer);
    }
    PickServer();
}

void CrelaydockDlg::PickServer()
{
    if (gServerList.empty())
    {
        // An index of -1 with an empty address means that no server is left; TickStartListDownload
        // tests for the empty address. Returning here also keeps the modulo below from dividing by
        // zero.
        gCurrentServerIndex = -1;
        gCurrentServer.clear();
        return;
    }
    // With 3 servers a random value of 7 gives index 1. The index is kept so that TickWaitForList
    // can remove this server if it fails.
    gCurrentServerIndex = static_cast<int32_t>(static_cast<size_t>(std::rand()) % gServerList.size());
    gCurrentServer = gServerList[static_cast<size_t>(gCurrentServerIndex)];
}

void CrelaydockDlg::ShowSpeedSample(float kilobytesPerSecond)
{
    // Averaged on the dialog's thread, in the order the samples were taken.
    Post([this, kilobytesPerSecond] {
        // Each new sample weighs half and older ones fade by halves: from 0, two samples of 800
        // show 400, then 600. From 1000 KB/s the text changes to MB/s, where 1000 reads 0.98.
        m_speedAverage = (kilobytesPerSecond + m_speedAverage) * 0.5F;
        SetItemText(kIdSpeed, m_speedAverage >= 1000.0F ? FormatText("%.02f MB/s", m_speedAverage / 1024.0F)
                                                        : FormatText("%.02f KB/s", m_speedAverage));
    });
}

void CrelaydockDlg::OnCommand(int32_t controlId)
{
    switch (controlId)
    {
    case kIdLaunch:
        OnLaunchClicked();
        break;
    case kIdAutoLaunch:
        OnAutoLaunchClicked();
        break;
    case kIdFullVerify:
        OnFullVerifyClicked();
        break;
    case kIdIssuesLink:
    case kIdSupportLink:
    case kIdDirectDownloadLink:
    case kIdCommunityLink:
        // Relies on the four link ids being consecutive and in the order of gHelpUrls, so that
        // kIdSupportLink gives 1, the SupportURL entry.
        ShellOpenUrl(gHelpUrls[static_cast<size_t>(controlId - kIdIssuesLink)], this);
        break;
    default:
        CDialog::OnCommand(controlId);
        break;
    }
}

void CrelaydockDlg::OnLaunchClicked()
{
    const std::string arguments[] = {"arg1", "arg2"};
    // A finished self-update takes precedence over the game. With neither flag set there is no
    // program to start, and the button acts as Cancel.
    const char* program = gSelfUpdated ? kHelperProgramName.data() : gPatchComplete ? kGameProgramName.data() : nullptr;
    if (program != nullptr)
    {
        const std::string path = (std::filesystem::path(gBasePath) / program).string();
        if (!win32::StartProcessNoWait(path, arguments))
        {
            AddLogLine(FormatText("Could not start %s", path.c_str()));
        }
    }
    // IDOK says nothing about success here: the exit code comes from PatchSucceeded in
    // ExitInstance.
    EndDialog(IDOK);
}

void CrelaydockDlg::OnAutoLaunchClicked()
{
    gAutoLaunch = !gAutoLaunch;
    SetCheck(kIdAutoLaunch, gAutoLaunch);
    win32::WritePrivateProfileStringA("GENERAL", "AutoLaunch", gAutoLaunch ? "1" : "0",
                                      IniPath(kSettingsIniName).c_str());
}

void CrelaydockDlg::OnFullVerifyClicked()
{
    gFullVerifyRequested = true;
    ShowItem(kIdFullVerify, false);
    // Re-enters at the self-check, which leads on to state 7. States 5 and 6 are passed over, so
    // the verification uses the list already parsed.
    gState = 4;
}

void CrelaydockDlg::OnDestroy()
{
    // Every transfer and loop of the worker reads gAbort; the lists stay until it has ended.
    gAbort = true;
    // With the timer stopped, no tick can start another worker between the join and the freeing of
    // the lists.
    KillTimer(kStateTimer);
    JoinWorker();
    // Placed after the join, when the worker can post nothing more, and while the dialog that
    // ShowSpeedSample's lambdas capture is still alive.
    RunPosted();
    gListBuffer.clear();
    gListBuffer.shrink_to_fit();
    FreePatchList();
    ClosePatcherLog();
    if (gDlg == this)
    {
        gDlg = nullptr;
    }
}

void CrelaydockDlg::OnSysCommand(uint32_t commandId)
{
    if (commandId == kIdmAboutBox)
    {
        RunAboutDialog();
        return;
    }
    CDialog::OnSysCommand(commandId);
}

intptr_t CrelaydockDlg::RunAboutDialog()
{
    CAboutDlg dialog(this);
    return dialog.DoModal();
}

intptr_t CrelaydockDlg::RunTermsDialog()
{
    CEulaDialog dialog(this, nullptr);
    return dialog.DoModal();
}
