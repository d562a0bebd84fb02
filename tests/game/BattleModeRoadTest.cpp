// The battle mode reached through the running program: command 1053 makes and sets up the battle
// mode, which shows its lobby and starts connecting with input blocked; command 1052 takes it
// down again and starts the domain (a probe mode here), leaving no battle client behind.
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/frontend/COptionsScreen.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskBattle.h"
#include "source/game/CVeskGame.h"
#include "source/gameiface/CBattleHud.h"
#include "source/gameiface/CBattleLobby.h"
#include "source/gameiface/CBattleScreens.h"
#include "source/gameiface/CEndBattleCombatDialog.h"
#include "source/gameiface/CEndBattleGenDialog.h"
#include "source/gameiface/CHelpMenu.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CSkyboxDisplay.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/game/DemoNationRoad.h"
#include "tests/kit/BattleScenarioFile.h"
#include "tests/kit/ProgramRoadFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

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

namespace
{
// The battle mode as a player reaches it: the demo nation's domain running beside the whole
// realm, the battle mode started against the realm's battle server playing the sample skirmish.
class BattleRoadTest : public DemoNationRoadFixture
{
protected:
    void SetUp() override
    {
        mGraphicsSettings = "[NETWORK]\r\nBattleServerIP=127.0.0.1\r\n";
        // As the program's entry installs them.
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, [] { return static_cast<CVeskGame*>(new CVeskBattle); });
        CVeskBattle::SetHudFactory([](CVeskBattle& mode, WScreenManager& manager) -> IBattleHudLink* {
            return CBattleHud::CreateForBattle(mode, manager);
        });
        CVeskBattle::SetScreensFactory(&CBattleScreens::Make);
        DemoNationRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BattleScenario battle;
        ASSERT_TRUE(ReadBattleScenarioFile("battles/skirmish.txt", battle));
        mRealm.GetBattleServer().SetScenario(battle);
    }
    void TearDown() override
    {
        DemoNationRoadFixture::TearDown();
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kBattle, nullptr);
        CVeskBattle::SetHudFactory(nullptr);
        CVeskBattle::SetScreensFactory(nullptr);
    }

    // Work of the test's own in every frame, also in the frames of loading and of modal screens.
    class FrameWatch final : public WCycleUpdater
    {
    public:
        explicit FrameWatch(std::function<void()> each) : mEach(std::move(each)) {}
        void Update() override { mEach(); }

    private:
        std::function<void()> mEach;
    };

    static std::string TextIn(WGraphic* screen, int32_t id)
    {
        auto* box = screen ? dynamic_cast<WTextBox*>(screen->FindChildByID(id)) : nullptr;
        char text[256] = {};
        if (box)
            box->GetText(text, sizeof text);
        return text;
    }

    static bool IsBattleRunning()
    {
        return gVeskBattle && gVeskBattle->GetConnectState() == CVeskBattle::kRunning;
    }
    static std::string LogLinesWith(const std::string& text)
    {
        std::string lines;
        const std::string log = ReadLog();
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        {
            const size_t begin = log.rfind('\n', at) + 1;
            lines += log.substr(begin, log.find('\n', at) - begin + 1);
        }
        return lines;
    }
    static float DistanceTo(const CUnitAI& unit, const float* point)
    {
        return std::hypot(unit.GetPosition()[0] - point[0], unit.GetPosition()[1] - point[1]);
    }
};
} // namespace

