#pragma once
// The one reaction to an installation file that is present but refused where the program cannot
// go on without it (a block archive of the start-up, the front end's screen list, the login
// screen's layout): a single message naming the file and the updater that repairs it, then the
// program ends with kDamagedInstallationExitCode. Missing files keep their own handling.

// The exit status after a damaged installation file.
constexpr int kDamagedInstallationExitCode = 2;

// Shows "Damaged Installation" with the file's name (a system message box, which only logs when
// VESK_HEADLESS=1) and ends the program. Main thread only.
[[noreturn]] void QuitForDamagedFile(const char* fileName);

// True when `fileName` is there to be read (loose or in an archive) though its loading failed.
bool IsInstalledFilePresent(const char* fileName);
