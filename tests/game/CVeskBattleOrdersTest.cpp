// The battle mode's selection, control groups, keys, clicks and HUD commands on a running battle
// of the world fixture: what is selected and which requests go out.
#include "tests/game/BattleModeFixture.h"

#include "corvalib/Io/WInputEvent.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/game/CHotkeys.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScopedGameCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace
{
// Base for the order tests: fourteen own melee units, two more than a selection holds, a spell, a
// unit that stays in reserve and one enemy far away. The requests of the set-up are dropped and
// the battle is left in its deployment phase, so each test decides whether to call StartBattle().
class BattleOrdersTest : public BattleModeFixture
{
protected:
    void SetUp() override
    {
        BattleModeFixture::SetUp();
        // Lays the units out in two rows of seven, 1500 apart in x and 2000 in y. Integer division
        // picks the row, so unit 8 stands at 6500, 7000. The box, drag and range tests count on
        // these places.
        for (int i = 0; i < 14; ++i)
            mOwn.push_back(AddFieldedUnit(0, kMeleeCard, 5000.0f + 1500.0f * static_cast<float>(i % 7),
                                          5000.0f + 2000.0f * static_cast<float>(i / 7)));
        mSpell = AddFieldedUnit(0, kSpellCard, 9000.0f, 9000.0f);
        // Added without being fielded, unlike the others, so that selecting it can be told apart
        // from selecting a deployed unit.
        mReserve = AddUnit(0, kMeleeCard);
        mEnemy = AddFieldedUnit(1, kMeleeCard, 30000.0f, 30000.0f);
        RunToBattle();
        mClient.mSent.clear();
    }
    // Moves the pointer first, because the click acts on the ground point, unit and building last
    // given to SetPointer(), not on its own two coordinates. Button 2 is the right one and 0 the
    // left.
    void RightClickAt(float x, float y, CUnitAI* hover = nullptr, const BUILDING* building = nullptr)
    {
        const float ground[3] = {x, y, 0.0f};
        mBattle->SetPointer(ground, hover, building);
        mBattle->HandleMouseClick(2, 0, 0);
    }
    // Selects additively, so units selected before stay and a test that needs exactly this many
    // has to start from an empty selection. A unit already selected does not take a second slot.
    void SelectFirst(int count)
    {
        for (int i = 0; i < count; ++i)
            mBattle->SelectUnit(mOwn[static_cast<size_t>(i)], true);
    }
    std::vector<CUnitAI*> mOwn;
    CUnitAI* mSpell = nullptr;
    CUnitAI* mReserve = nullptr;
    CUnitAI* mEnemy = nullptr;
};
} // namespace

TEST_F(BattleOrdersTest, TheSelectionHoldsTwelveAndASpellStandsAlone)
{
    // Fourteen additive calls fill slots 0 to 11 in order; the last two change neither the
    // selection nor the HUD's marks.
    SelectFirst(14);
    EXPECT_EQ(mBattle->GetSelectionCount(), 12) << "the thirteenth additive selection is ignored";
    EXPECT_EQ(mBattle->GetSelected(11), mOwn[11]);
    EXPECT_EQ(mHud.mMarked.size(), 12u);

    mBattle->SelectUnit(mSpell, true);
    EXPECT_EQ(mBattle->GetSelectionCount(), 1) << "a spell selected additively replaces the selection";
    EXPECT_EQ(mBattle->GetSelected(0), mSpell);
    EXPECT_EQ(mHud.mMarked, std::set<CUnitAI*>{mSpell});

    // The rule works from both sides: an additive selection replaces a selected spell just as an
    // added spell replaces the units, so the two do not share a selection.
    mBattle->SelectUnit(mOwn[0], true);
    EXPECT_EQ(mBattle->GetSelectionCount(), 1) << "a spell gives way to the next unit";
    EXPECT_EQ(mBattle->GetSelected(0), mOwn[0]);
}

TEST_F(BattleOrdersTest, AReserveUnitIsDeployedInsteadOfSelected)
{
    mBattle->SelectUnit(mReserve, false);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    // The click on a reserve unit turns into a request naming that unit by its index; the
    // selection stays empty because the unit is not on the field yet.
    EXPECT_EQ(RequestUnits(ID_REQ_ACTIVATE_RESERVE), std::vector<int16_t>{static_cast<int16_t>(mReserve->GetUnitIndex())});
}

TEST_F(BattleOrdersTest, DeselectingMovesTheLastUnitIntoTheGap)
{
    SelectFirst(4);
    // Slots 0 to 3 hold units 0, 1, 2, 3. Taking out unit 1 puts unit 3 into slot 1 and empties
    // slot 3, so the slots stay without gaps but their order changes, and slot 0 is the one the
    // first-unit commands use.
    mBattle->Deselect(mOwn[1]);
    EXPECT_EQ(mBattle->GetSelected(0), mOwn[0]);
    EXPECT_EQ(mBattle->GetSelected(1), mOwn[3]);
    EXPECT_EQ(mBattle->GetSelected(2), mOwn[2]);
    EXPECT_EQ(mBattle->GetSelected(3), nullptr);
    EXPECT_EQ(mHud.mMarked.count(mOwn[1]), 0u);
    // A null unit stands for the whole selection, not for nothing: every slot and every HUD mark
    // is cleared.
    mBattle->Deselect(nullptr);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    EXPECT_TRUE(mHud.mMarked.empty());
}

TEST_F(BattleOrdersTest, SelectAllAndBoxSelectTakeOnlyLivingDeployedOwnUnits)
{
    // One death still leaves thirteen living melee units, more than the limit, so the count of 12
    // below does not depend on the dead unit being taken.
    mOwn[2]->KillUnit();
    mBattle->SelectAll();
    EXPECT_EQ(mBattle->GetSelectionCount(), 12);
    for (int slot = 0; slot < 12; ++slot)
    {
        EXPECT_NE(mBattle->GetSelected(slot), mOwn[2]);
        EXPECT_NE(mBattle->GetSelected(slot), mSpell);
        EXPECT_NE(mBattle->GetSelected(slot), mEnemy);
    }
    // The fixture's projection: one pixel per 100 world units. The first row stands at y 50.
    mBattle->Deselect(nullptr);
    // At 100 world units per pixel the first row stands at x 50, 65, 80, 95 and so on. The second
    // row is at y 70, below the box, which ends at 60.
    mBattle->BoxSelect(40, 40, 90, 60);
    std::set<CUnitAI*> boxed;
    for (int slot = 0; slot < 12; ++slot)
        if (mBattle->GetSelected(slot))
            boxed.insert(mBattle->GetSelected(slot));
    EXPECT_EQ(boxed, (std::set<CUnitAI*>{mOwn[0], mOwn[1]})) << "x 50 and 65 inside, 80 dead, 95 outside";
    // This box covers 40,000 world units each way, so it holds the spell and the enemy as well as
    // both rows, and the selection limit has to stop it.
    mBattle->BoxSelect(0, 0, 400, 400);
    EXPECT_EQ(mBattle->GetSelectionCount(), 12) << "box selection stops at 12";
}

