// The battle finder's lobby face: the players of the battle the player sits in, the host's place,
// team, kick and ban controls, every player's ready box and the Start button. Every change is a
// request to the server (message 1018); the listing changes only through the server's answers.
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Utils/WBytes.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int32_t kPlayerTableId = 'wtbl';
// The two buttons change roles with the dialog's face: in the lobby this one reads Start and the
// join button reads Leave Battle, while in the list they create and join. The lobby code therefore
// rewrites their captions whenever it switches their role.
constexpr int32_t kCreateButtonId = 'crbt';
constexpr int32_t kJoinButtonId = 'jnbt';
constexpr int32_t kStatusTextId = 'strd';
constexpr int32_t kTournamentType = 4;

// The fields of a listing's player the lobby reads.
int32_t NationUid(const BattlePlayer& player)
{
    return player.GetId();
}
int32_t Latency(const BattlePlayer& player)
{
    return player.mWords[4];
}
// Zero shields a player from being kicked, banned or having the place closed, but only in raid
// listings; in other battles the value is not consulted.
int32_t RemovableMark(const BattlePlayer& player)
{
    return player.mWords[3];
}
int16_t Faction(const BattlePlayer& player)
{
    return player.mShorts[0];
}
int16_t Level(const BattlePlayer& player)
{
    return player.mShorts[1];
}
int16_t Rating(const BattlePlayer& player)
{
    return player.mShorts[2];
}
int16_t Team(const BattlePlayer& player)
{
    return player.mShorts[3];
}
// A nonzero mSpare blanks the rating and latency columns. ShowBattleInfo sets it on the entries it
// makes up for empty places.
bool NoStatistics(const BattlePlayer& player)
{
    return player.mSpare != 0;
}

// The listing's head: id, flags, territory, CP, tournament, begun.
int32_t ListingId(const BattleListing& listing)
{
    return listing.GetHead().mWords[0];
}
int32_t ListingFlags(const BattleListing& listing)
{
    return listing.GetHead().mWords[1];
}
bool IsBegun(const BattleListing& listing)
{
    return listing.GetHead().mOpen != 0;
}


// Fills the "number" parameter of the localized text, so word order and units stay with the
// translation.
std::u16string NumberText(const char* key, int32_t number)
{
    std::u16string out;
    gTextDatabase.LocalizeWithParams(key, out, {CTextParam("number", CParamValue::FromInt(number))});
    return out;
}

// A null row, an unknown id and a widget of another type all give null. Pass an assertion text for
// widgets the layout must have, and null for optional ones; either way the caller still has to
// test the result.
template <typename T>
T* RowWidget(WGraphicGroup* row, int32_t id, const char* assertion)
{
    T* const widget = row != nullptr ? dynamic_cast<T*>(row->FindByID(id)) : nullptr;
    if (assertion != nullptr)
        WASSERT_TEXT(widget != nullptr, assertion);
    return widget;
}

// Does nothing when the row has no text box of that id, so a layout may drop a column without
// changes here.
void SetRowText(WGraphicGroup* row, int32_t id, const std::u16string& text)
{
    if (auto* const box = RowWidget<WTextBox>(row, id, nullptr))
        box->SetTextW(text.c_str());
}

// Shows a row control carrying the place index (hidden when `shown` is false).
WControl* ShowControl(WGraphicGroup* row, int32_t id, bool shown, int32_t place)
{
    auto* const control = RowWidget<WControl>(row, id, nullptr);
    if (control == nullptr)
        return nullptr;
    control->SetVisible(shown);
    // The row index travels with the control as its command parameter, and LobbyCommand takes such
    // an index as `place`. It is set on hidden controls too.
    control->SetCommandParam(place);
    return control;
}

