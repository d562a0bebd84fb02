// The unit inside a battle world with recording links: what it asks of the server, the display
// and the battle mode.
#include "source/ai/CGameClientObject.h"

#include "source/ai/CBattleArmy.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "tests/ai/UnitFixture.h"
#include "tests/kit/BattleSimHarnessLinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// The fixture puts a world on the base fixture's map and gives it three recorders as its links, so
// a test drives a unit and then reads what reached the server, the display or the battle mode.
// Army 0 is the player's own and army 1 the opponent.
class CUnitAIWorldTest : public UnitFixture
{
protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        mWorld = std::make_unique<CGameClientObject>(*mMap);
        // The world clears its map; the open picture comes back.
        ASSERT_TRUE(mMap->SetSize(kMapSide, kMapSide, 0));
        for (int x = 0; x < kMapSide; ++x)
            for (int y = 0; y < kMapSide; ++y)
                mMap->ClearCell(x, y, true);
        // The links hold plain addresses of the fixture's recorders. They are set before the
        // armies exist, so nothing the armies or their units do goes unrecorded.
        BattleLinks links;
        links.mClient = &mClient;
        links.mDisplay = &mDisplay;
        links.mMode = &mMode;
        mWorld->SetLinks(links);
        mWorld->SetOwnPlayerIndex(0);
        // Team and army index are the same number, which puts the two armies on different teams.
        for (int index = 0; index < 2; ++index)
        {
            BattleArmyRecord record;
            record.armyIndex = index;
            record.team = index;
            mArmies[index] = mWorld->CreateArmy(record);
        }
    }

    void TearDown() override
    {
        // Links go first, so whatever the world does while it is destroyed no longer reaches the
        // recorders. The world goes before the base fixture's teardown because it was built on
        // that fixture's map.
        mWorld->SetLinks(BattleLinks{});
        mWorld.reset();
        UnitFixture::TearDown();
    }

    // A unit of the army standing on the field at (x, y).
    CUnitAI* Field(int army, float x, float y, int32_t card = kFootCard)
    {
        const float at[2] = {x, y};
        CUnitAI* unit = mArmies[army]->CreateUnit("", 0, card, 5, at, 0, army, 0, 0);
        // The three flags are set here so that a test need not care how CreateUnit leaves them. A
        // test that wants an AI unit switches that on afterwards.
        unit->SetInReserve(false);
        unit->SetCommandable(true);
        unit->SetPlayerControlled(true);
        return unit;
    }

    // A building of the army's list at cell (20, 20) with 10 hit points, held by the army.
    BUILDING* AddBuilding(int army, uint32_t id)
    {
        auto building = std::make_unique<BUILDING>();
        building->UID = id;
        building->POSX = 20;
        building->POSY = 20;
        building->HITPOINTS = 10;
        building->possessedBy = static_cast<int16_t>(army);
        // The raw pointer is taken before the move, because the army's list owns the building from
        // then on. It stays valid when the list grows, as only the owning pointers are moved.
        BUILDING* raw = building.get();
        mWorld->GetArmyBuildingList(army)->push_back(std::move(building));
        return raw;
    }

    // Counts the recorded messages whose first four bytes equal the id. The bytes are copied out
    // because a message buffer need not be aligned for a 32-bit read.
    int SentWithId(uint32_t id) const
    {
        int count = 0;
        for (const auto& message : mClient.mSent)
        {
            // A message shorter than four bytes keeps the 0 and so counts only if the id asked for
            // is 0.
            uint32_t sent = 0;
            if (message.size() >= 4)
                std::memcpy(&sent, message.data(), 4);
            count += sent == id ? 1 : 0;
        }
        return count;
    }

    RecordingClientLink mClient;
    RecordingDisplayLink mDisplay;
    RecordingModeLink mMode;
    std::unique_ptr<CGameClientObject> mWorld;
    // These come from CreateArmy and are not deleted here; they must not be used once TearDown has
    // reset the world.
    CBattleArmy* mArmies[2] = {};
};

