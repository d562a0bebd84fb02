// The peasant dialog on its sample layout: the Shift rules of a count change, the arrows' states,
// the tax texts and their buffer, the happiness estimate's texts and indicators, and what a
// confirm sends.
#include "source/gameiface/CPeasantManageDlg.h"

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WListClicker.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WStringList.h"
#include "tests/gameiface/DomainDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tools/sampledata/PeasantLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <string>
#include <vector>

using namespace domaindialogs;

namespace
{
// Places in the job arrays: they index kCodes, the nation's mPeasantJobs and the dialog's counts
// alike, so their order must match that of kCodes.
constexpr int kGold = 0;
constexpr int kFood = 3;
constexpr int kBuild = 4;
// Commands name a job by its code and not by its index; Step translates between the two.
constexpr uint32_t kCodes[5] = {'gold', 'wood', 'ston', 'food', 'bild'};

// Small rules with easily checked results. The two tax tables run in parallel over seven levels:
// level 0 pays each peasant 2 gold and raises happiness by 20, level 1 is no tax, level 2 takes 1
// gold for +5, and level 6 takes 5 gold for -20.
buildingfigures::Rules PeasantRules()
{
    buildingfigures::Rules rules;
    rules.workersPerType.assign(40, 0);
    rules.workersPerType[NationTypes::kFarm] = 4;
    rules.workersPerType[NationTypes::kMine] = 5;
    rules.taxRates = {-2, 0, 1, 2, 3, 4, 5};
    rules.taxHappiness = {20.0f, 10.0f, 5.0f, 0.0f, -5.0f, -10.0f, -20.0f};
    rules.happinessStep = 0.125f; // 12 an estimate
    rules.baseHappiness = 50;
    return rules;
}
} // namespace

class CPeasantManageDlgTest : public DomainDialogTest
{
protected:
    void SetUp() override
    {
        DomainDialogTest::SetUp();
        // The base SetUp can fail or skip without leaving this function, so it is checked before
        // the files and the nation are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [path, bytes] : PeasantFiles())
            ASSERT_TRUE(WriterSaveBytes(path, bytes));
        // The number mark is replaced by a figure: rate -2 gives "Bribe -2" and rate 5 gives "Tax
        // 5".
        LoadTexts({{"General", "Taxes", "Bribery", "Bribe #number#"},
                   {"General", "Taxes", "None", "None"},
                   {"General", "Taxes", "Taxation", "Tax #number#"},
                   {"General", "Common", "Estimated Change", "Change #number#"}});
        NationInfo& nation = mNationData.Record();
        nation.mResources[kResPopulation] = 20.0f;
        nation.mPeasantValue = 2;
        // 3 gold and 6 food workers out of 20 peasants leave 11 idle, the figure the arrow and
        // Shift tests build on.
        nation.mPeasantJobs[kGold] = 3;
        nation.mPeasantJobs[kFood] = 6;
        // With every bonus at 1 the expected figures are plain products, such as 20 peasants times
        // 1 gold.
        std::fill(std::begin(nation.mBonus), std::end(nation.mBonus), 1.0f);
        AddBuilding(NationTypes::kFarm, 2, 1);      // 4 food places
        AddBuilding(NationTypes::kMine, 6, 2);      // 5 gold places
        AddBuilding(NationTypes::kFarm, 10, 3, 0, 50.0f); // unfinished: no places
    }
    void DeleteDialogs() override
    {
        delete mDialog;
        mDialog = nullptr;
    }
    // Replaces mDialog without deleting it, so a test that loads again has to call DeleteDialogs
    // first. Changes to the nation must come before this call to show in the figures.
    CPeasantManageDlg& Load(buildingfigures::Rules rules = PeasantRules())
    {
        mDialog = new CPeasantManageDlg(nullptr, std::move(rules));
        WMenuScreen::LoadScreen(CPeasantManageDlg::kLayout, mHarness.GetRoot(), mDialog, false);
        return *mDialog;
    }
    // Sends one arrow command, with a Shift press before it if asked. The key is never released
    // here, so a later plain step shows whether the dialog has used up the Shift by itself.
    void Step(int job, int command, bool shift = false)
    {
        WInputEventData key;
        key.mCode = CVeskDomain::kKeyLeftShift;
        if (shift)
            mDialog->HandleInputEvent(kInputKeyDown, key);
        uint32_t code = kCodes[job];
        mDialog->HandleCommand(command, &code);
    }
    std::string Text(int32_t id) const
    {
        auto* const box = dynamic_cast<WTextBox*>(mDialog->FindChildByID(id));
        char16_t buffer[256] = {};
        if (box != nullptr)
            box->GetTextW(buffer, 256);
        return Narrow(buffer);
    }
    // Unlike Text, these two helpers need the id to be in the layout, as they use the child
    // without a null check.
    bool Active(int32_t id) const { return mDialog->FindChildByID(id)->IsActive(); }
    bool Shown(int32_t id) const { return mDialog->FindChildByID(id)->IsVisible(); }

