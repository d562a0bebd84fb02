#pragma once
// The battle finder: the domain-side screen listing the battle finder server's open battles, from
// which a player creates and joins battles, and through which quest battles and territory raids
// are registered. It drives the shared finder client while open, and has two faces: the battle
// list and the lobby of the battle the player sits in (CBattleFinderDialog_Lobby.cpp). When the
// server begins the battle it writes the battle server's address into the settings and closes
// with 1053, which starts the battle mode. Registered in gBattleFinderDialog while it exists.
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/sharedNetwork/BattleListing.h"
#include "source/sharedNetwork/ClientSeams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WGraphic;
class WSlider;

// One row of the battle list: the 404-byte record of messages 1001 and 1007, field by field.
struct BattleListEntry
{
    int32_t mBattleId = 0;
    int32_t mHidden = 0;
    int16_t mFreePlaces = 0;
    int16_t mPlayers = 0;
    int16_t mCP = 0;
    int16_t mType = 0; // 0 free-for-all, 1 team, 2 quest, 3 raid, 4 tournament, 5 PvP quest
    int16_t mTerritory = 0;
    uint16_t mHidden16 = 0;
    uint8_t mScrimmage = 0;
    uint8_t mHardcore = 0;
    uint8_t mPassword = 0;
    std::string mFirstText;   // UTF-8, at most 124 bytes
    std::string mDescription; // UTF-8, at most 252 bytes

    // The record as the wire holds it; the texts stop at their field's end.
    static BattleListEntry FromRecord(const uint8_t* record);
};

// What the raid dialog hands to the finder as its pre-selection: 96 bytes.
struct RaidRequest
{
    int32_t mLeading = 0;
    int32_t mTerritory = 0; // 1 to 8 on the target nation
    int32_t mPortalTime = 0; // 3 to 5
    int32_t mCP = 0;
    char mTarget[80] = {};   // UTF-8, terminated
};
static_assert(sizeof(RaidRequest) == 96);

// A text key as the finder names it: "$Gui." and "$General." keys name their file, "$." keys
// start at the language, other "$" keys lie in the interface file ("Gui").
std::u16string FinderText(std::string_view key);
// Makes gBattleFinderClient for a dialog: connecting to BattleFinderHost() at once, driven by the
// dialog, telling `lostFlag` when the server closes the connection.
void MakeFinderClient(uint8_t* lostFlag);

// The lobby's pure rules, shared with the tests.
namespace battlelobby
{
constexpr uint32_t kRowColours[4] = {0xff0000ff, 0x0000ffff, 0xff00ffff, 0x0080ffff};
// The battle type of a listing's flags word (bits 0-3).
inline int32_t TypeOf(int32_t flags)
{
    return flags & 0xF;
}
inline bool IsScrimmage(int32_t flags)
{
    return (flags & 0x100) != 0;
}
inline bool IsHardcore(int32_t flags)
{
    return (flags & 0x200) != 0;
}
// Raid battles (both lowest bits set) protect the defending player.
inline bool IsRaidListing(int32_t flags)
{
    return (flags & 3) == 3;
}
// The most places of a battle type: 4 for free-for-all, team and tournament, 2 for the others.
int32_t MaxPlaces(int32_t type);
// Rows shown: one a place, and the host one more while places can still be added.
int32_t RowCount(int32_t places, int32_t type, bool host);
// Whether a battle can start: plain free-for-all, team, tournament and PvP quest battles need
// players on more than one team and an even number of them; every other battle is ready.
// `teams` are the players' teams in listing order.
bool IsReady(int32_t flags, const std::vector<int16_t>& teams);
// The next team in the cycle 0, 1, 2, 3, 0.
int16_t NextTeam(int16_t team);
// A latency as the lobby shows it: the prefix ("<" below 0, ">" above 999, else none) and the
// clamped milliseconds.
struct LatencyText
{
    const char* mPrefix;
    int32_t mMilliseconds;
};
LatencyText ShowLatency(int32_t milliseconds);
// Message 1018 as the client sends it: id, battle id, sub-code, a spare word, then the values.
std::vector<uint8_t> BuildChange(int32_t battleId, uint32_t subCode, std::initializer_list<int32_t> values);
// The place request of 61110: 13 adds a place (index at or past the places), 12 closes an open
// or occupied place, 11 opens a closed empty one.
uint32_t PlaceChange(int32_t place, int32_t places, bool open, bool occupied);
} // namespace battlelobby

