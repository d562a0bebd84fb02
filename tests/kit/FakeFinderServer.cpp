/*
 * Answers battle finder requests from state held in memory: a vector of battles and a map of
 * nations in the tournament. OnRequest picks a branch by packet id, which reads or changes that
 * state and replies with a NetBody written field by field in wire order. Each seated player owns
 * one zero byte in its battle's seat list, so seats and players must change together. The player
 * count inside a battle's raw record is rewritten from the player list just before the record goes
 * out.
 */
#include "tests/kit/FakeFinderServer.h"

#include "source/sharedNetwork/CBattleFinderClient.h"
#include "tests/kit/NetBody.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kTournamentId = 9;
constexpr uint32_t kLocalHost = 0x0100007F; // 127.0.0.1, first octet in the low byte

// Reads a little-endian 16-bit value: bytes 02 01 give 0x0102. There is no bounds check, so at + 1
// must lie inside the record.
uint16_t RecordU16(const std::vector<uint8_t>& record, size_t at)
{
    return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}
} // namespace

// Linear search on the id in the record's first word. The pointer refers to an element of
// mBattles, so adding or erasing a battle makes it stale; use it before either happens.
FakeFinderServer::Battle* FakeFinderServer::Find(uint32_t battleId)
{
    for (Battle& battle : mBattles)
        if (FakeServiceServer::ReadU32(battle.mRecord, 0) == battleId)
            return &battle;
    return nullptr;
}

void FakeFinderServer::OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": ";
    switch (id)
    {
    case PACKET_ID_LOGOUT: Log(from + "logout"); break;
    case PACKET_ID_REQUEST_BATTLE_LIST: SendList(slot); break;
    case PACKET_ID_ADD_BATTLE_REQUEST: AddBattle(slot, account, body); break;
    case PACKET_ID_REQUEST_JOIN_BATTLE: Join(slot, account, body); break;
    case PACKET_ID_REQUEST_LEAVE_BATTLE: Leave(account, ReadU32(body, 4)); break;
    case PACKET_ID_BEGIN_BATTLE_REQUEST:
    {
        // The battle id follows the first word of the body, hence offset 4 here and in the other
        // battle requests.
        const uint32_t battleId = ReadU32(body, 4);
        const bool known = Find(battleId) != nullptr;
        Log(from + "begin battle " + std::to_string(battleId) + (known ? "" : ": no such battle"));
        // An unknown battle is still answered, with id 0 in place of the requested one.
        Send(slot, NetBody(PACKET_ID_BEGIN_BATTLE_COMMAND).U32(known ? battleId : 0).U32(kLocalHost));
        break;
    }
    case kFinderBattleDetailsRequest:
    {
        const uint32_t battleId = ReadU32(body, 4);
        // The details go out before the opponent is seated, so the first answer lists the battle
        // without it and the client then receives its arrival as a separate change.
        SendDetails(slot, battleId);
        Battle* const battle = Find(battleId);
        // The front player is the creator until that nation leaves. Requiring it to be the asker
        // keeps other nations' requests from seating the opponent, and the last test excludes a
        // battle the sparring nation has come to head itself.
        if (battle != nullptr && !battle->mPlayers.empty() && battle->mPlayers.front().mNationId == account.mNationId &&
            battle->mPlayers.front().mNationId != kSparringNationId)
            SeatSparringNation(slot, *battle);
        break;
    }
    case kFinderJoinTournament:
        Log(from + "joins the tournament");
        // False means joined with no army chosen yet. Joining again resets an earlier choice.
        mTournamentArmies[account.mNationId] = false;
        Send(slot, NetBody(kFinderTournamentJoined).U32(0));
        SendTournamentStatus(slot, account);
        SendArmyList(slot);
        break;
    case kFinderTournamentStatus:
        SendTournamentStatus(slot, account);
        break;
    case kFinderArmyList:
    {
        // An incoming army list id carries the faction choice, while the same id going out in
        // SendArmyList carries cards. Membership is tested with count because operator[] would
        // enrol the nation.
        const bool joined = mTournamentArmies.count(account.mNationId) > 0;
        Log(from + "faction " + std::to_string(ReadU32(body, 8)) + (joined ? " chosen" : " refused: not in the tournament"));
        Send(slot, NetBody(kFinderIgnored1024).U32(joined ? 0 : 1));
        // The choice is stored before the status is sent, so the nation's entry already shows its
        // army as chosen. A refused nation gets just the code 1.
        if (joined)
        {
            mTournamentArmies[account.mNationId] = true;
            SendTournamentStatus(slot, account);
        }
        break;
    }
    case kFinderLeaveTournament:
        Log(from + "leaves the tournament");
        mTournamentArmies.erase(account.mNationId);
        Send(slot, NetBody(kFinderLeftTournament).U32(0));
        break;
    case kFinderTournamentTimer:
        // Stage 1, five minutes in.
        Send(slot, NetBody(kFinderTournamentTimer).U32(0).U32(300).U32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF));
        break;
    case kFinderDetailChange:
        Log(from + "request " + std::to_string(id) + " noted");
        break;
    default: Log(from + "request " + std::to_string(id) + " (" + std::to_string(body.size()) + " bytes): not answered"); break;
    }
}