TEST_F(CUnitAIWorldTest, FarDriftAsksForTheStackOnEveryFourthTickWhilePositionsAreFresh)
{
    CUnitAI* unit = Field(0, 5000, 5000);
    unit->SetServerPos(5000 + 3001, 5000);
    mClient.mPositionsAge = 0.5f;
    // The gap is 3001, just over the limit. Twelve ticks with one request on every fourth give the
    // three expected messages.
    Run(*unit, 12);
    EXPECT_EQ(SentWithId(ID_REQ_UNITSTACK), 3);
    EXPECT_TRUE(unit->IsDriftActive());

    // Old positions make no request.
    mClient.mPositionsAge = 1.5f;
    Run(*unit, 8);
    EXPECT_EQ(SentWithId(ID_REQ_UNITSTACK), 3);

    struct Case
    {
        float mGap;
        bool mActive;
        float mStrength;
    };
    // The limit itself, 3000, already gives full strength. The middle value fits the square of the
    // gap's share of 3000: 1500 / 3000 = 0.5, and 0.5 squared is 0.25. A gap of 200 starts no
    // drift.
    const Case cases[] = {{3000.0f, true, 1.0f}, {1500.0f, true, 0.25f}, {200.0f, false, 0.0f}};
    mClient.mPositionsAge = 0.0f;
    for (const Case& c : cases)
    {
        // A new unit per case, so no drift carries over from the case before.
        CUnitAI* near = Field(1, 9000, 9000);
        near->SetServerPos(9000 + c.mGap, 9000);
        Run(*near, 4);
        EXPECT_EQ(near->IsDriftActive(), c.mActive) << c.mGap;
        if (c.mActive)
        {
            EXPECT_FLOAT_EQ(near->GetDriftStrength(), c.mStrength) << c.mGap;
        }
    }
    // Four ticks in a row include a requesting one, and the positions were fresh, so the unchanged
    // count shows that a gap of exactly 3000 does not ask for the stack.
    EXPECT_EQ(SentWithId(ID_REQ_UNITSTACK), 3);
}

TEST_F(CUnitAIWorldTest, ALeavingUnitOfThePlayerIsTakenOffTheDisplayAndTheSelection)
{
    CUnitAI* own = Field(0, 5000, 5000);
    CUnitAI* other = Field(1, 9000, 9000);
    own->OrderLeaveField();
    other->OrderLeaveField();
    Run(*own, 200);
    Run(*other, 200);
    EXPECT_TRUE(own->IsGone());
    EXPECT_TRUE(other->IsGone());
    // Only the unit of player index 0 is reported to the battle mode; the other army's unit leaves
    // without a call there.
    ASSERT_EQ(mMode.mDroppedUnits.size(), 1u);
    EXPECT_EQ(mMode.mDroppedUnits[0], own);
    // The display hears of both units, in the order in which they were run above.
    EXPECT_EQ(mDisplay.mKilledUnits, (std::vector<int32_t>{own->GetDisplayHandle(), other->GetDisplayHandle()}));
}

TEST_F(CUnitAIWorldTest, IdleUnitsOfTheFirstArmyTakePartInSeparationOnceTheBattleRuns)
{
    CUnitAI* idle = Field(0, 5000, 5000);
    CUnitAI* walking = Field(0, 9000, 5000);
    CUnitAI* enemy = Field(1, 5000, 9000);
    const float path[2] = {20000, 5000};
    walking->OrderMove(path, false, path, 1);
    mMode.mBattleStarted = false;
    // The same unit is ticked before and after the start of the battle, so the flag is the only
    // thing that can change the answer.
    idle->Tick(0.01f);
    EXPECT_FALSE(idle->IsAutoIdle());
    mMode.mBattleStarted = true;
    for (int tick = 0; tick < 2; ++tick) // the first tick turns the facing record into walking
        for (CUnitAI* unit : {idle, walking, enemy})
            unit->Tick(0.01f);
    EXPECT_TRUE(idle->IsAutoIdle());
    EXPECT_FALSE(walking->IsAutoIdle());
    EXPECT_FALSE(enemy->IsAutoIdle());

    // A settled unit reports where it stands, once.
    idle->ApplySeparation(true);
    idle->ApplySeparation(true);
    EXPECT_EQ(SentWithId(ID_REQ_FLOCK), 1);
}

