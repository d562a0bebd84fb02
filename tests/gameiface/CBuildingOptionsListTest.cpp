// The building options: the figures' arithmetic worked by hand, the options table checked whole
// on load, and the panel on its layout for the nation fixture's building types.
#include "source/gameiface/CBuildingOptionsList.h"

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WFillBar.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gameiface/BuildingFigures.h"
#include "source/gameiface/BuildingOptionTable.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tools/writers/BuildingOptionTableWriter.h"

#include <cstring>
#include <string>
#include <vector>

using namespace buildingfigures;
using namespace domaindialogs;

TEST(BuildingFigures, HappinessPicksTheFirstLevelReachedAndBelowEveryOneTheLast)
{
    // The levels run from the highest threshold down, and the first one not above the happiness
    // wins. So 79.9 misses 80 and takes the level at 50, while 19.9 and -5 reach none and get the
    // last yield.
    const std::vector<HappinessLevel> levels = {{80.0f, 3.0f}, {50.0f, 2.0f}, {20.0f, 1.0f}};
    struct Case
    {
        float happiness;
        float yield;
    };
    const Case cases[] = {{100.0f, 3.0f}, {80.0f, 3.0f}, {79.9f, 2.0f}, {50.0f, 2.0f}, {20.0f, 1.0f},
                          {19.9f, 1.0f},  {-5.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HappinessYield(levels, c.happiness), c.yield) << c.happiness;
    // Without levels there is no last one to fall back on, so the yield is 0.
    EXPECT_FLOAT_EQ(HappinessYield({}, 50.0f), 0.0f);
}

TEST(BuildingFigures, ProductionWorkedByHand)
{
    Rules rules;
    rules.baseYield = 2.0f;
    rules.trainedBonus = 1; // trained workers make 3
    // A single level starting at 0 gives each worker 1.5, whatever the happiness of 60 in the
    // cases.
    rules.happiness = {{0.0f, 1.5f}};
    rules.storehouseBonus = 0.25f;
    struct Case
    {
        const char* what;
        ProductionInput input;
        int32_t produced;
        bool over;
    };
    // P = trunc(1.5 W) + trunc(2 over1) + trunc(3 W2) - trunc(3 over2), then the multipliers' and
    // the storehouses' shares.
    const Case cases[] = {
        {"full", {10, 10, 0, 1.0f, 1.0f, 0, 60.0f}, 15 + 30, false},
        {"surplus workers", {14, 10, 0, 1.0f, 1.0f, 0, 60.0f}, 21 + 8 + 30, true},
        {"damage takes places", {10, 10, 3, 1.0f, 1.0f, 0, 60.0f}, 15 + 21 - 9, true},
        {"few workers", {4, 10, 0, 1.0f, 1.0f, 0, 60.0f}, 6 + 12, false},
        {"two storehouses", {10, 10, 0, 1.0f, 1.0f, 2, 60.0f}, 45 + 22, false},
        {"multipliers", {10, 10, 0, 1.25f, 1.25f, 0, 60.0f}, 45 + 22, false},
        {"nobody", {0, 10, 0, 1.0f, 1.0f, 3, 60.0f}, 0, false},
        {"no buildings", {5, 0, 0, 1.0f, 1.0f, 0, 60.0f}, 7 + 10, true},
    };
    for (const Case& c : cases)
    {
        const Production production = ComputeProduction(rules, c.input);
        EXPECT_EQ(production.produced, c.produced) << c.what;
        // Over capacity means more workers than undamaged places: 10 on 10 is not, 10 on 7 is, and
        // with no buildings any worker is.
        EXPECT_EQ(production.overCapacity, c.over) << c.what;
    }
}

TEST(BuildingFigures, FoodHousingAndStorehouses)
{
    Rules rules;
    rules.foodPerPerson = 1.5f;
    rules.baseHousing = 10;
    rules.housingMaximum = 50;
    rules.storehouseBonus = 0.05f;
    EXPECT_EQ(FoodConsumed(rules, 30), 45);
    EXPECT_EQ(FoodLeftover(rules, 45, 30), 0);
    // 30 people eat 45, so a production of 40 leaves a negative rest; the shortfall is returned as
    // it is and not cut to 0.
    EXPECT_EQ(FoodLeftover(rules, 40, 30), -5);
    EXPECT_EQ(FoodLeftover(rules, 50, 31), 3); // 50 - 46.5, towards zero

    struct HousingCase
    {
        int32_t perHouse;
        int32_t houses;
        int32_t cap;
    };
    // The base of 10 plus 8 per house: three houses give 34, five reach the maximum of 50 exactly,
    // and ten would give 90 but are held at 50.
    const HousingCase housing[] = {{8, 0, 10}, {8, 3, 34}, {8, 5, 50}, {8, 10, 50}};
    for (const HousingCase& c : housing)
        EXPECT_EQ(HousingCap(rules, c.perHouse, c.houses), c.cap) << c.houses;
    // A copy, so that the lowered maximum does not reach the checks that follow.
    Rules cramped = rules;
    cramped.housingMaximum = 5; // a maximum below the base still houses the base
    EXPECT_EQ(HousingCap(cramped, 8, 2), 10);

    EXPECT_EQ(StorehouseBonusPercent(rules, 3), 15);
    EXPECT_EQ(StorehouseBonusPercent(rules, 0), 0);
    rules.storehouseBonus = 0.025f;
    EXPECT_EQ(StorehouseBonusPercent(rules, 1), 3); // 2.5 rounds up
}

TEST(BuildingFigures, DamagedPlacesCountEachBuildingByItsOwnType)
{
    Rules rules;
    // Indexed by building type: type 7 has 10 places, type 8 has 4, and the rest have none.
    rules.workersPerType = {0, 0, 0, 0, 0, 0, 0, 10, 4};
    const DamagedBuilding buildings[] = {
        {7, 100.0f, 25.0f, 100.0f, 'food'},  // a quarter of 10 places
        {7, 100.0f, 4.0f, 100.0f, 'food'},   // 0.4 rounds down
        {7, 100.0f, 5.0f, 100.0f, 'food'},   // 0.5 rounds up
        {8, 200.0f, 100.0f, 200.0f, 'gold'}, // another resource
        {7, 60.0f, 30.0f, 100.0f, 'food'},   // unfinished: not counted
        {7, 0.0f, 10.0f, 0.0f, 'food'},      // no hit points: divides nothing
        {7, 100.0f, 0.0f, 100.0f, 'food'},   // undamaged
    };
    // Each building is rounded before adding: 2.5 becomes 3, 0.4 becomes 0 and 0.5 becomes 1,
    // giving 4. Adding first would give 3.4 and so 3. The unfinished one would have added 5 had it
    // counted.
    EXPECT_EQ(CountDamagedPlaces(rules, 'food', buildings), 3 + 0 + 1);
    EXPECT_EQ(CountDamagedPlaces(rules, 'gold', buildings), 2);
    EXPECT_EQ(CountDamagedPlaces(rules, 'wood', buildings), 0);
}

namespace
{
// Slots 0 and 2 are filled and slot 1 is left empty, so a reader that packed the options together
// would be noticed. The second option also lacks icon, tip and parameters.
BuildingOptionWriterRecord SampleRecord(uint32_t typeId)
{
    BuildingOptionWriterRecord record;
    record.mTypeId = typeId;
    record.mOptions[0] = {"$Opt.Upgrade", "icons/up.spa", 3, 1104, "$Domain.Tip", {{"level", "2"}, {"cost", "40"}}};
    record.mOptions[2] = {"$Opt.Keep", "", 0, 1999, "", {}};
    return record;
}

class OptionTableFile : public testing::Test
{
protected:
    // Only the result of Load is returned; a failed write is reported on its own, so it cannot
    // pass for a refused table.
    bool LoadBytes(const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories("gui/HUD");
        EXPECT_TRUE(WriterSaveBytes("table.slb", bytes));
        return mTable.Load("table.slb");
    }
    // Kept across the loads of one test, so a refused or empty table must also clear the records
    // loaded before it.
    BuildingOptionTable mTable;
};
} // namespace

TEST_F(OptionTableFile, AWrittenTableReadsBackWithItsTextsAndParameters)
{
    ASSERT_TRUE(LoadBytes(BuildBuildingOptionTable({SampleRecord('AAAA'), SampleRecord('BBBB')})));
    EXPECT_EQ(mTable.GetCount(), 2u);
    const BuildingOptionRecord* const record = mTable.Find('BBBB');
    ASSERT_NE(record, nullptr);
    // Find gives a pointer into the table itself, and the records keep the order in which they
    // were written.
    EXPECT_EQ(record, mTable.At(1));
    const BuildingOption& upgrade = record->mOptions[0];
    EXPECT_STREQ(upgrade.mLabel.Get(), "$Opt.Upgrade");
    EXPECT_STREQ(upgrade.mIcon.Get(), "icons/up.spa");
    EXPECT_EQ(upgrade.mParam, 3u);
    EXPECT_EQ(upgrade.mCommand, 1104u);
    ASSERT_EQ(upgrade.mParamCount, 2u);
    EXPECT_STREQ(upgrade.mParams.Get()[1].mName.Get(), "cost");
    EXPECT_STREQ(upgrade.mParams.Get()[1].mValue.Get(), "40");
    // An unused slot is recognised by its null label, not by an empty text.
    EXPECT_TRUE(record->mOptions[1].mLabel.IsNull());
    EXPECT_EQ(mTable.Find('CCCC'), nullptr);
    // An index equal to the count is already outside and gives null, just as an unknown type id
    // does.
    EXPECT_EQ(mTable.At(2), nullptr);
    ASSERT_TRUE(LoadBytes(BuildBuildingOptionTable({})));
    EXPECT_EQ(mTable.GetCount(), 0u);
    EXPECT_EQ(mTable.Find(0), nullptr);
}

TEST_F(OptionTableFile, ATableReachingOutsideItsFileIsRefusedWhole)
{
    const std::vector<uint8_t> good = BuildBuildingOptionTable({SampleRecord('AAAA')});
    ASSERT_TRUE(LoadBytes(good));
    // Offsets inside the written file: the root's count, the first option's parameter count, and
    // the data part's length (the trailer follows it).
    constexpr size_t kCount = 0;
    // This comes to byte 32: the root's eight bytes, the record's type id of four, then twenty
    // into its first option.
    constexpr size_t kParamCount = 8 + 4 + 20;
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // The file holds one record, so a count of 2 is the smallest wrong one. Each count is tried
    // both slightly and hugely too large, because a huge one can also overflow a size computed
    // from it.
    const Case cases[] = {
        {"more records than the file holds", kCount, 2},
        {"a huge record count", kCount, 0xFFFFFFFFu},
        {"more parameter pairs than the file holds", kParamCount, 400},
        {"a huge parameter count", kParamCount, 0x20000000u},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy of the good bytes, so exactly one value is wrong at a
        // time.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, sizeof(c.value));
        EXPECT_FALSE(LoadBytes(bytes)) << c.what;
        EXPECT_EQ(mTable.GetCount(), 0u) << c.what;
    }
    // Three bytes are too few even for the four-byte record count.
    EXPECT_FALSE(LoadBytes({1, 2, 3}));
}

class CBuildingOptionsListTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The building texts consist of little more than placeholders, so a test reads the
        // computed numbers directly: a farm gives its workers, production, consumption and rest in
        // that order.
        LoadTexts({{"Gui", "Domain.Building Text", "Farm", "#workers# #production# #consumed# #leftover#"},
                   {"Gui", "Domain.Building Text", "House", "#population#"},
                   {"Gui", "Domain.Building Text", "Storehouse", "#bonus# of #count#"},
                   {"Gui", "Domain.Building Text", "Wall Tower", "#count#/#limit#"},
                   {"Gui", "Domain", "Tip", "Level #level# for #cost#"},
                   {"Gui", "Domain", "Destroy Building", "Destroy"},
                   {"Gui", "Domain", "Repair Building", "Repair"},
                   {"Gui", "Domain", "Disabled Destroy Keep", "Keeps stay"},
                   {"Gui", "Domain.Building Buttons", "Move To Safe Lands", "To safety"}});
        ASSERT_TRUE(WriterSaveBytes(CBuildingOptionsList::kLayout, BuildBuildingOptionsLayout()));
        BuildingOptionWriterRecord keep;
        keep.mTypeId = CodeOf(6);
        // The type 6 and type 7 records differ in level and cost, so a tip filled from the wrong
        // record shows.
        keep.mOptions[0] = {"$Opt.Upgrade", "", 1, 1104, "$Domain.Tip", {{"level", "2"}, {"cost", "40"}}};
        keep.mOptions[1] = {"Wilderness move", "", 1, 1107, "", {}};
        BuildingOptionWriterRecord farm;
        farm.mTypeId = CodeOf(7);
        farm.mOptions[0] = {"$Opt.Upgrade", "", 1, 1104, "$Domain.Tip", {{"level", "3"}, {"cost", "90"}}};
        farm.mOptions[3] = {"$Opt.Same", "", 0, 1999, "", {}};
        // Both files must be written before Load: the panel fetches its option table itself, by
        // this file name.
        ASSERT_TRUE(WriterSaveBytes(BuildingOptionTable::kFileName, BuildBuildingOptionTable({keep, farm})));
    }
    void DeleteDialogs() override
    {
        delete mList;
        mList = nullptr;
    }
    CBuildingOptionsList& Load()
    {
        // The fixture owns the list and deletes it in DeleteDialogs. The HUD test does not use
        // this path, as the HUD makes its own list.
        mList = new CBuildingOptionsList(nullptr);
        WMenuScreen::LoadScreen(CBuildingOptionsList::kLayout, mHarness.GetRoot(), mList, false);
        return *mList;
    }
    // Fields not named here are zero. In these tests 100 hit points stand for a finished building
    // and fewer for one still being built; damage is counted separately.
    static BuildingInfo Record(int type, float hitPoints, float damage, int32_t territory = 0)
    {
        BuildingInfo info{};
        info.type = static_cast<uint8_t>(type);
        info.hitPoints = hitPoints;
        info.damage = damage;
        info.territoryIdx = territory;
        return info;
    }
    std::string Figures() const
    {
        char16_t text[256] = {};
        dynamic_cast<WTextBox*>(mList->FindChildByID('txid'))->GetTextW(text, 256);
        return Narrow(text);
    }
    std::string Help(int slot) const
    {
        return HelpTextOf(mList->Button(slot));
    }
    bool Shown(int slot) const { return mList->Button(slot) != nullptr && mList->Button(slot)->IsVisible(); }
    // Independent of Shown: a button can be visible and disabled, which is how options look on an
    // unfinished building.
    bool Enabled(int slot) const { return mList->Button(slot) != nullptr && mList->Button(slot)->IsEnabled(); }

    CBuildingOptionsList* mList = nullptr;
};

