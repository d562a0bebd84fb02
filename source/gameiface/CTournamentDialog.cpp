/*
 * Runs the tournament screen of the battle finder: it connects and logs in through the shared
 * gBattleFinderClient, asks for the tournament status, and turns the answers into pages and a
 * bracket of flags. Update drives StepState, the connection steps with their retries; OnNetMessage
 * takes the replies and hands each to its handler, and a status picks the page. mPage then decides
 * which commands HandlePageCommand or HandleArmyCommand accepts. A request starts a wait with
 * StartWaiting, and page commands are held back until the awaited message arrives or the time runs
 * out. The client can outlive the dialog, so the destructor settles who drives it next.
 */
#include "source/gameiface/CTournamentDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace tournament;

namespace
{
// Same order as mPages: OnScreenLoaded fills mPages[i] from kPageIds[i], and ShowOnly matches the
// two by index.
constexpr int32_t kPageIds[4] = {'notC', 'touC', 'BrkC', 'army'};
constexpr int32_t kForfeitButtonId = 'frft';
constexpr int32_t kStartButtonId = 'strt';
// Counts expired waits, not requests sent. From a count of zero, the first and second expiry send
// the request again; the third brings the count to 3 and takes the give-up branch instead.
constexpr int32_t kMaxRetries = 3;
constexpr float kAnsweredRetrySeconds = 15.0f;
// Message ids as they stand in a packet's first word; StartWaiting takes the same values to say
// which reply ends the wait.
constexpr int32_t kJoinReply = 1020;
constexpr int32_t kStatusReply = 1021;
constexpr int32_t kArmyList = 1023;
constexpr int32_t kArmyChoiceReply = 1024;
constexpr int32_t kLeftReply = 1026;

const char* StateName(int32_t state)
{
    // Indexed by the state itself, so the names must keep the order of the states from kStateNone
    // to kStateDone. OnStatus logs states up to 5, and one beyond the table gets the fallback
    // text.
    static constexpr const char* kNames[] = {"No Tournament", "Waiting for players", "Tournament Running",
                                             "Tournament Done"};
    return state >= kStateNone && state <= kStateDone ? kNames[state] : "Bad Tournament State...";
}

// A bracket place shows a flag it does not own, stretched over the place, under the caption.
void ShowOnPlace(WSpriteButton& place, WImageSPA* flag, const char16_t* caption)
{
    place.GetSprite().SetImage(flag, false, false);
    place.GetSprite().FitScaleToSize();
    place.SetTextW(caption);
}

const char* YesNo(bool value)
{
    return value ? "Yes" : "No";
}

void LogStatus(const Status& status)
{
    LogMessage("Receiving Tournament info: \n");
    LogMessage("Number of Players: %d\n", static_cast<int32_t>(status.mPlayers.size()));
    LogMessage("Tournament Size: %d\n", status.mSize);
    LogMessage("Tournament State: %s\n", StateName(status.mState));
    LogMessage("Tournament UID: %u\n", status.mUid);
    LogMessage("Players: \n");
    for (const StatusPlayer& player : status.mPlayers)
    {
        LogMessage("Nation UID: %d\n", player.mNationUid);
        LogMessage("Nation name: %s\n", player.mName.c_str());
        LogMessage("Team: %d\n", player.mTeam);
        LogMessage("Initial bracket index: %d\n", player.mPair);
        LogMessage("Current Tier: %d\n", player.mTier);
        LogMessage("Eliminated?: %s\n", YesNo(player.mEliminated));
        LogMessage("Army Chosen?: %s\n", YesNo(player.mArmyChosen));
        LogMessage("\n");
    }
}

// Text without parameters goes through FinderText. With parameters, a key that starts with "$Gui."
// or "$General." is looked up with no file given, while any other key, such as one starting with
// "$BattleFinder.", is looked up in the "Gui" file.
std::u16string Resolved(const char* key, const CTextParamList& params)
{
    if (params.empty())
        return FinderText(key);
    const bool namesItsFile = std::strncmp(key, "$Gui.", 5) == 0 || std::strncmp(key, "$General.", 9) == 0;
    std::u16string out;
    gTextDatabase.LocalizeWithParams(key, out, params, namesItsFile ? nullptr : gTextDatabase.FindFile("Gui"));
    return out;
}
} // namespace