TEST_F(BattleOrdersTest, ARecalledGroupSkipsUnitsThatDiedSinceItWasStored)
{
    SelectFirst(3);
    mBattle->StoreGroup(4);
    mBattle->Deselect(nullptr);
    // The unit dies after the group was stored, so the group still names it and RecallGroup() has
    // to test each unit again. The survivors close up: unit 2 comes back in slot 1, not in slot 2.
    mOwn[1]->KillUnit();
    mBattle->RecallGroup(4);
    EXPECT_EQ(mBattle->GetSelectionCount(), 2);
    EXPECT_EQ(mBattle->GetSelected(0), mOwn[0]);
    EXPECT_EQ(mBattle->GetSelected(1), mOwn[2]);
    EXPECT_EQ(mHud.mUnderText, mOwn[0]->GetWideName());
    // Digits on the keyboard recall too.
    mBattle->Deselect(nullptr);
    Key(kInputKeyDown, '4');
    EXPECT_EQ(mBattle->GetSelectionCount(), 2);
}

TEST_F(BattleOrdersTest, BeforeTheStartARightClickWarpsEachUnitToItsOwnCell)
{
    SelectFirst(3);
    RightClickAt(20000.0f, 20000.0f);
    const auto warps = Requests(ID_REQ_WARPUNIT);
    ASSERT_EQ(warps.size(), 3u);
    // A set keeps equal cells once, so two units sent to the same cell would leave fewer than
    // three entries. The two coordinates are the 32-bit values at bytes 12 and 16 of the request.
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const auto& warp : warps)
        cells.insert({S32At(warp, 12), S32At(warp, 16)});
    EXPECT_EQ(cells.size(), 3u) << "distinct cells";
    EXPECT_EQ(CountRequests(ID_REQ_UNITMOVETODEST), 0);
}

TEST_F(BattleOrdersTest, AfterTheStartARightClickMovesOneUnitOrAGroupToDistinctSpots)
{
    StartBattle();
    mBattle->SelectUnit(mOwn[0], false);
    RightClickAt(20000.0f, 20000.0f);
    EXPECT_EQ(RequestUnits(ID_REQ_UNITMOVETODEST), std::vector<int16_t>{static_cast<int16_t>(mOwn[0]->GetUnitIndex())});
    EXPECT_EQ(CountRequests(ID_REQ_WARPUNIT), 0);

    mClient.mSent.clear();
    // Unit 0 is still selected from the first half, so this adds three more and four move requests
    // are expected, not five.
    SelectFirst(4);
    RightClickAt(20000.0f, 20000.0f);
    EXPECT_EQ(CountRequests(ID_REQ_UNITMOVETODEST), 4);
    std::set<std::vector<uint8_t>> destinations;
    for (const auto& move : Requests(ID_REQ_UNITMOVETODEST))
        destinations.insert(std::vector<uint8_t>(move.end() - 8, move.end()));
    EXPECT_EQ(destinations.size(), 4u) << "one spot per unit";
}

TEST_F(BattleOrdersTest, RightClickOrdersFollowWhatIsUnderTheCursor)
{
    StartBattle();
    SelectFirst(2);
    RightClickAt(30000.0f, 30000.0f, mEnemy);
    EXPECT_EQ(CountRequests(ID_REQ_UNITATTACK), 2);

    // Charge, set by its key, goes with the next order only.
    mClient.mSent.clear();
    // The key is read from the hotkey table, so the test follows the table's default. The flag it
    // sets lasts until an order uses it, which is why it is clear again after the attack.
    Key(kInputKeyDown, HotkeyToUpper(CHotkeys().GetKey(BattleHotkey::ChargeUnit)));
    EXPECT_TRUE(mBattle->IsChargeFlagSet());
    RightClickAt(30000.0f, 30000.0f, mEnemy);
    EXPECT_EQ(CountRequests(ID_REQ_UNITATTACK), 2);
    EXPECT_FALSE(mBattle->IsChargeFlagSet());

    // Guard, then an own unit: every other selected unit guards it.
    mClient.mSent.clear();
    Key(kInputKeyDown, 'G');
    EXPECT_TRUE(mBattle->IsGuardFlagSet());
    // Unit 5 is not among the two selected, so both of them are sent to guard it. As with charge,
    // the order uses up the flag.
    RightClickAt(mOwn[5]->GetPosition()[0], mOwn[5]->GetPosition()[1], mOwn[5]);
    EXPECT_EQ(CountRequests(ID_REQ_GUARDUNIT), 2);
    EXPECT_FALSE(mBattle->IsGuardFlagSet());
}

TEST_F(BattleOrdersTest, HudCommandsSendTheirRequestsForEverySelectedUnit)
{
    StartBattle();
    struct Case
    {
        int mCommand;
        std::vector<uint32_t> mIds; // per selected unit, in order
    };
    // Lists the requests a command sends for one unit. Command 2244 sends two, and they are
    // expected unit by unit: halt, stance, halt, stance for two units, not both halts first.
    const Case kCases[] = {
        {2231, {ID_REQ_FORMATION}},
        {2236, {ID_REQ_FORMATION}},
        {2244, {ID_REQ_HALT, ID_REQ_STANCE}},
        {2245, {ID_REQ_HALT}},
        {2247, {ID_REQ_RETREAT}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mCommand);
        mBattle->Deselect(nullptr);
        SelectFirst(2);
        mClient.mSent.clear();
        EXPECT_EQ(mBattle->HandleCommand(c.mCommand, nullptr), 1);
        std::vector<uint32_t> expected;
        for (int unit = 0; unit < 2; ++unit)
            expected.insert(expected.end(), c.mIds.begin(), c.mIds.end());
        std::vector<uint32_t> ids = RequestIds();
        // Start-charge requests are taken out before the comparison, so the table says nothing
        // about whether a command sends them too.
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](uint32_t id) { return id == ID_REQ_STARTCHARGEUNIT; }),
                  ids.end());
        EXPECT_EQ(ids, expected);
        if (c.mCommand == 2236)
        {
            // The formation number stands at byte 12 of the request; command 2236 asks for 5.
            EXPECT_EQ(U32At(Requests(ID_REQ_FORMATION)[0], 12), 5u);
        }
    }
}

