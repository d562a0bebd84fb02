#pragma once
// The tournament dialog: the domain-side screen of the battle finder server's elimination
// tournaments (eight first-round places). Its pages show that no tournament is open (and let the
// player join), the waiting room, the running bracket, and the army page on which the player picks
// the faction the tournament is played with (CTournamentDialog_Army.cpp). Tournament battles are
// joined through the battle finder, which the running page opens with 1051 'warS'. It shares the
// finder client with the battle finder, hears the finder's messages as a listener and registers
// in gTournamentDialog while it exists. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/CVeskViewerPane.h"
#include "source/gameiface/CTournamentMessages.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/ClientSeams.h"

#include <cstdint>
#include <string>
#include <vector>

class WImageSPA;
class WTable;
struct CARDDEF;

// One player on the bracket: a copy of the status entry's flag and name, the flag image made for
// it (owned, made once), and its first-round slot.
struct BracketPlayer
{
    FlagData mFlag{};
    WImageSPA* mFlagImage = nullptr;
    int32_t mSlot = 0;       // 0 to 7
    std::u16string mName;    // at most tournament::kNameChars characters
};

class CTournamentDialog : public WMenuScreen, public CNetMessageListener, public ITournamentDialog
{
public:
    static constexpr const char* kLayout = "gui/hud/scr_tournaments.slb";
    static constexpr const char* kRowLayout = "gui/front_end/row_carditem";
    static constexpr const char* kEmptyFlagImage = "gui/general/empty_flag.spa";
    static constexpr const char* kFlagSwapImage = "flags/flag_swap_2.spa";
    static constexpr int kCmdStatus = 910;
    static constexpr int kCmdLeave = 911;
    static constexpr int kCmdChoice = 1102;
    static constexpr int kCmdCode = 1051;
    static constexpr float kReplySeconds = 45.0f;
    static constexpr float kPollSeconds = 8.0f;
    static constexpr float kRetrySeconds = 3.0f;
    static constexpr int32_t kArmyPageEvent = 13100;
    static constexpr int32_t kCategories = 7;
    static constexpr float kFadeSeconds = 0.75f;
    static constexpr float kFadeStagger = 0.33f;

    enum Page : int32_t
    {
        kPageNone = 0,
        kPageWaiting = 1,
        kPageRunning = 2,
        kPageArmy = 3,
    };
    enum State : int32_t
    {
        kConnecting = 1,
        kLoggingIn = 2,
        kAsking = 3,
        kAnswered = 4,
        kLoginRefused = 99,
        kFailed = 100,
        kUnreachable = 10101,
    };

    explicit CTournamentDialog(WGraphicGroup* parent);
    // Leaves the client running for a player still in a tournament; otherwise logs out and
    // deletes the client it drives, unless the battle finder still uses it.
    ~CTournamentDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    void Update() override;
    int HandleCommand(int command, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    // ITournamentDialog
    void SetConnectionState(int32_t state) override { mState = state; }
    void HideWaitingGroup() override;

    void ShowNoTournamentPage();
    void ShowWaitingPage();
    void ShowRunningPage();
    void ShowArmyPage();
    void StartWaiting(uint32_t messageId);
    void ResetBracket();
    // Shows the player's flag and name on the bracket place (round 3: the winner's).
    void SetBracketFlag(const BracketPlayer& player, int32_t round, int32_t slot);
    void PlaceInBracket(const BracketPlayer& player, int32_t slot, int32_t tier);

    // The army page (CTournamentDialog_Army.cpp).
    void OnArmyList(const uint8_t* packet, int32_t length);
    void SelectFaction(int32_t index);
    // 0 hides the card pane.
    void ShowCardDetail(int32_t cardType);

    int32_t GetState() const { return mState; }
    int32_t GetPage() const { return mPage; }
    bool IsWaiting() const { return mReplyTimer != 0.0f; }
    float GetReplyTimer() const { return mReplyTimer; }
    uint32_t GetAwaitedMessage() const { return mAwaitedMessage; }
    int32_t GetSelectedFaction() const { return mSelectedFaction; }
    const std::vector<BracketPlayer>& GetBracket() const { return mBracket; }
    const std::vector<int32_t>& GetCategoryCards(int32_t category) const { return mCategoryCards[category]; }
    // The last status's head and first entry as they came.
    const uint8_t* GetLastInfo() const { return mLastInfo; }

protected:
    // A message box: keys resolved in the "Gui" file (or their own), the body with `params`; the
    // pressed button's command.
    virtual int32_t ShowBox(const char* subject, const char* body, const CTextParamList& params, const char* button1,
                            int32_t command1, const char* button2 = "", int32_t command2 = 0);

private:
    WGraphic* Find(int32_t id, const char* assertion = nullptr) const;
    void ShowOnly(std::initializer_list<int32_t> shown);
    void Close(int32_t result);
    void StepState(float dt);
    void OnStatus(const uint8_t* packet, int32_t length);
    void OnJoinResult(int32_t code);
    void OnArmyChoice(int32_t result);
    void OnLeft();
    void ShowBracket(const tournament::Status& status, bool done);
    void ReleaseBracket(size_t from);
    int HandlePageCommand(int command, int32_t param, bool hasParam);
    int HandleArmyCommand(int command, void* ioParam);
    // The army page's widgets, found at set-up.
    void FindArmyWidgets();
    void ClearArmyTables();
    void AddArmyRow(int32_t category, const CARDDEF& card);
    void SizeArmyRows();

    // The net listener's wait for a reply.
    uint32_t mAwaitedMessage = 0;
    WGraphic* mWaitingGroup = nullptr;
    float mReplyTimer = 0.0f;
    // The connection.
    float mRetryTimer = kRetrySeconds;
    int32_t mRetryCount = 0;
    uint8_t mConnectionLost = 0;
    int32_t mState = kConnecting;
    int32_t mPage = -1;
    uint8_t mShowLostMessage = 1;
    uint8_t mShowOverMessage = 1;
    std::vector<BracketPlayer> mBracket;
    WGraphic* mPages[4] = {};  // 'notC', 'touC', 'BrkC', 'army'
    uint8_t mLastInfo[tournament::kKeptStatusBytes] = {};
    WImageSPA* mEmptyFlag = nullptr;
    float mPollTimer = kPollSeconds;
    bool mClosing = false;   // a close was reported; nothing more is done

    // The army page.
    std::vector<int32_t> mCategoryCards[kCategories];
    WGraphic* mFactionButtons[6] = {};
    WTable* mCardTables[kCategories] = {};
    float mCardTableHeights[kCategories] = {}; // as laid out: a table grows with its rows
    WGraphic* mTroopPanel = nullptr;   // 'Tsci'
    WGraphic* mSpellPanel = nullptr;   // 'Ssci'
    CVeskViewerPane mViewer;
    int32_t mSelectedFaction = -1;
    WGraphic* mSelectedRow = nullptr;  // 'asrc'
    int32_t mRowsAdded = 0;            // over all tables, for the fade's stagger
};