CTournamentDialog::CTournamentDialog(WGraphicGroup* parent) : WMenuScreen(parent)
{
    if (gBattleFinderClient != nullptr)
    {
        // A client that exists but is not logged in yet leaves mState at its initial value, so
        // StepState goes through the connection steps.
        if (gBattleFinderClient->IsConnected() && gBattleFinderClient->IsLoggedIn())
        {
            // Logged in already: the status is asked for on the first frame.
            mState = kAsking;
            // StepState subtracts the frame time first, so a timer of zero is negative on the
            // first frame that has any length, and kAsking sends its request at once.
            mRetryTimer = 0.0f;
        }
    }
    else
    {
        MakeFinderClient(&mConnectionLost);
    }
    // Both branches must arrive here with a client: MakeFinderClient has to have set
    // gBattleFinderClient before these calls.
    gBattleFinderClient->SetDrivenByDialog(true);
    // The client keeps a pointer to a member of this dialog, so the destructor has to detach it
    // before the member goes.
    gBattleFinderClient->SetLostFlag(&mConnectionLost);
    gTournamentDialog = this;
}

CTournamentDialog::~CTournamentDialog()
{
    // There are three outcomes. With the battle finder open, the client is left to it; with a
    // tournament still being played, the client stays and is no longer driven by a dialog;
    // otherwise it is logged out, deleted and the global cleared.
    if (CBattleFinderClient* const client = gBattleFinderClient)
    {
        // The battle finder, when open, drives the client and hears of its loss itself.
        const bool finderOpen = gBattleFinderDialog != nullptr;
        if (!finderOpen)
            client->SetLostFlag(nullptr);
        CVeskDomain* const mode = CVeskDomain::Current();
        const bool playingOn = mode != nullptr && mode->IsInTournament() && !client->IsTournamentFinished();
        // A player still in the tournament keeps the client, which polls the status itself now.
        if (playingOn && !finderOpen)
            client->SetDrivenByDialog(false);
        if (!playingOn && !finderOpen)
        {
            client->Logout();
            delete client;
            gBattleFinderClient = nullptr;
        }
    }
    // The bracket's places show these images without owning them: they go first.
    for (int32_t round = 0; round < 4; ++round)
        for (int32_t slot = 0; slot < (round == 3 ? 1 : 8 >> round); ++slot)
            if (auto* const place = FindIn<WSpriteButton>(this, BracketSpriteId(round, slot)))
                place->GetSprite().ClearImage();
    // From here no place shows an image of the bracket or the empty flag, so both can be deleted.
    // mEmptyFlag is one image shared by all the places and is deleted once.
    ReleaseBracket(0);
    delete mEmptyFlag;
    mEmptyFlag = nullptr;
    // A later dialog may have put itself in the global already; its pointer must stay.
    if (gTournamentDialog == this)
        gTournamentDialog = nullptr;
}

// The assertion text is logged when the widget is missing. Callers that can do without the widget
// pass none and check for null themselves.
WGraphic* CTournamentDialog::Find(int32_t id, const char* assertion) const
{
    WGraphic* const graphic = const_cast<CTournamentDialog*>(this)->FindChildByID(id);
    if (assertion != nullptr)
        WASSERT_TEXT(graphic != nullptr, assertion);
    return graphic;
}

