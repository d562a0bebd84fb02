#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32CursorShapes.h"
#include "platform/win32/Win32System.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace win32;

TEST(Win32Cursor, ShowCursorCountsFromZero)
{
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_EQ(ShowCursor(true), 1);
    EXPECT_EQ(ShowCursor(false), 0); // as it started, for the tests after this one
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

TEST(Win32Cursor, NumberedResourcesLoadFromTheirImagesAndOthersAreRefused)
{
    std::filesystem::create_directories("res");
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(SDL_SaveBMP(image, "res/cursor_131.bmp"), 0);
    SDL_FreeSurface(image);
    std::filesystem::create_directories("res");
    {
        std::FILE* junk = std::fopen("res/cursor_132.bmp", "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs("not an image", junk);
        std::fclose(junk);
    }

    win32::HCURSOR cursor = win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(131));
    EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(131)), cursor) << "shared";
    EXPECT_FALSE(win32::DestroyCursor(cursor)) << "a shared cursor is never destroyed";
    for (const char16_t* name : {win32::MAKEINTRESOURCE(132), win32::MAKEINTRESOURCE(133),
                                 static_cast<const char16_t*>(u"CURSOR")})
    {
        win32::SetLastError(0);
        EXPECT_EQ(win32::LoadCursor(nullptr, name), nullptr);
        EXPECT_EQ(win32::GetLastError(), static_cast<win32::DWORD>(win32::ERROR_RESOURCE_NAME_NOT_FOUND));
    }
}
