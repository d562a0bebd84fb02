/*
 * Keeps the detailed record of one battle current: ReadHead and BattlePlayer::ReadFixed decode the
 * fixed wire parts, and ApplyChange amends the result by sub-code. Players and seat marks are
 * separate lists joined only by mSeat; AddPlayer marks the seat taken, but the two removal methods
 * leave the mark alone. A pointer to a player holds only until players are added or removed,
 * because the vector may shift or move its elements.
 */
#include "source/sharedNetwork/BattleListing.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"

#include <algorithm>

void BattlePlayer::ReadFixed(const uint8_t* wire)
{
    // Words fill bytes 0 to 23, shorts 24 to 31 and single bytes 32 to 39. No length is passed, so
    // the caller must supply all kWireSize bytes.
    for (int i = 0; i < 6; ++i)
        mWords[i] = static_cast<int32_t>(BytesReadU32(wire + 4 * i));
    for (int i = 0; i < 4; ++i)
        mShorts[i] = static_cast<int16_t>(BytesReadU16(wire + 24 + 2 * i));
    mSeat = wire[32];
    mAfterSeat = wire[33];
    mHost = wire[34];
    mSpare = wire[35];
    mReady = wire[36];
    std::copy(wire + 37, wire + 40, mSpare3);
}

void BattleListing::ReadHead(const uint8_t* wire)
{
    for (int i = 0; i < 10; ++i)
        mHead.mWords[i] = static_cast<int32_t>(BytesReadU32(wire + 4 * i));
    mHead.mFlag = wire[40];
    mHead.mSecondFlag = wire[41];
    mHead.mOpen = wire[42];
}

bool BattleListing::AddPlayer(const BattlePlayer& player, int32_t seat)
{
    if (seat < 0 || seat >= GetSeatCount())
    {
        LogMessage("Battle listing: player refused, seat %d of %d\n", seat, GetSeatCount());
        return false;
    }
    // Occupancy is judged by the players' mSeat, not by the seat mark, so a seat marked taken with
    // nobody on it still accepts a player.
    if (FindPlayer(seat) != nullptr)
        return false;
    mSeats[static_cast<size_t>(seat)] = 0;
    mPlayers.push_back(player);
    // The seat argument overrides the one inside the copied record.
    mPlayers.back().mSeat = static_cast<uint8_t>(seat);
    return true;
}

std::vector<BattlePlayer>::iterator BattleListing::FindById(int32_t playerId)
{
    return std::find_if(mPlayers.begin(), mPlayers.end(), [&](const BattlePlayer& p) { return p.GetId() == playerId; });
}

void BattleListing::RemovePlayer(int32_t playerId)
{
    const auto found = FindById(playerId);
    if (found == mPlayers.end())
        return;
    mPlayers.erase(found);
    // Erasing keeps arrival order, so the front is the earliest arrival still listed.
    if (!mPlayers.empty())
        mPlayers.front().mHost = 1;
}

void BattleListing::RemovePlayerToList(int32_t playerId)
{
    const auto found = FindById(playerId);
    if (found != mPlayers.end())
        mPlayers.erase(found);
    // Noted even when no player had the id, and a repeated id is added again.
    mRemovedIds.push_back(playerId);
}

void BattleListing::SetSeatCount(int32_t count)
{
    // Without max, a negative count would turn into a huge size_t. Earlier marks are all replaced
    // by free ones, while the players stay listed.
    mSeats.assign(static_cast<size_t>(std::max(count, 0)), 1);
}

bool BattleListing::SetSeat(int32_t seat, bool free)
{
    if (seat < 0 || seat >= GetSeatCount())
    {
        LogMessage("Battle listing: seat %d of %d refused\n", seat, GetSeatCount());
        return false;
    }
    mSeats[static_cast<size_t>(seat)] = free ? 1 : 0;
    return true;
}

void BattleListing::AddSeat()
{
    mSeats.push_back(1);
}

void BattleListing::RemoveLastSeat()
{
    if (!mSeats.empty())
        mSeats.pop_back();
}

int32_t BattleListing::GetSeat(int32_t seat) const
{
    return seat >= 0 && seat < GetSeatCount() ? mSeats[static_cast<size_t>(seat)] : -1;
}

BattlePlayer* BattleListing::GetPlayer(int32_t index)
{
    return index >= 0 && index < GetPlayerCount() ? &mPlayers[static_cast<size_t>(index)] : nullptr;
}

const BattlePlayer* BattleListing::GetPlayer(int32_t index) const
{
    return index >= 0 && index < GetPlayerCount() ? &mPlayers[static_cast<size_t>(index)] : nullptr;
}

BattlePlayer* BattleListing::FindPlayer(int32_t seat)
{
    for (BattlePlayer& player : mPlayers)
        if (player.mSeat == seat)
            return &player;
    return nullptr;
}

BattlePlayer* BattleListing::FindPlayerById(int32_t playerId)
{
    const auto found = FindById(playerId);
    return found == mPlayers.end() ? nullptr : &*found;
}

uint8_t BattleListing::GetPlayerFlagA(int32_t playerId) const
{
    // Searches by itself because FindById is not const.
    for (const BattlePlayer& player : mPlayers)
        if (player.GetId() == playerId)
            return player.mHost;
    return 0;
}

uint8_t BattleListing::GetPlayerFlagB(int32_t playerId) const
{
    for (const BattlePlayer& player : mPlayers)
        if (player.GetId() == playerId)
            return player.mReady;
    return 1;
}

void BattleListing::ApplyChange(uint32_t subCode, int32_t key, int32_t value)
{
    // Looked up for each sub-code, although key may be a seat number or a head value; only the
    // player cases use the result.
    BattlePlayer* const player = FindPlayerById(key);
    switch (subCode)
    {
    case 2: if (player) player->mShorts[3] = static_cast<int16_t>(value); break;
    case 3: if (player) player->mWords[3] = value; break;
    case 4: if (player) player->mWords[4] = value; break;
    // Changes only the player's own seat number; the seat marks follow through sub-codes 11 and
    // 12.
    case 5: if (player) player->mSeat = static_cast<uint8_t>(value); break;
    case 7: if (player) player->mReady = 1; break;
    case 8: if (player) player->mReady = 0; break;
    case 9: if (player) player->mAfterSeat = static_cast<uint8_t>(value); break;
    case 10: if (player) player->mWords[1] = value; break;
    case 11: SetSeat(key, true); break;
    case 12: SetSeat(key, false); break;
    case 13: AddSeat(); break;
    case 14: RemoveLastSeat(); break;
    case 16:
        if (player)
        {
            // The seat must be freed first: RemovePlayer erases the element that player points to.
            SetSeat(player->mSeat, true);
            RemovePlayer(key);
        }
        break;
    // Here and in the next three cases the new head word arrives in key, and value is ignored.
    case 17: mHead.mWords[1] = key; break;
    case 18: mHead.mWords[2] = key; break;
    case 19: mHead.mWords[3] = key; break;
    case 20: mHead.mWords[7] = key; break;
    case 23: mHead.mSecondFlag = key == 1 ? 1 : 0; break;
    case 24: mHead.mOpen = 1; break;
    case 25: mHead.mOpen = 0; break;
    default: break;
    }
}
