/*
 * Runs the screen where a player browses battles, joins one or opens the battle builder; with a
 * preselection it registers a quest or raid instead. Update drives it: each frame it looks for a
 * begun battle, a missing client and a lost connection, in that order, before StepState moves on
 * through connecting, login and listing. Battle news enters through UpdateBattleEntry,
 * RemoveBattle, OnJoinResult and OnBattleCreated, which keep mBattles, mSelectedBattleId and
 * mInLobby in step with the widgets. Requests go out through the global gBattleFinderClient, which
 * can outlive the dialog.
 */
#include "source/gameiface/CBattleFinderDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CGameSettings.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CBattleBuilderDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/TextNamespace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Four-character ids by which Find looks up widgets of the loaded layout, so a change here needs
// the same change there.
constexpr int32_t kTableId = 'tabl';
constexpr int32_t kScrollPaneId = 'scro';
constexpr int32_t kListPanelId = 'tact';
constexpr int32_t kSliderContainerId = 'slid';
constexpr int32_t kLobbyPanelId = 'lwct';
constexpr int32_t kCreateButtonId = 'crbt';
constexpr int32_t kJoinButtonId = 'jnbt';
constexpr int32_t kStatusTextId = 'strd';
constexpr int32_t kConnectingPaneId = 'cnct';
constexpr int32_t kFirstSideButtonId = 'batt';
constexpr int32_t kSecondSideButtonId = 'batr';
// StepState counts an expiry before it tests this limit, so the first two expiries repeat the
// request and the third ends the wait.
constexpr int32_t kMaxRetries = 3;
constexpr int32_t kTournamentType = 4;
constexpr int32_t kEscapeKey = 27;
// CreateBattle wants at least one building of each of these two kinds.
constexpr int32_t kWarBuildingA = 5;
constexpr int32_t kWarBuildingB = 14;
// Counted in UTF-16 units, as RegisterQuest cuts a std::u16string with it.
constexpr size_t kQuestDescriptionChars = 63;

// The nation of the running domain mode comes first; the global one stands in when there is no
// mode, no nation or no info on it. Callers test the result for null.
NationInfo* OwnNation()
{
    CVeskDomain* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    if (nation != nullptr && nation->GetNation() != nullptr)
        return nation->GetNation();
    return gpCurrNationRef;
}

// Needs both the domain mode and the finder client, so without a client the answer is false even
// if the mode says it is in a tournament.
bool InRunningTournament()
{
    CVeskDomain* const mode = CVeskDomain::Current();
    return mode != nullptr && mode->IsInTournament() && gBattleFinderClient != nullptr &&
           !gBattleFinderClient->IsTournamentFinished();
}

// Copies up to the first zero byte, or the whole field if it holds none, so a completely filled
// field is not read past its end.
std::string FieldText(const uint8_t* field, size_t bytes)
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), bytes));
}

// A battle type's name as the list shows it, with the scrimmage or hardcore mark.
std::u16string ListTypeText(const BattleListEntry& entry)
{
    // Indexed by the battle type, so the order must follow the type numbers 0 to 4. A type outside
    // that range, such as the 5 RegisterQuest can send, takes the PVPQuest text.
    static constexpr const char* kNames[] = {
        "$.Gui.BattleFinder.BattleTypes.FFA",   "$.Gui.BattleFinder.BattleTypes.Team",
        "$.Gui.BattleFinder.BattleTypes.Quest", "$.Gui.BattleFinder.BattleTypes.Raid",
        "$.Gui.BattleFinder.BattleTypes.Tournament"};
    const bool known = entry.mType >= 0 && entry.mType <= 4;
    std::u16string text = FinderText(known ? kNames[entry.mType] : "$.Gui.BattleFinder.BattleTypes.PVPQuest");
    // Types 3 and 4, raid and tournament, never get a mark. For the others scrimmage wins if both
    // flags are set: type 1 with both reads as the team name followed by the scrimmage text.
    if (entry.mType != 3 && entry.mType != kTournamentType)
    {
        if (entry.mScrimmage != 0)
            text += u" " + FinderText("$.Gui.BattleFinder.Scrimmage");
        else if (entry.mHardcore != 0)
            text += u" " + FinderText("$.Gui.BattleFinder.Hardcore");
    }
    return text;
}

// A missing group, an unknown id or a widget that is no text box trips the assertion and changes
// nothing.
void SetBoxText(WGraphicGroup* group, int32_t id, const std::u16string& text)
{
    auto* const box = group != nullptr ? dynamic_cast<WTextBox*>(group->FindByID(id)) : nullptr;
    WASSERT_TEXT(box != nullptr, "textBox != NULL");
    if (box != nullptr)
        box->SetTextW(text.c_str());
}
} // namespace

// The flag belongs to the caller and has to stay alive as long as the client may set it; a dialog
// that goes away first must pass null to SetLostFlag.
void MakeFinderClient(uint8_t* lostFlag)
{
    gBattleFinderClient = new CBattleFinderClient(BattleFinderHost(), true);
    gBattleFinderClient->SetLostFlag(lostFlag);
}

// Keys that begin with "$Gui." or "$General." name their own text file and are looked up without
// one. Any other key is resolved in the "Gui" file: "$.Gui.BattleFinder.City" has a dot after the
// dollar sign, so it takes that second way.
std::u16string FinderText(std::string_view key)
{
    const bool namesItsFile = key.starts_with("$Gui.") || key.starts_with("$General.");
    std::u16string out;
    gTextDatabase.Localize(key, out, namesItsFile ? nullptr : gTextDatabase.FindFile("Gui"));
    return out;
}

