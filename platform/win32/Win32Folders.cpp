/*
 * Works out the application-data folder from the environment, falling back to the user database,
 * and hands it on as UTF-16.
 */
#include "platform/win32/Win32Folders.h"

#include "platform/win32/Win32Text.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace win32
{
namespace
{
std::string HomeFolder()
{
    // HOME counts only when absolute; otherwise the user database is asked.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // sysconf may answer -1 when it has no fixed limit, hence the fallback size.
    const auto size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when no entry matches, so found is tested too.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

void DropTrailingSlashes(std::string& path)
{
    // Stops at one character so that the root "/" is not emptied.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}
} // namespace

std::u16string GetAppDataFolder()
{
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (xdg && xdg[0] == '/')
    {
        folder = xdg;
    }
    else
    {
        folder = HomeFolder();
        if (folder.empty())
            return std::u16string();
        DropTrailingSlashes(folder);
        folder += "/.local/share";
    }
    DropTrailingSlashes(folder);
    return Utf8ToUtf16(folder);
}
} // namespace win32
