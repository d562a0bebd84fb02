// A mail cache file: any bytes as "7.m", read as the mailbox reads it. A file that is accepted is
// written again from what was read and reads back the same.

#include "source/gameiface/MailFile.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MailFileFields fields;
    if (MailFileParse(std::span(data, size), fields))
    {
        MailFileFields again;
        if (!MailFileParse(MailFileBuild(fields), again) || again.mDate != fields.mDate ||
            again.mAttachments != fields.mAttachments)
            __builtin_trap();
    }
    if (!FuzzWriteInput("7.m", data, size))
        return 0;
    const std::string folder = std::filesystem::current_path().string();
    MailRecord record;
    if (ReadMailFile(std::u16string(folder.begin(), folder.end()), u"7.m", record) &&
        (record.mId != 7 || record.mSender.size() > MailRecord::kSenderChars ||
         record.mSubject.size() > MailRecord::kSubjectChars || record.mBody.size() > MailRecord::kBodyChars))
        __builtin_trap();
    return 0;
}