TEST_F(BattleOrdersTest, TheStartButtonAndTheExitQuestionReachTheServer)
{
    EXPECT_EQ(mBattle->HandleCommand(CVeskBattle::kCommandStartGame, nullptr), 1);
    EXPECT_EQ(CountRequests(ID_REQ_GAMESTART), 1);
    // The start button's widget is switched off once the request has gone out.
    EXPECT_FALSE(mHud.mWidgets.at('StCt'));

    // The question is answered with No first and Yes second, and the exit packets are counted over
    // both, so the single packet belongs to the Yes.
    mBattle->mAnswer = CVeskBattle::kCommandNo;
    mBattle->HandleCommand(CVeskBattle::kCommandExit, nullptr);
    mBattle->mAnswer = CVeskBattle::kCommandYes;
    mBattle->HandleCommand(CVeskBattle::kCommandExit, nullptr);
    const std::vector<uint32_t> sent = ClientSentIds();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), PACKET_ID_EXITGAME), 1) << "only Yes leaves";
    EXPECT_EQ(mBattle->mBoxes,
              (std::vector<std::string>{"$Common.Exit | $Common.Exit Message", "$Common.Exit | $Common.Exit Message"}));
}

TEST_F(BattleOrdersTest, TheSelectedBuildingsCommandUsesTheBuildingRequests)
{
    StartBattle();
    BUILDING gate;
    gate.UID = 77;
    gate.mPlacement = 0;
    mBattle->SetSelectedBuilding(&gate);
    // The command takes its action through the pointer: 2 asks to change the spawn point, 3 to
    // open the gatehouse. The same variable is reused for both calls.
    int32_t action = 2;
    mBattle->HandleCommand(CVeskBattle::kCommandBuildingAction, &action);
    action = 3;
    mBattle->HandleCommand(CVeskBattle::kCommandBuildingAction, &action);
    const std::vector<uint32_t> sent = ClientSentIds();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ID_REQ_CHANGESPAWNPOINT), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ID_REQ_OPEN_GATEHOUSE), 1);
    // The building is a local of this test, so the mode is told to drop it before it goes out of
    // scope.
    mBattle->SetSelectedBuilding(nullptr);
}

TEST_F(BattleOrdersTest, FormationAndHaltKeysActOnlyAfterTheStart)
{
    const CHotkeys keys;
    const struct
    {
        BattleHotkey mKey;
        uint32_t mId;
        int32_t mFormation; // -1: none
    } kCases[] = {
        {BattleHotkey::NormalFormation, ID_REQ_FORMATION, 0},
        {BattleHotkey::TightFormation, ID_REQ_FORMATION, 1},
        {BattleHotkey::LooseFormation, ID_REQ_FORMATION, 2},
        {BattleHotkey::AggressiveFormation, ID_REQ_FORMATION, 3},
        {BattleHotkey::HaltUnit, ID_REQ_HALT, -1},
    };
    // A unit is selected during deployment too, so the missing battle start is what keeps the keys
    // from sending anything, not an empty selection.
    SelectFirst(1);
    for (const auto& c : kCases)
        Key(kInputKeyDown, keys.GetKey(c.mKey));
    EXPECT_TRUE(mClient.mSent.empty()) << "no hotkeys during deployment";
    StartBattle();
    mBattle->SelectUnit(mOwn[0], false);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.mKey));
        mClient.mSent.clear();
        // Either case of the stored letter.
        Key(kInputKeyDown, HotkeyToUpper(keys.GetKey(c.mKey)));
        // Stops the row when there is not exactly one request, because the formation check below
        // reads element 0.
        ASSERT_EQ(CountRequests(c.mId), 1);
        if (c.mFormation >= 0)
        {
            EXPECT_EQ(S32At(Requests(c.mId)[0], 12), c.mFormation);
        }
    }
}

TEST_F(BattleOrdersTest, DeleteRetreatsAfterTheStartAndReturnsToTheReserveBefore)
{
    SelectFirst(2);
    // The same key sends different requests on either side of the start: back to the reserve
    // during deployment, a retreat in the running battle. The selection is made anew for the
    // second half and the earlier requests are cleared.
    Key(kInputKeyDown, CVeskBattle::kKeyDelete);
    EXPECT_EQ(CountRequests(ID_REQ_DEACTIVATE_RESERVE), 2);
    EXPECT_EQ(CountRequests(ID_REQ_RETREAT), 0);
    StartBattle();
    SelectFirst(2);
    mClient.mSent.clear();
    Key(kInputKeyDown, CVeskBattle::kKeyDelete);
    EXPECT_EQ(CountRequests(ID_REQ_RETREAT), 2);
}

TEST_F(BattleOrdersTest, HalfAViewportOfTravelTurnsAFullCircleAndShiftUpSendsTheRotation)
{
    SelectFirst(2);
    Key(kInputKeyDown, CVeskBattle::kKeyLeftShift);
    ASSERT_TRUE(mBattle->IsRotateMode());
    // The first call only fixes the starting point at x 100. Half of the 800-pixel viewport, 400
    // pixels, makes 360 degrees, so x 300 is 200 / 400 * 360 = 180 and x 500 is the full 360.
    mBattle->UpdateRotation(100, 800);
    mBattle->UpdateRotation(300, 800);
    EXPECT_FLOAT_EQ(mBattle->GetRotationAngle(), 180.0f);
    // The units turn on this client while the mouse moves; the server hears of it only when Shift
    // is released, with one request for each selected unit.
    EXPECT_FLOAT_EQ(mOwn[1]->GetFacing(), 180.0f);
    mBattle->UpdateRotation(500, 800);
    EXPECT_FLOAT_EQ(mBattle->GetRotationAngle(), 360.0f);
    // Now 100 pixels left of the start: -100 / 400 * 360 = -90, brought into range by adding 360
    // once, which gives 270.
    mBattle->UpdateRotation(0, 800);
    EXPECT_FLOAT_EQ(mBattle->GetRotationAngle(), 270.0f) << "negative angles come round once";
    Key(kInputKeyUp, CVeskBattle::kKeyLeftShift);
    EXPECT_EQ(CountRequests(ID_REQ_ROTATEUNIT), 2);
    EXPECT_FALSE(mBattle->IsRotateMode());
    EXPECT_FALSE(mBattle->IsAdditive());
}

TEST_F(BattleOrdersTest, AUnitSlotOutsideTheShownListIsRefused)
{
    StartBattle();
    mBattle->AddActiveUnit(mOwn[0]);
    // Switches the shown list to the active one, which holds just unit 0, so the slot at column 0,
    // row 0 is the only one with a unit behind it.
    mBattle->ShowUnitList(false, false);
    CVeskBattle::UnitSlotClick click;
    click.mColumn = 0;
    click.mRow = 0;
    mBattle->HandleCommand(CVeskBattle::kCommandUnitSlot, &click);
    EXPECT_EQ(mBattle->GetSelected(0), mOwn[0]);
    mBattle->Deselect(nullptr);
    // Each pair misses that one entry in its own way: the next column, the next row, a negative
    // column and a column far to the right. The click must be refused before the list is indexed.
    for (const auto& [column, row] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{9, 0}})
    {
        click.mColumn = column;
        click.mRow = row;
        mBattle->HandleCommand(CVeskBattle::kCommandUnitSlot, &click);
        EXPECT_EQ(mBattle->GetSelectionCount(), 0) << column << ", " << row;
    }
}