TEST_F(CUnitAIWorldTest, ServerStacksFindTheirAttackTargetsInTheWorld)
{
    CUnitAI* unit = Field(0, 5000, 5000);
    CUnitAI* target = Field(1, 9000, 5000);
    UnitAction records[3];
    records[0].code = UAI_IDLE;
    records[1].code = UAI_ATTACK_MELEE;
    records[1].p1 = 1;
    // The record names its target by army index and unit index, and the world turns that pair into
    // a local unit.
    records[1].p2 = target->GetUnitIndex();
    records[1].p3 = 0xDEADBEEF;
    records[2].code = UAI_MOVEWITHINATKDIST;
    records[2].x = 8000;
    records[2].y = 5000;
    unit->ApplyUnitStack(records, 3);
    EXPECT_EQ(unit->GetTarget(), target);
    EXPECT_EQ(unit->GetActionTargetAt(1).unit, target);
    // The third parameter carries a pointer from the server's memory. It is written to the log and
    // then cleared in the stored action, so it cannot be taken for a local one.
    EXPECT_EQ(unit->GetActionAt(1)->p3, 0u);
    EXPECT_TRUE(Logged("Action Stack Index: 1\nPointer to unit on server: DEADBEEF\n"));

    // A target that surrenders is dropped; the unit halts.
    target->SetSurrendering(1);
    unit->Tick(0.01f);
    EXPECT_EQ(unit->GetTarget(), nullptr);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);
}

TEST_F(CUnitAIWorldTest, ChargingShowsItsTextAndAHaltWithVoiceSoundsAtTheFirstTroop)
{
    CUnitAI* unit = Field(0, 5000, 5000);
    const float path[2] = {9000, 5000};
    unit->OrderMove(path, false, path, 1);
    unit->StartCharge(true);
    ASSERT_EQ(mDisplay.mFloatingTexts.size(), 1u);
    EXPECT_EQ(mDisplay.mFloatingTexts[0].mText, "$Gui.Battle.Charge!");
    // A four-character literal is an int whose value the compiler defines, so it is cast to the
    // type of the style field before comparing.
    EXPECT_EQ(mDisplay.mFloatingTexts[0].mStyle, static_cast<uint32_t>('MED2'));
    unit->StartCharge(true); // nothing changed: no second text
    EXPECT_EQ(mDisplay.mFloatingTexts.size(), 1u);

    unit->Halt(true);
    // The whole event list is compared, so this also shows that the charge above set off no sound
    // event of its own.
    EXPECT_EQ(mDisplay.EventIds(), (std::vector<int16_t>{3025}));
    unit->Halt(true); // already idle: no voice
    EXPECT_EQ(mDisplay.EventIds().size(), 1u);
}

TEST_F(CUnitAIWorldTest, EnteringAGarrisonGivesTheCommandPointsBack)
{
    CUnitAI* unit = Field(0, 5000, 5000);
    // The tally has to start from zero for the check below: a unit using 10 points would take the
    // used points from 50 to 40 and the tally from 0 to -10.
    mWorld->InitArmyTallies();
    mArmies[0]->SetUsedCP(50);
    unit->EnterGarrison();
    EXPECT_EQ(mArmies[0]->GetUsedCP(), 50 - unit->GetCpUsage());
    EXPECT_EQ(mWorld->GetArmyTallyCount(0), -unit->GetCpUsage());
    EXPECT_TRUE(unit->IsInReserve());
    EXPECT_TRUE(unit->IsRemoved());
    EXPECT_FLOAT_EQ(unit->GetGarrisonTimer(), 300.0f);
    EXPECT_EQ(mMode.mDroppedUnits.size(), 1u);
    // Leaving the field does not cut the tie to the army, although the unit now counts as removed.
    EXPECT_EQ(unit->GetArmy(), mArmies[0]);
}
TEST_F(CUnitAIWorldTest, AResizeToTheModelsOwnScaleEndsWithinAFrame)
{
    CUnitAI* unit = Field(0, 5000, 5000);
    CTroop* troop = unit->GetTroop(0);
    // The second argument is the time in seconds. Two seconds are allowed, yet a single frame ends
    // the resize because there is nothing left to change.
    troop->StartResize(1.0f, 2.0f); // the recorded model's scale is 1.0 already
    EXPECT_TRUE(troop->IsResizing());
    troop->Tick(1.0f / 60.0f);
    EXPECT_FALSE(troop->IsResizing());
    troop->StartResize(2.0f, 0.5f);
    troop->Tick(1.0f / 60.0f);
    EXPECT_TRUE(troop->IsResizing()); // the model is still at 1.0 here
    // GetScale gives the scale being aimed at, not the one the model currently shows.
    EXPECT_FLOAT_EQ(troop->GetScale(), 2.0f);
}

