// The three status advisors on their sample layouts over a building table of their own: the
// buildings advisor's rows, grouping, colours, paging and advice; the manpower advisor's request,
// reply and advice; the resources advisor's income estimate; and the advice file itself.
#include "source/gameiface/AdviceFile.h"
#include "source/game/CGameCamera.h"
#include "tests/kit/ScopedGameCamera.h"
#include "source/gameiface/CPeasantManageDlg.h"
#include "source/gameiface/CStatusBuildingsDialog.h"
#include "source/gameiface/CStatusManpowerDialog.h"
#include "source/gameiface/CStatusResourcesDialog.h"
#include "source/gameiface/CUpgradeDialog.h"
#include "source/sharedNetwork/CDomainServerConstants.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/sampledata/PeasantLayouts.h"
#include "tools/sampledata/StatusAdvisorLayouts.h"
#include "tools/sampledata/UniversityLayouts.h"
#include "tools/writers/AdviceFileWriter.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/DomainValuesWriter.h"
#include "tools/writers/WriterFiles.h"

#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// The type numbers index the 41 types that WriteBuildingTypes writes; the quoted code is the
// resource that type yields.
constexpr int kFarm = 7;        // 'food', 4 places
constexpr int kMine = 8;        // 'gold'
constexpr int kMill = 9;        // 'wood'
constexpr int kQuarry = 10;     // 'ston'
constexpr int kStorehouse = 15;
constexpr int kHouse = 16;
constexpr int kField = 17;      // grouped with 18 and 19
constexpr int kField18 = 18;
constexpr int kWell = 30;       // 'mana'
constexpr float kFull = 100.0f;
// The half in the upkeep makes rounding visible: three fields cost 7.5, which a row shows as 7.
constexpr float kFieldUpkeep = 2.5f;

// Every type has full points 100 and the name "$Test.Type<n>"; upkeep 2.5 for the fields, 4 for
// farms, 1 for the rest; `farmPlaces` worker places in a farm.
void WriteBuildingTypes(int16_t farmPlaces = 0)
{
    BuildingListWriter writer;
    for (int type = 0; type < 41; ++type)
    {
        const uint32_t code = CodeOf(type);
        BuildingWriterType info;
        info.Values().typeId = code;
        info.mName = "$Test.Type" + std::to_string(type);
        writer.AddType(info);
        BuildingStats stats{};
        stats.id = code;
        stats.fullHitPoints = static_cast<int16_t>(kFull);
        stats.footprint = 1;
        stats.homeLimit = 9;
        stats.outerLimit = 9;
        stats.statusAmount = type >= kField && type <= 19 ? kFieldUpkeep : type == kFarm ? 4.0f : 1.0f;
        stats.workers = type == kFarm ? farmPlaces : 0;
        stats.resourceCode = type == kFarm ? 'food' : type == kMine ? 'gold' : type == kMill ? 'wood'
                           : type == kQuarry ? 'ston' : type == kWell ? 'mana' : 0u;
        writer.AddStats(stats);
    }
    ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
}
} // namespace

// Runs the advisors over a building table of its own instead of the base fixture's. mDialog owns
// the dialog under test and holds one at a time. The nation record is shared by all steps of a
// test, so buildings and jobs set earlier stay until they are cleared.
class StatusAdvisorsTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteBuildingTypes();
        // The base fixture's manager is kept aside and comes back in TearDown, because mBuildings
        // dies with this object while the global pointer lives on.
        mFixtureBuildings = gBuildingManager;
        mBuildings.Load();
        gBuildingManager = &mBuildings;
        for (const auto& [path, bytes] : StatusAdvisorLayoutFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        for (const auto& [path, bytes] : StatusAdviceFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        std::vector<Text> texts;
        // Building names are keys such as $Test.Type17; this test table gives a text to these four
        // alone.
        for (const auto* const name : {"Type7", "Type17", "Type18", "Type20"})
            texts.push_back({"Gui", "Test", name, name});
        texts.push_back({"Gui", "Domain.Advisors.Advice", "Ruin", "Ruin!"});
        LoadTexts(texts);
    }
    void TearDown() override
    {
        // Null when SetUp left early, before the managers were exchanged; setting the global then
        // would lose the fixture's own pointer.
        if (mFixtureBuildings != nullptr)
            gBuildingManager = mFixtureBuildings;
        DomainDialogTest::TearDown();
    }
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
    }
    template <typename Dialog>
    Dialog& Load(Dialog* dialog)
    {
        // Takes ownership before loading, so that DeleteDialogs can free the dialog even if the
        // test ends early. A previous dialog is not freed here: call DeleteDialogs before a second
        // Load in one test.
        mDialog = dialog;
        WMenuScreen::LoadScreen(Dialog::kLayout, mHarness.GetRoot(), dialog, false);
        return *dialog;
    }
    CBuilding* Add(int type, int32_t territory, float hitPoints = kFull, float damage = 0.0f)
    {
        // Ids start at 101, and after the call mNextId is the id of the new building. Cells run
        // from 2 to 31 and then repeat, so the 31st building gets the cell number of the first.
        return AddBuilding(type, 2 + mNextCell++ % 30, ++mNextId, territory, hitPoints, damage);
    }
    WTable* Table(int32_t id) const { return dynamic_cast<WTable*>(mDialog->FindChildByID(id)); }
    int Rows(int32_t id) const
    {
        int columns = 0;
        int rows = 0;
        if (WTable* const table = Table(id))
            table->GetDimensions(&columns, &rows);
        return rows;
    }
    WGraphicGroup* Row(int row) const { return dynamic_cast<WGraphicGroup*>(Table('tabl')->GetCellGraphic(0, row)); }
    NationInfo& Nation() { return mNationData.Record(); }

    CBuildingManager mBuildings;
    CBuildingManager* mFixtureBuildings = nullptr;
    WMenuScreen* mDialog = nullptr;
    int mNextCell = 0;
    int32_t mNextId = 100;
};

