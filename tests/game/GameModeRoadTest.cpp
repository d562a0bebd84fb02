// A game mode reached through the running program: the domain command starts a mode (a test
// mode's factory) whose map is hills; the ground shows at the window's centre, scrolls while the
// pointer rests on the window's edge under the scroll cursor, and Escape goes back to the front
// end, whose return-from-game screen has no account to log in again and opens the login screen.
#include "corvalib/Interface/WCursorManager.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "platform/win32/Win32Keys.h"
#include "source/frontend/CLoginScreen.h"
#include "source/game/CGameCamera.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CTerrainDisplay.h"
#include "tests/kit/ProgramRoadFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A mode whose map is rolling hills over the whole grid, shown with its first ground layer as a
// map load leaves the terrain.
class HillsMode final : public CVeskGame
{
public:
    void SetUp() override
    {
        CVeskGame::SetUp();
        constexpr uint32_t kAllCells = (kCells << 16) | kCells;
        gTerrain->SetFlagRect(0, kAllCells, 0);
        gTerrainDisp->FillTextureLayer(1, 1.0f);
        for (int i = 0; i < ROAMSIZE; ++i)
            for (int j = 0; j < ROAMSIZE; ++j)
            {
                const double wave = std::sin(i * 0.4) * std::cos(j * 0.3);
                gTerrain->SetHeight(i, j, static_cast<uint8_t>(127 + std::lround(40.0 * wave)));
            }
        gTerrain->ComputeNormals();
        gTerrain->RefreshVertexHeights();
        gTerrainDisp->RebuildRect(0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
        // As the battle and domain maps show their ground: without the cell overlay.
        gTerrainDisplay->SetCellOverlay(false);
        gTerrainDisplay->SetMapShown(true);
    }

private:
    static constexpr uint32_t kCells = ROAMSIZE - 1;
};

class GameModeRoadTest : public ProgramRoadFixture
{
protected:
    void SetUp() override
    {
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain, [] { return static_cast<CVeskGame*>(new HillsMode); });
        ProgramRoadFixture::SetUp();
    }
    void TearDown() override
    {
        ProgramRoadFixture::TearDown();
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain, nullptr);
    }
};
} // namespace

TEST_F(GameModeRoadTest, HillsShowScrollAtTheEdgeAndEscapeGoesBackToTheFrontEnd)
{
    // Resting in the middle, the pointer scrolls nothing.
    PlacePointer(kWidth / 2, kHeight / 2);
    RunFrames(3);
    ASSERT_NE(gFrontEnd, nullptr);

    mApp.HandleCommand(CVeskApp::kCommandDomainMode, nullptr);
    ASSERT_NE(dynamic_cast<HillsMode*>(gVeskGame), nullptr);
    EXPECT_EQ(gFrontEnd, nullptr);
    RunFrames(5);
    const Frame still = ReadDrawnFrame();
    const std::vector<uint32_t> centre = CentrePixels(still);
    int ground = 0;
    for (const uint32_t pixel : centre)
        ground += pixel != 0 ? 1 : 0;
    EXPECT_GT(ground, static_cast<int>(centre.size()) / 2) << "the hills fill the centre, not the black clear colour";
    ASSERT_NE(gCursorManager, nullptr);
    EXPECT_EQ(gCursorManager->GetCurrentIndex(), 0);

    // The pointer resting on the right edge scrolls the view, under the right scroll cursor.
    PlacePointer(kWidth - 1, kHeight / 2);
    RunFrames(20);
    ASSERT_NE(gGameCamera, nullptr);
    EXPECT_EQ(gGameCamera->GetScrollCursor(), kScrollCursorRight);
    EXPECT_EQ(gCursorManager->GetCurrentIndex(), kScrollCursorRight);
    const Frame scrolled = ReadDrawnFrame();
    EXPECT_NE(CentrePixels(scrolled), centre) << "the ground moved under the centre";

    // Escape: this player never logged in, so the front end logs nobody in again and sends the
    // login server nothing.
    PressWindowKey(win32::VK_ESCAPE);
    ASSERT_TRUE(RunUntil([this] { return dynamic_cast<CLoginScreen*>(CurrentScreen()) != nullptr; }, 300))
        << "Escape leaves for the login screen";
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_EQ(gGameCamera, nullptr);
    EXPECT_NE(gFrontEnd, nullptr);
    EXPECT_TRUE(mRealm.GetServer().GetReceivedWithId(PACKET_ID_LOGIN_INFO).empty());

    const std::string log = ReadLog();
    EXPECT_NE(log.find("Return from game: no account kept"), std::string::npos) << "by the return-from-game screen";
    EXPECT_NE(log.find("End Game Mode Setup"), std::string::npos);
    EXPECT_EQ(log.find("Can't find file"), std::string::npos) << log;
}