    CPeasantManageDlg* mDialog = nullptr;
};

TEST_F(CPeasantManageDlgTest, SetUpCountsPlacesAndShowsTheNationsFigures)
{
    Load();
    // One finished farm gives 4 places; the unfinished one would have made it 8.
    EXPECT_EQ(mDialog->GetCapacity(kFood), 4);
    EXPECT_EQ(mDialog->GetCapacity(kGold), 5);
    // No building in the set-up is for builders, and the expected limit equals the population of
    // 20.
    EXPECT_EQ(mDialog->GetCapacity(kBuild), 20);
    EXPECT_EQ(Text('padp'), "9/20");
    EXPECT_EQ(Text('fwdp'), "6");
    EXPECT_EQ(Text('fadp'), "4");
    EXPECT_EQ(Text('tgld'), "+20"); // 20 peasants at 1 gold
    EXPECT_EQ(Text('thap'), "+5");
    // The confirm button stays hidden until something has been changed.
    EXPECT_FALSE(Shown('cfbt'));
    auto* const chooser = dynamic_cast<WListClicker*>(mDialog->FindChildByID('ccyc'));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetValue(), 2);
    // One entry for each tax rate, in table order, so an entry's position is the tax level.
    ASSERT_EQ(chooser->GetList()->GetCount(), 7u);
    EXPECT_EQ(Narrow(chooser->GetList()->GetWide(0)), "Bribe -2");
    EXPECT_EQ(Narrow(chooser->GetList()->GetWide(1)), "None");
    EXPECT_EQ(Narrow(chooser->GetList()->GetWide(6)), "Tax 5");
}

TEST_F(CPeasantManageDlgTest, ShiftFillsOrEmptiesToThePlacesForOneChangeOnly)
{
    struct Case
    {
        const char* name;
        int job;
        int command;
        bool shift;
        int32_t expected;
    };
    // 11 idle peasants: gold 3 of 5 places, food 6 of 4.
    const Case cases[] = {
        {"plain increase", kGold, CPeasantManageDlg::kCmdIncrease, false, 4},
        {"shift increase below the places fills them", kGold, CPeasantManageDlg::kCmdIncrease, true, 5},
        {"shift increase at the places takes every idle peasant", kGold, CPeasantManageDlg::kCmdIncrease, true, 14},
        {"shift decrease above the places comes down to them", kGold, CPeasantManageDlg::kCmdDecrease, true, 5},
        {"shift decrease at the places empties the job", kGold, CPeasantManageDlg::kCmdDecrease, true, 0},
        {"shift decrease above the food places", kFood, CPeasantManageDlg::kCmdDecrease, true, 4},
        {"the flag was used up", kFood, CPeasantManageDlg::kCmdDecrease, false, 3},
    };
    Load();
    // The steps run on one dialog, each from the count the last one left. Gold goes 3, 4, 5; with
    // 9 peasants then idle, Shift adds them all for 14, and the two Shift decreases bring it to 5
    // and 0. Reordering the cases changes the expected counts.
    for (const Case& c : cases)
    {
        Step(c.job, c.command, c.shift);
        EXPECT_EQ(mDialog->GetCount(c.job), c.expected) << c.name;
    }
    EXPECT_TRUE(Shown('cfbt'));
}