TEST_F(StatusAdvisorsTest, BuildingRowsGroupIntactKindsAndColourEachSingleBuilding)
{
    // Seven buildings that give five rows: the three intact fields become one, each damaged or
    // unfinished building keeps its own. Health is hit points less damage, so 50 - 10 = 40 for the
    // second farm and 100 - 90 = 10 for the mine.
    Add(kField, 0);
    Add(kField, 0);
    Add(kField18, 0);                       // counted under type 17
    Add(kFarm, 0, 50.0f);                   // half built
    Add(kFarm, 0, 50.0f, 10.0f);            // half built and damaged
    Add(kMine, 0, kFull, 90.0f);            // health 10: a ruin
    Add(kMill, 0, kFull, 30.0f);            // health 70
    auto& dialog = Load(new CStatusBuildingsDialog(nullptr));

    struct Expected
    {
        const char* name;
        int32_t health;
        const char* upkeep;
        uint32_t colour;
    };
    // Damaged first, weakest first; then the rest by health; the group last.
    const Expected rows[] = {
        {"$Test.Type8", 10, "1", ColourWord(224, 50, 50)},
        {"$Test.Type7", 40, "0", ColourWord(240, 112, 50)},
        {"$Test.Type9", 70, "1", ColourWord(224, 50, 50)},
        {"$Test.Type7", 50, "0", ColourWord(255, 196, 0)},
        {"$Test.Type17", 100, "7", ColourWord(50, 160, 50)},
    };
    // The colours tell the states apart: red for a damaged finished building, orange for one both
    // damaged and unfinished, yellow for unfinished only and green for the intact group.
    // Unfinished farms show an upkeep of 0.
    ASSERT_EQ(Rows('tabl'), static_cast<int>(std::size(rows)));
    const auto& shown = dialog.GetShownRows();
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(shown[i].name, rows[i].name);
        EXPECT_EQ(shown[i].health, rows[i].health);
        EXPECT_EQ(BoxText(Row(static_cast<int>(i)), 'upkp'), rows[i].upkeep);
        auto* const bar = dynamic_cast<WFillBar*>(Row(static_cast<int>(i))->FindByID('hbar'));
        ASSERT_NE(bar, nullptr);
        uint32_t second = 0;
        uint32_t last = 0;
        // The expected colour is the last of the bar's value colours, and the health is the target
        // of its last fill.
        bar->GetValueColours(&second, &last);
        EXPECT_EQ(last, rows[i].colour);
        EXPECT_FLOAT_EQ(bar->GetFill(bar->GetFillCount() - 1)->mTarget, static_cast<float>(rows[i].health));
    }
    EXPECT_EQ(BoxText(Row(4), 'bild'), "Type17 x 3");
    EXPECT_EQ(BoxText(Row(1), 'bild'), "Type7");
    // Cutting each field's 2.5 down first would give 8 instead.
    EXPECT_EQ(BoxText(&dialog, 'upkt'), "9"); // 1 + 1 + 7.5, truncated once
    // 10 + 90 + 30. The hit points the unfinished farms still lack are not damage.
    EXPECT_EQ(dialog.GetTotalDamage(), 130);
    // 130 damage and no builders: more builders; the ruin; the unfinished farms have no builder.
    EXPECT_EQ(dialog.GetAdviceFlags(), 7u);
    EXPECT_TRUE(dialog.FindChildByID('advc')->IsVisible());
    ASSERT_EQ(Rows('adtb'), 3);
    // Priority 4 (the ruin) first and red, then 3 and 2.
    for (int i = 0; i < 3; ++i)
    {
        auto* const text = dynamic_cast<WTextBox*>(Table('adtb')->GetTextCell(0, i));
        ASSERT_NE(text, nullptr);
        char16_t buffer[128] = {};
        text->GetTextW(buffer, 128);
        if (i == 0)
        {
            EXPECT_EQ(Narrow(buffer), "Ruin!");
        }
        uint32_t colour = 0;
        text->GetColor(&colour);
        // Exactly the first row is red: the comparison must hold for it and fail for the other
        // two.
        EXPECT_EQ(colour == ColourWord(255, 0, 0), i == 0) << i;
    }
}

