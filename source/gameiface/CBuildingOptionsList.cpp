/*
 * Fills the panel of one selected building: name, hit point bar, command buttons and a text of
 * figures. SetBuilding drives it all, taking the options from the table loaded in the constructor
 * and the figures from the nation of the current domain mode. The buttons are fixed slots of the
 * layout, reached through Button. SetBuilding switches on the slots it needs and hides none, so
 * Clear has to run before another building is shown, or the previous one's buttons remain.
 */
#include "source/gameiface/CBuildingOptionsList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/game/CBuilding.h"
#include "source/game/CNation.h"
#include "source/game/CVeskGame.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kNameText = 'bltx';
constexpr int32_t kHitPointBar = 'hlbr';
constexpr int32_t kBuildingMarker = 'uctx';
constexpr int32_t kFiguresText = 'txid';
constexpr int32_t kFirstButton = 'btnA';
constexpr uint32_t kShortColour = ColourWord(224, 50, 50);
constexpr int32_t kMarketType = 4;
constexpr int32_t kKeepType = 6;
constexpr int32_t kQuestType = 13;
constexpr int32_t kStorehouseType = 15;
constexpr int32_t kHouseType = 16;
constexpr int32_t kAllBonusType = 40;
using buildingfigures::kFoodMultiplier;
using buildingfigures::kGeneralMultiplier;
using buildingfigures::kGoldMultiplier;
using buildingfigures::kStoneMultiplier;
using buildingfigures::kWoodMultiplier;

struct ResourceBuilding
{
    int32_t type;
    uint32_t code;
    int job;         // index of the nation's workers
    int multiplier;  // index of the nation's bonus multipliers
    const char* key;
};
// The farm has to stay the first entry: FillFigures compares the type with entry 0 to decide
// whether to add the food consumption figures.
constexpr ResourceBuilding kResourceBuildings[] = {
    {7, 'food', 3, kFoodMultiplier, "$Gui.Domain.Building Text.Farm"},
    {8, 'gold', 0, kGoldMultiplier, "$Gui.Domain.Building Text.Gold Mine"},
    {9, 'wood', 1, kWoodMultiplier, "$Gui.Domain.Building Text.Lumber Mill"},
    {10, 'ston', 2, kStoneMultiplier, "$Gui.Domain.Building Text.Stone Quarry"},
};

CTextParam WideParam(const char* name, const std::u16string& text)
{
    return CTextParam(name, CParamValue(std::u16string_view(text)));
}

bool IsWallTower(int32_t type)
{
    return type == 26 || type == 27 || (type >= 35 && type <= 38);
}

// A "Gui" tooltip key: "$Domain.X" is looked up as "$Gui.Domain.X".
std::string GuiKey(const char* key)
{
    // Null becomes an empty key. Plain text, a key that already starts with "$Gui." and one that
    // starts with "$." are returned unchanged.
    if (key == nullptr || key[0] != '$' || std::strncmp(key, "$Gui.", 5) == 0 || key[1] == '.')
        return key != nullptr ? key : "";
    return std::string("$Gui.") + (key + 1);
}
} // namespace

CBuildingOptionsList::CBuildingOptionsList(WGraphicGroup* parent) : WMenuScreen(parent)
{
    mTable.Load();
}

CBuildingOptionsList::~CBuildingOptionsList() = default;

void CBuildingOptionsList::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    SetCanBeTarget(false);
    Clear();
}

// The slots' IDs follow each other from 'btnA', so slot 2 is 'btnC'. Gives null for a slot out of
// range or missing from the layout, which callers have to check.
WSpriteButton* CBuildingOptionsList::Button(int slot)
{
    if (slot < 0 || slot >= kButtonCount)
        return nullptr;
    return dynamic_cast<WSpriteButton*>(FindChildByID(kFirstButton + slot));
}

void CBuildingOptionsList::Clear()
{
    for (int slot = 0; slot < kButtonCount; ++slot)
        if (WSpriteButton* const button = Button(slot))
        {
            button->SetVisible(false);
            button->SetEnabled(false);
        }
}

