// The tournament reached as a player reaches it: the domain HUD's tournament button opens the
// tournament dialog, which logs in to the realm's battle finder and shows the open tournament;
// Join enters it, the realm's army list brings the army page with the demo nation's cards, a
// faction and Submit start the tournament, and the bracket shows the demo nation beside the
// sparring nation in the first pair. Pictures of the pages go to the artefacts.
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WTextButton.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CTournamentDialog.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "tests/game/DemoNationRoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
constexpr int kSlideFrames = 20;

class TournamentRoadTest : public DemoNationRoadFixture
{
protected:
    static CTournamentDialog* Tournament() { return dynamic_cast<CTournamentDialog*>(TopDialog()); }
    void ClickInTopDialog(int32_t id)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(TopDialog()); }, id);
    }
    void SaveDialogShot(const char* name, const std::function<bool(const std::string&)>& left = {})
    {
        RunFrames(kSlideFrames);
        SaveShot(name, left);
    }
    static std::string CaptionIn(int32_t id)
    {
        auto* const button = Tournament() != nullptr ? dynamic_cast<WTextButton*>(Tournament()->FindChildByID(id)) : nullptr;
        const WTextBox* const box = button != nullptr ? &button->GetTextBox() : nullptr;
        if (box == nullptr || box->GetTextBuffer() == nullptr)
            return {};
        std::string text;
        if (box->IsUnicode())
            for (const char16_t* c = static_cast<const char16_t*>(box->GetTextBuffer()); *c != 0; ++c)
                text += static_cast<char>(*c);
        else
            text = static_cast<const char*>(box->GetTextBuffer());
        return text;
    }
};
} // namespace

TEST_F(TournamentRoadTest, TheDemoNationJoinsTheTournamentAndChoosesItsFaction)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    mPlayer.AddClickOn('pytr');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Tournament() != nullptr; }, 50)) << "the tournament button opens the dialog\n"
                                                                      << ReadLog();
    ASSERT_TRUE(RunUntil([] { return Tournament() && Tournament()->GetPage() == CTournamentDialog::kPageNone; }, 300))
        << "the dialog logs in and shows the open tournament\n" << ReadLog();
    SaveDialogShot("tournament_open.bmp");

    ClickInTopDialog('join');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Tournament() && Tournament()->GetPage() == CTournamentDialog::kPageArmy; }, 300))
        << "joining brings the army list\n" << ReadLog();
    int32_t cards = 0;
    for (int32_t category = 0; category < CTournamentDialog::kCategories; ++category)
        cards += static_cast<int32_t>(Tournament()->GetCategoryCards(category).size());
    EXPECT_GT(cards, 0) << "the demo nation's cards are listed";
    // Left: a card row's caption (its name over its CP) is wider than the 50-wide card cell that
    // every card list shares, and the rows of a long list pile up shorter than the cell.
    SaveDialogShot("tournament_army.bmp", [](const std::string& name) { return name.ends_with("]cdrq"); });

    ClickInTopDialog('libt');
    ClickInTopDialog('subm');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Tournament() && Tournament()->GetPage() == CTournamentDialog::kPageRunning &&
                                     Tournament()->GetBracket().size() == 2; },
                         300))
        << "the faction is accepted and the bracket shown\n" << ReadLog();
    EXPECT_EQ(Tournament()->GetSelectedFaction(), 0);
    EXPECT_EQ(CaptionIn('b1p2'), "Sparring Nation");
    EXPECT_FALSE(CaptionIn('b1p1').empty()) << "the demo nation in the pair's first place";
    ASSERT_NE(gBattleFinderClient, nullptr);
    EXPECT_TRUE(gBattleFinderClient->GetAutoJoin()) << "the army is chosen";
    SaveDialogShot("tournament_bracket.bmp");
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("ASRT:"), std::string::npos) << log.substr(log.find("ASRT:") == std::string::npos ? 0 : log.find("ASRT:"), 200);
    EXPECT_EQ(log.find("WARNING Item Not Found"), std::string::npos) << "every text the dialog shows is in the texts";
}