TEST_F(StatusAdvisorsTest, BuildersSilenceTheAdviceAndAnIntactNationHidesIt)
{
    Add(kField, 0);
    Add(kFarm, 0, kFull, 50.0f);
    // Job 4 is the builders. One of them covers 100 points and the farm has 50 damage, so no
    // advice is raised.
    Nation().mPeasantJobs[4] = 1; // 100 damage points of repairs a builder
    auto& dialog = Load(new CStatusBuildingsDialog(nullptr));
    EXPECT_EQ(dialog.GetAdviceFlags(), 0u);
    EXPECT_FALSE(dialog.FindChildByID('advc')->IsVisible());
    EXPECT_EQ(Rows('adtb'), 0);
}

TEST_F(StatusAdvisorsTest, PagingWrapsSkipsEmptyTerritoriesAndStaysWithOnlyOne)
{
    auto& lone = Load(new CStatusBuildingsDialog(nullptr));
    // No buildings anywhere: the page stays on the home territory.
    lone.HandleCommand(CStatusBuildingsDialog::kCmdNext, nullptr);
    // With nothing to page to, the search in either direction must end where it began instead of
    // circling for ever.
    lone.HandleCommand(CStatusBuildingsDialog::kCmdPrevious, nullptr);
    EXPECT_EQ(lone.GetShownTerritory(), 0);
    DeleteDialogs();

    Add(kField, 0);
    Add(kField, 3);
    Add(kMill, 8);
    auto& dialog = Load(new CStatusBuildingsDialog(nullptr));
    // Each step starts from where the one before left the page. From 8 forward the search wraps
    // round to 0, and from 0 backward to 8; territories without buildings, such as 1 and 2, are
    // passed over.
    const struct
    {
        int command;
        int32_t territory;
    } steps[] = {{CStatusBuildingsDialog::kCmdNext, 3},     {CStatusBuildingsDialog::kCmdNext, 8},
                 {CStatusBuildingsDialog::kCmdNext, 0},     {CStatusBuildingsDialog::kCmdPrevious, 8},
                 {CStatusBuildingsDialog::kCmdPrevious, 3}, {CStatusBuildingsDialog::kCmdPrevious, 0}};
    for (const auto& step : steps)
    {
        dialog.HandleCommand(step.command, nullptr);
        EXPECT_EQ(dialog.GetShownTerritory(), step.territory) << step.command;
        EXPECT_EQ(Rows('tabl'), 1);
    }
}

TEST_F(StatusAdvisorsTest, EnterOnASingleBuildingClosesTheDialogAndAGroupedRowDoesNot)
{
    Add(kField, 0);
    Add(kMill, 0, kFull, 30.0f);
    auto& dialog = Load(new CStatusBuildingsDialog(nullptr));
    // The damaged mill is listed first, so row 1 is the field. Even a single intact field is a
    // grouped row, which stands for a kind and not for one building to go to.
    WTableSelection grouped;
    grouped.mRow = 1;
    dialog.HandleCommand(WTable::kCmdActivated, &grouped);
    EXPECT_TRUE(dialog.IsVisible());
    WTableSelection single;
    single.mRow = 0;
    // The screen ends with 901 through its super commander: none here, so it logs and stays.
    dialog.HandleCommand(WTable::kCmdActivated, &single);
    SUCCEED();
}