// The resolved strings live in locals because ShowWide receives bare pointers into them; they must
// last until it returns. A missing or empty second label becomes null with command 0, which leaves
// a box with one button. The result is the command that callers compare with kCmdAccept.
int32_t CTournamentDialog::ShowBox(const char* subject, const char* body, const CTextParamList& params,
                                   const char* button1, int32_t command1, const char* button2, int32_t command2)
{
    const std::u16string subjectText = FinderText(subject);
    const std::u16string bodyText = Resolved(body, params);
    const std::u16string first = FinderText(button1);
    const std::u16string second = button2 != nullptr && button2[0] != '\0' ? FinderText(button2) : std::u16string();
    CMsgDialog box;
    return box.ShowWide(subjectText.c_str(), bodyText.c_str(), first.c_str(), command1,
                        second.empty() ? nullptr : second.c_str(), second.empty() ? 0 : command2);
}

void CTournamentDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mWaitingGroup = Find('wait', "mWaitingGroup");
    // A wait may have begun before the layout was loaded, when there was no group to show yet.
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(mReplyTimer != 0.0f);
    for (int i = 0; i < 4; ++i)
        mPages[i] = Find(kPageIds[i], "page");
    FindArmyWidgets();
    mSelectedFaction = -1;
}

void CTournamentDialog::HideWaitingGroup()
{
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(false);
}

// There is one awaited message at a time, and a new call replaces the earlier one. A timer other
// than zero is what marks the wait: HandleCommand tests it to hold back page commands,
// OnNetMessage clears it on the matching id, and Update clears it when the time is up.
void CTournamentDialog::StartWaiting(uint32_t messageId)
{
    mAwaitedMessage = messageId;
    mReplyTimer = kReplySeconds;
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(true);
}

void CTournamentDialog::Close(int32_t result)
{
    if (mClosing)
        return;
    // Set before the report, so a second Close made during it returns at once and the result is
    // reported a single time. Update, OnNetMessage and HandleCommand also stop their own work on
    // this flag.
    mClosing = true;
    ReportToSuper(result);
}

void CTournamentDialog::ShowOnly(std::initializer_list<int32_t> shown)
{
    for (int i = 0; i < 4; ++i)
        if (mPages[i] != nullptr)
            mPages[i]->SetVisible(std::find(shown.begin(), shown.end(), kPageIds[i]) != shown.end());
}

void CTournamentDialog::ShowNoTournamentPage()
{
    ShowOnly({'notC'});
    for (const int32_t id : {'cstC', 'cstT'})
    {
        WASSERT_TEXT(FindIn<WTextBox>(this, id) != nullptr, "textBox");
        SetTextboxText(this, static_cast<uint32_t>(id), "0");
    }
    mPage = kPageNone;
}

void CTournamentDialog::ShowWaitingPage()
{
    ShowOnly({'touC', 'BrkC'});
    mPage = kPageWaiting;
}

void CTournamentDialog::ShowRunningPage()
{
    ShowOnly({'BrkC'});
    // Both buttons are shown again here because ShowBracket may have hidden the start button for
    // an earlier status; it calls this first and hides the button afterwards where needed.
    for (const int32_t id : {kForfeitButtonId, kStartButtonId})
        if (WGraphic* const button = Find(id))
            button->SetVisible(true);
    mPage = kPageRunning;
}

void CTournamentDialog::ShowArmyPage()
{
    ShowOnly({'army'});
    // While this page is up, commands go to HandleArmyCommand and a running status does not redraw
    // the bracket.
    mPage = kPageArmy;
    WEventMap::TriggerEvent(kArmyPageEvent, nullptr, nullptr, -1, -1);
}

void CTournamentDialog::ResetBracket()
{
    // Made on first use and kept for the dialog's life, so repeated resets share one image.
    if (mEmptyFlag == nullptr)
        mEmptyFlag = new WImageSPA(kEmptyFlagImage, true);
    // Rounds 0 to 3 have 8, 4, 2 and 1 places, 15 in all.
    for (int32_t round = 0; round < 4; ++round)
        for (int32_t slot = 0; slot < (round == 3 ? 1 : 8 >> round); ++slot)
        {
            auto* const place = FindIn<WSpriteButton>(this, BracketSpriteId(round, slot));
            WASSERT_TEXT(place != nullptr, "sprite");
            if (place == nullptr)
                continue;
            ShowOnPlace(*place, mEmptyFlag, u"");
        }
}

