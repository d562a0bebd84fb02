// The battle mode under a player's mouse: the pointer placed over a window and the buttons
// pressed through its messages, the camera straight down over the field, the mode running its
// frames. What lies under the cursor, what the HUD shows of it, and the orders that follow.
#include "tests/game/BattleModeFixture.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WRenderState.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CGameClientObject.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace
{
// Drives a battle mode with scripted pointer moves, buttons and keys, then compares its picking,
// HUD boxes, cursor choice, selection and sent requests with known ground positions. SetUp fields
// the units and buildings and fixes the camera, so that a ground point maps to a predictable
// pixel. PointAt only queues steps in the shared harness script; nothing moves until Play runs
// that script, which ClickAt does by itself. Expectations about a pointer position therefore
// belong after Play, and values needed in the middle of a gesture are captured by a queued Do
// step.
class BattlePointerTest : public BattleModeFixture
{
protected:
    // The camera looks straight down on (kCentreX, kCentreY) through a narrow view: ten world
    // units a pixel, so the 800 x 600 window shows x -2,000 .. 6,000 and y -2,000 .. 4,000.
    static constexpr float kCentreX = 2000.0f;
    static constexpr float kCentreY = 1000.0f;
    static constexpr float kFieldOfView = 2.0f;

    void SetUp() override
    {
        BattleModeFixture::SetUp();
        // The skip returns from SetUp at once, leaving the unit and building pointers null; the
        // test body does not run, but TearDown still does.
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        // Units 1 and 2 stand close enough for one drag box, the third far from both, and the
        // enemy on the row y = 0. All four are inside the camera's view.
        mFirst = AddFieldedUnit(0, kMeleeCard, 1000.0f, 1000.0f);
        mSecond = AddFieldedUnit(0, kMeleeCard, 2500.0f, 1000.0f);
        mThird = AddFieldedUnit(0, kMeleeCard, 5200.0f, 3200.0f);
        mEnemy = AddFieldedUnit(1, kMeleeCard, 5000.0f, 0.0f);
        RunToBattle();
        // The other army's hut on cell (1, 3), a quarter down; the own two-cell tower on cells
        // 3-4 by 2-3.
        mHut = mBattleWorld->SpawnBuilding(kHutType, 1, 3, 1, 71, 0, 0);
        // A quarter of the hit points as damage leaves 75 percent, the figure the hover test
        // expects in the building box.
        mHut->DAMAGE = mHut->HITPOINTS / 4;
        std::strcpy(mHut->mName, "North Hut");
        mTower = mBattleWorld->SpawnBuilding(kArcherTowerType, 3, 3, 0, 72, 0, 0);
        mTower->mGarrison = 1;
        // Half the view angle is 1 degree and half the window's height should cover 3,000 units,
        // so the height is 3000 / tan(1 degree), about 171,900. The 6,000 units seen over 600
        // pixels then give ten units a pixel. The far plane at twice the height keeps the ground
        // well inside the depth range.
        const float height = 3000.0f / std::tan(kFieldOfView / 2.0f * 3.14159265f / 180.0f);
        gRenderState->ResetFrame();
        gRenderState->SetPerspective(kFieldOfView, 800.0f / 600.0f, 1000.0f, 2.0f * height);
        gRenderState->LookAt(kCentreX, kCentreY, height, kCentreX, kCentreY, 0.0f, 0.0f, -1.0f, 0.0f);
        mBattle->mProjectThroughCamera = true;
        WCommander::SwitchTarget(mBattle.get());
        // Must stay last: requests sent while the battle was being set up would otherwise count in
        // the tests' expectations.
        mClient.mSent.clear();
    }
    void TearDown() override
    {
        // Done before the base fixture tears down, so that the commander no longer points at this
        // test's battle mode.
        WCommander::SwitchTarget(nullptr);
        BattleModeFixture::TearDown();
    }

    // The window pixel over a ground point.
    static void PixelOver(float x, float y, int& outX, int& outY)
    {
        float screenX = 0.0f;
        float screenY = 0.0f;
        gRenderState->Project(x, y, 0.0f, &screenX, &screenY);
        // Rounding to a whole pixel can shift the point by up to half a pixel, about five world
        // units, so test points should keep more than that from a cell or box edge.
        outX = static_cast<int>(std::lround(screenX));
        outY = static_cast<int>(std::lround(screenY));
    }
    // Scripts the pointer onto the ground point and the frames that read it.
    void PointAt(float x, float y)
    {
        // The pixel is worked out now, with the camera as it stands, not when the queued move is
        // played.
        int pixelX = 0;
        int pixelY = 0;
        PixelOver(x, y, pixelX, pixelY);
        mHarness.MoveTo(static_cast<float>(pixelX), static_cast<float>(pixelY));
        mHarness.Wait(2);
    }
    void Play()
    {
        // A failed assertion here leaves only Play, not the calling test.
        ASSERT_TRUE(mHarness.RunScript());
        mHarness.RunFrames(1);
    }
    void ClickAt(float x, float y, int button)
    {
        PointAt(x, y);
        mHarness.MouseDown(button);
        mHarness.MouseUp(button);
        mHarness.Wait(1);
        Play();
    }
    // A set, so comparisons do not depend on which slot a unit landed in; empty slots are skipped.
    std::set<CUnitAI*> Selected() const
    {
        std::set<CUnitAI*> units;
        for (int slot = 0; slot < CVeskBattle::kSelectionSlots; ++slot)
            if (CUnitAI* unit = mBattle->GetSelected(slot))
                units.insert(unit);
        return units;
    }
    static uint32_t CursorPoint()
    {
        // Packs y into the high and x into the low 16 bits, the layout PickCellAt is given. The
        // 16-bit cast keeps x from spilling into y.
        return (static_cast<uint32_t>(gInputHandler->GetMouseY()) << 16) |
               static_cast<uint16_t>(gInputHandler->GetMouseX());
    }

    ScreenHarness mHarness{800, 600};
    CUnitAI* mFirst = nullptr;
    CUnitAI* mSecond = nullptr;
    CUnitAI* mThird = nullptr;
    CUnitAI* mEnemy = nullptr;
    BUILDING* mHut = nullptr;
    BUILDING* mTower = nullptr;
};
} // namespace