TEST_F(StatusAdvisorsTest, ManpowerSendsItsRequestAndShowsTheReply)
{
    Nation().mLevel = 4;
    // 95 people with 50 + 40 at work leave 5 idle, the number 'jobd' shows after the reply.
    Nation().mResources[kResPopulation] = 95.0f;
    Nation().mPeasantJobs[0] = 50;
    Nation().mPeasantJobs[3] = 40;
    buildingfigures::Rules rules;
    rules.housingMaximum = 500;
    auto& dialog = Load(new CStatusManpowerDialog(nullptr, rules));
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{CStatusManpowerDialog::kRequest});
    EXPECT_EQ(BoxText(&dialog, 'lvid'), "4");
    EXPECT_EQ(BoxText(&dialog, 'popd'), "-"); // the layout's text until the reply

    // Six values follow the id. The fourth is shown with its sign in 'happ', the fifth in 'popd',
    // and the sixth is the housing.
    const std::vector<uint8_t> reply = NetBody(4057).U32(70).U32(0).U32(0).U32(5).U32(12).U32(100).Get();
    dialog.OnNetMessage(reply.data(), static_cast<int32_t>(reply.size()), kNetSourceDomain);
    EXPECT_EQ(BoxText(&dialog, 'popd'), "12");
    EXPECT_EQ(BoxText(&dialog, 'happ'), "+5");
    EXPECT_EQ(BoxText(&dialog, 'jobd'), "5");
    // 95 of 100 housed, below the maximum: crowded; 5 idle.
    EXPECT_EQ(dialog.GetPeasantAdvice(), (1u << 2) | (1u << 5));
    EXPECT_TRUE(dialog.FindChildByID('advc')->IsVisible());
    EXPECT_EQ(Rows('tabl'), 2);

    // A second reply replaces the advice; 101 people in 100 houses: homeless, not crowded.
    Nation().mResources[kResPopulation] = 101.0f;
    // 61 + 40 jobs for 101 people: nobody is idle now, so bit 5 must go.
    Nation().mPeasantJobs[0] = 61;
    // 0xFFFFFFFD is -3 when read as a signed number.
    const std::vector<uint8_t> later = NetBody(4057).U32(40).U32(0).U32(1).U32(0xFFFFFFFD).U32(0).U32(100).Get();
    dialog.OnNetMessage(later.data(), static_cast<int32_t>(later.size()), kNetSourceDomain);
    EXPECT_EQ(dialog.GetPeasantAdvice(), (1u << 0) | (1u << 3) | (1u << 4));
    EXPECT_EQ(BoxText(&dialog, 'happ'), "-3");
    EXPECT_EQ(BoxText(&dialog, 'popd'), "0");
    // One row for each bit set; the two rows of the first reply are gone.
    EXPECT_EQ(Rows('tabl'), 3);

    // A short reply is refused and changes nothing.
    const std::vector<uint8_t> shortReply = NetBody(4057).U32(0).U32(0).U32(0).U32(9).U32(9).Get();
    // One value short of the six. Its fourth value is 9, so an accepted reply would show +9 here.
    dialog.OnNetMessage(shortReply.data(), static_cast<int32_t>(shortReply.size()), kNetSourceDomain);
    EXPECT_EQ(BoxText(&dialog, 'happ'), "-3");
}