void CTournamentDialog::SetBracketFlag(const BracketPlayer& player, int32_t round, int32_t slot)
{
    WASSERT_TEXT(player.mFlagImage != nullptr, "player.flagSpa");
    auto* const place = FindIn<WSpriteButton>(this, BracketSpriteId(round, slot));
    WASSERT_TEXT(place != nullptr, "sprite");
    if (place == nullptr || player.mFlagImage == nullptr)
        return;
    ShowOnPlace(*place, player.mFlagImage, player.mName.c_str());
}

// Fills the places after the first round, as LaterPlaces derives them from the first-round slot
// and the tier. The caller sets the round 0 place itself.
void CTournamentDialog::PlaceInBracket(const BracketPlayer& player, int32_t slot, int32_t tier)
{
    for (const auto& [round, place] : LaterPlaces(slot, tier))
        SetBracketFlag(player, round, place);
}

// Frees the images from index `from` on and leaves the records in place. The pointers are nulled,
// so a second release does nothing and ShowBracket sees that an image must be made. No bracket
// place may still show these images when this is called.
void CTournamentDialog::ReleaseBracket(size_t from)
{
    for (size_t i = from; i < mBracket.size(); ++i)
    {
        delete mBracket[i].mFlagImage;
        mBracket[i].mFlagImage = nullptr;
    }
}

void CTournamentDialog::ShowBracket(const Status& status, bool done)
{
    // The order matters: the page shows both buttons before one may be hidden, and the places
    // change to the empty flag before the images they showed are deleted.
    ShowRunningPage();
    ResetBracket();
    const bool eliminated = gBattleFinderClient != nullptr && gBattleFinderClient->IsTournamentFinished();
    if (auto* const forfeit = FindIn<WTextButton>(this, kForfeitButtonId))
        forfeit->SetTextA(done || eliminated ? "LEAVE" : "FORFEIT");
    if (WGraphic* const start = Find(kStartButtonId))
        start->SetVisible(!done && !eliminated);
    // A finished tournament keeps the records it has; a running one makes them again. The places
    // show the empty flag now, so the old images can go.
    ReleaseBracket(done ? status.mPlayers.size() : 0);
    if (!done)
        mBracket.clear();
    // Records beyond the status's players are dropped here, after ReleaseBracket has freed their
    // images. With 8 records and a finished status of 6 players, images 6 and 7 go first and then
    // their records.
    mBracket.resize(status.mPlayers.size());
    int32_t placedInPair[4] = {};
    for (size_t i = 0; i < status.mPlayers.size(); ++i)
    {
        const StatusPlayer& entry = status.mPlayers[i];
        BracketPlayer& player = mBracket[i];
        // Records are matched to players by index. One that still has its image, which happens in
        // a finished tournament, keeps its earlier flag and name; a new one is filled from the
        // status.
        if (player.mFlagImage == nullptr)
        {
            player.mFlag = entry.mFlag;
            player.mName = NetUtf8ToWideCut(entry.mName, kNameChars);
            player.mFlagImage = MakeNationFlagImage(player.mFlag, kFlagSwapImage);
        }
        // A pair outside 1 to 4 has no first-round place and would index past placedInPair. The
        // player keeps a record but is not drawn.
        if (entry.mPair < 1 || entry.mPair > 4)
            continue;
        // The pair's first player takes its first slot, every later one the second.
        const int32_t slot = 2 * (entry.mPair - 1) + (placedInPair[entry.mPair - 1]++ > 0 ? 1 : 0);
        // Pair 1 takes slots 0 and 1; for pair 3 the first player gets 2 * 2 + 0 = 4 and the next
        // one 5.
        player.mSlot = slot;
        SetBracketFlag(player, 0, slot);
        PlaceInBracket(player, slot, entry.mTier);
    }
    if (done && mShowOverMessage != 0)
    {
        // Cleared before the box opens, so a status handled while it is up, or a later one, does
        // not show it again.
        mShowOverMessage = 0;
        ShowBox("$BattleFinder.Tournaments.Over", "$BattleFinder.Tournaments.Over Text", {}, "$Common.OK", kCmdAccept);
    }
    else if (!done && eliminated && mShowLostMessage != 0)
    {
        mShowLostMessage = 0;
        ShowBox("$BattleFinder.Tournaments.Lost", "$BattleFinder.Tournaments.Lost Text", {}, "$Common.OK", kCmdAccept);
    }
}

