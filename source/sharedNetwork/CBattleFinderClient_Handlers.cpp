/*
 * Decodes the battle finder server's packets and turns them into client state and dialog calls.
 * HandlePacket reads the id and passes the body to one handler, which checks the lengths and
 * counts it relies on before it acts. Battle details are first built as a separate listing, so a
 * refused packet leaves the shown one alone. The tournament handlers share mWaiting, mFinished,
 * mAutoJoin and mCountdown: a status packet sets the flags, and the battle list and timer handlers
 * act on them. A call into a dialog may close it and clear its global pointer, so the pointer is
 * tested again before later use.
 */
#include "source/sharedNetwork/CBattleFinderClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "source/sharedNetwork/BattleListing.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetPacketReader.h"
#include "source/sharedNetwork/NetText.h"

#include <cstdio>

namespace
{
// Id and count take 8 bytes, and 2 more are skipped before the first record.
constexpr int32_t kListRecordsAt = 10;
constexpr int32_t kDetailHeadAt = 10;
constexpr int32_t kDetailHeadSize = 44;
// Six 32-bit words come first: id, tournament, mode, request value, a skipped word and the entry
// count.
constexpr int32_t kStatusEntriesAt = 24;
constexpr int32_t kStatusEntrySize = 128;

// Returns false so that a parser can log and fail in one statement; the void handlers ignore the
// result. Handlers that hold just a reader pass its offset as the length.
bool Refuse(uint32_t id, int32_t length, const char* why)
{
    LogMessage("Battle finder refused packet %u (%d bytes): %s\n", id, length, why);
    return false;
}

// A counted text as 1017 and 1018 carry it: a u32 length and, when above 0, that many bytes and
// a NUL. At most `keep` bytes are kept, cut on a character boundary.
bool ReadCountedText(NetPacketReader& in, size_t keep, std::string& out)
{
    const uint32_t length = in.ReadU32();
    out.clear();
    // A zero length has no NUL behind it, so just the 4 length bytes are used up. A length of 5
    // takes 4 + 5 + 1 = 10 bytes.
    if (!in.IsOk() || length == 0)
        return in.IsOk();
    // The sum is made in 64 bits: in 32 bits a length of 0xFFFFFFFF plus 1 would wrap to 0 and ask
    // for no bytes at all.
    const uint8_t* const bytes = in.ReadBytes(static_cast<int64_t>(length) + 1);
    if (bytes == nullptr)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes), length);
    // The text stops at its first NUL even if the length says more: six bytes holding abc, a NUL
    // and de give abc. With no NUL, find returns npos and the minimum falls back to the full size.
    out = NetCutUtf8(text.substr(0, std::min(text.find('\0'), text.size())), keep);
    return true;
}

// One player as 1017 and 1018 sub-code 15 carry it: 40 fixed bytes and two counted names.
bool ReadPlayer(NetPacketReader& in, BattlePlayer& out)
{
    // On failure the player may be partly filled, so callers must drop it. The first name stays
    // UTF-8, while the second is converted to wide text.
    const uint8_t* const fixed = in.ReadBytes(BattlePlayer::kWireSize);
    if (fixed == nullptr)
        return false;
    out.ReadFixed(fixed);
    std::string second;
    if (!ReadCountedText(in, BattlePlayer::kNameKeep, out.mName) ||
        !ReadCountedText(in, BattlePlayer::kSecondNameKeep, second))
        return false;
    out.mSecondName = NetUtf8ToWide(second);
    return true;
}
} // namespace

