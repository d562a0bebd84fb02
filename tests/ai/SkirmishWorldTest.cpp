// The sample skirmish with the server's world operations: a tower, a chest, a heal special,
// deaths and invisibility, played headless on the built sample data set.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "tests/kit/BattleSimHarness.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "tests/kit/SampleDataFolder.h"
#include "tools/sampledata/BattleSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Used both to create the cleric directly and to add one to a scenario's unit list.
constexpr int32_t kClericCard = 10;
constexpr uint32_t kTowerId = kSkirmishTowerId;

float World(int cell)
{
    return static_cast<float>((cell + kSkirmishOrigin) * 1000);
}

// What one run leaves behind, copied out so that two runs can be compared after their harnesses
// are gone. When error is set the run stopped early, and the remaining fields can't be relied on.
struct Outcome
{
    std::vector<std::string> trace;
    size_t launches = 0;
    bool towerAimedAtTarget = false;
    bool healed = false;
    bool chestGone = false;
    int32_t tally = 0;
    std::string error;
};

// Plays 20 seconds: the east army's first unit walks up to a west tower the server aims at it,
// a cleric heals the west units, a chest is picked up and the tower falls.
Outcome PlayWithBuildings()
{
    Outcome out;
    BattleScenario scenario;
    if (!ReadBattleScenarioFile((SampleDataFolder() / kSkirmishBattleFile).string(), scenario))
    {
        out.error = "no skirmish file";
        return out;
    }
    // Clears the file's orders and checks only. Its buildings and chests stay in the scenario, and
    // the tower and chest are looked up below.
    scenario.mCommands.clear();
    scenario.mExpectations.clear();
    BattleSimHarness harness;
    if (!harness.Load(SampleDataFolder(), scenario, out.error))
        return out;
    CGameClientObject& world = harness.GetWorld();

    // The two units stand two cells apart in row 19, which is 2000 world units.
    const float westFoot[2] = {World(12), World(19)};
    const float eastFoot[2] = {World(14), World(19)};
    harness.GetWorld().GetArmy(0)->PlaceUnit(*harness.GetUnit(0, 0), westFoot);
    // The units are put on the field without a deploy command, so their reserve flag has to be
    // cleared by hand.
    harness.GetUnit(0, 0)->SetInReserve(false);
    harness.GetWorld().GetArmy(1)->PlaceUnit(*harness.GetUnit(1, 0), eastFoot);
    harness.GetUnit(1, 0)->SetInReserve(false);

    const float clericAt[2] = {World(11), World(19)};
    CUnitAI* cleric = world.GetArmy(0)->CreateUnit("Cleric", -1, kClericCard, 5, clericAt, 1, 0, 0, 0);
    if (cleric == nullptr)
    {
        out.error = "no cleric";
        return out;
    }
    cleric->SetCommandable(true);
    cleric->SetPlayerControlled(true);

    // The file's server placed the tower and the chest.
    BUILDING* tower = world.FindBuilding(kTowerId);
    // The order of the tests matters: the tower must be known to exist before its AI is read.
    // Exactly one chest is required because it is later removed by index 0.
    if (tower == nullptr || tower->buildingAI == nullptr || world.GetChests().size() != 1)
    {
        out.error = "no tower AI or no chest from the file";
        return out;
    }
    harness.SetBuildingTarget(kTowerId, 1, 0);
    // Read before any time passes, so it shows the effect of the server's command and not a target
    // the tower picked for itself.
    out.towerAimedAtTarget = tower->buildingAI->GetTarget() == harness.GetUnit(1, 0);

    // The heal shows as a higher maximum, so the value before it is kept for comparison.
    const int hitPoints = harness.GetUnit(0, 0)->GetStats().maxHitPoints;
    harness.RunUntil(5.0);
    // The cleric's index is asked for because it was created after the file's own units. The order
    // is aimed at the cleric's own position.
    harness.Command(0, cleric->GetUnitIndex(), 24, cleric->GetPosition());
    harness.RunUntil(8.0);
    // Sampled three seconds after the order, while the raised maximum is still expected to last.
    out.healed = harness.GetUnit(0, 0)->GetStats().maxHitPoints > hitPoints;
    harness.KillTroops(1, 0, 3);
    harness.SetInvisible(1, 0, true);
    harness.RemoveChest(0);
    // A removed chest stays in the list with mActive at 0, so index 0 is still valid here.
    out.chestGone = world.GetChests()[0]->mActive == 0;
    harness.RunUntil(12.0);
    // By now the tower has had twelve seconds to fire. The test expects this update to bring it
    // down and cost army 0 three points.
    harness.UpdateBuilding(kTowerId, 800, 800, 1);
    harness.RunUntil(20.0);
    out.launches = harness.GetDisplay().mLaunches.size();
    out.tally = world.GetArmyTally(0);
    out.trace = harness.GetTrace();
    return out;
}

TEST(SkirmishWorldTest, TowerFiresAtTheCommandedTargetTheHealAppliesAndTheChestGoes)
{
    ASSERT_FALSE(SampleDataFolder().empty());
    const Outcome first = PlayWithBuildings();
    ASSERT_TRUE(first.error.empty()) << first.error;
    EXPECT_TRUE(first.towerAimedAtTarget);
    EXPECT_GT(first.launches, 0u);
    EXPECT_TRUE(first.healed);
    EXPECT_TRUE(first.chestGone);
    EXPECT_EQ(first.tally, -3) << "the destroyed tower's points";

    // A second run from the same start must give the same trace and the same number of launches.
    const Outcome second = PlayWithBuildings();
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.launches, second.launches);
}