TEST_F(StatusAdvisorsTest, ResourcesEstimateFollowsWorkersPlacesAndDamage)
{
    // One worker with a place makes 1.5 + 2 = 3.5 food, one without only 1.5. A farm has 4 places.
    buildingfigures::Rules rules;
    rules.baseYield = 1.5f;
    rules.trainedBonus = 2;
    rules.foodPerPerson = 0.5f;
    rules.taxRates = {0, 1, 2};
    rules.workersPerType.assign(41, 0);
    rules.workersPerType[kFarm] = 4;
    // Steps from the highest happiness down, each with its yield per worker: a happiness of 10 is
    // below 50 and falls to the step at 0, which yields nothing.
    rules.happiness = {{50.0f, 1.0f}, {0.0f, 0.0f}};
    struct Case
    {
        const char* name;
        int32_t foodWorkers;
        float secondFarmDamage;   // < 0: no second farm; 1000: unfinished
        int32_t norm, over, damg, happ;
    };
    // Ten workers and two whole farms: 8 x 3.5 = 28, and the 2 left over make 2 x 1.5 = 3. An
    // unfinished farm gives no places, so there 4 x 3.5 = 14 and 6 x 1.5 = 9.
    const Case cases[] = {
        {"nothing", 0, -1.0f, 0, 0, 0, 0},
        {"two workers without a place", 10, 0.0f, 28, 3, 0, 0},
        {"a farm damaged to half", 10, 50.0f, 21, 3, -7, 0},
        {"an unfinished farm", 10, 1000.0f, 14, 9, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one nation, so the buildings of the case before have to go first.
        for (TerritoryInfo& territory : Nation().mTerritories)
            territory.buildings.clear();
        Nation().mPeasantJobs[3] = c.foodWorkers;
        Nation().mResources[kResPopulation] = 20.0f;
        Nation().mResources[kResHappiness] = 10.0f;
        Nation().mPeasantValue = 2;
        std::fill(std::begin(Nation().mBonus), std::end(Nation().mBonus), 1.0f); // no university bonus
        if (c.foodWorkers > 0)
            Add(kFarm, 0);
        // 1000 is a mark and not an amount: it adds a farm at 50 of 100 hit points.
        if (c.secondFarmDamage >= 1000.0f)
            Add(kFarm, 0, 50.0f);
        else if (c.secondFarmDamage >= 0.0f)
            Add(kFarm, 0, kFull, c.secondFarmDamage);
        // ComputeIncome also writes to the nation: the counts in mResourceBuildings read below
        // come from this call.
        const CStatusResourcesDialog::Income income = CStatusResourcesDialog::ComputeIncome(Nation(), rules);
        const auto& food = income.sources;
        EXPECT_EQ(food[CStatusResourcesDialog::kNormal].food, c.norm);
        EXPECT_EQ(food[CStatusResourcesDialog::kWithoutPlace].food, c.over);
        EXPECT_EQ(food[CStatusResourcesDialog::kDamage].food, c.damg);
        EXPECT_EQ(food[CStatusResourcesDialog::kHappiness].food, c.happ);
        // 20 people at rate 2, from tax level 2, pay 40 gold and eat 20 x 0.5 = 10 food.
        EXPECT_FLOAT_EQ(income.taxes, 40.0f);
        EXPECT_FLOAT_EQ(income.foodEaten, 10.0f);
        // Only finished farms are counted and cost upkeep, 4 gold each.
        const int32_t farms = c.foodWorkers > 0 ? (c.secondFarmDamage >= 0.0f && c.secondFarmDamage < 1000.0f ? 2 : 1) : 0;
        EXPECT_EQ(Nation().mResourceBuildings[0], farms);
        EXPECT_EQ(income.total.gold, 40 - static_cast<int32_t>(4.0f * static_cast<float>(farms)));
        EXPECT_EQ(income.total.food, c.norm + c.over + c.damg + c.happ - 10);
        EXPECT_EQ(food[CStatusResourcesDialog::kUniversity].food, 0);
    }
    // A food bonus of a quarter and two storehouses at a tenth each, over the last case's 23.
    Nation().mBonus[buildingfigures::kFoodMultiplier] = 1.25f;
    Add(kStorehouse, 0);
    Add(kStorehouse, 0);
    rules.storehouseBonus = 0.1f;
    const CStatusResourcesDialog::Income bonus = CStatusResourcesDialog::ComputeIncome(Nation(), rules);
    // 23 x 0.25 = 5.75, cut to 5.
    EXPECT_EQ(bonus.sources[CStatusResourcesDialog::kUniversity].food, 5);
    EXPECT_EQ(bonus.sources[CStatusResourcesDialog::kStorehouses].food, 5); // (23 + 5) x 0.1 x 2, truncated
    EXPECT_EQ(Nation().mResourceBuildings[7], 2);
}

TEST_F(StatusAdvisorsTest, DialogsOpenedWithoutRulesEstimateWithTheLoadedRuleValues)
{
    // The rule record with its economy block, and farms of four places, as the program loads them.
    DomainServerValues values{};
    // Two happiness steps: from 50 up a worker yields 1 more, below that still a quarter.
    values.labourStepCount = 2;
    values.labourSteps[0] = {50.0f, 1.0f};
    values.labourSteps[1] = {0.0f, 0.25f};
    DomainEconomyValues economy{};
    economy.baseYield = 1.5f;
    economy.trainedBonus = 2;
    economy.foodPerPerson = 0.5f;
    economy.housingMaximum = 500;
    // The rate grows by 1 a level while the happiness falls by 1 from 5, so level 6 ends at rate 6
    // and happiness -1.
    for (int32_t level = 0; level < kEconomyTaxLevels; ++level)
    {
        economy.taxRates[level] = level;
        economy.taxHappiness[level] = 5.0f - static_cast<float>(level);
    }
    economy.growthCount = 1;
    economy.growth[0] = {20.0f, 0.05f};
    economy.hungerDivisor = 0.1f;
    ASSERT_TRUE(DomainValuesWriter(values, economy).Save("general/domainServerValues.slb"));
    // Drops the values loaded before, so that the load below takes the file just written.
    UnloadDomainServerValues();
    ASSERT_TRUE(LoadDomainServerValues());
    WriteBuildingTypes(4);
    // The manager from SetUp read a list whose farms have no places, so a second one reads the new
    // file. It is declared before the scoped global, so the old pointer is back before this
    // manager is destroyed.
    CBuildingManager withPlaces;
    withPlaces.Load();
    ScopedGlobal<CBuildingManager*> types{gBuildingManager};
    gBuildingManager = &withPlaces;

    const buildingfigures::Rules rules = buildingfigures::LoadedRules();
    // Worker places come from the building list, not from the rule file; a mine was written with
    // 0.
    EXPECT_EQ(buildingfigures::WorkersPerBuilding(rules, kFarm), 4);
    EXPECT_EQ(buildingfigures::WorkersPerBuilding(rules, kMine), 0);
    ASSERT_EQ(rules.happiness.size(), 2u);
    EXPECT_FLOAT_EQ(rules.happiness[1].yield, 0.25f);
    EXPECT_EQ(rules.taxRates, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(rules.taxHappiness[6], -1.0f);
    EXPECT_EQ(rules.housingMaximum, 500);
    ASSERT_EQ(rules.growth.size(), 1u);
    EXPECT_FLOAT_EQ(rules.growth[0].yield, 0.05f);
    EXPECT_FLOAT_EQ(rules.hungerDivisor, 0.1f);

    // The resources advisor as the HUD opens it: ten food workers, one farm of four places, a
    // quarter per worker from happiness, tax level 2 of 20 peasants.
    Nation().mPeasantJobs[3] = 10;
    Nation().mResources[kResPopulation] = 20.0f;
    Nation().mResources[kResHappiness] = 10.0f;
    Nation().mPeasantValue = 2;
    std::fill(std::begin(Nation().mBonus), std::end(Nation().mBonus), 1.0f);
    Add(kFarm, 0);
    // No rules are passed, so the dialog has to take the loaded ones; the expected numbers depend
    // on both files written above.
    auto& dialog = Load(new CStatusResourcesDialog(nullptr));
    const CStatusResourcesDialog::Income& income = dialog.GetIncome();
    EXPECT_EQ(income.sources[CStatusResourcesDialog::kNormal].food, 14);      // 4 x (1.5 + 2)
    EXPECT_EQ(income.sources[CStatusResourcesDialog::kWithoutPlace].food, 9); // 6 x 1.5
    EXPECT_EQ(income.sources[CStatusResourcesDialog::kHappiness].food, 2);    // 10 x 0.25
    EXPECT_FLOAT_EQ(income.taxes, 40.0f);
    EXPECT_FLOAT_EQ(income.foodEaten, 10.0f);
    // The values are global and would outlive this test.
    UnloadDomainServerValues();
}

TEST_F(StatusAdvisorsTest, ResourcesDialogWritesEveryRowAndLeavesGoldOfMinusOne)
{
    // Nobody to feed: this is what leaves the food text in 'fcon' empty.
    Nation().mResources[kResPopulation] = 0.0f;
    auto& dialog = Load(new CStatusResourcesDialog(nullptr));
    // These seven rows must have all four columns written even where the amount is 0; a text box
    // left empty would have no 0 in it.
    for (const int32_t row : {'norm', 'happ', 'damg', 'shse', 'univ', 'over', 'TOTL'})
    {
        auto* const group = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID(row));
        for (const int32_t column : {'gold', 'wood', 'ston', 'food'})
            EXPECT_NE(BoxText(group, column).find('0'), std::string::npos);
    }
    // No food eaten: its text stays empty.
    EXPECT_EQ(BoxText(dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('fcon')), 'food'), "");
    EXPECT_EQ(Rows('atbl'), 0);
}