// Ties one faction bit to its icon and help text. The bit is compared for equality, so a value
// with several bits set, such as 3, matches no entry and leaves the icon empty.
struct FactionLook
{
    int16_t bit;
    const char* image;
    const char* help;
};
constexpr FactionLook kFactions[] = {
    {1, "gui/general/light.spa", "$.General.Common.Light"},
    {2, "gui/general/nature.spa", "$.General.Common.Nature"},
    {4, "gui/general/magic.spa", "$.General.Common.Magic"},
    {8, "gui/general/war.spa", "$.General.Common.War"},
    {16, "gui/general/machine.spa", "$.General.Common.Machines"},
    {32, "gui/general/undead.spa", "$.General.Common.Undead"},
};
} // namespace

namespace battlelobby
{
int32_t MaxPlaces(int32_t type)
{
    return type == 0 || type == 1 || type == kTournamentType ? 4 : 2;
}

// With 3 places in a free-for-all the host gets 4 rows, the last one for adding a place, while the
// other players get 3. At 4 places everyone gets 4 rows, since the maximum is reached.
int32_t RowCount(int32_t places, int32_t type, bool host)
{
    return host && places < MaxPlaces(type) ? places + 1 : places;
}

bool IsReady(int32_t flags, const std::vector<int16_t>& teams)
{
    // The whole flags word is compared, not just the type bits, so a set scrimmage or hardcore bit
    // takes a battle out of this rule: 1 needs balanced numbers, while 0x101 is ready at once.
    const bool plain = flags == 0 || flags == 1 || flags == 4 || flags == 5;
    if (!plain)
        return true;
    if (teams.empty())
        return false;
    // Teams {0, 0} fail because all players share one team, {0, 1, 1} fail on the odd count, and
    // {0, 1} or {0, 0, 0, 1} pass. Only the total has to be even; the teams need not be of equal
    // size.
    const bool oneTeam = std::all_of(teams.begin(), teams.end(), [&](int16_t team) { return team == teams.front(); });
    return !oneTeam && teams.size() % 2 == 0;
}

int16_t NextTeam(int16_t team)
{
    // Values outside 0 to 3 also come back to 0, so -1 and 7 both give 0.
    return static_cast<int16_t>(team >= 3 || team < 0 ? 0 : team + 1);
}

// Both limits are shown without a prefix: 0 and 999 stay plain, -1 becomes "<" with 0, and 1000
// becomes ">" with 999.
LatencyText ShowLatency(int32_t milliseconds)
{
    if (milliseconds < 0)
        return {"<", 0};
    if (milliseconds > 999)
        return {">", 999};
    return {"", milliseconds};
}

std::vector<uint8_t> BuildChange(int32_t battleId, uint32_t subCode, std::initializer_list<int32_t> values)
{
    // The header takes 16 bytes and each value 4 more. A team change with a nation id and a team
    // is thus 24 bytes long, with the id at offset 16 and the team at 20. The spare word at offset
    // 12 keeps the zero from the initial fill.
    std::vector<uint8_t> body(16 + 4 * values.size(), 0);
    BytesWriteU32(body.data(), kFinderDetailChange);
    BytesWriteU32(body.data() + 4, static_cast<uint32_t>(battleId));
    BytesWriteU32(body.data() + 8, subCode);
    size_t at = 16;
    for (const int32_t value : values)
    {
        BytesWriteU32(body.data() + at, static_cast<uint32_t>(value));
        at += 4;
    }
    return body;
}

uint32_t PlaceChange(int32_t place, int32_t places, bool open, bool occupied)
{
    // This test must come first, because the host's extra row has no place behind it and its open
    // state means nothing. With 3 places, index 3 gives 13 whatever `open` says, while an occupied
    // place 1 gives 12.
    if (place >= places)
        return 13;
    return open || occupied ? 12 : 11;
}
} // namespace battlelobby

// Finds the own nation's player in the listing by nation id. The result is null without a listing
// or when the nation is not among the players, so callers must test it. It is looked up afresh for
// each use and not kept, since the listing can be replaced.
const BattlePlayer* CBattleFinderDialog::OwnEntry() const
{
    if (mHasListing == 0)
        return nullptr;
    const int32_t own = gpCurrNationRef != nullptr ? gpCurrNationRef->mUIDcode : 0;
    for (int32_t i = 0; i < mListing.GetPlayerCount(); ++i)
        if (const BattlePlayer* const player = mListing.GetPlayer(i); NationUid(*player) == own)
            return player;
    return nullptr;
}

