#pragma once
// The combat details after a battle: one row per unit of the player's army from the battle's
// results (gPlayerStats) with its troops, losses, experience and level, 13 rows in view, scrolled
// by the slider, the wheel and the row buttons. The summary runs it modally; it ends with the
// screen's own accept or cancel, or with 1051 and the code of the screen to go to, which the
// summary reads back (GetEndCode). Main thread only.
#include "corvalib/Interface/WMenuScreen.h"

#include <cstdint>

class WSlider;
class WTable;

class CEndBattleCombatDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_end_combatdetail.slb";
    static constexpr const char* kRowLayout = "gui/HUD/combatdetail_row.slb";
    static constexpr int32_t kVisibleRows = 13;
    static constexpr int kSliderMessage = 2000;
    static constexpr int kCmdCode = 1051;
    static constexpr int kCmdRowUp = 2102;
    static constexpr int kCmdRowDown = 2103;

    CEndBattleCombatDialog();
    ~CEndBattleCombatDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    void ListenToMessage(int message, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    int HandleCommand(int command, void* ioParam) override;
    void Update() override;

    // One row per unit record of the own army.
    virtual void FillTable();
    // Scrolls so that `row` (clamped to 0 .. rows - 13) is the first shown.
    void ScrollTo(int32_t row);

    int32_t GetFirstShownRow() const { return mFirstShownRow; }
    WTable* GetStatsTable() const { return m_StatsTable; }
    WSlider* GetStatsSlider() const { return m_StatsSlider; }
    // The code of the last 1051 (the screen the player asked for), 0 before one.
    static int32_t GetEndCode();
    static void ResetEndCode();

private:
    int32_t mFirstShownRow = 0;
    WTable* m_StatsTable = nullptr;
    WSlider* m_StatsSlider = nullptr;
};
