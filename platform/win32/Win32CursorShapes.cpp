#include "platform/win32/Win32CursorShapes.h"

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace win32
{
struct HCURSOR__
{
    CursorShape mShape = CursorShape::kArrow;
    SDL_Cursor* mSdlCursor = nullptr; // null without SDL video
    SDL_Surface* mImage = nullptr;    // a resource cursor's image, made a cursor once video runs
    bool mShared = false;             // a resource cursor: loaded once, never destroyed
};

namespace
{
HCURSOR sShown = nullptr;
int sChangeCount = 0;

std::unordered_map<HWND, HCURSOR>& ClassCursors()
{
    static std::unordered_map<HWND, HCURSOR> cursors;
    return cursors;
}

SDL_SystemCursor ToSdl(CursorShape shape)
{
    switch (shape)
    {
    case CursorShape::kIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::kWait: return SDL_SYSTEM_CURSOR_WAIT;
    case CursorShape::kCrosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorShape::kHand: return SDL_SYSTEM_CURSOR_HAND;
    case CursorShape::kSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::kNo: return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::kArrow: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}
} // namespace

HCURSOR CreateSystemCursor(CursorShape shape)
{
    auto* const cursor = new HCURSOR__{};
    cursor->mShape = shape;
    if (backend::IsVideoStarted())
        cursor->mSdlCursor = SDL_CreateSystemCursor(ToSdl(shape));
    return cursor;
}

HCURSOR LoadCursor(HINSTANCE, const char16_t* name)
{
    // Like the system's resource cursors these are shared: one handle per number, for the
    // process's life.
    static std::unordered_map<uintptr_t, std::unique_ptr<HCURSOR__>> sResourceCursors;
    const auto number = reinterpret_cast<uintptr_t>(name);
    if (IS_INTRESOURCE(name))
    {
        if (const auto it = sResourceCursors.find(number); it != sResourceCursors.end())
            return it->second.get();
        const std::string path = "res/cursor_" + std::to_string(number) + ".bmp";
        if (SDL_Surface* const image = SDL_LoadBMP(path.c_str()))
        {
            auto cursor = std::make_unique<HCURSOR__>();
            cursor->mImage = image;
            cursor->mShared = true;
            return sResourceCursors.emplace(number, std::move(cursor)).first->second.get();
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

bool DestroyCursor(HCURSOR cursor)
{
    if (!cursor || cursor->mShared)
        return false;
    if (sShown == cursor)
        sShown = nullptr;
    for (auto& entry : ClassCursors())
    {
        if (entry.second == cursor)
            entry.second = nullptr;
    }
    if (cursor->mSdlCursor)
        SDL_FreeCursor(cursor->mSdlCursor);
    delete cursor;
    return true;
}

CursorShape GetCursorShape(HCURSOR cursor)
{
    return cursor ? cursor->mShape : CursorShape::kArrow;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = sShown;
    sShown = cursor;
    ++sChangeCount;
    if (backend::IsVideoStarted())
    {
        if (cursor && !cursor->mSdlCursor && cursor->mImage)
            cursor->mSdlCursor = SDL_CreateColorCursor(cursor->mImage, 0, 0);
        if (cursor && cursor->mSdlCursor)
            SDL_SetCursor(cursor->mSdlCursor);
        else
            SDL_SetCursor(SDL_GetDefaultCursor());
    }
    return previous;
}

HCURSOR GetCursor()
{
    return sShown;
}

HCURSOR SetClassCursor(HWND window, HCURSOR cursor)
{
    if (!window)
        return nullptr;
    HCURSOR& slot = ClassCursors()[window];
    const HCURSOR previous = slot;
    slot = cursor;
    return previous;
}

HCURSOR GetClassCursor(HWND window)
{
    const auto& cursors = ClassCursors();
    const auto it = cursors.find(window);
    return it == cursors.end() ? nullptr : it->second;
}

int GetCursorChangeCount()
{
    return sChangeCount;
}
} // namespace win32
