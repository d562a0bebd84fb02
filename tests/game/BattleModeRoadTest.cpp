// The battle mode reached through the running program: command 1053 makes and sets up the battle
// mode, which shows its lobby and starts connecting with input blocked; command 1052 takes it
// down again and starts the domain (a probe mode here), leaving no battle client behind.
#include "corvalib/Io/WInput.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskBattle.h"
#include "source/game/CVeskGame.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
class DomainProbe final : public CVeskGame
{
};

class BattleModeRoadTest : public ProgramRoadFixture
{
protected:
    void SetUp() override
    {
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, [] { return static_cast<CVeskGame*>(new CVeskBattle); });
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain,
                                     [] { return static_cast<CVeskGame*>(new DomainProbe); });
        ProgramRoadFixture::SetUp();
    }
    void TearDown() override
    {
        ProgramRoadFixture::TearDown();
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, nullptr);
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain, nullptr);
    }
};
} // namespace

TEST_F(BattleModeRoadTest, TheBattleModeSetsUpConnectsAndGivesWayToTheDomain)
{
    RunFrames(3);
    mApp.HandleCommand(CVeskApp::kCommandBattleMode, nullptr);
    ASSERT_NE(gVeskBattle, nullptr);
    EXPECT_EQ(gVeskGame, gVeskBattle);
    ASSERT_NE(gBattleNetIO, nullptr);
    EXPECT_TRUE(gKeyboardInputBlocked && gMouseInputBlocked) << "input waits for the start";
    RunFrames(10);
    EXPECT_EQ(gVeskBattle->GetConnectState(), CVeskBattle::kConnecting);
    float progress = -1.0f;
    EXPECT_TRUE(gVeskBattle->GetLobbyProgress(progress));

    mApp.HandleCommand(CVeskApp::kCommandDomainMode, nullptr);
    EXPECT_NE(dynamic_cast<DomainProbe*>(gVeskGame), nullptr);
    EXPECT_EQ(gVeskBattle, nullptr);
    EXPECT_EQ(gBattleNetIO, nullptr);
    EXPECT_FALSE(gKeyboardInputBlocked || gMouseInputBlocked);
    RunFrames(3);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Shutting down battle mode"), std::string::npos);
    EXPECT_LT(log.find("Shutting down battle mode"), log.find("Destroying CVeskBattle object"));
}
