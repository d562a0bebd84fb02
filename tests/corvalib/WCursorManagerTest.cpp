/*
 * Checks the cursor manager's switching between table entries, its counter for showing the system
 * cursor, and a point-in-rectangle test on packed coordinates. The fixture creates the cursors
 * first and the one global manager from them, then destroys the manager before the cursors. The
 * platform layer's change count tells a real switch from a request that was ignored.
 */
#include "corvalib/Interface/WCursorManager.h"

#include "platform/win32/Win32CursorShapes.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Fifteen cursors, as the application loads them.
struct WCursorManagerTest : ::testing::Test
{
    void SetUp() override
    {
        for (int i = 0; i < 15; ++i)
            cursors.push_back(win32::CreateSystemCursor(i == 14 ? win32::CursorShape::kHand : win32::CursorShape::kArrow));
        CreateCursorManager(cursors);
    }
    void TearDown() override
    {
        // This also runs after a test that has destroyed the manager itself, so the call has to
        // accept that there is none.
        DestroyCursorManager();
        for (win32::HCURSOR cursor : cursors)
            win32::DestroyCursor(cursor);
    }
    ScopedCursorDisplayCount displayCount{0};
    std::vector<win32::HCURSOR> cursors;
};
} // namespace

TEST_F(WCursorManagerTest, SwitchesOnlyToAnotherIndexInTheTable)
{
    ASSERT_NE(gCursorManager, nullptr);
    EXPECT_EQ(gCursorManager->GetCursorCount(), 15);
    EXPECT_EQ(gCursorManager->GetCursorHeight(), 28);
    EXPECT_TRUE(gCursorManager->IsCursorSet());
    // Later counts are compared with this one, so changes made while creating the manager do not
    // matter.
    const int changes = win32::GetCursorChangeCount();

    gCursorManager->SetCursor(0);
    EXPECT_EQ(win32::GetCursorChangeCount(), changes) << "index 0 is current from the start";
    gCursorManager->SetCursor(14);
    gCursorManager->SetCursor(14);
    EXPECT_EQ(win32::GetCursorChangeCount(), changes + 1);
    EXPECT_EQ(win32::GetCursor(), cursors[14]);
    EXPECT_EQ(win32::GetCursorShape(win32::GetCursor()), win32::CursorShape::kHand);

    // 15 is the first index past the table of fifteen; a refused index leaves 14 current.
    for (int outside : {15, -1, 1000})
        gCursorManager->SetCursor(outside);
    EXPECT_EQ(gCursorManager->GetCurrentIndex(), 14);
    EXPECT_EQ(win32::GetCursorChangeCount(), changes + 1);

    DestroyCursorManager();
    EXPECT_EQ(gCursorManager, nullptr);
}

TEST_F(WCursorManagerTest, SystemCursorCounterAnswersWhenItCrossesVisibility)
{
    // The counter starts at 0.
    EXPECT_TRUE(WCursorManager::ShowSystemCursor());   // 1
    // Only the steps between 0 and 1 answer true, in either direction; 1 to 2, 2 to 1 and 0 to -1
    // answer false.
    EXPECT_FALSE(WCursorManager::ShowSystemCursor());  // 2
    EXPECT_FALSE(WCursorManager::HideSystemCursor());  // 1
    EXPECT_TRUE(WCursorManager::HideSystemCursor());   // 0
    EXPECT_FALSE(WCursorManager::HideSystemCursor());  // -1
}

TEST(WCursorManagerPlain, PointInRectReadsSignedHalvesAndIncludesTheEdges)
{
    const float rect[4] = {0, 0, 10, 10};
    // x goes into the low half and y into the high half. Going through uint16_t keeps the sign
    // bits of a negative x out of y: (-1, 5) packs to 0x0005FFFF.
    auto pack = [](int16_t x, int16_t y) {
        return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
    };
    const struct
    {
        int16_t x;
        int16_t y;
        bool inside;
    } cases[] = {{10, -1, false}, {10, 10, true}, {0, 0, true}, {-1, 5, false}, {5, 11, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PointInRect(pack(c.x, c.y), rect), c.inside) << c.x << ", " << c.y;
}