TEST_F(BattleOrdersTest, CellsRoundToTheNearestWithExactHalvesGoingDown)
{
    // A cell covers 500 world units either side of its centre, with the upper edge belonging to
    // it: 500 is still cell 0 and 501 is cell 1. Below zero the half also goes down, so -500 is
    // cell -1 while -499 is cell 0.
    const struct
    {
        float mWorld;
        int16_t mCell;
    } kCases[] = {{0.0f, 0}, {499.0f, 0}, {500.0f, 0}, {501.0f, 1}, {1500.0f, 1}, {1500.5f, 2}, {-500.0f, -1}, {-499.0f, 0}};
    for (const auto& c : kCases)
    {
        // Both start at a value no row expects, so the checks show that the function wrote them.
        int16_t x = 99;
        int16_t y = 99;
        CVeskBattle::WorldToMapCell(c.mWorld, 2.0f * 1000.0f, x, y);
        EXPECT_EQ(x, c.mCell) << c.mWorld;
        EXPECT_EQ(y, 2);
    }
}

TEST_F(BattleOrdersTest, TheUnitUnderTheGroundPointIsTheNearestLivingNonSpell)
{
    const float onFirst[3] = {mOwn[0]->GetPosition()[0], mOwn[0]->GetPosition()[1], 0.0f};
    EXPECT_EQ(mBattle->PickUnitAt(onFirst), mOwn[0]);
    const float onSpell[3] = {9000.0f, 9000.0f, 0.0f};
    // The point is the very spot of the spell, and still the spell is not the result; a living
    // unit near enough may be.
    EXPECT_NE(mBattle->PickUnitAt(onSpell), mSpell);
    // Far from every unit the answer is null, so the nearest unit counts only within some reach.
    const float nowhere[3] = {60000.0f, 60000.0f, 0.0f};
    EXPECT_EQ(mBattle->PickUnitAt(nowhere), nullptr);
    mOwn[0]->KillUnit();
    EXPECT_NE(mBattle->PickUnitAt(onFirst), mOwn[0]) << "a dead unit is not picked";
}