// Rebuilds the whole lobby from two sources: the battle's row in mBattles and the detailed listing
// in mListing. Nothing is patched in place, so it can be called after any change to either. It
// also renews mReadyBox, which the ready command depends on.
void CBattleFinderDialog::ShowBattleInfo()
{
    auto* const table = dynamic_cast<WTable*>(FindChildByID(kPlayerTableId));
    WASSERT_TEXT(table != nullptr, "table");
    if (table == nullptr)
        return;
    auto* const pane = dynamic_cast<WScrollView*>(table->GetOwner());
    // Clearing the table loses the reader's position, so the offset is taken now and put back once
    // the new rows are laid out.
    const float scroll = pane != nullptr ? pane->GetScrollOffsetY() : 0.0f;
    const BattleListEntry* const entry = FindBattle(mSelectedBattleId);
    if (entry == nullptr)
        return;
    const BattlePlayer* const own = OwnEntry();
    const bool tournament = entry->mType == kTournamentType;
    // Tournament battles have no host here, even if the own entry is marked as one. That removes
    // the extra row, the place, kick and ban controls and the use of Start.
    const bool host = !tournament && own != nullptr && own->mHost != 0;
    // The battle can be known from the list before its details arrive. Until then only the status
    // text changes and the table is left as it was.
    if (mHasListing == 0 || ListingId(mListing) == 0)
    {
        if (auto* const status = dynamic_cast<WTextBox*>(FindChildByID(kStatusTextId)))
            status->SetTextByKey("$BattleFinder.Messages.Waiting For Battle Info");
        return;
    }

    const int32_t flags = ListingFlags(mListing);
    const int32_t type = battlelobby::TypeOf(flags);
    static constexpr const char* kTypeNames[] = {
        "$Gui.BattleFinder.BattleTypes.Quest", "$Gui.BattleFinder.BattleTypes.Raid",
        "$Gui.BattleFinder.BattleTypes.Tournament", "$Gui.BattleFinder.BattleTypes.PVPQuest"};
    // Types 2 to 5 index the table from 0, so 5 picks the PvP quest name. Types 0 and 1, and
    // values above 5, fall back to Melee.
    std::u16string typeText = FinderText(type >= 2 && type <= 5 ? kTypeNames[type - 2] : "$Gui.BattleFinder.BattleTypes.Melee");
    // Raids and tournaments show no suffix. Scrimmage wins when both bits are set, so flags 0x301
    // read as Melee with Scrimmage only.
    if (type != 3 && type != kTournamentType)
    {
        if (battlelobby::IsScrimmage(flags))
            typeText += u" " + FinderText("$Gui.BattleFinder.Scrimmage");
        else if (battlelobby::IsHardcore(flags))
            typeText += u" " + FinderText("$Gui.BattleFinder.Hardcore");
    }
    SetRowText(this, 'batd', typeText);
    // Free-for-all and team battles name their place by one of two fixed texts, chosen by the
    // head's third word. The other types show the text the listing brings along.
    if (type == 0 || type == 1)
        SetRowText(this, 'btdp',
                   FinderText(mListing.GetHead().mWords[2] != 0 ? "$BattleFinder.Territory" : "$BattleFinder.City"));
    else
        SetRowText(this, 'btdp', mListing.mText);
    SetRowText(this, 'cndp', NumberText("$General.Common.Num CP", mListing.GetHead().mWords[3]));

    BattlePlayer openPlace;
    openPlace.mSpare = 1;
    openPlace.mShorts[3] = -1;
    openPlace.mName = "$BattleFinder.Wait.Waiting For Player";
    BattlePlayer closedPlace;
    closedPlace.mSpare = 1;
    closedPlace.mShorts[3] = -1;
    closedPlace.mSecondName = FinderText("$Gui.BattleFinder.Wait.Closed");
    if (host)
        closedPlace.mName = "$BattleFinder.Wait.Open Slot";

    const int32_t places = mListing.GetSeatCount();
    const int32_t rows = battlelobby::RowCount(places, type, host);
    const bool raid = battlelobby::IsRaidListing(flags);
    table->Clear();
    table->AddColumns(1);
    table->AddRows(rows);
    if (pane != nullptr)
        table->SetColumnWidth(0, pane->GetWidthf());
    // The old ready box belonged to the rows just cleared. It stays null unless the own nation's
    // row turns up below, and the ready command is refused while it is null.
    mReadyBox = nullptr;
    int32_t shownPlayers = 0;
    for (int32_t i = 0; i < rows; ++i)
    {
        WGraphic2D* const cell = AddTableCell(*table, kPlayerRowLayout, pane != nullptr ? static_cast<WGraphic2D*>(pane) : table,
                                              this, 0, i);
        WASSERT_TEXT(cell != nullptr, "rowData");
        auto* const row = dynamic_cast<WGraphicGroup*>(cell);
        if (row == nullptr)
            continue;
        BattlePlayer* const found = mListing.FindPlayer(i);
        const bool real = found != nullptr;
        // A player in the place takes precedence over its open or closed state. Without one, state
        // 1 means open and any other value closed.
        const BattlePlayer& player = real ? *found : (mListing.GetSeat(i) == 1 ? openPlace : closedPlace);

        if (auto* const number = RowWidget<WTextBox>(row, 'indx', "textbox"))
        {
            number->SetVisible(real);
            if (real)
            {
                // Numbers and colours follow the players shown, not the places. Players in places
                // 0 and 2 become 1 and 2 and take the first two colours, with no gap for the empty
                // place between them.
                number->SetTextA(std::to_string(shownPlayers + 1).c_str());
                number->SetColor(battlelobby::kRowColours[shownPlayers % 4]);
                ++shownPlayers;
            }
        }
        if (auto* const sprite = RowWidget<WSprite>(row, 'fact', "sprite"))
        {
            sprite->Reset();
            for (const FactionLook& look : kFactions)
                if (Faction(player) == look.bit)
                {
                    sprite->LoadImage(look.image);
                    sprite->SetHelpTextByKey(look.help);
                }
        }
        SetRowText(row, 'natn', player.mSecondName);
        SetRowText(row, 'guil', FinderText(player.mName));
        // The level is left blank for entries without a faction.
        SetRowText(row, 'levl', Faction(player) > 0 ? NetUtf8ToWide(std::to_string(Level(player))) : u"");
        if (!NoStatistics(player))
        {
            SetRowText(row, 'rate', NetUtf8ToWide(std::to_string(Rating(player))));
            const battlelobby::LatencyText latency = battlelobby::ShowLatency(Latency(player));
            SetRowText(row, 'late', NetUtf8ToWide(latency.mPrefix) + NumberText("$General.Common.Num ms", latency.mMilliseconds));
        }
        else
        {
            SetRowText(row, 'rate', u"");
            SetRowText(row, 'late', u"");
        }
        auto* const team = RowWidget<WControl>(row, 'team', "button");
        if (team != nullptr)
        {
            team->SetCommandParam(i);
            team->SetVisible(Team(player) >= 0 && !tournament);
            // Quest, raid and PvP quest battles have fixed teams, so the button only displays the
            // team. Teams are shown from 1, so team 0 reads "1".
            team->SetEnabled(entry->mType != 2 && entry->mType != 3 && entry->mType != 5);
            if (auto* const text = dynamic_cast<WTextButton*>(team))
                text->SetTextA(std::to_string(Team(player) + 1).c_str());
        }
        WControl* const ready = ShowControl(row, 'redy', real, i);
        if (ready != nullptr && real)
        {
            ready->SetSelected(player.mReady != 0);
            if (own != nullptr && NationUid(player) == NationUid(*own))
                mReadyBox = ready;
        }
        const bool hostControls = host && !tournament;
        // A selected box means the place is closed or still to be added; an open place is
        // unselected. The host's extra row is selected because its index is at or past the places.
        if (WControl* const slot = ShowControl(row, 'slot', hostControls, i); slot != nullptr && hostControls)
            slot->SetSelected(i >= places || mListing.GetSeat(i) != 1);
        // The host can remove other players but not himself, and in a raid not a player whose mark
        // is 0. LobbyCommand tests the raid mark again before it acts.
        const bool removable = hostControls && real && own != nullptr && NationUid(player) != NationUid(*own) &&
                               !(raid && RemovableMark(player) == 0);
        ShowControl(row, 'boot', removable, i);
        ShowControl(row, 'banb', removable, i);
    }
    // The rows need their final height before the saved offset is restored, so the layout comes
    // first.
    table->LayoutCells();
    if (pane != nullptr)
        pane->SetScrollOffset(pane->GetScrollOffsetX(), scroll);

    auto* const start = FindChildByID(kCreateButtonId);
    WASSERT_TEXT(start != nullptr, "startButton != NULL");
    auto* const status = dynamic_cast<WTextBox*>(FindChildByID(kStatusTextId));
    WASSERT_TEXT(status != nullptr, "textbox != NULL");
    // Only seated players count towards readiness; open places do not hold up the start.
    std::vector<int16_t> teams;
    for (int32_t i = 0; i < mListing.GetPlayerCount(); ++i)
        teams.push_back(Team(*mListing.GetPlayer(i)));
    const bool ready = battlelobby::IsReady(flags, teams);
    if (start != nullptr)
    {
        // Every player sees the ready or waiting text, but Start is enabled for the host alone.
        start->SetEnabled(host && ready);
        if (auto* const button = dynamic_cast<WTextButton*>(start))
            button->SetTextByKey("$Common.Start");
    }
    if (status != nullptr)
        status->SetTextByKey(ready ? "$BattleFinder.Messages.Ready to Start" : "$BattleFinder.Messages.Wating For Players");
}

