#pragma once
// The screen over the battle map for the whole of a battle ("gui/HUD/scr_battle.slb"). It owns
// the command panels, the unit hotbar and hover box, the loot panel, the script client texts and
// the side and top panels, and hosts the mini-map. The battle mode reaches it through
// IBattleHudLink (it creates it through the factory that CreateForBattle serves); the battle
// world and client through gBattleHud. One at a time: construction sets gBattleHud, destruction
// clears it. Main thread only.
//
// Colours are written (alpha, red, green, blue) through BattleHudColour, which packs them into
// the engine's colour word.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/ai/BattleLinks.h"
#include "source/gameiface/ClientText.h"
#include "source/gameiface/LootEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class CBtlHud_CmdCur;
class CBtlHud_CmdRes;
class CBtlHud_CmdSpell;
class CHud_Side;
class CHud_Top;
class CQuestDialog;
class CUnitAI;
class CVeskBattle;
class WButton;
class WFillBar;
class WGraphic2D;
class WScreenManager;
class WSpriteButton;
class WTable;
class WTextBox;
struct BUILDING;
struct CARDDEF;
struct SpellRank;
struct BattleUnitListEntry;

// (alpha, red, green, blue) as the engine's colour word (alpha low, then red, green, blue).
constexpr uint32_t BattleHudColour(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint32_t>(alpha) | static_cast<uint32_t>(red) << 8 | static_cast<uint32_t>(green) << 16 |
           static_cast<uint32_t>(blue) << 24;
}

