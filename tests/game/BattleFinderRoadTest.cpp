// The battle reached as a player reaches it: from the demo nation's domain the menu opens the
// battle finder, which lists the realm's battles; Create opens the battle form, whose Create
// registers a battle; the realm seats a sparring opponent in the lobby, Start begins the battle,
// and the finder's 1053 takes the program into the battle mode against the realm's battle server
// at the address the finder server gave. Pictures of the list and the lobby go to the artefacts.
#include "source/game/CGameSettings.h"
#include "source/game/CVeskBattle.h"
#include "source/gameiface/CBattleBuilderDialog.h"
#include "source/gameiface/CBattleFinderDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CRaidDialog.h"
#include "source/gameiface/CTerritoryPopup.h"
#include "source/sharedNetwork/CBattleFinderClient.h"
#include "tests/game/DemoNationRoad.h"
#include "tests/kit/BattleScenarioFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
constexpr int32_t kMenuButton = 'bnMU';
constexpr int32_t kWarEntry = 'warS';
constexpr int32_t kCreateButton = 'crbt';
constexpr int kSlideFrames = 20;

class BattleFinderRoadTest : public DemoNationRoadFixture
{
protected:
    void SetUp() override
    {
        // Overwritten by the finder server's begin message.
        mGraphicsSettings = "[NETWORK]\r\nBattleServerIP=10.9.8.7\r\n";
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, [] { return static_cast<CVeskGame*>(new CVeskBattle); });
        DemoNationRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BattleScenario battle;
        ASSERT_TRUE(ReadBattleScenarioFile("battles/skirmish.txt", battle));
        mRealm.GetBattleServer().SetScenario(battle);
        mRealm.GetDomainServer().GiveWarBuildings(true);
    }
    void TearDown() override
    {
        DemoNationRoadFixture::TearDown();
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, nullptr);
    }

    static CBattleFinderDialog* Finder() { return dynamic_cast<CBattleFinderDialog*>(TopDialog()); }
    static bool IsEnabledInTop(int32_t id)
    {
        WGraphic* const top = TopDialog();
        WGraphic* const control = top != nullptr ? top->FindChildByID(id) : nullptr;
        return control != nullptr && control->IsEnabled();
    }
    void ClickInTopDialog(int32_t id)
    {
        mPlayer.AddClickOnIn([] { return static_cast<WGraphic*>(TopDialog()); }, id);
    }
    // The top dialog's picture, once it has slid into its place.
    void SaveDialogShot(const char* name)
    {
        RunFrames(kSlideFrames);
        SaveShot(name);
    }
    static int32_t LobbyPlayers()
    {
        CBattleFinderDialog* const finder = Finder();
        const BattleListing* const listing = finder != nullptr ? finder->GetCurrentBattle() : nullptr;
        return listing != nullptr ? listing->GetPlayerCount() : 0;
    }
};
} // namespace