// The body is read strictly in order: battle word, 2 skipped bytes, a 44-byte head, name, text,
// seats, players, values and removed ids. Each count is checked against the remaining bytes before
// its loop starts, so a huge count cannot drive a long loop. Bytes after the last list are
// ignored.
bool ParseBattleDetails(const uint8_t* body, int32_t length, BattleListing& out)
{
    NetPacketReader in(body, length, 4);
    const int32_t present = in.ReadS32();
    if (!in.IsOk())
        return Refuse(kFinderBattleDetails, length, "no battle word");
    // Everything goes into this local listing, and `out` is assigned just before a true return;
    // that keeps the caller's listing unchanged on a refusal.
    BattleListing listing;
    if (present <= 0)
    {
        out = listing;
        return true;
    }
    in.Skip(kDetailHeadAt - 8);
    const uint8_t* const head = in.ReadBytes(kDetailHeadSize);
    if (head == nullptr)
        return Refuse(kFinderBattleDetails, length, "head past the body");
    listing.ReadHead(head);
    std::string name;
    std::string text;
    // No text in the body can be longer than the body, so passing its length as the limit means
    // nothing is cut here.
    if (!ReadCountedText(in, static_cast<size_t>(length), name) || !ReadCountedText(in, static_cast<size_t>(length), text))
        return Refuse(kFinderBattleDetails, length, "name or text past the body");
    listing.mName = NetUtf8ToWide(name);
    listing.mText = NetUtf8ToWide(text);

    const uint32_t seats = in.ReadU32();
    const uint8_t* const seatBytes = in.ReadBytes(seats);
    if (seatBytes == nullptr)
        return Refuse(kFinderBattleDetails, length, "seats past the body");
    // The seat bytes were found inside the body, so the count fits an int32_t. One byte stands for
    // one seat, and anything but 0 sets it.
    listing.SetSeatCount(static_cast<int32_t>(seats));
    for (uint32_t i = 0; i < seats; ++i)
        listing.SetSeat(static_cast<int32_t>(i), seatBytes[i] != 0);

    const uint32_t players = in.ReadU32();
    // Each player takes at least its fixed part and two length words.
    if (!in.Has(static_cast<int64_t>(players) * (BattlePlayer::kWireSize + 8)))
        return Refuse(kFinderBattleDetails, length, "players past the body");
    for (uint32_t i = 0; i < players; ++i)
    {
        BattlePlayer player;
        if (!ReadPlayer(in, player))
            return Refuse(kFinderBattleDetails, length, "a player past the body");
        listing.AddPlayer(player, player.mSeat);
    }

    const uint32_t values = in.ReadU32();
    // Widening before the multiplication matters: 0x40000000 values times 4 would wrap to 0 in 32
    // bits and pass as an empty list.
    const uint8_t* const valueBytes = in.ReadBytes(static_cast<int64_t>(values) * 4);
    if (valueBytes == nullptr)
        return Refuse(kFinderBattleDetails, length, "values past the body");
    for (uint32_t i = 0; i < values; ++i)
        listing.mValues.push_back(static_cast<int32_t>(BytesReadU32(valueBytes + 4 * i)));

    const uint32_t removed = in.ReadU32();
    const uint8_t* const removedBytes = in.ReadBytes(static_cast<int64_t>(removed) * 4);
    if (removedBytes == nullptr)
        return Refuse(kFinderBattleDetails, length, "removed players past the body");
    // The ids are applied last, once the players of this packet have been added.
    for (uint32_t i = 0; i < removed; ++i)
        listing.RemovePlayerToList(static_cast<int32_t>(BytesReadU32(removedBytes + 4 * i)));
    out = std::move(listing);
    return true;
}