TEST_F(CBuildingOptionsListTest, BarMarkerDestroyAndRepairByTheBuildingsState)
{
    CBuildingOptionsList& list = Load();
    for (int slot = 0; slot < CBuildingOptionsList::kButtonCount; ++slot)
    {
        ASSERT_NE(list.Button(slot), nullptr) << slot;
        // The buttons come from the layout but stay hidden until SetBuilding has decided what the
        // building offers.
        EXPECT_FALSE(Shown(slot));
    }
    struct Case
    {
        int type;
        float hitPoints;
        float damage;
        bool destroy;
        bool repair;
        uint32_t colour;
        bool marker;
    };
    const uint32_t green = ColourWord(50, 160, 50);
    const uint32_t red = ColourWord(224, 50, 50);
    const uint32_t amber = ColourWord(255, 196, 0);
    const uint32_t orange = ColourWord(240, 112, 50);
    // The colour follows two questions, finished and damaged: green and red for a finished
    // building, amber and orange for one still being built. At a damage of 0.001 the permanent
    // type 5 still counts as undamaged for destroying, yet it already offers repair and turns the
    // bar red; at 0.5 destroying is gone.
    const Case cases[] = {
        {20, 100.0f, 0.0f, true, false, green, false},
        {20, 100.0f, 30.0f, true, true, red, false},
        {20, 40.0f, 0.0f, true, false, amber, true},
        {20, 40.0f, 10.0f, true, true, orange, true},
        // Permanent types offer destroy only undamaged, type 13 never.
        {4, 100.0f, 0.0f, true, false, green, false},
        {5, 100.0f, 0.001f, true, true, red, false},
        {11, 100.0f, 0.5f, false, true, red, false},
        {14, 100.0f, 5.0f, false, true, red, false},
        {13, 100.0f, 0.0f, false, false, green, false},
    };
    auto* const bar = dynamic_cast<WFillBar*>(list.FindChildByID('hlbr'));
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases)
    {
        // Clearing between cases keeps a button shown for one building from staying up for the
        // next.
        list.Clear();
        list.SetBuilding(Record(c.type, c.hitPoints, c.damage));
        EXPECT_EQ(Shown(CBuildingOptionsList::kDestroySlot), c.destroy) << c.type << " " << c.damage;
        EXPECT_EQ(Shown(CBuildingOptionsList::kRepairSlot), c.repair) << c.type << " " << c.damage;
        // Starts at 0, which is none of the four expected colours, so a bar that reports nothing
        // fails the comparison.
        uint32_t colour = 0;
        bar->GetValueColours(nullptr, &colour);
        EXPECT_EQ(colour, c.colour) << c.type << " " << c.hitPoints << " " << c.damage;
        EXPECT_EQ(list.FindChildByID('uctx')->IsVisible(), c.marker) << c.hitPoints;
    }
    // No gold: no repair.
    mNationData.Record().mResources[kResGold] = 0.0f;
    list.Clear();
    // The same state offered repair in the second case above, so the missing gold is the only
    // difference.
    list.SetBuilding(Record(20, 100.0f, 30.0f));
    EXPECT_FALSE(Shown(CBuildingOptionsList::kRepairSlot));
}