TEST_F(BattleOrdersTest, ADragSelectsABoxOnlyWhenItLastedAndMoved)
{
    // With 0.05 s a frame, four frames hold the button for 0.2 s, which is enough, and two for 0.1
    // s, which is not. The long drag spans x 40 to 90 and y 40 to 60, around the first units of
    // the front row.
    const struct
    {
        const char* mName;
        int mSteps;   // frames of 0.05 s held
        int mEndX;
        bool mOnMiniMap;
        bool mSelects;
    } kCases[] = {
        {"long and wide", 4, 90, false, true},
        {"too short", 2, 90, false, false},
        {"moved two pixels", 4, 42, false, false},
        {"started on the mini-map", 4, 90, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        mBattle->Deselect(nullptr);
        for (int i = 0; i < c.mSteps; ++i)
            mBattle->UpdateDrag(i == 0 ? 40 : c.mEndX, 40, true, c.mOnMiniMap, 0.05f);
        // This is the release: it reports that no drag is running, selects the box if the drag
        // counts and sets the drag time back to 0 in each case, so nothing carries over to the
        // next row.
        EXPECT_FALSE(mBattle->UpdateDrag(c.mEndX, 60, false, false, 0.05f));
        EXPECT_EQ(mBattle->GetDragTime(), 0.0f);
        EXPECT_EQ(mBattle->GetSelectionCount() > 0, c.mSelects);
    }
}

TEST_F(BattleOrdersTest, TheCursorFollowsWhatIsHovered)
{
    BUILDING own;
    own.possessedBy = 0;
    BUILDING other;
    other.possessedBy = 1;
    ChestRecord chest;
    const float ground[3] = {1000.0f, 1000.0f, 0.0f};
    // The rows also fix which hint wins: a chest beats the enemy it lies under, and Shift changes
    // the cursor over an own building from 0 to 3.
    const struct
    {
        const char* mName;
        CUnitAI* mUnit;
        const BUILDING* mBuilding;
        bool mChest;
        bool mShift;
        bool mPick;
        int32_t mCursor;
    } kCases[] = {
        {"nothing", nullptr, nullptr, false, false, false, 0},
        {"own unit", mOwn[0], nullptr, false, false, false, 0},
        {"enemy", mEnemy, nullptr, false, false, false, 1},
        {"other building", nullptr, &other, false, false, false, 1},
        {"own building", nullptr, &own, false, false, false, 0},
        {"own building, Shift", nullptr, &own, false, true, false, 3},
        {"chest over enemy", mEnemy, nullptr, true, false, false, 12},
        {"pick", nullptr, nullptr, false, false, true, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        mBattle->SetPointer(ground, c.mUnit, c.mBuilding);
        mBattle->SetHoverChest(c.mChest ? &chest : nullptr, c.mChest ? 0 : -1);
        if (c.mPick)
            mBattle->BeginUnitPick(mOwn[0], -1.0f, -1.0f, 0.0f);
        EXPECT_EQ(mBattle->ChooseCursor(c.mShift), c.mCursor);
        // Ends the pick of the row that started one; for the other rows there is nothing to end.
        mBattle->EndPick();
    }
    // The chest is a local of this test, so the hover is cleared before it goes away; an index of
    // -1 goes with no chest.
    mBattle->SetHoverChest(nullptr, -1);
}

TEST_F(BattleOrdersTest, ALocationPickStaysOutOfRangeAndARightClickCancelsIt)
{
    StartBattle();
    mBattle->SelectUnit(mOwn[0], false);
    // Range 10 (1,000 world units) from the caster.
    mBattle->BeginLocationPick(mOwn[0], -1.0f, -1.0f, 10.0f, 30.0f, false);
    const float* at = mOwn[0]->GetPosition();
    // Stands 1,500 units from the caster, half as far again as the range allows, so the left click
    // is refused and the pick waits for a better point.
    const float far[3] = {at[0] + 1500.0f, at[1], 0.0f};
    mBattle->SetPointer(far, nullptr, nullptr);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_TRUE(mBattle->IsPickActive()) << "out of range: the pick stays";
    EXPECT_EQ(mBattle->GetPickKind(), 1);
    mBattle->HandleMouseClick(2, 0, 0);
    EXPECT_FALSE(mBattle->IsPickActive());
    EXPECT_EQ(mBattle->GetSelectionCount(), 0) << "the cancel clears the selection";
    EXPECT_EQ(mBattle->GetPickCaster(), nullptr);
}

TEST_F(BattleOrdersTest, SpaceSwitchesTheListAndEscapeDropsTheSelection)
{
    SelectFirst(3);
    const size_t bars = mHud.mUnitBars.size();
    Key(kInputKeyDown, CVeskBattle::kKeySpace);
    ASSERT_GT(mHud.mUnitBars.size(), bars);
    // The HUD double keeps a flag for each time the bar is set, and the flag tells which list is
    // shown. Two presses of Space must leave opposite flags.
    const bool shown = mHud.mUnitBars.back();
    Key(kInputKeyDown, CVeskBattle::kKeySpace);
    EXPECT_NE(mHud.mUnitBars.back(), shown);
    Key(kInputKeyDown, CVeskBattle::kKeyEscape);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
}

TEST_F(BattleOrdersTest, ALocationPickOnBlockedGroundStaysAndOnOpenGroundCompletes)
{
    StartBattle();
    CUnitAI* caster = mOwn[0];
    // The range is 0 here, and the open point, 9,000 units across and 7,000 down from the caster,
    // is still accepted: 0 sets no range limit.
    mBattle->BeginLocationPick(caster, -1.0f, -1.0f, 0.0f, 30.0f, true);
    const float blocked[3] = {12000.0f, 12000.0f, 0.0f};
    // World 12000 rounds to cell 12, so the blocked cell is the one under the first point; the
    // second point lies two cells further in x.
    mBattleWorld->GetMap().SetCellBlocked(12, 12, false, 1);
    EXPECT_TRUE(mBattle->IsPickTargetRefused(blocked));
    mBattle->SetPointer(blocked, nullptr, nullptr);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_TRUE(mBattle->IsPickActive());
    EXPECT_TRUE(mClient.mSent.empty());

    const float open[3] = {14000.0f, 12000.0f, 0.0f};
    EXPECT_FALSE(mBattle->IsPickTargetRefused(open));
    mBattle->SetPointer(open, nullptr, nullptr);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_FALSE(mBattle->IsPickActive());
    EXPECT_EQ(CountRequests(ID_CMD_SCRIPTINFO), 1) << "the picked location goes to the server";
}

TEST_F(BattleOrdersTest, UsingSpecialsPicksForATargetedSpecialAndSendsTheOthersAtTheUnitsCell)
{
    StartBattle();
    CUnitAI* targeted = AddFieldedUnit(0, kSpecialRangeCard, 20000.0f, 20000.0f);
    CUnitAI* plain = AddFieldedUnit(0, kSpecialCard, 23500.0f, 20000.0f);
    // Both specials are made ready, so neither unit is passed over because of its cooldown.
    targeted->SetSpecialCooldown(0.0f);
    plain->SetSpecialCooldown(0.0f);
    mBattle->SelectUnit(plain, false);
    mBattle->SelectUnit(targeted, true);
    // One command treats the two units differently: the plain special goes out at once, while the
    // targeted one opens a pick and sends nothing until a target is clicked. Hence a single
    // request, with the plain unit's index at byte 10.
    mBattle->HandleCommand(CVeskBattle::kCommandUseSpecials, nullptr);
    EXPECT_TRUE(mBattle->IsPickActive());
    EXPECT_EQ(mBattle->GetPickCaster(), targeted);
    EXPECT_EQ(mBattle->GetPickKind(), 0) << "a special pick, not a script's";
    const auto specials = Requests(ID_REQ_SPECIAL);
    ASSERT_EQ(specials.size(), 1u);
    EXPECT_EQ(S16At(specials[0], 10), plain->GetUnitIndex());
}

TEST_F(BattleOrdersTest, ADoubleClickSelectsTheTypeAndItsReleaseGivesNoSecondOrder)
{
    StartBattle();
    CUnitAI* ranged = AddFieldedUnit(0, kRangedCard, 25000.0f, 25000.0f);
    const float onFirst[3] = {mOwn[0]->GetPosition()[0], mOwn[0]->GetPosition()[1], 0.0f};
    mBattle->SetPointer(onFirst, mOwn[0], nullptr);
    // All fourteen melee units qualify, so the limit of 12 applies; the ranged unit shows that the
    // type is what counts.
    mBattle->OnDoubleClick(0, 0, 0);
    EXPECT_EQ(mBattle->GetSelectionCount(), 12) << "every melee unit, up to 12";
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_NE(mBattle->GetSelected(slot), ranged);
    // Its release would have replaced the selection with the unit under the cursor.
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_EQ(mBattle->GetSelectionCount(), 12);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_EQ(mBattle->GetSelectionCount(), 1) << "the next release acts again";
}

TEST_F(BattleOrdersTest, DeleteDropsASelectedSpellAndEndsItsPick)
{
    StartBattle();
    mBattle->SelectUnit(mSpell, false);
    mBattle->BeginUnitPick(mSpell, -1.0f, -1.0f, 0.0f);
    // A spell does not retreat, so in a running battle the key only drops it from the selection,
    // and its pick has to end along with it.
    Key(kInputKeyDown, CVeskBattle::kKeyDelete);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    EXPECT_FALSE(mBattle->IsPickActive());
    EXPECT_EQ(CountRequests(ID_REQ_RETREAT), 0);
}

namespace
{
// The chat box as the battle's keys use it: its input line, recorded.
class RecordingChatInput final : public IChatBox
{
public:
    void AddChatMessage(std::unique_ptr<ChatMessage>) override {}
    void AddSystemLine(std::u16string_view) override {}
    void SetInputColour(uint32_t) override {}
    void CloseBattleTab(int32_t) override {}
    std::u16string GetChannelName(char16_t) const override { return {}; }
    bool IsTyping() const override { return mTyping; }
    // Records the text in UTF-8 behind the word open, so an empty line shows up as the word and a
    // trailing space.
    void OpenInput(const char16_t* text) override
    {
        mTyping = true;
        mCalls.push_back("open " + win32::Utf16ToUtf8(text));
    }
    // Returns the state after the switch, not the one before it: true means the line is now open.
    bool ToggleInput(const char16_t*) override
    {
        mTyping = !mTyping;
        mCalls.push_back(mTyping ? "toggle on" : "toggle off");
        return mTyping;
    }
    void ClearInput() override { mCalls.push_back("clear"); }
    // Reports each key as used, which is what lets the battle's own result of 1 be checked while
    // the camera is still.
    bool HandleInput(int, int key) override
    {
        mCalls.push_back("key " + std::to_string(key));
        return true;
    }

    bool mTyping = false;
    std::vector<std::string> mCalls;
};
} // namespace

// Up and Down scroll the camera, or the chat while the camera holds still (the player types).
TEST_F(BattleOrdersTest, UpAndDownReachTheChatOnlyWhileTheCameraHoldsStill)
{
    StartBattle();
    // Keeps the previous chat box, since gChatBox is about to point at a local of this test.
    ScopedGlobal<IChatBox*> savedChat{gChatBox};
    RecordingChatInput chat;
    gChatBox = &chat;
    ScopedGameCamera camera;
    for (const bool cameraActive : {true, false})
        for (const int key : {CVeskGame::kKeyUp, CVeskGame::kKeyDown})
        {
            SCOPED_TRACE(std::to_string(key) + (cameraActive ? " camera active" : " camera still"));
            // The camera's state alone decides where the key goes: an active camera leaves the
            // chat without a call, a still one passes the key code on. The result value is checked
            // only in the second case.
            camera.Get().SetActive(cameraActive);
            chat.mCalls.clear();
            WInputEventData data;
            data.mCode = key;
            const int used = mBattle->HandleInputEvent(kInputKeyDown, data);
            EXPECT_EQ(chat.mCalls,
                      cameraActive ? std::vector<std::string>{} : std::vector<std::string>{"key " + std::to_string(key)});
            if (!cameraActive)
            {
                EXPECT_EQ(used, 1);
            }
        }
}

TEST_F(BattleOrdersTest, ChatKeysOpenClearAndToggleTheInputLine)
{
    StartBattle();
    ScopedGlobal<IChatBox*> savedChat{gChatBox};
    RecordingChatInput chat;
    gChatBox = &chat;
    // The event type is part of each case: the slash and Escape act on key down, the r on the
    // character event and Return on key up. The last row gives the key to a HUD text entry, and
    // the chat must then see nothing.
    struct Case
    {
        const char* mWhat;
        bool mTyping;
        int mType;
        int mCode;
        bool mHudEntry;
        const char* mCall;       // "" for none
        bool mSelectionKept;
    } cases[] = {
        {"'/' opens the line empty", false, kInputKeyDown, '/', false, "open ", true},
        {"'/' while typing is the line's", true, kInputKeyDown, '/', false, "", true},
        {"'r' opens a reply", false, kInputChar, 'r', false, "open /r ", true},
        {"Escape while typing empties the line", true, kInputKeyDown, CVeskBattle::kKeyEscape, false, "clear", true},
        {"Escape otherwise clears the selection", false, kInputKeyDown, CVeskBattle::kKeyEscape, false, "", false},
        {"Return opens the line", false, kInputKeyUp, CVeskBattle::kKeyReturn, false, "toggle on", true},
        {"Return while typing sends and closes it", true, kInputKeyUp, CVeskBattle::kKeyReturn, false, "toggle off",
         true},
        {"Return belongs to a HUD text entry", false, kInputKeyUp, CVeskBattle::kKeyReturn, true, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Repeated for each row because the Escape row empties the selection; the check at the end
        // needs something that could have been lost.
        SelectFirst(2);
        chat.mTyping = c.mTyping;
        chat.mCalls.clear();
        mHud.mTakesTextEntry = c.mHudEntry;
        Key(c.mType, c.mCode);
        EXPECT_EQ(chat.mCalls, c.mCall[0] ? std::vector<std::string>{c.mCall} : std::vector<std::string>{});
        EXPECT_EQ(mBattle->GetSelectionCount() > 0, c.mSelectionKept);
    }
}

TEST_F(BattleOrdersTest, ABuildingIsPickedWhereverTheCellUnderThePointIsInItsFootprint)
{
    const float inside[3] = {10000.0f, 10000.0f, 0.0f};
    EXPECT_EQ(mBattle->PickBuildingAt(inside), nullptr) << "no buildings";
    // Two cells: 10-11 across by 9-10 down; the hut next to it on cell 13, 10.
    BUILDING* tower = mBattleWorld->SpawnBuilding(kArcherTowerType, 10, 10, 1, 81, 0, 0);
    BUILDING* hut = mBattleWorld->SpawnBuilding(kHutType, 13, 10, 0, 82, 0, 0);
    // Every quarter cell around them, exact halves included: a point on a cell's x edge once
    // picked the building of the next cell in x.
    for (float x = 8000.0f; x <= 14500.0f; x += 250.0f)
        for (float y = 7500.0f; y <= 12000.0f; y += 250.0f)
        {
            int16_t cellX = 0;
            int16_t cellY = 0;
            // The expected building comes from the same rounding the map uses, so picking has to
            // agree with it at the edges: x 11500 is still cell 11 and hits the tower, 11750 is
            // cell 12 and hits nothing, 12750 is cell 13 and hits the hut.
            CVeskBattle::WorldToMapCell(x, y, cellX, cellY);
            const BUILDING* expected = nullptr;
            if (cellX >= 10 && cellX <= 11 && cellY >= 9 && cellY <= 10)
                expected = tower;
            else if (cellX == 13 && cellY == 10)
                expected = hut;
            const float ground[3] = {x, y, 0.0f};
            EXPECT_EQ(mBattle->PickBuildingAt(ground), expected) << x << ", " << y;
        }
}

TEST_F(BattleOrdersTest, ChestsArePickedWithinTheirReachAndClicksSendThePickUp)
{
    auto& chests = mBattleWorld->GetChests();
    // An empty place at the front: picking has to step over it, yet it still counts, so the two
    // chests have the indexes 1 and 2.
    chests.push_back(nullptr);
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{20, 21}})
    {
        auto chest = std::make_unique<ChestRecord>();
        chest->mX = x;
        chest->mY = y;
        chests.push_back(std::move(chest));
    }
    // The first point lies 100 from chest 1 and the second 150 from chest 2, both within reach.
    // The third is 600 and 400 away from the two, and the last is 200 from chest 1, already too
    // far.
    const struct
    {
        float mX;
        float mY;
        int32_t mIndex; // -1: none
    } kCases[] = {{20100.0f, 20000.0f, 1}, {20000.0f, 20850.0f, 2}, {20000.0f, 20600.0f, -1}, {20200.0f, 20000.0f, -1}};
    for (const auto& c : kCases)
    {
        const float ground[3] = {c.mX, c.mY, 0.0f};
        // Starts at a value no row expects, so a miss has to write -1 and not leave the old
        // number.
        int32_t index = 99;
        const ChestRecord* chest = mBattle->PickChestAt(ground, index);
        EXPECT_EQ(index, c.mIndex) << c.mX << ", " << c.mY;
        EXPECT_EQ(chest, c.mIndex < 0 ? nullptr : chests[static_cast<size_t>(c.mIndex)].get());
    }

    StartBattle();
    const float onChest[3] = {20000.0f, 21000.0f, 0.0f};
    SelectFirst(2);
    mBattle->SetPointer(onChest, nullptr, nullptr);
    mBattle->SetHoverChest(chests[2].get(), 2);
    mBattle->HandleMouseClick(2, 0, 0);
    // Both selected units are sent for the chest, in slot order, each with a request of its own.
    EXPECT_EQ(RequestUnits(ID_REQ_CHESTPICKUP), (std::vector<int16_t>{static_cast<int16_t>(mOwn[0]->GetUnitIndex()),
                                                                      static_cast<int16_t>(mOwn[1]->GetUnitIndex())}));
    for (const auto& pickUp : Requests(ID_REQ_CHESTPICKUP))
        EXPECT_EQ(U32At(pickUp, 12), 2u) << "the chest's index";

    // A left click picks it up with the units kept by Shift.
    mClient.mSent.clear();
    Key(kInputKeyDown, CVeskBattle::kKeyLeftShift);
    mBattle->HandleMouseClick(0, 0, 0);
    Key(kInputKeyUp, CVeskBattle::kKeyLeftShift);
    EXPECT_EQ(CountRequests(ID_REQ_CHESTPICKUP), 2);
    mBattle->SetHoverChest(nullptr, -1);
}

TEST_F(BattleOrdersTest, UnitAndBuildingPicksTakeOnlyATargetInRange)
{
    StartBattle();
    CUnitAI* caster = mOwn[0];
    // Range 20: 2,000 world units from the caster; the next unit stands 1,500 away.
    mBattle->BeginUnitPick(caster, -1.0f, -1.0f, 20.0f);
    EXPECT_EQ(mBattle->GetPickKind(), 2);
    const float ground[3] = {30000.0f, 30000.0f, 0.0f};
    // The enemy stands about 35,000 units away, so the click leaves the pick open and sends
    // nothing.
    mBattle->SetPointer(ground, mEnemy, nullptr);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_TRUE(mBattle->IsPickActive()) << "the enemy stands out of range";
    EXPECT_TRUE(mClient.mSent.empty());
    mBattle->SetPointer(mOwn[1]->GetPosition(), mOwn[1], nullptr);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_FALSE(mBattle->IsPickActive());
    const auto picked = Requests(ID_CMD_SCRIPTINFO);
    ASSERT_EQ(picked.size(), 1u);
    // The answer names the caster at byte 6 and the target by army and unit index at bytes 28 and
    // 32.
    EXPECT_EQ(S16At(picked[0], 6), caster->GetUnitIndex());
    EXPECT_EQ(S32At(picked[0], 28), mOwn[1]->GetArmyIndex());
    EXPECT_EQ(S32At(picked[0], 32), mOwn[1]->GetUnitIndex());

    // A building 2,000 away is in range; the caster's script does not take it, so nothing goes
    // out, but the pick is over.
    mClient.mSent.clear();
    BUILDING* far = mBattleWorld->SpawnBuilding(kHutType, 30, 30, 1, 91, 0, 0);
    // Cell 7, 5 is world 7000, 5000, exactly 2,000 from the caster at 5000, 5000, so a target
    // right at the limit counts as in range.
    BUILDING* near = mBattleWorld->SpawnBuilding(kHutType, 7, 5, 1, 92, 0, 0);
    mBattle->BeginBuildingPick(caster, -1.0f, -1.0f, 20.0f);
    EXPECT_EQ(mBattle->GetPickKind(), 3);
    mBattle->SetPointer(ground, nullptr, far);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_TRUE(mBattle->IsPickActive()) << "out of range";
    const float atNear[3] = {7000.0f, 5000.0f, 0.0f};
    mBattle->SetPointer(atNear, nullptr, near);
    mBattle->HandleMouseClick(0, 0, 0);
    EXPECT_FALSE(mBattle->IsPickActive());
    EXPECT_TRUE(mClient.mSent.empty());
    // Leaves the pointer without a building, so the hut is no longer the hovered target.
    mBattle->SetPointer(ground, nullptr, nullptr);
}

TEST_F(BattleOrdersTest, ASpellPickCastsAtTheHoveredUnitOrWithCtrlAtTheGround)
{
    StartBattle();
    mArmies[0]->SetGodFavour(5000.0f);
    mBattle->SelectUnit(mSpell, false);
    mBattle->HandleCommand(CVeskBattle::kCommandSpecial, nullptr);
    ASSERT_TRUE(mBattle->IsPickActive());
    const float ground[3] = {21000.0f, 19000.0f, 0.0f};
    const CUnitAI* target = mOwn[3];
    // The target is where the hovered unit stands, not the ground point behind the cursor, unless
    // Ctrl is held or nothing is hovered. The ground point is far from the unit, so the two cannot
    // be mixed up.
    const struct
    {
        const char* mName;
        CUnitAI* mHover;
        bool mCtrl;
        float mX;
        float mY;
    } kCases[] = {
        {"on the hovered unit", mOwn[3], false, target->GetPosition()[0], target->GetPosition()[1]},
        {"Ctrl: on the ground under it", mOwn[3], true, ground[0], ground[1]},
        {"nothing hovered: on the ground", nullptr, false, ground[0], ground[1]},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        mClient.mSent.clear();
        mBattle->SetPointer(ground, c.mHover, nullptr);
        {
            // Declared outside the if so that the key stays down through the click; the closing
            // brace releases it before the next row.
            std::unique_ptr<dialogtest::HeldKey> ctrl;
            if (c.mCtrl)
                ctrl = std::make_unique<dialogtest::HeldKey>(win32::VK_LCONTROL);
            mBattle->HandleMouseClick(0, 0, 0);
        }
        const auto casts = Requests(ID_REQ_CASTSPELL);
        ASSERT_EQ(casts.size(), 1u);
        EXPECT_EQ(S16At(casts[0], 10), mSpell->GetUnitIndex());
        EXPECT_EQ(S32At(casts[0], 12), static_cast<int32_t>(c.mX));
        EXPECT_EQ(S32At(casts[0], 16), static_cast<int32_t>(c.mY));
        // The click does not close a spell's pick, so the same pick serves all three rows; it ends
        // when the server reports the cast through OnSpellCast().
        EXPECT_TRUE(mBattle->IsPickActive()) << "the pick waits for the server";
    }

    // A unit slot clicked during the pick is the spell's target once the unit's spawn guard is
    // over.
    for (int frame = 0; frame < 25 && !mOwn[5]->IsSpawnGuardOver(); ++frame)
        mBattleWorld->Update(0.1f);
    // The loop above gives the world at most 25 steps of 0.1 s, 2.5 s in all; without this check a
    // guard still running would look like a failed cast.
    ASSERT_TRUE(mOwn[5]->IsSpawnGuardOver());
    mClient.mSent.clear();
    mBattle->AddActiveUnit(mOwn[5]);
    mBattle->ShowUnitList(false, false);
    const auto entry = std::find_if(gActiveUnitList.begin(), gActiveUnitList.end(),
                                    [this](const BattleUnitListEntry& e) { return e.mUnit == mOwn[5]; });
    ASSERT_NE(entry, gActiveUnitList.end());
    const auto index = static_cast<int32_t>(entry - gActiveUnitList.begin());
    CVeskBattle::UnitSlotClick click;
    // Splits the list index into column and row; column + row * kSlotColumns gives it back, so the
    // click lands on this unit wherever it stands in the list.
    click.mColumn = index % CVeskBattle::kSlotColumns;
    click.mRow = index / CVeskBattle::kSlotColumns;
    mBattle->HandleCommand(CVeskBattle::kCommandUnitSlot, &click);
    const auto casts = Requests(ID_REQ_CASTSPELL);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(S32At(casts[0], 12), static_cast<int32_t>(mOwn[5]->GetPosition()[0]));
    EXPECT_EQ(mBattle->GetSelected(0), mSpell) << "the slot's unit is not selected";
    mBattle->SetPointer(ground, nullptr, nullptr);
}

TEST_F(BattleOrdersTest, ATargetedSpecialPickSendsTheSpecialAtTheClickedGround)
{
    StartBattle();
    CUnitAI* targeted = AddFieldedUnit(0, kSpecialRangeCard, 20000.0f, 20000.0f);
    targeted->SetSpecialCooldown(0.0f);
    mBattle->SelectUnit(targeted, false);
    // The hotkey opens the pick here and the HUD command opens it further down, so both ways in
    // are covered. Neither sends a request before the target is clicked.
    Key(kInputKeyDown, HotkeyToUpper(CHotkeys().GetKey(BattleHotkey::SpecialAbility)));
    ASSERT_TRUE(mBattle->IsPickActive());
    EXPECT_TRUE(mClient.mSent.empty());
    RightClickAt(0.0f, 0.0f);
    EXPECT_FALSE(mBattle->IsPickActive()) << "a right click cancels it";
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);

    mBattle->SelectUnit(targeted, false);
    mBattle->HandleCommand(CVeskBattle::kCommandUseSpecials, nullptr);
    const float ground[3] = {20500.0f, 20000.0f, 0.0f};
    mBattle->SetPointer(ground, nullptr, nullptr);
    mBattle->HandleMouseClick(0, 0, 0);
    // Unlike a spell's pick, this one closes with the click that sends the request.
    EXPECT_EQ(RequestUnits(ID_REQ_SPECIAL), std::vector<int16_t>{static_cast<int16_t>(targeted->GetUnitIndex())});
    EXPECT_FALSE(mBattle->IsPickActive());
}