// Entry point for received packets. A handler may call into a dialog that deletes this client, so
// no member is used after the switch.
void CBattleFinderClient::HandlePacket(const uint8_t* body, int32_t length)
{
    // The id alone needs 4 bytes, so a shorter body cannot even be routed.
    if (body == nullptr || length < 4)
    {
        LogMessage("Battle finder refused a packet of %d bytes\n", length);
        return;
    }
    const uint32_t id = BytesReadU32(body);
    // Recorded before the dispatch, so refused and unknown packets count too.
    mLastId = id;
    // The reader starts behind the id. Handlers that index the body by offset take the raw pointer
    // and length and make their own reader.
    NetPacketReader in(body, length, 4);
    switch (id)
    {
    case PACKET_ID_PING: AnswerPing(); break;
    case PACKET_ID_PONG: HandlePong(); break;
    // The login answer arrives under the same id as the request.
    case PACKET_ID_LOGIN_REQUEST: HandleLoginReply(in); break;
    case PACKET_ID_BATTLE_LIST_UPDATE: HandleBattleList(body, length); break;
    case PACKET_ID_ADD_BATTLE_RESPONSE: HandleCreationReply(in); break;
    case PACKET_ID_JOIN_BATTLE_RESPONSE: HandleJoinReply(in); break;
    case PACKET_ID_UPDATE_SINGLE_BATTLE: HandleBattleUpdate(body, length); break;
    case PACKET_ID_BEGIN_BATTLE_COMMAND: HandleBeginBattle(in); break;
    case PACKET_ID_LATENCY_UPDATE: HandleLatency(in); break;
    case kFinderBattleDetails: HandleDetails(body, length); break;
    case kFinderDetailChange: HandleDetailChange(body, length); break;
    case kFinderTournamentJoined:
    {
        const uint32_t result = in.ReadU32();
        // Only a result of 0 sets the mark; another value changes nothing and is not logged.
        if (!in.IsOk())
            Refuse(id, length, "too short");
        else if (result == 0 && gDomainTournamentMark != nullptr)
            gDomainTournamentMark->SetInTournament(true);
        break;
    }
    case kFinderTournamentStatus: HandleTournamentStatus(body, length); break;
    // Listed so that these ids do not reach LogUnknownPacket.
    case kFinderIgnored1022:
    case kFinderIgnored1024: break;
    case kFinderArmyList: HandleArmyList(); break;
    case kFinderLeftTournament: HandleLeftTournament(in); break;
    case kFinderTournamentStarting:
    case kFinderTournamentReady: HandleTournamentMessage(id, in); break;
    case kFinderTournamentTimer: HandleTournamentTimer(in); break;
    default: LogUnknownPacket(id); break;
    }
}

// The pong completes the login: an accepted login sends a ping, and its pong moves the state to
// logged in. It sets that state even when no measurement is running, and then stops.
void CBattleFinderClient::HandlePong()
{
    SetState(kNetStateLoggedIn);
    if (mPingOutstanding == 0)
        return;
    // The timer grows by one dt per Update, so the result comes in frame steps: at 60 updates a
    // second, about 16.7 ms each. 0.25 seconds become 250.
    mLatency = mLatencyTimer * 1000.0;
    // Clearing the flag lets the interval clock in Update run towards the next ping.
    mPingOutstanding = 0;
    if (gBattleFinderDialog != nullptr && gBattleFinderDialog->GetJoinedBattleId() != 0)
        SendLatency(gBattleFinderDialog->GetJoinedBattleId());
}

void CBattleFinderClient::HandleLoginReply(NetPacketReader& in)
{
    const uint32_t code = in.ReadU32();
    if (!in.IsOk())
    {
        Refuse(PACKET_ID_LOGIN_REQUEST, in.GetOffset(), "too short");
        return;
    }
    // Code 0 does not change the state yet; HandlePong does that when this ping is answered. Codes
    // 1 and 2 map crosswise to kNetStateRefused2 and kNetStateRefused1, and other codes leave the
    // state alone.
    if (code == 0)
    {
        LogMessage("Login Accepted (BattleFinder)\n");
        SendInt(PACKET_ID_PING);
    }
    else if (code == 1)
        SetState(kNetStateRefused2);
    else if (code == 2)
        SetState(kNetStateRefused1);
}

