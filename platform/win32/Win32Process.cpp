#include "platform/win32/Win32Process.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace win32
{

bool StartProcessNoWait(const std::string& program, std::span<const std::string> args,
                        std::function<void()> afterExit)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
    {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn, not posix_spawnp: the program is named by its path, never looked up in PATH.
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    try
    {
        std::thread([child, afterExit = std::move(afterExit)] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
            if (afterExit)
                afterExit();
        }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the child is reaped only when this program ends.
    }
    return true;
}

std::string ModuleFilePath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string ModuleName()
{
    return std::filesystem::path(ModuleFilePath()).stem().string();
}
} // namespace win32
