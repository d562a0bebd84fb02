#pragma once
// The small panel the domain HUD shows for a selected building: its name, a hit-point bar, the
// under-construction marker, its current figures and up to eight buttons: six options from the
// building options table, repair and destroy. The figures are those of the moment the building
// was set; the panel does not refresh itself. Created once by the HUD and reused. Main thread
// only.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/BuildingFigures.h"
#include "source/gameiface/BuildingOptionTable.h"
#include "source/sharedNetwork/BuildingInfo.h"
#include "source/sharedNetwork/CTextParam.h"

#include <cstdint>

class CNation;
class WSpriteButton;

class CBuildingOptionsList : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_building_options.slb";
    static constexpr int kButtonCount = 8;
    static constexpr int kRepairSlot = 6;
    static constexpr int kDestroySlot = 7;
    static constexpr int kCmdDestroy = 1103;
    static constexpr int kCmdRepair = 1106;
    // Hit-point bar colours.
    static constexpr uint32_t kFinishedColour = ColourWord(50, 160, 50);
    static constexpr uint32_t kDamagedColour = ColourWord(224, 50, 50);
    static constexpr uint32_t kBuildingColour = ColourWord(255, 196, 0);
    static constexpr uint32_t kDamagedBuildingColour = ColourWord(240, 112, 50);

    // Loads the options table (a refused table gives no option buttons).
    explicit CBuildingOptionsList(WGraphicGroup* parent);
    ~CBuildingOptionsList() override;

    void OnScreenLoaded(ScreenData* data) override;
    // Every button hidden and disabled.
    void Clear();
    void SetBuilding(const BuildingInfo& building);
    void SetDestroyButton(int slot, const char* labelKey);
    void SetRepairButton(int slot, const char* labelKey);
    WSpriteButton* SetOptionButton(int slot, const BuildingOption& option, bool enabled);
    WSpriteButton* Button(int slot);

    // The rule values the figures read: the loaded ones, unless others are handed over.
    void SetRules(buildingfigures::Rules rules) { mRules = std::move(rules); }
    const BuildingOptionTable& GetTable() const { return mTable; }
    const BuildingInfo& GetBuilding() const { return mBuilding; }

    // The bar's colour by whether the building is finished and damaged.
    static uint32_t BarColour(bool finished, float damage);
    // Whether the destroy button is offered.
    static bool OffersDestroy(int32_t type, float damage);

private:
    // The figures' text key (null: an empty text) and parameters, by type.
    const char* FillFigures(const CNation& nation, int32_t type, CTextParamList& params);
    void SetCommandButton(int slot, int command, const char* labelKey);
    int32_t CountDamagedPlaces(const CNation& nation, uint32_t resourceCode) const;

    BuildingOptionTable mTable;
    BuildingInfo mBuilding{};
    buildingfigures::Rules mRules = buildingfigures::LoadedRules();
};
