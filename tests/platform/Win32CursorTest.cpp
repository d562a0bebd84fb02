#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32System.h"

#include <gtest/gtest.h>

using namespace win32;

TEST(Win32Cursor, ShowCursorCountsFromZero)
{
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_EQ(ShowCursor(true), 1);
}

TEST(Win32Cursor, ConversionsNeedALiveWindowAndLeaveThePointOtherwise)
{
    POINT point{40, 50};
    EXPECT_FALSE(ScreenToClient(nullptr, &point));
    EXPECT_FALSE(ClientToScreen(reinterpret_cast<HWND>(uintptr_t{0x999}), &point));
    EXPECT_EQ(point.x, 40);
    EXPECT_EQ(point.y, 50);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}