// Reads fixed offsets and gets no length, so the caller must supply a complete record: at least
// 148 bytes plus kBattleRecordTextField.
BattleListEntry BattleListEntry::FromRecord(const uint8_t* record)
{
    BattleListEntry entry;
    entry.mBattleId = static_cast<int32_t>(BytesReadU32(record));
    entry.mHidden = static_cast<int32_t>(BytesReadU32(record + 4));
    // The 16-bit fields are read unsigned and then cast to signed, so stored bytes FF FF come out
    // as -1 and not 65535.
    entry.mFreePlaces = static_cast<int16_t>(BytesReadU16(record + 8));
    entry.mPlayers = static_cast<int16_t>(BytesReadU16(record + 10));
    entry.mCP = static_cast<int16_t>(BytesReadU16(record + 12));
    entry.mType = static_cast<int16_t>(BytesReadU16(record + 14));
    entry.mTerritory = static_cast<int16_t>(BytesReadU16(record + 16));
    entry.mHidden16 = BytesReadU16(record + 18);
    entry.mScrimmage = record[20];
    entry.mHardcore = record[21];
    entry.mPassword = record[22];
    entry.mFirstText = FieldText(record + 23, kBattleRecordNameField);
    entry.mDescription = FieldText(record + 148, kBattleRecordTextField);
    return entry;
}

// Reuses a client that already exists, for instance one an earlier dialog kept for a running
// tournament. If that client is logged in, the connect and login states are skipped.
CBattleFinderDialog::CBattleFinderDialog(WGraphicGroup* parent, int32_t preselection, const RaidRequest* raid)
    : WMenuScreen(parent), mPreselection(preselection)
{
    if (raid != nullptr)
        mRaidRequest = *raid;
    gBattleFinderDialog = this;
    if (gBattleFinderClient != nullptr)
    {
        if (gBattleFinderClient->IsConnected() && gBattleFinderClient->IsLoggedIn())
            mState = kRequestingList;
    }
    else
    {
        MakeFinderClient(&mConnectionLost);
    }
    // A client that was already there still has to be pointed at this dialog's flag; for a new one
    // this repeats what MakeFinderClient did.
    gBattleFinderClient->SetLostFlag(&mConnectionLost);
    if (mState == kRequestingList)
    {
        // Logged in before the dialog opened: the list is asked for at once.
        gBattleFinderClient->RequestBattleList(-1, -1);
        // A negative timer counts as expired on the first StepState, so a preselected quest or
        // raid is registered at once instead of after the list wait.
        mRetryTimer = mPreselection != 0 ? -1.0f : kListRetrySeconds;
    }
}

// Leaves the battle while the client still exists and only then decides whether to log out and
// delete it.
CBattleFinderDialog::~CBattleFinderDialog()
{
    if (gBattleFinderClient != nullptr)
    {
        if (mHasListing != 0)
            gBattleFinderClient->LeaveBattle(mListing.GetHead().mWords[0]);
        // The flag is a member of this dialog, so a client that lives on must not keep its
        // address.
        gBattleFinderClient->SetLostFlag(nullptr);
        // A begun battle or a running tournament still needs the connection after the dialog is
        // gone.
        const bool keep = mBeginReceived != 0 || InRunningTournament();
        if (!keep)
        {
            gBattleFinderClient->Logout();
            delete gBattleFinderClient;
            gBattleFinderClient = nullptr;
        }
    }
    // Another finder may have registered itself since; its entry must stay.
    if (gBattleFinderDialog == this)
        gBattleFinderDialog = nullptr;
}

void CBattleFinderDialog::SetTerritoryCodes(const int32_t (&codes)[9])
{
    std::copy(std::begin(codes), std::end(codes), mTerritoryCodes);
}

// With an assertion text a missing widget is reported; without one the lookup is silent, for
// callers that simply skip an absent widget. Null is returned in both cases.
WGraphic* CBattleFinderDialog::Find(int32_t id, const char* assertion) const
{
    WGraphic* const graphic = const_cast<CBattleFinderDialog*>(this)->FindChildByID(id);
    if (assertion != nullptr)
        WASSERT_TEXT(graphic != nullptr, assertion);
    return graphic;
}

void CBattleFinderDialog::SetText(int32_t id, const char* key)
{
    if (auto* const box = dynamic_cast<WTextBox*>(Find(id, "textBox != NULL")))
        box->SetTextByKey(key);
}

// A null key keeps the label and changes only the enabled state, which is also set on a pane that
// is no text button.
void CBattleFinderDialog::SetButton(int32_t id, const char* key, bool enabled)
{
    WGraphic* const pane = Find(id, "pane != NULL");
    if (pane == nullptr)
        return;
    if (auto* const button = dynamic_cast<WTextButton*>(pane); button != nullptr && key != nullptr)
        button->SetTextByKey(key);
    pane->SetEnabled(enabled);
}

// The pointer goes into mBattles, so adding or erasing a battle can invalidate it. Callers read
// what they need before they open a box that may let the list change.
const BattleListEntry* CBattleFinderDialog::FindBattle(int32_t battleId) const
{
    for (const BattleListEntry& entry : mBattles)
        if (entry.mBattleId == battleId)
            return &entry;
    return nullptr;
}

// mBusy is set for as long as the box is open, and the pressed command is returned.
int32_t CBattleFinderDialog::ShowMessage(const char* subject, const char* body, int32_t command)
{
    mBusy = 1;
    CMsgDialog box;
    const int32_t pressed = box.Show(subject, body, "$Common.OK", command);
    mBusy = 0;
    return pressed;
}