class CBattleFinderDialog : public WMenuScreen, public IBattleFinderDialog
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_battlefinder.slb";
    static constexpr const char* kRowLayout = "gui/hud/battlefinder_row.slb";
    static constexpr const char* kPlayerRowLayout = "gui/hud/battleclient_row";
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr int kCmdScrollDown = 1020;
    static constexpr int kCmdScrollUp = 1021;
    static constexpr int kCmdCode = 1051;
    static constexpr int kCmdBattle = 1053;
    static constexpr uint32_t kCreateCode = 'BBIL';
    static constexpr int kCmdTogglePlace = 61110;
    static constexpr int kCmdCycleTeam = 61111;
    static constexpr int kCmdKick = 61112;
    static constexpr int kCmdBan = 61113;
    static constexpr int kCmdToggleReady = 61114;
    static constexpr float kListRetrySeconds = 8.0f;
    static constexpr float kConnectRetrySeconds = 3.0f;
    static constexpr float kReadyPollSeconds = 15.0f;
    static constexpr int32_t kPasswordChars = 255;

    enum State : int32_t
    {
        kConnecting = 0,
        kLoggingIn = 1,
        kRequestingList = 2,
        kListed = 3,
        kLoginRefused = 99,
        kFailed = 100,
        kUnreachable = 10101,
    };

    // preselection: 0, a quest or PvP scenario id, or 'RAID' (with `raid`).
    explicit CBattleFinderDialog(WGraphicGroup* parent, int32_t preselection = 0, const RaidRequest* raid = nullptr);
    // Leaves a held battle; logs out and deletes the client unless a battle begins or the nation
    // plays on in a tournament.
    ~CBattleFinderDialog() override;

    void SetTerritoryCodes(const int32_t (&codes)[9]);
    void SetTwoPlayerQuest(bool twoPlayers) { mTwoPlayerQuest = twoPlayers ? 1 : 0; }

    void OnScreenLoaded(ScreenData* data) override;
    void SetActive(bool active) override;
    void Refresh();
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    void Update() override;

    // IBattleFinderDialog
    void UpdateBattleEntry(const uint8_t* record) override;
    void FillBattleList() override;
    void RemoveBattle(int32_t battleId) override;
    int32_t GetJoinedBattleId() const override;
    void SetCurrentBattle(const BattleListing* listing) override;
    BattleListing* GetCurrentBattle() override;
    void OnJoinResult(int32_t battleId, bool success, int32_t reason) override;
    void OnBattleCreated(bool success, int32_t battleId) override;
    void RefreshLobbyButtons(int32_t flag) override { UpdateLobbyButtons(flag != 0); }
    void Close(int32_t result) override;
    void OnBeginBattleFailed(int32_t battleId) override;
    void OnBeginBattle(int32_t battleId, uint32_t address) override;
    void UpdateBattleLatency(int32_t player, int32_t milliseconds, int32_t battleId) override;
    void ShowBattleInfo() override;
    void JoinSelectedBattle(int32_t value) override;
    void SetSelectedBattleId(int32_t battleId) override { mSelectedBattleId = battleId; }
    void SetListReceived() override { mListReceived = 1; }
    bool IsBusy() const override { return mBusy != 0; }

    void UpdateLobbyButtons(bool inLobby);
    // The lobby (CBattleFinderDialog_Lobby.cpp).
    void StartBattle();
    void LeaveSelectedBattle();
    void KickPlayer(int32_t place);
    void BanPlayer(int32_t place);

    int32_t GetState() const { return mState; }
    int32_t GetSelectedBattleId() const { return mSelectedBattleId; }
    int32_t GetOwnBattleId() const { return mOwnBattleId; }
    bool IsInLobby() const { return mInLobby != 0; }
    bool HasListing() const { return mHasListing != 0; }
    const std::vector<BattleListEntry>& GetBattles() const { return mBattles; }
    const BattleListEntry* FindBattle(int32_t battleId) const;

protected:
    // A one-button message box (the keys resolve in the "Gui" file); returns the pressed command.
    virtual int32_t ShowMessage(const char* subject, const char* body, int32_t command);
    // The password prompt; empty when cancelled or left empty.
    virtual std::u16string AskPassword();
    // The territory popup with the held territories offered; the chosen one, or -1.
    virtual int32_t AskTerritory();

private:
    WGraphic* Find(int32_t id, const char* assertion = nullptr) const;
    void SetText(int32_t id, const char* key);
    void SetButton(int32_t id, const char* key, bool enabled);
    void StepState(float dt);
    void GiveUp();
    void RegisterPreselection();
    void RegisterQuest();
    void SelectRow(int32_t row);
    void ActivateSelected();
    void CreateBattle();
    void Scroll(int32_t delta);
    void ResetScrollBar(float rowsHeight);
    void LobbyCommand(int command, int32_t place);
    void SendChange(uint32_t subCode, std::initializer_list<int32_t> values);
    // Whether the own nation may open the battle's places and move its players.
    bool IsOwnBattle() const { return mOwnBattleId != 0 && mOwnBattleId == mSelectedBattleId; }
    const BattlePlayer* OwnEntry() const;

    int32_t mSelectedBattleId = 0;
    int32_t mState = kConnecting;
    float mRetryTimer = kConnectRetrySeconds;
    float mTournamentPollTimer = kReadyPollSeconds;
    int32_t mRetryCount = 0;
    int32_t mOwnBattleId = 0;
    int32_t mTerritoryCodes[9] = {};
    uint32_t mBattleServerAddress = 0;
    int32_t mRowHeight = 0;
    int32_t mPreselection = 0;
    RaidRequest mRaidRequest{};
    WGraphic* mReadyBox = nullptr;
    uint8_t mListReceived = 0;
    uint8_t mInLobby = 0;
    uint8_t mCreationPending = 0;
    uint8_t mBeginReceived = 0;
    uint8_t mTwoPlayerQuest = 0;
    uint8_t mConnectionLost = 0;
    uint8_t mHasListing = 0;
    uint8_t mBusy = 0;       // a modal box is up
    bool mClosing = false;   // a close was reported; nothing more is reported
    BattleListing mListing;
    std::vector<BattleListEntry> mBattles;
    WSlider* mSlider = nullptr;
};
