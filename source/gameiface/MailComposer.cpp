/*
 * Turns the composer's fields into a mail and hands it to the domain client. PrepareMail refuses a
 * mail without a recipient and fills in empty texts; SendOutgoingMail flattens the attachments
 * with MailAttachmentWords and makes the request.
 */
#include "source/gameiface/MailComposer.h"

#include "corvalib/Debug/WLog.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include <algorithm>

namespace
{
int32_t PackedWord(int16_t low, int16_t high)
{
    // Going through uint16_t stops sign extension: a low half of -1 would otherwise overwrite the
    // high half. Low 3 and high 1 give 0x00010003.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
} // namespace

std::optional<OutgoingMail> PrepareMail(std::u16string_view recipient, std::u16string_view subject,
                                        std::u16string_view body, const MailAttachments& attachments)
{
    if (recipient.empty())
        return std::nullopt;
    OutgoingMail mail;
    mail.mRecipient = recipient;
    mail.mSubject = subject.empty() ? std::u16string(u"(No Subject)") : std::u16string(subject);
    mail.mBody = body.empty() ? std::u16string(u" ") : std::u16string(body);
    mail.mAttachments = attachments;
    return mail;
}

std::array<int32_t, 9> MailAttachmentWords(const MailAttachments& a)
{
    // The order must follow the fields of MailAttachments; each 16-bit count shares a word with
    // the padding after it.
    return {a.mGold,      a.mWood,
            a.mStone,     a.mFood,
            a.mReserved,  a.mCardType1,
            PackedWord(a.mCardCount1, a.mPad1), a.mCardType2,
            PackedWord(a.mCardCount2, a.mPad2)};
}

bool SendOutgoingMail(const OutgoingMail& mail)
{
    if (gCDomainNetIO == nullptr)
    {
        LogMessage("Mail not sent: no domain connection\n");
        return false;
    }
    const std::array<int32_t, 9> words = MailAttachmentWords(mail.mAttachments);
    int32_t raw[9];
    std::copy(words.begin(), words.end(), raw);
    gCDomainNetIO->SendEmail(mail.mRecipient, mail.mSubject, mail.mBody, raw);
    // True means the mail was handed over, not that the server accepted it.
    return true;
}