void FakeFinderServer::AddBattle(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": add battle ";
    // The copy below reads a whole record starting at byte 4, so a shorter body is refused with
    // battle id 0. Extra bytes after the record are ignored.
    if (body.size() < 4 + static_cast<size_t>(kBattleRecordSize))
    {
        Log(from + "refused: " + std::to_string(body.size()) + " bytes");
        Send(slot, NetBody(PACKET_ID_ADD_BATTLE_RESPONSE).U32(0).U16(0).U16(1));
        return;
    }
    Battle battle;
    battle.mRecord.assign(body.begin() + 4, body.begin() + 4 + kBattleRecordSize);
    // The server's own id replaces whatever the client put in the first word. Ids count upward and
    // are not reused when a battle is erased.
    const uint32_t battleId = mNextBattle++;
    std::memcpy(battle.mRecord.data(), &battleId, 4);
    // The client's word at +8 is the number of places wanted. Clamping turns 0 into 1 and 12 into
    // 8; the lower bound also guarantees that seat 0 exists for the creator.
    const uint16_t wanted = std::clamp<uint16_t>(RecordU16(battle.mRecord, 8), 1, 8);
    battle.mSeats.assign(wanted, 1);
    battle.mSeats[0] = 0;
    // The creator takes seat 0 as host on team 0, matching the seat byte cleared above.
    battle.mPlayers.push_back({account.mNationId, account.mNationName, 0, 1, 0,
                               static_cast<int16_t>(account.mFactionBit), static_cast<int16_t>(account.mLevel)});
    mBattles.push_back(std::move(battle));
    // Battle names may be passwords: only the id is logged.
    Log(from + std::to_string(battleId) + " for " + std::to_string(wanted) + " players");
    Send(slot, NetBody(PACKET_ID_ADD_BATTLE_RESPONSE).U32(battleId).U16(1).U16(0));
    // The response with the new id precedes the update that carries the record. For two wanted
    // places the update reports one free and one present.
    SendBattleUpdate(slot, mBattles.back());
}

// Recounts the battle into its stored record and sends it. The word at +8 held the wanted places
// when the battle was added; from the first update on it holds the free ones, so the total must be
// taken from mSeats.size().
void FakeFinderServer::SendBattleUpdate(int32_t slot, Battle& battle)
{
    const uint16_t present = static_cast<uint16_t>(battle.mPlayers.size());
    const auto free = static_cast<uint16_t>(std::count(battle.mSeats.begin(), battle.mSeats.end(), 1));
    std::memcpy(battle.mRecord.data() + 8, &free, 2);
    std::memcpy(battle.mRecord.data() + 10, &present, 2);
    Send(slot, NetBody(PACKET_ID_UPDATE_SINGLE_BATTLE).U16(0).U16(0).Bytes(battle.mRecord));
}

// Needs at least one player in the battle, since the team is worked out from the front one;
// OnRequest checks this. Repeated details requests are harmless because a second seating returns
// early.
void FakeFinderServer::SeatSparringNation(int32_t slot, Battle& battle)
{
    const auto seat = std::find(battle.mSeats.begin(), battle.mSeats.end(), 1);
    const bool seated = std::any_of(battle.mPlayers.begin(), battle.mPlayers.end(),
                                    [](const Player& p) { return p.mNationId == kSparringNationId; });
    if (seated || seat == battle.mSeats.end())
        return;
    *seat = 0;
    // War faction, level 3, on the team after the creator's.
    const Player sparring{kSparringNationId, kSparringNationName, static_cast<uint8_t>(seat - battle.mSeats.begin()), 0,
                          static_cast<int16_t>(battle.mPlayers.front().mTeam + 1), 8, 3};
    battle.mPlayers.push_back(sparring);
    Log(std::string(kSparringNationName) + " joins battle " + std::to_string(ReadU32(battle.mRecord, 0)));
    // The change names the battle and appends the player in the same layout as the details
    // listing, so both go through AddPlayer. The single-battle update follows with the new counts.
    NetBody change(kFinderDetailChange);
    change.U32(ReadU32(battle.mRecord, 0)).U32(15).U32(0);
    AddPlayer(change, sparring);
    Send(slot, change);
    SendBattleUpdate(slot, battle);
}

