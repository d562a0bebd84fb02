#pragma once
// The mailbox's list: the mails of the current account and nation read from the installation's
// "saved" folder and from the mail cache, and deleting a mail's files. Main thread only.
#include "source/gameiface/MailFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Every ".m" file of the saved folder and then of the cache, ordered with CompareMail: each mail
// goes before the first listed one it compares true against. A mail in both folders is listed
// twice; a file that cannot be read is left out.
std::vector<MailRecord> LoadMailList();
// Deletes the mail's file from the cache and from the saved folder.
void DeleteMailFiles(uint32_t mailId);
// The list's date column: "month/day" with the day in two digits.
std::u16string MailDateText(uint32_t date);
