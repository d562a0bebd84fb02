#pragma once
// Starting another program as CreateProcess does for the two programs here: without a shell and
// without waiting for it, and the running program's own file name (GetModuleFileName).

#include <span>
#include <string>

namespace win32
{

// Starts `program` (a path, not searched for in PATH) with `args` as its arguments after argv[0],
// in the caller's working folder, and returns at once. No shell sees the arguments, so no
// character in them has a meaning. False when the program could not be started; the child is
// never waited for.
bool StartProcessNoWait(const std::string& program, std::span<const std::string> args);

// The full path of the running program; empty when the system does not tell it.
std::string ModuleFilePath();

// The running program's file name without folder and without extension ("VeskPatcher").
std::string ModuleName();
} // namespace win32
