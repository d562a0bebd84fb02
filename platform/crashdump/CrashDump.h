#pragma once
// The crash filter: a handler for the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// that writes "vesk.dmp" in the working folder and then lets the signal's default action end the
// process. The dump is plain text: the signal, the fault address, the registers and a
// backtrace. The handler uses async-signal-safe calls only and runs on a stack of its own, so a
// stack overflow is dumped too. A second crash overwrites the file.

namespace crashdump
{
// Name of the dump file, relative to the working folder at the time of the crash.
inline constexpr const char* kDumpFileName = "vesk.dmp";

// Installs the handler for every fatal signal. Call once, early, on the main thread; a second
// call changes nothing. False when a handler could not be installed (the others still are).
bool InstallCrashFilter();
} // namespace crashdump