class CBattleHud : public WMenuScreen, public IBattleHudLink
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_battle.slb";
    static constexpr const char* kBuildingPanelLayout = "gui/HUD/scr_commands_current_building.slb";
    static constexpr const char* kLootCellLayout = "gui/hud/loot_cell.slb";
    static constexpr const char* kHotbarCellLayout = "gui/front_end/row_carditem";
    static constexpr int kHotbarColumns = 9;
    // The medium font of the hotbar's countdowns.
    static constexpr uint32_t kHotbarTimerFont = 'MED2';
    static constexpr int kLootColumns = 4;
    static constexpr int kLootRows = 30 / 4 + 1;
    static constexpr float kLootCellSize = 50.0f;
    static constexpr float kSurrenderIdleSeconds = 60.0f;
    static constexpr int32_t kLootRollSeconds = 30;
    // Commands.
    static constexpr int kCmdScrollUp = 1020;
    static constexpr int kCmdScrollDown = 1021;
    static constexpr int kCmdCode = 1051;
    static constexpr int kCmdChat = 1102;
    static constexpr int kCmdAnswer = 2106;
    static constexpr int kCmdActivate = 5105;
    static constexpr int kCmdDeactivate = 5106;
    // Command panels.
    enum CommandPanel : int32_t
    {
        kPanelNone = 0,
        kPanelCurrentUnit = 1,
        kPanelReserveOnly = 2,
        kPanelSpell = 3,
        kPanelBuilding = 4,
    };

    CBattleHud();
    ~CBattleHud() override;

    // The battle mode's create-HUD: closes the manager's screens, pushes a new HUD as its base
    // screen (the set-up runs), makes the mode its super commander and chooses no panel.
    static CBattleHud* CreateForBattle(CVeskBattle& mode, WScreenManager& manager);

    // WMenuScreen
    void OnScreenLoaded(ScreenData* data) override;
    // A screen pushed over the HUD (the lobby) clears its panes: the chat box lets go of them first.
    void ClearScreen() override;
    void Draw() override;
    int HandleCommand(int command, void* ioParam) override;
    void Update() override;
    // Inserts a graphic into the HUD's own group.
    virtual void AddHudGraphic(WGraphic* graphic);

    // The per-frame work: the 30-second timer, the loot countdown and the timed client texts.
    void CycleUpdate(float dt);

    // Texts and widgets (a missing widget is reported where it must exist, skipped where it is
    // optional).
    void SetTimerText(const std::string& text);
    void SetSpellCoolUp(int32_t value);
    void SetSpellFavorCost(int32_t value);
    void SetSpellTimeRemaining(int32_t value);
    void SetCPText(const std::string& text);
    void ShowWidgetById(uint32_t id, bool show);
    void SetUnitNameText(const std::string& text);
    // 'buhb': green from 66, yellow from 33, red below.
    void SetHealthBar(int32_t percent);
    void SetBattleContainer(bool show, float x, float y);
    void SetUnderTextAll(const std::u16string& text);
    void SetObjectiveTimer(int32_t value);
    void SetQuestTitle(const std::u16string& text);
    void StartSurrenderTimer(float seconds);
    void HideMenu();
    void ShowTeamTexts() override;
    void ClearTeamTexts(int32_t count) override;
    void ShowVictoryPanel(bool show) override;
    void SetVictoryBarPoints(float own, float other);
    void CreateMiniMap() override;
    bool IsMouseOverWidget(uint32_t id) const;
    bool IsMouseOverHud();
    void SetActivateButton(bool activate);
    void StartSpellCooldown(CUnitAI& unit);
    void DrawSelectionBox();

    // Command panels.
    void SetCommandPanel(int32_t type, bool showReserve);
    void ShowUnitSpecial(bool enabled, CUnitAI* unit);
    void RefreshSpecialBar();
    void ShowSpecialButton(bool show);
    void SelectFormationButton(int32_t index) override;
    void SetHoldGroundButton(int32_t stance) override;
    void SetupBuildingButtons(const BUILDING& building);

    // A unit's rank entry (null without one), the text key describing its special or spell (its
    // rank's, else its card's; null without either), and whether its card carries a special.
    static const SpellRank* RankEntryOf(CUnitAI& unit);
    static const char* DescriptionKeyOf(CUnitAI& unit);
    static bool CardHasSpecial(const CARDDEF& card);

    // Hotbar and hover box.
    void RefreshHotbar(std::vector<BattleUnitListEntry>* list);
    void RefreshUnitBarCells(std::vector<BattleUnitListEntry>* list);
    void ShowUnitRow(const CUnitAI* unit, bool show);
    void ShowUnitRows(CUnitAI* const* selection, int count);
    void ShowUnitHover(bool show, int x, int y, CUnitAI* unit) override;
    // The hover speed's factor for a fatigue ratio.
    static float FatigueSpeedFactor(float ratio);
    // The speed the hover box shows: charging and fatigue applied.
    static float HoverSpeed(const CUnitAI& unit);
    // The hover box's text lines: equipment, charge, flank and melee states, scripts and effects.
    static std::u16string HoverLines(CUnitAI& unit);

    // Loot and client texts.
    void AddLootRewards(int32_t gold, int32_t wood, int32_t stone, int32_t food, const int16_t (&itemKey)[3]) override;
    void AddAwardedCard(int32_t cardType) override;
    void SetLootRollState(int32_t index, bool kept) override;
    std::u16string GetLootItemName(int32_t index) const override;
    void ShowLootPanel(bool show);
    void ToggleLootPanel();
    void AddClientTextRecord(int32_t id, bool timed, float value, std::string_view text);
    void UpdateClientTextRecord(int32_t id, float value, std::string_view text);
    void RemoveClientTextRecord(int32_t id);
    void RefreshClientTexts();
    // The loot click: rolls (or passes once the countdown is over) for the item in the cell.
    void RollForLoot(int column, int row);

    // Side and top panels.
    void ShowPlayersPanel() override;
    void OnGameObjectChanged();

    // IBattleHudLink (the battle mode's calls).
    void ShowHud(bool shown) override;
    bool IsHudShown() const override { return IsVisible(); }
    void QueueAdvisorLine(int32_t advisor, const std::string& text) override;
    void SetQuestText(const std::string& text) override;
    void ShowPanels(bool shown) override;
    void ShowWidget(uint32_t code, bool shown) override { ShowWidgetById(code, shown); }
    void SelectCommandPanel(int32_t panel) override;
    void CloseMenu() override { HideMenu(); }
    void RefreshUnitBar(bool reserve) override;
    void MarkUnit(CUnitAI* unit, bool marked) override { ShowUnitRow(unit, marked); }
    void SetListTab(bool reserve) override { SetActivateButton(reserve); }
    void SetUnderText(const std::u16string& text) override { SetUnderTextAll(text); }
    void SetTimerText(const std::u16string& text) override;
    void SetCommandPointText(const std::string& text) override { SetCPText(text); }
    void ShowSurrenderTimer(float seconds) override { StartSurrenderTimer(seconds); }
    float GetSurrenderTime() const override { return mSurrenderTimerOn ? mSurrenderSeconds : 0.0f; }
    void SetVictoryBar(float own, float other) override { SetVictoryBarPoints(own, other); }
    bool IsPointerOverMonitor() const override { return IsMouseOverWidget('omon'); }
    void ShowSelectionBox(bool shown, int16_t x, int16_t y, int16_t width, int16_t height) override;
    void SetSlotStatistics(int32_t hitPoints, float morale, float maxMorale) override;
    void SetSlotSpecial(bool ready, int32_t secondsLeft) override;
    void AddClientText(uint32_t code, float seconds, const std::u16string& text) override;
    void UpdateClientText(uint32_t code, const std::u16string& text) override;
    void RemoveClientText(uint32_t code) override;
    void ShowBuildingHover(bool shown, int x, int y, int32_t percent, const std::string& name) override;

    // State the battle mode and the tests read.
    int32_t GetCommandPanelType() const { return mCommandPanelType; }
    int32_t GetHotbarPage() const { return mHotbarPage; }
    int32_t GetHotbarLastRow() const { return mHotbarLastRow; }
    void SetHotbarPage(int32_t page) { mHotbarPage = page; }
    bool IsSurrenderTimerOn() const { return mSurrenderTimerOn; }
    float GetSurrenderSeconds() const { return mSurrenderSeconds; }
    const std::vector<LootEntry>& GetLootEntries() const { return mLootEntries; }
    const std::vector<ClientText*>& GetClientTexts() const { return mClientTexts; }
    CBtlHud_CmdCur* GetCurrentUnitPanel() const { return mCurrentPanel; }
    CBtlHud_CmdRes* GetReservePanel() const { return mReservePanel; }
    CBtlHud_CmdSpell* GetSpellPanel() const { return mSpellPanel; }
    WMenuScreen* GetBuildingPanel() const { return mBuildingPanel; }
    CHud_Side* GetSidePanel() const { return mSidePanel; }
    CHud_Top* GetTopPanel() const { return mTopPanel; }
    CQuestDialog* GetQuestDialog() const { return mQuestDialog; }

    // The team texts 'db01' .. 'db03' show (256 bytes each).
    char mTeamTexts[3][256] = {};
    // The drag-selection rectangle (screen pixels), written by the battle mode.
    int16_t mSelectionRect[4] = {};
    bool mSelectionShown = false;

    // A widget of a hotbar or loot cell; null when missing.
    static WGraphic* FindInCell(WGraphic2D* cell, uint32_t id);

