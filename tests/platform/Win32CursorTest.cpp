/*
 * Checks cursor visibility counting, conversion between screen and client points, and cursor
 * loading by resource number. The loading tests first write bitmaps named after their numbers into
 * a res directory under the working directory, then ask LoadCursor for those numbers. Good,
 * damaged, absent and oversized images are covered.
 */
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32CursorShapes.h"
#include "platform/win32/Win32System.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

using namespace win32;

TEST(Win32Cursor, ShowCursorCountsFromZero)
{
    // ShowCursor returns the count after the change, so the first hide from zero already gives -1.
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
    // A null handle and a non-null handle that names no window are both refused. The point must
    // keep its 40, 50 through both calls.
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
        // This file exists but holds no bitmap, so number 132 tests a failed decode, while 133 is
        // not written by this test.
        std::FILE* junk = std::fopen("res/cursor_132.bmp", "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs("not an image", junk);
        std::fclose(junk);
    }

    win32::HCURSOR cursor = win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(131));
    EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(131)), cursor) << "shared";
    EXPECT_FALSE(win32::DestroyCursor(cursor)) << "a shared cursor is never destroyed";
    // The last name is a real string pointer rather than a number packed into a pointer, and it is
    // refused with the same error.
    for (const char16_t* name : {win32::MAKEINTRESOURCE(132), win32::MAKEINTRESOURCE(133),
                                 static_cast<const char16_t*>(u"CURSOR")})
    {
        // The error is cleared on each pass, so a value left by the previous name cannot satisfy
        // the check below.
        win32::SetLastError(0);
        EXPECT_EQ(win32::LoadCursor(nullptr, name), nullptr);
        EXPECT_EQ(win32::GetLastError(), static_cast<win32::DWORD>(win32::ERROR_RESOURCE_NAME_NOT_FOUND));
    }
}

TEST(Win32Cursor, ImagesLargerThanACursorAreRefusedBeforeTheyAreRead)
{
    // A 70-byte file whose header claims 536,870,914 × 2 pixels made SDL allocate 3 GB.
    const uint8_t claimsHuge[] = {
        0x42, 0x4d, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x08, 0x28, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x20, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
        0x00, 0x00, 0x13, 0x0b, 0x00, 0x00, 0x13, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x10, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0x00};
    std::filesystem::create_directories("res");
    {
        // The inner scope closes the stream, so the bytes are written out before LoadCursor is
        // called.
        std::ofstream out("res/cursor_141.bmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(claimsHuge), sizeof(claimsHuge));
    }
    // A real bitmap, one pixel wider than any cursor.
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 257, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(SDL_SaveBMP(wide, "res/cursor_142.bmp"), 0);
    SDL_FreeSurface(wide);
    // 256 × 256 is on the accepted side of the limit. Together with the 257-pixel image it fixes
    // the boundary exactly: one more pixel of width is refused even when the height is only 2.
    SDL_Surface* largest = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(largest, nullptr);
    ASSERT_EQ(SDL_SaveBMP(largest, "res/cursor_143.bmp"), 0);
    SDL_FreeSurface(largest);

    EXPECT_EQ(win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(141)), nullptr);
    EXPECT_EQ(win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(142)), nullptr);
    EXPECT_NE(win32::LoadCursor(nullptr, win32::MAKEINTRESOURCE(143)), nullptr);
}