// Writes one player: 48 bytes of fixed fields, then the name.
void FakeFinderServer::AddPlayer(NetBody& body, const Player& player)
{
    // Words: -, -, nation, removable mark, latency, -; then faction, level, rating, team; the
    // place, a spare byte, host, no statistics, ready; the second text, then the nation's name.
    body.U32(0).U32(0).U32(player.mNationId).U32(1).U32(40).U32(0);
    body.U16(static_cast<uint16_t>(player.mFaction)).U16(static_cast<uint16_t>(player.mLevel)).U16(1500);
    body.U16(static_cast<uint16_t>(player.mTeam));
    // Five single bytes and three zeros make eight, which keeps the words that follow on a
    // four-byte boundary within the entry.
    body.U8(player.mSeat).U8(0).U8(player.mHost).U8(0).U8(1).Zeros(3);
    body.U32(0);
    // The length is written even for an empty name, so the reader knows that no text follows.
    body.U32(static_cast<uint32_t>(player.mName.size()));
    if (!player.mName.empty())
        body.Text(player.mName);
}

void FakeFinderServer::Join(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    // A join ends in one of three ways: the nation already sits there and is accepted with nothing
    // changed, the request is refused, or the lowest free seat is taken.
    const uint32_t battleId = ReadU32(body, 4);
    Battle* const battle = Find(battleId);
    // A nation already seated (its own battle) is let back in where it sits.
    if (battle != nullptr && std::any_of(battle->mPlayers.begin(), battle->mPlayers.end(),
                                         [&](const Player& p) { return p.mNationId == account.mNationId; }))
    {
        Send(slot, NetBody(PACKET_ID_JOIN_BATTLE_RESPONSE).U32(battleId).U16(1).U16(0));
        return;
    }
    // With no battle the iterator is just a placeholder. The test below checks the battle pointer
    // first, so the placeholder is not compared or dereferenced.
    const auto freeSeat = battle != nullptr ? std::find(battle->mSeats.begin(), battle->mSeats.end(), 1)
                                            : std::vector<uint8_t>::iterator();
    if (battle == nullptr || freeSeat == battle->mSeats.end())
    {
        Log("slot " + std::to_string(slot) + ": join " + std::to_string(battleId) + " refused");
        // The last word tells the refusals apart: 1 for an unknown battle, 2 for a full one.
        Send(slot, NetBody(PACKET_ID_JOIN_BATTLE_RESPONSE).U32(battleId).U16(0).U16(battle == nullptr ? 1 : 2));
        return;
    }
    *freeSeat = 0;
    const uint8_t seat = static_cast<uint8_t>(freeSeat - battle->mSeats.begin());
    // Team, faction and level are not given here and keep the defaults in Player: 0, 0 and 1.
    battle->mPlayers.push_back({account.mNationId, account.mNationName, seat, 0});
    Log("slot " + std::to_string(slot) + ": joins battle " + std::to_string(battleId) + " at seat " + std::to_string(seat));
    Send(slot, NetBody(PACKET_ID_JOIN_BATTLE_RESPONSE).U32(battleId).U16(1).U16(0));
}

// Gives the seat back and drops the player. An unknown battle or a nation not seated in it is
// ignored, and no reply is sent in either case.
void FakeFinderServer::Leave(const ServiceAccount& account, uint32_t battleId)
{
    Battle* const battle = Find(battleId);
    if (battle == nullptr)
        return;
    auto& players = battle->mPlayers;
    const auto player = std::find_if(players.begin(), players.end(),
                                     [&](const Player& p) { return p.mNationId == account.mNationId; });
    if (player == players.end())
        return;
    // The seat is freed first because erasing the player invalidates the iterator that holds its
    // number.
    battle->mSeats[player->mSeat] = 1;
    players.erase(player);
    // A battle is removed with its last player, the sparring nation counting as one. Subtracting
    // the vector's data pointer turns the battle pointer into an index for erase.
    if (players.empty())
        mBattles.erase(mBattles.begin() + (battle - mBattles.data()));
}