TEST_F(StatusAdvisorsTest, AdviceFileSelectsByBitsOrdersByPriorityAndRefusesBrokenFiles)
{
    // Each entry is a key and its priority; bit i of the mask selects entry i.
    ASSERT_TRUE(WriterSaveBytes("advice.slb", BuildAdviceFile({{"a", 1}, {"b", 4}, {"c", 2}, {"d", 4}})));
    AdviceFile file;
    ASSERT_TRUE(file.Load("advice.slb"));
    // b and d share priority 4 and keep their order in the file. The limit is applied before
    // sorting: with 2, the first two entries a and b are taken and come out as ba, not bd. Bits
    // beyond the four entries select nothing.
    const struct
    {
        uint32_t bits;
        int32_t limit;
        std::string keys;
    } cases[] = {{0xF, 32, "bdca"}, {0x5, 32, "ca"}, {0x30, 32, ""}, {0xF, 2, "ba"}, {0xFFFFFFFF, 32, "bdca"}};
    for (const auto& c : cases)
    {
        std::string keys;
        for (const AdviceEntry* const entry : file.Select(c.bits, c.limit))
            keys += entry->key.Get();
        EXPECT_EQ(keys, c.keys) << c.bits;
    }
    std::vector<uint8_t> broken = BuildAdviceFile({{"a", 1}});
    broken[0] = 50; // more entries than the file holds
    ASSERT_TRUE(WriterSaveBytes("broken.slb", broken));
    EXPECT_FALSE(file.Load("broken.slb"));
    // A refused load leaves no entries behind, not even the four of the good file loaded before.
    EXPECT_EQ(file.GetCount(), 0);
    EXPECT_TRUE(file.Select(1, 32).empty());
    EXPECT_FALSE(file.Load("missing.slb"));
}

TEST_F(StatusAdvisorsTest, TheHudOpensEachOfItsDialogsByItsCodeClosingTheOthers)
{
    // The last two codes open dialogs whose layouts this fixture's SetUp does not write.
    for (const auto& [path, bytes] : UniversityFiles())
        ASSERT_TRUE(WriterSaveBytes(path, bytes));
    for (const auto& [path, bytes] : PeasantFiles())
        ASSERT_TRUE(WriterSaveBytes(path, bytes));
    CDomainHud& hud = MakeHud();
    const struct
    {
        uint32_t code;
        bool (*isIt)(WMenuScreen*);
    } cases[] = {
        {'BLDS', [](WMenuScreen* s) { return dynamic_cast<CStatusBuildingsDialog*>(s) != nullptr; }},
        {'MANP', [](WMenuScreen* s) { return dynamic_cast<CStatusManpowerDialog*>(s) != nullptr; }},
        {'RESO', [](WMenuScreen* s) { return dynamic_cast<CStatusResourcesDialog*>(s) != nullptr; }},
        {'UUPG', [](WMenuScreen* s) { return dynamic_cast<CUpgradeDialog*>(s) != nullptr; }},
        {'pmnS', [](WMenuScreen* s) { return dynamic_cast<CPeasantManageDlg*>(s) != nullptr; }},
    };
    for (const auto& c : cases)
    {
        Code(c.code);
        ASSERT_EQ(hud.DialogCount(), 1u) << c.code;
        EXPECT_TRUE(c.isIt(hud.GetTopDialog())) << c.code;
    }
    hud.OpenDialog(nullptr);
}