// Cells are centred on multiples of 1,000, so cell 0 runs from about -500 to 500. Truncation would
// put x = -700 in cell 0 instead of -1, and rounding down would put -300 in cell -1 instead of 0;
// the cases tell these apart. A negative index is stored as 16 bits, so x = -1 with y = 0 reads
// 0x0000FFFF.
TEST_F(BattlePointerTest, TheCellUnderTheCursorIsTheNearestOnEitherSideOfZero)
{
    const struct
    {
        const char* mName;
        float mX;
        float mY;
        uint32_t mCell; // y high, x low
    } kCases[] = {
        {"both positive", 1400.0f, 2600.0f, (3u << 16) | 1u},
        {"x past -500 is cell -1", -700.0f, 300.0f, 0x0000FFFFu},
        {"within half a cell of zero", -300.0f, -400.0f, 0u},
        {"y past -500 is cell -1", 2600.0f, -1400.0f, 0xFFFF0003u},
        {"both at -2", -1600.0f, -1700.0f, 0xFFFEFFFEu},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        PointAt(c.mX, c.mY);
        Play();
        EXPECT_EQ(mBattle->PickCellAt(CursorPoint()), c.mCell);
    }
}

// The point 4300, 1700 rounds to cell (4, 2), diagonally across the tower from the cell (3, 3) it
// was spawned with, so the whole footprint has to answer. An unnamed building shows an empty name,
// distinct from the "<hidden>" of no box.
TEST_F(BattlePointerTest, TheHudShowsTheUnitOrTheBuildingUnderTheCursor)
{
    const struct
    {
        const char* mName;
        float mX;
        float mY;
        CUnitAI* mUnit;
        int32_t mPercent;       // -1: no building box
        const char* mBuilding;  // its name
        int32_t mCursor;
        int32_t mShiftCursor;
    } kCases[] = {
        {"the enemy", 5000.0f, 0.0f, mEnemy, -1, "<hidden>", 1, 1},
        {"an own unit", 2500.0f, 1000.0f, mSecond, -1, "<hidden>", 0, 0},
        {"the other army's hut, a quarter down", 1100.0f, 3300.0f, nullptr, 75, "North Hut", 1, 1},
        {"the own tower's far cell", 4300.0f, 1700.0f, nullptr, 100, "", 0, 3},
        {"open ground", -1000.0f, -1000.0f, nullptr, -1, "<hidden>", 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mName);
        PointAt(c.mX, c.mY);
        Play();
        const int x = gInputHandler->GetMouseX();
        const int y = gInputHandler->GetMouseY();
        EXPECT_EQ(mHud.mUnitHover.mShown, c.mUnit != nullptr);
        EXPECT_EQ(mHud.mHoveredUnit, c.mUnit);
        EXPECT_EQ(mHud.mBuildingPercent, c.mPercent);
        EXPECT_EQ(mHud.mBuildingName, c.mBuilding);
        // Both boxes must follow the cursor, including whichever one is not shown in this case.
        for (const RecordingBattleHud::Box& box : {mHud.mUnitHover, mHud.mBuildingHover})
        {
            EXPECT_EQ(box.mX, x + CVeskBattle::kHoverOffset);
            EXPECT_EQ(box.mY, y + CVeskBattle::kHoverOffset);
        }
        // Shift is passed as an argument here, so no key has to be held.
        EXPECT_EQ(mBattle->ChooseCursor(false), c.mCursor);
        EXPECT_EQ(mBattle->ChooseCursor(true), c.mShiftCursor);
    }
}