std::u16string CBattleFinderDialog::AskPassword()
{
    mBusy = 1;
    const std::u16string title = FinderText("$Gui.BattleFinder.Enter Password");
    const std::u16string prompt = FinderText("$Gui.BattleFinder.Enter Password Message");
    std::u16string answer(ShowTextInputBox(title.c_str(), prompt.c_str(), kPasswordChars, nullptr, 0));
    mBusy = 0;
    // Enforces the length limit on the result itself, whatever the input box returned.
    if (answer.size() > static_cast<size_t>(kPasswordChars))
        answer.resize(static_cast<size_t>(kPasswordChars));
    return answer;
}

// Offers the territories 1 to 8 whose code is nonzero and never index 0. Without a screen manager
// it returns kNoTerritory.
int32_t CBattleFinderDialog::AskTerritory()
{
    const auto* const app = dynamic_cast<CVeskApp*>(WApplication::cMasterApp);
    WScreenManager* const manager = app != nullptr ? app->GetScreenManager() : nullptr;
    if (manager == nullptr)
        return CTerritoryPopup::kNoTerritory;
    auto* const popup = new CTerritoryPopup(nullptr);
    popup->SetOffered(0, 0);
    for (int32_t i = 1; i < 9; ++i)
        popup->SetOffered(i, mTerritoryCodes[i] != 0 ? 1 : 0);
    mBusy = 1;
    const int32_t chosen = manager->ShowModal(CTerritoryPopup::kLayout, popup, kNoScreenID);
    mBusy = 0;
    return chosen;
}

void CBattleFinderDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mSlider = BindScrollBar(*this, 0, kSliderContainerId, "slider != NULL", kSliderMessage);
    if (mSlider != nullptr)
        mSlider->SetSuperCommander(this);
    // With a preselection there is nothing to choose: the list is hidden, the side buttons are
    // disabled and the lobby panel shows from the start.
    if (mPreselection != 0)
    {
        if (WGraphic* const list = Find(kListPanelId))
            list->SetVisible(false);
        for (const int32_t id : {kFirstSideButtonId, kSecondSideButtonId})
            if (WGraphic* const button = Find(id))
                button->SetEnabled(false);
    }
    if (WGraphic* const lobby = Find(kLobbyPanelId))
        lobby->SetVisible(mPreselection != 0);
    if (mPreselection == 0)
        Refresh();

    // Without a nation the panel keeps the texts of its layout.
    if (const NationInfo* const nation = OwnNation())
    {
        SetBoxText(this, 'ndid', nation->mName);
        std::u16string fieldable = FinderText("$Gui.BattleFinder.CPFieldable");
        // The value is looked up by a zero-based level, so level 1 passes 0. The number and a
        // blank go in front of the localized text.
        const std::string number = std::to_string(GetCappedLinearValue(nation->mLevel - 1)) + " ";
        SetBoxText(this, 'pdpc', NetUtf8ToWide(number) + fieldable);
        std::u16string faction;
        // Only the low byte selects the faction's text; the upper bits of mValue16 are masked off.
        GetCommonText(nation->mValue16 & 0xFFu, faction);
        SetBoxText(this, 'gddp', faction);
        SetBoxText(this, 'gidp', nation->mGuildName);
    }
    if (mState == kRequestingList)
    {
        if (WGraphic* const connecting = Find(kConnectingPaneId))
            connecting->SetVisible(false);
        SetButton(kCreateButtonId, nullptr, true);
    }
    if (mPreselection == 0)
        gTutorialTips.ShowTip("war");
}

void CBattleFinderDialog::SetActive(bool active)
{
    WMenuScreen::SetActive(active);
    if (!active)
        return;
    if (mCreationPending != 0)
        UpdateLobbyButtons(true);
    // CreateBattle takes its builder from this global, so clearing it on return makes the next
    // Create build a fresh dialog.
    gBattleBuilderDialog = nullptr;
}

void CBattleFinderDialog::Refresh()
{
    FillBattleList();
}

// Replaces the entry with the same battle id in place, so the battle keeps its row, and appends it
// if the id is new. Each id therefore appears once. A null record is ignored.
void CBattleFinderDialog::UpdateBattleEntry(const uint8_t* record)
{
    if (record == nullptr)
        return;
    BattleListEntry entry = BattleListEntry::FromRecord(record);
    for (BattleListEntry& held : mBattles)
        if (held.mBattleId == entry.mBattleId)
        {
            held = std::move(entry);
            FillBattleList();
            return;
        }
    mBattles.push_back(std::move(entry));
    FillBattleList();
}

// Rebuilds every row from mBattles. The heights are summed on the way, because ResetScrollBar
// needs the total to decide whether a bar is needed.
void CBattleFinderDialog::FillBattleList()
{
    auto* const table = dynamic_cast<WTable*>(Find(kTableId, "battleTable != NULL"));
    if (table == nullptr)
        return;
    auto* const pane = dynamic_cast<WGraphic2D*>(Find(kScrollPaneId));
    table->Clear();
    table->AddColumns(1);
    table->AddRows(static_cast<int>(mBattles.size()));
    if (pane != nullptr)
        table->SetColumnWidth(0, pane->GetWidthf());
    float total = 0.0f;
    for (size_t i = 0; i < mBattles.size(); ++i)
    {
        // Row i shows mBattles[i]; SelectRow relies on this to turn a clicked row back into a
        // battle id.
        const BattleListEntry& entry = mBattles[i];
        WGraphic2D* const row = AddTableCell(*table, kRowLayout, pane != nullptr ? pane : table, this, 0, static_cast<int>(i));
        WASSERT_TEXT(row != nullptr, "rowData != NULL");
        if (row == nullptr)
            continue;
        // The last row's height is kept as the measure for the mouse wheel step.
        mRowHeight = static_cast<int32_t>(row->GetHeightf());
        total += row->GetHeightf();
        auto* const cells = dynamic_cast<WGraphicGroup*>(row);
        if (entry.mType != kTournamentType)
            SetBoxText(cells, 'terr',
                       FinderText(entry.mTerritory != 0 ? "$.Gui.BattleFinder.Territory" : "$.Gui.BattleFinder.City"));
        SetBoxText(cells, 'type', ListTypeText(entry));
        char players[32];
        // Players present, then all places: 1 player and 3 free places read "1/4".
        std::snprintf(players, sizeof(players), "%d/%d", entry.mPlayers, entry.mPlayers + entry.mFreePlaces);
        SetBoxText(cells, 'play', NetUtf8ToWide(players));
        std::u16string cp;
        gTextDatabase.LocalizeWithParams("$General.Common.Num CP", cp,
                                         {CTextParam("number", CParamValue::FromInt(entry.mCP))});
        SetBoxText(cells, 'cpid', cp);
        SetBoxText(cells, 'dom1', NetUtf8ToWide(entry.mDescription));
    }
    table->LayoutCells();
    if (WGraphic* const spare = Find('sact'))
        spare->SetVisible(false);
    ResetScrollBar(total);
}

