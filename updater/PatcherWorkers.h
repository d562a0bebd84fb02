#pragma once
// The updater's long operations, run one at a time on a worker thread: the list download, the
// self-update download, verification and the file downloads. Each publishes its results and
// clears gWorkerBusy as its last step (one stopped by gAbort leaves it set: the dialog joins it).
// Paths are built from gBasePath; no worker changes the working folder.

#include "platform/win32/Win32FileTime.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PatchFile;

// Sets gWorkerBusy, then runs `procedure` on a new thread (after joining the previous worker,
// which has finished by then). The dialog's thread.
void StartWorker(uint32_t (*procedure)());
// Waits for the worker, if any. The dialog's thread (closing the dialog, tests).
void JoinWorker();

// Fetches `url` into `target` through a temporary file, which replaces `target` only when the
// transfer succeeded and, with `expected`, the bytes have the listed size and CRC-32. Programs
// get mode 0755; with `fileTime` the file gets it as its access and write time. On failure
// "...Download Failed!" goes to the end of the last log line. Closing the dialog aborts it.
bool DownloadFile(const std::string& url, const std::filesystem::path& target, bool showProgress,
                  const win32::FileTime* fileTime, const PatchFile* expected, bool program);

// True when the updater's own program matches its listed CRC-32, or the list names no updater.
bool IsPatcherCurrent();

// Creates the missing levels of a listed folder below the installation folder; levels that
// exist in another case are used as they are. Returns the folder's path.
std::filesystem::path CreateDirectoryChain(const std::vector<std::string>& components);

uint32_t PatchListThread();
uint32_t SelfUpdateThread();
uint32_t VerifyThread();
uint32_t DownloadThread();
