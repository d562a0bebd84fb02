#pragma once
// The updater's shared state: settings and server list (read at set-up), the state machine's
// marks, and the flags and counters that the one worker thread shares with the dialog's thread.
//
// Rule between the threads: the dialog's thread sets a worker's inputs and gWorkerBusy before it
// starts the worker, and reads the results only after the worker cleared gWorkerBusy, which the
// worker does last. Everything both threads touch meanwhile is atomic.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CrelaydockDlg;

// Settings and servers (set-up; the dialog's thread).
extern std::string gBasePath;             // the installation folder: the working folder at set-up
extern std::string gExeName;              // the updater's own program file name ("VeskPatcher")
extern std::vector<std::string> gServerList; // file server base addresses, in the order read
extern std::string gCurrentServer;        // the server in use
extern int32_t gCurrentServerIndex;       // its index in gServerList; -1 before the first choice
extern bool gAutoLaunch;                  // start the game as soon as the patch is complete
extern bool gSelfUpdateCheck;             // compare the updater's own program with the list
// Addresses that are settings (patchersettings.ini), all empty by default: the server used when
// patchservers.ini names none, the page shown when no server answers, and the four help pages.
extern std::string gDefaultServer;
extern std::string gMaintenanceUrl;
extern std::array<std::string, 4> gHelpUrls; // issues, support, direct download, community
extern CrelaydockDlg* gDlg;                  // the main dialog, for the workers' control updates

// State machine (the dialog's thread).
extern int32_t gState;            // 0 to 15
extern bool gTermsShown;          // the licence dialog was shown in this run (never reset)
extern bool gTermsAccepted;       // licence and terms accepted, or not needed (never reset)
extern bool gSelfUpdated;         // the updater's new copy is downloaded
extern bool gPatchComplete;       // the installation is up to date
extern uint32_t gDownloadStartTick;
extern int32_t gSelfUpdateFailures; // failed self-update downloads in this run

constexpr int32_t kMaxSelfUpdateFailures = 3;

// The run ended well: the installation is up to date and the machine rests (13 or 15), or the
// updater's new copy was handed to the helper. The program's exit status is 0 only then.
bool PatchSucceeded();

// Shared with the worker.
extern std::atomic<bool> gWorkerBusy;
extern std::atomic<bool> gWorkerFailed;
extern std::atomic<bool> gListMissing;         // the list download failed with "no such file" (404)
extern std::atomic<bool> gAbort;               // the dialog is closing: every transfer and loop stops
extern std::atomic<bool> gFullVerifyNoList;    // no patch.ptc at the start: compare every file by CRC
extern std::atomic<bool> gFullVerifyRequested; // Full Verify pressed: compare every file by CRC
extern std::atomic<bool> gFetchGame;           // the game program is on the download list
extern std::atomic<bool> gSingleFileProgress;  // the bar's range follows the one transfer
extern std::atomic<uint64_t> gBytesToFetch;    // listed sizes of the files to fetch
extern std::atomic<uint64_t> gBytesFetched;    // bytes fetched by the current worker
extern std::atomic<uint64_t> gProgressBase;    // where the current transfer's progress starts
extern std::atomic<int32_t> gRetryCount;       // failed attempts at the current file
extern std::atomic<int32_t> gFailedFiles;      // files given up
// One entry per file to fetch: folder index in the low 16 bits, file index in the high 16 bits.
// Written by the verify worker, read by the download worker, emptied at completion.
extern std::vector<uint32_t> gDownloadList;

// Every value above back to its start-up value. The program sets up once; a test process runs
// many updaters one after another. Call with no worker running.
void ResetPatcherState();
