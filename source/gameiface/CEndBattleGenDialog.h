#pragma once
// The summary after a battle: won or lost, the player's level and experience with its bar, the
// plunder, the bonuses, the rating change of a rated battle and a table of rewards, from the
// battle's results (gPlayerStats). The battle mode runs it modally once the results arrived;
// 'CDTL' opens the combat details over it. Main thread only.
#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WFillBar;
class WSlider;
class WSprite;
class WTable;
class WTextBox;
class WGraphicGroup;
struct BattleRewardStats;
struct Item;

class CEndBattleGenDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_end_battle.slb";
    static constexpr const char* kCellLayout = "gui/hud/loot_cell.slb";
    static constexpr int32_t kCellSize = 50;
    static constexpr int32_t kVisibleRows = 6;
    static constexpr int kSliderMessage = 2000;
    static constexpr int kCmdCode = 1051;
    static constexpr int kCmdRowUp = 2102;
    static constexpr int kCmdRowDown = 2103;
    static constexpr int16_t kResultEvent = 8110;
    static constexpr uint32_t kNoItem = 65535;

    CEndBattleGenDialog();
    ~CEndBattleGenDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    void Update() override;

    // One 50 x 50 cell per reward (and one for a level increase), row by row.
    virtual void FillRewards();
    // Scrolls the rewards so that `row` (clamped to 0 .. rows - 6) is the first shown; nothing
    // with fewer than 7 rows.
    void ScrollRewards(int32_t row);

    int32_t GetFirstShownRow() const { return mFirstShownRow; }
    WTable* GetRewardsTable() const { return m_RewardsTable; }
    WSlider* GetRewardsSlider() const { return m_RewardsSlider; }
    WFillBar* GetFillBar() const { return m_FillBar; }
    // The variant the result event went out with (1 lost, 0 won), -1 before.
    int32_t GetResultVariant() const { return mResultVariant; }

protected:
    // Runs the combat details modally; their result (tests replace it).
    virtual int32_t RunCombatDetails();

private:
    void ShowExperience();
    void ShowBonus();
    void ShowRating();
    void FillRewardCell(WGraphic2D& cell, const BattleRewardStats& reward);
    // An item reward: its pictures, tint and help text; false when the item tables do not hold it.
    bool FillItemCell(WGraphicGroup* cell, const Item& item);
    void OpenCombatDetails();

    int32_t mGodNotSatisfied = 0;
    int32_t mFirstShownRow = 0;
    int32_t mResultVariant = -1;
    WTextBox* m_WonLostTextBox = nullptr;
    WTextBox* m_LevelTextBox = nullptr;
    WTextBox* m_ExperienceTextBox = nullptr;
    WTextBox* m_PlunderTextBoxes[6] = {}; // gold, wood, stone, food, peasants, mana shards
    WTextBox* m_ExpPlunderBonusTextBox = nullptr;
    WFillBar* m_FillBar = nullptr;
    WTable* m_RewardsTable = nullptr;
    WSlider* m_RewardsSlider = nullptr;
    WSprite* m_BonusWinSprite = nullptr;
    WSprite* m_BonusCitySprite = nullptr;
    WSprite* m_BonusFactionSprite = nullptr;
};