void CBattleFinderClient::HandleBattleList(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const int32_t count = in.ReadS32();
    // A negative count is refused before it can make the size product negative and pass the check.
    // Two records need 10 + 2 * 404 = 818 bytes.
    if (!in.IsOk() || count < 0 || !in.Skip(kListRecordsAt - 8) ||
        !in.Has(static_cast<int64_t>(count) * kBattleRecordSize))
    {
        Refuse(PACKET_ID_BATTLE_LIST_UPDATE, length, "records past the body");
        return;
    }
    LogMessage("Battle Info Update: ct=%d\n", count);
    if (gBattleFinderDialog == nullptr)
        return;
    int32_t tournamentBattle = 0;
    bool haveTournamentBattle = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* const record = body + kListRecordsAt + i * kBattleRecordSize;
        // The dialog may close itself from an update: look again before each call.
        if (gBattleFinderDialog == nullptr)
            return;
        gBattleFinderDialog->UpdateBattleEntry(record);
        // Offset 14 is the battle type, the field AddBattle fills from its type argument. Type 4
        // marks the tournament battle here; if several records have it, the last one wins.
        if (BytesReadU16(record + 14) == 4)
        {
            tournamentBattle = static_cast<int32_t>(BytesReadU32(record));
            haveTournamentBattle = true;
        }
    }
    if (gBattleFinderDialog == nullptr)
        return;
    // The list is filled once, after all records are in, not once per record.
    gBattleFinderDialog->SetListReceived();
    gBattleFinderDialog->FillBattleList();
    const bool inTournament = gDomainTournamentMark != nullptr && gDomainTournamentMark->IsInTournament();
    // mAutoJoin comes from the player's own entry in the status packet or from SetArmyChosen. The
    // battle is selected before JoinSelectedBattle, which takes no battle id.
    if (haveTournamentBattle && mAutoJoin != 0)
    {
        gBattleFinderDialog->SetSelectedBattleId(tournamentBattle);
        gBattleFinderDialog->JoinSelectedBattle(10);
    }
    else if (inTournament && !haveTournamentBattle && mFinished == 0 && mWaiting != 0 && gNetMessageBox != nullptr)
    {
        // Shown only when the player is in a tournament in mode 2, has not finished, and the list
        // holds no type 4 battle to join.
        gNetMessageBox->Show("$BattleFinder.Tournaments.Battle Not Ready", "$BattleFinder.Tournaments.Opponent Not Done",
                             CTextParamList{}, "$Common.OK", 900);
    }
}

// The reply holds the battle id at +4, a 16-bit success word at +8 and a 16-bit reason at +10, 12
// bytes in all. One IsOk test after the three reads covers them together.
void CBattleFinderClient::HandleCreationReply(NetPacketReader& in)
{
    const int32_t battleId = in.ReadS32();
    const bool success = in.ReadU16() != 0;
    const int32_t reason = in.ReadU16();
    if (!in.IsOk())
    {
        Refuse(PACKET_ID_ADD_BATTLE_RESPONSE, in.GetOffset(), "too short");
        return;
    }
    if (success)
    {
        LogMessage("Battle Registration: Success!\n");
        // The details are asked for before the dialogs hear of the success; the answer reaches the
        // finder dialog later, through HandleDetails.
        RequestBattleDetails(battleId);
    }
    // Kind 2 is set by a territory raid, or by AddBattle with type 2. On this path the builder
    // dialog is not told and the reason goes unused; a failure closes the finder dialog.
    if (mCreationKind == 2)
    {
        if (gBattleFinderDialog == nullptr)
            return;
        gBattleFinderDialog->OnBattleCreated(success, battleId);
        // OnBattleCreated may have closed the dialog, so the pointer is tested again before the
        // buttons are refreshed or Close is called.
        if (gBattleFinderDialog == nullptr)
            return;
        if (success)
            gBattleFinderDialog->RefreshLobbyButtons(1);
        else
        {
            LogMessage("Battle Registration: Failed! (Ending dialog)\n");
            gBattleFinderDialog->Close(0);
        }
        return;
    }
    // The builder dialog hears the result first and is the only one given the reason.
    if (gBattleBuilderDialog != nullptr)
        gBattleBuilderDialog->OnCreateResult(battleId, success, reason);
    if (gBattleFinderDialog != nullptr)
        gBattleFinderDialog->OnBattleCreated(success, battleId);
}

void CBattleFinderClient::HandleJoinReply(NetPacketReader& in)
{
    const int32_t battleId = in.ReadS32();
    const bool success = in.ReadU16() != 0;
    const int32_t reason = in.ReadU16();
    if (!in.IsOk())
    {
        Refuse(PACKET_ID_JOIN_BATTLE_RESPONSE, in.GetOffset(), "too short");
        return;
    }
    if (success)
        LogMessage("Join Battle Success!\n");
    else
    {
        LogMessage("Join Battle FAILED! (%d)\n", reason);
        // A failed join clears the current battle before OnJoinResult runs, so the dialog no
        // longer has its listing when it gets the reason.
        if (gBattleFinderDialog != nullptr)
            gBattleFinderDialog->SetCurrentBattle(nullptr);
    }
    if (gBattleFinderDialog != nullptr)
        gBattleFinderDialog->OnJoinResult(battleId, success, reason);
}