TEST_F(CUnitAIWorldTest, AResizeWhoseTimeRunsOutLandsOnItsScale)
{
    CUnitAI* unit = Field(0, 5000, 5000);
    CTroop* troop = unit->GetTroop(0);
    // The step below is twice as long as the time given here, so the resize has to finish on the
    // clock alone.
    troop->StartResize(2.0f, 0.05f);
    troop->Tick(0.1f);   // the recorded model stays at 1.0: the time left runs out in this step
    EXPECT_FALSE(troop->IsResizing());
    EXPECT_FLOAT_EQ(troop->GetScale(), 2.0f);

    // A troop without a scale takes the model's before it grows.
    troop->StartResize(0.0f, 0.05f);
    EXPECT_FLOAT_EQ(troop->GetScale(), 0.0f);
    // No tick lies between the two calls: a new resize replaces the goal of the one still running.
    troop->StartResize(3.0f, 0.05f);
    EXPECT_FLOAT_EQ(troop->GetScale(), 3.0f);
}

TEST_F(CUnitAIWorldTest, AComputerArmysUnitsFindTheirArmy)
{
    CBattleArmy* computer = mWorld->AddComputerArmy();
    ASSERT_NE(computer, nullptr);
    const float at[2] = {5000, 5000};
    CUnitAI* spawned = computer->CreateUnitFromCard('orc1', kFootCard, 5, at, 1, false);
    ASSERT_NE(spawned, nullptr);
    // The lookup has to return the army added last, not one of the two from SetUp.
    EXPECT_EQ(spawned->GetArmy(), computer);
}

TEST_F(CUnitAIWorldTest, ASummonTakesTheReplacedUnitOffTheDisplay)
{
    CUnitAI* old = Field(0, 5000, 5000);
    const float at[2] = {6000, 6000};
    CUnitAI* summon = mArmies[0]->CreateSummon("Wolves (Summoned)", -1, kFootCard, 3, at, 0, 0, 0, 0);
    ASSERT_NE(summon, nullptr);
    EXPECT_EQ(mDisplay.mKilledUnits, (std::vector<int32_t>{old->GetDisplayHandle()}));
    EXPECT_NE(summon->GetDisplayHandle(), old->GetDisplayHandle());
    // The summon now answers to the army and unit index the old unit had, while its display handle
    // is a new one.
    EXPECT_EQ(mWorld->FindUnit(0, 0), summon);
}

TEST_F(CUnitAIWorldTest, AWalkToAFriendlyBuildingStopsWhenTheBuildingIsLostOrDestroyed)
{
    BUILDING* own = AddBuilding(0, 7);
    BUILDING* foreign = AddBuilding(1, 8);
    const float cell[2] = {20, 20};
    // Two points as x, y pairs. The last one lies one cell, 1000 units, west of the building's
    // cell at (20, 20).
    const float path[4] = {10000, 5000, 19000, 20000};

    CUnitAI* unit = Field(0, 5000, 5000);
    unit->OrderEnterBuilding(path, 2, own, cell, 0, 7, false);
    EXPECT_EQ(Codes(*unit), (std::vector<int>{1, 28, 2, 7})); // the second point is in sight
    Run(*unit, 30);
    EXPECT_TRUE(unit->IsMoving());
    EXPECT_GT(unit->GetPosition()[0], 5000.0f);
    // Damage counts up towards the hit points, so 10 of 10 means the building is destroyed.
    own->DAMAGE = 10;
    Run(*unit, 2);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE);

    CUnitAI* other = Field(0, 5000, 9000);
    // This building is standing but held by army 1, so the order ends within a few ticks although
    // nothing changed during the walk.
    other->OrderEnterBuilding(path, 2, foreign, cell, 1, 8, false);
    Run(*other, 3);
    EXPECT_EQ(other->GetCurrentActionCode(), UAI_IDLE);
}

