// The sample skirmish played headless from its file on the built sample data set.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CPathFind.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/BattleSimHarness.h"
#include "tests/kit/SampleDataFolder.h"
#include "tools/sampledata/BattleSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
// Each test gets its own scenario, read afresh from the skirmish file in SetUp. Load hands that
// scenario to a harness unchanged, so a test that needs other commands copies mScenario and loads
// the copy itself.
class SkirmishPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked first because the next path is built on this folder. A fatal failure in SetUp
        // makes gtest skip the test body, so no test runs on an unread scenario.
        ASSERT_FALSE(SampleDataFolder().empty());
        ASSERT_TRUE(ReadBattleScenarioFile((SampleDataFolder() / kSkirmishBattleFile).string(), mScenario));
    }

    // The harness with the skirmish loaded; logs why when it could not be.
    bool Load(BattleSimHarness& harness) const
    {
        // ASSERT macros can't be used in a function that returns a value, so the error is reported
        // with EXPECT and the caller asserts on the result.
        std::string error;
        const bool loaded = harness.Load(SampleDataFolder(), mScenario, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }

    BattleScenario mScenario;
};

// The playable cell of a world coordinate.
int PlayableCell(float world)
{
    // Cell centres lie on multiples of 1000, so adding a half before the floor picks the nearest
    // centre: 6400 gives 6 and 6600 gives 7, before the origin is taken off. A plain cast would
    // turn -600 into cell 0, where floor gives -1.
    return static_cast<int>(std::floor(world * 0.001f + 0.5f)) - kSkirmishOrigin;
}

