/*
 * Works out the nation's income by source and lays it out on the resources screen. ComputeIncome
 * first has ScanBuildings recount the building counters and gather upkeep, mana output and usable
 * work places; it then builds the rows in a fixed order, because later ones are percentages of
 * earlier ones, and adds up the total. Loading the screen runs this, keeps the result in mIncome
 * and passes it to ShowRows. Computing is not read-only: it rewrites mResourceBuildings in the
 * NationInfo it is given.
 */
#include "source/gameiface/CStatusResourcesDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "source/game/CBuilding.h"
#include "source/game/CNation.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using buildingfigures::Rules;

// Gold, wood, stone, food: their resource codes, the building type whose places they count, the
// nation's counter and the job index.
struct ResourceKind
{
    uint32_t code;
    int32_t placeType;
    // Index into mResourceBuildings. It differs from the position in kKinds: wood is entry 1 there
    // but uses counter 3.
    int counter;
    // Index into mBonus. The job index is not stored; it is the entry's position in kKinds.
    int multiplier;
};
// The order is shared with mPeasantJobs, Scan::places and At(), so entries cannot be moved here
// alone.
constexpr ResourceKind kKinds[4] = {{'gold', 8, 1, buildingfigures::kGoldMultiplier},
                                    {'wood', 9, 3, buildingfigures::kWoodMultiplier},
                                    {'ston', 10, 2, buildingfigures::kStoneMultiplier},
                                    {'food', 7, 0, buildingfigures::kFoodMultiplier}};
// Counters 4 to 7 follow the four used by kKinds in the same array.
constexpr int kFavourCounter = 4;
constexpr int kHouseCounter = 5;
constexpr int kManaCounter = 6;
constexpr int kStorehouseCounter = 7;
constexpr int32_t kHouseType = 16;
constexpr int32_t kStorehouseType = 15;
constexpr int32_t kAllBonusType = 40;
// Indexed by the same source number as Income::sources, so the order must match the row constants
// such as kNormal and kHappiness.
constexpr int32_t kSourceIds[CStatusResourcesDialog::kSourceCount] = {'norm', 'happ', 'damg', 'shse', 'univ', 'over'};

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2; costs and gains shrink alike.
int32_t Trunc(float value)
{
    return static_cast<int32_t>(value);
}

// Gives a writable reference to the field for a kKinds position. Anything outside 0 to 2 lands on
// food, so callers must keep to 0 to 3.
int32_t& At(CStatusResourcesDialog::Figures& figures, int kind)
{
    switch (kind)
    {
    case 0:
        return figures.gold;
    case 1:
        return figures.wood;
    case 2:
        return figures.stone;
    default:
        return figures.food;
    }
}
} // namespace

CStatusResourcesDialog::CStatusResourcesDialog(WGraphicGroup* parent, buildingfigures::Rules rules)
    : WMenuScreen(parent), mRules(std::move(rules))
{
}

CStatusResourcesDialog::Scan CStatusResourcesDialog::ScanBuildings(NationInfo& nation, const Rules& rules)
{
    Scan scan;
    // The counters live in the nation and outlast this call; without the reset every scan would
    // add to the last one.
    std::fill(std::begin(nation.mResourceBuildings), std::end(nation.mResourceBuildings), uint16_t{0});
    std::vector<buildingfigures::DamagedBuilding> producers;
    for (const TerritoryInfo& territory : nation.mTerritories)
        for (const CBuilding& building : territory.buildings)
        {
            const BuildingInfo& info = building.GetInfo();
            const BuildingStats* const stats = GetBuildingTypeStats(info.type);
            const float full = stats != nullptr ? stats->fullHitPoints : 0.0f;
            // A building below its type's full hit points adds nothing: no upkeep, no counter, no
            // places. Damage is a separate field, so a damaged building with full hit points still
            // counts.
            if (stats == nullptr || info.hitPoints < full)
                continue;
            scan.upkeep += stats->statusAmount;
            const float ratio = info.hitPoints > 0.0f ? info.damage / info.hitPoints : 0.0f;
            const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                           [stats](const ResourceKind& k) { return k.code == stats->resourceCode; });
            // The resource code is tested before the house and storehouse types, and the first
            // match wins, so a building raises one counter at most.
            if (kind != std::end(kKinds))
            {
                scan.places[static_cast<size_t>(kind - std::begin(kKinds))] +=
                    buildingfigures::WorkersPerBuilding(rules, info.type);
                producers.push_back({info.type, info.hitPoints, info.damage, full, stats->resourceCode});
                ++nation.mResourceBuildings[kind->counter];
            }
            else if (stats->resourceCode == 'favr')
                ++nation.mResourceBuildings[kFavourCounter];
            else if (info.type == kHouseType)
                ++nation.mResourceBuildings[kHouseCounter];
            else if (stats->resourceCode == 'mana')
            {
                ++nation.mResourceBuildings[kManaCounter];
                // Output falls with the damaged share: 25 damage on 100 hit points adds 0.75, an
                // intact building 1.
                scan.mana += ratio > 0.0f ? 1.0f - ratio : 1.0f;
            }
            else if (info.type == kStorehouseType || info.type == kAllBonusType)
                ++nation.mResourceBuildings[kStorehouseCounter];
        }
    // Places were added above as if every producer were whole; those lost to damage come off here,
    // once the list of producers is complete.
    for (size_t k = 0; k < std::size(kKinds); ++k)
        scan.places[k] -= buildingfigures::CountDamagedPlaces(rules, kKinds[k].code, producers);
    return scan;
}