// One key serves as both label and tooltip. A slot the layout lacks is skipped silently.
void CBuildingOptionsList::SetCommandButton(int slot, int command, const char* labelKey)
{
    WSpriteButton* const button = Button(slot);
    if (button == nullptr)
        return;
    button->SetCommand(command);
    button->SetTextByKey(labelKey);
    button->SetHelpTextByKey(labelKey);
    button->SetEnabled(true);
    button->SetVisible(true);
}

void CBuildingOptionsList::SetDestroyButton(int slot, const char* labelKey)
{
    SetCommandButton(slot, kCmdDestroy, labelKey);
}

void CBuildingOptionsList::SetRepairButton(int slot, const char* labelKey)
{
    SetCommandButton(slot, kCmdRepair, labelKey);
}

// Puts one table option into a slot. The sprite is reset first, so SetBuilding sets the option's
// icon only after this call. With parameter 0 the button keeps the command and parameter it had.
// Returns null when the slot does not exist.
WSpriteButton* CBuildingOptionsList::SetOptionButton(int slot, const BuildingOption& option, bool enabled)
{
    WSpriteButton* const button = Button(slot);
    if (button == nullptr)
        return nullptr;
    button->GetSprite().Reset();
    if (option.mParam != 0)
    {
        button->SetCommand(static_cast<int32_t>(option.mCommand));
        button->SetCommandParam(static_cast<int32_t>(option.mParam));
    }
    CTextParamList params;
    for (uint32_t i = 0; i < option.mParamCount; ++i)
    {
        const BuildingOptionParam& param = option.mParams.Get()[i];
        params.emplace_back(param.mName.Get(), CParamValue(std::string_view(param.mValue.Get())));
    }
    std::u16string help;
    gTextDatabase.LocalizeWithParams(GuiKey(option.mTooltip.Get()), help, params);
    button->SetHelpText(help.c_str(), true);
    button->SetTextByKey(option.mLabel.Get());
    button->SetEnabled(enabled);
    button->SetVisible(true);
    return button;
}

// Damage is compared with exactly 0, so even the slightest damage changes the colour.
uint32_t CBuildingOptionsList::BarColour(bool finished, float damage)
{
    if (finished)
        return damage == 0.0f ? kFinishedColour : kDamagedColour;
    return damage == 0.0f ? kBuildingColour : kDamagedBuildingColour;
}

// A type that is not permanent can be destroyed at any damage. A permanent one must be undamaged,
// where a remainder of up to 0.001 is tolerated, and the quest type is excluded even then.
bool CBuildingOptionsList::OffersDestroy(int32_t type, float damage)
{
    if (!CBuildingManager::IsPermanentBuildingType(type))
        return true;
    return damage <= 0.001f && type != kQuestType;
}

// Collects the buildings of all the nation's territories, not just the current one, and leaves the
// choice by resource to the rules function. Types without stats are skipped, as their full hit
// points and resource are unknown. Without a nation record the result is 0.
int32_t CBuildingOptionsList::CountDamagedPlaces(const CNation& nation, uint32_t resourceCode) const
{
    const NationInfo* const record = nation.GetNation();
    if (record == nullptr)
        return 0;
    std::vector<buildingfigures::DamagedBuilding> buildings;
    for (const TerritoryInfo& territory : record->mTerritories)
        for (const CBuilding& building : territory.buildings)
        {
            const BuildingInfo& info = building.GetInfo();
            const BuildingStats* const stats = GetBuildingTypeStats(info.type);
            if (stats == nullptr)
                continue;
            buildings.push_back({info.type, info.hitPoints, info.damage, static_cast<float>(stats->fullHitPoints),
                                 stats->resourceCode});
        }
    return buildingfigures::CountDamagedPlaces(mRules, resourceCode, buildings);
}