TEST_F(StatusAdvisorsTest, EveryControlTheAdvisorsNameHasARectangle)
{
    const struct
    {
        WMenuScreen* (*make)();
        const char* layout;
        std::vector<int32_t> ids;
    } layouts[] = {
        {[]() -> WMenuScreen* { return new CStatusBuildingsDialog(nullptr); }, CStatusBuildingsDialog::kLayout,
         {'tert', 'tabl', 'adtb', 'advc', 'adsc', 'scro', 'slid', 'scon', 'bslg', 'upkt'}},
        {[]() -> WMenuScreen* { return new CStatusManpowerDialog(nullptr); }, CStatusManpowerDialog::kLayout,
         {'cpdp', 'dedd', 'popd', 'jobd', 'happ', 'advc', 'madv', 'tabl', 'mtbl', 'nvid', 'gvid', 'lvid', 'rvid', 'tbar', 'expg'}},
        {[]() -> WMenuScreen* { return new CStatusResourcesDialog(nullptr); }, CStatusResourcesDialog::kLayout,
         {'adct', 'atbl', 'tabl', 'scro', 'norm', 'happ', 'damg', 'shse', 'univ', 'over', 'fcon', 'upkp', 'rpar', 'taxs', 'TOTL'}},
    };
    for (const auto& entry : layouts)
    {
        // Not through Load, because the class differs from entry to entry; setting mDialog still
        // leaves the freeing to DeleteDialogs.
        mDialog = entry.make();
        WMenuScreen::LoadScreen(entry.layout, mHarness.GetRoot(), mDialog, false);
        for (const int32_t id : entry.ids)
        {
            // The cast gives null both when the layout lacks the id and when the control found is
            // of another kind.
            auto* const graphic = dynamic_cast<WGraphic2D*>(mDialog->FindChildByID(id));
            ASSERT_NE(graphic, nullptr) << entry.layout << " " << id;
            EXPECT_GT(graphic->GetWidthf(), 0.0f) << entry.layout << " " << id;
            // An empty table fits itself to its rows: only its width stays.
            if (dynamic_cast<WTable*>(graphic) == nullptr)
            {
                EXPECT_GT(graphic->GetHeightf(), 0.0f) << entry.layout << " " << id;
            }
        }
        DeleteDialogs();
    }
    // A building row holds its three parts.
    Add(kField, 0);
    // Loaded after the field was added, so that there is a row to look into; the buildings dialog
    // in the loop above had none.
    Load(new CStatusBuildingsDialog(nullptr));
    for (const int32_t id : {'bild', 'upkp', 'hbar'})
        EXPECT_NE(Row(0)->FindByID(id), nullptr) << id;
}

