#pragma once
// The keyboard and mouse-button state as of the last input message taken from the queue (as
// Win32 keeps it): 256 bytes indexed by virtual key, top bit set while the key is down, low bit
// the toggle of Num Lock and Caps Lock. The generic VK_SHIFT, VK_CONTROL and VK_MENU are down
// while either of their left or right keys is.

#include "platform/win32/Win32Types.h"

namespace win32
{
// Copies the 256 bytes; false for a null buffer.
bool GetKeyboardState(uint8_t* outState);
// Negative while the key is down; the low bit is its toggle. 0 for a key outside 0..255.
int16_t GetKeyState(int virtualKey);
} // namespace win32
