// The domain's army, advisor, university and peasant dialogs reached as a player reaches them:
// the demo nation entered through the running program beside the test realm, each dialog opened
// with its HUD button and worked with clicks, the realm's answers shown.
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/game/CVeskDomain.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CPeasantManageDlg.h"
#include "source/gameiface/CStatusBuildingsDialog.h"
#include "source/gameiface/CStatusManpowerDialog.h"
#include "source/gameiface/CStatusResourcesDialog.h"
#include "source/gameiface/CUnitManageDialog.h"
#include "source/gameiface/CUpgradeDialog.h"
#include "source/sharedNetwork/NationInfo.h"
#include "tests/game/DemoNationRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class DomainAdvisorsRoadTest : public DemoNationRoadFixture
{
protected:
    static CDomainHud* Hud() { return Domain() != nullptr ? dynamic_cast<CDomainHud*>(Domain()->GetHud()) : nullptr; }
    template <typename Dialog>
    static Dialog* Top()
    {
        return Hud() != nullptr ? dynamic_cast<Dialog*>(Hud()->GetTopDialog()) : nullptr;
    }
    // Clicks the HUD's button and waits for its dialog.
    template <typename Dialog>
    Dialog* Open(int32_t button)
    {
        mPlayer.AddClickOn(button);
        PlaySteps();
        EXPECT_TRUE(RunUntil([] { return Top<Dialog>() != nullptr; }, 200)) << button;
        RunFrames(3);
        return Top<Dialog>();
    }
    void Close()
    {
        mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'clos');
        PlaySteps();
        RunUntil([] { return Hud()->DialogCount() == 0; }, 100);
    }
    static std::string Text(WMenuScreen* screen, int32_t id)
    {
        auto* const box = screen != nullptr ? dynamic_cast<WTextBox*>(screen->FindChildByID(id)) : nullptr;
        char text[128] = {};
        if (box != nullptr)
            box->GetText(text, sizeof(text));
        return text;
    }
    static NationInfo& Nation() { return *Domain()->GetNation()->GetNation(); }
};
} // namespace

TEST_F(DomainAdvisorsRoadTest, TheAdvisorsUniversityAndPeasantsWorkWithTheRealm)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());

    // Manpower: the realm's growth arrives with its answer to 4057.
    CStatusManpowerDialog* const manpower = Open<CStatusManpowerDialog>('MANP');
    ASSERT_NE(manpower, nullptr);
    EXPECT_TRUE(RunUntil([&] { return Text(manpower, 'popd') == "3"; }, 200)) << Text(manpower, 'popd');
    Close();

    // The buildings advisor lists the home's buildings; the resources advisor its estimate.
    CStatusBuildingsDialog* const buildings = Open<CStatusBuildingsDialog>('BLDS');
    ASSERT_NE(buildings, nullptr);
    EXPECT_FALSE(buildings->GetShownRows().empty());
    Close();
    CStatusResourcesDialog* const resources = Open<CStatusResourcesDialog>('RESO');
    ASSERT_NE(resources, nullptr);
    // The sample rule values give the estimate figures: not every row is zero.
    const CStatusResourcesDialog::Income& income = resources->GetIncome();
    const bool figures = income.taxes != 0.0f || income.foodEaten != 0.0f ||
                         std::any_of(income.sources.begin(), income.sources.end(), [](const auto& row) {
                             return row.gold != 0 || row.wood != 0 || row.stone != 0 || row.food != 0;
                         });
    EXPECT_TRUE(figures) << "the resources advisor estimates with zeros";
    Close();

    // University: buying the first upgrade turns its label white and takes its gold.
    CUpgradeDialog* const university = Open<CUpgradeDialog>('UUPG');
    ASSERT_NE(university, nullptr);
    const float gold = Nation().mResources[kResGold];
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, CUpgradeDialog::kButtonIds[0]);
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'bybt');
    PlaySteps();
    EXPECT_TRUE(RunUntil([&] { return university->IsBought(1); }, 300));
    uint32_t colour = 0;
    dynamic_cast<WTextButton*>(university->FindChildByID(CUpgradeDialog::kButtonIds[0]))->GetTextColour(&colour);
    EXPECT_EQ(colour, CUpgradeDialog::kBoughtColour);
    EXPECT_TRUE(RunUntil([&] { return Nation().mResources[kResGold] == gold - 100.0f; }, 300)) << Nation().mResources[kResGold];
    Close();

    // Peasants: one more farmer, confirmed, is there on reopening.
    CPeasantManageDlg* peasants = Open<CPeasantManageDlg>('pmnS');
    ASSERT_NE(peasants, nullptr);
    EXPECT_EQ(Text(peasants, 'hbas'), "50") << "the sample rule values' base happiness";
    const int32_t farmers = peasants->GetCount(3);
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'rfar');
    mPlayer.AddClickOnIn([] { return Hud()->GetTopDialog(); }, 'cfbt');
    PlaySteps();
    EXPECT_TRUE(RunUntil([&] { return Nation().mPeasantJobs[3] == farmers + 1; }, 300)) << Nation().mPeasantJobs[3];
    Close();
    peasants = Open<CPeasantManageDlg>('pmnS');
    ASSERT_NE(peasants, nullptr);
    EXPECT_EQ(Text(peasants, 'fwdp'), std::to_string(farmers + 1));
    Close();

    // The army: the dialog opens on the home territory, and a click on a unit's row selects it.
    CUnitManageDialog* const army = Open<CUnitManageDialog>('untS');
    ASSERT_NE(army, nullptr);
    ASSERT_FALSE(army->GetListedUnits().empty());
    mPlayer.AddClickOnIn([army] { return army; }, 'thtb', 40.0f, 10.0f);
    PlaySteps();
    // A click that misses every row may close the dialog, so it is asked for before it is read.
    ASSERT_TRUE(RunUntil([&] { return Hud()->GetTopDialog() != army || army->GetSelectedRow() == 0; }, 100));
    ASSERT_EQ(Hud()->GetTopDialog(), army) << "the click stays in the army dialog";
    EXPECT_EQ(army->GetSelectedRow(), 0) << "the first row is chosen";
    Close();

    const std::string log = ReadLog();
    for (const char* code : {"untS", "BLDS", "MANP", "RESO", "UUPG", "pmnS"})
        EXPECT_EQ(log.find(std::string("Domain dialog '") + code + "' not built yet"), std::string::npos) << code;
}