TEST_F(CBuildingOptionsListTest, OptionsComeFromTheTableAndAreDisabledWhileBuilding)
{
    CBuildingOptionsList& list = Load();
    ASSERT_EQ(list.GetTable().GetCount(), 2u);
    WSpriteButton* const same = list.Button(3);
    // A marker value set before the building is shown: the option in slot 3 has parameter 0, so
    // its command 1999 must not replace it, while slot 0 with parameter 1 does take over its
    // command.
    same->SetCommand(777);
    list.SetBuilding(Record(7, 100.0f, 0.0f));
    EXPECT_TRUE(Shown(0));
    EXPECT_TRUE(Enabled(0));
    EXPECT_EQ(list.Button(0)->GetCommand(), 1104);
    EXPECT_EQ(list.Button(0)->GetCommandParam(), 1);
    // The tip's #level# and #cost# are filled from the parameter pairs of the option in the type 7
    // record.
    EXPECT_EQ(Help(0), "Level 3 for 90");
    EXPECT_FALSE(Shown(1)) << "an empty slot stays hidden";
    EXPECT_EQ(same->GetCommand(), 777) << "parameter 0 keeps the button's command";

    list.Clear();
    list.SetBuilding(Record(7, 50.0f, 0.0f));
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Enabled(0)) << "shown but not usable on an unfinished building";

    // A type without a record: only destroy.
    list.Clear();
    // With no record the option slots stay empty, but destroy does not come from the table and is
    // still offered.
    list.SetBuilding(Record(21, 100.0f, 0.0f));
    for (int slot = 0; slot < CBuildingOptionsList::kDestroySlot; ++slot)
        EXPECT_FALSE(Shown(slot)) << slot;
    EXPECT_TRUE(Shown(CBuildingOptionsList::kDestroySlot));
}