// Returns the key of the figures text and adds the parameters that text uses; null means the type
// has no figures. The nation's record is used unchecked, so the caller must have made sure it
// exists, as SetBuilding does.
const char* CBuildingOptionsList::FillFigures(const CNation& nation, int32_t type, CTextParamList& params)
{
    const NationInfo& record = *nation.GetNation();
    const int32_t count = nation.CountBuildings(type);
    for (const ResourceBuilding& resource : kResourceBuildings)
    {
        if (resource.type != type)
            continue;
        buildingfigures::ProductionInput input;
        input.workers = record.mPeasantJobs[resource.job];
        // Capacity covers all the nation's buildings of the type: 5 workers per building and 3
        // buildings give 15 places. Places lost to damage are passed on separately and are not
        // taken off here.
        input.capacity = buildingfigures::WorkersPerBuilding(mRules, type) * count;
        input.lostPlaces = CountDamagedPlaces(nation, resource.code);
        input.generalMultiplier = record.mBonus[kGeneralMultiplier];
        input.resourceMultiplier = record.mBonus[resource.multiplier];
        input.storehouses = nation.CountBuildings(kStorehouseType);
        input.happiness = record.mResources[kResHappiness];
        const buildingfigures::Production production = buildingfigures::ComputeProduction(mRules, input);
        // Only the worker count changes colour when over capacity; the part from the slash on
        // stays plain.
        const std::u16string workers =
            ColouredText(NetUtf8ToWide(std::to_string(input.workers)), kShortColour, production.overCapacity) + u"/" +
            NetUtf8ToWide(std::to_string(input.capacity));
        params.push_back(WideParam("workers", workers));
        params.emplace_back("production", CParamValue::FromInt(production.produced));
        if (type == kResourceBuildings[0].type)
        {
            const auto population = static_cast<int32_t>(record.mResources[kResPopulation]);
            const int32_t leftover = buildingfigures::FoodLeftover(mRules, production.produced, population);
            // Compared with the unrounded demand: at 0.5 food per person, 21 people need 10.5, so
            // a production of 10 is short.
            const bool short_ = static_cast<float>(production.produced) <
                                mRules.foodPerPerson * static_cast<float>(population);
            params.emplace_back("consumed", CParamValue::FromInt(buildingfigures::FoodConsumed(mRules, population)));
            params.push_back(
                WideParam("leftover", ColouredText(NetUtf8ToWide(std::to_string(leftover)), kShortColour, short_)));
        }
        return resource.key;
    }
    switch (type)
    {
    case kStorehouseType:
    case kAllBonusType:
    {
        const int32_t percent = buildingfigures::StorehouseBonusPercent(mRules, count);
        // A negative number brings its own minus sign; 0 is shown as "+0%".
        params.push_back(WideParam("bonus", NetUtf8ToWide((percent >= 0 ? "+" : "") + std::to_string(percent) + "%")));
        return type == kStorehouseType ? "$Gui.Domain.Building Text.Storehouse"
                                       : "$Gui.Domain.Building Text.Bonus To All";
    }
    case kHouseType:
    {
        const auto population = static_cast<int32_t>(record.mResources[kResPopulation]);
        const int32_t cap = buildingfigures::HousingCap(mRules, buildingfigures::WorkersPerBuilding(mRules, type), count);
        // A population equal to the cap is not crowded yet.
        const bool crowded = population > cap;
        params.push_back(WideParam(
            "population",
            ColouredText(NetUtf8ToWide(std::to_string(population) + "/" + std::to_string(cap)), kShortColour, crowded)));
        return "$Gui.Domain.Building Text.House";
    }
    default:
        break;
    }
    if (IsWallTower(type))
    {
        const int32_t territory = nation.GetCurrentTerritory();
        // Drops the nationwide count that SetBuilding put in. The tower text compares the count in
        // the current territory with that territory's limit.
        params.clear();
        params.emplace_back("count", CParamValue::FromInt(nation.CountBuildingsOfClass(territory, type)));
        params.emplace_back("limit", CParamValue::FromInt(nation.GetBuildingLimit(territory, type)));
        return "$Gui.Domain.Building Text.Wall Tower";
    }
    return nullptr;
}