// Only asks the server to begin; the outcome arrives through OnBeginBattle or OnBeginBattleFailed.
// Start is disabled at once so that it is not pressed again meanwhile, while leaving stays
// possible. The next ShowBattleInfo decides anew whether Start is enabled.
void CBattleFinderDialog::StartBattle()
{
    if (gBattleFinderClient != nullptr)
        gBattleFinderClient->BeginBattle(mSelectedBattleId);
    if (auto* const join = dynamic_cast<WTextButton*>(FindChildByID(kJoinButtonId)))
    {
        join->SetTextByKey("$BattleFinder.Leave Battle");
        join->SetEnabled(true);
    }
    if (auto* const create = dynamic_cast<WTextButton*>(FindChildByID(kCreateButtonId)))
    {
        create->SetTextByKey("$Common.Start");
        create->SetEnabled(false);
    }
}

void CBattleFinderDialog::LeaveSelectedBattle()
{
    // Once the listing says the battle has begun, leaving is no longer requested. Without a
    // listing that cannot be told, and the request goes out.
    if (mSelectedBattleId < 0 || mInLobby == 0 || (mHasListing != 0 && IsBegun(mListing)))
        return;
    if (gBattleFinderClient != nullptr)
        gBattleFinderClient->LeaveBattle(mSelectedBattleId);
    if (auto* const status = dynamic_cast<WTextBox*>(FindChildByID(kStatusTextId)))
        status->SetTextByKey("$BattleFinder.Messages.Notifying Server");
    if (auto* const create = dynamic_cast<WTextButton*>(FindChildByID(kCreateButtonId)))
        create->SetTextByKey("$BattleFinder.Create Battle");
    if (auto* const join = dynamic_cast<WTextButton*>(FindChildByID(kJoinButtonId)))
        join->SetTextByKey("$BattleFinder.Join Battle");
    // The captions are back to the list face, so the ready command is shut off as well. mInLobby
    // and the selection are not touched here.
    mReadyBox = nullptr;
}