// A packet that ReadStatus refuses changes nothing here, though OnNetMessage has already ended the
// wait for it.
void CTournamentDialog::OnStatus(const uint8_t* packet, int32_t length)
{
    Status status;
    if (!ReadStatus(packet, length, status))
        return;
    // Any readable status ends the asking; StepState sends no more retries in kAnswered.
    if (mState == kAsking)
        mState = kAnswered;
    if (status.mState >= 0 && status.mState <= 5 && status.mUid != 0xFFFFFFFF)
    {
        LogStatus(status);
        // Only what the message holds; the rest stays zero.
        std::memset(mLastInfo, 0, sizeof(mLastInfo));
        // The leave command on the running page reads this copy later: the word at offset 4 goes
        // to LeaveTournament and the word at offset 8 is the state.
        std::memcpy(mLastInfo, packet, static_cast<size_t>(std::min<int32_t>(length, kKeptStatusBytes)));
    }
    switch (status.mState)
    {
    case kStateNone:
        ShowNoTournamentPage();
        SetTextboxInt(this, 'qtve', static_cast<int32_t>(status.mPlayers.size()), FindIn<WGraphicGroup>(this, 'notC'));
        SetTextboxInt(this, 'qkpb', status.mSize, FindIn<WGraphicGroup>(this, 'notC'));
        break;
    case kStateWaiting:
    {
        ShowWaitingPage();
        static constexpr const char* kTitles[] = {"$.General.Tournaments.Constructed.Title",
                                                  "$.General.Tournaments.Sealed Deck.Title",
                                                  "$.General.Tournaments.Draft.Title"};
        auto* const room = FindIn<WGraphicGroup>(this, 'touC');
        // The kind indexes kTitles, so a value outside 0 to 2 leaves the title as it was.
        if (status.mKind >= 0 && status.mKind <= 2)
            SetTextboxText(this, 'manq', kTitles[status.mKind], room);
        CTextParamList params;
        params.emplace_back("number1", CParamValue::FromInt(static_cast<int32_t>(status.mPlayers.size())));
        params.emplace_back("number2", CParamValue::FromInt(status.mSize));
        std::u16string text;
        gTextDatabase.LocalizeWithParams("$General.Common.Num of Num", text, params);
        if (auto* const box = FindIn<WTextBox>(room, 'rlpq'))
            box->SetTextW(text.c_str());
        break;
    }
    case kStateRunning:
        // The army page stays until the army choice is answered.
        if (mPage != kPageArmy)
            ShowBracket(status, false);
        break;
    // Unlike a running status, a finished one replaces the army page too, since ShowBracket moves
    // to the running page.
    case kStateDone:
        ShowBracket(status, true);
        break;
    default:
        break;
    }
}

// Code 0 only empties the bracket; the page changes when a status arrives. A code without a case
// is dropped without a message.
void CTournamentDialog::OnJoinResult(int32_t code)
{
    CTextParamList params;
    switch (code)
    {
    case 0:
        ResetBracket();
        break;
    case 2:
    case 3:
        params.emplace_back("number", CParamValue::FromInt(code == 2 ? 0 : 3));
        ShowBox("$Gui.BattleFinder.Tournaments.Cannot Join Tournament",
                code == 2 ? "$Gui.BattleFinder.Tournaments.Need More Tickets"
                          : "$Gui.BattleFinder.Tournaments.Need More Boosters",
                params, "$Gui.Common.OK", kCmdAccept);
        break;
    case 6:
        ShowBox("$BattleFinder.Tournaments.Tournaments Disabled", "$BattleFinder.Tournaments.Tournaments disabled details",
                params, "$Common.OK", kCmdAccept);
        break;
    default:
        break;
    }
}

