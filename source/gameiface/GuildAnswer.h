#pragma once
// The domain server's guild answer (4039) as the guild dialog reads it: the answer type, and the
// pending invitations (type 1) or the guild's members (type 2). Records are read only within the
// message; names only within their fields. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t kGuildAnswer = 4039;
constexpr uint32_t kGuildNone = 0;
constexpr uint32_t kGuildInvited = 1;
constexpr uint32_t kGuildMember = 2;
constexpr uint32_t kGuildInvalid = 3;
constexpr size_t kGuildInvitesAt = 12;
constexpr size_t kGuildInviteSize = 212;
constexpr size_t kGuildMembersAt = 144;
constexpr size_t kGuildMemberSize = 112;
// Seconds since last seen below this count as online.
constexpr uint32_t kGuildOnlineSeconds = 60;

struct GuildInvite
{
    uint32_t mGuildId = 0;
    uint16_t mLevel = 0;
    uint16_t mFactionBit = 0;
    std::u16string mNationName; // 77 bytes at +8
    std::u16string mGuildName;  // 127 bytes at +85
};

struct GuildMember
{
    uint32_t mNationId = 0;
    uint32_t mGold = 0;
    uint32_t mWood = 0;
    uint32_t mStone = 0;
    uint32_t mFood = 0;
    uint32_t mLastSeen = 0; // seconds
    uint32_t mNumber = 0;   // shown in the row's 'rank' text
    uint16_t mFactionBit = 0;
    uint16_t mRank = 0;     // 0 member, 1 officer, 2 guild master
    std::u16string mName;   // 80 bytes at +32

    bool IsOnline() const { return mLastSeen < kGuildOnlineSeconds; }
};

struct GuildAnswer
{
    uint32_t mType = kGuildInvalid;
    uint32_t mNationId = 0; // type 2: the player's, as the server sent it
    std::vector<GuildInvite> mInvites;
    std::vector<GuildMember> mMembers;
};

// None (logged) for a message shorter than its type, or whose records run past its end.
std::optional<GuildAnswer> ReadGuildAnswer(std::span<const uint8_t> message);
