// The state machine of the main dialog: one step per timer tick.
//
// A tick may be entered again while an earlier one waits in a modal call (the licence dialog, a
// message box): each such place first moves the machine to where a repeated tick does nothing.

#include "updater/CBrowser.h"
#include "updater/CrelaydockDlg.h"
#include "updater/PatchList.h"
#include "updater/PatcherClock.h"
#include "updater/PatcherLog.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"
#include "updater/PatcherWorkers.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// Each tick does one step, and a waiting step returns at once so that the window stays responsive.
// The numbers are not in running order: a usual run goes 0, 2, 5, 6, 4, 7, 8, then 9 and 10 if
// there is something to download, and 12, 13, 15.
void CrelaydockDlg::OnTimer(uint32_t timerId)
{
    if (timerId != kStateTimer)
    {
        return;
    }
    switch (gState)
    {
    case 0:
        TickInitialize();
        break;
    case 1:
        LoadPatchNotes();
        break;
    case 2:
        TickWaitForNotes();
        break;
    case 4:
        TickSelfCheck();
        break;
    case 5:
        TickStartListDownload();
        break;
    case 6:
        TickWaitForList();
        break;
    case 7:
        TickStartVerify();
        break;
    case 8:
        TickWaitForVerify();
        break;
    case 9:
        ShowItem(kIdSpeed, true);
        // The worker is started before the state changes because state 10 takes a clear
        // gWorkerBusy to mean that the downloads have ended.
        StartWorker(DownloadThread);
        gState = 10;
        break;
    case 10:
        TickWaitForDownloads();
        break;
    case 11:
        TickWaitForSelfUpdate();
        break;
    case 12:
        TickComplete();
        break;
    case 13:
        ShowItem(kIdFullVerify, true);
        FlashIfInactive();
        gState = 15;
        break;
    default: // 3, 14, 15 and anything else rest
        break;
    }
}

void CrelaydockDlg::StopRun(const char* text, const char* caption)
{
    gState = 14; // before the box: its modal loop keeps ticking
    MessageBox(text, caption);
    EndDialog(0);
}

void CrelaydockDlg::TickInitialize()
{
    AddLogLine("Initializing");
    if (m_browser->GetOffline())
    {
        StopRun("You must be online to patch! Check your Internet Explorer settings and try again.", "Offline");
        return;
    }
    LoadPatchNotes();
}

void CrelaydockDlg::LoadPatchNotes()
{
    // The page view may run the window system's loop while it starts a load, and a tick there
    // must find the machine already waiting, not navigate (and log) a second time.
    gState = 2;
    m_browser->Navigate(gCurrentServer + "/patchnotes/patchnotes.html");
}

void CrelaydockDlg::TickWaitForNotes()
{
    const int32_t readyState = m_browser->GetReadyState();
    // Loaded (2) or complete (4) is enough, while interactive (3) keeps waiting. The address is
    // not compared, so which page arrived makes no difference to the update.
    if (readyState == 2 || readyState == 4)
    {
        gState = 5;
    }
}

void CrelaydockDlg::TickSelfCheck()
{
    if (!gSelfUpdateCheck)
    {
        AddLogLine("NOT Checking Patcher, manual override.");
        gState = 7;
        return;
    }
    AddLogLine("Checking Patcher");
    bool refused = false;
    if (IsPatcherCurrent(&refused))
    {
        // IsPatcherCurrent can return true with `refused` set. The run then goes on with this
        // patcher, but the log must not call it up to date.
        if (!refused)
        {
            AppendLogLine("...Patcher Up to Date!");
        }
        gState = 7;
        return;
    }
    AddLogLine("Patcher is out of date, Downloading new version");
    SetItemText(kIdStatus, "Downloading new patcher");
    ShowItem(kIdSpeed, true);
    StartWorker(SelfUpdateThread);
    gState = 11;
}