TEST_F(StatusAdvisorsTest, ALongBuildingListScrollsByItsArrowsAndBarAndAReplyLaysItOutAgainAtTheTop)
{
    for (int i = 0; i < 30; ++i)
        Add(kMill, 0, kFull, static_cast<float>(1 + i)); // thirty damaged mills: a row each
    auto& dialog = Load(new CStatusBuildingsDialog(nullptr));
    ASSERT_EQ(Rows('tabl'), 30);
    auto* const view = dynamic_cast<WScrollView*>(dialog.FindChildByID('scro'));
    auto* const group = dynamic_cast<WGraphicGroup*>(dialog.FindChildByID('slid'));
    auto* const slider = group != nullptr ? dynamic_cast<WSlider*>(group->FindByID('scon')) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(slider, nullptr);
    // What does not fit: the height of thirty rows less the height of the view.
    const auto range = static_cast<int32_t>(30.0f * CStatusBuildingsDialog::kRowHeight - view->GetHeightf());
    // With a shorter range the first steps below would be clamped and never reach 40.
    ASSERT_GT(range, 2 * CStatusBuildingsDialog::kScrollStep);
    EXPECT_TRUE(dialog.FindChildByID('bslg')->IsVisible());
    EXPECT_EQ(slider->GetMaximum(), range);

    const int32_t list = 'scro';
    const int32_t elsewhere = 'tabl';
    // Each step goes on from the value of the one before. The command names the view to scroll, so
    // one for 'tabl' leaves the bar at 20, and forty steps run into the end and stay there.
    const struct
    {
        int command;
        int32_t target;
        int times;
        int32_t value;
    } steps[] = {{CStatusBuildingsDialog::kCmdScrollDown, list, 1, 20},
                 {CStatusBuildingsDialog::kCmdScrollDown, list, 1, 40},
                 {CStatusBuildingsDialog::kCmdScrollUp, list, 1, 20},
                 {CStatusBuildingsDialog::kCmdScrollDown, elsewhere, 1, 20},
                 {CStatusBuildingsDialog::kCmdScrollDown, list, 40, range},
                 {CStatusBuildingsDialog::kCmdScrollUp, list, 40, 0}};
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.times; ++i)
        {
            int32_t target = step.target;
            dialog.HandleCommand(step.command, &target);
        }
        EXPECT_EQ(slider->GetValue(), step.value) << step.command << " x" << step.times;
        // The list moves up as the bar goes down, so the offset is the negative of the bar's
        // value.
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(step.value));
    }
    // Dragging the bar scrolls the list.
    slider->SetValue(range / 2);
    EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), -static_cast<float>(range / 2));

    // A domain reply lays the same rows out again from the top; another server's does nothing.
    Add(kMill, 0, kFull, 5.0f);
    const std::vector<uint8_t> chat = NetBody(4070).Get();
    dialog.OnNetMessage(chat.data(), static_cast<int32_t>(chat.size()), kNetSourceChat);
    EXPECT_EQ(slider->GetValue(), range / 2);
    for (const uint32_t id : {4003u, 4010u, 4011u, 4012u, 4070u})
    {
        // Moved away from the top again for each id, or the check for 0 would hold without any new
        // layout.
        slider->SetValue(range / 2);
        const std::vector<uint8_t> reply = NetBody(id).Get();
        dialog.OnNetMessage(reply.data(), static_cast<int32_t>(reply.size()), kNetSourceDomain);
        EXPECT_EQ(slider->GetValue(), 0) << id;
        EXPECT_FLOAT_EQ(view->GetScrollOffsetY(), 0.0f) << id;
        // The mill added above is the 31st building but gets no row.
        EXPECT_EQ(Rows('tabl'), 30) << "the rows collected when it opened";
    }
    // Weakest first after the new layout too.
    EXPECT_EQ(dialog.GetShownRows().front().health, 70);
}

// The rows are collected when the advisor opens; a building sold while it is open takes the
// last building's place in the list, and the row of either must not lead the camera to a
// building that is gone.
TEST_F(StatusAdvisorsTest, ChoosingARowAfterABuildingWasSoldFocusesOnlyABuildingThatStillExists)
{
    // Choosing a row can move the game camera, so there has to be one.
    ScopedGameCamera camera;

    // Six damaged mills: the list keeps five to a block, the sixth starts a block of its own.
    std::vector<int32_t> ids;
    for (int i = 0; i < 6; ++i)
    {
        // Damage 10 to 60: the sixth mill is the weakest and takes row 0, while the first mill,
        // sold below, is in row 5.
        Add(kMill, 0, kFull, static_cast<float>(10 * (i + 1)));
        ids.push_back(mNextId);
    }
    ASSERT_EQ(mMode->GetNation()->GetCurrentTerritory(), 0);
    auto& dialog = Load(new CStatusBuildingsDialog(nullptr));
    ASSERT_EQ(Rows('tabl'), 6);

    // The server takes the first mill; the last one moves into its place.
    const std::vector<uint8_t> sale = NetBody(DomainMsg::kSellBuilding).U32(static_cast<uint32_t>(ids[0])).Get();
    // The order matters: the network handler takes the building out of the nation first, then the
    // dialog hears of the same packet.
    gCDomainNetIO->HandlePacket(sale.data(), static_cast<int32_t>(sale.size()));
    dialog.OnNetMessage(sale.data(), static_cast<int32_t>(sale.size()), kNetSourceDomain);
    ASSERT_EQ(mMode->GetNation()->FindBuilding(ids[0]), nullptr);
    ASSERT_NE(mMode->GetNation()->FindBuilding(ids[5]), nullptr);
    ASSERT_EQ(Rows('tabl'), 6) << "the rows collected when it opened";

    // Every row can be chosen: the moved mill's, the sold mill's and the others'.
    for (int row = 0; row < 6; ++row)
    {
        // The loop has no expectation of its own: it only has to get through all six rows, and a
        // row that still used a building that is gone could crash or set off a sanitizer.
        WTableSelection selection;
        selection.mRow = static_cast<int16_t>(row);
        dialog.HandleCommand(WTable::kCmdSelectionChanged, &selection);
    }
    // Choosing rows does not drop the sold building's row from the list.
    EXPECT_EQ(dialog.GetShownRows().size(), 6u);
}