TEST_F(CBuildingOptionsListTest, AKeepInTheWildernessCannotBeDestroyedAndOffersTheSafeLands)
{
    CBuildingOptionsList& list = Load();
    // The first letter of the map id decides: W makes the territory wilderness, T below does not.
    // The building's territory index picks which of them is looked at.
    mNationData.Record().mTerritories[2].mapId = 'Wabc';
    list.SetBuilding(Record(6, 100.0f, 0.0f, 2));
    EXPECT_TRUE(Shown(CBuildingOptionsList::kDestroySlot));
    EXPECT_FALSE(Enabled(CBuildingOptionsList::kDestroySlot));
    EXPECT_EQ(Help(CBuildingOptionsList::kDestroySlot), "Keeps stay");
    char text[64] = {};
    list.Button(1)->GetText(text, sizeof(text));
    // In the wilderness the panel puts its own label over the "Wilderness move" that the table
    // gives for this slot, and uses its own tip as well.
    EXPECT_STREQ(text, "Move to Safe Lands");
    EXPECT_EQ(Help(1), "To safety");

    mNationData.Record().mTerritories[3].mapId = 'Tabc';
    // The same list is used again, so this also shows that neither the disabled destroy button nor
    // the replaced label carries over.
    list.Clear();
    list.SetBuilding(Record(6, 100.0f, 0.0f, 3));
    EXPECT_TRUE(Enabled(CBuildingOptionsList::kDestroySlot));
    list.Button(1)->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "Wilderness move");
}

