#pragma once
// The resources advisor: an estimate, computed once at set-up from the nation, the building types
// and the rule values, of the income of one collection period by source (normal production,
// happiness, damage, storehouses, university, workers without a place), the costs (food eaten,
// upkeep, repairs), the taxes and the total. The HUD opens it for 'RESO'. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/AdviceFile.h"
#include "source/gameiface/BuildingFigures.h"

#include <array>
#include <cstdint>
#include <initializer_list>

struct NationInfo;

class CStatusResourcesDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_status_resources.slb";
    static constexpr const char* kAdviceFile = "gui/HUD/advisor_resource.slb";
    static constexpr uint32_t kPlainColour = 0xFFFFFFFF;

    // One row's values; -1 in gold leaves the layout's text.
    struct Figures
    {
        int32_t gold = 0;
        int32_t wood = 0;
        int32_t stone = 0;
        int32_t food = 0;
        int32_t shards = 0;
    };
    enum Source : int
    {
        kNormal,
        kHappiness,
        kDamage,
        kStorehouses,
        kUniversity,
        kWithoutPlace,
        kSourceCount
    };
    struct Income
    {
        std::array<Figures, kSourceCount> sources{};
        float taxes = 0.0f;
        float foodEaten = 0.0f;
        float upkeep = 0.0f;
        float repairs = 0.0f;
        Figures total;
    };
    // What the building scan finds: the nation's eight counters are written too.
    struct Scan
    {
        float upkeep = 0.0f;
        float mana = 0.0f;                 // whole mana buildings, damage taken off
        std::array<int32_t, 4> places{};   // gold, wood, stone, food
    };

    explicit CStatusResourcesDialog(WGraphicGroup* parent, buildingfigures::Rules rules = buildingfigures::LoadedRules());

    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    static Scan ScanBuildings(NationInfo& nation, const buildingfigures::Rules& rules);
    static Income ComputeIncome(NationInfo& nation, const buildingfigures::Rules& rules);
    void ShowRows(const Income& income);

    const Income& GetIncome() const { return mIncome; }

private:
    // Writes the named text boxes of the container (gold never when it is exactly -1).
    void ShowRow(int32_t containerId, const Figures& figures, std::initializer_list<int32_t> ids);

    buildingfigures::Rules mRules;
    AdviceFile mAdvisorInfo;
    Income mIncome;
};