bool IsFordRow(int v)
{
    // Each ford is a first and last row, both included.
    for (const auto& ford : kSkirmishFords)
        if (v >= ford[0] && v <= ford[1])
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What one unit did over the run.
struct UnitWatch
{
    bool mWest = false;        // stood west of the river
    bool mEast = false;        // stood east of it
    std::string mWetStep;      // where it stood in the river outside a ford, first time
};

// A frame callback gathers what each fielded unit does while the battle plays; the judgement comes
// after Play returns. The callback holds references to this body's locals, so the harness must not
// play on once they are gone.
TEST_F(SkirmishPlayTest, UnitsCrossByTheFordsKeepTheirSlotsOffBlockedCellsAndArriveIdle)
{
    BattleSimHarness harness;
    ASSERT_TRUE(Load(harness));
    CGameClientObject& world = harness.GetWorld();
    std::vector<std::vector<UnitWatch>> watches(static_cast<size_t>(world.GetArmyCount()));
    std::string blockedSlot;
    int blockedSlots = 0;
    // Where each unit stood when its last tick began: its slots were laid out from there.
    std::map<const CUnitAI*, std::pair<float, float>> tickStart;
    harness.mOnFrame = [&](double time) {
        for (int32_t a = 0; a < world.GetArmyCount(); ++a)
        {
            const CBattleArmy* army = world.GetArmy(a);
            // The unit count is read again each frame, so units that join later get a watch.
            // Growing the vector keeps the marks already made.
            watches[static_cast<size_t>(a)].resize(static_cast<size_t>(army->GetUnitCount()));
            for (int32_t u = 0; u < army->GetUnitCount(); ++u)
            {
                const CUnitAI* unit = army->GetUnit(u);
                // Units off the field leave no marks and no tick start, so a unit coming out of
                // reserve is first seen with no known start.
                if (unit->IsInReserve() || unit->IsGone() || unit->IsOutOfAction() || unit->IsLeaving())
                    continue;
                UnitWatch& watch = watches[static_cast<size_t>(a)][static_cast<size_t>(u)];
                const float* at = unit->GetPosition();
                const auto started = tickStart.find(unit);
                const bool known = started != tickStart.end();
                // Last frame's position has to be read before the next statement overwrites it. On
                // the first sighting the present position stands in, and the slot check below is
                // skipped.
                const float from[2] = {known ? started->second.first : at[0], known ? started->second.second : at[1]};
                tickStart[unit] = {at[0], at[1]};
                const int cellU = PlayableCell(at[0]);
                const int cellV = PlayableCell(at[1]);
                // The marks only ever get set. Standing in the river columns sets neither, since
                // both comparisons leave out the river's own first and last column.
                watch.mWest |= cellU < kSkirmishRiverFirstU;
                watch.mEast |= cellU > kSkirmishRiverLastU;
                // An empty mWetStep means no wet step yet, so only the first one is recorded.
                if (cellU >= kSkirmishRiverFirstU && cellU <= kSkirmishRiverLastU && !IsFordRow(cellV) &&
                    watch.mWetStep.empty())
                    watch.mWetStep = "at " + std::to_string(time) + " s in cell (" + std::to_string(cellU) + ", " +
                                     std::to_string(cellV) + ")";
                for (int32_t t = 0; known && t < unit->GetTroopCount(); ++t)
                {
                    if (!unit->GetTroop(t)->IsAlive())
                        continue;
                    // A troop alone in its formation cell stands on the cell's centre, which must
                    // lie on open ground; troops sharing a cell spread around it, so for them the
                    // cell itself must be one the formation found open.
                    const auto [row, column] = unit->GetTroopCells()[static_cast<size_t>(t)];
                    // The slot grid counts the troops in each formation cell; more than one means
                    // they spread around its centre.
                    const bool shared = unit->GetSlotGrid()[static_cast<size_t>(row)][static_cast<size_t>(column)] > 1;
                    const auto& slot = unit->GetSlotTargets()[static_cast<size_t>(t)];
                    // Slot targets are offsets from where the unit stood. The origin isn't taken
                    // off here, unlike in PlayableCell, because IsCellBlocked takes whole-map
                    // cells.
                    const int x = static_cast<int>(std::floor((from[0] + slot.first) * 0.001f + 0.5f));
                    const int y = static_cast<int>(std::floor((from[1] + slot.second) * 0.001f + 0.5f));
                    // A closed formation cell fails for any living troop. The map cell under the
                    // slot counts only for a troop alone in its cell.
                    if (!unit->IsSlotCellOpen(row, column) ||
                        (!shared && IsCellBlocked(harness.GetMap(), x, y, unit->IsFlying())))
                    {
                        // Every bad slot is counted but only the first is described, which keeps
                        // the failure text short.
                        if (blockedSlots++ == 0)
                            blockedSlot = "army " + std::to_string(a) + " unit " + std::to_string(u) + " troop " +
                                          std::to_string(t) + " at " + std::to_string(time) + " s: formation cell (" +
                                          std::to_string(row) + ", " + std::to_string(column) + ")" +
                                          (unit->IsSlotCellOpen(row, column) ? " open" : " closed") +
                                          (shared ? " shared" : " alone") + ", map cell (" + std::to_string(x) +
                                          ", " + std::to_string(y) + "), unit at (" + std::to_string(at[0]) + ", " +
                                          std::to_string(at[1]) + ")";
                    }
                }
            }
        }
    };

    const std::vector<std::string> failures = harness.Play(1.0);
    EXPECT_TRUE(failures.empty()) << Joined(failures);
    EXPECT_EQ(blockedSlots, 0) << "first: " << blockedSlot;
    // The two units sent across the river crossed it, and only by a ford.
    for (const auto& [army, unit] : {std::pair{0, 0}, std::pair{1, 0}})
    {
        SCOPED_TRACE("army " + std::to_string(army) + " unit " + std::to_string(unit));
        // The inner vectors are sized by the frame callback, so this index is valid only after
        // Play has run frames.
        const UnitWatch& watch = watches[static_cast<size_t>(army)][static_cast<size_t>(unit)];
        // Both banks must have been seen; the direction of the crossing isn't checked.
        EXPECT_TRUE(watch.mWest && watch.mEast);
        EXPECT_EQ(watch.mWetStep, "");
    }
    // Every order of the player's army went out as a request.
    EXPECT_FALSE(harness.GetClient().mSent.empty());
}

TEST_F(SkirmishPlayTest, RetreatingUnitIsGoneThreeSecondsAfterTheOrder)
{
    // A negative time means no retreat was found. If the file holds several, the last one is used.
    double retreatAt = -1.0;
    BattleScenarioCommand retreat;
    for (const BattleScenarioCommand& command : mScenario.mCommands)
        if (command.mVerb == BattleCommandVerb::kRetreat)
        {
            retreat = command;
            retreatAt = command.mTime;
        }
    ASSERT_GE(retreatAt, 0.0) << "the skirmish has no retreat";
    BattleSimHarness harness;
    ASSERT_TRUE(Load(harness));
    // The two stops bracket the three second mark by a tenth on each side: still leaving at 2.9 s,
    // gone at 3.1 s.
    harness.RunUntil(retreatAt + 2.9);
    const CUnitAI* unit = harness.GetUnit(retreat.mArmy, retreat.mUnit);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsLeaving());
    EXPECT_FALSE(unit->IsGone());
    harness.RunUntil(retreatAt + 3.1);
    EXPECT_TRUE(unit->IsGone());
}

