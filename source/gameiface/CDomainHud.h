#pragma once
// The screen over the world map while the domain mode runs: the nation's status (loading text,
// progress, mail, tournament, experience, territory buttons), the side panels and the stack of
// domain dialogs. Only the top dialog of the stack is shown; closing it shows the one below.
// Dialogs closed through the stack are deleted on the HUD's next frame (or with the HUD), so a
// dialog may close itself from its own button. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/game/DomainModeHud.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/DomainClientSeams.h"

#include <cstdint>
#include <string>
#include <vector>

class CBuildDialog;
class CBuildingOptionsList;
class CVeskDomain;
struct RaidRequest;
class WFillBar;
class WGraphic;
struct NationInfo;

class CDomainHud : public WMenuScreen, public IDomainModeHud, public IDomainHud, public IDomainHudTournament
{
public:
    static constexpr const char* kLayout = "gui/HUD/domain_hud.slb";
    static constexpr int kTerritoryCount = 9;
    static constexpr uint32_t kTerritoryButtonIds[kTerritoryCount] = {'ctbt', 't1bt', 't2bt', 't3bt', 't4bt',
                                                                      't5bt', 't6bt', 't7bt', 't8bt'};
    static constexpr int kCmdCode = 1051;       // parameter: a four-character code
    static constexpr int kCmdBattle = 1053;     // passed up to the mode
    static constexpr int kCmdPanelCode = 1102;  // parameter: a four-character code
    static constexpr float kPointerRefreshSeconds = 0.2f;
    static constexpr float kSlideSeconds = 0.3f;

    explicit CDomainHud(WGraphicGroup* parent);
    // Becomes the domain client's and the battle finder's HUD until deleted.
    // Deletes the dialogs still on the stack and those waiting to be deleted.
    ~CDomainHud() override;

    void OnScreenLoaded(ScreenData* data) override;
    // Also applies the flag to the top dialog, so hiding the HUD hides the open dialog.
    void SetVisible(bool visible) override;
    int HandleCommand(int command, void* ioParam) override;
    // Deletes the dialogs closed since the last frame, then refreshes the pointer test.
    void Update() override;

    // Dialog stack. The HUD owns the dialogs pushed onto it.
    // Pushes a loaded dialog; returns the dialog that was on top (now hidden) or null.
    WMenuScreen* ShowDialog(WMenuScreen* dialog, bool animate);
    // Closes every dialog, then shows `dialog` (slid in when none was open); null only closes.
    // Returns whether a dialog was open.
    bool OpenDialog(WMenuScreen* dialog);
    // The new top dialog, or null when the stack is (or became) empty. The closed dialog is
    // hidden and detached at once and deleted on the next frame.
    WMenuScreen* CloseTopDialog();
    WMenuScreen* GetTopDialog() const;
    size_t DialogCount() const { return mDialogs.size(); }
    int32_t mLastDialogResult = 0;

    // Side panels. With a panel id the previous state is the panel's visibility; with 0 it is
    // the button's selected state. Showing a panel closes every dialog.
    bool TogglePanel(bool show, int32_t buttonId, int32_t panelId);
    bool FlipPanel(int32_t buttonId, int32_t panelId);

    // Status displays.
    void SetInfoTextNarrow(const std::string& text);
    float GetProgress() const;
    void SetResourceText(int32_t id, int32_t value);
    // The info box by the mode's loading state (12: ready hides it).
    void ShowLoadingState(int32_t state);
    // The resource texts, the happiness face and, when it changed, the experience bar.
    void ShowResources(const NationInfo& nation);
    void SetHappiness(float happiness);
    void SetExperience(int32_t experience, const std::vector<int32_t>& levelTable, int32_t level);
    // A territory's button shows exactly when its code is not 0; the current one is disabled.
    void RefreshTerritoryButtons(const int32_t (&codes)[kTerritoryCount], int32_t current);

    // Opens the battle finder (closing every dialog): plainly, or registering a quest or PvP
    // scenario id, or 'RAID' with the raid. Null when its layout could not be loaded.
    WMenuScreen* OpenBattleFinder(int32_t preselection, const RaidRequest* raid);
    // 'QUST': the quest map, modal with the mode paused and the world hidden; the quest chosen
    // there goes to the battle finder.
    void OpenQuests();
    int32_t GetQuestScenario() const { return mQuestScenario; }

    // The build panel ('bldS'), or null before its first use and after it ended.
    CBuildDialog* GetBuildDialog() const { return mBuildDialog; }
    // The selected building's options, or null before the first selection.
    CBuildingOptionsList* GetBuildingOptions() const { return mBuildingOptions; }

