/*
 * Records and shows the name of a damaged file before ending the process, and offers a size test
 * for telling damaged files from missing ones.
 */
#include "source/game/DamagedInstallation.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "platform/win32/Win32MessageBox.h"

#include <cstdio>
#include <cstdlib>

void QuitForDamagedFile(const char* fileName)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "The installation file \"%s\" is damaged.\n\nRun VeskPatcher to repair the installation.",
                  fileName != nullptr ? fileName : "");
    LogMessage("Damaged installation file: %s\n", fileName != nullptr ? fileName : "");
    win32::MessageBox(nullptr, text, "Damaged Installation", win32::MB_OK);
    CloseLog();
    std::exit(kDamagedInstallationExitCode);
}

bool IsInstalledFilePresent(const char* fileName)
{
    WQuietMissingFiles quiet;
    // An empty file counts as not present, since the size must exceed 0.
    return WFile::GetFileSize(fileName) > 0;
}
