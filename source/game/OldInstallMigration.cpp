/*
 * Carries settings and saved files from the working folder into the per-user folder. A real
 * "saved" folder must be found before anything is touched; then the settings files are moved one
 * by one and the "saved" tree is copied recursively. File copies and deletions report through an
 * error_code, so one failure is logged and the work goes on with the next file.
 */
#include "source/game/OldInstallMigration.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "platform/win32/Win32Text.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kMovedFiles[] = {"settings.ini", "usersettings.ini", "hotkeys.ini"};

// The working folder's entry of that name, found without regard to case.
bool FindInWorkingFolder(const char* name, fs::path& outPath)
{
    std::string diskPath;
    if (!WFile::FindDiskPath(name, diskPath))
        return false;
    outPath = diskPath;
    return true;
}

void MoveSettingsFile(const char* name, const fs::path& perUserFolder)
{
    fs::path source;
    std::error_code error;
    if (!FindInWorkingFolder(name, source) || !fs::is_regular_file(source, error))
        return;
    // The new file takes the name from kMovedFiles, whatever case the old one had: "Settings.INI"
    // arrives as "settings.ini".
    fs::copy_file(source, perUserFolder / name, fs::copy_options::overwrite_existing, error);
    if (error)
    {
        LogMessage("Migration: could not copy %s to the per-user folder (%s)\n", name, error.message().c_str());
        return;
    }
    // If the old file stayed, the next start would copy it again over settings changed since.
    fs::remove(source, error);
    if (error)
        LogMessage("Migration: could not delete the old %s (%s)\n", name, error.message().c_str());
}

// Copies what `target` lacks; recurses into real folders only.
void CopyMissingFiles(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    // A folder that already exists is no error here, so a repeated run continues into it.
    fs::create_directories(target, error);
    if (error)
    {
        LogMessage("Migration: could not create %s (%s)\n", target.string().c_str(), error.message().c_str());
        return;
    }
    fs::directory_iterator entries(source, error);
    if (error)
    {
        LogMessage("Migration: could not read %s (%s)\n", source.string().c_str(), error.message().c_str());
        return;
    }
    for (const fs::directory_entry& entry : entries)
    {
        // This describes a link itself, not its target, so a link is neither folder nor regular
        // file below and is skipped. That also keeps the recursion out of link loops.
        const fs::file_status status = entry.symlink_status(error);
        if (error)
            continue;
        const fs::path destination = target / entry.path().filename();
        if (fs::is_directory(status))
        {
            CopyMissingFiles(entry.path(), destination);
        }
        else if (fs::is_regular_file(status))
        {
            // Looking at the link itself makes a dangling link at the destination count as present
            // too.
            if (fs::exists(fs::symlink_status(destination, error)))
                continue;
            fs::copy_file(entry.path(), destination, fs::copy_options::skip_existing, error);
            if (error)
                LogMessage("Migration: could not copy %s (%s)\n", entry.path().string().c_str(),
                           error.message().c_str());
        }
    }
}
} // namespace

void MigrateOldInstallation(std::u16string_view perUserFolder)
{
    if (perUserFolder.empty())
        return;
    fs::path saved;
    std::error_code error;
    // A "saved" that is only a link to a folder does not pass.
    if (!FindInWorkingFolder("saved", saved) || !fs::is_directory(fs::symlink_status(saved, error)))
        return;

    const fs::path target = win32::Utf16ToUtf8(perUserFolder);
    for (const char* name : kMovedFiles)
        MoveSettingsFile(name, target);
    CopyMissingFiles(saved, target / "saved");
}