CStatusResourcesDialog::Income CStatusResourcesDialog::ComputeIncome(NationInfo& nation, const Rules& rules)
{
    // Must come first: the capacities and the storehouse bonus below read the counters it fills.
    const Scan scan = ScanBuildings(nation, rules);
    Income income;
    const float c = rules.baseYield;
    const float placed = static_cast<float>(rules.trainedBonus) + c;
    // No record reached: no happiness factor.
    const float happiness = buildingfigures::FirstReachedValue(rules.happiness, nation.mResources[kResHappiness], 0.0f);
    auto& sources = income.sources;
    for (int k = 0; k < 4; ++k)
    {
        const ResourceKind& kind = kKinds[k];
        const int32_t jobs = nation.mPeasantJobs[k];
        const int32_t capacity =
            nation.mResourceBuildings[kind.counter] * buildingfigures::WorkersPerBuilding(rules, kind.placeType);
        // Splits the jobs in three. With 50 jobs, 40 places and 30 of them usable, 10 are without
        // a place, 40 in place and 10 of those displaced by damage, which leaves 30 working
        // normally.
        const int32_t withoutPlace = std::max(jobs - capacity, 0);
        const int32_t inPlace = jobs - withoutPlace;
        const int32_t displaced = std::max(inPlace - scan.places[static_cast<size_t>(k)], 0);
        // Without a place a worker earns the base yield only. At base 2 and trained bonus 1, the
        // 10 workers bring 20 here, while the 30 normal ones bring 90.
        At(sources[kWithoutPlace], k) = Trunc(static_cast<float>(withoutPlace) * c);
        At(sources[kDamage], k) = -Trunc(static_cast<float>(displaced) * placed);
        // Paid for every job, with or without a place.
        At(sources[kHappiness], k) = Trunc(happiness * static_cast<float>(jobs));
        At(sources[kNormal], k) = Trunc(static_cast<float>(inPlace - displaced) * placed);
        const int32_t made = At(sources[kNormal], k) + At(sources[kHappiness], k) + At(sources[kWithoutPlace], k);
        // Each multiplier is neutral at 1, so taking off 2 leaves the combined extra: 1.25 and 1.0
        // give 0.25.
        const float bonus = nation.mBonus[kind.multiplier] + nation.mBonus[buildingfigures::kGeneralMultiplier] - 2.0f;
        At(sources[kUniversity], k) = Trunc(bonus * static_cast<float>(made));
        // Compounds on the university row: 135 made plus 33 from the university, at a rate of
        // 0.125 and two storehouses, gives 42.
        At(sources[kStorehouses], k) =
            Trunc(static_cast<float>(made + At(sources[kUniversity], k)) * rules.storehouseBonus *
                  static_cast<float>(nation.mResourceBuildings[kStorehouseCounter]));
    }
    sources[kNormal].shards = Trunc(rules.manaRate * scan.mana);

    const int32_t level = nation.mPeasantValue;
    // A level outside the table means no taxes instead of a read past its end.
    const int32_t rate =
        level >= 0 && static_cast<size_t>(level) < rules.taxRates.size() ? rules.taxRates[static_cast<size_t>(level)] : 0;
    // The period factor 96 / 86400 x 900 is exactly 1.
    income.taxes = static_cast<float>(rate) * nation.mResources[kResPopulation];
    // Only whole people eat, whereas taxes use the fractional population.
    income.foodEaten = rules.foodPerPerson * static_cast<float>(Trunc(nation.mResources[kResPopulation]));
    income.upkeep = scan.upkeep;
    income.repairs = 0.0f;

    Figures sum;
    for (const Figures& row : sources)
    {
        sum.gold += row.gold;
        sum.wood += row.wood;
        sum.stone += row.stone;
        sum.food += row.food;
    }
    // Each part is cut before subtracting, as ShowRows cuts it: taxes of 10.6 less upkeep of 3.7
    // give 7. Food below is cut after subtracting, so 100 less 30.5 gives 69.
    income.total.gold = Trunc(income.taxes) + sum.gold - Trunc(income.upkeep) - Trunc(income.repairs);
    income.total.wood = sum.wood;
    income.total.stone = sum.stone;
    income.total.food = Trunc(static_cast<float>(sum.food) - income.foodEaten);
    income.total.shards = sources[kNormal].shards;
    return income;
}

void CStatusResourcesDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    WASSERT_TEXT(FindChildByID('adct') != nullptr, "container");
    const std::pair<int32_t, int> tables[] = {{'atbl', 1}, {'tabl', 5}};
    for (const auto& [id, columns] : tables)
        if (auto* const table = dynamic_cast<WTable*>(FindChildByID(id)))
        {
            table->AddColumns(columns);
            table->SetDrawSelection(false);
        }
    mAdvisorInfo.Load(kAdviceFile);
    auto* const mode = CVeskDomain::Current();
    if (mode != nullptr)
        gTutorialTips.ShowTip("status");
    CNation* const nation = mode != nullptr ? mode->GetNation() : nullptr;
    // Without a nation the tables are ready but no figures are written.
    if (nation == nullptr || nation->GetNation() == nullptr)
        return;
    mIncome = ComputeIncome(*nation->GetNation(), mRules);
    ShowRows(mIncome);
}

void CStatusResourcesDialog::ShowRow(int32_t containerId, const Figures& figures, std::initializer_list<int32_t> ids)
{
    // The same box ids recur in each row's container, so the boxes must be searched for inside it
    // and not in the whole screen.
    auto* const container = dynamic_cast<WGraphicGroup*>(FindChildByID(containerId));
    WASSERT_TEXT(container != nullptr, "container");
    if (container == nullptr)
        return;
    const std::pair<int32_t, int32_t> values[] = {
        {'gold', figures.gold}, {'wood', figures.wood}, {'ston', figures.stone}, {'food', figures.food}, {'shrd', figures.shards}};
    for (const auto& [id, value] : values)
    {
        // Tested before the lookup, so a row lacking a box, such as one without shards, does not
        // trip the assert as long as its id is not listed.
        if ((id == 'gold' && value == -1) || std::find(ids.begin(), ids.end(), id) == ids.end())
            continue;
        auto* const box = dynamic_cast<WTextBox*>(container->FindByID(id));
        WASSERT_TEXT(box != nullptr, "textBox");
        if (box == nullptr)
            continue;
        // Negative values take the box's own colour; the others are drawn plain.
        const std::u16string text = NetUtf8ToWide(std::to_string(value));
        box->SetTextW(value < 0 ? text.c_str() : ColouredText(text, kPlainColour).c_str());
    }
}

void CStatusResourcesDialog::ShowRows(const Income& income)
{
    for (int source = 0; source < kSourceCount; ++source)
    {
        const Figures& row = income.sources[static_cast<size_t>(source)];
        if (source == kNormal)
            ShowRow(kSourceIds[source], row, {'gold', 'wood', 'ston', 'food', 'shrd'});
        else
            ShowRow(kSourceIds[source], row, {'gold', 'wood', 'ston', 'food'});
    }
    Figures eaten;
    eaten.food = -Trunc(income.foodEaten);
    // Less than one unit of food eaten leaves the row as the layout has it.
    if (eaten.food != 0)
        ShowRow('fcon', eaten, {'food'});
    // Costs are negated for display and taxes keep their sign; cutting towards zero gives -3 for
    // an upkeep of 3.7, matching the total.
    const std::pair<int32_t, float> costs[] = {{'upkp', -income.upkeep}, {'rpar', -income.repairs}, {'taxs', income.taxes}};
    for (const auto& [id, value] : costs)
    {
        Figures one;
        one.gold = Trunc(value);
        ShowRow(id, one, {'gold'});
    }
    ShowRow('TOTL', income.total, {'gold', 'wood', 'ston', 'food', 'shrd'});
}

int CStatusResourcesDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdCancel:
        ReportToSuper(0);
        return 1;
    case 2102:
    case 2103:
        // The last argument tells the two commands apart: true for 2103, false for 2102.
        ScrollAdviceView(dynamic_cast<WScrollView*>(FindChildByID('scro')),
                         dynamic_cast<const WTable*>(FindChildByID('atbl')), command == 2103);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}
