#include "platform/win32/Win32CursorShapes.h"

#include "platform/win32/Win32Backend.h"

#include <unordered_map>

namespace win32
{
struct HCURSOR__
{
    CursorShape mShape = CursorShape::kArrow;
    SDL_Cursor* mSdlCursor = nullptr; // null without SDL video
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

bool DestroyCursor(HCURSOR cursor)
{
    if (!cursor)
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