TEST_F(BattleRoadTest, TheDemoNationFightsTheRealmsSkirmishAndComesBackToItsDomain)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    // The lobby shows while the battle loads, its bar rising to 100.
    float lobbyTop = -1.0f;
    bool lobbyShot = false;
    FrameWatch lobbyWatch([&] {
        CBattleLobby* lobby = CBattleScreens::FindLobby();
        if (!lobby)
            return;
        lobbyTop = std::max(lobbyTop, lobby->GetProgress());
        if (!lobbyShot && lobby->GetProgress() >= 30.0f)
        {
            lobbyShot = true;
            SaveShot("battle_lobby.bmp");
        }
    });
    mApp.HandleCommand(CVeskApp::kCommandBattleMode, nullptr);
    ASSERT_TRUE(RunUntil([] { return gVeskBattle != nullptr; }, 10)) << "1053 starts the battle mode";
    ASSERT_TRUE(RunUntil(IsBattleRunning, 1500)) << "the battle loads from the realm's battle server\n" << ReadLog();
    float progress = 0.0f;
    EXPECT_FALSE(gVeskBattle->GetLobbyProgress(progress)) << "the lobby closed";
    EXPECT_EQ(CBattleScreens::FindLobby(), nullptr);
    EXPECT_TRUE(lobbyShot);
    EXPECT_FLOAT_EQ(lobbyTop, 100.0f) << "the lobby's bar reaches 100 before the battle";
    ASSERT_NE(gSkyboxDisplay, nullptr);
    EXPECT_EQ(gSkyboxDisplay->GetCurrentEntry(), 0) << "the one-map 'P' skirmish shows its map faction's sky";
    // The map's border is sealed: the far row and column take the heights inside them, and
    // the edge layer runs along all four sides.
    ASSERT_NE(gVeskBattle->GetClientObject(), nullptr);
    const CMap& map = gVeskBattle->GetClientObject()->GetMap();
    ASSERT_NE(gTerrainDisp, nullptr);
    const int edgeLayer = gTerrainDisp->GetTextureCount() - 1;
    const int sizeX = map.GetSizeX();
    const int sizeY = map.GetSizeY();
    const int midX = sizeX / 2;
    const int midY = sizeY / 2;
    ASSERT_GT(midX, 0);
    EXPECT_EQ(map.GetCell(sizeX, midY)->mHeight, map.GetCell(sizeX - 1, midY)->mHeight);
    EXPECT_EQ(map.GetCell(midX, sizeY)->mHeight, map.GetCell(midX, sizeY - 1)->mHeight);
    for (const auto& [x, y] : {std::pair{0, midY}, std::pair{sizeX, midY}, std::pair{midX, 0}, std::pair{midX, sizeY}})
        EXPECT_EQ(gTerrainDisp->GetTextureWeight(x, y, edgeLayer), 255) << x << ", " << y;
    EXPECT_EQ(gTerrainDisp->GetTextureWeight(midX, midY, edgeLayer), 0);
    ASSERT_FALSE(gReserveUnitList.empty()) << "the player's army waits in reserve";
    // The loading reported its progress to the server as the lobby's percent.
    const std::vector<FakeServerMessage> reports = mRealm.GetBattleServer().GetReceivedWithId(2009);
    ASSERT_FALSE(reports.empty());
    const std::span<const uint8_t> report = reports.back().GetBody();
    ASSERT_GE(report.size(), 12u);
    float reported = 0.0f;
    std::memcpy(&reported, report.data() + 8, sizeof(reported));
    EXPECT_GT(reported, 40.0f) << "game info, events and terrain are done";
    EXPECT_LE(reported, 100.0f);

    // The server tells the player to deploy: the HUD counts down to a surrender and brings out
    // the reserve, even when the player was looking at the field.
    ASSERT_NE(gBattleHud, nullptr);
    EXPECT_TRUE(gBattleHud->IsVisible());
    gVeskBattle->ShowUnitList(false, false);
    mRealm.GetBattleServer().AskToDeploy(true);
    ASSERT_TRUE(RunUntil([] { return gBattleHud->GetSurrenderTime() > 0.0f; }, 100)) << "2038 starts the countdown";
    EXPECT_LE(gBattleHud->GetSurrenderTime(), 31.0f);
    EXPECT_TRUE(gVeskBattle->IsReserveListShown());
    RunFrames(2);
    EXPECT_NE(TextIn(gBattleHud, 'db04').find("seconds left"), std::string::npos) << TextIn(gBattleHud, 'db04');

    // The HUD shows the reserve in its hotbar; a click on the first cell deploys its unit, which
    // stops the countdown.
    ASSERT_NE(gUnitsActiveTbl, nullptr);
    ASSERT_NE(gUnitsActiveTbl->GetCellGraphic(0, 0), nullptr) << "the reserve fills the hotbar";
    float table[4] = {};
    gUnitsActiveTbl->GetScreenRect(table);
    const int cellX = static_cast<int>(table[0] + gUnitsActiveTbl->GetColumnWidth(0) / 2.0f);
    const int cellY = static_cast<int>(table[1] + gUnitsActiveTbl->GetRowHeight(0) / 2.0f);
    CUnitAI* const unit = gReserveUnitList.front().mUnit;
    mPlayer.Add([cellX, cellY] { PlacePointer(cellX, cellY); });
    mPlayer.Add([cellX, cellY] {
        PostWindowMessage(win32::WM_LBUTTONDOWN, win32::MK_LBUTTON, PackedWindowPoint(cellX, cellY));
    });
    mPlayer.Add([cellX, cellY] { PostWindowMessage(win32::WM_LBUTTONUP, 0, PackedWindowPoint(cellX, cellY)); });
    ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, 20));
    ASSERT_TRUE(RunUntil([unit] { return !unit->IsInReserve(); }, 300)) << "the hotbar's click deploys the reserve unit";
    EXPECT_EQ(gBattleHud->GetSurrenderTime(), 0.0f);
    EXPECT_EQ(TextIn(gBattleHud, 'db04'), "");
    CVeskBattle::UnitSlotClick firstRow;
    gVeskBattle->HandleCommand(CVeskBattle::kCommandStartGame, nullptr);
    ASSERT_TRUE(RunUntil([] { return gVeskBattle && gVeskBattle->HasBattleStarted(); }, 300))
        << "2104 asks the server to start, and it does";
    EXPECT_TRUE(mRealm.GetBattleServer().HasStarted());

    // The map draws under the centre.
    RunFrames(5);
    const std::vector<uint32_t> centre = CentrePixels(ReadDrawnFrame());
    EXPECT_TRUE(std::any_of(centre.begin(), centre.end(), [](uint32_t pixel) { return pixel != 0; }))
        << "the battle map fills the centre, not the clear colour";
    SaveShot("battle_road.bmp");

    // The mini-map draws the battle map's ground, which is the map the world loaded.
    ASSERT_NE(gMiniMap, nullptr);
    EXPECT_EQ(gMap, &gVeskBattle->GetClientObject()->GetMap());
    float groundOnScreen[2] = {};
    gMiniMap->WorldToScreen(static_cast<float>(midX - 8) * 1000.0f, static_cast<float>(midY + 8) * 1000.0f,
                            groundOnScreen);
    EXPECT_NE(RgbAt(ReadDrawnFrame(), static_cast<int>(groundOnScreen[0]), static_cast<int>(groundOnScreen[1])), 0u)
        << "the mini-map shows ground, not its black backing";

    // The server points the player at a cell: the mini-map blinks white and orange there, and
    // the blinking ends after the ping's second.
    const float pingCell[2] = {static_cast<float>(midX), static_cast<float>(midY)};
    mRealm.GetBattleServer().PingMiniMap(midX, midY, 1);
    ASSERT_TRUE(RunUntil([] { return gMiniMap->FindIcon(gMiniMap->GetPingPoint()) != nullptr; }, 100))
        << "2136 reaches the mini-map";
    EXPECT_FLOAT_EQ(gMiniMap->GetPingPoint()[0], pingCell[0] * 1000.0f);
    EXPECT_FLOAT_EQ(gMiniMap->GetPingPoint()[1], pingCell[1] * 1000.0f);
    RunFrames(1);
    float pingOnScreen[2] = {};
    gMiniMap->WorldToScreen(pingCell[0] * 1000.0f, pingCell[1] * 1000.0f, pingOnScreen);
    const uint32_t pinged = RgbAt(ReadDrawnFrame(), static_cast<int>(pingOnScreen[0]), static_cast<int>(pingOnScreen[1]));
    EXPECT_TRUE(pinged == 0xFFFFFFu || pinged == 0xFF8000u) << std::hex << pinged;
    SaveShot("battle_minimap_ping.bmp");
    EXPECT_TRUE(RunUntil([] { return gMiniMap->FindIcon(gMiniMap->GetPingPoint()) == nullptr; }, 600))
        << "the ping's icon goes when its blinking ends";

    // A spell on the server makes the player's unit invisible: its player still sees its troops,
    // drawn translucent, until it is visible again.
    const auto allTroops = [unit](bool shown, bool translucent) {
        for (int troop = 0; troop < unit->GetTroopCount(); ++troop)
            if (gUnitDisplay->GetTroopGraphic(unit->GetDisplayHandle(), troop)->IsVisible() != shown ||
                gUnitDisplay->IsTroopTranslucent(unit->GetDisplayHandle(), troop) != translucent)
                return false;
        return true;
    };
    ASSERT_GT(unit->GetTroopCount(), 0);
    ASSERT_TRUE(allTroops(true, false));
    mRealm.GetBattleServer().SetUnitInvisible(unit->GetArmyIndex(), unit->GetUnitIndex(), true);
    EXPECT_TRUE(RunUntil([&] { return allTroops(true, true); }, 100)) << "2156 reaches the troops' look";
    EXPECT_FALSE(unit->IsHiddenFromClient());
    SaveShot("battle_invisible_unit.bmp");
    mRealm.GetBattleServer().SetUnitInvisible(unit->GetArmyIndex(), unit->GetUnitIndex(), false);
    EXPECT_TRUE(RunUntil([&] { return allTroops(true, false); }, 100)) << "and visible again, whole";

    // The unit selected from the active list walks toward a right click on the ground.
    gVeskBattle->HandleCommand(CVeskBattle::kCommandUnitSlot, &firstRow);
    ASSERT_EQ(gVeskBattle->GetSelected(0), unit);
    // Open ground well away from the unit (a click on a unit is an order about that unit).
    int clickX = kWidth / 2;
    int clickY = kHeight / 2;
    float target[3] = {};
    for (const auto& [dx, dy] : {std::pair{200, 120}, std::pair{-200, 120}, std::pair{200, -120}, std::pair{-200, -120}})
    {
        clickX = kWidth / 2 + dx;
        clickY = kHeight / 2 + dy;
        gVeskBattle->PickGroundAt(clickX, clickY, target);
        if (DistanceTo(*unit, target) > 2000.0f && !gVeskBattle->PickUnitAt(target))
            break;
    }
    ASSERT_GT(DistanceTo(*unit, target), 2000.0f);
    EXPECT_TRUE(unit->IsCommandable()) << "the started battle gives the units to their player";
    const float before = DistanceTo(*unit, target);
    mPlayer.Add([clickX, clickY] { PlacePointer(clickX, clickY); });
    mPlayer.Add([clickX, clickY] {
        PostWindowMessage(win32::WM_RBUTTONDOWN, win32::MK_RBUTTON, PackedWindowPoint(clickX, clickY));
    });
    mPlayer.Add([clickX, clickY] { PostWindowMessage(win32::WM_RBUTTONUP, 0, PackedWindowPoint(clickX, clickY)); });
    ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, 20));
    RunFrames(30);
    ASSERT_NE(gVeskBattle, nullptr);
    EXPECT_LT(DistanceTo(*unit, target), before - 100.0f) << "the unit walks toward the clicked ground\n"
                                                           << LogLinesWith("HandleMouseClick");

    // The surrender: its countdown runs out and the server's word is acknowledged with OK; the
    // results end the battle. The summary shows the defeat and the loser's reward, the combat
    // details open from it and go back to it, and its OK returns to the domain.
    int boxes = 0;
    int32_t lastBox = kNoScreenID; // each box shown gets an id of its own
    int stage = 0;
    std::string outcome;
    std::string rewardHelp;
    int rewardRows = -1;
    bool rewardCell = false;
    int detailRows = -1;
    FrameWatch endWatch([&] {
        WMenuScreen* screen = CurrentScreen();
        const int32_t id = mApp.GetScreenManager()->GetCurrentScreenID();
        if (dynamic_cast<WMessageBoxScreen*>(screen) != nullptr && id != lastBox)
        {
            lastBox = id;
            // The countdown answers itself; the server's word needs its OK.
            if (++boxes == 2)
            {
                mPlayer.AddPause(2);
                mPlayer.AddClickOn(kMessageButton0Id);
            }
        }
        auto* summary = dynamic_cast<CEndBattleGenDialog*>(screen);
        if (stage == 0 && summary)
        {
            stage = 1;
            outcome = TextIn(summary, 'wont');
            WTable* rewards = summary->GetRewardsTable();
            int columns = 0;
            if (rewards)
                rewards->GetDimensions(&columns, &rewardRows);
            WGraphic2D* cell = rewards ? rewards->GetCellGraphic(0, 0) : nullptr;
            rewardCell = cell != nullptr;
            WGraphic* picture = cell ? cell->FindChildByID('itmT') : nullptr;
            if (auto* sprite = dynamic_cast<WGraphic2D*>(picture); sprite && sprite->IsHelpTextWide())
                for (const char16_t* c = static_cast<const char16_t*>(sprite->GetHelpText()); *c; ++c)
                    rewardHelp += static_cast<char>(*c);
            mPlayer.AddPause(3);
            mPlayer.Add([this] { SaveShot("battle_summary.bmp"); });
            mPlayer.AddClickOn('CDTL');
        }
        else if (auto* details = dynamic_cast<CEndBattleCombatDialog*>(screen); stage == 1 && details)
        {
            stage = 2;
            int columns = 0;
            if (details->GetStatsTable())
                details->GetStatsTable()->GetDimensions(&columns, &detailRows);
            mPlayer.AddPause(2);
            mPlayer.AddClickOn('ENDB');
        }
        else if (stage == 2 && summary)
        {
            stage = 3;
            mPlayer.AddPause(2);
            mPlayer.AddClickOn('ebok');
        }
    });
    // The HUD's menu button opens the menu; its surrender button asks for the countdown.
    bool menuOpened = false;
    mPlayer.AddClickOnIn([] { return gBattleHud; }, 'bmnu');
    mPlayer.AddPause(2);
    mPlayer.Add([&menuOpened] {
        WGraphic* menu = gBattleHud ? gBattleHud->FindChildByID('bbpi') : nullptr;
        menuOpened = menu && menu->IsVisible();
    });
    mPlayer.AddClickOnIn([] { return gBattleHud; }, 'surr');
    ASSERT_TRUE(RunUntil([] { return gVeskBattle == nullptr && Domain() != nullptr; }, 3000))
        << "the surrender leads back to the domain\n" << ReadLog();
    EXPECT_TRUE(menuOpened) << "the menu button shows the HUD's menu";
    EXPECT_EQ(boxes, 2) << "the surrender's countdown, then the server's word";
    EXPECT_TRUE(mRealm.GetBattleServer().HasEnded());
    EXPECT_EQ(stage, 3) << "summary, combat details, summary again";
    EXPECT_EQ(outcome, "Defeat");
    EXPECT_EQ(rewardRows, 1) << "the loser's one reward";
    // The reward cell's layout comes with the HUD's loot panel.
    if (rewardCell)
    {
        EXPECT_EQ(rewardHelp, "Gold: 25");
    }
    const int32_t own = gPlayerStats.mOwnArmyIndex;
    ASSERT_TRUE(own >= 0 && own < kResultBlocks);
    EXPECT_GT(detailRows, 0);
    EXPECT_EQ(detailRows, gPlayerStats.mUnitCount[own]) << "a row for each of the player's units";
    const std::string log = ReadLog();
    const size_t exiting = log.find("Exiting Battle mode...\n");
    ASSERT_NE(exiting, std::string::npos);
    EXPECT_LT(log.find("Battle summary closed"), exiting);
    EXPECT_LT(exiting, log.find("Battle mode DONE - Domain mode launched...\n"));
    EXPECT_TRUE(RunUntil(IsDomainRunning, 2000)) << "the domain loads again";
}

