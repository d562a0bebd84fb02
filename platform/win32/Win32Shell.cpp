/*
 * Four desktop services built on SDL, POSIX calls and process starting. The window helpers act on
 * whatever window holds the current OpenGL context, and the affinity helper narrows the allowed
 * processor set to one. A web link goes to the replacement opener if one is set; otherwise
 * xdg-open is searched for first, then started with either the address itself or the file URL of a
 * short-lived forwarding page. The replacement opener is the only state kept between calls, apart
 * from pages left on disk.
 */
#include "platform/win32/Win32Shell.h"

#include "corvalib/Debug/WLog.h"
#include "platform/win32/Win32Process.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace win32
{
namespace
{
// Null means the desktop's opener; OpenWebLink reads this at each call, so a change takes effect
// with the next link.
LinkOpener sLinkOpener = nullptr;

// The game window is the one whose OpenGL context is current.
SDL_Window* GameWindow()
{
    // Without the video subsystem there is no window to ask for, so callers get null and do
    // nothing.
    return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GL_GetCurrentWindow() : nullptr;
}

// "xdg-open" in the first folder of PATH that holds it as an executable.
std::string FindLinkOpener()
{
    const char* path = std::getenv("PATH");
    // The fallback list applies only when PATH is unset; a PATH that is set but empty yields no
    // folders and so no opener.
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty())
    {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Drops the folder just taken. "/a::/b" gives "/a", an empty entry and "/b"; the last has
        // no colon, so the rest becomes empty and the loop ends.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty())
            continue;
        std::string candidate(folder);
        candidate += "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

constexpr const char* kPagePrefix = "vesk-link-";
constexpr auto kPageLifetime = std::chrono::seconds(60);

// A folder only this user may enter: $XDG_RUNTIME_DIR, else /tmp/vesk-<uid> made 0700. Empty
// when neither is safe (a folder of another owner, open to others, or a link in its place).
std::string PrivateFolder()
{
    auto isPrivate = [](const std::string& folder) {
        struct stat info = {};
        // lstat does not follow links, so a link to a folder fails the S_ISDIR test. The mask 077
        // covers all group and other bits: mode 0700 passes, 0750 does not.
        return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
               (info.st_mode & 077) == 0;
    };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/' &&
                                                                 isPrivate(runtime))
        return runtime;
    const std::string folder = "/tmp/vesk-" + std::to_string(getuid());
    // The result is not needed: the folder may exist from an earlier run, and the check below
    // decides in either case.
    mkdir(folder.c_str(), 0700);
    return isPrivate(folder) ? folder : std::string();
}

// Makes the address fit for a quoted attribute: "?a=1&b=2" becomes "?a=1&amp;b=2", which the
// browser turns back. Each character is read once from the input, so an added "&" is not escaped
// again.
std::string HtmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Pages of earlier links whose opener outlived the program, or whose deletion never came.
void RemoveOldPages(const std::string& folder)
{
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPagePrefix, 0) != 0)
            continue;
        const auto written = std::filesystem::last_write_time(entry.path(), error);
        // A page whose time cannot be read is left alone, and one younger than the lifetime stays
        // because a browser may still have to read it.
        if (!error && now - written > kPageLifetime)
            std::filesystem::remove(entry.path(), error);
    }
}

// A new page (mode 0600) that forwards to the address; its path, or empty when none was written.
std::string WriteForwardingPage(const std::string& address)
{
    const std::string folder = PrivateFolder();
    if (folder.empty())
    {
        LogMessage("Web link: no private folder for its page\n");
        return {};
    }
    RemoveOldPages(folder);
    std::string path = folder + "/" + kPagePrefix + "XXXXXX.html";
    // The 5 is the length of ".html", which tells mkstemps that the six X stand before it. It
    // overwrites them in place, so path then holds the real name.
    const int file = mkstemps(path.data(), 5); // made 0600
    if (file < 0)
    {
        LogMessage("Web link: its page could not be made\n");
        return {};
    }
    const std::string target = HtmlEscaped(address);
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"></head><body>"
                             "<a href=\"" + target + "\">Continue</a></body></html>\n";
    // A short write counts as a failure too, so a truncated page is removed and never handed out.
    const bool written = write(file, page.data(), page.size()) == static_cast<ssize_t>(page.size());
    close(file);
    if (!written)
    {
        unlink(path.c_str());
        LogMessage("Web link: its page could not be written\n");
        return {};
    }
    return path;
}

bool OpenWithDesktop(const std::string& address, bool holdsSecret)
{
    const std::string opener = FindLinkOpener();
    if (opener.empty())
    {
        LogMessage("No web link opener (xdg-open) was found\n");
        return false;
    }
    if (!holdsSecret)
    {
        const std::array<std::string, 1> args{address};
        return win32::StartProcessNoWait(opener, args);
    }
    const std::string page = WriteForwardingPage(address);
    if (page.empty())
        return false;
    const std::array<std::string, 1> args{"file://" + page};
    // The opener may hand the page to a browser and end before the browser reads it.
    const bool started = win32::StartProcessNoWait(opener, args, [page] {
        std::this_thread::sleep_for(kPageLifetime);
        unlink(page.c_str());
    });
    // Without a running opener nothing will read the page, so it goes at once instead of waiting
    // for a later sweep.
    if (!started)
        unlink(page.c_str());
    return started;
}
} // namespace

bool BindToFirstProcessor()
{
    // Process id 0 means the calling thread in both affinity calls; threads it creates afterwards
    // inherit the mask.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
    {
        LogMessage("Processor affinity: the allowed processors cannot be read\n");
        return false;
    }
    // Walks upwards and stops at the first member: an allowed set of {2, 3} binds to 2. A refusal
    // ends the search without trying the next one.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t first;
        CPU_ZERO(&first);
        CPU_SET(cpu, &first);
        if (sched_setaffinity(0, sizeof(first), &first) != 0)
        {
            LogMessage("Processor affinity: processor %d refused\n", cpu);
            return false;
        }
        return true;
    }
    LogMessage("Processor affinity: no allowed processor\n");
    return false;
}

void FlashWindowUntilForeground()
{
    if (SDL_Window* window = GameWindow())
        SDL_FlashWindow(window, SDL_FLASH_UNTIL_FOCUSED);
}

void ConfinePointerToWindow(bool on)
{
    if (SDL_Window* window = GameWindow())
        SDL_SetWindowGrab(window, on ? SDL_TRUE : SDL_FALSE);
}

bool OpenWebLink(const std::string& address, bool holdsSecret)
{
    // A replacement opener receives the address alone; holdsSecret matters only to the desktop
    // path.
    return sLinkOpener ? sLinkOpener(address) : OpenWithDesktop(address, holdsSecret);
}

void SetLinkOpener(LinkOpener opener)
{
    sLinkOpener = opener;
}
} // namespace win32