TEST_F(CUnitAIWorldTest, ABuildingAttackAimsEveryTroopAndEndsWhenTheBuildingFallsOrIsHeldByAnAIUnitsArmy)
{
    BUILDING* target = AddBuilding(1, 8);
    const float cell[2] = {20, 20};
    // From the west: the building lies at 90 degrees.
    CUnitAI* unit = Field(0, 15000, 20000);
    // With no path points the unit has no walk to make and turns to the building from where it
    // stands.
    unit->OrderAttackBuilding(nullptr, 0, target, cell, 1, 8, false, UAI_ATTACKBUILDING);
    Run(*unit, 10);
    ASSERT_EQ(unit->GetCurrentActionCode(), UAI_ATTACKBUILDING);
    EXPECT_NEAR(unit->GetFacing(), 90.0f, 1.0f);
    for (int i = 0; i < unit->GetTroopCount(); ++i)
    {
        EXPECT_EQ(unit->GetTroop(i)->GetTargetBuilding(), target) << i;
        EXPECT_EQ(unit->GetTroop(i)->GetAttackMode(), kTroopAttackMeleeBuilding) << i;
    }
    Run(*unit, 180);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_ATTACKBUILDING) << "it keeps at a standing building";
    // The order is not dropped in the same tick; the run below leaves it 70 ticks to end.
    target->DAMAGE = target->HITPOINTS;
    Run(*unit, 70);
    EXPECT_EQ(unit->GetCurrentActionCode(), UAI_IDLE) << "a fallen building ends it";

    // An id the world does not know ends it at once.
    CUnitAI* lost = Field(0, 15000, 15000);
    // The pointer is that of a real building, but the army and id pair decides: army 1 has no
    // building 99.
    lost->OrderAttackBuilding(nullptr, 0, target, cell, 1, 99, false, UAI_ATTACKBUILDING);
    Run(*lost, 10);
    EXPECT_EQ(lost->GetCurrentActionCode(), UAI_IDLE);

    // A building its own army now holds: an AI unit lets go, a player's unit keeps at it.
    BUILDING* taken = AddBuilding(1, 9);
    // Only the holder changes. The building stays in army 1's list, so the order's pair (1, 9)
    // still finds it and the outcome depends on who controls the attacker.
    taken->possessedBy = 0;
    CUnitAI* computer = Field(0, 15000, 25000);
    computer->SetAiControlled(true);
    CUnitAI* player = Field(0, 25000, 20000);
    for (CUnitAI* attacker : {computer, player})
        attacker->OrderAttackBuilding(nullptr, 0, taken, cell, 1, 9, false, UAI_ATTACKBUILDING);
    Run(*computer, 10);
    Run(*player, 10);
    EXPECT_EQ(computer->GetCurrentActionCode(), UAI_IDLE);
    EXPECT_EQ(player->GetCurrentActionCode(), UAI_ATTACKBUILDING);
}
} // namespace

namespace
{
// A shot's trail effect is keyed by the card type; a boss-list type is no card type and must not
// pick an ordinary card's trail.
TEST_F(CUnitAIWorldTest, AShotCarriesItsCardTypeAsTrailEffectAndABossShotNone)
{
    struct Case
    {
        int32_t mCard;
        bool mBoss;
        int32_t mEffectValue;
    };
    const Case cases[] = {
        {kArcherCard, false, kArcherCard},
        {kFootCard, false, kFootCard},
        {kArcherCard, true, kNoProjectileEffect},
    };
    const float from[3] = {5000, 5000, 100};
    const float to[3] = {7000, 5000, 0};
    for (const Case& c : cases)
    {
        CUnitAI::CreateParams params;
        params.cardId = c.mCard;
        params.troopCount = 1;
        params.fromBossList = c.mBoss;
        // The unit is built directly, outside any army. The card is looked up in the ordinary list
        // even for the boss case, so the flag in the parameters alone makes the difference.
        CUnitAI unit(params, CUnitAI::FindCard(c.mCard, false), mWorld.get());
        // The recorder keeps the launches of earlier cases, so each case checks for exactly one
        // more.
        const size_t before = mDisplay.mLaunches.size();
        unit.LaunchProjectile(from, to, nullptr);
        ASSERT_EQ(mDisplay.mLaunches.size(), before + 1) << c.mCard;
        EXPECT_EQ(mDisplay.mLaunches.back().mEffectValue, c.mEffectValue) << c.mCard << " boss " << c.mBoss;
        EXPECT_EQ(mDisplay.mLaunches.back().mTo[0], 7000.0f);
    }
}
} // namespace
