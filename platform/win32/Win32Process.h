#pragma once
// Starting another program as CreateProcess does for the two programs here: without a shell and
// without waiting for it, and the running program's own file name (GetModuleFileName).

#include <functional>
#include <span>
#include <string>

namespace win32
{

// Starts `program` (a path, not searched for in PATH) with `args` as its arguments after argv[0],
// in the caller's working folder, and returns at once. No shell sees the arguments, so no
// character in them has a meaning. False when the program could not be started. The caller never
// waits: a thread of its own reaps the child when it ends (no zombie is left behind) and then
// runs `afterExit` when one is given.
bool StartProcessNoWait(const std::string& program, std::span<const std::string> args,
                        std::function<void()> afterExit = {});

// The full path of the running program; empty when the system does not tell it.
std::string ModuleFilePath();

// The running program's file name without folder and without extension ("VeskPatcher").
std::string ModuleName();
} // namespace win32
