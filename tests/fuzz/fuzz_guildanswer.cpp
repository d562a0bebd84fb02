// The domain server's guild answer: any bytes after the message id. An answer that is read keeps
// every name inside its field.

#include "source/gameiface/GuildAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> message(4 + size);
    const uint32_t id = kGuildAnswer;
    std::memcpy(message.data(), &id, sizeof id);
    if (size > 0)
        std::memcpy(message.data() + 4, data, size);
    const std::optional<GuildAnswer> answer = ReadGuildAnswer(message);
    if (!answer)
        return 0;
    for (const GuildMember& member : answer->mMembers)
        if (member.mName.size() > 80)
            __builtin_trap();
    for (const GuildInvite& invite : answer->mInvites)
        if (invite.mNationName.size() > 77 || invite.mGuildName.size() > 127)
            __builtin_trap();
    if (kGuildMembersAt + answer->mMembers.size() * kGuildMemberSize > message.size() && !answer->mMembers.empty())
        __builtin_trap();
    return 0;
}