void CTournamentDialog::OnArmyChoice(int32_t result)
{
    CBattleFinderClient* const client = gBattleFinderClient;
    if (result == 0)
    {
        if (client != nullptr)
        {
            client->SetArmyChosen(true);
            LogMessage("Army chosen successfully\n");
            client->SetTournamentReady(false);
        }
        StartWaiting(kStatusReply);
        // Leaves the army page, which lets the next running status draw the bracket. After a
        // failure the army page stays up, so another choice can be made.
        ShowRunningPage();
    }
    else if (result == 1)
    {
        LogMessage("Failed to choose army successfully\n");
        if (client != nullptr)
            client->SetArmyChosen(false);
    }
}

void CTournamentDialog::OnLeft()
{
    LogMessage("Successfully left tournament inside tournament dialog\n");
    if (gBattleFinderClient != nullptr)
    {
        gBattleFinderClient->SetArmyChosen(false);
        gBattleFinderClient->SetTournamentReady(false);
    }
    // The places drop the player flags, but mBracket still owns those images until the next
    // ShowBracket or the destructor frees them.
    ResetBracket();
    ShowNoTournamentPage();
}

void CTournamentDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // Four bytes are needed for the id alone.
    if (IsCleared() || mClosing || source != kNetSourceBattleFinder || packet == nullptr || length < 4)
        return;
    const uint32_t id = BytesReadU32(packet);
    // The wait ends before the handler runs, because a handler may start a new one: OnArmyChoice
    // waits for a status, and clearing afterwards would cancel that wait. An awaited id of 0 means
    // that nothing is awaited.
    if (id == mAwaitedMessage && mAwaitedMessage != 0)
    {
        HideWaitingGroup();
        mReplyTimer = 0.0f;
        mAwaitedMessage = 0;
    }
    // The results are the word after the id.
    const bool hasResult = length >= 8;
    // A packet under 8 bytes has no result word. The replies that need one are then skipped, so
    // the 0 put here is not taken for success.
    const int32_t result = hasResult ? static_cast<int32_t>(BytesReadU32(packet + 4)) : 0;
    switch (id)
    {
    case kJoinReply:
        if (hasResult)
            OnJoinResult(result);
        break;
    case kStatusReply:
        OnStatus(packet, length);
        break;
    case kArmyList:
        OnArmyList(packet, length);
        break;
    case kArmyChoiceReply:
        if (hasResult)
            OnArmyChoice(result);
        break;
    case kLeftReply:
        // A refused leave keeps the player where they are.
        if (hasResult && result == 0)
            OnLeft();
        break;
    default:
        break;
    }
}

void CTournamentDialog::Update()
{
    WMenuScreen::Update();
    if (mClosing)
        return;
    const float dt = gFrameDeltaSeconds;
    if (mReplyTimer != 0.0f)
    {
        mReplyTimer -= dt;
        LogMessage("Waiting for packet %u... %f seconds left\n", mAwaitedMessage, static_cast<double>(mReplyTimer));
        if (mReplyTimer <= 0.0f)
        {
            // The wait is cleared before the box opens, so it cannot run out a second time while
            // the box is up. Afterwards the dialog closes only when a domain mode is running;
            // without one it stays open.
            mReplyTimer = 0.0f;
            mAwaitedMessage = 0;
            HideWaitingGroup();
            ShowBox("$Error.Connection Error", "$Error.Cannot Connect", {}, "$Common.OK", kCmdAccept);
            if (CVeskDomain::Current() != nullptr)
                Close(kCmdCancel);
            return;
        }
    }
    if (gBattleFinderClient == nullptr)
    {
        MakeFinderClient(&mConnectionLost);
        return;
    }
    // The running domain mode polls the client every frame; without one the dialog does.
    if (CVeskDomain::Current() == nullptr)
    {
        // The client's update can lead to the client being deleted, this dialog being replaced or
        // a close, so all three are checked before anything else is touched.
        gBattleFinderClient->Update(dt);
        if (gBattleFinderClient == nullptr || gTournamentDialog != this || mClosing)
            return;
    }
    // Repeated each frame, so this dialog takes over the client and its loss flag once the battle
    // finder has closed.
    gBattleFinderClient->SetDrivenByDialog(true);
    if (gBattleFinderDialog == nullptr)
        gBattleFinderClient->SetLostFlag(&mConnectionLost);
    if (CVeskDomain* const mode = CVeskDomain::Current(); mode != nullptr && mode->IsInTournament())
    {
        // In a tournament the client is called again each time kPollSeconds have passed. No wait
        // is started for it, so page commands keep working meanwhile.
        mPollTimer += dt;
        if (mPollTimer > kPollSeconds)
        {
            gBattleFinderClient->SetTournamentReady(false);
            mPollTimer = 0.0f;
        }
    }
    StepState(dt);
}