// The server knows players by their nation, not by the place they sit in.
void CBattleFinderDialog::KickPlayer(int32_t place)
{
    // An empty place has no player, and then nothing is sent. The rules on who may be removed are
    // applied in LobbyCommand before it calls this.
    const BattlePlayer* const player = mListing.FindPlayer(place);
    if (gBattleFinderClient != nullptr && player != nullptr)
        gBattleFinderClient->KickPlayer(ListingId(mListing), NationUid(*player));
}

void CBattleFinderDialog::BanPlayer(int32_t place)
{
    const BattlePlayer* const player = mListing.FindPlayer(place);
    if (gBattleFinderClient != nullptr && player != nullptr)
        gBattleFinderClient->BanPlayer(ListingId(mListing), NationUid(*player));
}

void CBattleFinderDialog::SendChange(uint32_t subCode, std::initializer_list<int32_t> values)
{
    if (gBattleFinderClient == nullptr)
        return;
    // The battle id comes from the listing's head, not from the selection, so a listing must be
    // present. LobbyCommand makes sure of that before any change is sent.
    const std::vector<uint8_t> body = battlelobby::BuildChange(ListingId(mListing), subCode, values);
    gBattleFinderClient->Send(body.data(), static_cast<int32_t>(body.size()));
}

// Carries out a press on a row's control, where `place` is the row index ShowBattleInfo gave it.
// Each case checks its own conditions again instead of relying on the control having been hidden,
// and a refused command ends silently.
void CBattleFinderDialog::LobbyCommand(int command, int32_t place)
{
    if (mInLobby == 0 || gBattleFinderClient == nullptr || mHasListing == 0)
        return;
    const int32_t flags = ListingFlags(mListing);
    const bool tournament = battlelobby::TypeOf(flags) == kTournamentType;
    const bool raid = battlelobby::IsRaidListing(flags);
    BattlePlayer* const player = mListing.FindPlayer(place);
    const bool isProtected = raid && player != nullptr && RemovableMark(*player) == 0;
    const BattlePlayer* const own = OwnEntry();
    switch (command)
    {
    case kCmdTogglePlace:
    {
        // The host's own place and that of a protected raid player cannot be closed. A place index
        // past the end finds no player and goes on to become a request to add a place.
        if (IsBegun(mListing) || tournament || isProtected || (player != nullptr && player->mHost != 0))
            return;
        const int32_t places = mListing.GetSeatCount();
        const uint32_t change =
            battlelobby::PlaceChange(place, places, mListing.GetSeat(place) == 1, player != nullptr);
        SendChange(change, {place});
        return;
    }
    case kCmdCycleTeam:
    {
        if (IsBegun(mListing) || tournament || player == nullptr)
            return;
        WASSERT_TEXT(gpCurrNationRef != nullptr, "nation != NULL");
        // Players may change their own team; moving anyone else takes the battle's owner. A player
        // on team 3 is sent back to 0.
        const bool ownPlayer = own != nullptr && player->mSecondName == own->mSecondName;
        if (!ownPlayer && !IsOwnBattle())
            return;
        SendChange(2, {NationUid(*player), battlelobby::NextTeam(Team(*player))});
        return;
    }
    case kCmdKick:
    case kCmdBan:
        if (tournament || !IsOwnBattle() || isProtected)
            return;
        if (command == kCmdKick)
            KickPlayer(place);
        else
            BanPlayer(place);
        return;
    case kCmdToggleReady:
    {
        // The ready box works only on the own row, so a press on another player's box changes
        // nothing.
        if (mReadyBox == nullptr || IsBegun(mListing) || own == nullptr || own->mSeat != place)
            return;
        // The box flips at once, ahead of the server's answer. The request is chosen from the
        // listing instead: 7 when the player is not yet ready there, 8 when he is. The next
        // ShowBattleInfo sets the box from the listing again.
        mReadyBox->SetSelected(!mReadyBox->IsSelected());
        SendChange(own->mReady == 0 ? 7 : 8, {NationUid(*own)});
        return;
    }
    default:
        return;
    }
}
