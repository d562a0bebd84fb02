/*
 * Turns the bodies of two tournament messages into checked structures, and holds the small rules
 * that place a player in the bracket and sort and price a card. Both readers fill a local value
 * and move it to the caller after the last check. The remaining functions work on their arguments
 * alone, so they can be called in any order.
 */
#include "source/gameiface/CTournamentMessages.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "source/sharedNetwork/NetPacketReader.h"

#include <cstring>

namespace tournament
{
namespace
{
// Inside a player entry.
constexpr int32_t kEntryFlagValue = 16;
constexpr int32_t kEntryNation = 20;
constexpr int32_t kEntryTeam = 28;
constexpr int32_t kEntryTier = 32;
constexpr int32_t kEntryPair = 36;
constexpr int32_t kEntryEliminated = 40;
constexpr int32_t kEntryArmyChosen = 44;
constexpr int32_t kEntryName = 48;
constexpr int32_t kArmyPairsAt = 12;
constexpr int32_t kPairBytes = 8;
constexpr int32_t kTroopsPerUnit = 25;
constexpr int32_t kCPBase = 5;

bool Refuse(uint32_t id, int32_t length, const char* why)
{
    LogMessage("Tournament dialog refused message %u (%d bytes): %s\n", id, length, why);
    return false;
}

// Takes no length, so the caller must have made sure that kEntryBytes bytes can be read at
// `entry`. The two flags are true for the value 1 alone; a 2 reads as false.
StatusPlayer ReadPlayer(const uint8_t* entry)
{
    StatusPlayer player;
    static_assert(sizeof(FlagData) == kEntryFlagValue + 2, "the flag words and value are a flag description");
    std::memcpy(&player.mFlag, entry, sizeof(FlagData));
    player.mNationUid = static_cast<int32_t>(BytesReadU32(entry + kEntryNation));
    player.mTeam = static_cast<int32_t>(BytesReadU32(entry + kEntryTeam));
    player.mTier = static_cast<int32_t>(BytesReadU32(entry + kEntryTier));
    player.mPair = static_cast<int32_t>(BytesReadU32(entry + kEntryPair));
    player.mEliminated = BytesReadU32(entry + kEntryEliminated) == 1;
    player.mArmyChosen = BytesReadU32(entry + kEntryArmyChosen) == 1;
    const char* const name = reinterpret_cast<const char*>(entry + kEntryName);
    // A name may fill its 80 bytes (128 - 48) without a terminator; the bound stops the scan at
    // the entry's end.
    player.mName.assign(name, strnlen(name, kEntryBytes - kEntryName));
    return player;
}
} // namespace

bool ReadStatus(const uint8_t* body, int32_t length, Status& out)
{
    NetPacketReader in(body, length, 4);
    Status status;
    status.mKind = in.ReadS32();
    status.mState = in.ReadS32();
    status.mUid = in.ReadU32();
    status.mSize = in.ReadS32();
    const int32_t count = in.ReadS32();
    if (!in.IsOk())
        return Refuse(1021, length, "shorter than its head");
    // Checked before the reserve below, so a false count cannot ask for a huge allocation. The
    // product is taken in 64 bits because a large count times 128 would overflow 32.
    if (count < 0 || !in.Has(static_cast<int64_t>(count) * kEntryBytes))
        return Refuse(1021, length, "player entries past the body");
    status.mPlayers.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        status.mPlayers.push_back(ReadPlayer(in.ReadBytes(kEntryBytes)));
    out = std::move(status);
    return true;
}

bool ReadArmyList(const uint8_t* body, int32_t length, int32_t cardCount, std::vector<ArmyPair>& out)
{
    NetPacketReader in(body, length, 8);
    const int32_t count = in.ReadS32();
    if (!in.IsOk())
        return Refuse(1023, length, "no pair count");
    if (count < 0 || count > kMaxArmyPairs)
        return Refuse(1023, length, "pair count out of range");
    const uint8_t* const pairs = in.ReadBytes(static_cast<int64_t>(count) * kPairBytes);
    if (pairs == nullptr)
        return Refuse(1023, length, "pairs past the body");
    static_assert(kArmyPairsAt == 12, "the pairs follow the id, a spare word and the count");
    std::vector<ArmyPair> list;
    for (int32_t i = 0; i < count; ++i)
    {
        const ArmyPair pair{static_cast<int32_t>(BytesReadU32(pairs + i * kPairBytes)),
                            static_cast<int32_t>(BytesReadU32(pairs + i * kPairBytes + 4))};
        // A bad pair costs only itself, so the list can come out shorter than the count in the
        // message.
        if (pair.mCardType < 0 || pair.mCardType >= cardCount || pair.mCopies < 0 || pair.mCopies > kMaxCopies)
        {
            LogMessage("Tournament army list: card %d x %d left out\n", pair.mCardType, pair.mCopies);
            continue;
        }
        list.push_back(pair);
    }
    out = std::move(list);
    return true;
}

// Each round halves the slot. Slot 5 with tier 0 gives (1, 2), (2, 1) and (3, 0); with tier 1 it
// gives the first two; tier 3 or a negative tier gives none.
std::vector<std::pair<int32_t, int32_t>> LaterPlaces(int32_t slot, int32_t tier)
{
    std::vector<std::pair<int32_t, int32_t>> places;
    if (tier <= kTierSecondRound && tier >= kTierWon)
        places.emplace_back(1, slot / 2);
    if (tier <= kTierFinal && tier >= kTierWon)
        places.emplace_back(2, slot / 4);
    if (tier == kTierWon)
        places.emplace_back(3, 0);
    return places;
}

int32_t BracketSpriteId(int32_t round, int32_t slot)
{
    if (round >= 3)
        return 'winr';
    // Packs four characters, counting from '1': round 1, slot 2 becomes 'b2p3'.
    return static_cast<int32_t>(uint32_t{'b'} << 24 | uint32_t('1' + round) << 16 | uint32_t{'p'} << 8 |
                                uint32_t('1' + slot));
}

int32_t CardCategory(uint32_t factions)
{
    // Must come before the loop, which would answer 0 for such a card because its lowest bit is
    // set too.
    if ((factions & kAllFactions) == kAllFactions)
        return kEveryFactionCategory;
    for (int32_t bit = 0; bit < 6; ++bit)
        if ((factions & (1u << bit)) != 0)
            return bit;
    return -1;
}

int32_t RowCP(int32_t cpCost, bool spell)
{
    if (spell)
        return cpCost + kCPBase;
    // A card without a cost would divide by zero: it shows the base alone.
    if (cpCost == 0)
        return kCPBase;
    // The division drops the remainder: cost 4 gives 6 troops, so 6 * 4 + 5 = 29.
    return cpCost * (kTroopsPerUnit / cpCost) + kCPBase;
}
} // namespace tournament