TEST_F(CPeasantManageDlgTest, IncreaseArrowsStopWhenEveryPeasantWorks)
{
    Load();
    Step(kBuild, CPeasantManageDlg::kCmdIncrease, true); // every idle peasant
    EXPECT_EQ(Text('padp'), "20/20");
    // Builders took the 11 idle peasants, so nobody is left and each of the five increase arrows
    // is off, even where places are free.
    for (const int32_t arrow : {'rmar', 'rcar', 'rqar', 'rfar', 'rbar'})
        EXPECT_FALSE(Active(arrow)) << arrow;
    EXPECT_FALSE(Active('lcar')); // no woodcutters
    // One peasant freed from any job is enough to switch all five arrows on again.
    Step(kFood, CPeasantManageDlg::kCmdDecrease);
    for (const int32_t arrow : {'rmar', 'rcar', 'rqar', 'rfar', 'rbar'})
        EXPECT_TRUE(Active(arrow)) << arrow;
}

TEST_F(CPeasantManageDlgTest, AShrunkPopulationLowersEachCountButNotTheSum)
{
    // Counts are limited to the population one by one: gold keeps min(3, 5) = 3 and food drops to
    // min(6, 5) = 5. Their sum of 8 then exceeds the 5 peasants, and the increase arrow stays off.
    mNationData.Record().mResources[kResPopulation] = 5.0f;
    Load();
    EXPECT_EQ(mDialog->GetCount(kGold), 3);
    EXPECT_EQ(mDialog->GetCount(kFood), 5);
    EXPECT_EQ(Text('padp'), "8/5");
    EXPECT_FALSE(Active('rmar'));
}

