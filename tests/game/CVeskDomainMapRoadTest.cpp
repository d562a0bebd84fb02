// The world map's keys, clicks and building commands as a player gives them, in the running
// program beside the whole test realm: the demo nation entered by window input, its buildings
// picked, turned and demolished with the mouse and the keys, and what reaches the realm's domain
// server checked there.
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Structure/WGameObject.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Keys.h"
#include "source/game/CBuilding.h"
#include "source/game/CGameCamera.h"
#include "source/game/CVeskDomain.h"
#include "source/game/DomainModeHud.h"
#include "source/gameiface/CDomainHud.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "corvalib/Interface/WMessageBoxScreen.h"
#include "corvalib/Interface/WTextButton.h"
#include "tests/game/DemoNationRoad.h"
#include "tests/kit/ScopedGlobals.h"
#include "tools/sampledata/BattleSamples.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kMenu = 'mnuC';
constexpr uint32_t kUndoRequest = 4072;

class DomainMapRoadTest : public DemoNationRoadFixture
{
protected:
    static uint32_t TypeIdOf(const CBuilding& building)
    {
        const BuildingTypeInfo* info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(building.GetInfo().type));
        return info != nullptr ? info->typeId : 0;
    }
    CBuilding* HomeBuildingOfType(int type)
    {
        std::deque<CBuilding>* buildings = Domain()->GetNation()->GetTerritoryBuildings(true, 0);
        for (CBuilding& building : *buildings)
            if (building.GetInfo().type == type)
                return &building;
        return nullptr;
    }
    // A window point, out from the centre, where the map shows `wanted` (null: no building) and
    // the HUD does not lie; false when none is found.
    static bool FindPoint(const CBuilding* wanted, int* outX, int* outY)
    {
        for (int ring = 0; ring <= 12; ++ring)
            for (const auto& [dx, dy] : {std::pair{ring, 0}, std::pair{-ring, 0}, std::pair{0, ring}, std::pair{0, -ring},
                                         std::pair{ring, ring}, std::pair{-ring, -ring}})
            {
                const int x = kWidth / 2 + 12 * dx;
                const int y = kHeight / 2 + 12 * dy;
                auto* hud = dynamic_cast<CDomainHud*>(gDomainHud);
                if (hud != nullptr && hud->TestPointer(static_cast<float>(x), static_cast<float>(y)))
                    continue;
                if (Domain()->PickBuilding(x, y) == wanted)
                {
                    *outX = x;
                    *outY = y;
                    return true;
                }
            }
        return false;
    }
    void AddRightClick(int x, int y)
    {
        mPlayer.Add([x, y] { PlacePointer(x, y); });
        mPlayer.Add([x, y] { PostWindowMessage(win32::WM_RBUTTONDOWN, win32::MK_RBUTTON, PackedWindowPoint(x, y)); });
        mPlayer.Add([x, y] { PostWindowMessage(win32::WM_RBUTTONUP, 0, PackedWindowPoint(x, y)); });
    }
    // The key with the left Ctrl key held, as the keyboard gives them.
    void AddCtrlKey(int virtualKey)
    {
        mPlayer.Add([] {
            win32::backend::ApplyKeyChange(win32::VK_LCONTROL, true);
            PostWindowMessage(win32::WM_KEYDOWN, win32::VK_CONTROL, 1);
        });
        mPlayer.AddKey(virtualKey);
        mPlayer.Add([] {
            win32::backend::ApplyKeyChange(win32::VK_LCONTROL, false);
            PostWindowMessage(win32::WM_KEYUP, win32::VK_CONTROL, 1);
        });
    }
    ScopedKeyboardState mKeyboard;
    std::vector<FakeServerMessage> Received(uint32_t id) { return mRealm.GetDomainServer().GetReceivedWithId(id); }
};
} // namespace