// The bar appears only if the rows are higher than the pane: rows of 500 in a pane of 300 give the
// range 0 to 500, rows of 200 hide it.
void CBattleFinderDialog::ResetScrollBar(float rowsHeight)
{
    auto* const pane = dynamic_cast<WScrollView*>(Find(kScrollPaneId));
    if (mSlider == nullptr)
        return;
    const bool overflow = pane != nullptr && pane->GetHeightf() < rowsHeight;
    mSlider->SetRange(0, overflow ? static_cast<int32_t>(rowsHeight) : 0);
    mSlider->SetVisible(overflow);
    // The bar's track goes with it.
    if (WGraphic* const container = Find(kSliderContainerId))
        container->SetVisible(overflow && mInLobby == 0);
    // Bar and pane both go back to the top; moving just one would leave them out of step.
    mSlider->SetValue(0);
    if (pane != nullptr)
        pane->SetScrollOffset(pane->GetScrollOffsetX(), 0.0f);
}

void CBattleFinderDialog::Scroll(int32_t delta)
{
    const WGraphic* const table = Find(kTableId);
    if (table == nullptr || !table->IsShown() || mSlider == nullptr)
        return;
    // Clamping keeps the value within the slider's range; a hidden bar has the range 0 to 0, so
    // nothing moves.
    const int32_t value = std::clamp(mSlider->GetValue() - delta, mSlider->GetMinimum(), mSlider->GetMaximum());
    mSlider->SetValue(value);
    // The pane's offset is the negated slider value: 120 on the bar moves the rows to -120.
    // ListenToMessage does the same when the bar itself is dragged.
    if (auto* const pane = dynamic_cast<WScrollView*>(Find(kScrollPaneId)))
        pane->SetScrollOffset(pane->GetScrollOffsetX(), -static_cast<float>(value));
}

void CBattleFinderDialog::ListenToMessage(int message, void* ioParam)
{
    (void)ioParam;
    if (message != kSliderMessage || mSlider == nullptr)
        return;
    if (auto* const pane = dynamic_cast<WScrollView*>(Find(kScrollPaneId)))
        pane->SetScrollOffset(pane->GetScrollOffsetX(), -static_cast<float>(mSlider->GetValue()));
}

// If the battle being removed is the one whose lobby is open, the list comes back first and the
// player is told why. Another player's battle goes through OnJoinResult as a failure; the player's
// own just resets the buttons.
void CBattleFinderDialog::RemoveBattle(int32_t battleId)
{
    if (mBattles.empty())
    {
        mSelectedBattleId = -1;
        return;
    }
    if (battleId == mSelectedBattleId)
    {
        if (mInLobby != 0)
        {
            if (WGraphic* const list = Find(kListPanelId))
                list->SetVisible(true);
            if (WGraphic* const lobby = Find(kLobbyPanelId))
                lobby->SetVisible(false);
            SetButton(kCreateButtonId, nullptr, true);
            if (battleId != mOwnBattleId)
            {
                // 1 reports the battle as not available. A tournament uses 14 when the countdown
                // is below one second and the player is missing or not ready, and 13 otherwise:
                // 0.5 seconds left and not ready gives 14, 20 seconds left gives 13.
                int32_t code = 1;
                const BattleListEntry* const entry = FindBattle(battleId);
                if (entry != nullptr && entry->mType == kTournamentType)
                {
                    const BattlePlayer* const own = OwnEntry();
                    const bool notReady = own == nullptr || own->mReady == 0;
                    code = gBattleFinderClient != nullptr && gBattleFinderClient->GetTournamentCountdown() < 1.0f &&
                                   notReady
                               ? 14
                               : 13;
                }
                OnJoinResult(battleId, false, code);
            }
            else
                UpdateLobbyButtons(false);
            SetCurrentBattle(nullptr);
        }
        mSelectedBattleId = -1;
        if (auto* const table = dynamic_cast<WTable*>(Find(kTableId)))
        {
            int flags = 0;
            table->SetSelection(-1, -1, &flags);
        }
    }
    // Erased last, since FindBattle above needs the entry to tell a tournament from other battles.
    std::erase_if(mBattles, [battleId](const BattleListEntry& entry) { return entry.mBattleId == battleId; });
}

// The selected battle counts as joined only while the lobby is open; 0 means none.
int32_t CBattleFinderDialog::GetJoinedBattleId() const
{
    return mInLobby != 0 ? mSelectedBattleId : 0;
}

// Keeps its own copy of the listing, so the caller's may go away. Null empties the copy and makes
// GetCurrentBattle return null. The lobby is redrawn only if it is open.
void CBattleFinderDialog::SetCurrentBattle(const BattleListing* listing)
{
    if (listing == nullptr)
    {
        mListing = BattleListing();
        mHasListing = 0;
        return;
    }
    mListing = *listing;
    mHasListing = 1;
    if (mInLobby != 0)
        ShowBattleInfo();
}

