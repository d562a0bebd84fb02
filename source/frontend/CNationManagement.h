#pragma once
// The nation list ('NMGT'), the screen after a successful login: one row per nation of the
// account (name, level, guild, last login, flag, faction, remaining time), the selected nation's
// name, guild, level, flag and banner, and the buttons to start the game with it (1052), create a
// nation ('NNAT'), delete one, open the account and store links, help, and log out (901).
// Reads GetNationTable(); drives the login client through the connecting screen. Main thread only.
//
// Account and nation names that cannot name a folder (empty, ".", "..", '/', '\\' or a control
// character) make and delete no folder; the rest of the road goes on.

#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>
#include <string_view>

class WControl;
class WSprite;
class WTable;
class WTextBox;
struct NationInfo;

class CNationManagement : public WMenuScreen
{
public:
    static constexpr const char* kRowLayout = "gui/front_end/nation_row.slb";
    static constexpr const char* kCreateTipLayout = "gui/HUD/scr_tip_create_nation.slb";
    static constexpr int32_t kMaxNations = 5;

    static constexpr int32_t kNewButtonId = 'nwbt';
    static constexpr int32_t kDeleteButtonId = 'dlbt';
    static constexpr int32_t kStartButtonId = 'sgbt';
    static constexpr int32_t kTableId = 'list';
    static constexpr int32_t kNameTextId = 'snnm';
    static constexpr int32_t kGuildTextId = 'sngd';
    static constexpr int32_t kLevelTextId = 'snlv';
    static constexpr int32_t kFlagSpriteId = 'flgs';
    static constexpr int32_t kBannerSpriteId = 'flgb';
    static constexpr int32_t kLeftPanelId = 'left';
    static constexpr int32_t kRightPanelId = 'rtct';
    static constexpr int32_t kScrollerId = 'lcon';
    static constexpr int32_t kUpArrowId = 'upar';
    static constexpr int32_t kDownArrowId = 'dnar';
    // In each row.
    static constexpr int32_t kRowNameId = 'naid';
    static constexpr int32_t kRowLevelId = 'leid';
    static constexpr int32_t kRowGuildId = 'guid';
    static constexpr int32_t kRowLoginId = 'loid';
    static constexpr int32_t kRowFlagId = 'fgid';
    static constexpr int32_t kRowFactionId = 'fact';
    static constexpr int32_t kRowTimeId = 'tick';

    static constexpr int kCmdActivated = 800;
    static constexpr int kCmdPicked = 801;
    static constexpr int kCmdBack = 901;
    static constexpr int kCmdShowScreen = 1051;
    static constexpr int kCmdStartDomain = 1052;
    static constexpr int kCmdStoreLink = 1056;
    static constexpr int kCmdHelp = 1059;
    static constexpr int kCmdStart = 2050;
    static constexpr int kCmdDelete = 2051;

    explicit CNationManagement(WGraphicGroup* superGroup);
    ~CNationManagement() override;

    void OnScreenLoaded(ScreenData* data) override;
    // Rebuilds the rows from the nation table and selects row 0.
    virtual void RefreshNationList();
    // Shows nation `row`; an empty table empties the texts and hides the start button.
    virtual void SelectNation(int32_t row);

    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    // Forgets the widgets it found before they go.
    void ClearScreen() override;

    // Deletes the row flags' images (before the screen goes or the rows are rebuilt).
    void ReleaseRowFlags();
    // Removes gPerUserFolder/account/nation with everything in it (unsafe names: nothing).
    static void DeleteNationFolder(std::u16string_view nationName);

    int32_t GetSelectedIndex() const { return mSelectedIndex; }

protected:
    // One connecting-screen run with gConnectState set first (a seam for tests).
    virtual int32_t RunConnecting(int32_t state, const char* titleKey, bool restartProgress);

private:
    void FindWidgets();
    void BuildRow(int32_t index, const NationInfo& nation, float* outHeight);
    void StartGame();
    void DeleteSelected();
    int HandleNewNation(void* ioParam);
    int HandleAccountLink(void* ioParam);
    void LogOut();
    void ShowLevelText(WTextBox* text, const NationInfo& nation) const;

    WControl* mNewButton = nullptr;
    WControl* mDeleteButton = nullptr;
    WControl* mStartButton = nullptr;
    WTable* mTable = nullptr;
    WTextBox* mSelectedName = nullptr;
    WTextBox* mSelectedGuild = nullptr;
    WTextBox* mSelectedLevel = nullptr;
    WSprite* mFlagSprite = nullptr;
    WSprite* mBannerSprite = nullptr;
    int32_t mSelectedIndex = -1;
};

// The realm's chat, domain, battle finder and trade hosts into the settings, the login client
// ended (5003 sent first), the tips told the names, the nation's folder made. Shared by starting
// and creating a nation; the caller then sends 1052.
void EnterNationGame(const NationInfo& nation);