void CrelaydockDlg::TickStartListDownload()
{
    std::error_code error;
    // Looks for the list kept by an earlier run. This has to happen before the fetch, because
    // LoadList later renames the new list to the same name.
    if (!std::filesystem::exists(std::filesystem::path(gBasePath) / kListFileName, error))
    {
        gFullVerifyNoList = true;
        AddLogLine("Couldn't find patch.ptc, must do a full verify.");
    }
    // Rest is set first so that the early return below leaves the machine stopped; once the worker
    // is started, 6 replaces it.
    gState = 14;
    if (gServerList.empty() || gCurrentServer.empty())
    {
        AddLogLine("No patch server is set: add PatchURL1 to patchservers.ini");
        return;
    }
    AddLogLine(FormatText("Downloading patch information from %s", gCurrentServer.c_str()));
    SetItemText(kIdStatus, "Downloading patch information");
    ShowItem(kIdSpeed, true);
    StartWorker(PatchListThread);
    gState = 6;
}

void CrelaydockDlg::TickWaitForList()
{
    if (gWorkerBusy.load())
    {
        return;
    }
    if (!gWorkerFailed.load())
    {
        LoadList();
        return;
    }
    // A server that answers without the list is reachable: say what it lacks.
    AddLogLine(gListMissing.load() ? "Patch information not found on server..." : "Unable to connect to server...");
    // Taking out the failed server makes the retries finite: with three servers, at most three are
    // tried before the list is empty and the run stops.
    if (gCurrentServerIndex >= 0 && static_cast<size_t>(gCurrentServerIndex) < gServerList.size())
    {
        gServerList.erase(gServerList.begin() + gCurrentServerIndex);
    }
    if (!gServerList.empty())
    {
        PickServer();
        // State 1 loads the patch notes again, now from the newly picked server, and the run comes
        // back here through states 2 and 5.
        gState = 1;
        return;
    }
    gCurrentServerIndex = -1;
    gCurrentServer.clear();
    if (!gMaintenanceUrl.empty())
    {
        m_browser->Navigate(gMaintenanceUrl);
    }
    AddLogLine("Patch servers unavailable. The servers may be down for maintenance");
    AddLogLine("You may be offline. Check your connection and try again");
    gState = 14;
}

// Reads, parses and only then renames the fetched file, so the kept list is replaced only by one
// that parsed.
void CrelaydockDlg::LoadList()
{
    AddLogLine("Loading File List");
    const std::filesystem::path base(gBasePath);
    const std::filesystem::path fetched = base / kNewListFileName;
    FILE* file = std::fopen(fetched.c_str(), "rb");
    std::string error;
    size_t length = 0;
    if (file == nullptr)
    {
        error = "cannot open patch.ptc";
    }
    else
    {
        // One byte more than the buffer holds tells an oversized list from one that fills it.
        gListBuffer.resize(kListBufferSize + 1);
        length = std::fread(gListBuffer.data(), 1, gListBuffer.size(), file);
        gListBuffer.resize(kListBufferSize);
        if (length > kListBufferSize)
        {
            error = "patch.ptc is larger than 2097152 bytes";
        }
        std::fclose(file);
    }
    gState = 4;
    // The test for an earlier error must stay first: after an oversized read, length is one more
    // than the buffer now holds, and the span would reach past its end.
    if (error.empty() && !ParsePatchList(std::span<const uint8_t>(gListBuffer.data(), length), error))
    {
        error = "patch.ptc refused: " + error;
    }
    std::error_code fileError;
    if (!error.empty())
    {
        // The list from the last good run stays as it was.
        std::filesystem::remove(fetched, fileError);
        FreePatchList();
        gState = 14;
        AddLogLine(error);
        AddLogLine("Fatal Error, Patchfile not loaded");
        return;
    }
    std::filesystem::rename(fetched, base / kListFileName, fileError);
    // Not fatal, because this run works from the list already parsed in memory.
    if (fileError)
    {
        AddLogLine("Cannot keep patch.ptc (" + fileError.message() + "); the next run verifies every file");
    }
}

void CrelaydockDlg::TickStartVerify()
{
    SetItemText(kIdStatus, "Verifying Files...");
    ShowItem(kIdSpeed, false);
    AddLogLine(gFullVerifyRequested.load() || gFullVerifyNoList.load()
                   ? "Verifying Files (Full), this may take several minutes..."
                   : "Verifying Files, please wait...");
    StartWorker(VerifyThread);
    gState = 8;
}