TEST_F(CBuildingOptionsListTest, FiguresOfFarmsHousesStorehousesAndTowers)
{
    CBuildingOptionsList& list = Load();
    Rules rules;
    rules.baseYield = 2.0f;
    rules.trainedBonus = 1;
    // One level from 0 with a yield of 1 makes each worker add exactly 1, which keeps the sums
    // below easy to follow.
    rules.happiness = {{0.0f, 1.0f}};
    rules.foodPerPerson = 2.0f;
    rules.baseHousing = 10;
    rules.housingMaximum = 40;
    rules.storehouseBonus = 0.1f;
    // The table is indexed by type, so it needs to reach past the highest type used here, which is
    // 26.
    rules.workersPerType.assign(40, 0);
    rules.workersPerType[7] = 5;
    rules.workersPerType[16] = 8;
    list.SetRules(rules);
    NationInfo& nation = mNationData.Record();
    // A multiplier of 1 adds nothing to the production.
    nation.mBonus[1] = 1.0f;
    nation.mBonus[3] = 1.0f;
    nation.mResources[kResHappiness] = 50.0f;
    AddBuilding(7, 2, 101);
    AddBuilding(7, 4, 102);

    struct Case
    {
        int32_t workers;
        float population;
        std::string text;
    };
    const std::string red = Colour(ColourWord(224, 50, 50));
    // Two farms, 10 places: P = W + 3 × W2 (+ 2 × surplus); 2 food a person.
    const Case cases[] = {
        {10, 20.0f, "10/10 40 40 0"},
        {10, 21.0f, "10/10 40 42 " + red + "-2" + ColourReset()},
        {12, 10.0f, red + "12" + ColourReset() + "/10 46 20 26"},
    };
    for (const Case& c : cases)
    {
        nation.mPeasantJobs[3] = c.workers;
        nation.mResources[kResPopulation] = c.population;
        list.Clear();
        list.SetBuilding(Record(7, 100.0f, 0.0f));
        EXPECT_EQ(Figures(), c.text) << c.workers << " " << c.population;
    }

    AddBuilding(16, 6, 103);
    AddBuilding(16, 8, 104);
    // Two houses of 8 on a base of 10 give a cap of 26, below the maximum of 40. 27 people are one
    // too many and red; 26 fill it exactly and stay plain.
    nation.mResources[kResPopulation] = 27.0f;
    list.SetBuilding(Record(16, 100.0f, 0.0f));
    EXPECT_EQ(Figures(), red + "27/26" + ColourReset()) << "population above the cap";
    nation.mResources[kResPopulation] = 26.0f;
    list.SetBuilding(Record(16, 100.0f, 0.0f));
    EXPECT_EQ(Figures(), "26/26");

    AddBuilding(15, 10, 105);
    AddBuilding(15, 12, 106);
    AddBuilding(15, 14, 107);
    list.SetBuilding(Record(15, 100.0f, 0.0f));
    // Three storehouses at a tenth each.
    EXPECT_EQ(Figures(), "+30% of 3");

    AddBuilding(26, 16, 108);
    list.SetBuilding(Record(26, 100.0f, 0.0f));
    EXPECT_EQ(Figures(), "1/2");

    list.SetBuilding(Record(21, 100.0f, 0.0f));
    // The list was not cleared since the tower, so SetBuilding itself has to empty the figures for
    // a type that has none.
    EXPECT_EQ(Figures(), "") << "no figures for other types";
}

