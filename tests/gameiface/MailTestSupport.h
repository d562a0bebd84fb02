#pragma once
// Mail messages as the domain server sends them, for the mail cache and mailbox tests.

#include "source/gameiface/MailFile.h"
#include "tests/kit/NetBody.h"

#include <cstdint>
#include <string>
#include <vector>

// A received mail (4026): id, date word, flags, the attachment block, then the three texts.
inline std::vector<uint8_t> MailMessage(uint32_t id, uint32_t date, uint32_t flags, const MailAttachments& block,
                                        const std::string& sender, const std::string& subject, const std::string& body)
{
    NetBody message(kMailMessage);
    message.U32(id).U32(date).U32(flags);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&block);
    for (size_t i = 0; i < sizeof(block); ++i)
        message.U8(bytes[i]);
    return message.Text(sender).Text(subject).Text(body).Get();
}
