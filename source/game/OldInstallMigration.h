#pragma once
// Moving the user's files out of an old installation. Older versions kept the settings files and
// the "saved" folder in the installation folder; they now live in the per-user folder.
//
// The working folder counts as an old installation when it holds a folder "saved" (any case).
// Only then:
//  - "settings.ini", "usersettings.ini" and "hotkeys.ini", in this order, are copied over the
//    per-user folder's files; each working-folder copy is deleted only after its copy succeeded.
//    A file that is missing or cannot be copied is skipped and left where it is.
//  - every file of "saved" (sub-folders included) is copied into the per-user folder's "saved"
//    unless a file of that name is already there: nothing the user has there is overwritten.
//    The working folder's "saved" is never deleted; symbolic links in it are not followed.
// So a second start finds nothing left to do and changes nothing. Main thread only.

#include <string_view>

// `perUserFolder` must exist; an empty one (no per-user folder) does nothing.
void MigrateOldInstallation(std::u16string_view perUserFolder);
