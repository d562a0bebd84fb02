#pragma once
// The detailed record of one battle (battle finder message 1017) and its players, as the battle
// finder dialog shows and the lobby's detail changes (message 1018) amend it. Values, copied
// whole. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

// The fixed head of a listing: 44 bytes on the wire, the last one not read.
struct BattleListingHead
{
    int32_t mWords[10] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1}; // [1] flags, [2] territory, [3] CP
    uint8_t mFlag = 0;
    uint8_t mSecondFlag = 0;
    uint8_t mOpen = 0;
};

// One player of a listing: 40 bytes on the wire, then its two counted names.
struct BattlePlayer
{
    static constexpr int32_t kWireSize = 40;
    static constexpr size_t kNameKeep = 124;       // bytes of the narrow name kept
    static constexpr size_t kSecondNameKeep = 76;  // UTF-8 bytes of the wide name kept

    int32_t mWords[6] = {};   // [2] the player id; [1], [3], [4] set by detail changes
    int16_t mShorts[4] = {};  // [3] set by a detail change
    uint8_t mSeat = 0;
    uint8_t mAfterSeat = 0;
    uint8_t mHost = 0;
    uint8_t mSpare = 0;
    uint8_t mReady = 0;
    uint8_t mSpare3[3] = {};
    std::string mName;          // UTF-8
    std::u16string mSecondName;

    int32_t GetId() const { return mWords[2]; }
    // The 40 fixed bytes (wire layout).
    void ReadFixed(const uint8_t* wire);
};

class BattleListing
{
public:
    BattleListing() = default;

    BattleListingHead& GetHead() { return mHead; }
    const BattleListingHead& GetHead() const { return mHead; }
    // The head as received (44 bytes).
    void ReadHead(const uint8_t* wire);

    std::u16string mName;
    std::u16string mText;
    std::string mNarrow; // empty; kept for the dialog
    int32_t mValue = 0;
    std::vector<int32_t> mValues;

    // Appends the player at the seat and marks the seat taken. False (nothing changed, logged)
    // when the seat is not below the seat count or a player already holds it.
    bool AddPlayer(const BattlePlayer& player, int32_t seat);
    // Removes the first player with the id; the new first player becomes the host.
    void RemovePlayer(int32_t playerId);
    // Removes the first player with the id (no host change) and notes the id as removed.
    void RemovePlayerToList(int32_t playerId);

    // n free seats (a negative n gives none).
    void SetSeatCount(int32_t count);
    // False (logged) for a seat not below the seat count.
    bool SetSeat(int32_t seat, bool free);
    void AddSeat();
    void RemoveLastSeat();
    int32_t GetSeatCount() const { return static_cast<int32_t>(mSeats.size()); }
    // 1 free, 0 taken; -1 outside the seats.
    int32_t GetSeat(int32_t seat) const;

    int32_t GetPlayerCount() const { return static_cast<int32_t>(mPlayers.size()); }
    // By position; null out of range.
    BattlePlayer* GetPlayer(int32_t index);
    const BattlePlayer* GetPlayer(int32_t index) const;
    // The player holding the seat, or null.
    BattlePlayer* FindPlayer(int32_t seat);
    // The player with the id, or null.
    BattlePlayer* FindPlayerById(int32_t playerId);
    // The host byte of the player with the id (0 when none) and the ready byte (1 when none).
    uint8_t GetPlayerFlagA(int32_t playerId) const;
    uint8_t GetPlayerFlagB(int32_t playerId) const;
    const std::vector<int32_t>& GetRemovedIds() const { return mRemovedIds; }

    // One detail change of the lobby (message 1018) that carries a key and a value: the player
    // with id `key` gets `value` in the field the sub-code names, or the seat `key` is freed or
    // taken, or a head field becomes `key`. A player id not in the listing or a seat outside it
    // changes nothing; unknown sub-codes are ignored.
    void ApplyChange(uint32_t subCode, int32_t key, int32_t value);

private:
    std::vector<BattlePlayer>::iterator FindById(int32_t playerId);

    BattleListingHead mHead;
    std::vector<BattlePlayer> mPlayers; // in arrival order
    std::vector<uint8_t> mSeats;        // one a seat: 1 free, 0 taken
    std::vector<int32_t> mRemovedIds;
};