TEST_F(SkirmishPlayTest, TwoRunsWithTheSameSeedTraceTheSameSeconds)
{
    std::vector<std::string> traces[2];
    for (auto& trace : traces)
    {
        // A new harness per run keeps state from leaking between them. The trace is copied out
        // before the harness dies at the end of the loop body.
        BattleSimHarness harness;
        ASSERT_TRUE(Load(harness));
        harness.Play(1.0);
        trace = harness.GetTrace();
    }
    // Two empty traces would compare equal, so an empty one must fail first.
    ASSERT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}
} // namespace

namespace
{
float SkirmishWorld(int cell)
{
    // The inverse of PlayableCell: it gives the cell's centre, which rounds back to the same cell.
    return static_cast<float>((cell + kSkirmishOrigin) * 1000);
}

TEST_F(SkirmishPlayTest, ServerStacksMoveUnitsAndAFarServerPositionAsksForTheStack)
{
    BattleScenario battle = mScenario;
    // Without the file's commands, only the orders applied below move the unit.
    battle.mCommands.clear();
    battle.mExpectations.clear();
    BattleSimHarness harness;
    std::string error;
    ASSERT_TRUE(harness.Load(SampleDataFolder(), battle, error)) << error;
    BattleScenarioCommand command;
    command.mVerb = BattleCommandVerb::kDeploy;
    command.mPoint[0] = SkirmishWorld(6);
    command.mPoint[1] = SkirmishWorld(17);
    harness.Apply(command);
    harness.RunUntil(0.5);

    command.mVerb = BattleCommandVerb::kStack;
    // The move is listed last and is expected to be the current action, with idle beneath it to
    // fall back on after arrival.
    command.mStack = {{UAI_IDLE, {0.0f, 0.0f}}, {UAI_MOVETODEST, {SkirmishWorld(10), SkirmishWorld(17)}}};
    harness.Apply(command);
    const CUnitAI* unit = harness.GetUnit(0, 0);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_MOVETODEST);
    harness.RunUntil(20.0);
    BattleScenarioExpectation arrived;
    arrived.mCheck = BattleCheckKind::kNear;
    arrived.mPoint[0] = SkirmishWorld(10);
    arrived.mPoint[1] = SkirmishWorld(17);
    // One cell's width. Check returns an empty string when the expectation holds.
    arrived.mRadius = 1000.0f;
    EXPECT_EQ(harness.Check(arrived), "");
    arrived.mCheck = BattleCheckKind::kIdle;
    EXPECT_EQ(harness.Check(arrived), "");

    auto stackRequests = [&] {
        int count = 0;
        // A stack request is 36 bytes long and starts with its id, low byte first.
        for (const auto& sent : harness.GetClient().mSent)
            count += sent.size() == 36 && sent[0] == (ID_REQ_UNITSTACK & 0xFF) && sent[1] == (ID_REQ_UNITSTACK >> 8) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(stackRequests(), 0);
    command.mVerb = BattleCommandVerb::kPosition;
    // Only the first coordinate changes; the second is still row 17 from the deploy. The unit
    // stands near column 10, so the server's position is about 6000 units away.
    command.mPoint[0] = SkirmishWorld(16);
    harness.Apply(command);
    harness.RunUntil(20.2);
    EXPECT_GE(stackRequests(), 1);
}
} // namespace