TEST_F(CPeasantManageDlgTest, ConfirmSendsWhatDiffersFromTheNation)
{
    struct Case
    {
        const char* name;
        int32_t tax;     // -1: unchanged
        int jobStep;     // job increased by one; -1 none
        std::vector<std::vector<uint8_t>> sent;
    };
    // What is sent is the tax level and not its rate: level 0 goes out as 0 although its rate is
    // -2. The job message carries the whole set of counts even if one changed, and the tax message
    // goes first when both are due.
    const Case cases[] = {
        {"nothing changed", -1, -1, {}},
        {"the tax", 4, -1, {NetBody(4022).U32(4).Get()}},
        {"the jobs", -1, kGold, {NetBody(4023).U32(4).U32(0).U32(0).U32(6).U32(0).U32(0).Get()}},
        {"both", 0, kGold, {NetBody(4022).U32(0).Get(), NetBody(4023).U32(4).U32(0).U32(0).U32(6).U32(0).U32(0).Get()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load();
        // Cleared after loading, so that the comparison covers only what the confirm sends.
        mSent.clear();
        if (c.tax >= 0)
        {
            int32_t level = c.tax;
            // The level is handed over as the chooser's message, without clicking through its
            // list.
            mDialog->ListenToMessage(CPeasantManageDlg::kChooserMessage, &level);
            EXPECT_TRUE(Shown('cfbt'));
        }
        // Job index 0 is gold, a valid job, so -1 has to stand for none.
        if (c.jobStep >= 0)
            Step(c.jobStep, CPeasantManageDlg::kCmdIncrease);
        mDialog->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
        std::vector<std::vector<uint8_t>> bodies;
        for (const ScriptedSent& sent : mSent)
            bodies.push_back(sent.mBody);
        EXPECT_EQ(bodies, c.sent);
        EXPECT_FALSE(Shown('cfbt'));
        // Confirming sends the changes and hides its button but leaves the dialog open.
        EXPECT_TRUE(mDialog->IsVisible());
        DeleteDialogs();
    }
}

TEST_F(CPeasantManageDlgTest, HappinessTextsAndIndicators)
{
    NationInfo& nation = mNationData.Record();
    // The estimate moves the part towards its target by at most the step: 5 - 2.75 = 2.25 is below
    // 12, so the whole difference is shown.
    nation.mHappinessParts[0] = 2.75f;  // tax: target 5, step 12
    nation.mHappinessParts[1] = -0.04f;
    nation.mHappinessParts[4] = 5.0f;
    Load();
    EXPECT_EQ(Text('hbas'), "50");
    // The decimals are cut, not rounded: 2.75 reads 2.7, and -0.04 reads 0 but keeps its minus
    // sign.
    EXPECT_EQ(Text('htax'), "+2.7");
    EXPECT_EQ(Text('hhse'), "-0");
    EXPECT_EQ(Text('hcbt'), "+5");
    EXPECT_FALSE(Shown('gcbt'));
    EXPECT_TRUE(Shown('gtax'));
    EXPECT_EQ(dynamic_cast<WSprite*>(mDialog->FindChildByID('gtax'))->GetFrame(), 3); // +2.25
    EXPECT_EQ(HelpTextOf(dynamic_cast<WGraphic2D*>(mDialog->FindChildByID('gtax'))), "Change 2.2");

    // Frames 3 to 5 are for rises and 0 to 2 for falls, in steps of size. The bounds 10 and 20
    // belong to the smaller step: 10 is frame 3 and 10.5 is frame 4.
    const struct
    {
        float change;
        int frame;
    } frames[] = {{10.0f, 3}, {10.5f, 4}, {20.0f, 4}, {20.5f, 5}, {-10.0f, 0}, {-10.5f, 1}, {-20.0f, 1}, {-20.5f, 2}, {0.1f, 3}};
    for (const auto& f : frames)
        EXPECT_EQ(CPeasantManageDlg::ChangeFrame(f.change), f.frame) << f.change;
    const struct
    {
        float value;
        bool sign;
        const char* text;
    } texts[] = {{5.0f, true, "+5"}, {2.75f, true, "+2.7"}, {-0.04f, true, "-0"}, {61.5f, false, "61.5"}, {0.0f, true, "+0"}};
    for (const auto& t : texts)
        EXPECT_EQ(CPeasantManageDlg::FormatHappiness(t.value, t.sign), t.text) << t.value;
}

TEST_F(CPeasantManageDlgTest, LongTaxTextsAreCutToTheBufferAndABadLevelReadsInsideTheTables)
{
    gTextDatabase.UnloadAll();
    // The temporary strings live until the call ends, so their pointers are valid while the texts
    // are loaded. Uncut, the seven entries would take 5 + 400 + 5 × 300 units and 7 terminators,
    // 1912 in all.
    LoadTexts({{"General", "Taxes", "Bribery", "Bribe"},
               {"General", "Taxes", "None", std::string(400, 'n').c_str()},
               {"General", "Taxes", "Taxation", std::string(300, 't').c_str()}});
    // The levels run from 0 to 6; a 9 from the nation must be read as the last one.
    mNationData.Record().mPeasantValue = 9;
    Load();
    auto* const chooser = dynamic_cast<WListClicker*>(mDialog->FindChildByID('ccyc'));
    size_t units = 0;
    // The extra unit is each entry's terminator, which takes room in the buffer too.
    for (uint32_t i = 0; i < chooser->GetList()->GetCount(); ++i)
        units += std::char_traits<char16_t>::length(chooser->GetList()->GetWide(i)) + 1;
    // Cutting shortens the texts but drops no entry, so the list still matches the tax levels.
    EXPECT_EQ(chooser->GetList()->GetCount(), 7u);
    EXPECT_LE(units, static_cast<size_t>(CPeasantManageDlg::kTaxTextUnits));
    EXPECT_EQ(Text('tgld'), "+100"); // level 6: 5 gold a peasant
}
