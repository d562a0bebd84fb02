/*
 * Holds the state that the updater's parts share, as globals with their starting values. The plain
 * variables have no lock; the atomics can be read and written from several threads, each value on
 * its own. ResetPatcherState puts every variable defined here back to its starting value, so a new
 * one must be added in both places.
 */
#include "updater/PatcherState.h"

std::string gBasePath;
std::string gExeName;
std::vector<std::string> gServerList;
std::string gCurrentServer;
int32_t gCurrentServerIndex = -1;
bool gAutoLaunch = false;
bool gSelfUpdateCheck = true;
std::string gDefaultServer;
std::string gMaintenanceUrl;
std::array<std::string, 4> gHelpUrls;
CrelaydockDlg* gDlg = nullptr;

int32_t gState = 0;
bool gTermsShown = false;
bool gTermsAccepted = false;
bool gSelfUpdated = false;
bool gPatchComplete = false;
uint32_t gDownloadStartTick = 0;
int32_t gSelfUpdateFailures = 0;

std::atomic<bool> gWorkerBusy{false};
std::atomic<bool> gWorkerFailed{false};
std::atomic<bool> gListMissing{false};
std::atomic<bool> gAbort{false};
std::atomic<bool> gFullVerifyNoList{false};
std::atomic<bool> gFullVerifyRequested{false};
std::atomic<bool> gFetchGame{false};
std::atomic<bool> gSingleFileProgress{false};
std::atomic<uint64_t> gBytesToFetch{0};
std::atomic<uint64_t> gBytesFetched{0};
std::atomic<uint64_t> gProgressBase{0};
std::atomic<int32_t> gRetryCount{0};
std::atomic<int32_t> gFailedFiles{0};
std::vector<uint32_t> gDownloadList;

// A self-update counts by itself; otherwise the completion mark holds only together with state 13
// or 15, so the answer can change as gState moves on.
bool PatchSucceeded()
{
    return gSelfUpdated || (gPatchComplete && (gState == 13 || gState == 15));
}

// Call it with no worker running: strings and vectors are cleared without a lock, and clearing
// gAbort would let a pause run to its end. The parsed folders are not touched; FreePatchList drops
// those.
void ResetPatcherState()
{
    gBasePath.clear();
    gExeName.clear();
    gServerList.clear();
    gCurrentServer.clear();
    gCurrentServerIndex = -1;
    gAutoLaunch = false;
    gSelfUpdateCheck = true;
    gDefaultServer.clear();
    gMaintenanceUrl.clear();
    gHelpUrls = {};
    // Drops the pointer without deleting the dialog; the log functions then skip its controls.
    gDlg = nullptr;
    gState = 0;
    gTermsShown = false;
    gTermsAccepted = false;
    gSelfUpdated = false;
    gPatchComplete = false;
    gDownloadStartTick = 0;
    gSelfUpdateFailures = 0;
    gWorkerBusy = false;
    gWorkerFailed = false;
    gListMissing = false;
    gAbort = false;
    gFullVerifyNoList = false;
    gFullVerifyRequested = false;
    gFetchGame = false;
    gSingleFileProgress = false;
    gBytesToFetch = 0;
    gBytesFetched = 0;
    gProgressBase = 0;
    gRetryCount = 0;
    gFailedFiles = 0;
    gDownloadList.clear();
}
