#pragma once
// The shell's per-user folders. The application-data folder of this platform is the XDG data
// folder: $XDG_DATA_HOME when it names an absolute path, else $HOME/.local/share (the home folder
// from the user database when HOME is unset). Needs no window.

#include <string>

namespace win32
{
// The current user's application-data folder, UTF-16, without a trailing '/'. Empty when neither
// the environment nor the user database names a home folder. The folder may not exist yet.
std::u16string GetAppDataFolder();
} // namespace win32
