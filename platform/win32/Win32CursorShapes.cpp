#include "platform/win32/Win32CursorShapes.h"

#include "corvalib/Debug/WLog.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32System.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32
{
struct HCURSOR__
{
    // The image goes with the handle (resource cursors' at the end of the process). The SDL
    // cursor is SDL's to free: it frees every cursor when its video stops.
    ~HCURSOR__()
    {
        if (mImage)
            SDL_FreeSurface(mImage);
    }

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

// Cursor images are small. SDL sizes its surface from the header before it reads a pixel, so a
// header claiming a huge image would allocate gigabytes: the size is checked first.
constexpr int64_t kMaxCursorSide = 256;
constexpr std::streamoff kMaxCursorFileBytes = 1 << 20;

int32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// The cursor file's image, or null: a missing file, or (logged) one larger than
// kMaxCursorFileBytes, whose header does not fit it, or whose sides are not 1 to kMaxCursorSide.
SDL_Surface* LoadCursorImage(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return nullptr;
    const std::streamoff length = file.tellg();
    if (length < 0 || length > kMaxCursorFileBytes)
    {
        LogMessage("Cursor image '%s' is larger than a cursor; refused\n", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), length))
        return nullptr;
    // File header (14 bytes), then the info header: its size, then the sides (16-bit in the
    // 12-byte core header, else 32-bit; a negative height is a top-down image).
    constexpr size_t kInfoAt = 14;
    bool sized = bytes.size() >= kInfoAt + 12 && bytes[0] == 'B' && bytes[1] == 'M';
    int64_t width = 0;
    int64_t height = 0;
    if (sized && ReadLe32(bytes, kInfoAt) == 12)
    {
        width = bytes[18] | bytes[19] << 8;
        height = bytes[20] | bytes[21] << 8;
    }
    else if (sized && bytes.size() >= kInfoAt + 16)
    {
        width = ReadLe32(bytes, 18);
        height = std::llabs(static_cast<int64_t>(ReadLe32(bytes, 22)));
    }
    if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide)
    {
        LogMessage("Cursor image '%s' is not a bitmap of 1 to %lld pixels a side; refused\n", path.c_str(),
                   static_cast<long long>(kMaxCursorSide));
        return nullptr;
    }
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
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
        if (SDL_Surface* const image = LoadCursorImage(path))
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