void CrelaydockDlg::TickWaitForVerify()
{
    if (gWorkerBusy.load())
    {
        return;
    }
    // An empty list after verification means that nothing needs fetching, so the licence and
    // download steps are skipped.
    if (gDownloadList.empty())
    {
        gState = 12;
        return;
    }
    if (gFetchGame.load())
    {
        if (!gTermsShown)
        {
            gTermsShown = true; // before the dialog: its modal loop keeps ticking
            FlashIfInactive();
            if (RunTermsDialog() == IDCANCEL)
            {
                SetItemText(kIdStatus, "Interrupted!");
                AddLogLine("You must accept the EULA and TOS before downloading VESK");
                gState = 14;
                MessageBox("You must accept the End User License Agreement and the\n"
                           "Terms of Use Agreement before playing VESK.",
                           "Patch Cancelled");
                EndDialog(0);
                return;
            }
            gTermsAccepted = true;
        }
        // Ticks that arrive while the licence dialog is open end up here: gTermsShown is already
        // set but consent is not, so they leave the state at 8 and start no download.
        if (!gTermsAccepted)
        {
            return;
        }
    }
    else
    {
        gTermsAccepted = true;
    }
    AddLogLine("Downloading Files");
    gState = 9;
    gDownloadStartTick = PatcherTickCount();
}

void CrelaydockDlg::TickWaitForDownloads()
{
    if (gWorkerBusy.load())
    {
        return;
    }
    // For 2500 ms and 5120 KB this gives 2.5 seconds and 2048 KB/s; the log shows 2 sec because
    // the cast drops the fraction.
    const double seconds = (PatcherTickCount() - gDownloadStartTick) / 1000.0;
    const double kilobytes = static_cast<double>(gBytesFetched.load()) / 1024.0;
    // Downloads within the same millisecond: the speed is taken over one second.
    const double speed = kilobytes / (seconds > 0.0 ? seconds : 1.0);
    AddLogLine(FormatText("Patching took %d sec, %.02f KB @ %.02f KB/s", static_cast<int>(seconds), kilobytes, speed));
    if (gFailedFiles.load() == 0)
    {
        gState = 12;
        return;
    }
    gState = 14;
    FlashIfInactive();
    MessageBox("Some files did not download correctly.\nCheck your connection and try again later.",
               "Patch Unsuccessful");
    EndDialog(0);
}

void CrelaydockDlg::TickWaitForSelfUpdate()
{
    if (gWorkerBusy.load())
    {
        return;
    }
    if (gWorkerFailed.load())
    {
        // The count rises before the comparison: if the limit were 3, the first two failures would
        // restart the run and the third would go on to verification with the present patcher.
        // Going to state 7 passes over the self-check, which would otherwise ask for the same
        // download again.
        if (++gSelfUpdateFailures < kMaxSelfUpdateFailures)
        {
            gState = 0; // the whole run starts over
            return;
        }
        AddLogLine(FormatText("The new patcher failed to download %d times; going on with this one.",
                              gSelfUpdateFailures));
        gState = 7;
        return;
    }
    AppendLogLine("...Success!");
    // Must be set before OnLaunchClicked, which reads it to start the helper program instead of
    // the game and then closes the dialog.
    gSelfUpdated = true;
    gState = 13;
    OnLaunchClicked();
}

void CrelaydockDlg::TickComplete()
{
    // Both are reset for a later Full Verify, which comes through state 8 again: there a non-empty
    // list starts a download and gFetchGame brings in the terms check.
    gDownloadList.clear();
    gFetchGame = false;
    ShowItem(kIdSpeed, false);
    SetItemText(kIdStatus, "Patch Complete!");
    AddLogLine("Patch Complete!");
    // OnLaunchClicked starts the game only when this is set, so it has to come before the
    // automatic launch below; without it the dialog would just close.
    gPatchComplete = true;
    gState = 13;
    SetItemText(kIdLaunch, "Launch VESK");
    if (gAutoLaunch)
    {
        OnLaunchClicked();
    }
    else
    {
        BringToFront();
    }
}
