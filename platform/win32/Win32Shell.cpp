#include "platform/win32/Win32Shell.h"

#include "corvalib/Debug/WLog.h"
#include "platform/win32/Win32Process.h"

#include <SDL2/SDL.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

namespace win32
{
namespace
{
LinkOpener sLinkOpener = nullptr;

// The game window is the one whose OpenGL context is current.
SDL_Window* GameWindow()
{
    return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GL_GetCurrentWindow() : nullptr;
}

// "xdg-open" in the first folder of PATH that holds it as an executable.
std::string FindLinkOpener()
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty())
    {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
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

bool OpenWithDesktop(const std::string& address)
{
    const std::string opener = FindLinkOpener();
    if (opener.empty())
    {
        LogMessage("No web link opener (xdg-open) was found\n");
        return false;
    }
    const std::array<std::string, 1> args{address};
    return win32::StartProcessNoWait(opener, args);
}
} // namespace

bool BindToFirstProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
    {
        LogMessage("Processor affinity: the allowed processors cannot be read\n");
        return false;
    }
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

bool OpenWebLink(const std::string& address)
{
    return sLinkOpener ? sLinkOpener(address) : OpenWithDesktop(address);
}

void SetLinkOpener(LinkOpener opener)
{
    sLinkOpener = opener;
}
} // namespace win32
