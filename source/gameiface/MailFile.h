#pragma once
// The mail cache: one small binary file per received mail, "<mail id>.m" in the account's and
// nation's folder under the per-user data folder. Layout, little-endian, no alignment:
//   date word u32, sender length u8, sender, subject length u8, subject, body length u16, body,
//   read flag u8, MailAttachments (36 bytes)
// Texts are UTF-8 without terminators. A file that ends right after the body is an older layout
// (read, no attachments); one with fewer than 36 bytes after the read flag has no attachments.
// Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr uint32_t kMailMessage = 4026;
constexpr size_t kMailMessageHeader = 52;       // id, mail id, date, flags, attachments
constexpr size_t kMailSenderMaxBytes = 255;
constexpr size_t kMailSubjectMaxBytes = 255;
constexpr size_t kMailBodyMaxBytes = 65535;

// What a mail carries besides its text; all zero for none. The same 36 bytes in message 4026,
// the cache file and the send request.
struct MailAttachments
{
    int32_t mGold = 0;
    int32_t mWood = 0;
    int32_t mStone = 0;
    int32_t mFood = 0;
    int32_t mReserved = 0;
    int32_t mCardType1 = 0;
    int16_t mCardCount1 = 0;
    int16_t mPad1 = 0;
    int32_t mCardType2 = 0;
    int16_t mCardCount2 = 0;
    int16_t mPad2 = 0;

    bool IsEmpty() const;
    bool operator==(const MailAttachments&) const = default;
};
static_assert(sizeof(MailAttachments) == 36);

// One listed mail.
struct MailRecord
{
    static constexpr size_t kSenderChars = 20;
    static constexpr size_t kSubjectChars = 63;
    static constexpr size_t kBodyChars = 1024;

    uint32_t mId = 0;
    std::u16string mSender;       // at most kSenderChars
    std::u16string mSubject;      // at most kSubjectChars
    uint32_t mDate = 0;           // byte 0 the day, byte 1 the month
    uint32_t mFlags = 0;
    MailAttachments mAttachments;
    uint8_t mRead = 0;
    std::u16string mBody;         // at most kBodyChars
};

// The fields of a mail as the cache stores them.
struct MailFileFields
{
    uint32_t mDate = 0;
    std::string mSender;  // UTF-8
    std::string mSubject;
    std::string mBody;
    uint8_t mRead = 0;
    MailAttachments mAttachments;
};

// The file image. Texts too long for their length fields are cut to a whole UTF-8 prefix that fits.
std::vector<uint8_t> MailFileBuild(const MailFileFields& fields);
// False (nothing filled) for a file shorter than its lengths say.
bool MailFileParse(std::span<const uint8_t> bytes, MailFileFields& outFields);

// The cache folder of the current account and nation; empty (logged once) without a nation or
// when a name cannot name a folder.
std::u16string MailCacheFolder();
// The installation's mails of the account and nation, "saved/<account>/<nation>" under the
// working folder; empty without a nation or when a name cannot name a folder.
std::u16string SavedMailFolder();
// Saves a received mail message (4026, its id first) to the cache, replacing a file of the same
// mail. Skipped for an alert (flag bit 0) unless forced, without a nation, and for a message too
// short for its header or whose texts run past it (logged).
void SaveMailFile(std::span<const uint8_t> message, bool read, bool force);
// Fills the record from "<folder>/<file name>"; the id is the file name's number. False, the
// record unchanged, for a file that cannot be loaded or is refused (logged).
bool ReadMailFile(std::u16string_view folder, std::u16string_view fileName, MailRecord& record);
// True when the new mail goes before the listed one: not older, and not more read.
bool CompareMail(const MailRecord& newMail, const MailRecord& listed);
