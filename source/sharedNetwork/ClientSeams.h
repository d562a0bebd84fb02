#pragma once
// What the battle finder and chat clients call in screens built above them (battle interface,
// domain interface, community). Each screen implements its interface and sets the pointer while
// it exists; a null pointer means the screen is not open (or not built yet), and the client then
// skips that work, as it does for a closed dialog. Main thread only.
#include "source/sharedNetwork/CTextParam.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class BattleListing;

// The battle finder dialog (one while open). It exists only inside a game mode, so the finder's
// "dialog and game mode" checks are this pointer.
class IBattleFinderDialog
{
public:
    virtual ~IBattleFinderDialog() = default;
    // One 404-byte battle record: inserts or replaces by battle id.
    virtual void UpdateBattleEntry(const uint8_t* record) = 0;
    virtual void FillBattleList() = 0;
    virtual void RemoveBattle(int32_t battleId) = 0;
    // The joined battle's id; 0 when none.
    virtual int32_t GetJoinedBattleId() const = 0;
    // Copies the listing; null clears the current battle.
    virtual void SetCurrentBattle(const BattleListing* listing) = 0;
    // The current battle, or null; detail changes are made in place.
    virtual BattleListing* GetCurrentBattle() = 0;
    virtual void OnJoinResult(int32_t battleId, bool success, int32_t reason) = 0;
    virtual void OnBattleCreated(bool success, int32_t battleId) = 0;
    virtual void RefreshLobbyButtons(int32_t flag) = 0;
    virtual void Close(int32_t result) = 0;
    virtual void OnBeginBattleFailed(int32_t battleId) = 0;
    // The battle server's IPv4 address, first octet in the low byte.
    virtual void OnBeginBattle(int32_t battleId, uint32_t address) = 0;
    // The three values of message 1015: player, milliseconds, battle id.
    virtual void UpdateBattleLatency(int32_t player, int32_t milliseconds, int32_t battleId) = 0;
    virtual void ShowBattleInfo() = 0;
    virtual void JoinSelectedBattle(int32_t value) = 0;
    virtual void SetSelectedBattleId(int32_t battleId) = 0;
    virtual void SetListReceived() = 0;
    // While set, no join request goes out.
    virtual bool IsBusy() const = 0;
};
extern IBattleFinderDialog* gBattleFinderDialog;

// The custom battle builder dialog (one while open).
class IBattleBuilderDialog
{
public:
    virtual ~IBattleBuilderDialog() = default;
    virtual void OnCreateResult(int32_t battleId, bool success, int32_t reason) = 0;
};
extern IBattleBuilderDialog* gBattleBuilderDialog;

// The tournament dialog (one while open).
class ITournamentDialog
{
public:
    virtual ~ITournamentDialog() = default;
    virtual void SetConnectionState(int32_t state) = 0;
    virtual void HideWaitingGroup() = 0;
};
extern ITournamentDialog* gTournamentDialog;

// The domain mode's tournament mark (set while the domain mode exists).
class IDomainTournamentMark
{
public:
    virtual ~IDomainTournamentMark() = default;
    virtual bool IsInTournament() const = 0;
    virtual void SetInTournament(bool inTournament) = 0;
};
extern IDomainTournamentMark* gDomainTournamentMark;

// The domain HUD's tournament field and dialog (set while the HUD exists).
class IDomainHudTournament
{
public:
    virtual ~IDomainHudTournament() = default;
    // flag: 0 for the countdown and empty texts, 1 for the "%d/%d" text.
    virtual void SetTournamentText(const char* text, int32_t flag) = 0;
    // Opens the tournament dialog, which sets gTournamentDialog.
    virtual void OpenTournamentDialog() = 0;
};
extern IDomainHudTournament* gDomainHudTournament;

// The program-wide message dialog, for boxes that a server message raises.
class INetMessageBox
{
public:
    virtual ~INetMessageBox() = default;
    // "$" keys; the body is resolved with the parameters. Returns the pressed button's command.
    virtual int32_t Show(const char* subjectKey, const char* bodyKey, const CTextParamList& params,
                         const char* buttonKey, int32_t command) = 0;
};
extern INetMessageBox* gNetMessageBox;

// One chat line handed to the chat box, which takes it.
struct ChatMessage
{
    std::u16string mSender;
    std::u16string mText;
    char16_t mChannel = 0; // the channel letter
    int32_t mValue = 0;
};

// The chat box (gChatBox while it exists).
class IChatBox
{
public:
    virtual ~IChatBox() = default;
    virtual void AddChatMessage(std::unique_ptr<ChatMessage> message) = 0;
    virtual void AddSystemLine(std::u16string_view text) = 0;
    // The entry line's text colour word (alpha low, then red, green, blue).
    virtual void SetInputColour(uint32_t colour) = 0;
    virtual void CloseBattleTab(int32_t flag) = 0;
    // Joins the chat channel of the battle being loaded.
    virtual void SetBattleChannel(int32_t battleId) { (void)battleId; }
    // The channel name of a letter; empty when the box has none.
    virtual std::u16string GetChannelName(char16_t letter) const = 0;
    // Lays the box out again with the chat font the options chose ('SMAL', 'SMED', 'MAIN',
    // 'BIG2').
    virtual void Reattach(uint32_t fontId) { (void)fontId; }
    // Logs the box out of the chat server and deletes the chat client (the domain's idle logout).
    virtual void Disconnect() {}
    // The input line: whether it has the keyboard; give it the keyboard with a text; take the
    // keyboard back (sending what was typed) or give it (with the text, or as it is when null);
    // empty it.
    virtual bool IsTyping() const { return false; }
    virtual void OpenInput(const char16_t* text) { (void)text; }
    virtual bool ToggleInput(const char16_t* text) { (void)text; return false; }
    virtual void ClearInput() {}
    // A key event for the chat pane (Up and Down scroll it); true when the box used it.
    virtual bool HandleInput(int type, int key) { (void)type; (void)key; return false; }
};
extern IChatBox* gChatBox;