TEST_F(BattleOrdersTest, CtrlWithADigitStoresAGroupAndCtrlASelectsAll)
{
    SelectFirst(3);
    {
        // Ctrl stays down until the end of this block. That makes the first 7 store the group,
        // while the 7 after the block recalls it.
        dialogtest::HeldKey ctrl(win32::VK_LCONTROL);
        Key(kInputKeyDown, '7');
        EXPECT_EQ(mBattle->GetGroupUnit(7, 2), mOwn[2]);
        EXPECT_EQ(mBattle->GetSelectionCount(), 3) << "storing keeps the selection";
        // Replaces the three selected units by twelve, so the recall below has to bring the stored
        // three back and cannot pass on an unchanged selection.
        Key(kInputKeyDown, 'a');
        EXPECT_EQ(mBattle->GetSelectionCount(), 12);
        const bool shown = mHud.mHudShown;
        Key(kInputKeyDown, 'z');
        EXPECT_NE(mHud.mHudShown, shown) << "Ctrl+Z turns the HUD over";
    }
    Key(kInputKeyDown, '7');
    EXPECT_EQ(mBattle->GetSelectionCount(), 3);
    EXPECT_EQ(mBattle->GetSelected(2), mOwn[2]);
}

TEST_F(BattleOrdersTest, FirstUnitCommandsActOnSlotZeroOnly)
{
    StartBattle();
    // The command counts as handled even with an empty selection, but it must not set a flag that
    // a later order would use up.
    EXPECT_EQ(mBattle->HandleCommand(CVeskBattle::kCommandCharge, nullptr), 1);
    EXPECT_FALSE(mBattle->IsChargeFlagSet()) << "nothing selected";
    SelectFirst(3);
    // With three units selected only the one in slot 0 retreats, whereas the deactivate command
    // further down reaches all three.
    mBattle->HandleCommand(CVeskBattle::kCommandRetreatFirst, nullptr);
    EXPECT_EQ(RequestUnits(ID_REQ_RETREAT), std::vector<int16_t>{static_cast<int16_t>(mOwn[0]->GetUnitIndex())});
    mBattle->HandleCommand(CVeskBattle::kCommandCharge, nullptr);
    EXPECT_TRUE(mBattle->IsChargeFlagSet());
    mBattle->HandleCommand(CVeskBattle::kCommandDeactivate, nullptr);
    EXPECT_EQ(CountRequests(ID_REQ_DEACTIVATE_RESERVE), 3) << "every selected unit returns";
    mBattle->HandleCommand(CVeskBattle::kCommandReserveList, nullptr);
    EXPECT_TRUE(mBattle->IsReserveListShown());
    mBattle->HandleCommand(CVeskBattle::kCommandActiveList, nullptr);
    EXPECT_FALSE(mBattle->IsReserveListShown());
    EXPECT_EQ(mHud.mUnitBars.back(), false);
}