TEST_F(BattleFinderRoadTest, TheDemoNationCreatesABattleMeetsItsOpponentAndStartsIt)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    mPlayer.AddClickOn(kMenuButton);
    mPlayer.AddPause(2);
    // Near the entry's top left, where the HUD's button rows end: the opened menu lies over them.
    mPlayer.AddClickOn(kWarEntry, 20.0f, 3.0f);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Finder() != nullptr; }, 50)) << "the menu's war entry opens the battle finder\n"
                                                                  << ReadLog();
    ASSERT_TRUE(RunUntil([] { return Finder() && Finder()->GetState() == CBattleFinderDialog::kListed; }, 300))
        << "the finder logs in and receives the list\n" << ReadLog();
    EXPECT_TRUE(Finder()->GetBattles().empty()) << "the realm lists no battle yet";
    SaveDialogShot("battle_finder_list.bmp");

    ClickInTopDialog(kCreateButton);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return dynamic_cast<CBattleBuilderDialog*>(TopDialog()) != nullptr; }, 50))
        << "Create opens the battle form";
    SaveDialogShot("battle_builder.bmp");
    ClickInTopDialog(kCreateButton);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Finder() && Finder()->IsInLobby() && LobbyPlayers() == 2; }, 300))
        << "the registered battle's lobby shows the player and the sparring opponent\n" << ReadLog();
    EXPECT_EQ(mRealm.GetFinderServer().GetBattleCount(), 1);
    const BattleListEntry* const battle = Finder()->FindBattle(Finder()->GetSelectedBattleId());
    ASSERT_NE(battle, nullptr) << "the finder lists its own battle";
    EXPECT_EQ(battle->mType, 0) << "a free-for-all";
    EXPECT_EQ(battle->mCP, 50);
    EXPECT_EQ(battle->mPlayers, 2);
    ASSERT_TRUE(RunUntil([] { return IsEnabledInTop(kCreateButton); }, 20)) << "two teams: the host may start";
    SaveDialogShot("battle_finder_lobby.bmp");

    ClickInTopDialog(kCreateButton);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return gVeskBattle != nullptr; }, 100)) << "1053 reaches the mode switch\n" << ReadLog();
    ASSERT_NE(gGameSettings, nullptr);
    EXPECT_STREQ(gGameSettings->mBattleServerIP, "127.0.0.1") << "the finder server's address";
    ASSERT_TRUE(RunUntil([] { return gVeskBattle && gVeskBattle->GetConnectState() == CVeskBattle::kRunning; }, 1500))
        << "the battle loads from the realm's battle server\n" << ReadLog();
    // Up to the mode switch every control the dialogs look up was found.
    const std::string log = ReadLog();
    const size_t begun = log.find("Command - Begin Battle!");
    ASSERT_NE(begun, std::string::npos);
    const size_t failedCheck = log.find("ASRT:");
    EXPECT_GT(failedCheck, begun) << log.substr(failedCheck, 200);
    EXPECT_EQ(log.find("WARNING Item Not Found"), std::string::npos) << "every text the dialogs show is in the texts";
}

// The raid: from the menu the raid form opens on the demo nation's wilderness of two mines (the
// first portal time only); the realm's domain server knows the sparring nation, whose territory
// chosen in the popup goes to the battle finder, which registers the raid and shows its lobby.
TEST_F(BattleFinderRoadTest, TheDemoNationRaidsTheSparringNation)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    mPlayer.AddClickOn(kMenuButton);
    mPlayer.AddPause(2);
    mPlayer.AddClickOn('RAID');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    const auto raid = [] { return dynamic_cast<CRaidDialog*>(TopDialog()); };
    ASSERT_TRUE(RunUntil([&] { return raid() != nullptr; }, 50)) << "the menu's raid entry opens the raid form\n" << ReadLog();
    EXPECT_TRUE(raid()->IsValid());
    EXPECT_EQ(raid()->GetMaxMines(), 2);
    EXPECT_TRUE(IsEnabledInTop('prt3'));
    EXPECT_FALSE(IsEnabledInTop('prt4')) << "two mines open the first portal time only";
    SaveDialogShot("raid_dialog.bmp");

    // The popup's buttons share their ids with the HUD's territory buttons: clicked inside it.
    ShownAnswerer popup(
        mPlayer, [this] { return dynamic_cast<CTerritoryPopup*>(CurrentScreen()) != nullptr; },
        [this] { return static_cast<WGraphic*>(CurrentScreen()); }, 't1bt');
    ClickInTopDialog('tgnm');
    ClickInTopDialog('tgnm');
    mPlayer.AddText(u"Sparring Nation");
    ClickInTopDialog('sdbt');
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([] { return Finder() && Finder()->IsInLobby() && LobbyPlayers() == 1; }, 300))
        << "the raid is registered and its lobby shown\n" << ReadLog();
    EXPECT_EQ(popup.mShown, 1);
    const BattleListEntry* const battle = Finder()->FindBattle(Finder()->GetSelectedBattleId());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->mType, 3) << "a raid";
    EXPECT_EQ(battle->mTerritory, 1) << "the territory chosen in the popup";
    SaveDialogShot("raid_lobby.bmp");
}
