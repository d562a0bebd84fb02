#pragma once
// Cursor handles over SDL's system cursors, the cursor shown, and a window's class cursor.
// Without SDL video (headless tests) a handle still exists and records its shape; nothing is
// shown then. Main thread only.

#include "platform/win32/Win32Types.h"

namespace win32
{
enum class CursorShape
{
    kArrow,
    kIBeam,
    kWait,
    kCrosshair,
    kHand,
    kSizeAll,
    kNo,
};

// A new cursor of that shape; never null. Free it with DestroyCursor.
HCURSOR CreateSystemCursor(CursorShape shape);
// False for null and for a resource cursor. The cursor must not be in use (shown or a class cursor) any more.
bool DestroyCursor(HCURSOR cursor);
// The shape a handle was made with (kArrow for null).
CursorShape GetCursorShape(HCURSOR cursor);
// The program's cursor resource with a number (MAKEINTRESOURCE): the image "res/cursor_N.bmp" in
// the working folder, its hot spot at the top left. Null with ERROR_RESOURCE_NAME_NOT_FOUND for a
// named resource or a missing or unreadable image. Shared: the same handle for the same number,
// for the process's life; DestroyCursor refuses it.
HCURSOR LoadCursor(HINSTANCE instance, const char16_t* name);
// Shows the cursor over our windows (null: the default arrow); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The cursor a window shows when the pointer enters it (SetClassLongW with GCL_HCURSOR);
// answers the previous one, null for none or a null window.
HCURSOR SetClassCursor(HWND window, HCURSOR cursor);
HCURSOR GetClassCursor(HWND window);
// How many times SetCursor has changed the cursor shown (tests count cursor changes).
int GetCursorChangeCount();
} // namespace win32
