#pragma once
// The buildings advisor: the buildings of one territory at a time, damaged and unfinished ones one
// by one (weakest first) with a health bar, finished intact ones grouped by kind, each row with
// its upkeep, and the territory's total upkeep; advice on repairs and builders. The rows are
// collected once, at set-up; paging (2100/2101) and replies only lay them out again. Choosing a
// single building of the current territory centres the map on it. The HUD opens it for 'BLDS'.
// Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/AdviceFile.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class WScrollView;
class WSlider;
class WTable;
class WTextBox;

class CStatusBuildingsDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_status_buildings.slb";
    static constexpr const char* kRowLayout = "gui/hud/buildings_row.slb";
    static constexpr const char* kAdviceFile = "gui/HUD/advisor_buildings.slb";
    static constexpr int32_t kAdviceCount = 3;
    static constexpr int kCmdPrevious = 2100;
    static constexpr int kCmdNext = 2101;
    static constexpr int kCmdScrollUp = 2102;
    static constexpr int kCmdScrollDown = 2103;
    static constexpr int32_t kSliderMessage = 2000;
    static constexpr float kRowHeight = 20.0f;
    static constexpr int32_t kScrollStep = 20;
    // Health bar colours.
    static constexpr uint32_t kIntactColour = ColourWord(50, 160, 50);
    static constexpr uint32_t kDamagedColour = ColourWord(224, 50, 50);
    static constexpr uint32_t kUnfinishedColour = ColourWord(255, 196, 0);
    static constexpr uint32_t kUnfinishedDamagedColour = ColourWord(240, 112, 50);
    // Advice bits.
    static constexpr uint32_t kAdviceRepairWorkers = 1u << 0; // too few builders for the damage
    static constexpr uint32_t kAdviceNoBuilders = 1u << 1;    // something is being built by nobody
    static constexpr uint32_t kAdviceRuin = 1u << 2;          // a damaged building below 20 health

    struct BuildingRow
    {
        const char* name = "";     // text key of the type
        int32_t health = 100;      // percent
        int32_t damage = 0;        // truncated
        bool unfinished = false;
        float upkeep = 0.0f;
        int32_t count = 1;
        int32_t buildingId = -1;   // the single building's id, looked up when chosen; -1 for a group
    };

    explicit CStatusBuildingsDialog(WGraphicGroup* parent);
    ~CStatusBuildingsDialog() override;

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    void ShowTerritory();
    void UpdateScroll();

    int32_t GetShownTerritory() const { return mShownTerritory; }
    uint32_t GetAdviceFlags() const { return mAdviceFlags; }
    int32_t GetTotalDamage() const { return mTotalDamage; }
    // The shown territory's rows in table order.
    const std::vector<BuildingRow>& GetShownRows() const { return mTerritoryRows[static_cast<size_t>(mShownTerritory)]; }
    // The grouping kind of a building type: farms 18/19 count as 17, and so on.
    static int32_t GroupKind(int32_t type);
    // Damaged before undamaged, weaker first.
    static bool CompareBuildingRows(const BuildingRow& x, const BuildingRow& y);

private:
    void CollectRows();
    void StepTerritory(int step);
    const BuildingRow* SelectedRow(const void* selection) const;
    void ResetScrollView();

    std::array<std::vector<BuildingRow>, 9> mTerritoryRows;
    int32_t mShownTerritory = 0;
    int32_t mTotalDamage = 0;
    uint32_t mAdviceFlags = 0;
    AdviceFile mAdvisorInfo;
    WTextBox* mTitle = nullptr;
    WTable* mTable = nullptr;
    WTable* mAdvisorTable = nullptr;
    WSlider* mBuildingSlider = nullptr;
    WGraphic* mAdvisorParent = nullptr;
};
