// swapdock: started by the updater, without a shell, right after the updater downloaded its own
// new copy as "new" plus its program name in its folder (the working folder it hands down; the
// name comes in the environment, SwapdockHandover.h). It waits for the updater to end, puts the
// new copy in place of the updater and starts that again with the updater's usual arguments.
// Its own arguments are ignored.

#include "platform/swapdock/SwapdockHandover.h"
#include "platform/win32/Win32Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace
{
// The updater closes its dialog right after starting us; it may still join a worker first.
constexpr auto kWaitForUpdater = std::chrono::seconds(30);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The updater may have been started by anyone and we by it, so it is found by its program file:
// any process whose executable is `updater` still runs it.
bool IsRunning(const std::filesystem::path& updater)
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(updater, error);
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == getpid())
        {
            continue;
        }
        std::error_code linkError;
        const std::filesystem::path exe = std::filesystem::read_symlink(it->path() / "exe", linkError);
        if (!linkError && exe == wanted)
        {
            return true;
        }
    }
    return false;
}

// The updater's program name as it handed it down; a name that is not a plain file name in the
// folder is refused.
std::string UpdaterName()
{
    const char* handed = std::getenv(kSwapdockUpdaterNameVariable);
    if (handed == nullptr || *handed == '\0')
    {
        return std::string(kSwapdockDefaultUpdaterName);
    }
    const std::string name = handed;
    if (name == "." || name == ".." || name.find('/') != std::string::npos)
    {
        std::fprintf(stderr, "swapdock: refused the updater name \"%s\"; using %s\n", name.c_str(),
                     std::string(kSwapdockDefaultUpdaterName).c_str());
        return std::string(kSwapdockDefaultUpdaterName);
    }
    return name;
}

void WaitForUpdaterToEnd(const std::filesystem::path& updater)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitForUpdater;
    while (IsRunning(updater))
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            std::fprintf(stderr, "swapdock: the updater is still running; replacing it anyway\n");
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}
} // namespace

int main()
{
    const std::string name = UpdaterName();
    const std::filesystem::path updater = std::filesystem::current_path() / name;
    const std::filesystem::path newCopy = std::filesystem::current_path() / SwapdockNewCopyName(name);
    WaitForUpdaterToEnd(updater);
    std::error_code error;
    if (std::filesystem::is_regular_file(newCopy, error))
    {
        chmod(newCopy.c_str(), 0755);
        // A rename replaces the old program even while the system still maps it.
        std::filesystem::rename(newCopy, updater, error);
        if (error)
        {
            std::fprintf(stderr, "swapdock: cannot put %s in place of %s: %s\n", newCopy.c_str(), updater.c_str(),
                         error.message().c_str());
        }
    }
    else
    {
        std::fprintf(stderr, "swapdock: no new copy %s; starting the updater as it is\n", newCopy.c_str());
    }

    const std::string arguments[] = {"arg1", "arg2"};
    if (!win32::StartProcessNoWait(updater.string(), arguments))
    {
        std::fprintf(stderr, "swapdock: cannot start %s\n", updater.c_str());
        return 1;
    }
    return 0;
}