TEST_F(BattlePointerTest, RightClicksOnBuildingsAttackTheOtherArmysAndGarrisonTheOwnWithShift)
{
    StartBattle();
    mBattle->SelectUnit(mFirst, false);
    mBattle->SelectUnit(mSecond, true);
    const std::vector<int16_t> both{static_cast<int16_t>(mFirst->GetUnitIndex()),
                                    static_cast<int16_t>(mSecond->GetUnitIndex())};

    ClickAt(1100.0f, 3300.0f, 2);
    EXPECT_EQ(RequestUnits(ID_REQ_BUILDINGATTACK), both);
    for (const auto& attack : Requests(ID_REQ_BUILDINGATTACK))
        EXPECT_EQ(U32At(attack, 16), mHut->UID);

    // Drops the attack on the hut, so the checks below see only what the tower clicks send.
    mClient.mSent.clear();
    ClickAt(4300.0f, 1700.0f, 2);
    EXPECT_TRUE(mClient.mSent.empty()) << "no order for the own tower without Shift";
    {
        // The key is held for this scope only. ClickAt plays its frames inside it, and the later
        // left click happens without Shift.
        dialogtest::HeldKey shift;
        ClickAt(4300.0f, 1700.0f, 2);
    }
    EXPECT_EQ(RequestUnits(ID_REQ_GARRISONBUILDING), both);
    EXPECT_EQ(RequestUnits(ID_REQ_BUILDINGATTACK), std::vector<int16_t>{});

    // A left click selects the building: the units go, the ring shows round it.
    ClickAt(1100.0f, 3300.0f, 0);
    EXPECT_EQ(mBattle->GetSelectedBuilding(), mHut);
    EXPECT_EQ(mBattle->GetSelectionCount(), 0);
    EXPECT_TRUE(mBattle->GetRangeRing().mShown);
}

