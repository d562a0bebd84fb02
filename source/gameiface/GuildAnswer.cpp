/*
 * Decodes the raw bytes of a guild answer into a GuildAnswer. ReadGuildAnswer takes the type at
 * offset 4, then checks the fixed header and the whole record area of that type before it reads
 * the first record. U32, U16 and FieldText do no bounds checks of their own and rely on that
 * order. A refused message yields no partial result.
 */
#include "source/gameiface/GuildAnswer.h"

#include "corvalib/Debug/WLog.h"
#include "source/sharedNetwork/NetText.h"

#include <cstring>
#include <string_view>

namespace
{
// Copied with memcpy because an offset in the message need not be aligned for the type. The bytes
// are taken in the machine's own order.
uint32_t U32(std::span<const uint8_t> bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

uint16_t U16(std::span<const uint8_t> bytes, size_t at)
{
    uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The UTF-8 text of a fixed field, ending at its first NUL or at the field's end.
std::u16string FieldText(std::span<const uint8_t> bytes, size_t at, size_t size)
{
    const auto* start = reinterpret_cast<const char*>(bytes.data() + at);
    const auto* end = static_cast<const char*>(std::memchr(start, 0, size));
    return NetUtf8ToWide(std::string_view(start, end != nullptr ? static_cast<size_t>(end - start) : size));
}

std::optional<GuildAnswer> Refuse(size_t length, const char* why)
{
    LogMessage("Guild answer refused (%zu bytes): %s\n", length, why);
    return std::nullopt;
}
} // namespace

std::optional<GuildAnswer> ReadGuildAnswer(std::span<const uint8_t> message)
{
    if (message.size() < 8)
        return Refuse(message.size(), "no type");
    GuildAnswer answer;
    answer.mType = U32(message, 4);
    if (answer.mType == kGuildInvited)
    {
        if (message.size() < kGuildInvitesAt)
            return Refuse(message.size(), "no invitation count");
        const uint64_t count = U32(message, 8);
        // The count is widened to 64 bits so that a huge one cannot wrap the product and pass. Two
        // invitations need 12 + 2 * 212 = 436 bytes; a longer message is accepted and its tail
        // ignored.
        if (kGuildInvitesAt + count * kGuildInviteSize > message.size())
            return Refuse(message.size(), "invitations past the end");
        for (uint64_t i = 0; i < count; ++i)
        {
            const size_t at = kGuildInvitesAt + static_cast<size_t>(i) * kGuildInviteSize;
            GuildInvite invite;
            invite.mGuildId = U32(message, at);
            invite.mLevel = U16(message, at + 4);
            invite.mFactionBit = U16(message, at + 6);
            // The two names fill the record exactly: 8 + 77 = 85 and 85 + 127 = 212. Changing one
            // size moves all that follows.
            invite.mNationName = FieldText(message, at + 8, 77);
            invite.mGuildName = FieldText(message, at + 85, 127);
            answer.mInvites.push_back(std::move(invite));
        }
    }
    else if (answer.mType == kGuildMember)
    {
        // Of the 144 header bytes only the nation id and the count are used here; the records
        // start after all of them.
        if (message.size() < kGuildMembersAt)
            return Refuse(message.size(), "no guild header");
        answer.mNationId = U32(message, 8);
        const uint64_t count = U32(message, 12);
        if (kGuildMembersAt + count * kGuildMemberSize > message.size())
            return Refuse(message.size(), "members past the end");
        for (uint64_t i = 0; i < count; ++i)
        {
            const size_t at = kGuildMembersAt + static_cast<size_t>(i) * kGuildMemberSize;
            GuildMember member;
            // The order of this array is the order in the message: seven 4-byte words at offsets 0
            // to 24, with the 16-bit fields following at 28.
            uint32_t* const words[] = {&member.mNationId, &member.mGold,     &member.mWood,  &member.mStone,
                                       &member.mFood,     &member.mLastSeen, &member.mNumber};
            for (size_t w = 0; w < std::size(words); ++w)
                *words[w] = U32(message, at + 4 * w);
            member.mFactionBit = U16(message, at + 28);
            member.mRank = U16(message, at + 30);
            member.mName = FieldText(message, at + 32, 80);
            answer.mMembers.push_back(std::move(member));
        }
    }
    // Types without records, unknown ones included, arrive here with just mType set and both lists
    // empty, so the caller must check the type.
    return answer;
}