    // The happiness face's frame for a set of `frameCount` frames.
    static int HappinessFrame(float happiness, int frameCount);
    struct ExperienceBar
    {
        int32_t value;
        int32_t maximum;
        int32_t shown;
        int32_t high;
    };
    // The bar for an experience at `level` of the cumulative table (index = level). At or above
    // the top level the bar is full.
    static ExperienceBar ExperienceBarFor(int32_t experience, const std::vector<int32_t>& levelTable, int32_t level);
    // The cumulative experience of every player level up to the rule record's cap (empty without
    // the record).
    static std::vector<int32_t> PlayerLevelTable();

    // A territory button was pressed: a territory not yet placed asks where it lies first.
    void SelectTerritory(int32_t territory, bool force);

    // Whether (x, y), in logical units, lies over an interactive part of the HUD or its top
    // dialog, or another screen is current.
    bool TestPointer(float x, float y);
    bool IsPointerOverHud() const { return mPointerOverHud; }

    // IDomainModeHud
    bool ClaimsPointer() const override { return mPointerOverHud; }
    bool IsVisible() const override;
    void HandleHudCommand(uint32_t code) override;
    void CloseWithResult(int32_t result) override;
    void SetInfoText(const std::u16string& text) override;
    void SetProgress(float value) override;
    void AddProgress(float value) override;
    void ShowBuildPanel(bool on) override;
    bool ShowMainMenu(bool on) override;
    bool ShowTerritoryPanel(bool on) override;
    bool EndBuildPlacement() override;
    bool HideBuildingOptions() override;
    bool CloseDialogs() override;
    void ShowBuildingOptions(const BuildingInfo& building) override;
    void RefreshTerritoryButtons(int32_t territory) override;
    void UpdateResourceBar() override;
    void OpenTournamentDialog() override;

    // IDomainHud
    void ShowNewMailButton(bool show) override;
    void OpenTradeMarket() override;
    void OpenItemShop() override;
    void RefreshGuildName() override;

    // IDomainHudTournament (OpenTournamentDialog above serves both). A non-empty text shows the
    // timer in place of the tournament button; null or empty shows the button.
    void SetTournamentText(const char* text, int32_t inTournament) override;

private:
    // Whether the mode's nation owns a market; the prompt says so when not.
    bool HasMarket(CVeskDomain* mode);
    // The running domain mode, or null once it has gone.
    static CVeskDomain* Mode();
    void HandleCode(uint32_t code);
    // A modal prompt; the command of the pressed button.
    static int32_t Ask(const char* subject, const char* body, const char* button1, int32_t command1,
                       const char* button2 = nullptr, int32_t command2 = 0, const char* button3 = nullptr,
                       int32_t command3 = 0);
    // Warns a player entered in a tournament that leaving forfeits it; false when the mode went.
    bool WarnOfTournament(const char* okKey);
    // Command 100: ends the game (confirmed unless `confirmed`).
    void LeaveGame(bool confirmed);
    // 'NMGT': back to the nation list once the player agrees.
    void BackToFrontEnd();
    // Wars and quests need a building of type 5 and one of type 14; prompts when missing.
    bool HasWarBuildings();
    void OpenUnitManagement();
    void ShowBanners(bool show);
    // Slides the dialog down into its laid-out place.
    static void SlideIn(WMenuScreen& dialog);
    static bool PointInside(const WGraphic* graphic, float x, float y);
    // Command 1107: moves the current territory between Safe Lands and Wilderness.
    void MoveCurrentTerritory();
    void DeleteClosedDialogs();
    // Takes the graphic out of its owner's children.
    static void Detach(WGraphic& graphic);
    // 'bldS': creates the build panel on first use, else shows or hides it.
    void ToggleBuildPanel();
    bool IsBuildPanelShown() const;
    // 'TRAD': asks the server to let the nation into the market (leaving it first when inside).
    void RequestTradeMarket();
    // Loads the dialog and opens it on the stack; null (the dialog gone) when it could not load.
    WMenuScreen* OpenLayout(WMenuScreen* dialog, const char* layout);
    // Modal, through the mode's screen manager, with the mode paused.
    void OpenHistory();

    std::vector<WMenuScreen*> mDialogs;
    std::vector<WMenuScreen*> mClosedDialogs;
    CBuildDialog* mBuildDialog = nullptr;
    CBuildingOptionsList* mBuildingOptions = nullptr; // a child of the HUD: goes with it
    WMenuScreen* mLoadingDialog = nullptr;  // being loaded by OpenLayout
    bool mLoadRefused = false;              // it reported a close while loading
    WFillBar* mProgressBar = nullptr;
    WGraphic* mTerritoryButtons[kTerritoryCount] = {};
    WGraphic* mTournamentGroup = nullptr;
    WGraphic* mTournamentText = nullptr;
    WGraphic* mTournamentButton = nullptr;
    bool mPointerOverHud = false;
    float mPointerTimer = 0.0f;
    bool mInfoBoxShown = true;
    int32_t mLastExperience = -1;
    int32_t mQuestScenario = 0;  // written by the quest map
    uint8_t mQuestOption = 0;
    float mResourceTimer = 0.0f;
};
