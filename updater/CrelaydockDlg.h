#pragma once
// The updater's main dialog: the server's pages in a page view, the progress of the update
// (status, speed, counter, bar, log list) and the buttons to launch the game, to verify fully
// and to open the help pages. Its 10 ms timer drives the update from start to launch
// (OnTimer, states 0 to 15); the long work runs on one worker thread at a time.
//
// States: 0 start, 1 load the patch notes, 2 wait for them, 4 self-check, 5 fetch the list,
// 6 wait for it, 7 verify, 8 wait for verification (and the licence), 9 download, 10 wait for
// the downloads, 11 wait for the self-update, 12 complete, 13 offer Full Verify, 14 stopped after
// a failure, 15 done. 3 and anything above 15 do nothing.

#include "platform/mfc/CDialog.h"

#include <cstdint>
#include <memory>

class CBrowser;

class CrelaydockDlg : public CDialog
{
public:
    CrelaydockDlg();
    // `browser` replaces the page view (tests).
    explicit CrelaydockDlg(std::unique_ptr<CBrowser> browser);
    ~CrelaydockDlg() override;

    // Fills gExeName, the server list and current server, gAutoLaunch and gSelfUpdateCheck, and
    // the address settings, from the INI files in gBasePath.
    void LoadSettings();

    // One step of the state machine (timer 1).
    void OnTimer(uint32_t timerId) override;

    // Button 1004: starts swapdock after a self-update, else the game once the patch is complete,
    // and closes the dialog in every case.
    void OnLaunchClicked();
    // Check box 1014: toggles auto-launch and stores it in patchersettings.ini.
    void OnAutoLaunchClicked();
    // Button 1015: verify every file by CRC-32 (state 4).
    void OnFullVerifyClicked();

    // A speed sample in KB/s for the speed text (any thread; see ShowSpeed).
    void ShowSpeedSample(float kilobytesPerSecond);
    float SpeedAverage() const { return m_speedAverage; }

    CBrowser& Browser() { return *m_browser; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int32_t controlId) override;
    void OnDestroy() override;
    // The system menu's About item opens the About box; other commands as the base handles them.
    void OnSysCommand(uint32_t commandId) override;
    // Runs the licence and terms dialog modally: IDOK when both were accepted.
    virtual intptr_t RunTermsDialog();
    // Runs the About box modally.
    virtual intptr_t RunAboutDialog();

private:
    void PickServer();
    void StopRun(const char* text, const char* caption);
    void TickInitialize();
    void LoadPatchNotes();
    void TickWaitForNotes();
    void TickSelfCheck();
    void TickStartListDownload();
    void TickWaitForList();
    void LoadList();
    void TickStartVerify();
    void TickWaitForVerify();
    void TickWaitForDownloads();
    void TickWaitForSelfUpdate();
    void TickComplete();

    std::unique_ptr<CBrowser> m_browser;
    float m_speedAverage = 0.0F; // KB/s, the last smoothed speed; the dialog's thread
};