// Points at the dialog's own copy, so changes made through it are kept, and the next
// SetCurrentBattle overwrites them.
BattleListing* CBattleFinderDialog::GetCurrentBattle()
{
    return mHasListing != 0 ? &mListing : nullptr;
}

// A row outside the list, such as the -1 passed for no selection, selects battle 0, which also
// disables the Join button.
void CBattleFinderDialog::SelectRow(int32_t row)
{
    mSelectedBattleId = row >= 0 && static_cast<size_t>(row) < mBattles.size() ? mBattles[static_cast<size_t>(row)].mBattleId : 0;
    SetButton(kJoinButtonId, nullptr, mSelectedBattleId != 0);
}

// Works out the value that goes with the join request: 10 for a tournament, the chosen territory
// from 1 to 8 for a territory battle, 0 for a city battle.
void CBattleFinderDialog::ActivateSelected()
{
    // Both 0 and -1 are used for "nothing selected", hence the test against 1.
    if (mSelectedBattleId < 1)
        return;
    const BattleListEntry* const entry = FindBattle(mSelectedBattleId);
    if (entry == nullptr)
        return;
    // A tournament can be joined only if the client has auto-join set; otherwise the player gets a
    // message and no request is sent.
    if (entry->mType == kTournamentType && (gBattleFinderClient == nullptr || !gBattleFinderClient->GetAutoJoin()))
    {
        ShowMessage("$BattleFinder.Tournaments.In Tournament", "$BattleFinder.Tournaments.Choose Army Fail", kCmdAccept);
        return;
    }
    int32_t value = 0;
    if (entry->mType == kTournamentType)
        value = 10;
    else if (entry->mTerritory != 0)
    {
        value = AskTerritory();
        // Anything outside 1 to 8, kNoTerritory included, means no territory was picked, so the
        // join is dropped while the list is still showing.
        if (value < 1 || value > 8)
            return;
    }
    JoinSelectedBattle(value);
}

void CBattleFinderDialog::JoinSelectedBattle(int32_t value)
{
    if (mSelectedBattleId < 1)
        return;
    // Set before the server answers, so commands already act as in a lobby. A refusal takes it
    // back through OnJoinResult and UpdateLobbyButtons(false).
    mInLobby = 1;
    if (WGraphic* const list = Find(kListPanelId))
        list->SetVisible(false);
    SetButton(kCreateButtonId, nullptr, false);
    std::u16string password;
    const BattleListEntry* const entry = FindBattle(mSelectedBattleId);
    if (entry != nullptr && entry->mPassword != 0)
        password = AskPassword();
    mReadyBox = nullptr;
    if (gBattleFinderClient != nullptr)
        gBattleFinderClient->JoinBattle(mSelectedBattleId, value, password.c_str());
    SetText(kStatusTextId, "$BattleFinder.Messages.Attempt to Join");
}

// Handles the answer to a join, and is also called by RemoveBattle with a failure code when the
// open battle disappears.
void CBattleFinderDialog::OnJoinResult(int32_t battleId, bool success, int32_t reason)
{
    if (success)
    {
        UpdateLobbyButtons(true);
        if (gBattleFinderClient != nullptr)
            gBattleFinderClient->RequestBattleDetails(battleId);
        SetText(kStatusTextId, "$battleFinder.Joined Battle");
        // Must come after UpdateLobbyButtons(true), which selects mOwnBattleId; the battle just
        // joined may belong to someone else. The lobby is then drawn again with the right id.
        mSelectedBattleId = battleId;
        ShowBattleInfo();
        return;
    }
    // A dialog opened for a preselection has no list to go back to, so a refusal closes it without
    // a message.
    if (mPreselection != 0)
    {
        Close(kCmdCancel);
        return;
    }
    struct Failure
    {
        int32_t code;
        const char* subject;
        const char* body;
    };
    static constexpr Failure kFailures[] = {
        {1, "$BattleFinder.Join fail", "$BattleFinder.Not available"},
        {2, "$BattleFinder.Join fail", "$BattleFinder.Battle Full"},
        {5, "$BattleFinder.Join fail", "$BattleFinder.Battle Full"},
        {4, "$BattleFinder.Join fail", "$BattleFinder.Incorrect Password"},
        {10, "$BattleFinder.Removed From Battle", "$BattleFinder.Kicked"},
        {11, "$BattleFinder.Removed From Battle", "$BattleFinder.Banned"},
        {12, "$BattleFinder.Join fail", "$BattleFinder.Tournaments.Create Battle Fail"},
        {13, "$BattleFinder.Tournaments.Forfeit", "$BattleFinder.Tournaments.Forfiet notice"},
        {14, "$BattleFinder.Tournaments.Forfeit", "$BattleFinder.Tournaments.Not Ready Forfeit"},
    };
    // A code missing from the table shows no box, but the buttons below are still reset. Codes 2
    // and 5 give the same message.
    for (const Failure& failure : kFailures)
        if (failure.code == reason)
        {
            ShowMessage(failure.subject, failure.body, kCmdAccept);
            break;
        }
    UpdateLobbyButtons(false);
    SetButton(kCreateButtonId, nullptr, true);
}

void CBattleFinderDialog::OnBattleCreated(bool success, int32_t battleId)
{
    // Stored first, because UpdateLobbyButtons(true) selects the battle by this id.
    mOwnBattleId = battleId;
    mCreationPending = success ? 1 : 0;
    if (!success)
        return;
    UpdateLobbyButtons(true);
    mCreationPending = 0;
}

