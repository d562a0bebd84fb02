#pragma once
// The per-user data folder: the platform's application-data folder plus
// "Quillfen Interactive/VESK". The settings, hotkeys and tips files live in it.
//
// gPerUserFolder is empty until SetUpPerUserFolder has run (the application's set-up does it
// before it reads any setting). Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

// Characters of the folder, terminator included: a longer folder is refused.
constexpr size_t kPerUserFolderCapacity = 1024;
// Characters of a path formed inside the folder, terminator included: room for the longest
// folder plus a name of up to 255 characters, so no per-user file of the game is ever cut.
constexpr size_t kPerUserPathCapacity = kPerUserFolderCapacity + 256;

// Without a trailing '/'. Empty when not set up or refused.
extern std::u16string gPerUserFolder;

// Asks the platform for the application-data folder, appends the game's sub-folder and creates
// every folder along it (a failure to create is not reported: later writes fail). False, with a
// log line and gPerUserFolder empty, when the platform names no folder or it would not fit.
bool SetUpPerUserFolder();

// gPerUserFolder + "/" + relative. False (logged) when the per-user folder is not set, or the
// path would need kPerUserPathCapacity characters or more; outPath is then left empty.
bool MakePerUserPath(std::u16string_view relative, std::u16string& outPath);
