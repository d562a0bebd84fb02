/*
 * Moves mails between the received network message, the cache file and the MailRecord of the list.
 * SaveMailFile takes the texts and attachments out of a message and writes the image made by
 * MailFileBuild; ReadMailFile loads such a file, has MailFileParse split it and converts the texts
 * to UTF-16 within the record's limits. The folders depend on the current user and nation globals,
 * so both must be set before mail can be stored or found.
 */
#include "source/gameiface/MailFile.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"
#include "source/frontend/NationRules.h"
#include "source/game/CGameSettings.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/UserInfo.h"

#include <algorithm>
#include <cstring>

bool MailAttachments::IsEmpty() const
{
    return *this == MailAttachments{};
}

namespace
{
// Date, sender length, subject length, body length, read flag and attachments: what an image takes
// besides its texts.
constexpr size_t kFixedBytes = 4 + 1 + 1 + 2 + 1 + sizeof(MailAttachments); // 45

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Cut to at most `chars` UTF-16 units, never inside a surrogate pair.
std::u16string CutWide(std::u16string text, size_t chars)
{
    if (text.size() <= chars)
        return text;
    // When the last unit kept is a high surrogate, its partner would be cut off, so it goes too:
    // with a limit of 20 and a pair across units 20 and 21, 19 units remain.
    size_t keep = chars;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF)
        --keep;
    text.resize(keep);
    return text;
}

// Reads a NUL-terminated text inside the body; false when it runs past it.
bool ReadText(std::span<const uint8_t> body, size_t& at, std::string& out)
{
    // An offset equal to the size passes here, but the search then covers no bytes and fails.
    if (at > body.size())
        return false;
    const auto* begin = body.data() + at;
    const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 0, body.size() - at));
    if (end == nullptr)
        return false;
    out.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
    // Stepping over the terminator puts the next call at the start of the following text.
    at += out.size() + 1;
    return true;
}

// Never reset, so the message appears once per run even if the account or nation changes.
bool gMailNameLogged = false;
} // namespace

std::vector<uint8_t> MailFileBuild(const MailFileFields& fields)
{
    // The cuts come before any length is written. A longer text would wrap its length field, and
    // the parser would take text bytes for the fields that follow.
    const std::string_view sender = NetCutUtf8(fields.mSender, kMailSenderMaxBytes);
    const std::string_view subject = NetCutUtf8(fields.mSubject, kMailSubjectMaxBytes);
    const std::string_view body = NetCutUtf8(fields.mBody, kMailBodyMaxBytes);
    std::vector<uint8_t> out;
    out.reserve(kFixedBytes + sender.size() + subject.size() + body.size());
    uint8_t word[4];
    BytesWriteU32(word, fields.mDate);
    PutBytes(out, word, 4);
    out.push_back(static_cast<uint8_t>(sender.size()));
    PutBytes(out, sender.data(), sender.size());
    out.push_back(static_cast<uint8_t>(subject.size()));
    PutBytes(out, subject.data(), subject.size());
    // Low byte first: a body of 300 bytes gives 0x2C, 0x01.
    out.push_back(static_cast<uint8_t>(body.size() & 0xFF));
    out.push_back(static_cast<uint8_t>(body.size() >> 8));
    PutBytes(out, body.data(), body.size());
    out.push_back(fields.mRead);
    // The block is written as it lies in memory, so a change to the fields of MailAttachments
    // changes the file format.
    PutBytes(out, &fields.mAttachments, sizeof(MailAttachments));
    return out;
}

bool MailFileParse(std::span<const uint8_t> bytes, MailFileFields& outFields)
{
    // Parsing fills a local copy, so a refused file leaves the caller's fields alone.
    MailFileFields fields;
    size_t at = 0;
    const auto take = [&](size_t count) -> const uint8_t* {
        // `at` never passes the end, so the subtraction cannot wrap, and comparing with the bytes
        // left avoids an overflowing sum.
        if (bytes.size() - at < count)
            return nullptr;
        const uint8_t* start = bytes.data() + at;
        at += count;
        return start;
    };
    const auto takeText = [&](size_t count, std::string& out) {
        const uint8_t* start = take(count);
        if (start == nullptr)
            return false;
        out.assign(reinterpret_cast<const char*>(start), count);
        return true;
    };
    const uint8_t* date = take(4);
    // A missing date also leaves this null, so the one test below covers both.
    const uint8_t* senderLength = date ? take(1) : nullptr;
    if (senderLength == nullptr || !takeText(*senderLength, fields.mSender))
        return false;
    const uint8_t* subjectLength = take(1);
    if (subjectLength == nullptr || !takeText(*subjectLength, fields.mSubject))
        return false;
    const uint8_t* bodyLength = take(2);
    if (bodyLength == nullptr || !takeText(BytesReadU16(bodyLength), fields.mBody))
        return false;
    fields.mDate = BytesReadU32(date);
    if (const uint8_t* read = take(1))
    {
        fields.mRead = *read;
        // Fewer than 36 bytes left leave the attachments at zero; bytes after the block are
        // ignored.
        if (const uint8_t* block = take(sizeof(MailAttachments)))
            std::memcpy(&fields.mAttachments, block, sizeof(MailAttachments));
    }
    else
        fields.mRead = 1; // the older layout ends after the body
    outFields = std::move(fields);
    return true;
}

