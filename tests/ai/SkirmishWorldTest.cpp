// The sample skirmish with the server's world operations: a tower, a chest, a heal special,
// deaths and invisibility, played headless on the built sample data set.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "tests/kit/BattleSimHarness.h"
#include "tests/kit/SampleDataFolder.h"
#include "tools/sampledata/BattleSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t kClericCard = 10;
constexpr uint32_t kTowerId = kSkirmishTowerId;

float World(int cell)
{
    return static_cast<float>((cell + kSkirmishOrigin) * 1000);
}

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
    scenario.mCommands.clear();
    scenario.mExpectations.clear();
    BattleSimHarness harness;
    if (!harness.Load(SampleDataFolder(), scenario, out.error))
        return out;
    CGameClientObject& world = harness.GetWorld();

    const float westFoot[2] = {World(12), World(19)};
    const float eastFoot[2] = {World(14), World(19)};
    harness.GetWorld().GetArmy(0)->PlaceUnit(*harness.GetUnit(0, 0), westFoot);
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
    if (tower == nullptr || tower->buildingAI == nullptr || world.GetChests().size() != 1)
    {
        out.error = "no tower AI or no chest from the file";
        return out;
    }
    harness.SetBuildingTarget(kTowerId, 1, 0);
    out.towerAimedAtTarget = tower->buildingAI->GetTarget() == harness.GetUnit(1, 0);

    const int hitPoints = harness.GetUnit(0, 0)->GetStats().maxHitPoints;
    harness.RunUntil(5.0);
    harness.Command(0, cleric->GetUnitIndex(), 24, cleric->GetPosition());
    harness.RunUntil(8.0);
    out.healed = harness.GetUnit(0, 0)->GetStats().maxHitPoints > hitPoints;
    harness.KillTroops(1, 0, 3);
    harness.SetInvisible(1, 0, true);
    harness.RemoveChest(0);
    out.chestGone = world.GetChests()[0]->mActive == 0;
    harness.RunUntil(12.0);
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

    const Outcome second = PlayWithBuildings();
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.launches, second.launches);
}
} // namespace
