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
// get mode 0755; with `fileTime` the file gets it as its access and write time. The bytes are on
// disk before the rename, so a power loss leaves the old file or the whole new one. On failure
// "...Download Failed!" goes to the end of the last log line, and `outMissing` (may be null)
// tells whether the server answered that it has no such file. Closing the dialog aborts it.
// `target`'s folder must have been resolved without links (ResolveListedPath).
bool DownloadFile(const std::string& url, const std::filesystem::path& target, bool showProgress,
                  const win32::FileTime* fileTime, const PatchFile* expected, bool program,
                  bool* outMissing = nullptr);

// True when the updater's own program matches its listed CRC-32, or the list names no updater.
// A program that is a link is neither read nor replaced: the answer is then true, "...Refused"
// with the reason goes to the end of the last log line and `outRefused` (may be null) is set.
bool IsPatcherCurrent(bool* outRefused = nullptr);

// Creates the missing levels of a listed folder below the installation folder; levels that
// exist in another case are used as they are. False with `outReason` when a level is a link,
// which is neither followed nor created through.
bool CreateDirectoryChain(const std::vector<std::string>& components, std::filesystem::path& outPath,
                          std::string& outReason);

uint32_t PatchListThread();
uint32_t SelfUpdateThread();
uint32_t VerifyThread();
uint32_t DownloadThread();