namespace
{
// The account's and nation's names when both can name a folder.
bool FolderNames(std::u16string_view& account, std::u16string_view& nation)
{
    // The two views refer to the globals' own names and hold no copy, so they are good only while
    // those stay unchanged.
    if (gpCurrNationRef == nullptr || gUserInfo == nullptr)
        return false;
    account = gUserInfo->mAccountName;
    nation = gpCurrNationRef->mName;
    return IsSafeFolderName(account) && IsSafeFolderName(nation);
}
} // namespace

std::u16string MailCacheFolder()
{
    std::u16string_view account;
    std::u16string_view nation;
    // Tested apart from FolderNames so that a missing user or nation stays silent and the one log
    // line is kept for names that cannot be used.
    if (gpCurrNationRef == nullptr || gUserInfo == nullptr)
        return {};
    if (!FolderNames(account, nation))
    {
        if (!gMailNameLogged)
            LogMessage("Mail cache: the account or nation name cannot name a folder; no mail is kept\n");
        gMailNameLogged = true;
        return {};
    }
    return MakeNationFolderPath(account, nation);
}

std::u16string SavedMailFolder()
{
    std::u16string_view account;
    std::u16string_view nation;
    if (!FolderNames(account, nation))
        return {};
    return u"saved/" + std::u16string(account) + u"/" + std::u16string(nation);
}

void SaveMailFile(std::span<const uint8_t> message, bool read, bool force)
{
    // The fixed reads at offsets 4, 8, 12 and 16 below rely on this check.
    if (message.size() < kMailMessageHeader)
    {
        LogMessage("Mail message refused: %zu bytes, shorter than its header\n", message.size());
        return;
    }
    const uint32_t flags = BytesReadU32(message.data() + 12);
    if (!force && (flags & 1) != 0)
        return;
    if (gpCurrNationRef == nullptr)
        return;
    MailFileFields fields;
    size_t at = kMailMessageHeader;
    // The three reads share `at` and must run in this order, sender, subject, body, as each starts
    // where the last one ended.
    if (!ReadText(message, at, fields.mSender) || !ReadText(message, at, fields.mSubject) ||
        !ReadText(message, at, fields.mBody))
    {
        LogMessage("Mail message refused: its texts run past its %zu bytes\n", message.size());
        return;
    }
    const std::u16string folder = MailCacheFolder();
    if (folder.empty())
        return;
    fields.mDate = BytesReadU32(message.data() + 8);
    fields.mRead = read ? 1 : 0;
    // Offset 16 plus the 36 bytes of the block is exactly the 52-byte header, after which the
    // texts begin.
    std::memcpy(&fields.mAttachments, message.data() + 16, sizeof(MailAttachments));
    WFile::CreateDirectoryTree(folder.c_str());
    // The mail id makes the file name, which is why a mail received again replaces its earlier
    // file. Digits are ASCII, so copying them one by one widens them correctly.
    const std::string id = std::to_string(BytesReadU32(message.data() + 4));
    const std::u16string path = folder + u"/" + std::u16string(id.begin(), id.end()) + u".m";
    const std::vector<uint8_t> image = MailFileBuild(fields);
    if (WFile::SaveFileW(path.c_str(), image.data(), static_cast<int32_t>(image.size()), true) != 0)
        LogMessage("Mail %s could not be saved; the previous file is kept\n", id.c_str());
}

bool ReadMailFile(std::u16string_view folder, std::u16string_view fileName, MailRecord& record)
{
    const std::u16string path = std::u16string(folder) + u"/" + std::u16string(fileName);
    const void* data = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(path.c_str(), &data, &length) != 0 || data == nullptr)
        return false;
    MailFileFields fields;
    // A negative length would become a huge size in the cast, so it counts as 0 and the parser
    // refuses it.
    const bool parsed =
        MailFileParse(std::span(static_cast<const uint8_t*>(data), static_cast<size_t>(std::max(length, 0))), fields);
    // The parsed fields own copies of their texts, so the buffer can go before the result is
    // looked at.
    WFile::FreeFile(data);
    if (!parsed)
    {
        LogMessage("Mail file refused: %s is shorter than its lengths\n", NetWideToUtf8(fileName).c_str());
        return false;
    }
    // Reads the leading digits only: "4711.m" gives 4711, and a name that starts with anything
    // else gives 0.
    uint32_t id = 0;
    for (const char16_t c : fileName)
    {
        if (c < u'0' || c > u'9')
            break;
        id = id * 10 + static_cast<uint32_t>(c - u'0');
    }
    // Nothing below can fail, which keeps the record unchanged on every refusal. mFlags is not
    // stored in the file and is left as it was.
    record.mId = id;
    record.mDate = fields.mDate;
    record.mSender = CutWide(NetUtf8ToWide(fields.mSender), MailRecord::kSenderChars);
    record.mSubject = CutWide(NetUtf8ToWide(fields.mSubject), MailRecord::kSubjectChars);
    record.mBody = CutWide(NetUtf8ToWide(fields.mBody), MailRecord::kBodyChars);
    record.mRead = fields.mRead;
    record.mAttachments = fields.mAttachments;
    if (gGameSettings && gGameSettings->mFilterLanguage)
        MaskDirtyWords(record.mBody);
    return true;
}

bool CompareMail(const MailRecord& newMail, const MailRecord& listed)
{
    // The date works as a plain number because the month lies above the day: 5 March is 0x0305, 28
    // February 0x021C. Two mails with the same date and read state compare true both ways, so this
    // is no strict ordering and must not be given to std::sort.
    return newMail.mDate >= listed.mDate && newMail.mRead <= listed.mRead;
}
