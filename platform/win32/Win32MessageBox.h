#pragma once
// Message boxes. Under VESK_HEADLESS=1 a box never waits: its title and text go to the log and the
// default button is the answer. Otherwise SDL shows the box and waits for a choice; when SDL
// cannot show it, it is logged and answered the same way as headless.

#include "platform/win32/Win32Types.h"

namespace win32
{
// Buttons, icon, default button and modality, combined with |.
enum : UINT
{
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_ICONERROR = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONWARNING = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    MB_DEFBUTTON1 = 0x0000,
    MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200,
    MB_TASKMODAL = 0x2000,
};

// Answers.
enum : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Shows `text` (UTF-8) titled `caption` over `owner` (may be null) and answers the button chosen.
// A null caption reads "Error", a null text "".
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
} // namespace win32
