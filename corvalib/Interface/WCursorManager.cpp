/*
 * Keeps a table of cursor handles and switches the Windows cursor among them by index, with one
 * global manager that is replaced or destroyed as a whole.
 */
#include "corvalib/Interface/WCursorManager.h"

#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Cursor.h"
#include "platform/win32/Win32CursorShapes.h"

WCursorManager* gCursorManager = nullptr;

WCursorManager::~WCursorManager()
{
    if (gCursorManager == this)
        gCursorManager = nullptr;
}

void WCursorManager::AddCursor(win32::HCURSOR cursor)
{
    mCursors.push_back(cursor);
}

void WCursorManager::SetCursor(int index, int)
{
    if (index == mCurrent || index < 0 || index >= GetCursorCount())
        return;
    const win32::HCURSOR cursor = mCursors[static_cast<size_t>(index)];
    // Both calls are needed: Windows puts the class cursor back when the mouse moves over the
    // window, so SetCursor alone would not last.
    win32::SetClassCursor(GetMainWindow(), cursor);
    win32::SetCursor(cursor);
    mCurrent = index;
}

void WCursorManager::Show()
{
    win32::ShowCursor(true);
}

void WCursorManager::Hide()
{
    win32::ShowCursor(false);
}

bool WCursorManager::ShowSystemCursor()
{
    return win32::ShowCursor(true) == 1;
}

bool WCursorManager::HideSystemCursor()
{
    return win32::ShowCursor(false) == 0;
}

WCursorManager* CreateCursorManager(std::span<const win32::HCURSOR> cursors)
{
    // The destructor also clears the global, so it is null while the new manager is filled.
    delete gCursorManager;
    auto* const manager = new WCursorManager();
    for (const win32::HCURSOR cursor : cursors)
        manager->AddCursor(cursor);
    gCursorManager = manager;
    return manager;
}

void DestroyCursorManager()
{
    delete gCursorManager;
    gCursorManager = nullptr;
}

bool PointInRect(int32_t packedPoint, const float* rect)
{
    // The cast to int16_t restores the sign: 0x0014FFF6 gives x -10 and y 20.
    const auto x = static_cast<float>(static_cast<int16_t>(packedPoint & 0xFFFF));
    const auto y = static_cast<float>(static_cast<int16_t>((static_cast<uint32_t>(packedPoint) >> 16) & 0xFFFF));
    return rect[0] <= x && x <= rect[0] + rect[2] && rect[1] <= y && y <= rect[1] + rect[3];
}