void CTournamentDialog::StepState(float dt)
{
    CBattleFinderClient* const client = gBattleFinderClient;
    mRetryTimer -= dt;
    // The timer stays below zero until a state sets it again, and every such frame raises the
    // count. A state that retries must therefore reset the timer when it sends.
    const bool expired = mRetryTimer < 0.0f;
    if (expired)
        ++mRetryCount;
    // Reached both when the client reports a loss and when a state below gives up by setting the
    // flag itself, in which case it is handled on the next frame.
    if (mConnectionLost != 0)
    {
        if (mState == kUnreachable)
            return;
        // Changed before the box opens, so a frame that runs while it is up returns above instead
        // of opening another one.
        mState = kUnreachable;
        mRetryTimer = 1.0e8f;
        mRetryCount = 0;
        ShowBox("$BattleFinder.Tournaments.Cannot Join Tournament", "$BattleFinder.Tournaments.Tournament Unreachable", {},
                "$Common.OK", kCmdCancel);
        Close(kCmdCancel);
        // The box and the close may have let other code delete or replace the client, so only the
        // one this step began with is deleted.
        if (gBattleFinderClient == client)
        {
            client->SetLostFlag(nullptr);
            delete client;
            gBattleFinderClient = nullptr;
        }
        return;
    }
    switch (mState)
    {
    case kConnecting:
        // Success is tested before the retry count, so a connection made by the last expiry still
        // counts. The login step keeps the same order.
        if (client->IsConnected())
        {
            mState = kLoggingIn;
            client->RequestLogin(false);
            mRetryTimer = kRetrySeconds;
            mRetryCount = 0;
        }
        else if (mRetryCount >= kMaxRetries)
            mConnectionLost = 1;
        else if (expired)
        {
            client->Connect();
            mRetryTimer = kRetrySeconds;
        }
        break;
    case kLoggingIn:
        if (client->IsLoggedIn())
        {
            mState = kAsking;
            client->SetTournamentReady(true);
            StartWaiting(kStatusReply);
            // The wait itself goes on and still holds back page commands; only its display is
            // hidden for this first request.
            HideWaitingGroup();
            mRetryTimer = kPollSeconds;
            mRetryCount = 0;
        }
        else if (client->GetLoginError() != 0)
            mState = kLoginRefused;
        else if (mRetryCount >= kMaxRetries)
            mConnectionLost = 1;
        else if (expired)
        {
            client->RequestLogin(false);
            mRetryTimer = kRetrySeconds;
        }
        break;
    case kAsking:
        // Running out of retries here does not count as a lost connection: the asking just stops,
        // and a status that comes later is still handled.
        if (mRetryCount >= kMaxRetries)
        {
            mState = kAnswered;
            mRetryCount = 0;
            mRetryTimer = kAnsweredRetrySeconds;
        }
        else if (expired)
        {
            client->SetTournamentReady(false);
            StartWaiting(kStatusReply);
            mRetryTimer = kPollSeconds;
        }
        break;
    case kLoginRefused:
    {
        // Set before the box, so the refusal is reported once. Login error 1 shows the invalid
        // login text, any other error the version text.
        mState = kFailed;
        const bool invalidLogin = client->GetLoginError() == 1;
        ShowBox("$Error.Connection Error", invalidLogin ? "$Error.Login Invalid" : "$Error.Invalid Version", {},
                "$Common.OK", kCmdAccept);
        Close(kCmdCancel);
        break;
    }
    default:
        break;
    }
}