// Works in layers, and a later step overrides an earlier one in the same slot: destroy, the
// table's options, repair, then the market and keep special cases. What needs the nation comes
// after the early return, so without one the name, the bar and the options are still filled.
void CBuildingOptionsList::SetBuilding(const BuildingInfo& building)
{
    mBuilding = building;
    const int32_t type = building.type;
    const BuildingTypeInfo* const info =
        gBuildingManager != nullptr ? gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)) : nullptr;
    const BuildingStats* const stats = GetBuildingTypeStats(type);
    if (auto* const name = dynamic_cast<WTextBox*>(FindChildByID(kNameText)))
        name->SetTextByKey(info != nullptr && info->name.Get() != nullptr ? info->name.Get() : "");
    const float fullHitPoints = stats != nullptr ? static_cast<float>(stats->fullHitPoints) : 0.0f;
    // Hit points and damage are kept apart: with 100 full, 100 hit points and 30 damage the
    // building is finished and the bar shows 70 of 100. Without stats the full value is 0, so any
    // hit points from 0 up count as finished.
    const bool finished = fullHitPoints <= building.hitPoints;
    if (auto* const bar = dynamic_cast<WFillBar*>(FindChildByID(kHitPointBar)))
    {
        bar->SetValues(static_cast<int32_t>(fullHitPoints), static_cast<int32_t>(building.hitPoints - building.damage),
                       false);
        const uint32_t colour = BarColour(finished, building.damage);
        bar->SetValueColours(nullptr, &colour);
    }
    if (WGraphic* const marker = FindChildByID(kBuildingMarker))
        marker->SetVisible(!finished);
    if (OffersDestroy(type, building.damage))
        SetDestroyButton(kDestroySlot, "$Domain.Destroy Building");
    if (const BuildingOptionRecord* const record = mTable.Find(info != nullptr ? info->typeId : 0))
    {
        for (int k = 0; k < BuildingOptionRecord::kOptionCount; ++k)
        {
            const BuildingOption& option = record->mOptions[k];
            // An option without a label is an empty entry, and slot k keeps what it had.
            if (option.mLabel.IsNull())
                continue;
            // Shown on an unfinished building too, but not usable there.
            if (WSpriteButton* const button = SetOptionButton(k, option, finished))
                if (!option.mIcon.IsNull())
                    button->SetImage(option.mIcon.Get());
        }
    }
    auto* const mode = CVeskDomain::Current();
    const CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    if (nation == nullptr || nation->GetNation() == nullptr)
        return;
    const NationInfo& record = *nation->GetNation();
    // Any gold above 0 is enough to offer the repair; no price is compared here.
    if (building.damage != 0.0f && record.mResources[kResGold] > 0.0f)
        SetRepairButton(kRepairSlot, "$Domain.Repair Building");
    if (type == kMarketType && gCDomainNetIO != nullptr)
    {
        // The market's first two buttons are held back while a trade or the item shop is already
        // open.
        if (WSpriteButton* const market = Button(0))
            market->SetEnabled(!gCDomainNetIO->IsInTrade());
        if (WSpriteButton* const shop = Button(1))
            shop->SetEnabled(!gCDomainNetIO->IsInItemShop());
    }
    // The territory index is checked before it selects an array element. The top byte of the map
    // id is a letter, and the special case applies to keeps on maps with 'W'.
    if (type == kKeepType && building.territoryIdx >= 0 && building.territoryIdx < kMaxTerritories &&
        (record.mTerritories[building.territoryIdx].mapId >> 24) == 'W')
    {
        if (WSpriteButton* const destroy = Button(kDestroySlot))
        {
            // Has to come after SetDestroyButton, which enables the same slot.
            destroy->SetEnabled(false);
            destroy->SetHelpTextByKey("$Domain.Disabled Destroy Keep");
        }
        for (int slot = 0; slot < kButtonCount; ++slot)
        {
            WSpriteButton* const button = Button(slot);
            char text[128] = {};
            if (button == nullptr)
                continue;
            button->GetText(text, sizeof(text));
            // The button is recognised by its label, not by its slot; the first one that contains
            // the word is relabelled and the search ends.
            if (std::strstr(text, "Wilderness") == nullptr)
                continue;
            button->SetTextA("Move to Safe Lands");
            button->SetHelpTextByKey("$Domain.Building Buttons.Move To Safe Lands");
            break;
        }
    }
    CTextParamList params;
    params.emplace_back("count", CParamValue::FromInt(nation->CountBuildings(type)));
    const char* const key = FillFigures(*nation, type, params);
    if (auto* const figures = dynamic_cast<WTextBox*>(FindChildByID(kFiguresText)))
    {
        std::u16string text;
        // With no key the text stays empty, which wipes the figures of the building shown before.
        if (key != nullptr)
            gTextDatabase.LocalizeWithParams(key, text, params);
        figures->SetTextW(text.c_str());
    }
}