void CBattleFinderClient::HandleBattleUpdate(const uint8_t* body, int32_t length)
{
    constexpr int32_t kRecordAt = 8;
    // The kind is a 16-bit word at +4 and the record starts at +8, so the body needs at least 8 +
    // 404 = 412 bytes.
    if (length < kRecordAt + kBattleRecordSize)
    {
        Refuse(PACKET_ID_UPDATE_SINGLE_BATTLE, length, "shorter than its record");
        return;
    }
    if (gBattleFinderDialog == nullptr)
        return;
    const uint16_t kind = BytesReadU16(body + 4);
    const uint8_t* const record = body + kRecordAt;
    const int32_t battleId = static_cast<int32_t>(BytesReadU32(record));
    // Kind 1 removes the battle in every case, kind 2 only when it is not the joined one; the rest
    // update the entry. With battle 7 joined, kind 2 removes battle 9 but refreshes battle 7.
    if (kind == 1 || (kind == 2 && battleId != gBattleFinderDialog->GetJoinedBattleId()))
    {
        LogMessage("Battle Update: Remove (%d)\n", battleId);
        gBattleFinderDialog->RemoveBattle(battleId);
    }
    else
    {
        LogMessage("Battle Update (%d)...", battleId);
        gBattleFinderDialog->UpdateBattleEntry(record);
        LogMessage("...Done!\n");
    }
    // Either call above may have closed the dialog.
    if (gBattleFinderDialog != nullptr)
        gBattleFinderDialog->FillBattleList();
}

void CBattleFinderClient::HandleBeginBattle(NetPacketReader& in)
{
    const int32_t battleId = in.ReadS32();
    const uint32_t address = in.ReadU32();
    if (!in.IsOk())
    {
        Refuse(PACKET_ID_BEGIN_BATTLE_COMMAND, in.GetOffset(), "too short");
        return;
    }
    // Zero or a negative id means the start failed, and that value is handed to the dialog. The
    // address word must be present even then, because the length check comes first.
    if (battleId <= 0)
    {
        LogMessage("Begin Battle Request Failed!\n");
        if (gBattleFinderDialog != nullptr)
            gBattleFinderDialog->OnBeginBattleFailed(battleId);
        return;
    }
    LogMessage("Command - Begin Battle!\n");
    // The lowest byte of the address word is printed first.
    LogMessage("Battle ID: %d\nBattleServer IP: %u.%u.%u.%u", battleId, address & 0xFF, (address >> 8) & 0xFF,
               (address >> 16) & 0xFF, address >> 24);
    if (gBattleFinderDialog != nullptr)
        gBattleFinderDialog->OnBeginBattle(battleId, address);
}

void CBattleFinderClient::HandleLatency(NetPacketReader& in)
{
    const int32_t player = in.ReadS32();
    const int32_t milliseconds = in.ReadS32();
    const int32_t battleId = in.ReadS32();
    if (!in.IsOk())
    {
        Refuse(PACKET_ID_LATENCY_UPDATE, in.GetOffset(), "too short");
        return;
    }
    // Reports for a battle other than the joined one are dropped, such as those still arriving
    // after the player has left.
    if (gBattleFinderDialog != nullptr && gBattleFinderDialog->GetJoinedBattleId() == battleId)
        gBattleFinderDialog->UpdateBattleLatency(player, milliseconds, battleId);
}

void CBattleFinderClient::HandleDetails(const uint8_t* body, int32_t length)
{
    BattleListing listing;
    if (!ParseBattleDetails(body, length, listing))
        return;
    // The listing lives on this stack frame, so the pointer is valid only during the call. A
    // packet whose battle word is 0 or less passes on an empty listing.
    if (gBattleFinderDialog != nullptr)
        gBattleFinderDialog->SetCurrentBattle(&listing);
}

