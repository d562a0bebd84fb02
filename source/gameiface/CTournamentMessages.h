#pragma once
// The tournament dialog's readers of the battle finder server's tournament messages, and the
// bracket's rules, kept apart from the dialog so that the tests and fuzzers reach them without a
// screen. Every reader checks the message against its body first: a message whose fields or
// counted entries do not lie inside it is refused whole (false, logged) and `out` is left alone.

#include "source/frontend/FrontEndGlobals.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tournament
{
// Message 1021: a 24-byte head, then 128 bytes for each player. The same layout the finder client
// reads for its own flags.
constexpr int32_t kStatusHeadBytes = 24;
constexpr int32_t kEntryBytes = 128;
// The dialog keeps the head and the first entry of the last status.
constexpr int32_t kKeptStatusBytes = kStatusHeadBytes + kEntryBytes;
// The bracket shows at most this many characters of a name.
constexpr size_t kNameChars = 19;

// Tournament states of the status message.
constexpr int32_t kStateNone = 0;
constexpr int32_t kStateWaiting = 1;
constexpr int32_t kStateRunning = 2;
constexpr int32_t kStateDone = 3;

// Current tiers: how far a player got.
constexpr int32_t kTierFirstRound = 3;
constexpr int32_t kTierSecondRound = 2;
constexpr int32_t kTierFinal = 1;
constexpr int32_t kTierWon = 0;

struct StatusPlayer
{
    FlagData mFlag{};          // the four flag words and the 16-bit flag value
    int32_t mNationUid = 0;
    int32_t mTeam = 0;
    int32_t mTier = kTierFirstRound;
    int32_t mPair = 0;         // 1 to 4; another value places nobody
    bool mEliminated = false;
    bool mArmyChosen = false;
    std::string mName;         // narrow, as the entry holds it (never past the entry)
};

struct Status
{
    int32_t mKind = -1;        // 0 constructed, 1 sealed deck, 2 draft; -1 in no tournament
    int32_t mState = kStateNone;
    uint32_t mUid = 0xFFFFFFFF;
    int32_t mSize = 0;
    std::vector<StatusPlayer> mPlayers;
};

bool ReadStatus(const uint8_t* body, int32_t length, Status& out);

// Message 1023: id, a word not read, the number of pairs, then (card type, copies) pairs. More
// than kMaxArmyPairs pairs, or pairs past the body, refuse the message; a pair whose card type is
// not below `cardCount`, or whose copies are not 0 to kMaxCopies, is left out (logged).
constexpr int32_t kMaxArmyPairs = 999;
constexpr int32_t kMaxCopies = 999;
struct ArmyPair
{
    int32_t mCardType = 0;
    int32_t mCopies = 0;
};
bool ReadArmyList(const uint8_t* body, int32_t length, int32_t cardCount, std::vector<ArmyPair>& out);

// The bracket's places of a player from first-round slot `slot` (0 to 7) who reached `tier`: the
// (round, slot) pairs after the first round, round 3 being the winner's place.
std::vector<std::pair<int32_t, int32_t>> LaterPlaces(int32_t slot, int32_t tier);

// The sprite id of a bracket place: 'b1p1'..'b1p8', 'b2p1'..'b2p4', 'b3p1', 'b3p2'; round 3 is
// 'winr'.
int32_t BracketSpriteId(int32_t round, int32_t slot);

// The card categories of the army page: 0 to 5 by the lowest of the six faction bits, 6 for a
// card of every faction; -1 for a card with none of them.
constexpr uint32_t kAllFactions = 127;
constexpr int32_t kEveryFactionCategory = 6;
int32_t CardCategory(uint32_t factions);

// The CP the army page's row shows: a spell's cost + 5; a troop card's cost times the troops a
// unit holds (25 / cost) + 5, and 5 for a card without a cost.
int32_t RowCP(int32_t cpCost, bool spell);
} // namespace tournament
