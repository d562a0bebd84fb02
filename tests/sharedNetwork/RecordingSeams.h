/*
 * Lets tests run the battle finder and chat clients with no real screens behind them. Constructors
 * put the object into a global interface pointer, the client calls through that pointer, and the
 * test afterwards reads the public fields, where the calls left text, copies or counters.
 * Destructors set the pointer back to null without looking at who holds it, so a second object of
 * the same type takes over the calls and the first one destroyed ends them for both. The
 * tournament dialog is the exception: it becomes current when the domain recorder opens it, and it
 * withdraws just itself.
 */
#pragma once
// Stand-ins for the screens the battle finder and chat clients call (ClientSeams.h): each records
// its calls as text lines, in order, and installs itself in its global while it lives.
#include "source/sharedNetwork/BattleListing.h"
#include "source/sharedNetwork/ClientSeams.h"

#include "corvalib/Utils/WBytes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The calls that return nothing all go through Note, so mCalls keeps their order across different
// methods. The three getters leave no line, and the test steers them through mJoined, mBusy and
// mCurrent.
class RecordingFinderDialog final : public IBattleFinderDialog
{
public:
    RecordingFinderDialog() { gBattleFinderDialog = this; }
    ~RecordingFinderDialog() override { gBattleFinderDialog = nullptr; }

    void UpdateBattleEntry(const uint8_t* record) override
    {
        // The first four bytes of the record are read as the battle id and printed signed, so
        // 0xFFFFFFFF gives "update -1". The record must hold at least those four bytes.
        Note("update " + std::to_string(static_cast<int32_t>(BytesReadU32(record))));
    }
    void FillBattleList() override { Note("fill"); }
    void RemoveBattle(int32_t id) override { Note("remove " + std::to_string(id)); }
    int32_t GetJoinedBattleId() const override { return mJoined; }
    void SetCurrentBattle(const BattleListing* listing) override
    {
        // The listing is copied, so the recorded battle stays readable whatever the caller does
        // with its own. Null empties the copy, and GetCurrentBattle then answers null.
        Note(listing != nullptr ? "current" : "current none");
        mCurrent = listing != nullptr ? std::optional<BattleListing>(*listing) : std::nullopt;
    }
    // The pointer leads into mCurrent itself: a caller's changes show up in the recorded listing,
    // and SetCurrentBattle with null ends the object it points to.
    BattleListing* GetCurrentBattle() override { return mCurrent ? &*mCurrent : nullptr; }
    void OnJoinResult(int32_t id, bool success, int32_t reason) override
    {
        // A bool goes through to_string as a number, so a successful join of battle 7 with reason
        // 0 reads "join result 7 1 0".
        Note("join result " + std::to_string(id) + " " + std::to_string(success) + " " + std::to_string(reason));
    }
    void OnBattleCreated(bool success, int32_t id) override
    {
        Note("created " + std::to_string(success) + " " + std::to_string(id));
    }
    void RefreshLobbyButtons(int32_t flag) override { Note("lobby " + std::to_string(flag)); }
    void Close(int32_t result) override { Note("close " + std::to_string(result)); }
    void OnBeginBattleFailed(int32_t id) override { Note("begin failed " + std::to_string(id)); }
    void OnBeginBattle(int32_t id, uint32_t address) override
    {
        // The address is taken lowest byte first: 0x0100007F is written as 127.0.0.1. The last
        // shift needs no mask, because it leaves just the top byte.
        Note("begin " + std::to_string(id) + " " + std::to_string(address & 0xFF) + "." +
             std::to_string((address >> 8) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
             std::to_string(address >> 24));
    }
    void UpdateBattleLatency(int32_t player, int32_t ms, int32_t battle) override
    {
        Note("latency " + std::to_string(player) + " " + std::to_string(ms) + " " + std::to_string(battle));
    }
    void ShowBattleInfo() override { Note("show"); }
    void JoinSelectedBattle(int32_t value) override { Note("join selected " + std::to_string(value)); }
    void SetSelectedBattleId(int32_t id) override { Note("select " + std::to_string(id)); }
    void SetListReceived() override { Note("received"); }
    bool IsBusy() const override { return mBusy; }

    void Note(std::string line) { mCalls.push_back(std::move(line)); }

    std::vector<std::string> mCalls;
    std::optional<BattleListing> mCurrent;
    int32_t mJoined = 0;
    bool mBusy = false;
};

// The domain mode's mark and its HUD's tournament field together.
class RecordingDomainTournament final : public IDomainTournamentMark, public IDomainHudTournament
{
public:
    RecordingDomainTournament()
    {
        gDomainTournamentMark = this;
        gDomainHudTournament = this;
    }
    ~RecordingDomainTournament() override
    {
        gDomainTournamentMark = nullptr;
        gDomainHudTournament = nullptr;
    }
    bool IsInTournament() const override { return mInTournament; }
    void SetInTournament(bool in) override { mInTournament = in; }
    void SetTournamentText(const char* text, int32_t flag) override
    {
        // The text is copied into a std::string, so it must not be null.
        mText = text;
        mFlag = flag;
    }
    void OpenTournamentDialog() override
    {
        ++mOpened;
        // Opening makes the dialog prepared by the test current. With mDialog left null the
        // opening is still counted, and the global becomes null.
        gTournamentDialog = mDialog;
    }