void CBattleFinderClient::HandleDetailChange(const uint8_t* body, int32_t length)
{
    // Reading starts at +8 with the sub-code; the word at +4 is not looked at.
    NetPacketReader in(body, length, 8);
    const uint32_t subCode = in.ReadU32();
    const uint32_t zero = in.ReadU32();
    if (!in.IsOk())
    {
        Refuse(kFinderDetailChange, length, "too short");
        return;
    }
    // A change is applied only when the word at +12 is 0; otherwise the packet is dropped without
    // a log line.
    if (gBattleFinderDialog == nullptr || zero != 0)
        return;
    // The listing belongs to the dialog and is changed in place, so each branch reads its data
    // completely before it touches the listing.
    BattleListing* const listing = gBattleFinderDialog->GetCurrentBattle();
    if (listing == nullptr)
        return;

    // Sub-codes 15 and 21 carry data from +16; every other one a key and a value.
    if (subCode == 15)
    {
        BattlePlayer player;
        if (!ReadPlayer(in, player))
        {
            Refuse(kFinderDetailChange, length, "player past the body");
            return;
        }
        listing->AddPlayer(player, player.mSeat);
    }
    else if (subCode == 21)
    {
        // The name runs from +16 and is cut to at most 124 bytes, one less than the record's name
        // field.
        listing->mName = NetUtf8ToWide(NetCutUtf8(in.PeekTextToEnd(), kBattleRecordNameField - 1));
    }
    else
    {
        // Key and value sit at +16 and +20, the same places SendLatency uses for the nation id and
        // the milliseconds.
        const int32_t key = in.ReadS32();
        const int32_t value = in.ReadS32();
        if (!in.IsOk())
        {
            Refuse(kFinderDetailChange, length, "no key and value");
            return;
        }
        listing->ApplyChange(subCode, key, value);
    }
    if (gBattleFinderDialog != nullptr)
        gBattleFinderDialog->ShowBattleInfo();
}

void CBattleFinderClient::HandleTournamentStatus(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const int32_t tournament = in.ReadS32();
    const uint32_t mode = in.ReadU32();
    const uint32_t requestValue = in.ReadU32();
    in.Skip(4);
    const uint32_t count = in.ReadU32();
    // The product is made in 64 bits so that a huge count cannot wrap. Two entries need 24 + 2 *
    // 128 = 280 bytes.
    if (!in.IsOk() || !in.Has(static_cast<int64_t>(count) * kStatusEntrySize))
    {
        Refuse(kFinderTournamentStatus, length, "entries past the body");
        return;
    }
    // Any mode but 1 and 2 ends the tournament on this client: mark, countdown and HUD text are
    // cleared.
    if (mode != 1 && mode != 2)
    {
        mWaiting = 0;
        ClearTournament();
        return;
    }
    mWaiting = mode == 2 ? 1 : 0;
    // Mode 2 counts as being in the tournament whatever the id; mode 1 does so only with an id
    // other than -1. Mode 1 with -1 is out, mode 1 with 5 is in.
    const bool inTournament = mode == 2 || tournament != -1;
    if (gDomainTournamentMark != nullptr)
        gDomainTournamentMark->SetInTournament(inTournament);
    if (!inTournament)
        return;
    const int32_t own = gpCurrNationRef != nullptr ? gpCurrNationRef->mUIDcode : 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint8_t* const entry = body + kStatusEntriesAt + k * kStatusEntrySize;
        // The player's own entry is found by the id at +20, and the loop stops at the first match.
        // Without a match mFinished and mAutoJoin keep their earlier values.
        if (static_cast<int32_t>(BytesReadU32(entry + 20)) != own)
            continue;
        mFinished = BytesReadU32(entry + 40) != 0 ? 1 : 0;
        // Only exactly 1 turns automatic joining on, whereas any value but 0 at +40 means
        // finished.
        mAutoJoin = BytesReadU32(entry + 44) == 1 ? 1 : 0;
        break;
    }
    // A finished player needs no countdown, so the timer is requested only while mFinished is 0.
    if (mFinished == 0)
        RequestTournamentTimer(requestValue);
}

// The countdown must be zeroed along with the text, or the next Update would write the time to the
// HUD again. Taking the mark off also stops the periodic ready messages.
void CBattleFinderClient::ClearTournament()
{
    if (gDomainTournamentMark != nullptr)
        gDomainTournamentMark->SetInTournament(false);
    mCountdown = 0.0f;
    SetHudText("", 0);
}

void CBattleFinderClient::HandleArmyList()
{
    // A dialog that is already open is left as it is, and without the HUD there is nothing to open
    // one with.
    if (gTournamentDialog != nullptr || gDomainHudTournament == nullptr)
        return;
    gDomainHudTournament->OpenTournamentDialog();
    // The dialog is reached through its global, which may still be null after the call above.
    if (gTournamentDialog == nullptr)
        return;
    gTournamentDialog->SetConnectionState(4);
    gTournamentDialog->HideWaitingGroup();
}

