#pragma once
// What the mail composer sends when the player presses Send. Main thread only.
#include "source/gameiface/MailFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct OutgoingMail
{
    std::u16string mRecipient;
    std::u16string mSubject;
    std::u16string mBody;
    MailAttachments mAttachments;
};

// The fields as they go out: an empty subject becomes "(No Subject)" and an empty body one blank
// (the fields then show those texts). None without a recipient.
std::optional<OutgoingMail> PrepareMail(std::u16string_view recipient, std::u16string_view subject,
                                        std::u16string_view body, const MailAttachments& attachments);
// The attachment block as the send request's nine little-endian words, byte for byte.
std::array<int32_t, 9> MailAttachmentWords(const MailAttachments& attachments);
// Hands the mail to the domain client; false (logged) when there is none.
bool SendOutgoingMail(const OutgoingMail& mail);