TEST(SkirmishWorldTest, TheFilesServerPlacesTheTowerAndChestAndHealsThroughASpecialCommand)
{
    ASSERT_FALSE(SampleDataFolder().empty());
    BattleScenario scenario;
    ASSERT_TRUE(ReadBattleScenarioFile((SampleDataFolder() / kSkirmishBattleFile).string(), scenario));
    ASSERT_EQ(scenario.mBuildings.size(), 1u);
    ASSERT_EQ(scenario.mChests.size(), 1u);
    // A cleric joins the western host a cell from the longbowmen (unit 1) and heals around
    // itself at 5 s.
    const int32_t cleric = static_cast<int32_t>(scenario.UnitsOf(0).size());
    scenario.mUnits.push_back({0, kClericCard, 5, 1});
    BattleScenarioCommand deploy;
    deploy.mVerb = BattleCommandVerb::kDeploy;
    deploy.mUnit = cleric;
    deploy.mPoint[0] = World(5);
    deploy.mPoint[1] = World(21);
    // Put in front so the cleric is deployed before any other order runs.
    scenario.mCommands.insert(scenario.mCommands.begin(), deploy);
    BattleScenarioCommand heal;
    heal.mTime = 5.0;
    heal.mVerb = BattleCommandVerb::kSpecial;
    heal.mUnit = cleric;
    heal.mPoint[0] = World(5);
    heal.mPoint[1] = World(21);
    // Finds the first command later than 5 s, so the list stays in time order and the heal follows
    // others of the same time. With times 0, 5, 5 and 7 it goes in before the 7. This relies on
    // the list being sorted already.
    const auto later = std::upper_bound(scenario.mCommands.begin(), scenario.mCommands.end(), heal.mTime,
                                        [](double time, const BattleScenarioCommand& c) { return time < c.mTime; });
    scenario.mCommands.insert(later, heal);

    BattleSimHarness harness;
    std::string error;
    ASSERT_TRUE(harness.Load(SampleDataFolder(), scenario, error)) << error;
    CGameClientObject& world = harness.GetWorld();
    const BUILDING* tower = world.FindBuilding(kTowerId);
    ASSERT_NE(tower, nullptr);
    // The building's position is in whole-map cells, hence the origin added to playable cell (13,
    // 22).
    EXPECT_EQ(tower->POSX, static_cast<uint32_t>(kSkirmishOrigin + 13));
    EXPECT_EQ(tower->POSY, static_cast<uint32_t>(kSkirmishOrigin + 22));
    EXPECT_NE(tower->buildingAI, nullptr);
    ASSERT_EQ(world.GetChests().size(), 1u);
    EXPECT_EQ(world.GetChests()[0]->mGold, 25);
    // The tower's type script hardens its arrows and installs its button panel for the HUD.
    CBuildingAI& towerAi = *tower->buildingAI;
    ASSERT_EQ(towerAi.GetDamageScripts().size(), 1u);
    ASSERT_NE(towerAi.GetInterfaceScript(), nullptr);
    IBattleScriptLink* scripts = world.GetLinks().mScripts;
    ASSERT_NE(scripts, nullptr);
    WSpriteButton militia;
    // Setup succeeds for both slots, but only slot 0 has a command to show; the second button must
    // end up hidden.
    WSpriteButton spare;
    EXPECT_TRUE(scripts->SetupBuildingButton(towerAi, militia, 0));
    EXPECT_TRUE(scripts->SetupBuildingButton(towerAi, spare, 1));
    EXPECT_TRUE(militia.IsVisible());
    EXPECT_EQ(militia.GetCommandParam(), 1);
    // Must hold before the cast below, which reads the help text as 16-bit characters.
    ASSERT_TRUE(militia.IsHelpTextWide());
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(militia.GetHelpText())), u"Call out the peasant militia");
    EXPECT_FALSE(spare.IsVisible());

    BattleScenarioExpectation healed;
    healed.mArmy = 0;
    healed.mUnit = 1;
    healed.mCheck = BattleCheckKind::kMaxHitPoints;
    // For this kind of check mTroops carries a hit point figure: the maximum before the heal plus
    // 5.
    healed.mTroops = harness.GetUnit(0, 1)->GetStats().maxHitPoints + 5;
    harness.RunUntil(4.0);
    // The same check must fail at 4 s, before the order at 5 s; otherwise passing at 8 s would
    // prove nothing about the heal.
    EXPECT_NE(harness.Check(healed), "") << "not before the special";
    harness.RunUntil(8.0);
    EXPECT_EQ(harness.Check(healed), "") << "within the heal's 8 seconds";
    // Every expectation of the file still holds with the cleric on the field, and the heal ends.
    const std::vector<std::string> failures = harness.Play(1.0);
    // The message is only evaluated when the list isn't empty, so front() is never called on an
    // empty one.
    EXPECT_TRUE(failures.empty()) << failures.front();
    // After the full play the raised maximum must be gone again.
    EXPECT_NE(harness.Check(healed), "");
}
} // namespace