// Switches between list and lobby. The same two buttons serve both: Create turns into Start and
// Join into Leave, while the list panel and the lobby panel trade places.
void CBattleFinderDialog::UpdateLobbyButtons(bool inLobby)
{
    LogMessage("Entering Battle Lobby...\n");
    mInLobby = inLobby ? 1 : 0;
    if (WGraphic* const list = Find(kListPanelId))
        list->SetVisible(!inLobby);
    if (WGraphic* const lobby = Find(kLobbyPanelId))
        lobby->SetVisible(inLobby);
    // The list's bar goes with the list, as long as the list needs it.
    if (WGraphic* const container = Find(kSliderContainerId))
        container->SetVisible(!inLobby && mSlider != nullptr && mSlider->IsVisible());
    SetButton(kCreateButtonId, inLobby ? "$Common.Start" : "$BattleFinder.Create Battle", !inLobby);
    SetButton(kJoinButtonId, inLobby ? "$BattleFinder.Leave Battle" : "$BattleFinder.Join Battle", inLobby);
    for (const int32_t id : {kFirstSideButtonId, kSecondSideButtonId})
        if (WGraphic* const button = Find(id))
            button->SetEnabled(!inLobby);
    // Leaving the lobby clears the selection; entering it selects the player's own battle, so a
    // caller that joined another one has to set the id afterwards.
    mSelectedBattleId = inLobby ? mOwnBattleId : 0;
    if (inLobby)
        ShowBattleInfo();
}

// Reports to the super commander once; later calls do nothing, and Update stops working as soon as
// mClosing is set.
void CBattleFinderDialog::Close(int32_t result)
{
    if (mClosing)
        return;
    mClosing = true;
    ReportToSuper(result);
}

// The id serves as a reason here: -1 says players are not ready, 0 that the battle could not
// start. Other values show nothing.
void CBattleFinderDialog::OnBeginBattleFailed(int32_t battleId)
{
    if (battleId == -1)
        ShowMessage("$BattleFinder.Not Ready", "$BattleFinder.Not Ready Details", kCmdCancel);
    else if (battleId == 0)
        ShowMessage("$Error.Error", "$BattleFinder.Could Not Start", kCmdCancel);
}