// The box runs from 500, 500 to 3000, 1500, which is 250 by 100 pixels. It holds the units at x =
// 1000 and 2500; the third and the enemy lie outside.
TEST_F(BattlePointerTest, DraggingWithTheLeftButtonSelectsTheOwnUnitsInsideTheBox)
{
    StartBattle();
    int startX = 0;
    int startY = 0;
    int endX = 0;
    int endY = 0;
    PixelOver(500.0f, 500.0f, startX, startY);
    PixelOver(3000.0f, 1500.0f, endX, endY);
    PointAt(500.0f, 500.0f);
    mHarness.HoldButton(0);
    mHarness.Wait(2);
    PointAt(3000.0f, 1500.0f);
    mHarness.Wait(8);
    RecordingBattleHud::Box during;
    // Copied while the button is still down, since the box is expected to be hidden again once
    // Play returns.
    mHarness.Do([&] { during = mHud.mSelectionBox; });
    mHarness.ReleaseButton(0);
    mHarness.Wait(2);
    Play();

    EXPECT_TRUE(during.mShown);
    EXPECT_EQ(during.mX, std::min(startX, endX));
    EXPECT_EQ(during.mY, std::min(startY, endY));
    EXPECT_EQ(during.mWidth, std::abs(endX - startX));
    EXPECT_EQ(during.mHeight, std::abs(endY - startY));
    EXPECT_FALSE(mHud.mSelectionBox.mShown);
    EXPECT_EQ(Selected(), (std::set<CUnitAI*>{mFirst, mSecond})) << "the third stands outside the box";
}

// StartBattle is deliberately absent, which keeps the mode in deployment. The turn follows the
// horizontal distance from where Shift went down: 200 of 800 pixels to the right gives 180
// degrees, and 100 to the left gives -90, which wraps to 270.
TEST_F(BattlePointerTest, DuringDeploymentShiftAndTheCursorTurnTheSelectedUnits)
{
    mBattle->SelectUnit(mFirst, false);
    mBattle->SelectUnit(mSecond, true);
    PointAt(kCentreX, kCentreY);
    mHarness.Do([this] { Key(kInputKeyDown, CVeskBattle::kKeyLeftShift); });
    mHarness.Wait(2);
    // A quarter of the window's width is half a turn; back past the start comes round.
    mHarness.MoveTo(600.0f, 300.0f);
    mHarness.Wait(2);
    // No expected angle is -1, so a capture step that never ran shows up as a failure.
    float half = -1.0f;
    float firstHalf = -1.0f;
    mHarness.Do([&] {
        half = mBattle->GetRotationAngle();
        firstHalf = mFirst->GetFacing();
    });
    mHarness.MoveTo(300.0f, 300.0f);
    mHarness.Wait(2);
    mHarness.Do([this] { Key(kInputKeyUp, CVeskBattle::kKeyLeftShift); });
    Play();

    int centreX = 0;
    int centreY = 0;
    PixelOver(kCentreX, kCentreY, centreX, centreY);
    // The two moves use fixed pixels, so the expected angles hold only if the start was at x =
    // 400.
    ASSERT_EQ(centreX, 400) << "the rotation started at the window's middle";
    EXPECT_FLOAT_EQ(half, 180.0f);
    EXPECT_FLOAT_EQ(firstHalf, 180.0f);
    EXPECT_FLOAT_EQ(mBattle->GetRotationAngle(), 270.0f);
    EXPECT_FLOAT_EQ(mSecond->GetFacing(), 270.0f);
    EXPECT_EQ(RequestUnits(ID_REQ_ROTATEUNIT), (std::vector<int16_t>{static_cast<int16_t>(mFirst->GetUnitIndex()),
                                                                     static_cast<int16_t>(mSecond->GetUnitIndex())}));
    EXPECT_FALSE(mBattle->IsRotateMode());
}
