/*
 * Builds the per-user folder's path once and forms file paths inside it. SetUpPerUserFolder has to
 * succeed first, since MakePerUserPath refuses while gPerUserFolder is empty. Lengths are checked
 * before a result is stored, so a path is refused whole and never shortened.
 */
#include "source/game/PerUserFolder.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "platform/win32/Win32Folders.h"
#include "platform/win32/Win32Text.h"

std::u16string gPerUserFolder;

namespace
{
// Starts with '/' because it is appended directly to the platform's folder.
constexpr std::u16string_view kGameSubFolder = u"/Quillfen Interactive/VESK";
} // namespace

bool SetUpPerUserFolder()
{
    gPerUserFolder.clear();
    const std::u16string appData = win32::GetAppDataFolder();
    if (appData.empty())
    {
        LogMessage("Per-user folder: the system names no application-data folder\n");
        return false;
    }
    std::u16string folder = appData + std::u16string(kGameSubFolder);
    // The capacity includes the terminator, so 1023 characters pass and 1024 are refused.
    if (folder.size() >= kPerUserFolderCapacity)
    {
        LogMessage("Per-user folder refused: %zu characters, at most %zu\n", folder.size(),
                   kPerUserFolderCapacity - 1);
        return false;
    }
    WFile::CreateDirectoryTree(folder.c_str());
    gPerUserFolder = std::move(folder);
    return true;
}

bool MakePerUserPath(std::u16string_view relative, std::u16string& outPath)
{
    outPath.clear();
    if (gPerUserFolder.empty())
    {
        LogMessage("Per-user path refused: no per-user folder (%s)\n", win32::Utf16ToUtf8(relative).c_str());
        return false;
    }
    // The 1 is the '/': a folder of 1023 and a name of 255 give 1279, just under the limit of
    // 1280.
    const size_t length = gPerUserFolder.size() + 1 + relative.size();
    if (length >= kPerUserPathCapacity)
    {
        LogMessage("Per-user path refused: %zu characters, at most %zu (%s)\n", length, kPerUserPathCapacity - 1,
                   win32::Utf16ToUtf8(relative).c_str());
        return false;
    }
    outPath.reserve(length);
    outPath = gPerUserFolder;
    outPath += u'/';
    outPath += relative;
    return true;
}