// Only records the start. The next Update sees mBeginReceived and closes with kCmdBattle, and the
// destructor then keeps the client.
void CBattleFinderDialog::OnBeginBattle(int32_t battleId, uint32_t address)
{
    (void)battleId;
    mBeginReceived = 1;
    mBattleServerAddress = address;
    if (mSelectedBattleId == 0)
        LogMessage("Assertion: battleID = selectedBattleID\n");
    char dotted[CGameSettings::kHostSize];
    // The lowest byte is printed first: 0x04030201 starts with 1 and ends with 4.
    std::snprintf(dotted, sizeof(dotted), "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  address >> 24);
    if (gGameSettings != nullptr)
        std::snprintf(gGameSettings->mBattleServerIP, sizeof(gGameSettings->mBattleServerIP), "%s", dotted);
}

// Latency for a battle other than the joined one is dropped, as is any that arrives before a
// listing is held.
void CBattleFinderDialog::UpdateBattleLatency(int32_t player, int32_t milliseconds, int32_t battleId)
{
    if (battleId != GetJoinedBattleId() || mHasListing == 0)
        return;
    if (BattlePlayer* const entry = mListing.FindPlayerById(player))
        entry->mWords[4] = milliseconds;
    ShowBattleInfo();
}

// Serves the button that reads Create in the list and Start in the lobby. The login, tournament
// and building checks come first and apply to both uses.
void CBattleFinderDialog::CreateBattle()
{
    if (gBattleFinderClient == nullptr || !gBattleFinderClient->IsLoggedIn())
        return;
    // -1 stands for no listing. During a running tournament only a held listing of type 2 or 4
    // gets past the next test, so without a listing the request is refused.
    const int32_t listingType = mHasListing != 0 ? battlelobby::TypeOf(mListing.GetHead().mWords[1]) : -1;
    if (InRunningTournament() && listingType != 2 && listingType != kTournamentType)
    {
        ShowMessage("$BattleFinder.Tournaments.In Tournament", "$BattleFinder.Tournaments.Create Battle Fail", kCmdAccept);
        return;
    }
    CVeskDomain* const mode = CVeskDomain::Current();
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    if (nation == nullptr || nation->CountBuildings(kWarBuildingA) < 1 || nation->CountBuildings(kWarBuildingB) < 1)
    {
        ShowMessage("$Error.Prereq Not Met", "$Domain.Quest Requirements", kCmdAccept);
        return;
    }
    if (mInLobby != 0)
    {
        const BattleListEntry* const entry = FindBattle(mSelectedBattleId);
        // The player's own battle and a tournament are started from here; in anyone else's lobby
        // the command leaves the battle.
        if (IsOwnBattle() || (entry != nullptr && entry->mType == kTournamentType))
            StartBattle();
        else
            LeaveSelectedBattle();
        return;
    }
    auto* builder = dynamic_cast<CBattleBuilderDialog*>(gBattleBuilderDialog);
    if (builder == nullptr)
        builder = new CBattleBuilderDialog(nullptr);
    mCreationPending = 0;
    builder->SetTerritoryCodes(mTerritoryCodes);
    builder->ResetResult();
    auto* const hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    if (LoadDialog(builder, CBattleBuilderDialog::kLayout) == nullptr)
        return;
    if (hud != nullptr)
        hud->ShowDialog(builder, false);
}

// The preselection is either kRaidCreationValue, which sends the raid request held by the dialog,
// or a scenario id, which registers a quest.
void CBattleFinderDialog::RegisterPreselection()
{
    if (gBattleFinderClient == nullptr)
        return;
    if (mPreselection == static_cast<int32_t>(kRaidCreationValue))
    {
        // A raid without a target name or territory sends nothing.
        if (mRaidRequest.mTarget[0] != '\0' && mRaidRequest.mTerritory != 0)
        {
            RaidRecord raid;
            raid.mValue = static_cast<uint16_t>(mRaidRequest.mTerritory);
            raid.mTime = static_cast<uint16_t>(mRaidRequest.mPortalTime);
            raid.mCP = static_cast<uint16_t>(mRaidRequest.mCP);
            // strnlen bounds the read in case the name fills its field without a zero, and the cut
            // leaves one byte of the record's field free.
            const std::string_view target(mRaidRequest.mTarget, strnlen(mRaidRequest.mTarget, sizeof(mRaidRequest.mTarget)));
            const std::string_view cut = NetCutUtf8(target, sizeof(raid.mTarget) - 1);
            std::memcpy(raid.mTarget, cut.data(), cut.size());
            gBattleFinderClient->RequestTerritoryRaid(raid);
        }
    }
    else
        RegisterQuest();
    mRetryCount = 0;
    // More than eleven days, so the registration is not repeated while the dialog is open.
    mRetryTimer = 999999.0f;
}

// Builds the description from the player's name and the quest's title and registers the battle.
// The caller has already checked that the client exists.
void CBattleFinderDialog::RegisterQuest()
{
    // The scenario list is loaded only if nobody holds it yet, and only a list loaded here is
    // deleted again.
    const bool madeList = gScenarioList == nullptr;
    if (madeList)
    {
        gScenarioList = new CScenarioList;
        gScenarioList->Load();
    }
    const uint32_t id = static_cast<uint32_t>(mPreselection);
    // Stays as the title if the scenario or its text namespace is not found.
    std::u16string title = u"Unknown Quest";
    if (const ScenarioEntry* const entry = gScenarioList->GetScenario(id))
    {
        const char* const space = entry->mTextNamespace.Get();
        const TextNamespace* const names = space != nullptr && *space != '\0' ? gTextDatabase.FindNamespace(space) : nullptr;
        if (names != nullptr)
        {
            const char* const key = entry->mTitle.Get();
            gTextDatabase.Localize(key != nullptr && *key != '\0' ? key : "$title", title, names);
        }
    }
    // The entry belongs to the list, so the title had to be resolved before this point.
    if (madeList)
    {
        delete gScenarioList;
        gScenarioList = nullptr;
    }
    const NationInfo* const nation = OwnNation();
    std::u16string description;
    gTextDatabase.LocalizeWithParams("$Gui.BattleFinder.Player's Quest", description,
                                     {CTextParam("player", CParamValue(std::u16string_view(nation != nullptr ? nation->mName : u""))),
                                      CTextParam("questname", CParamValue(std::u16string_view(title)))});
    if (description.size() > kQuestDescriptionChars)
        description.resize(kQuestDescriptionChars);
    // A scenario for which IsPScenarioId holds is registered as type 5, any other as type 2, with
    // two players or one depending on mTwoPlayerQuest.
    gBattleFinderClient->AddBattle(IsPScenarioId(id) ? 5 : 2, mTwoPlayerQuest != 0 ? 2 : 1, 0, 0, 0, 0,
                                   description.c_str(), nullptr, id);
}

// Only raises the flag; the next Update sees it, shows the message and stops the state machine.
void CBattleFinderDialog::GiveUp()
{
    mConnectionLost = 1;
}

// One timer and one counter serve all states, so each change of state sets them anew. The client
// must exist, which Update makes sure of.
void CBattleFinderDialog::StepState(float dt)
{
    CBattleFinderClient* const client = gBattleFinderClient;
    mRetryTimer -= dt;
    const bool expired = mRetryTimer < 0.0f;
    // Counted before the switch, so the limit is already reached in the frame of the third expiry.
    if (expired)
        ++mRetryCount;
    switch (mState)
    {
    case kConnecting:
        if (client->IsConnected())
        {
            client->RequestLogin(false);
            mRetryTimer = kConnectRetrySeconds;
            mRetryCount = 0;
            mState = kLoggingIn;
        }
        else if (mRetryCount >= kMaxRetries)
            GiveUp();
        else if (expired)
        {
            client->Connect();
            mRetryTimer = kConnectRetrySeconds;
        }
        break;
    case kLoggingIn:
        if (client->IsLoggedIn())
        {
            mState = kRequestingList;
            client->SetTournamentReady(false);
            client->RequestBattleList(-1, -1);
            mRetryTimer = mPreselection != 0 ? -1.0f : kListRetrySeconds;
            mRetryCount = 0;
            if (WGraphic* const connecting = Find(kConnectingPaneId))
                connecting->SetVisible(false);
            SetButton(kCreateButtonId, nullptr, true);
        }
        else if (client->GetLoginError() != 0)
            mState = kLoginRefused;
        else if (mRetryCount >= kMaxRetries)
            GiveUp();
        else if (expired)
        {
            client->RequestLogin(false);
            mRetryTimer = kConnectRetrySeconds;
        }
        break;
    case kRequestingList:
        // Tested before the retry limit, so a preselection is registered and not mistaken for a
        // list that failed to arrive.
        if (mPreselection != 0 && expired)
            RegisterPreselection();
        else if (mListReceived != 0 || mRetryCount >= kMaxRetries)
        {
            mRetryTimer = 15.0f;
            mState = kListed;
            mRetryCount = 0;
            if (WGraphic* const connecting = Find(kConnectingPaneId))
                connecting->SetEnabled(false);
        }
        else if (expired)
        {
            client->RequestBattleList(-1, -1);
            mRetryTimer = kListRetrySeconds;
        }
        break;
    case kListed:
        if (expired)
            mRetryTimer = 15.0f;
        break;
    case kLoginRefused:
    {
        // Changed before the box opens, so the refusal is shown once.
        mState = kFailed;
        const bool invalidLogin = client->GetLoginError() == 1;
        ShowMessage("$Error.Connection Error", invalidLogin ? "$Error.Login Invalid" : "$Error.Invalid Version", kCmdAccept);
        if (CVeskDomain::Current() != nullptr)
            Close(kCmdCancel);
        break;
    }
    default:
        break;
    }
}

// The order of the checks matters: a begun battle wins over a lost connection, and nothing below
// the client test may run without a client.
void CBattleFinderDialog::Update()
{
    WMenuScreen::Update();
    if (mClosing)
        return;
    if (mBeginReceived != 0)
    {
        Close(kCmdBattle);
        return;
    }
    if (gBattleFinderClient == nullptr)
    {
        MakeFinderClient(&mConnectionLost);
        return;
    }
    const float dt = gFrameDeltaSeconds;
    // The running domain mode polls the client every frame; without one the dialog does.
    if (CVeskDomain::Current() == nullptr)
    {
        gBattleFinderClient->Update(dt);
        // Handling messages can delete the client, close this dialog or replace it. The globals
        // are tested before mClosing, so no member is read if the dialog is gone.
        if (gBattleFinderClient == nullptr || gBattleFinderDialog != this || mClosing)
            return;
    }
    if (InRunningTournament())
    {
        // Adds up frame time, so the call goes out about once every kReadyPollSeconds and not each
        // frame.
        mTournamentPollTimer += dt;
        if (mTournamentPollTimer > kReadyPollSeconds)
        {
            gBattleFinderClient->SetTournamentReady(false);
            mTournamentPollTimer = 0.0f;
        }
    }
    if (mConnectionLost != 0)
    {
        // The message was already shown; the dialog stays idle in this state.
        if (mState == kUnreachable)
            return;
        mState = kUnreachable;
        mRetryTimer = 1.0e8f;
        mRetryCount = 0;
        ShowMessage("$Error.Disconnect", "$BattleFinder.Unreachable", kCmdCancel);
        // The client is tested again because it may have gone while the box was open. Within a
        // domain mode it is deleted and the dialog closes, so a later finder starts with a new
        // connection.
        if (CVeskDomain::Current() != nullptr && gBattleFinderClient != nullptr)
        {
            gBattleFinderClient->SetLostFlag(nullptr);
            delete gBattleFinderClient;
            gBattleFinderClient = nullptr;
            Close(kCmdCancel);
        }
        return;
    }
    StepState(dt);
}

int CBattleFinderDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputKeyDown && data.mCode == kEscapeKey)
    {
        // Escape goes back one step: from the lobby to the list, from the list out of the dialog.
        if (mInLobby != 0)
            LeaveSelectedBattle();
        else
            Close(kCmdCancel);
        return 1;
    }
    if (type == kInputWheel)
    {
        // One wheel unit moves half a row: with rows 40 high, a code of 2 passes 40.
        Scroll(data.mCode * (mRowHeight / 2));
        return 1;
    }
    // The domain mode would open a second finder over this one.
    if (type == kInputKeyDown)
        if (CVeskDomain* const mode = CVeskDomain::Current())
            if (const int key = mode->GetHotkeys().GetKey(DomainHotkey::War); key > 0 && data.mCode == key)
                return 1;
    return WMenuScreen::HandleInputEvent(type, data);
}