void CBattleFinderClient::HandleLeftTournament(NetPacketReader& in)
{
    const uint32_t result = in.ReadU32();
    if (!in.IsOk())
    {
        Refuse(kFinderLeftTournament, in.GetOffset(), "too short");
        return;
    }
    // Any other result leaves the tournament state untouched.
    if (result != 0)
        return;
    LogMessage("Successfully left tournament");
    // Without this reset, a later battle list with a type 4 record would still join it
    // automatically.
    mAutoJoin = 0;
    ClearTournament();
}

void CBattleFinderClient::HandleTournamentMessage(uint32_t id, NetPacketReader& in)
{
    const uint32_t first = in.ReadU32();
    // Only the starting message has a second word. Reading one from a ready message would refuse a
    // valid 8-byte packet.
    const uint32_t second = id == kFinderTournamentStarting ? in.ReadU32() : 0;
    if (!in.IsOk())
    {
        Refuse(id, in.GetOffset(), "too short");
        return;
    }
    // This case is only logged; the message box still appears, with the number 0.
    if (id == kFinderTournamentReady && first == 0)
        LogMessage("Tournament battle ready message received when battle should have been forfeited");
    CTextParamList params;
    // The number shown is the second word for a starting message and the first for a ready one:
    // starting with 7 and 5 shows 5.
    params.emplace_back("number", CParamValue::FromInt(static_cast<int32_t>(id == kFinderTournamentStarting ? second : first)));
    if (gNetMessageBox == nullptr)
        return;
    if (id == kFinderTournamentStarting)
        gNetMessageBox->Show("$.Gui.BattleFinder.Tournaments.Tournament Starting",
                             "$.Gui.BattleFinder.Tournaments.Tournament Ready Prep", params, "$.Gui.Common.OK", 900);
    else
        gNetMessageBox->Show("$.Gui.BattleFinder.Tournaments.Tournament Ready",
                             "$Gui.BattleFinder.Tournaments.Tournament Ready Prep", params, "$.Gui.Common.OK", 900);
}

// The body carries a skipped word, then elapsed time, stage, done and total, 24 bytes with the id.
// An elapsed value other than -1 selects the countdown; with -1 the done and total counts are
// shown instead.
void CBattleFinderClient::HandleTournamentTimer(NetPacketReader& in)
{
    in.Skip(4);
    const int32_t elapsed = in.ReadS32();
    const int32_t stage = in.ReadS32();
    const int32_t done = in.ReadS32();
    const int32_t total = in.ReadS32();
    if (!in.IsOk())
    {
        Refuse(kFinderTournamentTimer, in.GetOffset(), "too short");
        return;
    }
    // For a finished player the reply only clears the display, whatever times it carries.
    if (mFinished != 0)
    {
        mCountdown = 0.0f;
        SetHudText("", 0);
        return;
    }
    if (elapsed != -1)
    {
        // Each stage lasts until its own mark; past it the countdown stops. The distance to the
        // mark is taken in 64 bits: the server's elapsed time can be any 32-bit value.
        struct StageEnd
        {
            int32_t mStage;
            int32_t mEnd;
        };
        // The marks are in seconds, like mCountdown. Stage 2 at 1,800 elapsed leaves 1,860 - 1,800
        // = 60 seconds; stage 3 at 400 is past 360 and leaves 0, as does a stage not in the table.
        constexpr StageEnd kEnds[] = {{3, 360}, {2, 1860}, {1, 3360}};
        mCountdown = 0.0f;
        for (const StageEnd& end : kEnds)
            if (stage == end.mStage && elapsed < end.mEnd)
                mCountdown = static_cast<float>(static_cast<int64_t>(end.mEnd) - elapsed);
        // No text is written here: Update formats the countdown on its next run if it is above 0.
        return;
    }
    // Both counts must be known; 3 of 8 shows as 3/8. If either is -1 the HUD text is blanked.
    if (done != -1 && total != -1)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%d/%d", done, total);
        SetHudText(text, 1);
    }
    else
        SetHudText("", 0);
}