namespace
{
// The mode before the game information: it has no world yet.
class BattleModeWithoutWorldTest : public BattleModeFixture
{
};
} // namespace

TEST_F(BattleModeWithoutWorldTest, PicksAndClicksFindNothingAndSendNothing)
{
    // Confirms the starting point: without a client object each call below has to return early,
    // not reach into a world.
    ASSERT_EQ(mBattle->GetClientObject(), nullptr);
    const float ground[3] = {1000.0f, 1000.0f, 0.0f};
    EXPECT_EQ(mBattle->PickUnitAt(ground), nullptr);
    EXPECT_EQ(mBattle->PickBuildingAt(ground), nullptr);
    // Starts at 7 so that the -1 below shows the index is written even when there are no chests to
    // look at.
    int32_t index = 7;
    EXPECT_EQ(mBattle->PickChestAt(ground, index), nullptr);
    EXPECT_EQ(index, -1);
    // The argument packs two 16-bit values, 20 in the high half and 30 in the low; without a world
    // it makes no difference and the result is 0.
    EXPECT_EQ(mBattle->PickCellAt((20u << 16) | 30u), 0u) << "no ground without a world: the origin's cell";
    mBattle->SetPointer(ground, nullptr, nullptr);
    // Both buttons are tried because they take different paths: the left one selects, the right
    // one gives orders.
    for (const int button : {0, 2})
        mBattle->HandleMouseClick(button, 0, 0);
    mBattle->SelectAll();
    mBattle->BoxSelect(0, 0, 400, 400);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    EXPECT_TRUE(mClient.mSent.empty());
}