int CTournamentDialog::HandleCommand(int command, void* ioParam)
{
    // During a wait the page's own commands are not carried out, but the base screen still
    // receives them.
    if (IsCleared() || mClosing || mReplyTimer != 0.0f)
        return WMenuScreen::HandleCommand(command, ioParam);
    const bool hasParam = ioParam != nullptr;
    // A parameter, when given, must point to a 32-bit integer; without one the page handlers see
    // 0.
    const int32_t param = hasParam ? *static_cast<const int32_t*>(ioParam) : 0;
    const int handled = mPage == kPageArmy ? HandleArmyCommand(command, ioParam) : HandlePageCommand(command, param, hasParam);
    return handled != 0 ? handled : WMenuScreen::HandleCommand(command, ioParam);
}

int CTournamentDialog::HandlePageCommand(int command, int32_t param, bool hasParam)
{
    CBattleFinderClient* const client = gBattleFinderClient;
    switch (mPage)
    {
    case kPageNone:
        if (command == kCmdAccept)
        {
            if (client != nullptr)
                client->JoinTournament(1, param);
            // Started even without a client, so the player gets the connection error when the time
            // runs out.
            StartWaiting(kJoinReply);
            return 1;
        }
        if (command == kCmdStatus)
        {
            if (client != nullptr)
                client->SetTournamentReady(false);
            return 1;
        }
        if (command == kCmdChoice && hasParam && param == 1)
        {
            ShowBox("$BattleFinder.Tournaments.Rules", "$BattleFinder.Tournaments.Rules Message", {}, "$Common.OK",
                    kCmdAccept);
            return 1;
        }
        return 0;
    case kPageWaiting:
        // Taken as handled, so that it does not go on to the base screen.
        if (command == kCmdAccept)
            return 1;
        if (command == kCmdLeave)
        {
            if (ShowBox("$BattleFinder.Tournaments.Leave Tournament", "$BattleFinder.Tournaments.Leave Prompt", {},
                        "$BattleFinder.Tournaments.Leave", kCmdAccept, "$BattleFinder.Tournaments.Stay",
                        kCmdCancel) == kCmdAccept)
            {
                if (client != nullptr)
                    client->LeaveTournament(param);
                StartWaiting(kLeftReply);
            }
            return 1;
        }
        return 0;
    case kPageRunning:
        if (command == kCmdAccept)
        {
            if (client != nullptr && client->GetAutoJoin())
            {
                uint32_t code = 'warS';
                WMenuScreen::HandleCommand(kCmdCode, &code);
            }
            return 1;
        }
        if (command == kCmdLeave)
        {
            // The state comes from the last status kept by OnStatus, not from the page, because a
            // finished tournament is shown on the running page too.
            const bool done = static_cast<int32_t>(BytesReadU32(mLastInfo + 8)) == kStateDone;
            const bool eliminated = client != nullptr && client->IsTournamentFinished();
            // The prompt appears only for a real forfeit. When the tournament is over or the
            // player is out, the button reads "LEAVE" and the request goes out without asking.
            if (!done && !eliminated &&
                ShowBox("$BattleFinder.Tournaments.Forfeit", "$BattleFinder.Tournaments.Forfiet prompt", {},
                        "$BattleFinder.Tournaments.Forfeit", kCmdAccept, "$BattleFinder.Tournaments.Stay",
                        kCmdCancel) != kCmdAccept)
                return 1;
            if (client != nullptr)
                client->LeaveTournament(static_cast<int32_t>(BytesReadU32(mLastInfo + 4)));
            StartWaiting(kLeftReply);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}
