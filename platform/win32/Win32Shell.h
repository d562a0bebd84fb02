#pragma once
// The few services of the desktop that the game asks for beyond the window: binding the process
// to one processor, flashing the window, keeping the pointer in the window, and opening a web
// link in the user's browser. Main thread only.

#include <string>
#include <string_view>

namespace win32
{
// Binds the process to the first processor it may run on (the lowest of its allowed set, which
// need not be processor 0 in a container). False, logged, when the set cannot be read or changed.
bool BindToFirstProcessor();

// Flashes the window's taskbar entry until it comes to the foreground; nothing without a window.
void FlashWindowUntilForeground();

// Keeps the pointer inside the game window (on) or lets it go (off); nothing without a window.
void ConfinePointerToWindow(bool on);

// Hands a web address to the desktop's opener ("xdg-open", found on PATH), without a shell and
// without waiting. The address is never logged (it may carry login digests). With `holdsSecret`
// the address never appears in a process argument, which every local user can read: the opener
// is given a page that only the player can read (mode 0600, in $XDG_RUNTIME_DIR or a private
// folder under /tmp) and that forwards to the address; the page is deleted a minute after the
// opener ended (leftovers at the next such link). False when no opener was found or it could
// not be started.
bool OpenWebLink(const std::string& address, bool holdsSecret = false);

// Replaces how web links are opened (tests); null restores the desktop's opener.
using LinkOpener = bool (*)(const std::string& address);
void SetLinkOpener(LinkOpener opener);
} // namespace win32