// Until the client is logged in only Cancel has an effect; every other command is swallowed so
// that nothing is sent too early.
int CBattleFinderDialog::HandleCommand(int command, void* ioParam)
{
    CBattleFinderClient* const client = gBattleFinderClient;
    if (client == nullptr || !client->IsConnected() || !client->IsLoggedIn())
    {
        if (command == kCmdCancel)
        {
            Close(kCmdCancel);
            return 1;
        }
        return 1;
    }
    // Read as an int for the commands that carry one; a null parameter counts as 0. The table
    // commands pass a WTableSelection and cast the pointer themselves.
    const int32_t param = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
        if (mInLobby == 0)
        {
            const auto* const selection = static_cast<const WTableSelection*>(ioParam);
            SelectRow(selection != nullptr ? selection->mRow : -1);
        }
        return 1;
    case WTable::kCmdActivated:
        if (mInLobby == 0)
            ActivateSelected();
        else
        {
            // In the lobby, activating a table row toggles the place with that row's number.
            const auto* const selection = static_cast<const WTableSelection*>(ioParam);
            if (selection != nullptr)
                LobbyCommand(kCmdTogglePlace, selection->mRow);
        }
        return 1;
    case kCmdAccept:
        if (mInLobby == 0)
            ActivateSelected();
        else
            LeaveSelectedBattle();
        return 1;
    case kCmdCancel:
        if (mInLobby == 0)
            Close(kCmdCancel);
        else
        {
            // Cancel in the lobby leaves the battle and closes the dialog too, unless a nonzero
            // parameter asks to stay in the finder.
            LeaveSelectedBattle();
            if (param == 0)
                Close(kCmdCancel);
        }
        return 1;
    case kCmdCode:
        // Other codes fall through to the base class.
        if (param == static_cast<int32_t>(kCreateCode))
        {
            CreateBattle();
            return 1;
        }
        break;
    case kCmdScrollDown:
        Scroll(1);
        return 1;
    case kCmdScrollUp:
        Scroll(-1);
        return 1;
    case kCmdTogglePlace:
    case kCmdCycleTeam:
    case kCmdKick:
    case kCmdBan:
    case kCmdToggleReady:
        WASSERT_TEXT(ioParam != nullptr, "ioParam");
        // These commands act on the place given by the parameter, so without one nothing is done.
        if (ioParam != nullptr)
            LobbyCommand(command, param);
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}