    ITournamentDialog* mDialog = nullptr; // what opening the dialog makes current
    bool mInTournament = false;
    std::string mText;
    int32_t mFlag = -1;
    int32_t mOpened = 0;
};

class RecordingTournamentDialog final : public ITournamentDialog
{
public:
    ~RecordingTournamentDialog() override
    {
        // This dialog did not install itself, so another one may be current by now; the check
        // leaves that one in place.
        if (gTournamentDialog == this)
            gTournamentDialog = nullptr;
    }
    void SetConnectionState(int32_t state) override { mState = state; }
    void HideWaitingGroup() override { mWaitingHidden = true; }
    int32_t mState = 0;
    bool mWaitingHidden = false;
};

class RecordingMessageBox final : public INetMessageBox
{
public:
    RecordingMessageBox() { gNetMessageBox = this; }
    ~RecordingMessageBox() override { gNetMessageBox = nullptr; }
    int32_t Show(const char* subject, const char* body, const CTextParamList& params, const char* button,
                 int32_t command) override
    {
        // A box with one number parameter gives "subject | body | button | name=3". Bool
        // parameters read true or false; the other types are read through GetInt.
        std::string line = std::string(subject) + " | " + body + " | " + button;
        for (const CTextParam& param : params)
        {
            const CParamValue& value = param.GetValue();
            line += " | " + param.GetName() + "=" +
                    (value.GetType() == CParamValue::Type::kBool ? (value.GetBool() ? "true" : "false")
                                                                 : std::to_string(value.GetInt()));
        }
        mShown.push_back(line);
        // The box is answered at once with the caller's own command, so no test has to wait for a
        // button.
        return command;
    }
    std::vector<std::string> mShown;
};

class RecordingChatBox final : public IChatBox
{
public:
    RecordingChatBox() { gChatBox = this; }
    ~RecordingChatBox() override { gChatBox = nullptr; }
    // The message is copied out before its unique_ptr frees it on return, so the pointer must not
    // be null.
    void AddChatMessage(std::unique_ptr<ChatMessage> message) override { mMessages.push_back(*message); }
    void AddSystemLine(std::u16string_view text) override { mLines.emplace_back(text); }
    void SetInputColour(uint32_t colour) override { mColour = colour; }
    void CloseBattleTab(int32_t flag) override { mClosedTabs.push_back(flag); }
    void OpenInput(const char16_t* text) override { mOpenedInputs.emplace_back(text); }
    // Fixed names for seven channel letters. Others, such as the whisper's W or a custom channel's
    // C, give an empty name.
    std::u16string GetChannelName(char16_t letter) const override
    {
        switch (letter)
        {
        case u'1': return u"General";
        case u'T': return u"Trade";
        case u'B': return u"Battle";
        case u'G': return u"Guild";
        case u'H': return u"Help";
        case u'F': return u"Faction";
        case u'M': return u"Market";
        default: return u"";
        }
    }

    std::vector<ChatMessage> mMessages;
    std::vector<std::u16string> mLines;
    std::vector<int32_t> mClosedTabs;
    std::vector<std::u16string> mOpenedInputs; // the chat line's texts when opened for typing
    uint32_t mColour = 0;
};