TEST_F(CBuildingOptionsListTest, TheHudShowsReusesAndHidesTheList)
{
    CDomainHud& hud = MakeHud();
    // The result says whether a shown list was hidden, so it is false before the first list exists
    // and again on a second call in a row.
    EXPECT_FALSE(hud.HideBuildingOptions());
    hud.ShowBuildingOptions(Record(7, 100.0f, 0.0f));
    CBuildingOptionsList* const list = hud.GetBuildingOptions();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible());
    float rect[4] = {};
    list->GetScreenRect(rect);
    // Both points are measured from the list's own corner on the screen, so the check does not
    // depend on where the HUD places it.
    EXPECT_FALSE(hud.TestPointer(rect[0] - 20.0f, rect[1] - 20.0f));
    EXPECT_TRUE(hud.TestPointer(rect[0] + 2.0f, rect[1] + 2.0f)) << "the pointer over the list claims it";

    // 'TRAD' disables the market button and asks to enter the market.
    mSent.clear();
    Code('TRAD');
    EXPECT_FALSE(list->Button(0)->IsEnabled());
    // The request waits in the network object until its update, so the sent messages are read only
    // afterwards.
    gCDomainNetIO->Update(0.0f);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{DomainMsg::kEnterTrade});

    EXPECT_TRUE(hud.HideBuildingOptions());
    EXPECT_FALSE(hud.HideBuildingOptions());
    // Type 20 has no record in the table, so a visible slot 0 could only be left over from the
    // type 7 building shown before.
    hud.ShowBuildingOptions(Record(20, 100.0f, 0.0f));
    EXPECT_EQ(hud.GetBuildingOptions(), list) << "made once and reused";
    EXPECT_FALSE(list->Button(0)->IsVisible()) << "cleared before the new building";

    // A dialog opened over none hides it.
    auto* const dialog = new WMenuScreen(nullptr);
    hud.OpenDialog(dialog);
    EXPECT_FALSE(list->IsVisible());
    hud.CloseDialogs();
}

TEST_F(CBuildingOptionsListTest, EveryWidgetTheListFindsIsInTheSampleLayoutWithAnArea)
{
    CBuildingOptionsList& list = Load();
    for (const int32_t id : {'bltx', 'hlbr', 'uctx', 'txid', 'btnA', 'btnB', 'btnC', 'btnD', 'btnE', 'btnF', 'btnG',
                             'btnH'})
    {
        const auto* const graphic = dynamic_cast<const WGraphic2D*>(list.FindChildByID(id));
        ASSERT_NE(graphic, nullptr) << id;
        EXPECT_GT(graphic->GetWidth(), 0) << id;
        EXPECT_GT(graphic->GetHeight(), 0) << id;
    }
    // The sample table loads.
    ASSERT_TRUE(WriterSaveBytes(BuildingOptionTable::kFileName, BuildSampleBuildingOptionTable()));
    BuildingOptionTable table;
    EXPECT_TRUE(table.Load());
    EXPECT_GT(table.GetCount(), 0u);
}
