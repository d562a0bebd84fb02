#pragma once
// The table of mouse cursors the application loaded, and the switch among them by index. The
// application creates it at start-up with its cursors (CreateCursorManager) and every frame
// picks the index to show; the help pane places itself the cursor height below the pointer.
// Main thread only.

#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <span>
#include <vector>

class WCursorManager
{
public:
    static constexpr int kDefaultCursorSize = 28;  // logical units
    static constexpr int kCursorText = 13;        // over a text entry field
    static constexpr int kCursorControl = 14;     // over a button, table or slider

    WCursorManager() = default;
    WCursorManager(const WCursorManager&) = delete;
    WCursorManager& operator=(const WCursorManager&) = delete;
    // Frees the table (the handles stay the application's); clears gCursorManager when it is
    // this manager.
    virtual ~WCursorManager();

    // Appends a handle to the table.
    virtual void AddCursor(win32::HCURSOR cursor);
    // Shows the cursor at `index` (the main window's class cursor and the current cursor) and
    // makes it current. The current index, or one outside the table, does nothing.
    virtual void SetCursor(int index, int unused = 0);
    // Called once a frame before drawing; nothing to do.
    virtual void Tick() {}
    // The system cursor's display counter up (Show) or down (Hide).
    virtual void Show();
    virtual void Hide();

    int GetCurrentIndex() const { return mCurrent; }
    int GetCursorCount() const { return static_cast<int>(mCursors.size()); }
    int GetCursorWidth() const { return mCursorWidth; }
    int GetCursorHeight() const { return mCursorHeight; }

    // True once the manager exists (its current index is never below 0).
    bool IsCursorSet() const { return mCurrent >= 0; }
    // Display counter up; true when it became exactly 1.
    static bool ShowSystemCursor();
    // Display counter down; true when it became exactly 0.
    static bool HideSystemCursor();

private:
    int mCurrent = 0;                      // index into mCursors
    std::vector<win32::HCURSOR> mCursors;  // not owned
    int mCursorWidth = kDefaultCursorSize;
    int mCursorHeight = kDefaultCursorSize;
};

// The application's cursor manager; null when none.
extern WCursorManager* gCursorManager;

// Makes gCursorManager (deleting any previous one) with a copy of the handles; current index 0,
// cursor size 28 x 28. The cursor shown does not change until SetCursor with another index.
WCursorManager* CreateCursorManager(std::span<const win32::HCURSOR> cursors);
// Deletes gCursorManager, if any, and sets it to null.
void DestroyCursorManager();

// The packed point's x is its signed low 16 bits, y its signed high 16 bits; true when
// rect.x <= x <= rect.x + width and rect.y <= y <= rect.y + height (edges included).
bool PointInRect(int32_t packedPoint, const float* rect);