// Sends the number of battles followed by that many whole records; with no battles just the header
// goes out.
void FakeFinderServer::SendList(int32_t slot)
{
    NetBody list(PACKET_ID_BATTLE_LIST_UPDATE);
    list.U32(static_cast<uint32_t>(mBattles.size())).U16(0);
    for (Battle& battle : mBattles)
    {
        // Players present at +10.
        const uint16_t present = static_cast<uint16_t>(battle.mPlayers.size());
        std::memcpy(battle.mRecord.data() + 10, &present, 2);
        list.Bytes(battle.mRecord);
    }
    Send(slot, list);
}

void FakeFinderServer::SendDetails(int32_t slot, uint32_t battleId)
{
    const Battle* const battle = Find(battleId);
    if (battle == nullptr)
    {
        // A zero first word says that no battle follows; a found battle starts with 1.
        Send(slot, NetBody(kFinderBattleDetails).U32(0));
        return;
    }
    NetBody details(kFinderBattleDetails);
    details.U32(1).Zeros(2);
    // The head: id, flags (the battle type), territory, CP, four spare words, no tournament.
    details.U32(battleId).U32(RecordU16(battle->mRecord, 14)).U32(0).U32(RecordU16(battle->mRecord, 12)).Zeros(16);
    // Not begun.
    details.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U8(0).U8(0).U8(0).U8(0);
    // The name may be a password: the listing carries the battle's text only.
    const std::string text(reinterpret_cast<const char*>(battle->mRecord.data() + 148));
    details.U32(0).U32(static_cast<uint32_t>(text.size()));
    if (!text.empty())
        details.Text(text);
    // The seat count precedes one byte per seat, and the player count precedes the entries, so the
    // reader can walk both variable parts.
    details.U32(static_cast<uint32_t>(battle->mSeats.size())).Bytes(battle->mSeats);
    details.U32(static_cast<uint32_t>(battle->mPlayers.size()));
    for (const Player& player : battle->mPlayers)
        AddPlayer(details, player);
    details.U32(0).U32(0);
    Send(slot, details);
}

// The parts add up to the 128-byte entry: 20 + 4 + 4 + 4 before the round, four words after it,
// then 79 + 1 for the name.
void FakeFinderServer::AddTournamentEntry(NetBody& body, uint32_t nationId, const std::string& name, bool armyChosen)
{
    // The flag and its value (18 bytes, zero: the first flag in black), two spare bytes.
    body.Zeros(20).U32(nationId).Zeros(4).U32(0);
    // First round, pair 1, not eliminated.
    body.U32(3).U32(1).U32(0).U32(armyChosen ? 1 : 0);
    body.Field(name, 79).Zeros(1);
}

void FakeFinderServer::SendTournamentStatus(int32_t slot, const ServiceAccount& account)
{
    const auto joined = mTournamentArmies.find(account.mNationId);
    // 0 open to join, 2 running: Sparring Nation waits in it, so a nation that joins fills it and
    // it starts at once. Its army is chosen on the army page, which running statuses leave alone;
    // a waiting status would take the player off that page.
    const uint32_t state = joined == mTournamentArmies.end() ? 0 : 2;
    NetBody status(kFinderTournamentStatus);
    // The last word is the number of entries that follow and must match the block below: 0 for a
    // nation outside the tournament, otherwise 2.
    status.U32(0).U32(state).U32(kTournamentId).U32(8).U32(state == 0 ? 0 : 2);
    if (state != 0)
    {
        AddTournamentEntry(status, account.mNationId, account.mNationName, joined->second);
        // The opponent's army is always marked as chosen, so the asking nation's own choice is the
        // one still open.
        AddTournamentEntry(status, kSparringNationId, kSparringNationName, true);
    }
    Send(slot, status);
}

void FakeFinderServer::SendArmyList(int32_t slot)
{
    // The demo nation's cards: type and copies.
    constexpr std::pair<uint32_t, uint32_t> kCards[] = {{1, 4}, {2, 2}, {5, 3}};
    NetBody list(kFinderArmyList);
    // The count comes from the array itself, so a card added to kCards is announced without
    // another edit.
    list.U32(0).U32(static_cast<uint32_t>(std::size(kCards)));
    for (const auto& [type, copies] : kCards)
        list.U32(type).U32(copies);
    Send(slot, list);
}