private:
    void ReleaseChat();
    // Defined here: the HUD's source files each find their own widget types.
    template <typename T>
    T* Find(uint32_t id) const
    {
        return dynamic_cast<T*>(const_cast<CBattleHud*>(this)->FindByID(static_cast<int>(id)));
    }
    // Loads a child screen of the HUD with the HUD as its super commander.
    template <typename Screen>
    Screen* LoadChildScreen(Screen* screen, const char* layout, bool visible);
    void SetupLootTable();
    void SetupVictoryBar();
    void PassSurrender();
    void StepLootCountdown(float dt);
    void StepClientTexts(float dt);
    // The first hidden loot cell, shown and tied to entry `index`; null when none is left.
    WGraphic2D* TakeLootCell(int32_t index);
    bool IsPassingOn() const;
    void ShowCurrentUnitSpecial(CUnitAI& unit);
    void FreeClientTexts();

    CBtlHud_CmdRes* mReservePanel = nullptr;
    CBtlHud_CmdCur* mCurrentPanel = nullptr;
    CHud_Top* mTopPanel = nullptr;
    CBtlHud_CmdSpell* mSpellPanel = nullptr;
    WMenuScreen* mBuildingPanel = nullptr;
    int32_t mCommandPanelType = kPanelNone;
    CHud_Side* mSidePanel = nullptr;
    CQuestDialog* mQuestDialog = nullptr;
    int32_t mHotbarPage = 0;
    int32_t mHotbarLastRow = 0;
    std::vector<BattleUnitListEntry>* mHotbarUnits = nullptr; // the battle mode's; not owned
    std::vector<CUnitAI*> mHotbarCellUnits;     // the unit of each laid-out cell, in cell order
    bool mMouseOverTable = false;
    WGraphic2D* mUnitStatusContainer = nullptr;
    float mCellHeight = 20.0f;
    float mCellWidth = 20.0f;
    bool mSurrenderTimerOn = false;
    float mSurrenderSeconds = kSurrenderIdleSeconds;
    WSpriteButton* mSpecialButton = nullptr;
    WFillBar* mSpecialBar = nullptr;
    WGraphic2D* mLootPopup = nullptr;
    WTable* mLootItemTable = nullptr;
    WTextBox* mLootTexts[4] = {};          // gold, wood, stone, food
    std::vector<LootEntry> mLootEntries;
    float mLootTimer = 0.0f;
    std::vector<ClientText*> mClientTexts; // owned
    WGraphic2D* mVictoryFill = nullptr;
    WGraphic2D* mVictoryBack = nullptr;
    double mSpecialCooldownStart = 0.0;
    int32_t mSpecialCooldownLength = 0;
    bool mCommandsBlocked = false;         // set while the HUD passes an item on itself
};

// The battle HUD while one exists.
extern CBattleHud* gBattleHud;
// The hotbar table 'thid' of gBattleHud.
extern WTable* gUnitsActiveTbl;