// The stronghold key brings the stronghold up selected; a right click turns it and a click on the
// bare ground deselects it, which tells the realm the new rotation. The other world keys: the undo
// request, the cell overlay's modes, the main menu and the HUD hidden and shown again.
TEST_F(DomainMapRoadTest, KeysSelectAndTurnTheStrongholdAndReachTheRealmAndTheHud)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    ASSERT_EQ(domain->GetSelectedBuilding(), nullptr);
    mPlayer.AddKey('S');
    mPlayer.AddPause(3);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    CBuilding* const stronghold = domain->GetSelectedBuilding();
    ASSERT_NE(stronghold, nullptr) << "the stronghold key selects the stronghold";
    EXPECT_EQ(TypeIdOf(*stronghold), static_cast<uint32_t>('Sthd'));
    EXPECT_TRUE(domain->IsSquareShown());
    EXPECT_EQ(mTips.mShown, 2) << "its tip, after the home tip";
    const int32_t id = stronghold->GetInfo().id;
    const int rotation = stronghold->GetInfo().Rotation();

    int groundX = 0;
    int groundY = 0;
    RunFrames(3);
    ASSERT_TRUE(FindPoint(nullptr, &groundX, &groundY)) << "bare ground near the centre";
    AddRightClick(groundX, groundY);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_EQ(stronghold->GetInfo().Rotation(), (rotation + 3) % 4) << "a right click turns the selected building";
    EXPECT_TRUE(Received(DomainMsg::kRotateBuilding).empty()) << "told only when deselected";
    mPlayer.AddClick(groundX, groundY);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_EQ(domain->GetSelectedBuilding(), nullptr) << "a click on bare ground deselects";
    ASSERT_TRUE(RunUntil([this] { return !Received(DomainMsg::kRotateBuilding).empty(); }, 50));
    const std::vector<FakeServerMessage> turned = Received(DomainMsg::kRotateBuilding);
    ASSERT_EQ(turned.size(), 1u);
    ASSERT_EQ(turned[0].mData.size(), 1u + 12);
    EXPECT_EQ(BytesReadU32(turned[0].mData.data() + 5), static_cast<uint32_t>(id));
    EXPECT_EQ(BytesReadU16(turned[0].mData.data() + 9), (rotation + 3) % 4);
    EXPECT_EQ(BytesReadU16(turned[0].mData.data() + 11), stronghold->GetInfo().type);

    // Backspace asks the realm to undo.
    mPlayer.AddKey(win32::VK_BACK);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(RunUntil([this] { return Received(kUndoRequest).size() == 1; }, 50));

    // F2 steps the cell overlay through its three modes, shown in the first two.
    ASSERT_NE(gTerrainDisplay, nullptr);
    for (int press = 1; press <= 3; ++press)
    {
        const uint8_t before = gTerrainDisplay->GetCellOverlayMode();
        mPlayer.AddKey(win32::VK_F1 + 1);
        mPlayer.AddPause(1);
        ASSERT_NO_FATAL_FAILURE(PlaySteps());
        EXPECT_EQ(gTerrainDisplay->GetCellOverlayMode(), (before + 1) % 3) << press;
        EXPECT_EQ(gTerrainDisplay->IsCellOverlayOn(), gTerrainDisplay->GetCellOverlayMode() != 2) << press;
    }

    // F10 opens the main menu; Escape only closes it.
    mPlayer.AddKey(win32::VK_F10);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    WGraphic* const menu = gRootGraphic->FindChildByID(kMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsShown());
    mPlayer.AddKey(win32::VK_ESCAPE);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_FALSE(menu->IsShown());

    // Ctrl+Z hides the HUD and shows it again.
    IDomainModeHud* const hud = domain->GetDomainHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsVisible());
    AddCtrlKey('Z');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_FALSE(hud->IsVisible());
    AddCtrlKey('Z');
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(hud->IsVisible());
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
}

// A click on the tower selects it; Space brings the camera back to it; Delete asks before
// demolishing it, and the Destroy button has the realm sell it, which takes it off the map.
TEST_F(DomainMapRoadTest, TheSelectedTowerIsFoundAgainAndDemolishedWithTheRealm)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    CBuilding* const tower = HomeBuildingOfType(kSampleTowerType);
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(tower->GetGameObject(), nullptr);
    const int32_t id = tower->GetInfo().id;
    domain->FocusBuilding(tower, false);
    RunFrames(20);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(FindPoint(tower, &x, &y)) << "the focused tower near the centre";
    mPlayer.AddClick(x, y);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_EQ(domain->GetSelectedBuilding(), tower) << "a click on the tower selects it";

    // The camera away on the stronghold, Space brings it back over the selected tower.
    CBuilding* const stronghold = HomeBuildingOfType(kSampleStrongholdType);
    ASSERT_NE(stronghold, nullptr);
    ASSERT_NE(gGameCamera, nullptr);
    gGameCamera->MoveTo(stronghold->GetGameObject()->GetPosition());
    RunFrames(20);
    ASSERT_FALSE(FindPoint(tower, &x, &y)) << "the tower is off the centre";
    mPlayer.AddKey(win32::VK_SPACE);
    mPlayer.AddPause(20);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    EXPECT_TRUE(FindPoint(tower, &x, &y)) << "Space centres the selected building";
    EXPECT_EQ(domain->GetSelectedBuilding(), tower);

    // Delete asks; Destroy sends the id, and the realm's answer removes it.
    mPlayer.AddKey(win32::VK_DELETE);
    mPlayer.AddPause(3);
    mPlayer.AddClickOn(kMessageButton0Id);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_TRUE(RunUntil([this] { return !Received(DomainMsg::kSellBuilding).empty(); }, 50));
    const std::vector<FakeServerMessage> sold = Received(DomainMsg::kSellBuilding);
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(BytesReadU32(sold[0].mData.data() + 5), static_cast<uint32_t>(id));
    EXPECT_TRUE(RunUntil([domain, id] { return domain->GetNation()->FindBuilding(id) == nullptr; }, 50))
        << "the realm's answer takes the tower away";
    EXPECT_EQ(domain->GetSelectedBuilding(), nullptr);
    EXPECT_EQ(HomeBuildingOfType(kSampleTowerType), nullptr);
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
}

