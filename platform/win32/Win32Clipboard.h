#pragma once
// The clipboard, for text only. A caller opens it, reads or replaces its text, and closes it
// again within one piece of work; one opener at a time.
//
// Backends: SDL's clipboard (UTF-8, turned into UTF-16 here) once SDL's video runs; before that,
// and always under VESK_HEADLESS=1, a clipboard of this process alone, so tests sharing one display
// cannot see each other's text.

#include "platform/win32/Win32Types.h"

#include <cstdint>

namespace win32
{
// Formats; only Unicode text is held.
enum : UINT
{
    CF_TEXT = 1,
    CF_UNICODETEXT = 13,
};

// False when the clipboard is already open. The owner may be null.
bool OpenClipboard(HWND owner);
// False when it was not open. Text handed out by GetClipboardData is invalid afterwards.
bool CloseClipboard();
// While open: removes the text. False when not open.
bool EmptyClipboard();
// While open: the text, terminated, valid until CloseClipboard; null when the clipboard is not
// open, holds no text, or the format is not CF_UNICODETEXT.
const char16_t* GetClipboardData(UINT format);
// While open: replaces the text with a copy of `text` (terminated; null empties it). False when
// not open or the format is not CF_UNICODETEXT.
bool SetClipboardData(UINT format, const char16_t* text);
} // namespace win32
