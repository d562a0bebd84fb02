/*
 * Builds the mailbox list from two folders and removes a mail's files from both. AddFolder reads a
 * folder's files one at a time and inserts each record into the shared list by CompareMail, so the
 * order of the folders affects the result.
 */
#include "source/gameiface/MailList.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WStringList.h"

#include <cstdio>

namespace
{
void AddFolder(const std::u16string& folder, std::vector<MailRecord>& mails)
{
    if (folder.empty())
        return;
    WStringList files;
    if (WFile::ListDirectoryW(folder.c_str(), u"m", files, false) != 0)
        return;
    for (uint32_t i = 0; i < files.GetCount(); ++i)
    {
        MailRecord record;
        if (!ReadMailFile(folder, files.GetWide(i), record))
            continue;
        auto at = mails.begin();
        // Stops at the first mail the new one may precede, so among equals the one read last
        // stands first.
        while (at != mails.end() && !CompareMail(record, *at))
            ++at;
        mails.insert(at, std::move(record));
    }
}

std::u16string MailFileName(uint32_t mailId)
{
    const std::string id = std::to_string(mailId) + ".m";
    return std::u16string(id.begin(), id.end());
}
} // namespace

std::vector<MailRecord> LoadMailList()
{
    std::vector<MailRecord> mails;
    // The saved folder goes first, so a cache mail is placed ahead of a saved one with the same
    // date and read state.
    AddFolder(SavedMailFolder(), mails);
    AddFolder(MailCacheFolder(), mails);
    return mails;
}

void DeleteMailFiles(uint32_t mailId)
{
    // Either folder can be empty text when it has no valid name; a path built from that would
    // point elsewhere.
    for (const std::u16string& folder : {MailCacheFolder(), SavedMailFolder()})
        if (!folder.empty())
            WFile::RemoveFileW((folder + u"/" + MailFileName(mailId)).c_str());
}

std::u16string MailDateText(uint32_t date)
{
    char text[16];
    // 0x0305 gives "3/05". The masks limit each number to 255, so the text fits the buffer.
    std::snprintf(text, sizeof(text), "%u/%02u", (date >> 8) & 0xFFu, date & 0xFFu);
    const std::string narrow(text);
    return std::u16string(narrow.begin(), narrow.end());
}