// The realm's tower enters damaged: selected, its options offer the repair, whose box tells the
// cost; Repair has the realm heal it, and its answer mends the tower on the map, still selected.
TEST_F(DomainMapRoadTest, ADamagedTowerIsRepairedThroughItsOptionsAndTheRealm)
{
    constexpr float kDamage = 20.0f;
    mRealm.GetDomainServer().SetNationStart([](uint32_t, FakeDomainServer::Nation& nation) {
        for (FakeDomainServer::Building& building : nation.mBuildings[0])
            if (building.mType == kSampleTowerType)
                building.mDamage = kDamage;
    });
    ASSERT_NO_FATAL_FAILURE(EnterTheDemoNation());
    CVeskDomain* const domain = Domain();
    CBuilding* const tower = HomeBuildingOfType(kSampleTowerType);
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(tower->GetInfo().damage, kDamage);
    const int32_t id = tower->GetInfo().id;
    domain->FocusBuilding(tower, false);
    RunFrames(20);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(FindPoint(tower, &x, &y));
    mPlayer.AddClick(x, y);
    mPlayer.AddPause(3);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_EQ(domain->GetSelectedBuilding(), tower);

    constexpr int32_t kRepairButton = 'btnA' + 6;
    WGraphic* const repair = gRootGraphic->FindChildByID(kRepairButton);
    ASSERT_NE(repair, nullptr);
    ASSERT_TRUE(repair->IsShown()) << "a damaged building offers the repair";
    const domain::Costs cost = domain->RepairCostOf(tower->GetInfo());
    EXPECT_GT(cost.gold, 0.0f) << "the labour is paid";
    mPlayer.AddClickOn(kRepairButton);
    mPlayer.AddPause(3);
    // The box's buttons, read while it runs.
    std::vector<std::string> buttons;
    mPlayer.Add([&buttons] {
        for (int32_t button = kMessageButton0Id; button < kMessageButton0Id + 3; ++button)
        {
            auto* const shown = dynamic_cast<WTextButton*>(gRootGraphic->FindChildByID(button));
            char text[64] = {};
            if (shown != nullptr && shown->IsShown())
                shown->GetText(text, sizeof(text));
            buttons.push_back(text);
        }
    });
    mPlayer.AddClickOn(kMessageButton0Id);
    mPlayer.AddPause(2);
    ASSERT_NO_FATAL_FAILURE(PlaySteps());
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[1], "Cancel") << "the interface file's text, not its key";
    EXPECT_EQ(buttons[2], "") << "two buttons";
    ASSERT_TRUE(RunUntil([this] { return !Received(DomainMsg::kHealStructure).empty(); }, 50));
    const std::vector<FakeServerMessage> healed = Received(DomainMsg::kHealStructure);
    ASSERT_EQ(healed.size(), 1u);
    EXPECT_EQ(BytesReadU32(healed[0].mData.data() + 5), static_cast<uint32_t>(id));
    ASSERT_TRUE(RunUntil([tower] { return tower->GetInfo().damage == 0.0f; }, 50)) << "the realm's answer mends it";
    EXPECT_EQ(domain->GetSelectedBuilding(), tower);
    EXPECT_TRUE(domain->IsSquareShown());
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("WARNING: Structure to heal not found"), std::string::npos);
}