// The battle HUD's menu: its options and help buttons open their screens modally over the battle,
// the options holding the battle paused only while they are open; the battle goes on afterwards.
TEST_F(BattleRoadTest, OptionsAndHelpOpenOverTheBattleAndHandItBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    mApp.HandleCommand(CVeskApp::kCommandBattleMode, nullptr);
    ASSERT_TRUE(RunUntil([] { return gVeskBattle != nullptr; }, 10));
    ASSERT_TRUE(RunUntil(IsBattleRunning, 1500)) << "the battle loads\n" << ReadLog();
    ASSERT_NE(gBattleHud, nullptr);
    ASSERT_EQ(gVeskBattle->GetPauseLevel(), 0);
    // The pause level seen in the frames each screen is on top.
    int optionsFrames = 0;
    int optionsPause = -1;
    int helpFrames = 0;
    FrameWatch watch([&] {
        WMenuScreen* screen = CurrentScreen();
        if (dynamic_cast<COptionsScreen*>(screen) != nullptr)
        {
            ++optionsFrames;
            optionsPause = gVeskBattle ? gVeskBattle->GetPauseLevel() : -1;
        }
        if (dynamic_cast<CHelpMenu*>(screen) != nullptr)
            ++helpFrames;
    });

    mPlayer.AddClickOnIn([] { return gBattleHud; }, 'bmnu');
    mPlayer.AddPause(2);
    mPlayer.AddClickOnIn([] { return gBattleHud; }, 'optn');
    mPlayer.AddPause(3);
    mPlayer.AddClickOn('opcn');
    mPlayer.AddPause(3);
    ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, 200));
    EXPECT_GT(optionsFrames, 0) << "the options button opens the options";
    EXPECT_EQ(optionsPause, 1) << "the battle is paused under the options";
    ASSERT_NE(gVeskBattle, nullptr);
    EXPECT_EQ(dynamic_cast<COptionsScreen*>(CurrentScreen()), nullptr) << "Cancel closes them";
    EXPECT_EQ(gVeskBattle->GetPauseLevel(), 0) << "closing them hands the battle back";
    WGraphic* menu = gBattleHud ? gBattleHud->FindChildByID('bbpi') : nullptr;
    ASSERT_TRUE(menu != nullptr && menu->IsVisible()) << "the menu stays open";

    mPlayer.AddClickOnIn([] { return gBattleHud; }, 'hlpm');
    mPlayer.AddPause(3);
    mPlayer.AddClickOn('bbtn');
    mPlayer.AddPause(3);
    ASSERT_TRUE(RunUntil([this] { return mPlayer.IsDone(); }, 200));
    EXPECT_GT(helpFrames, 0) << "the help button opens the help menu";
    EXPECT_EQ(dynamic_cast<CHelpMenu*>(CurrentScreen()), nullptr) << "its back button closes it";
    EXPECT_TRUE(IsBattleRunning());
    EXPECT_EQ(gVeskBattle->GetPauseLevel(), 0);
}
